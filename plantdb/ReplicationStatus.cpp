/*
 * Turns a ReplicationState into the Russian text an operator reads, and into a yes or no on
 * whether the plant's copy is behind. Nothing is kept between calls and the time is passed in, so
 * the same input gives the same answer. ReplicationStatusText and ReplicationBehind both ask
 * LagToTell about the Sending phase, so the two change over at the same age; a change to one
 * switch has to be weighed against the other.
 */
#include "ReplicationStatus.h"

#include "JournalFormat.h"
#include "MqttUrl.h"

namespace ormik {

namespace {

constexpr char kPrefix[] = "База завода: ";

// Rounds up, so a wait not yet over does not read as 0: 1 ms gives 1, 7001 ms gives 8.
std::string SecondsText(std::int64_t ms) {
  return std::to_string((ms + 999) / 1000) + " с";
}

}  // namespace

std::string AgeText(std::int64_t ms) {
  // A record stamped ahead of the wall clock gives a negative age, shown as 0. The rest rounds
  // down and keeps two units at most: 7500000 ms is 125 minutes, told as 2 hours 5 minutes; from a
  // day up the minutes are dropped.
  const std::int64_t s = ms < 0 ? 0 : ms / 1000;
  if (s < 60) return std::to_string(s) + " с";
  const std::int64_t minutes = s / 60;
  if (minutes < 60) return std::to_string(minutes) + " мин";
  const std::int64_t hours = minutes / 60;
  if (hours < 24) {
    return std::to_string(hours) + " ч" +
           (minutes % 60 > 0 ? " " + std::to_string(minutes % 60) + " мин" : std::string());
  }
  return std::to_string(hours / 24) + " дн" +
         (hours % 24 > 0 ? " " + std::to_string(hours % 24) + " ч" : std::string());
}

std::string LagText(std::int64_t records, std::optional<std::int64_t> ageMs) {
  std::string text = "отстаёт на " + GroupedText(static_cast<double>(records), 0) + " " +
                     PluralForm(records, "запись", "записи", "записей");
  if (ageMs) text += ", " + AgeText(*ageMs);
  return text;
}

namespace {

std::optional<std::int64_t> OldestUnsentAge(const ReplicationState& state, std::int64_t wallNowMs) {
  if (!state.oldestUnsentUtcMs) return std::nullopt;
  return wallNowMs - *state.oldestUnsentUtcMs;
}

// A second's gathering of a commit is no lag to tell.
bool LagToTell(const ReplicationState& state, std::int64_t wallNowMs) {
  // An unknown age counts as old enough, so a lag is not hidden for want of a time. At 9999 ms it
  // is still untold, at 10000 it is told.
  const auto age = OldestUnsentAge(state, wallNowMs);
  return state.Lag() > 0 && (!age || *age >= kLagToldFromMs);
}

}  // namespace

bool ReplicationBehind(const ReplicationState& state, std::int64_t wallNowMs) {
  using Phase = ReplicationState::Phase;
  switch (state.phase) {
    case Phase::Starting:
    case Phase::CaughtUp:
      return false;
    case Phase::Sending:
      return LagToTell(state, wallNowMs);
    case Phase::JournalUnreadable:
    case Phase::Retrying:
    case Phase::Diverged:
      return true;
  }
  return false;
}

std::string ReplicationStatusText(const ReplicationState& state, const std::string& place,
                                  std::int64_t wallNowMs) {
  using Phase = ReplicationState::Phase;
  const std::optional<std::int64_t> age = OldestUnsentAge(state, wallNowMs);
  const std::int64_t lag = state.Lag();
  switch (state.phase) {
    case Phase::Starting:
      return kPrefix + std::string("подключение к ") + place;
    case Phase::JournalUnreadable:
      return kPrefix + state.error + ", повтор через " + SecondsText(state.retryInMs);
    case Phase::Retrying: {
      std::string text = kPrefix + state.error + ", повтор через " + SecondsText(state.retryInMs);
      if (lag > 0) text += "; " + LagText(lag, age);
      return text;
    }
    case Phase::Sending:
      if (LagToTell(state, wallNowMs)) return kPrefix + LagText(lag, age);
      [[fallthrough]];
    case Phase::CaughtUp:
      return kPrefix + std::string("журнал передан (") + place + ")";
    case Phase::Diverged:
      return kPrefix + std::string("передача журнала остановлена: ") +
             DivergenceText(state.divergedAt);
  }
  return kPrefix;
}

std::string PlainPasswordWarning(const std::string& host, bool usedPassword, bool tls) {
  // An empty host counts as this machine, and so does a path, which is how libpq names a Unix
  // socket's directory.
  const bool here = host.empty() || host.front() == '/' || IsLoopbackHost(host);
  if (!usedPassword || tls || here) return {};
  return kPrefix + std::string("пароль идёт к ") + host +
         " открытым текстом (без TLS); для защиты задайте в адресе sslmode=verify-full";
}

}  // namespace ormik
