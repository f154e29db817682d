// The alarm list's states after ISA-18.2, from the console's reports in simulated time.
#include <QtTest>

#include "AlarmBoard.h"
#include "AlarmScript.h"

using namespace ormik;

namespace {

constexpr DateTime kDay = 46371.0;  // 2026-12-15
// DateTime counts days, so a second is 1/86400 of one.
constexpr DateTime kSecond = 1.0 / 86400.0;

// Plays a script (AlarmScript.h) and writes the list as "code:state@second the episode
// began", states U (unacknowledged), A (acknowledged), C (cleared, unacknowledged), with "!"
// when the standing episode's beeps are silenced; the journal's row has the code "J", the
// plant database's "P".
QString Play(AlarmBoard& board, const QString& script, QStringList* acknowledged = nullptr) {
  // Each call starts again at kDay, so a second Play on the same board counts from second 0 once
  // more. A "c" after the code means that the episode was already over when it was acknowledged.
  // The source is not shown here: the plant database's acknowledgement is written "J" too.
  for (const AlarmAcknowledgement& a : ormik::test::PlayAlarmScript(board, script, kDay)) {
    if (acknowledged)
      *acknowledged << QStringLiteral("%1%2")
                           .arg(a.console ? QStringLiteral("J") : QString::number(a.code))
                           .arg(a.standing ? "" : "c");
  }
  QStringList rows;
  for (const AlarmEntry& e : board.entries()) {
    const char state = e.state == AlarmState::Unacknowledged ? 'U'
                       : e.state == AlarmState::Acknowledged ? 'A'
                                                             : 'C';
    // Only "plant-db" is told apart; any other console row, a notice included, shows as "J".
    const QString console = e.source == "plant-db" ? QStringLiteral("P") : QStringLiteral("J");
    // Near 46371 days a double is exact to a bit under a microsecond, so the quotient is close to
    // a whole second but may miss it; qRound takes it there.
    rows << QStringLiteral("%1:%2@%3")
                .arg(e.console ? console : QString::number(e.code))
                .arg(QLatin1Char(state))
                .arg(qRound((e.since - kDay) / kSecond));
  }
  // The "!" comes from the board, not from a row: it ends the whole list, whichever row is last.
  return rows.join(QLatin1Char(' ')) + (board.Silenced() ? QStringLiteral("!") : QString());
}

}  // namespace

// The table checks rows and acknowledgements as strings; the other tests check what those strings
// leave out: change callbacks, the notice bell, and an entry's text, count and end time.
class TstAlarmBoard : public QObject {
  Q_OBJECT

