#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QMainWindow;
class QScrollArea;

namespace ormik {

// Puts the side area beside the form when the window is wide enough (maximised on a
// screen of 1024 pixels or more), right of the form's 604 pixels; the form itself is not
// touched. When the window is narrow the side area is hidden and F2 opens it in a window
// of its own (titled with its key, so that it can be found again); the clock's panel in
// the status bar and the window's What's This say so. Widening the window takes the side
// area back beside the form. The own window opens inside the screen, beside the form and
// never over it, or where it was last left if that leaves the form free; Esc and F2 close
// it. Beside the form, F2 takes the keyboard to the journal's tab
// and back to the form.
class SideAreaPlacement : public QObject {
 public:
  // The form's width; the side area needs at least kMinSideWidth more.
  static constexpr int kFormWidth = 604;
  static constexpr int kMinSideWidth = 380;
  static inline const QString kOwnWindowTitle = QStringLiteral("Журнал и график веса (F2)");

  SideAreaPlacement(QMainWindow& window, QWidget& side);
  ~SideAreaPlacement() override;

  bool beside() const { return beside_; }
  // The side area's own window (F2), when open.
  QWidget* ownWindow() const;
  // What F2 does: opens the own window when narrow; beside the form, moves the keyboard
  // to the journal's tab, or back.
  void openOwnWindow();
  // Where the own window's place is kept between runs.
  static QString statePath();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  void closeOwnWindow();
  void toggleSideFocus();
  // The own window's place: where it was left, else beside the form; never over the form,
  // always wholly inside the main window's screen (see OwnWindowPlace).
  void placeOwnWindow();
  // The part of the form the operator sees, on the screen; empty while the window is hidden.
  QRect visibleForm() const;

  QMainWindow& window_;
  // The form's scrolling area, found once by its name in the window.
  QPointer<QScrollArea> scroll_;
  // The form's scrolling area's viewport, kept apart: the filter sees its events while the
  // scrolling area is being destroyed, when asking it for its viewport is no longer safe.
  QPointer<QWidget> viewport_;
  QPointer<QWidget> side_;
  QPointer<QWidget> own_;
  QPointer<QWidget> focusBefore_;  // the form's focus before F2 took it to the side area
  bool beside_ = false;
};

}  // namespace ormik
