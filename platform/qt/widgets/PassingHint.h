#pragma once

#include <QString>

class QWidget;

namespace ormik {

// How long a passing hint stays, unless the pointer or a key takes it away sooner.
constexpr int kPassingHintMs = 4000;

// A tooltip at the widget's lower left corner, shown now without waiting for the pointer to
// rest: Qt draws it in a window of its own, so the form under it is unchanged once it goes.
void ShowPassingHint(QWidget& widget, const QString& text);

}  // namespace ormik
