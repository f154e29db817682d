/*
 * Keeps the alarm list by passing each reported event through the cutter and acting on the cut:
 * count up the standing row, close it, or put a new one in front. The console's own faults and
 * notices come in by a separate path that draws from the same episode counter but never touches
 * standing_, so they cannot end or silence a controller's episode. Acknowledging walks both kinds
 * of row alike. A change to the rows ends in Changed(), after the list has settled.
 */
#include "AlarmBoard.h"

#include <algorithm>

namespace ormik {

void AlarmBoard::Report(const ConsoleEvent& event) {
  const AlarmEpisodeCut cut = cutter_.Take(event);
  if (cut.repeated) {
    // A repeat of the standing episode, acknowledged or not.
    if (AlarmEntry* standing = Standing()) ++standing->raised;
    Changed();
    return;
  }
  // The old episode has to close first, while standing_ still names it. When one code gives way to
  // another the cut carries both flags, and the new row below overwrites standing_.
  if (cut.ended) EndStanding(event.at);
  if (cut.begun) {
    AlarmEntry entry;
    entry.episode = ++lastEpisode_;
    entry.code = event.code;
    entry.text = event.text;
    entry.since = event.at;
    entry.raised = 1;
    entry.state = AlarmState::Unacknowledged;
    entries_.insert(entries_.begin(), std::move(entry));
    standing_ = lastEpisode_;
  }
  if (cut.ended || cut.begun) Changed();
}

void AlarmBoard::ConsoleNotice(const std::string& text, DateTime at) {
  AddConsoleEntry(text, at, AlarmState::ClearedUnacknowledged, true);
  if (noticeBell_) noticeBell_->Beep();
}

void AlarmBoard::AddConsoleEntry(const std::string& text, DateTime at, AlarmState state,
                                 bool notice, const std::string& source) {
  AlarmEntry entry;
  entry.source = source;
  entry.episode = ++lastEpisode_;
  entry.console = true;
  entry.notice = notice;
  entry.text = text;
  entry.since = at;
  if (state == AlarmState::ClearedUnacknowledged) entry.clearedAt = at;
  entry.raised = 1;
  entry.state = state;
  entries_.insert(entries_.begin(), std::move(entry));
  Changed();
}

void AlarmBoard::ConsoleFault(const std::string& source, const std::string& text, DateTime at) {
  // The console's own fault standing now, if any; one that is over keeps its row apart.
  auto it = std::find_if(entries_.begin(), entries_.end(), [&source](const AlarmEntry& e) {
    return e.console && !e.notice && e.source == source &&
           e.state != AlarmState::ClearedUnacknowledged;
  });
  const bool standing = it != entries_.end();
  if (text.empty()) {
    if (!standing) return;
    // An acknowledged fault that is over has nothing left to tell, so its row goes. An
    // unacknowledged one stays as cleared, and the same source failing later gets a new row.
    if (it->state == AlarmState::Acknowledged) {
      entries_.erase(it);
    } else {
      it->state = AlarmState::ClearedUnacknowledged;
      it->clearedAt = at;
    }
    Changed();
    return;
  }
  if (standing) {
    if (it->text == text) return;
    it->text = text;  // the same fault, told more precisely (the waiting records' count)
    Changed();
    return;
  }
  AddConsoleEntry(text, at, AlarmState::Unacknowledged, false, source);
}

std::vector<AlarmAcknowledgement> AlarmBoard::AcknowledgeAll() {
  std::vector<AlarmAcknowledgement> done;
  // Rows lie newest first, so the backward walk returns the acknowledgements oldest first.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    AlarmEntry& e = *it;
    if (e.state == AlarmState::Acknowledged) continue;
    const bool standing = e.state == AlarmState::Unacknowledged;
    done.push_back({e.code, e.text, e.since, standing, e.console, e.notice});
    // A cleared row keeps its state here because the erase below selects by it. Marked
    // Acknowledged, it would stay listed as if it still stood.
    e.state = standing ? AlarmState::Acknowledged : AlarmState::ClearedUnacknowledged;
  }
  // Acknowledged and over: back to normal, off the list.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const AlarmEntry& e) {
                                  return e.state == AlarmState::ClearedUnacknowledged;
                                }),
                 entries_.end());
  if (!done.empty()) Changed();
  return done;
}

bool AlarmBoard::HasUnacknowledged() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const AlarmEntry& e) { return e.state != AlarmState::Acknowledged; });
}

bool AlarmBoard::Silenced() const {
  return std::any_of(entries_.begin(), entries_.end(), [this](const AlarmEntry& e) {
    return standing_ != 0 && e.episode == standing_ && e.state == AlarmState::Acknowledged;
  });
}

AlarmEntry* AlarmBoard::Standing() {
  if (standing_ == 0) return nullptr;
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [this](const AlarmEntry& e) { return e.episode == standing_; });
  return it == entries_.end() ? nullptr : &*it;
}

void AlarmBoard::EndStanding(DateTime at) {
  // Looked up before standing_ is zeroed, since Standing() searches by that number.
  AlarmEntry* standing = Standing();
  standing_ = 0;
  if (!standing) return;
  if (standing->state == AlarmState::Acknowledged) {
    // The number is copied because remove_if shifts rows while it runs, and the pointer would then
    // read another row's episode.
    const std::uint64_t episode = standing->episode;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [episode](const AlarmEntry& e) { return e.episode == episode; }),
                   entries_.end());
    return;
  }
  standing->state = AlarmState::ClearedUnacknowledged;
  standing->clearedAt = at;
}

void AlarmBoard::Changed() {
  if (onChanged) onChanged();
}

}  // namespace ormik
