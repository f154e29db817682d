#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LiveScale.h"
#include "PlantDbLook.h"
#include "PlantTile.h"

namespace ormik {

// The plant as the overview knows it: every scale the broker or the database has named,
// what each said of it, and whether each source answers. Fed on the GUI thread by the
// broker's messages and the database's looks (read elsewhere); asked for each scale's tile.
class PlantOverview {
 public:
  // A broker may name any number of scales: the overview keeps this many, the first come.
  static constexpr std::size_t kMaxScales = 256;
  // A record the events showed is reported missing from the database only this long after.
  static constexpr std::int64_t kBacklogToldAfterMs = 30000;

  explicit PlantOverview(PlantSources sources) : sources_(sources) {}

  // Each returns whether the scale's tile may have changed; false for a scale beyond
  // kMaxScales. `nowMs` is the overview's own clock (steady).
  bool Presence(const std::string& scale, bool online);
  bool Link(const std::string& scale, const LinkUpdate& update);
  bool State(const std::string& scale, const StateUpdate& update);
  bool Event(const std::string& scale, const EventUpdate& update, std::int64_t nowMs);
  // The broker's connection came or went: what it said before is kept, shown as not live.
  void MqttConnected(bool connected) { sources_.mqttConnected = connected; }
  // A look at the database; its scales replace the ones before.
  void Database(DbLook look, std::int64_t nowMs);
  // The database could not be read: the last look is kept, shown as not current.
  void DatabaseFailed() { sources_.dbRead = false; }

  const PlantSources& sources() const { return sources_; }
  // The scales' names in order.
  std::vector<std::string> Names() const;
  bool Has(const std::string& scale) const { return scales_.count(scale) != 0; }
  PlantTileView Tile(const std::string& scale, std::int64_t nowMs) const;
  // What the database knows of a scale; null when nothing.
  const DbScale* Db(const std::string& scale) const;

 private:
  struct Entry {
    std::optional<LiveScale> live;
    std::optional<DbScale> db;
    // The first record the events showed beyond the database's head, and when.
    std::optional<std::int64_t> missingSeq;
    std::int64_t missingSinceMs = 0;
  };
  Entry* Find(const std::string& scale, bool make);
  LiveScale& Live(Entry& entry);
  // The database's row of the journal the events come from; null when it has none.
  static const DbStream* SameStream(const Entry& entry);
  // Compares the events' head with the database's for the same journal.
  static void Compare(Entry& entry, std::int64_t nowMs);

  PlantSources sources_;
  std::map<std::string, Entry> scales_;
  std::int64_t dbNowMs_ = 0;
};

}  // namespace ormik
