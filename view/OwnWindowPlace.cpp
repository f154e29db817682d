/*
 * Picks a window's rectangle by trying candidates in a fixed order and returning at the first that
 * serves: the saved place, then the strips around the form, then the screen's centre. Each
 * candidate passes through one clamping helper, which can shrink a rectangle but never enlarge it.
 */
#include "OwnWindowPlace.h"

#include <algorithm>

namespace ormik {

namespace {

// The rectangle moved, and if need be shrunk, to lie wholly inside `area`.
QRect Inside(QRect rect, const QRect& area) {
  // Shrinking comes first: it keeps the lower bound of each clamp below from exceeding the upper,
  // which std::clamp requires. The + 1 is there because QRect::right() is left + width - 1.
  rect.setWidth(std::min(rect.width(), area.width()));
  rect.setHeight(std::min(rect.height(), area.height()));
  rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
  rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
  return rect;
}

std::int64_t Area(const QRect& rect) {
  return rect.isValid() ? std::int64_t{rect.width()} * rect.height() : 0;
}

}  // namespace

QRect OwnWindowPlace(const QRect& form, const QRect& screen, const QSize& wanted,
                     const QRect& saved) {
  if (saved.isValid()) {
    // Tested after the move, since pulling a place back on screen can push it onto the form.
    const QRect kept = Inside(saved, screen);
    if (!kept.intersects(form)) return kept;
  }
  const QRect seen = form.intersected(screen);
  if (!seen.isValid()) return Inside(QRect(screen.topLeft(), wanted), screen);
  // The free strips beside the form, each placed against it: level with its top beside
  // it, in line with its left edge above or below it.
  const QRect right(seen.right() + 1, screen.top(), screen.right() - seen.right(), screen.height());
  const QRect below(screen.left(), seen.bottom() + 1, screen.width(),
                    screen.bottom() - seen.bottom());
  const QRect left(screen.left(), screen.top(), seen.left() - screen.left(), screen.height());
  const QRect above(screen.left(), screen.top(), screen.width(), seen.top() - screen.top());
  const struct {
    QRect strip;
    QPoint at;
  } strips[] = {{right, {right.left(), seen.top()}},
                {left, {left.right() - wanted.width() + 1, seen.top()}},
                {below, {seen.left(), below.top()}},
                {above, {seen.left(), above.bottom() - wanted.height() + 1}}};
  QRect largest;
  for (const auto& s : strips) {
    if (Area(s.strip) == 0) continue;
    // With 500 free pixels on the left and 600 wanted, the start lies 100 before the strip; Inside
    // narrows it to 500 and shifts it back.
    const QRect candidate = Inside(QRect(s.at, wanted), s.strip);
    if (candidate.width() >= kLeastOwnWindow.width() &&
        candidate.height() >= kLeastOwnWindow.height()) {
      return candidate;
    }
    // A strict comparison, so equal areas keep the earlier strip.
    if (Area(candidate) > Area(largest)) largest = candidate;
  }
  if (largest.isValid()) return largest;
  QRect centred(QPoint(), wanted);
  centred.moveCenter(screen.center());
  return Inside(centred, screen);
}

}  // namespace ormik
