#pragma once

#include <cstdint>
#include <string>

namespace ormik {

// Panels show a command's progress by looking raised (ready) or lowered (pressed).
enum class Bevel : std::uint8_t { Lowered, Raised };

// Colours in the 0x00BBGGRR form the controller software has always used.
using Colour = std::uint32_t;
constexpr Colour kColourWhite = 0x00FFFFFF;
constexpr Colour kColourAqua = 0x00FFFF00;

// One named control of the console window as the console logic sees it.
// Texts are UTF-8. An element ignores the operations that do not apply to its kind.
class DisplayElement {
 public:
  virtual ~DisplayElement() = default;
  virtual void SetCaption(const std::string& text) = 0;
  virtual std::string Text() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetColour(Colour colour) = 0;
  // Inner and outer bevel together, always to the same state.
  virtual void SetBevels(Bevel bevel) = 0;
  // Vertical position inside the container, in layout pixels (96 dpi).
  virtual void SetTop(int top) = 0;
  virtual void GiveFocus() = 0;
  // The element's tooltip; an empty text takes it away.
  virtual void SetHint(const std::string& text) = 0;
  // A tooltip shown at the element now, for a few seconds: it covers nothing of the form
  // once it has gone.
  virtual void ShowPassingHint(const std::string& text) = 0;
  // A button-like panel whose command is refused now looks so (greyed text); it still takes
  // clicks, so that it can say why.
  virtual void SetLooksAvailable(bool available) = 0;
  // Whether the controller has confirmed the value shown: an unconfirmed one (a start text,
  // or a value kept while the line was lost) is drawn in grey text; nothing else changes.
  virtual void SetConfirmed(bool /*confirmed*/) {}
};

// The window's status bar: panel 0 tells the link state, panel 1 carries the clock.
class StatusBar {
 public:
  virtual ~StatusBar() = default;
  virtual void SetPanelText(int index, const std::string& text) = 0;
  // A note the console adds to panel 0, beside the link's state: how long the controller
  // has not answered ("Нет ответа 7 с"); an empty text takes it away.
  virtual void SetLinkNote(const std::string& text) = 0;
};

}  // namespace ormik
