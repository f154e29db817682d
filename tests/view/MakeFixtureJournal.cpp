// Writes the day-shift fixture journal (JournalFixture.h):
//   ormik_fixture_journal PATH            the shift of 2026-12-15, 08:00 to 20:00 local time
//   ormik_fixture_journal PATH --recent   the same shift, placed so that it is 17:30 of it
//                                         now, and cut there
//   ormik_fixture_journal PATH --recent --standing-alarm
//                                         the same, with alarm 3 standing for the last 80 s
//                                         and no weight since it began
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdio>

#include "JournalFixture.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fputs("usage: ormik_fixture_journal PATH [--recent [--standing-alarm]]\n", stderr);
    return 2;
  }
  ormik::test::ShiftFixture shift = ormik::test::DefaultShift();
  if (args.contains(QStringLiteral("--recent"))) {
    // Nine and a half hours of the shift are over: the trend's eight hours are full.
    const QDateTime now = QDateTime::currentDateTime();
    shift.startMs = now.toMSecsSinceEpoch() - (9 * 60 + 30) * 60000LL;
    shift.offsetS = now.offsetFromUtc();
    shift.cutAtMs = now.toMSecsSinceEpoch();
    if (args.contains(QStringLiteral("--standing-alarm"))) {
      shift.standingAlarmFromMs = shift.cutAtMs - 80 * 1000;
    }
  }
  QFile::remove(args[1]);
  if (!ormik::test::WriteShiftJournal(args[1], shift)) {
    std::fputs("cannot write the journal\n", stderr);
    return 1;
  }
  return 0;
}
