/*
 * Sets a widget's background and text colours through its palette, and picks the pair for each
 * scale word. PaintScaleWord goes through PaintPanelColours, so repeating the same word changes
 * nothing.
 */
#include "PanelColours.h"

#include <QPalette>
#include <QWidget>

namespace ormik {

// The background shows only on a widget that fills its own; the palette's other roles are kept.
void PaintPanelColours(QWidget* widget, const QColor& background, const QColor& text) {
  QPalette p = widget->palette();
  if (p.color(QPalette::Window) == background && p.color(QPalette::WindowText) == text) return;
  p.setColor(QPalette::Window, background);
  p.setColor(QPalette::WindowText, text);
  widget->setPalette(p);
}

void PaintScaleWord(QWidget* label, ScaleWord word) {
  switch (word) {
    case ScaleWord::Idle:
      PaintPanelColours(label, QColor(192, 192, 192), kPanelNavy);
      break;
    case ScaleWord::Dosing:
      PaintPanelColours(label, QColor(0, 255, 255), kPanelNavy);
      break;
    case ScaleWord::Alarm:
      PaintPanelColours(label, QColor(220, 0, 0), kPanelWhite);
      break;
    case ScaleWord::NoLink:
      PaintPanelColours(label, QColor(96, 96, 96), kPanelWhite);
      break;
  }
}

}  // namespace ormik
