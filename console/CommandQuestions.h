#pragma once

#include <string>

namespace ormik {

// What the console asks before a zeroing, with what it zeroes as its panel shows it:
// "Обнулить итог 12,345 т?" from "    12,345т"; Обнулить zeroes the scale, so
// "Обнулить вес 12,345 кг?" from " 12,345кГ". A panel that shows no number gives the
// question without one.
std::string ZeroTotalQuestion(const std::string& shownTotal);
std::string ZeroWeightQuestion(const std::string& shownWeight);

}  // namespace ormik
