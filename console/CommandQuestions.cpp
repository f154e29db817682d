#include "CommandQuestions.h"

#include "DecimalText.h"

namespace ormik {
namespace {

// The number of a panel's text without its spaces and its unit; empty when there is none.
std::string ShownAmount(const std::string& shown) {
  const auto first = shown.find_first_not_of(' ');
  const auto last = shown.find_last_of("0123456789");
  if (first == std::string::npos || last == std::string::npos || last < first) return {};
  const std::string amount = WithDecimalComma(shown.substr(first, last - first + 1));
  if (amount.find_first_not_of("0123456789,-") != std::string::npos) return {};
  return amount;
}

std::string Question(const char* what, const std::string& shown, const char* unit) {
  const std::string amount = ShownAmount(shown);
  return std::string("Обнулить ") + what + (amount.empty() ? "" : " " + amount + " " + unit) + "?";
}

}  // namespace

std::string ZeroTotalQuestion(const std::string& shownTotal) {
  return Question("итог", shownTotal, "т");
}

std::string ZeroWeightQuestion(const std::string& shownWeight) {
  return Question("вес", shownWeight, "кг");
}

}  // namespace ormik
