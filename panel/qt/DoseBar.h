#pragma once

#include <QWidget>
#include <optional>

namespace ormik {

// The weight against Доза while dosing: a bar filled by the fraction given, 0 to 1, and
// empty (only its frame) when there is none.
class DoseBar : public QWidget {
  Q_OBJECT

 public:
  explicit DoseBar(QWidget* parent = nullptr);

  // None: not dosing, or Доза not read.
  void setFraction(std::optional<double> fraction);
  std::optional<double> fraction() const { return fraction_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<double> fraction_;
};

}  // namespace ormik
