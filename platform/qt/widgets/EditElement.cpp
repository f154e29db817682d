#include "EditElement.h"

#include "QtColour.h"

namespace ormik {

void EditElement::SetCaption(const std::string& text) {
  edit_.setText(QString::fromStdString(text));
}

std::string EditElement::Text() const {
  return edit_.text().toStdString();
}

void EditElement::SetVisible(bool visible) {
  edit_.setVisible(visible);
}

void EditElement::SetColour(Colour colour) {
  QPalette p = edit_.palette();
  p.setColor(QPalette::Base, toQColor(colour));
  edit_.setPalette(p);
}

void EditElement::SetTop(int top) {
  edit_.move(edit_.x(), top);
}

void EditElement::GiveFocus() {
  edit_.setFocus(Qt::OtherFocusReason);
}

}  // namespace ormik
