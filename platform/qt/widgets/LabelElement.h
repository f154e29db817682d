#pragma once

#include <QLabel>

#include "DisplayElement.h"

namespace ormik {

// A text label of the window as the console drives it; labels have no bevels or focus.
class LabelElement : public DisplayElement {
 public:
  explicit LabelElement(QLabel& label) : label_(label) {}

  void SetCaption(const std::string& text) override;
  std::string Text() const override;
  void SetVisible(bool visible) override;
  void SetColour(Colour colour) override;
  void SetBevels(Bevel) override {}
  void SetTop(int top) override;
  void SetHint(const std::string& text) override;
  void ShowPassingHint(const std::string& text) override;
  void GiveFocus() override {}
  void SetLooksAvailable(bool) override {}

 private:
  QLabel& label_;
};

}  // namespace ormik
