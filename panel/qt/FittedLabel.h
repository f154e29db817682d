#pragma once

#include <QLabel>

namespace ormik {

// A label of one line that never shows a text cut off at its edge: a text wider than the
// label is shortened with "…" and given whole in its tooltip (a product's name from the
// plant's system may be of any length).
class FittedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit FittedLabel(QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  // The text shown is shorter than the full text.
  bool elided() const { return text() != full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QString full_;
};

}  // namespace ormik
