#pragma once
// Alarm scripts: what the console reports and the operator does, one simulated second a
// step, played into an alarm board.

#include <QString>
#include <vector>

#include "AlarmBoard.h"

namespace ormik::test {

// Plays `script` into `board`, its first step at `start`: "r8" the console raises alarm 8
// (its text "Авария 8"), "ok" a reply is accepted, "ack" the operator acknowledges, "j2"
// the journal cannot be written (its text "journal 2"), "jok" it can again, "p1" the plant
// database's replication stopped (source "plant-db", its text "plant 1"), "pok" no longer,
// "n" an event of
// the console's own that is over as it happens (its text "notice"). Returns what
// the acknowledgements acknowledged, in order.
inline std::vector<AlarmAcknowledgement> PlayAlarmScript(AlarmBoard& board, const QString& script,
                                                         DateTime start) {
  constexpr DateTime kSecond = 1.0 / 86400.0;
  std::vector<AlarmAcknowledgement> acknowledged;
  int second = 0;
  for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const DateTime at = start + second++ * kSecond;
    if (step == QLatin1String("ack")) {
      for (AlarmAcknowledgement& a : board.AcknowledgeAll()) acknowledged.push_back(std::move(a));
      continue;
    }
    if (step == QLatin1String("n")) {
      board.ConsoleNotice("notice", at);
      continue;
    }
    if (step.startsWith(QLatin1Char('p'))) {
      board.ConsoleFault(
          "plant-db",
          step == QLatin1String("pok") ? std::string() : "plant " + step.mid(1).toStdString(), at);
      continue;
    }
    if (step.startsWith(QLatin1Char('j'))) {
      board.ConsoleFault(
          step == QLatin1String("jok") ? std::string() : "journal " + step.mid(1).toStdString(),
          at);
      continue;
    }
    ConsoleEvent event;
    event.at = at;
    if (step == QLatin1String("ok")) {
      event.kind = ConsoleEventKind::ReplyAccepted;
    } else {
      event.kind = ConsoleEventKind::AlarmRaised;
      event.code = static_cast<std::uint8_t>(step.mid(1).toInt());
      event.text = "Авария " + step.mid(1).toStdString();
    }
    board.Report(event);
  }
  return acknowledged;
}

}  // namespace ormik::test
