#include "DoseBar.h"

#include <QPainter>
#include <cmath>

namespace ormik {

namespace {

// The form's colours: navy for a value, aqua for dosing.
const QColor kFrame(0, 0, 128);
const QColor kFill(0, 200, 200);
const QColor kEmpty(255, 255, 255);

}  // namespace

DoseBar::DoseBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DoseBar::setFraction(std::optional<double> fraction) {
  // A bar moves by whole pixels; a repaint for less is not seen.
  const auto pixels = [this](std::optional<double> f) {
    return f ? int(std::lround(*f * width())) : -1;
  };
  const bool seen =
      fraction.has_value() != fraction_.has_value() || pixels(fraction) != pixels(fraction_);
  fraction_ = fraction;
  if (seen) update();
}

void DoseBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect frame = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(rect(), kEmpty);
  if (fraction_) {
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    const int filled = int(std::lround(*fraction_ * inner.width()));
    painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), kFill);
  }
  painter.setPen(QPen(fraction_ ? kFrame : QColor(192, 192, 192), 1));
  painter.drawRect(frame);
}

}  // namespace ormik
