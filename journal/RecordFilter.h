#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ormik {

// What a journal tab's filter asks of the records it reads, besides their kinds: an alarm
// code and a text to find in what the record says (SearchedText, case aside).
struct RecordFilter {
  std::optional<int> alarmCode;  // the record's field "code"
  std::string text;              // UTF-8; empty: any
  // Kinds read whatever the code and text say: the alarms tab's program starts, which only
  // tell an episode cut short from one standing.
  std::vector<std::string> exempt;

  bool active() const { return alarmCode.has_value() || !text.empty(); }
};

}  // namespace ormik
