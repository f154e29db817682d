/*
 * Keeps one map entry per scale with two halves, what the broker's messages said and what the last
 * database look held, and builds a tile from both on request. The feeding methods find or create
 * the entry and write their own half. Event and Database then run Compare, because either can open
 * or close the gap between the two heads of one journal. Compare only stamps when the gap began;
 * Tile decides by the elapsed time whether to show it, so the nowMs given to all three must come
 * from one clock.
 */
#include "PlantOverview.h"

#include "JournalKinds.h"

namespace ormik {

// Sequence numbers compare only within one journal, so the match is by stream name. The pointer
// leads into entry.db and dies when the next look replaces it.
const DbStream* PlantOverview::SameStream(const Entry& entry) {
  if (!entry.live || !entry.db || entry.live->stream.empty()) return nullptr;
  for (const DbStream& stream : entry.db->streams) {
    if (stream.stream == entry.live->stream) return &stream;
  }
  return nullptr;
}

PlantOverview::Entry* PlantOverview::Find(const std::string& scale, bool make) {
  const auto found = scales_.find(scale);
  if (found != scales_.end()) return &found->second;
  // At the cap a known scale is still found above and updated; only a new name is refused, so with
  // 256 held the 257th gets null.
  if (!make || scales_.size() >= kMaxScales) return nullptr;
  return &scales_[scale];
}

LiveScale& PlantOverview::Live(Entry& entry) {
  if (!entry.live) entry.live.emplace();
  return *entry.live;
}

bool PlantOverview::Presence(const std::string& scale, bool online) {
  Entry* entry = Find(scale, true);
  if (!entry) return false;
  Live(*entry).presence = online ? LiveScale::Presence::Online : LiveScale::Presence::Offline;
  return true;
}

bool PlantOverview::Link(const std::string& scale, const LinkUpdate& update) {
  Entry* entry = Find(scale, true);
  if (!entry) return false;
  LiveScale& live = Live(*entry);
  live.linkState = update.state;
  live.linkText = update.text;
  return true;
}

bool PlantOverview::State(const std::string& scale, const StateUpdate& update) {
  Entry* entry = Find(scale, true);
  if (!entry) return false;
  LiveScale& live = Live(*entry);
  live.hasState = true;
  live.state = update.state;
  live.order = update.order;
  live.stateAt = update.at;
  return true;
}

bool PlantOverview::Event(const std::string& scale, const EventUpdate& update, std::int64_t nowMs) {
  Entry* entry = Find(scale, true);
  if (!entry) return false;
  LiveScale& live = Live(*entry);
  // A repeat after the console's reconnect, or a journal left behind, moves nothing back.
  if (update.stream == live.stream && update.record.seq <= live.headSeq) return false;
  // The last batch belongs to the journal left behind. This must run before the stream is
  // overwritten below, or the two names would always match.
  if (update.stream != live.stream) live.lastBatch.reset();
  live.stream = update.stream;
  live.headSeq = update.record.seq;
  if (update.record.kind == kind::kBatch) live.lastBatch = update.record;
  Compare(*entry, nowMs);
  return true;
}

void PlantOverview::Database(DbLook look, std::int64_t nowMs) {
  sources_.dbRead = true;
  dbNowMs_ = look.dbNowMs;
  // Every database half goes first, so a scale absent from this look does not keep its old one.
  for (auto& [name, entry] : scales_) entry.db.reset();
  for (DbScale& scale : look.scales) {
    Entry* entry = Find(scale.name, true);
    if (!entry) continue;
    entry->db = std::move(scale);
    Compare(*entry, nowMs);
  }
  // A scale the broker never named and the database no longer holds goes.
  for (auto it = scales_.begin(); it != scales_.end();) {
    it = !it->second.live && !it->second.db ? scales_.erase(it) : std::next(it);
  }
}

void PlantOverview::Compare(Entry& entry, std::int64_t nowMs) {
  const DbStream* same = SameStream(entry);
  if (!same || entry.live->headSeq <= same->headSeq) {
    entry.missingSeq.reset();
    return;
  }
  // The oldest record still missing keeps its time; once the database has it, the wait
  // starts again from the newest one shown.
  if (!entry.missingSeq || *entry.missingSeq <= same->headSeq) {
    // With the events at 12 and the database at 10, 12 is stamped. Events moving on to 15 leave
    // that stamp alone; when the database reaches 12, the wait restarts at 15.
    entry.missingSeq = entry.live->headSeq;
    entry.missingSinceMs = nowMs;
  }
}

std::vector<std::string> PlantOverview::Names() const {
  std::vector<std::string> names;
  names.reserve(scales_.size());
  for (const auto& [name, entry] : scales_) names.push_back(name);
  return names;
}

const DbScale* PlantOverview::Db(const std::string& scale) const {
  const auto found = scales_.find(scale);
  return found != scales_.end() && found->second.db ? &*found->second.db : nullptr;
}

PlantTileView PlantOverview::Tile(const std::string& scale, std::int64_t nowMs) const {
  const auto found = scales_.find(scale);
  if (found == scales_.end()) return TileOf(scale, nullptr, nullptr, sources_, dbNowMs_);
  const Entry& entry = found->second;
  std::optional<ReplicationBacklog> backlog;
  const DbStream* same = SameStream(entry);
  if (same && entry.missingSeq && nowMs - entry.missingSinceMs >= kBacklogToldAfterMs) {
    // The count is the whole distance between the heads, while the age is that of the stamped
    // record.
    backlog = ReplicationBacklog{entry.live->headSeq - same->headSeq, nowMs - entry.missingSinceMs};
  }
  return TileOf(scale, entry.live ? &*entry.live : nullptr, entry.db ? &*entry.db : nullptr,
                sources_, dbNowMs_, backlog);
}

}  // namespace ormik
