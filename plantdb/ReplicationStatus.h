#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "JournalReplication.h"

namespace ormik {

// A lag younger than this is the journal's own gathering, not worth telling.
inline constexpr std::int64_t kLagToldFromMs = 10000;

// "45 с", "3 мин", "2 ч 5 мин", "3 дн 4 ч".
std::string AgeText(std::int64_t ms);

// "отстаёт на 1 234 записи, 3 мин" (the age left out when unknown).
std::string LagText(std::int64_t records, std::optional<std::int64_t> ageMs);

// The replication's state in status panel 0's tooltip: "База завода: журнал передан
// (host:5432/plant)", "База завода: отстаёт на 1 234 записи, 3 мин", "База завода: нет
// связи с …, повтор через 8 с; отстаёт на …", "База завода: передача журнала
// остановлена: расхождение журнала с базой завода, запись №17". `place` names the
// database; `wallNowMs` is the wall clock's time, for the age of the oldest record not sent.
std::string ReplicationStatusText(const ReplicationState& state, const std::string& place,
                                  std::int64_t wallNowMs);

// Whether that text tells the plant's copy falling behind (a lag worth telling, no
// connection, an unreadable journal, a stopped stream): then the status bar shows it too,
// not only the tooltip.
bool ReplicationBehind(const ReplicationState& state, std::int64_t wallNowMs);

// What the operator is told once when the password went to `host` (the server connected to)
// on another machine without TLS, where anyone on the way can read it; empty when it did not
// (TLS, no password asked for, the local socket or a host on this machine).
std::string PlainPasswordWarning(const std::string& host, bool usedPassword, bool tls);

}  // namespace ormik