 private slots:
  // Each step takes one second, "ack" and "ok" included, and the number after "@" is the step at
  // which the episode began. In "r5 r9 ack", 5 begins at 0, 9 ends it and begins at 1, and the
  // acknowledgement at 2 takes both.
  void states_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("acknowledged");
    QTest::newRow("nothing happened") << "ok ok"
                                      << ""
                                      << "";
    QTest::newRow("a standing alarm is unacknowledged") << "r8"
                                                        << "8:U@0"
                                                        << "";
    // The later reports must not move the start: it stays at 0, not 2.
    QTest::newRow("repeats belong to the episode") << "r8 r8 r8"
                                                   << "8:U@0"
                                                   << "";
    // The r8 after the acknowledgement is a repeat of the same episode, so it neither brings back
    // U nor lifts the silence.
    QTest::newRow("acknowledged while it stands: listed, silenced") << "r8 r8 ack r8"
                                                                    << "8:A@0!"
                                                                    << "8";
    QTest::newRow("cleared unacknowledged stays listed") << "r5 ok ok"
                                                         << "5:C@0"
                                                         << "";
    // The "c" shows that the reply at second 1 had ended the episode before the operator acted.
    QTest::newRow("cleared, then acknowledged: off the list") << "r5 ok ack"
                                                              << ""
                                                              << "5c";
    // No second acknowledgement is needed: the reply itself removes the row.
    QTest::newRow("acknowledged, then cleared: off the list") << "r5 ack ok"
                                                              << ""
                                                              << "5";
    // No "ok" comes between the codes; r9 alone clears 5, and the newer row is listed first.
    QTest::newRow("another code ends the episode") << "r5 r9"
                                                   << "9:U@1 5:C@0"
                                                   << "";
    // 5 was acknowledged, so r9 drops its row instead of leaving it as C. There is no "!", because
    // the silence ended with 5's episode.
    QTest::newRow("another code after an acknowledgement sounds again") << "r5 ack r9"
                                                                        << "9:U@2"
                                                                        << "5";
    // Acknowledgements come oldest first, "5c" before "9", while the list runs newest first.
    QTest::newRow("one acknowledgement takes standing and cleared") << "r5 r9 ack"
                                                                    << "9:A@1!"
                                                                    << "5c 9";
    // The reply at second 1 closes the first episode, so the r5 at 2 cannot count as its repeat.
    QTest::newRow("a cleared code raised again is a new episode, the old row stays")
        << "r5 ok r5"
        << "5:U@2 5:C@0"
        << "";
    QTest::newRow("a returning code, both episodes cleared: two rows, newest first")
        << "r5 ok r5 ok"
        << "5:C@2 5:C@0"
        << "";
    // Both have code 5, and only the "c" tells the ended episode from the standing one.
    QTest::newRow("one acknowledgement takes both episodes of a returning code") << "r5 ok r5 ack"
                                                                                 << "5:A@2!"
                                                                                 << "5c 5";
    // The two rows of code 8 are not grouped: 5, begun at 2, stays between those begun at 3 and 0.
    QTest::newRow("a code returning after another one: rows by time") << "r8 ok r5 r8"
                                                                      << "8:U@3 5:C@2 8:C@0"
                                                                      << "";
    // The first row of 8 goes when r5 arrives at second 2, since it was acknowledged; 5 was not,
    // so it stays as C when 8 returns at 3.
    QTest::newRow("acknowledged standing, another code, the first again: a new row")
        << "r8 ack r5 r8"
        << "8:U@3 5:C@2"
        << "8";
    QTest::newRow("acknowledged, cleared, raised again: sounds again") << "r8 ack ok r8"
                                                                       << "8:U@3"
                                                                       << "8";
    // The first acknowledgement finds an empty list and the last finds it empty again, so "8c"
    // appears once.
    QTest::newRow("nothing to acknowledge") << "ack r8 ok ack ack"
                                            << ""
                                            << "8c";
    // The console's own fault: listed at once, apart from the controller's codes.
    QTest::newRow("journal fault listed at once") << "j1"
                                                  << "J:U@0"
                                                  << "";
    // The second report changes the text, which this string does not show; the start at 0 proves
    // that the row is the same one.
    QTest::newRow("journal fault told more precisely: one row") << "j1 j2"
                                                                << "J:U@0"
                                                                << "";
    // There is no "!" here: an acknowledged console fault does not count as a silenced alarm.
    QTest::newRow("journal fault acknowledged stays while it stands") << "j1 ack"
                                                                      << "J:A@0"
                                                                      << "J";
    QTest::newRow("journal fault acknowledged, then over: off") << "j1 ack jok"
                                                                << ""
                                                                << "J";
    QTest::newRow("journal fault over, unacknowledged: stays") << "j1 jok"
                                                               << "J:C@0"
                                                               << "";
    QTest::newRow("journal fault over, then acknowledged: off") << "j1 jok ack"
                                                                << ""
                                                                << "Jc";
    // The fault ends at second 1, so j2 at second 2 opens a new episode, unlike "j1 j2" above.
    QTest::newRow("journal fault again after it was over: a new row, the old one stays")
        << "j1 jok j2"
        << "J:U@2 J:C@0"
        << "";
    // Code 0 is a real alarm code and must not be mistaken for "no alarm" or for a console row.
    QTest::newRow("a reply ends code 0, not the journal fault") << "r0 j1 ok"
                                                                << "J:U@1 0:C@0"
                                                                << "";
    // Telling console rows from alarms by code 0 would merge these two rows. The second r0 is a
    // repeat, so its start stays at 1.
    QTest::newRow("code 0 raised leaves the journal fault") << "j1 r0 r0"
                                                            << "0:U@1 J:U@0"
                                                            << "";
    // The "!" belongs to alarm 8, which is still silenced, although an unacknowledged row now
    // stands above it.
    QTest::newRow("a journal fault does not unsilence the standing alarm") << "r8 ack j1"
                                                                           << "J:U@2 8:A@0!"
                                                                           << "8";
    QTest::newRow("the journal over ends no alarm") << "r8 j1 jok"
                                                    << "J:C@1 8:U@0"
                                                    << "";
    // The reply at second 1 does not take the row away; a notice leaves by acknowledgement.
    QTest::newRow("a notice is over at once, listed until acknowledged") << "n ok"
                                                                         << "J:C@0"
                                                                         << "";
    QTest::newRow("a notice acknowledged: off") << "n ack"
                                                << ""
                                                << "Jc";
    // Both notices have the same text, and still they are not merged.
    QTest::newRow("each notice a row of its own") << "n n"
                                                  << "J:C@1 J:C@0"
                                                  << "";
    // Here "jok" must find the fault begun at 0, although the notice is the newer console row.
    QTest::newRow("a notice is not the journal fault, nor ends it") << "j1 n jok"
                                                                    << "J:C@1 J:C@0"
                                                                    << "";
    // Another of the console's own faults (the plant database's divergence) has a row of its
    // own: neither ends the other.
    QTest::newRow("the plant database's fault beside the journal's") << "j1 p1"
                                                                     << "P:U@1 J:U@0"
                                                                     << "";
    // Faults are matched by source, so "jok" clears the row begun at 0 and not the newer one.
    QTest::newRow("the journal over leaves the plant database's") << "j1 p1 jok"
                                                                  << "P:U@1 J:C@0"
                                                                  << "";
    QTest::newRow("the plant database's over leaves the journal's") << "j1 p1 pok"
                                                                    << "P:C@1 J:U@0"
                                                                    << "";
    // The "J" among the acknowledgements is how Play writes any console row; the list shows that
    // it was the plant database's.
    QTest::newRow("the plant database's told again: one row") << "p1 p2 ack"
                                                              << "P:A@0"
                                                              << "J";
    // The notice is newer than alarm 8 but does not replace it as the standing episode, so the
    // silence holds.
    QTest::newRow("a notice leaves the standing alarm and its silence") << "r8 ack n"
                                                                        << "J:C@2 8:A@0!"
                                                                        << "8";
  }
  void states() {
    QFETCH(QString, script);
    QFETCH(QString, list);
    QFETCH(QString, acknowledged);
    // A new board for each table row, since episodes would otherwise carry over into the next
    // script.
    AlarmBoard board;
    QStringList done;
    // Play also fills `done`, so the list has to be compared first.
    QCOMPARE(Play(board, script, &done), list);
    QCOMPARE(done.join(QLatin1Char(' ')), acknowledged);
  }

  void tellsOfEveryChange() {
    AlarmBoard board;
    int changes = 0;
    board.onChanged = [&changes] { ++changes; };
    Play(board, "ok r8");
    QCOMPARE(changes, 1);  // a reply with nothing standing changes nothing
    Play(board, "ack ack");
    QCOMPARE(changes, 2);  // the second acknowledgement had nothing to do
    // Alarm 8 is already acknowledged, so this reply takes its row off the list, which counts as
    // one change and leaves the list empty.
    Play(board, "ok");
    QCOMPARE(changes, 3);
    QVERIFY(board.entries().empty());
    QVERIFY(!board.HasUnacknowledged());
  }

  // A notice beeps once as it is listed; the controller's alarms and the journal's fault
  // ring through the console's own burst, not through this bell.
  void aNoticeBeepsOnceAndNothingElseRingsItsBell() {
    // Declared before the board that is given its address, so it outlives the board.
    struct CountingBell : Beeper {
      int beeps = 0;
      void Beep() override { ++beeps; }
    } bell;
    AlarmBoard board;
    board.SetNoticeBell(&bell);
    // Covers a raise, a repeat, a clearing, a journal fault and its end, and an acknowledgement
    // that empties the list for the next script.
    Play(board, "r8 r8 ok j1 jok ack");
    QCOMPARE(bell.beeps, 0);
    Play(board, "r5 ack n");
    QCOMPARE(bell.beeps, 1);  // the acknowledged alarm's silence does not hold it back
    // Two notices add two beeps to the one before, and acknowledging them adds none: 1 + 2 = 3.
    Play(board, "n n ack");
    QCOMPARE(bell.beeps, 3);
  }

  // Three reports at seconds 0 to 2 make one entry with a count of 3, and the reply at second 3
  // sets its end. The text has to survive the clearing, because the operator still has to read it.
  void keepsTheTextAndTheEndOfAClearedAlarm() {
    AlarmBoard board;
    Play(board, "r7 r7 r7 ok");
    QCOMPARE(board.entries().size(), std::size_t{1});
    const AlarmEntry& e = board.entries().front();
    QCOMPARE(QString::fromStdString(e.text), QStringLiteral("Авария 7"));
    QCOMPARE(e.raised, std::int64_t{3});
    QCOMPARE(qRound((e.clearedAt - kDay) / kSecond), 3);
    QVERIFY(board.HasUnacknowledged());
  }
};

QTEST_MAIN(TstAlarmBoard)
#include "tst_alarmboard.moc"
