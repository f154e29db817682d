#pragma once

#include <QRect>
#include <QSize>

namespace ormik {

// Where the side area's own window (F2) goes, all in screen coordinates: wholly inside
// `screen` and never over `form`, the part of the form the operator sees. A `saved` place
// (where it was last left; invalid when none) is kept when it leaves the form free.
// Otherwise it goes into the first free strip beside the form, of right, left, below and
// above, that holds kLeastOwnWindow (else the largest one), as large as `wanted` allows,
// level with the form. Only when no strip is free at all (the form fills the screen) may it cover
// the form: centred, inside the screen.
inline constexpr QSize kLeastOwnWindow(380, 300);
QRect OwnWindowPlace(const QRect& form, const QRect& screen, const QSize& wanted,
                     const QRect& saved);

}  // namespace ormik
