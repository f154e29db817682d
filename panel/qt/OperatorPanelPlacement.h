#pragma once

#include <QObject>
#include <QPointer>

class QMainWindow;
class QWidget;

namespace ormik {

class OperatorPanel;

// Puts the operator's panel under the form, as wide as the form, from the form's bottom
// edge to the bottom of the form's scrolling area, when the window leaves it room enough
// to show all it has (maximised on a screen of 1024 pixels or more, drawn smaller where the
// title bar and the desktop's bars take some of it); otherwise it is hidden. Like the side area, it is a child of the scrolling area's viewport, so that the
// form's place and everything in it stay exactly as they were.
class OperatorPanelPlacement : public QObject {
 public:
  OperatorPanelPlacement(QMainWindow& window, OperatorPanel& panel);

  bool shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QPointer<QWidget> viewport_;
  QPointer<QWidget> form_;
  QPointer<OperatorPanel> panel_;
  bool shown_ = false;
};

}  // namespace ormik
