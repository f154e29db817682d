#pragma once

#include <QMessageBox>
#include <QPointer>

#include "ErrorReport.h"

namespace ormik {

// Reports an error that abandoned an event handler in a message box that does not stop
// the event loop: polling goes on while it is on screen. At most one box is open; an
// error that comes while it is open replaces its text instead of opening another, so a
// controller that keeps sending a bad value cannot bury the window under boxes. The box
// blocks nothing: the command panels stay usable while it is open.
class QtErrorReport : public ErrorReport {
 public:
  explicit QtErrorReport(QWidget* parent);
  ~QtErrorReport() override;
  QtErrorReport(const QtErrorReport&) = delete;
  QtErrorReport& operator=(const QtErrorReport&) = delete;

  void ShowError(const std::string& message) override;
  // The box on screen, if any.
  QMessageBox* openBox() const;

 private:
  QWidget* parent_;
  QPointer<QMessageBox> box_;
};

}  // namespace ormik
