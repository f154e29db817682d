#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "JournalRecord.h"
#include "OrderProgress.h"
#include "ScaleState.h"
#include "WallClock.h"

namespace ormik {

// A production order's progress as the plant overview shows it: from the `order` of the
// state topic, or followed through the plant database's records.
struct OrderSnapshot {
  std::string id;
  std::string product;
  std::string lot;
  std::int64_t batchesDone = 0;
  std::optional<std::int64_t> batchesPlanned;  // none for an order given in kilograms
  double kgDone = 0.0;
  double kgPlanned = 0.0;
  std::int64_t outOfTolerance = 0;
};
OrderSnapshot SnapshotOf(const OrderProgress& progress);

// What the broker's topics of one scale have said (ormik/NAME/...): its retained status,
// link and state, and the records its event topic brought since the overview subscribed.
struct LiveScale {
  enum class Presence : std::uint8_t { Unknown, Online, Offline };
  Presence presence = Presence::Unknown;
  std::string linkState;  // open, no_device, busy, ...; empty until told
  std::string linkText;   // the words of the console's status panel 0
  bool hasState = false;
  ScaleState state;  // its linkUp is not on the topic: linkState tells the link
  std::optional<OrderSnapshot> order;
  std::optional<WallTime> stateAt;
  std::string stream;        // the journal the last event came from
  std::int64_t headSeq = 0;  // that event's seq
  std::optional<JournalRecord> lastBatch;
};

// The payloads, as read from the broker.
struct StateUpdate {
  ScaleState state;
  std::optional<OrderSnapshot> order;
  std::optional<WallTime> at;
};
struct LinkUpdate {
  std::string state;
  std::string text;
};
struct EventUpdate {
  std::string stream;
  JournalRecord record;  // with its seq and time
};

// One topic of the scales' tree.
enum class LiveLeaf : std::uint8_t { Status, Link, State, Event };
struct LiveTopic {
  std::string scale;
  LiveLeaf leaf = LiveLeaf::Status;
};
// "ormik/NAME/state" and the like; nothing for any other topic.
std::optional<LiveTopic> ParseLiveTopic(const std::string& topic);

// The topic filters the overview subscribes to, with their QoS: the retained status, link
// and state of every scale, and the events, which tell the last batch and the journal's
// head.
std::vector<std::pair<std::string, int>> LiveSubscriptions();

// The longest payload read; longer ones are dropped unread (a state is some 400 bytes, an
// event under 2 KB).
inline constexpr int kMaxLivePayloadBytes = 64 * 1024;

}  // namespace ormik
