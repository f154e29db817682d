#pragma once

#include <QColor>

#include "ScaleWord.h"

class QWidget;

namespace ormik {

// The operator's panel's colours, shared by whatever shows a scale as the panel does (the
// plant overview's tiles): the form's navy for a value, its grey for one not confirmed.
inline const QColor kPanelNavy(0, 0, 128);
inline const QColor kPanelGrey(128, 128, 128);
inline const QColor kPanelWhite(255, 255, 255);
inline const QColor kPanelInTolerance(0, 120, 0);
inline const QColor kPanelOutOfTolerance(200, 0, 0);

// Sets the widget's background and text colours; only a change repaints (the weight's
// refresh comes ten times a second).
void PaintPanelColours(QWidget* widget, const QColor& background, const QColor& text);

// The state word's colours: grey while idle, the form's aqua while dosing, red for an
// alarm, dark grey without a link.
void PaintScaleWord(QWidget* label, ScaleWord word);

}  // namespace ormik
