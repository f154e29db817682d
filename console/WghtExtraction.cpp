#include <algorithm>

#include "WghtMain.h"

namespace ormik {

// Pulls the number out of a zero-padded reply field as text with "," as its separator.
// The weight reply's separator tells the running state: a point while dosing, a comma
// while stopped.
std::string TFrmMainWght::ConvrtStr(const WorkBuffer& reply, std::uint8_t allowComma) {
  WorkBuffer field = reply;
  const std::int32_t size = std::min<std::int32_t>(AnswerSize, kWorkBufSize);
  std::string result;
  bool started = false;
  bool negative = false;
  for (std::int32_t i = 0; i < size; ++i) {
    const std::uint8_t c = field[i];
    const bool hasNext = i + 1 < size;
    if (hasNext && field[i + 1] == ',' && ReqCode == ReadWeight) DozaRun = 0;
    if (hasNext && field[i + 1] == '.') {
      field[i + 1] = ',';
      if (ReqCode == ReadWeight) DozaRun = 1;
    }
    if (c == '-' && !started) negative = true;
    if (c > '0' || (hasNext && field[i + 1] == ',' && allowComma == 1)) started = true;
    if (started && ((c >= '0' && c <= '9') || (allowComma == 1 && c == ','))) result += char(c);
  }
  if (result.empty()) return "0";
  if (negative && result.find_first_of("123456789") != std::string::npos) result.insert(0, "-");
  return result;
}

std::string TFrmMainWght::Convrt16(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return value < 16 ? std::string(1, kDigits[value]) : std::string();
}

}  // namespace ormik
