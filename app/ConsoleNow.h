#pragma once

#include <cstdint>
#include <optional>

#include "WghtMain.h"

namespace ormik {

// What an order's start and a recipe's sequence ask of the console before they write Доза:
// whether the controller answers, whether it doses, the Доза field's places, Доза as the
// controller confirmed it, and the console's clock.
struct ConsoleNow {
  // The port reports no fault, and the controller's weight has been read since the line
  // was last lost.
  bool linkUp = false;
  bool dosing = false;
  std::optional<int> doseDecimals;  // none before a weight has told the comma's place
  std::optional<double> doseRead;  // none while Доза is not confirmed (just written, line lost)
  std::int64_t ms = 0;
};

ConsoleNow ConsoleNowOf(const Console& console, WghtElements& form, bool portUp);

}  // namespace ormik
