#include "FittedLabel.h"

namespace ormik {

FittedLabel::FittedLabel(QWidget* parent) : QLabel(parent) {
  // The label takes the width it is given, whatever its text: the layout never grows.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setMinimumWidth(1);
}

void FittedLabel::setFullText(const QString& text) {
  if (text == full_) return;
  full_ = text;
  fit();
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fit();
}

void FittedLabel::fit() {
  const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
  if (shown != text()) setText(shown);
  const QString tip = shown == full_ ? QString() : full_;
  if (tip != toolTip()) setToolTip(tip);
}

}  // namespace ormik
