/*
 * Copies an order's progress into a plain snapshot, and holds both sides of the topic scheme: the
 * filters to subscribe to and the parser for the topics that arrive. A leaf added to one needs
 * adding to the other.
 */
#include "LiveScale.h"

#include "MqttTopics.h"
#include "OrderFollow.h"

namespace ormik {

OrderSnapshot SnapshotOf(const OrderProgress& progress) {
  const ProductionOrder& order = progress.order();
  OrderSnapshot snapshot;
  snapshot.id = order.id;
  snapshot.product = order.product;
  snapshot.lot = order.lot;
  snapshot.batchesDone = progress.batchesDone();
  snapshot.batchesPlanned = order.batches;
  snapshot.kgDone = progress.kgDone();
  // Filled for an order given in kilograms too, when batchesPlanned is none.
  snapshot.kgPlanned = PlannedKg(order);
  snapshot.outOfTolerance = progress.outOfTolerance();
  return snapshot;
}

std::optional<LiveTopic> ParseLiveTopic(const std::string& topic) {
  constexpr char kRoot[] = "ormik/";
  constexpr std::size_t kRootLength = sizeof(kRoot) - 1;
  if (topic.compare(0, kRootLength, kRoot) != 0) return std::nullopt;
  const std::size_t slash = topic.find('/', kRootLength);
  // Refuses a topic with no leaf, such as "ormik/a", and one with an empty name, such as
  // "ormik//state".
  if (slash == std::string::npos || slash == kRootLength) return std::nullopt;
  LiveTopic parsed;
  parsed.scale = topic.substr(kRootLength, slash - kRootLength);
  // A name the consoles would not publish under (they sanitise theirs) is someone else's.
  if (SanitiseTopicName(parsed.scale) != parsed.scale) return std::nullopt;
  // Takes everything after the name, so a deeper topic such as "ormik/a/state/x" matches no leaf
  // and is refused.
  const std::string leaf = topic.substr(slash + 1);
  if (leaf == "status") {
    parsed.leaf = LiveLeaf::Status;
  } else if (leaf == "link") {
    parsed.leaf = LiveLeaf::Link;
  } else if (leaf == "state") {
    parsed.leaf = LiveLeaf::State;
  } else if (leaf == "event") {
    parsed.leaf = LiveLeaf::Event;
  } else {
    return std::nullopt;
  }
  return parsed;
}

// The plus sign stands for exactly one level, the scale's name.
std::vector<std::pair<std::string, int>> LiveSubscriptions() {
  return {{"ormik/+/status", 1}, {"ormik/+/link", 1}, {"ormik/+/state", 0}, {"ormik/+/event", 0}};
}

}  // namespace ormik
