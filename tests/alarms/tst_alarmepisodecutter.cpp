// Where the console's events begin and end alarm episodes, for the alarm list and the journal.
#include <QtTest>

#include "AlarmEpisodeCutter.h"

using namespace ormik;

namespace {

// Plays "r8" (alarm 8 raised), "ok" (a reply accepted), "w" (a weight read), "end" (the
// program stops) and writes each step's cut: "e" ended, "b8" began, "r" repeated, "-" none,
// then "|" and the standing code ("none" when none stands).
QString Play(const QString& script) {
  AlarmEpisodeCutter cutter;
  QStringList steps;
  for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (step == QLatin1String("end")) {
      steps << (cutter.End() ? QStringLiteral("e") : QStringLiteral("-"));
      continue;
    }
    ConsoleEvent event;
    if (step == QLatin1String("ok")) {
      event.kind = ConsoleEventKind::ReplyAccepted;
    } else if (step == QLatin1String("w")) {
      event.kind = ConsoleEventKind::WeightRead;
    } else {
      event.kind = ConsoleEventKind::AlarmRaised;
      event.code = static_cast<std::uint8_t>(step.mid(1).toInt());
    }
    const AlarmEpisodeCut cut = cutter.Take(event);
    QString shown;
    if (cut.ended) shown += QLatin1Char('e');
    if (cut.begun) shown += QStringLiteral("b%1").arg(event.code);
    if (cut.repeated) shown += QLatin1Char('r');
    steps << (shown.isEmpty() ? QStringLiteral("-") : shown);
  }
  const auto standing = cutter.standing();
  return steps.join(QLatin1Char(' ')) + QStringLiteral(" | ") +
         (standing ? QString::number(*standing) : QStringLiteral("none"));
}

}  // namespace

class TstAlarmEpisodeCutter : public QObject {
  Q_OBJECT

 private slots:
  void cuts_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("cuts");
    QTest::newRow("nothing stands") << "ok w"
                                    << "- - | none";
    QTest::newRow("a reply ends the episode") << "r8 ok ok"
                                              << "b8 e - | none";
    QTest::newRow("repeats stay one episode") << "r8 r8 w r8"
                                              << "b8 r - r | 8";
    QTest::newRow("another code ends it and begins its own") << "r8 r3 r8"
                                                             << "b8 eb3 eb8 | 8";
    QTest::newRow("a code back after a reply is a new episode") << "r8 ok r8"
                                                                << "b8 e b8 | 8";
    QTest::newRow("the program's stop ends it") << "r5 end end r5"
                                                << "b5 e - b5 | 5";
    QTest::newRow("code 0 is an alarm like any other") << "r0 r0 ok"
                                                       << "b0 r e | none";
  }
  void cuts() {
    QFETCH(QString, script);
    QFETCH(QString, cuts);
    QCOMPARE(Play(script), cuts);
  }
};

QTEST_GUILESS_MAIN(TstAlarmEpisodeCutter)
#include "tst_alarmepisodecutter.moc"
