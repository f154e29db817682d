#pragma once

#include <QString>

class QWidget;

namespace ormik {

// Asks the operator before an action that cannot be taken back (ending an order, deleting a
// recipe, writing a correction): a modal box over `parent` with the question, Да and Нет,
// no default, so that a stray Enter decides nothing. True only for Да.
bool AskYesNo(QWidget* parent, const QString& question);

}  // namespace ormik
