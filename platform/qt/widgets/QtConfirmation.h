#pragma once

#include <QWidget>

#include "Confirmation.h"

namespace ormik {

// Asks in a modal message box over the window: the question, Да (the default, taken by
// Enter) and Нет (taken by Esc or by closing the box). The event loop runs while the box
// is open, so the poll goes on.
class QtConfirmation : public Confirmation {
 public:
  explicit QtConfirmation(QWidget* parent) : parent_(parent) {}

  bool Confirm(const std::string& question) override;

 private:
  QWidget* parent_;
};

}  // namespace ormik
