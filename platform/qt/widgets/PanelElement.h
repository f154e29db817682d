/*
 * Lets the console drive a BevelPanel through DisplayElement, including its bevels, its
 * unavailable look and the greying of unconfirmed values.
 */
#pragma once

#include "BevelPanel.h"
#include "DisplayElement.h"

namespace ormik {

// A panel of the window as the console drives it.
class PanelElement : public DisplayElement {
 public:
  explicit PanelElement(BevelPanel& panel) : panel_(panel) {}

  void SetCaption(const std::string& text) override;
  std::string Text() const override;
  void SetVisible(bool visible) override;
  void SetColour(Colour colour) override;
  void SetBevels(Bevel bevel) override;
  void SetTop(int top) override;
  void SetHint(const std::string& text) override;
  void ShowPassingHint(const std::string& text) override;
  // The panel handles no keys, so a request for focus is dropped.
  void GiveFocus() override {}
  void SetLooksAvailable(bool available) override;
  void SetConfirmed(bool confirmed) override;

 private:
  // Not owned; the panel must outlive this element.
  BevelPanel& panel_;
};

}  // namespace ormik
