/*
 * Picks the inbox files to decide on in one look and gives each either an order or a rejection.
 * Names are filtered and sorted before the cap applies; then each file is checked for size, read
 * through the caller's function, parsed, and its id matched against those already taken. Nothing
 * is remembered between looks: the caller brings the decided names and known ids each time.
 */
#include "OrderInbox.h"

#include <algorithm>

#include "OrderFile.h"

namespace ormik {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool IsReadyOrderName(const std::string& name) {
  return name.size() > 5 && name.front() != '.' && EndsWith(name, ".json") &&
         name.find('/') == std::string::npos;
}

std::vector<InboxDecision> LookAtInbox(
    const std::vector<InboxEntry>& listing, const std::set<std::string>& decided,
    const std::set<std::string>& knownIds,
    const std::function<std::optional<std::string>(const std::string& name)>& read) {
  std::vector<InboxEntry> ready;
  for (const InboxEntry& entry : listing) {
    if (IsReadyOrderName(entry.name) && decided.count(entry.name) == 0) ready.push_back(entry);
  }
  // Oldest names first would need times; names give a stable order that ERP's numbering
  // usually follows.
  std::sort(ready.begin(), ready.end(),
            [](const InboxEntry& a, const InboxEntry& b) { return a.name < b.name; });
  // Cut after sorting, so the first 64 names are taken whatever order the listing came in.
  if (ready.size() > kMaxOrdersPerLook) ready.resize(kMaxOrdersPerLook);

  std::set<std::string> ids = knownIds;
  std::vector<InboxDecision> decisions;
  for (const InboxEntry& entry : ready) {
    InboxDecision decision;
    decision.name = entry.name;
    if (entry.bytes > static_cast<std::int64_t>(kMaxOrderFileBytes)) {
      decision.rejection = "файл больше 64 КБ";
    } else if (const std::optional<std::string> text = read(entry.name); !text) {
      decision.rejection = "файл не читается";
    } else {
      // An id is claimed only once its file has parsed, so a file refused for its content does not
      // block a later one with the same id.
      OrderFileReading reading = ReadOrderFile(*text);
      if (!reading.order) {
        decision.rejection = reading.error;
      } else if (!ids.insert(reading.order->id).second) {
        decision.rejection = "заказ «" + reading.order->id + "» уже есть у этих весов";
      } else {
        decision.order = std::move(reading.order);
      }
    }
    decisions.push_back(std::move(decision));
  }
  return decisions;
}

}  // namespace ormik
