#include "OrderDose.h"

#include <charconv>

#include "ParamEntryText.h"

namespace ormik {

namespace {

constexpr std::size_t kFieldDigits = 5;

}  // namespace

OrderDoseField DoseFieldFor(double doseKg, std::optional<int> decimals) {
  OrderDoseField dose;
  if (!decimals) {
    dose.error = "место запятой в Дозе ещё не известно: весы не прочитаны";
    return dose;
  }
  // The shortest text that reads back as the dose: the digits the order file gave.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, doseKg, std::chars_format::fixed);
  if (ec != std::errc() || !(doseKg > 0.0)) {
    dose.error = "доза должна быть числом больше 0";
    return dose;
  }
  const std::string written(text, end);
  // With its point, so that 12 is read as twelve kilograms, not as the field's digits.
  const bool hasPoint = written.find('.') != std::string::npos;
  const ParamEntry entry = ReadParamEntry(hasPoint ? written : written + ".0", decimals);
  switch (entry.verdict) {
    case EntryVerdict::Accepted:
      dose.field = entry.digits.size() < kFieldDigits
                       ? std::string(kFieldDigits - entry.digits.size(), '0') + entry.digits
                       : entry.digits.substr(entry.digits.size() - kFieldDigits);
      if (dose.field == std::string(kFieldDigits, '0')) {
        dose.error = "доза " + written + " кг в поле Дозы стала бы нулём";
        dose.field.clear();
      }
      return dose;
    case EntryVerdict::LostDigit:
      dose.error = "доза " + written +
                   " кг точнее поля Дозы (знаков после запятой: " + std::to_string(*decimals) +
                   "), округлять её нельзя";
      return dose;
    default:
      dose.error = "доза " + written + " кг не помещается в пять цифр поля Дозы";
      return dose;
  }
}

}  // namespace ormik
