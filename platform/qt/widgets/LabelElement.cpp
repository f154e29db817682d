/*
 * Passes the console's calls on to a QLabel, which holds the text, colour and position itself.
 */
#include "LabelElement.h"

#include "PassingHint.h"
#include "QtColour.h"

namespace ormik {

void LabelElement::SetCaption(const std::string& text) {
  label_.setText(QString::fromStdString(text));
}

std::string LabelElement::Text() const {
  return label_.text().toStdString();
}

void LabelElement::SetVisible(bool visible) {
  label_.setVisible(visible);
}

void LabelElement::SetColour(Colour colour) {
  QPalette p = label_.palette();
  p.setColor(QPalette::Window, toQColor(colour));
  label_.setPalette(p);
  // A label normally lets its parent show through; without this the Window colour set above would
  // not be painted.
  label_.setAutoFillBackground(true);
}

void LabelElement::SetTop(int top) {
  label_.move(label_.x(), top);
}

void LabelElement::SetHint(const std::string& text) {
  label_.setToolTip(QString::fromStdString(text));
}

void LabelElement::ShowPassingHint(const std::string& text) {
  // The namespace is needed, or the call would find this one-argument method instead.
  ormik::ShowPassingHint(label_, QString::fromStdString(text));
}

}  // namespace ormik
