/*
 * Paints an etched frame and its title directly on the widget, placing the top edge by the height
 * of the current font.
 */
#include "GroupFrame.h"

#include <QFontMetrics>
#include <QPainter>

namespace ormik {

namespace {
constexpr int kTitleIndent = 8;
}

GroupFrame::GroupFrame(QWidget* parent) : QWidget(parent) {}

void GroupFrame::setTitle(const QString& title) {
  title_ = title;
  update();
}

void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  // A font 16 pixels high puts the top edge at y = 7.
  const int lineTop = metrics.height() / 2 - 1;
  const QRect frame(0, lineTop, width(), height() - lineTop);

  // Etched: a dark line with a light one just below and right of it.
  painter.setPen(palette().color(QPalette::Light));
  // drawRect's outline reaches one pixel beyond the given width and height, so both rectangles are
  // cut short to stay inside the widget.
  painter.drawRect(frame.adjusted(1, 1, -1, -1));
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(frame.adjusted(0, 0, -2, -2));

  if (title_.isEmpty()) return;
  const QRect titleRect(kTitleIndent, 0, metrics.horizontalAdvance(title_), metrics.height());
  // Clears the top edge behind the title, so it has to come after the lines and before the text.
  painter.fillRect(titleRect, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
}

}  // namespace ormik
