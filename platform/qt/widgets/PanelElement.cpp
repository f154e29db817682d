/*
 * Passes the console's calls on to a BevelPanel, which keeps the state and repaints itself when it
 * changes.
 */
#include "PanelElement.h"

#include "PassingHint.h"
#include "QtColour.h"

namespace ormik {

void PanelElement::SetCaption(const std::string& text) {
  panel_.setCaption(QString::fromStdString(text));
}

std::string PanelElement::Text() const {
  return panel_.caption().toStdString();
}

void PanelElement::SetVisible(bool visible) {
  panel_.setVisible(visible);
}

void PanelElement::SetColour(Colour colour) {
  panel_.setBackground(toQColor(colour));
}

void PanelElement::SetBevels(Bevel bevel) {
  // Anything other than Raised is shown as lowered; BevelPanel's None is not used from here.
  const BevelPanel::Cut cut =
      bevel == Bevel::Raised ? BevelPanel::Cut::Raised : BevelPanel::Cut::Lowered;
  // Both bevels get the same cut, so at the default width of 1 the edge is two pixels thick.
  panel_.setBevelOuter(cut);
  panel_.setBevelInner(cut);
}

void PanelElement::SetTop(int top) {
  panel_.move(panel_.x(), top);
}

void PanelElement::SetLooksAvailable(bool available) {
  panel_.setLooksAvailable(available);
}

void PanelElement::SetHint(const std::string& text) {
  panel_.setToolTip(QString::fromStdString(text));
}

void PanelElement::SetConfirmed(bool confirmed) {
  // The sense is reversed: the panel greys a value that is not confirmed.
  panel_.setTextGreyed(!confirmed);
}

void PanelElement::ShowPassingHint(const std::string& text) {
  ormik::ShowPassingHint(panel_, QString::fromStdString(text));
}

}  // namespace ormik
