/*
 * Lets the console drive a QLineEdit through DisplayElement; bevels and the unavailable look have
 * no effect on it.
 */
#pragma once

#include <QLineEdit>

#include "DisplayElement.h"

namespace ormik {

// The single-line edit box as the console drives it.
class EditElement : public DisplayElement {
 public:
  explicit EditElement(QLineEdit& edit) : edit_(edit) {}

  void SetCaption(const std::string& text) override;
  std::string Text() const override;
  void SetVisible(bool visible) override;
  void SetColour(Colour colour) override;
  void SetBevels(Bevel) override {}
  void SetTop(int top) override;
  void SetHint(const std::string& text) override;
  void ShowPassingHint(const std::string& text) override;
  void GiveFocus() override;
  void SetLooksAvailable(bool) override {}

 private:
  // Held by reference and not owned: the edit box must outlive this element.
  QLineEdit& edit_;
};

}  // namespace ormik
