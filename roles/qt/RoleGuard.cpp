/*
 * Answers permission questions from the role grant and shows the answer on Qt controls. Permits is
 * asked at the click, ShowAvailability when a control is made; both rest on MissingFor, where an
 * empty result means the action is permitted.
 */
#include "RoleGuard.h"

#include <QPalette>
#include <QWidget>

#include "PassingHint.h"

namespace ormik {

bool RoleGuard::Permits(Action action, QWidget* clicked) const {
  const std::optional<Role> missing = grant_.MissingFor(action);
  if (!missing) return true;
  if (clicked) ShowPassingHint(*clicked, QString::fromStdString(RoleRefusalText(*missing)));
  if (record_) record_(action, *missing);
  return false;
}

void RoleGuard::ShowAvailability(Action action, QWidget& control) const {
  const std::optional<Role> missing = grant_.MissingFor(action);
  if (!missing) return;
  // The colours of a disabled control, on one that stays enabled.
  QPalette palette = control.palette();
  for (const QPalette::ColorRole role :
       {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
    // An enabled widget paints from the Active or Inactive group, so both take the Disabled
    // colour.
    const QColor grey = palette.color(QPalette::Disabled, role);
    palette.setColor(QPalette::Active, role, grey);
    palette.setColor(QPalette::Inactive, role, grey);
  }
  control.setPalette(palette);
  control.setToolTip(QString::fromStdString(RoleRefusalText(*missing)));
}

}  // namespace ormik
