#pragma once

#include <string>

namespace ormik {

// What the console asks before a command that destroys a count, with the count as the panel
// shows it: "Обнулить итог 12,345 т?" from "    12,345т", "Обнулить сумму 123,45 кг?" from
// "  123,45кГ". A panel that shows no number gives the question without one.
std::string ZeroTotalQuestion(const std::string& shownTotal);
std::string ZeroSumQuestion(const std::string& shownSum);

}  // namespace ormik
