/*
 * Uses buttons with its own labels instead of Qt's standard ones, so the answer comes from
 * comparing the clicked button, and closing the box counts as no.
 */
#include "AskYesNo.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace ormik {

bool AskYesNo(QWidget* parent, const QString& question) {
  QMessageBox ask(QMessageBox::Question, parent ? parent->windowTitle() : QString(), question,
                  QMessageBox::NoButton, parent);
  QPushButton* yes = ask.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
  ask.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
  ask.exec();
  return ask.clickedButton() == yes;
}

}  // namespace ormik
