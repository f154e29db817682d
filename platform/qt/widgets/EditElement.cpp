/*
 * Passes the console's calls on to a QLineEdit, converting strings between UTF-8 and QString. The
 * widget holds the text, so Text() returns what the operator has typed as well as what SetCaption
 * put there.
 */
#include "EditElement.h"

#include "PassingHint.h"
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
  // A line edit paints its field in Base, not in Window as a label does.
  p.setColor(QPalette::Base, toQColor(colour));
  edit_.setPalette(p);
}

void EditElement::SetTop(int top) {
  edit_.move(edit_.x(), top);
}

void EditElement::GiveFocus() {
  edit_.setFocus(Qt::OtherFocusReason);
}

void EditElement::SetHint(const std::string& text) {
  edit_.setToolTip(QString::fromStdString(text));
}

void EditElement::ShowPassingHint(const std::string& text) {
  // Qualified because this method hides the free function of the same name.
  ormik::ShowPassingHint(edit_, QString::fromStdString(text));
}

}  // namespace ormik
