/*
 * Decides whether a record advances the event counter: a command record is judged by its command
 * text, a record of any other kind by membership in one fixed list.
 */
#include "EventCount.h"

#include <algorithm>

#include "JournalKinds.h"

namespace ormik {

const std::vector<std::string>& AdjustmentKinds() {
  static const std::vector<std::string> kinds{kind::kParamWrite, kind::kPortSwitch,
                                              kind::kSoftwareChanged};
  return kinds;
}

bool CountsAsAdjustment(const JournalRecord& record) {
  if (record.kind == kind::kCommand) return record.Text("command") == kCountedCommand;
  const auto& kinds = AdjustmentKinds();
  return std::find(kinds.begin(), kinds.end(), record.kind) != kinds.end();
}

}  // namespace ormik
