/*
 * Paints a one-line caption inside two nested bevels and turns mouse presses into clicks. Caption,
 * alignment, bevels and grey flags are plain fields whose setters ask for a repaint only on a real
 * change; colours are kept in the widget's palette. Painting works inwards: the outer bevel, the
 * inner one in the room that is left, then the caption. The mouse handlers share pressed_, so a
 * click needs both its press and its release here.
 */
#include "BevelPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace ormik {

namespace {

// Draws one bevel of `width` pixels just inside `rect` and returns the rectangle left inside.
QRect drawBevel(QPainter& painter, const QRect& rect, BevelPanel::Cut cut, int width,
                const QPalette& palette) {
  // No bevel takes no room, whatever the width.
  if (cut == BevelPanel::Cut::None) return rect;
  const QColor topLeft = cut == BevelPanel::Cut::Raised ? palette.color(QPalette::Light)
                                                        : palette.color(QPalette::Dark);
  const QColor bottomRight = cut == BevelPanel::Cut::Raised ? palette.color(QPalette::Dark)
                                                            : palette.color(QPalette::Light);
  QRect r = rect;
  // Each pass draws a ring one pixel thick and steps inside it: 100x20 with a width of 2 leaves
  // 96x16. The size check ends the loop early on a panel too small for the full bevel.
  for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    // Drawn after the other two edges, these take the shared top right and bottom left corner
    // pixels.
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    r.adjust(1, 1, -1, -1);
  }
  return r;
}

}  // namespace

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent) {
  // paintEvent does not fill the background itself; Qt does it from the Window colour, but for a
  // child widget only with this set.
  setAutoFillBackground(true);
  setBackground(palette().color(QPalette::Button));
}

void BevelPanel::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void BevelPanel::setAlignment(Qt::Alignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  update();
}

void BevelPanel::setBevelOuter(Cut cut) {
  if (outer_ == cut) return;
  outer_ = cut;
  update();
}

void BevelPanel::setBevelInner(Cut cut) {
  if (inner_ == cut) return;
  inner_ = cut;
  update();
}

void BevelPanel::setBevelWidth(int width) {
  if (bevelWidth_ == width) return;
  bevelWidth_ = width;
  update();
}

void BevelPanel::setBackground(const QColor& colour) {
  // Set again at every reply: repaint only when it changes.
  if (palette().color(QPalette::Window) == colour) return;
  QPalette p = palette();
  p.setColor(QPalette::Window, colour);
  setPalette(p);
}

QColor BevelPanel::background() const {
  return palette().color(QPalette::Window);
}

void BevelPanel::setTextColour(const QColor& colour) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, colour);
  setPalette(p);
}

void BevelPanel::setLooksAvailable(bool available) {
  if (available == looksAvailable_) return;
  looksAvailable_ = available;
  update();
}

void BevelPanel::setTextGreyed(bool greyed) {
  if (greyed_ == greyed) return;
  greyed_ = greyed;
  update();
}

QColor BevelPanel::shownTextColour() const {
  // Mid grey reads on white and on aqua alike, and is plainly not the navy of a live value.
  static const QColor kUnconfirmedText(128, 128, 128);
  // Unavailable is tested first, so it wins over greyed; the palette's text colour shows only when
  // neither applies.
  if (!looksAvailable_) return kUnavailableText;
  return greyed_ ? kUnconfirmedText : palette().color(QPalette::WindowText);
}

void BevelPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect inside = drawBevel(painter, rect(), outer_, bevelWidth_, palette());
  inside = drawBevel(painter, inside, inner_, bevelWidth_, palette());
  painter.setPen(shownTextColour());
  painter.setFont(font());
  // Keeps a caption too long for the panel from running over the bevels.
  painter.setClipRect(inside);
  painter.drawText(inside, int(alignment_ | Qt::AlignVCenter) | Qt::TextSingleLine, caption_);
}

void BevelPanel::mousePressEvent(QMouseEvent* event) {
  // The base handler is not called, as it would ignore the event and pass it on to the parent.
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void BevelPanel::mouseReleaseEvent(QMouseEvent* event) {
  // Qt sends the release to the widget that took the press even if the pointer has moved away, so
  // the position is checked: dragging off the panel cancels the click.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  if (click) emit clicked();
}

// The second press of a double click is not a click of its own, as with a classic panel.
void BevelPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  // QWidget's own handler would call mousePressEvent and set pressed_ again, making the next
  // release a second click.
  if (event->button() == Qt::LeftButton) pressed_ = false;
}

}  // namespace ormik
