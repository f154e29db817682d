#include "AlarmBoard.h"

#include <algorithm>

namespace ormik {

void AlarmBoard::Report(const ConsoleEvent& event) {
  if (event.kind == ConsoleEventKind::ReplyAccepted) {
    if (standingCode_ < 0) return;
    EndStanding(event.at);
    Changed();
    return;
  }
  if (event.kind != ConsoleEventKind::AlarmRaised) return;
  if (AlarmEntry* standing = Standing(); standing && standing->code == event.code) {
    ++standing->raised;  // a repeat of the standing episode, acknowledged or not
    Changed();
    return;
  }
  EndStanding(event.at);
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const AlarmEntry& e) { return !e.console && e.code == event.code; });
  if (it == entries_.end()) {
    entries_.push_back(AlarmEntry{});
    it = entries_.end() - 1;
  }
  // A code still listed as cleared and unacknowledged comes back as a new episode.
  it->code = event.code;
  it->text = event.text;
  it->since = event.at;
  it->clearedAt = 0.0;
  it->raised = 1;
  it->state = AlarmState::Unacknowledged;
  standingCode_ = event.code;
  Changed();
}

void AlarmBoard::ConsoleFault(const std::string& text, DateTime at) {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [](const AlarmEntry& e) { return e.console; });
  const bool standing = it != entries_.end() && it->state != AlarmState::ClearedUnacknowledged;
  if (text.empty()) {
    if (!standing) return;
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
  if (it == entries_.end()) {
    entries_.push_back(AlarmEntry{});
    it = entries_.end() - 1;
  }
  *it = AlarmEntry{};
  it->console = true;
  it->text = text;
  it->since = at;
  it->raised = 1;
  Changed();
}

std::vector<AlarmAcknowledgement> AlarmBoard::AcknowledgeAll() {
  std::vector<AlarmAcknowledgement> done;
  for (AlarmEntry& e : entries_) {
    if (e.state == AlarmState::Acknowledged) continue;
    const bool standing = e.state == AlarmState::Unacknowledged;
    done.push_back({e.code, e.text, e.since, standing, e.console});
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
  if (standingCode_ < 0) return false;
  return std::any_of(entries_.begin(), entries_.end(), [this](const AlarmEntry& e) {
    return !e.console && e.code == standingCode_ && e.state == AlarmState::Acknowledged;
  });
}

AlarmEntry* AlarmBoard::Standing() {
  if (standingCode_ < 0) return nullptr;
  auto it = std::find_if(entries_.begin(), entries_.end(), [this](const AlarmEntry& e) {
    return !e.console && e.code == standingCode_;
  });
  return it == entries_.end() ? nullptr : &*it;
}

void AlarmBoard::EndStanding(DateTime at) {
  AlarmEntry* standing = Standing();
  standingCode_ = -1;
  if (!standing) return;
  if (standing->state == AlarmState::Acknowledged) {
    const std::uint8_t code = standing->code;
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(),
                       [code](const AlarmEntry& e) { return !e.console && e.code == code; }),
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
