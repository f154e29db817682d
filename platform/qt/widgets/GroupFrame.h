#pragma once

#include <QString>
#include <QWidget>

namespace ormik {

// A titled frame around a group of controls: an etched rectangle whose top edge runs
// through the middle of the title. Children are placed at absolute positions inside it.
class GroupFrame : public QWidget {
  Q_OBJECT

 public:
  explicit GroupFrame(QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
};

}  // namespace ormik
