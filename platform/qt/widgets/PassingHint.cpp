/*
 * Shows a tooltip at once just below the widget, and nothing if the widget is not visible.
 */
#include "PassingHint.h"

#include <QToolTip>
#include <QWidget>

namespace ormik {

void ShowPassingHint(QWidget& widget, const QString& text) {
  if (!widget.isVisible()) return;
  QToolTip::showText(widget.mapToGlobal(QPoint(0, widget.height())), text, &widget, QRect(),
                     kPassingHintMs);
}

}  // namespace ormik
