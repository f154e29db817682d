#pragma once

#include <cstdint>

namespace ormik {

// The keys the parameter edit box reports to the console, by their classic key codes.
constexpr std::uint16_t kKeyEnter = 13;
constexpr std::uint16_t kKeyEscape = 27;

}  // namespace ormik
