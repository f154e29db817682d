#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ProductionOrder.h"

namespace ormik {

// A file in the inbox folder as a listing shows it.
struct InboxEntry {
  std::string name;  // the file's name, no folder
  std::int64_t bytes = 0;
};

// Whether a name in the inbox is an order ready to be read. Writers put an order in under a
// temporary name and rename it when it is whole: only names ending in ".json" and not
// starting with a dot are ever read; anything else (".x.json", "o.json.tmp", "o.part") is
// left alone as a file still being written.
bool IsReadyOrderName(const std::string& name);

// What one look at the inbox decided for one file.
struct InboxDecision {
  std::string name;
  std::optional<ProductionOrder> order;  // taken: waiting to be started
  std::string rejection;                 // refused: the reason, in Russian
};

// The most files one look reads, so that a flood of files cannot stall it; the rest wait for
// the next look.
constexpr std::size_t kMaxOrdersPerLook = 64;

// Decides for the ready files of one listing not decided before: refused unread when too
// large, otherwise read (`read` gives the text, nothing when it cannot) and taken or refused
// for its content, or because its id is among `knownIds` (waiting, running or done) or came
// earlier in the same look. `decided` holds the names already decided for, which are passed
// over (an order stays in the inbox while it waits).
std::vector<InboxDecision> LookAtInbox(
    const std::vector<InboxEntry>& listing, const std::set<std::string>& decided,
    const std::set<std::string>& knownIds,
    const std::function<std::optional<std::string>(const std::string& name)>& read);

}  // namespace ormik
