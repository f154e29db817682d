// What the journal's records mean, the same for every reader: the kinds each view shows,
// the alarm episodes, the texts, the numbers and times, the fields read back.
#include <QtTest>

#include "AlarmEpisodes.h"
#include "JournalFormat.h"
#include "JournalJson.h"
#include "JournalKinds.h"
#include "JournalTime.h"
#include "RecordText.h"

using namespace ormik;

namespace {

// Offsets in these records are seconds east of UTC. The records built by Rec carry this one, so
// the expected texts hold Moscow clock times whatever time zone the machine running the test is
// in.
constexpr int kMoscow = 3 * 3600;
// 2026-12-15 08:00:00 in Moscow.
constexpr std::int64_t kMorningUtcMs = 1797310800000;

using Records = std::vector<JournalRecord>;

// The last argument counts seconds after 08:00:00 in Moscow, not milliseconds: 60 puts a record at
// 08:01:00. It defaults to 0, so records whose time does not matter share one moment. Order then
// rests on seq and on the position in the vector, not on the time.
JournalRecord Rec(std::int64_t seq, const std::string& kind, std::vector<JournalField> fields = {},
                  std::int64_t secondsAfter8 = 0) {
  JournalRecord r;
  r.seq = seq;
  r.at = {kMorningUtcMs + secondsAfter8 * 1000, kMoscow};
  r.kind = kind;
  r.fields = std::move(fields);
  return r;
}

// The text field itself repeats the code, "Авария 5" for code 5. That is why the texts expected
// further down read "Авария 5: Авария 5": first the prefix made from the code, then the text the
// record stores.
JournalRecord Begin(std::int64_t seq, std::int64_t code, std::int64_t at = 0) {
  return Rec(seq, "alarm_begin",
             {{"code", code},
              {"text", std::string("Авария ") + std::to_string(code)},
              {"cause", std::string("reply")}},
             at);
}

// An end; beginSeq 0 writes it as programs before begin_seq did.
JournalRecord End(std::int64_t seq, std::int64_t code, std::int64_t beginSeq, std::int64_t at = 0) {
  // The begin field is fixed at 08:00:00 and duration_s equals `at`, so the times agree only with
  // a beginning made at second 0. Rows that begin later, such as Begin(3, 3, 6) with End(4, 3, 0,
  // 9), use the codes and sequence numbers and do not look at the duration. The eight fields
  // listed here are also the base of the field count checked in theLinkerNamesEachEndsBeginning.
  JournalRecord r = Rec(seq, "alarm",
                        {{"code", code},
                         {"text", std::string("Авария ") + std::to_string(code)},
                         {"cause", std::string("reply")},
                         {"begin", LocalIsoText({kMorningUtcMs, kMoscow})},
                         {"end", LocalIsoText({kMorningUtcMs + at * 1000, kMoscow})},
                         {"duration_s", static_cast<double>(at)},
                         {"count", std::int64_t{3}},
                         {"ended_by", std::string("reply")}},
                        at);
  // The field is left out entirely rather than written as 0, because readers tell an older record
  // by its absence and then pair by code.
  if (beginSeq > 0) r.Set("begin_seq", beginSeq);
  return r;
}

// A start bears no fields here because the pairing needs only its kind, its seq and its time: it
// marks where one run ends and the next begins.
JournalRecord Start(std::int64_t seq, std::int64_t at = 0) {
  return Rec(seq, "program_start", {}, at);
}

// An episode as "state:beginSeq-endSeq:code", e.g. "ended:1-3:5", "standing:2-0:7".
QString Describe(const AlarmEpisode& e) {
  // A 0 on either side of the dash means that half is missing: "standing:2-0:7" has no end, and
  // "ended:0-7:4" has an end whose beginning was not among the records. A state other than Ended
  // and Standing prints as "cut".
  const char* state = e.state == EpisodeState::Ended      ? "ended"
                      : e.state == EpisodeState::Standing ? "standing"
                                                          : "cut";
  return QStringLiteral("%1:%2-%3:%4").arg(state).arg(e.beginSeq).arg(e.endSeq).arg(e.code);
}

// Converting to QStringList lets the tests use count() and contains() with a QString, and makes a
// failed QCOMPARE print the differing element.
QStringList ToStrings(const std::vector<std::string>& list) {
  QStringList out;
  for (const std::string& s : list) out << QString::fromStdString(s);
  return out;
}

}  // namespace

// QTest stores the cells of a data table as meta-types, so addColumn and QFETCH compile for these
// three types only once they are declared. The macro specializes a Qt template and therefore
// stands at global scope, outside the unnamed namespace and ahead of the class that uses the
// types.
Q_DECLARE_METATYPE(Records)
Q_DECLARE_METATYPE(ormik::JournalRecord)
Q_DECLARE_METATYPE(ormik::WallTime)

class TstJournalMeaning : public QObject {
  Q_OBJECT

 private slots:
  // ---- kinds per view ----
  void kindsPerView_data() {
    QTest::addColumn<QString>("kind");
    // The tab travels as an int because JournalTab is not declared as a meta-type; kindsPerView
    // casts it back before comparing.
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("inReportPeriod");
    // The kind doubles as the row's name, so a failure names the kind at once.
    const auto row = [](const char* kind, JournalTab tab, bool report) {
      QTest::newRow(kind) << QString::fromLatin1(kind) << int(tab) << report;
    };
    // Being in a tab and being in the report period are separate properties. The two alarm kinds
    // have a tab of their own and yet are false here, while the Actions tab mixes both: "command"
    // is in the report's list and "link" is not. A new kind needs a row here, and the totals in
    // everyKnownKindIsInTheTable must move with it.
    row("batch", JournalTab::Batches, true);
    row("alarm_begin", JournalTab::Alarms, false);
    row("alarm", JournalTab::Alarms, false);
    row("command", JournalTab::Actions, true);
    row("param_write", JournalTab::Actions, true);
    row("refused", JournalTab::Actions, true);
    row("link", JournalTab::Actions, false);
    row("program_start", JournalTab::Actions, false);
    row("program_stop", JournalTab::Actions, false);
    row("unclean_stop", JournalTab::Actions, false);
    row("dosing_start", JournalTab::Actions, false);
    row("dosing_stop", JournalTab::Actions, false);
    row("records_dropped", JournalTab::Actions, false);
    row("port_switch", JournalTab::Actions, true);
    row("sum_baseline", JournalTab::Actions, false);
    row("alarm_ack", JournalTab::Actions, true);
    row("chain_start", JournalTab::Actions, false);
    row("order_start", JournalTab::Actions, true);
    row("order_end", JournalTab::Actions, true);
    row("order_dose", JournalTab::Actions, false);
    row("order_rejected", JournalTab::Actions, false);
    row("recipe_continue", JournalTab::Actions, true);
    row("recipe_halt", JournalTab::Actions, false);
    row("recipe_resume", JournalTab::Actions, true);
    row("recipe_edit", JournalTab::Actions, true);
    row("seal", JournalTab::Actions, false);
    row("software_changed", JournalTab::Actions, false);
  }
  void kindsPerView() {
    QFETCH(QString, kind);
    QFETCH(int, tab);
    QFETCH(bool, inReportPeriod);
    const std::string k = kind.toStdString();
    // In its own tab, and in no other.
    for (const JournalTab t : {JournalTab::Batches, JournalTab::Alarms, JournalTab::Actions}) {
      // Comparing a count with exactly 1 or 0 catches a kind listed twice in its own tab as well
      // as one that strayed into another tab; a plain contains() would miss the duplicate.
      QCOMPARE(ToStrings(KindsOf(t)).count(kind), t == static_cast<JournalTab>(tab) ? 1 : 0);
    }
    QCOMPARE(ToStrings(ReportPeriodKinds()).contains(kind), inReportPeriod);
    QVERIFY(MeaningOf(k) != nullptr);
    // KindTitle hands an unknown kind back unchanged, as everyKnownKindIsInTheTable shows, so a
    // title equal to the kind means that no title was given to it.
    QVERIFY(KindTitle(k) != k);
  }
  // The rows of kindsPerView_data prove only that the kinds listed there are known. The totals
  // catch the reverse, a kind added to the program and not to the rows: 27 kinds, of which one is
  // in Batches, two are in Alarms and 24 remain for Actions.
  void everyKnownKindIsInTheTable() {
    // The table above and the program agree on the set of kinds.
    QCOMPARE(static_cast<int>(KnownKinds().size()), 27);
    QCOMPARE(ToStrings(KindsOf(JournalTab::Actions)).size(), 24);
    // "program_start" belongs to the kinds needed for pairing although it is no alarm: without it
    // a beginning left open by a killed run would look as if it were still standing.
    QCOMPARE(ToStrings(EpisodeKinds()), (QStringList{"alarm_begin", "alarm", "program_start"}));
    QVERIFY(MeaningOf("no_such_kind") == nullptr);
    // A journal written by a newer program may hold kinds this one does not know. They have no
    // meaning entry, but they still get a title to show, their own name.
    QCOMPARE(KindTitle("no_such_kind"), std::string("no_such_kind"));
  }

  // ---- alarm episodes ----
  void pairing_data() {
    QTest::addColumn<Records>("records");
    // Episodes are expected in the order of their beginnings, not of their ends; an end without a
    // beginning takes the place of the end record. So in the row where code 5 ends before code 3,
    // code 3 still comes first, because it began first.
    QTest::addColumn<QStringList>("episodes");
    QTest::newRow("one episode, its end naming its beginning")
        << Records{Begin(1, 5), Rec(2, "batch"), End(3, 5, 1, 10)} << QStringList{"ended:1-3:5"};
    QTest::newRow("interleaved codes, each end naming its own beginning")
        << Records{Begin(1, 3), Begin(2, 5), End(3, 3, 1, 10), End(4, 5, 2, 20)}
        << QStringList{"ended:1-3:3", "ended:2-4:5"};
    QTest::newRow("interleaved codes, ends in the other order")
        << Records{Begin(1, 3), Begin(2, 5), End(3, 5, 2, 10), End(4, 3, 1, 20)}
        << QStringList{"ended:1-4:3", "ended:2-3:5"};
    // Code alone would be ambiguous here, since two beginnings of code 3 are open. The begin_seq
    // of 1 decides: record 1 is ended and record 2 stays standing, although it is the later one.
    QTest::newRow("same code twice: the end names the earlier one")
        << Records{Begin(1, 3), Begin(2, 3), End(3, 3, 1, 10)}
        << QStringList{"ended:1-3:3", "standing:2-0:3"};
    // With beginSeq 0 the ends carry no begin_seq, so pairing falls back to the code. Each end
    // consumes the beginning it closes: record 4 pairs with 3, because 1 was already closed by 2.
    QTest::newRow("older journal: an end closes the latest beginning of its code")
        << Records{Begin(1, 3), End(2, 3, 0, 5), Begin(3, 3, 6), End(4, 3, 0, 9)}
        << QStringList{"ended:1-2:3", "ended:3-4:3"};
    QTest::newRow("older journal, interleaved codes paired by code, not by order")
        << Records{Begin(1, 3), Begin(2, 5), End(3, 3, 0, 10), End(4, 5, 0, 20)}
        << QStringList{"ended:1-3:3", "ended:2-4:5"};
    // Record 3 starts a new run while code 8 is still open, which makes that episode cut short.
    // Code 5 begins after that start with no later start behind it, so it counts as standing.
    QTest::newRow("unclean end: the next run's start cuts it short")
        << Records{Begin(1, 8), Rec(2, "batch"), Start(3, 60), Begin(4, 5, 70)}
        << QStringList{"cut:1-0:8", "standing:4-0:5"};
    // An end without begin_seq may match only within its own run. Matching by code across the
    // start at 2 would join an alarm of the earlier run with the end of another, so the result is
    // two halves: a cut beginning and a lone end.
    QTest::newRow("older journal: an end never crosses a run")
        << Records{Begin(1, 8), Start(2, 60), End(3, 8, 0, 70)}
        << QStringList{"cut:1-0:8", "ended:0-3:8"};
    // The same three records as in the row above, except that the end names record 1. An explicit
    // name outweighs the start in between, so a beginning that the start seemed to cut short
    // becomes ended.
    QTest::newRow("a later run closes what the last one left open, by name")
        << Records{Begin(1, 8), Start(2, 60), End(3, 8, 1, 60)} << QStringList{"ended:1-3:8"};
    // The end names record 2, which was not read. Its begin side is reported as 0 and not as 2, so
    // a nonzero beginSeq stands for a beginning that was really found.
    QTest::newRow("an end whose beginning was not read")
        << Records{End(7, 4, 2, 30)} << QStringList{"ended:0-7:4"};
    // A name that matches nothing must not fall back to the code. Otherwise the end naming 99
    // would close record 1, another episode of code 4 that has no recorded end.
    QTest::newRow("a beginning lost to a full disk: the end stands alone, the older is open")
        << Records{Begin(1, 4), End(2, 4, 99, 10)} << QStringList{"standing:1-0:4", "ended:0-2:4"};
    QTest::newRow("nothing") << Records{Rec(1, "batch"), Start(2)} << QStringList{};
  }
  // Each row is checked twice, because two pieces of code answer the same question:
  // PairAlarmEpisodes over the whole list in order, and NewestFirstPairing, which sees an end
  // before its beginning. If they disagreed, a view that reads backwards would show an alarm as
  // open while another showed it as ended.
  void pairing() {
    QFETCH(Records, records);
    QFETCH(QStringList, episodes);
    QStringList got;
    for (const AlarmEpisode& e : PairAlarmEpisodes(records)) got << Describe(e);
    QCOMPARE(got, episodes);

    // A tab reading newest first finds the same beginnings ended.
    NewestFirstPairing backwards;
    QSet<qint64> endedBackwards;
    // Feeding from the last record to the first is the order this class relies on: by the time a
    // beginning arrives, the ends and starts after it have been seen. The set holds the seq of
    // whatever record Ended accepts, so accepting an end, a batch or a start by mistake would fail
    // the comparison too.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      if (backwards.Ended(*it)) endedBackwards.insert(it->seq);
    }
    QSet<qint64> endedForwards;
    for (const AlarmEpisode& e : PairAlarmEpisodes(records)) {
      // An end whose beginning was not read has beginSeq 0 and is skipped: going backwards there
      // is no beginning record for which Ended could answer.
      if (e.state == EpisodeState::Ended && e.beginSeq != 0) endedForwards.insert(e.beginSeq);
    }
    QCOMPARE(endedBackwards, endedForwards);
  }
  void anEpisodeCarriesWhatItsRecordsSay() {
    // Four records make two episodes: 1 with 2, then 3 alone. The start at second 90 adds no
    // episode of its own; it only closes the one begun at second 20.
    const auto episodes =
        PairAlarmEpisodes({Begin(1, 5, 0), End(2, 5, 1, 12), Begin(3, 7, 20), Start(4, 90)});
    QCOMPARE(episodes.size(), std::size_t{2});
    const AlarmEpisode& ended = episodes[0];
    QCOMPARE(ended.text, std::string("Авария 5"));
    QCOMPARE(ended.cause, std::string("reply"));
    QCOMPARE(ended.begin.utcMs, kMorningUtcMs);
    // End(2, 5, 1, 12) lies 12 seconds after 08:00:00, hence 12 * 1000 ms after the beginning.
    QCOMPARE(ended.end->utcMs, kMorningUtcMs + 12000);
    QCOMPARE(ended.durationS, 12.0);
    QCOMPARE(ended.count, std::int64_t{3});
    QCOMPARE(ended.endedBy, std::string("reply"));
    const AlarmEpisode& cut = episodes[1];
    // The cut episode begins at its own record, second 20, and not at the start of the run.
    QCOMPARE(cut.begin.utcMs, kMorningUtcMs + 20000);
    QVERIFY(cut.end.has_value());
    // A cut episode does have an end time, the moment of the start that revealed the cut, second
    // 90. It is an upper bound and not the moment the alarm ceased, so the state must be looked at
    // along with the time.
    QCOMPARE(cut.end->utcMs, kMorningUtcMs + 90000);  // the next run's start
  }
  void unendedState_data() {
    QTest::addColumn<qint64>("beginSeq");
    QTest::addColumn<qint64>("lastStart");
    QTest::addColumn<int>("state");
    // The state of an unended alarm follows from two sequence numbers alone. Here 10 is greater
    // than 4, so the alarm began after the last start and belongs to the current run.
    QTest::newRow("begun in this run") << qint64(10) << qint64(4) << int(EpisodeState::Standing);
    QTest::newRow("begun before the last start")
        << qint64(3) << qint64(4) << int(EpisodeState::CutShort);
    // 0 stands for no start found. Any real beginning has a greater seq, so it counts as standing
    // without a special case.
    QTest::newRow("no start in the journal")
        << qint64(3) << qint64(0) << int(EpisodeState::Standing);
  }
  void unendedState() {
    QFETCH(qint64, beginSeq);
    QFETCH(qint64, lastStart);
    QFETCH(int, state);
    QCOMPARE(int(UnendedState(beginSeq, lastStart)), state);
  }
  void theLinkerNamesEachEndsBeginning() {
    EpisodeLinker linker;
    // Take changes the record it is given, which is why the loops below go by non-const reference.
    // By record number: the end at 3 gets begin_seq 2, the end at 5 gets 1, and the end at 6 finds
    // code 3 already closed. The batch in between must not disturb what is open.
    Records stored{Begin(1, 3),     Begin(2, 5),  End(3, 5, 0),
                   Rec(4, "batch"), End(5, 3, 0), End(6, 3, 0)};
    for (JournalRecord& r : stored) linker.Take(r);
    QCOMPARE(stored[2].Integer("begin_seq"), std::optional<std::int64_t>(2));
    QCOMPARE(stored[4].Integer("begin_seq"), std::optional<std::int64_t>(1));
    QVERIFY(!stored[5].Find("begin_seq"));  // nothing open: names nothing
    QVERIFY(linker.open().empty());
    // Taken again (a batch stored again after a commit of unknown outcome): the same.
    EpisodeLinker again;
    Records retried{Begin(1, 3), End(2, 3, 0)};
    // The second pass runs over records that already carry begin_seq, with the same linker. It
    // must come to the same name again and not add a second field of that key.
    for (JournalRecord& r : retried) again.Take(r);
    for (JournalRecord& r : retried) again.Take(r);
    QCOMPARE(retried[1].Integer("begin_seq"), std::optional<std::int64_t>(1));
    // Nine is the eight fields written by End plus one begin_seq; ten would mean that the second
    // pass had appended another.
    QCOMPARE(static_cast<int>(retried[1].fields.size()), 9);
  }

  // ---- texts ----
  void texts_data() {
    // Each row pairs one record with the exact sentence an operator reads. The rows also fix what
    // happens to fields that are missing, empty or null, so a change of wording or of a fallback
    // in RecordText shows up here.
    QTest::addColumn<JournalRecord>("record");
    QTest::addColumn<QString>("text");
    // Without a "decimals" field, weights are written with three places: 4.25 becomes 4,250.
    QTest::newRow("batch") << Rec(1, "batch",
                                  {{"net_kg", 4.25}, {"sum_after_kg", 12.75}, {"total_t", 0.013}})
                           << "Партия 4,250 кг, сумма 12,750 кг, итог 0,013 т";
    // The sum and the total are not in the record, so their phrases are dropped and not shown as
    // zero.
    QTest::newRow("batch after a gap") << Rec(1, "batch", {{"net_kg", 1000.0}, {"after_gap", true}})
                                       << "Партия 1000,000 кг, после перерыва";
    // A flag that is present but false says nothing: after_gap is false here and leaves no trace
    // in the text.
    QTest::newRow("batch nobody watched")
        << Rec(1, "batch", {{"net_kg", 130.0}, {"unobserved", true}, {"after_gap", false}})
        << "Партия 130,000 кг, не наблюдалась";
    // The reason chooses the sentence: "fall" needs both sums, the one before and the new one,
    // while "first" in the next row has only the starting sum.
    QTest::newRow("sum_baseline after a fall")
        << Rec(1, "sum_baseline",
               {{"sum_kg", 20.0}, {"sum_before_kg", 500.0}, {"reason", std::string("fall")}})
        << "Сумма уменьшилась с 500,000 до 20,000 кг (обнулена на контроллере): новый отсчёт";
    QTest::newRow("sum_baseline first")
        << Rec(1, "sum_baseline", {{"sum_kg", 12.5}, {"reason", std::string("first")}})
        << "Отсчёт суммы: 12,500 кг (первое чтение для этого журнала)";
    // Records that keep the controller's places show them; the total keeps its three.
    QTest::newRow("batch with two places") << Rec(1, "batch",
                                                  {{"net_kg", 4.25},
                                                   {"sum_after_kg", 1012.75},
                                                   {"total_t", 1.013},
                                                   {"decimals", std::int64_t{2}}})
                                           << "Партия 4,25 кг, сумма 1012,75 кг, итог 1,013 т";
    QTest::newRow("batch with one place")
        << Rec(1, "batch", {{"net_kg", 4.3}, {"decimals", std::int64_t{1}}, {"after_gap", true}})
        << "Партия 4,3 кг, после перерыва";
    QTest::newRow("sum_baseline after a fall, one place")
        << Rec(1, "sum_baseline",
               {{"sum_kg", 20.0},
                {"sum_before_kg", 500.5},
                {"reason", std::string("fall")},
                {"decimals", std::int64_t{1}}})
        << "Сумма уменьшилась с 500,5 до 20,0 кг (обнулена на контроллере): новый отсчёт";
    // With 0 decimals the comma goes as well: 12 and not "12,".
    QTest::newRow("sum_baseline first, whole")
        << Rec(1, "sum_baseline",
               {{"sum_kg", 12.0}, {"reason", std::string("first")}, {"decimals", std::int64_t{0}}})
        << "Отсчёт суммы: 12 кг (первое чтение для этого журнала)";
    QTest::newRow("command") << Rec(1, "command", {{"name", std::string("Пуск")}})
                             << "Команда «Пуск»";
    // The stored text keeps the padding of a fixed-width display, "  0,004т"; the spaces are
    // trimmed for reading, while the digits and the unit are left as they were.
    QTest::newRow("command with the total before")
        << Rec(1, "command",
               {{"name", std::string("Обнулить Итог")}, {"total_before", std::string("  0,004т")}})
        << "Команда «Обнулить Итог», итог до: 0,004т";
    // This record has no numeric values, so the texts are shown as stored: the value before is
    // trimmed, and the field sent keeps its leading zero, 05,00.
    QTest::newRow("param_write") << Rec(1, "param_write",
                                        {{"name", std::string("Доза")},
                                         {"before", std::string("    4,000")},
                                         {"field", std::string("05,00")}})
                                 << "Доза: 4,000 → 05,00";
    // When numbers are present they win over the raw texts. The field "00050" with two decimals is
    // 0.5, printed 0,50; the value before is likewise printed with two places, 100,00 and not the
    // stored 100,000. The unit appears once, at the end.
    QTest::newRow("param_write as numbers") << Rec(1, "param_write",
                                                   {{"name", std::string("Доза")},
                                                    {"before", std::string("100,000")},
                                                    {"field", std::string("00050")},
                                                    {"before_value", 100.0},
                                                    {"value", 0.5},
                                                    {"decimals", std::int64_t{2}},
                                                    {"unit", std::string("кг")}})
                                            << "Доза: 100,00 → 0,50 кг";
    // An empty unit must leave no trailing space after the number.
    QTest::newRow("param_write of the limit") << Rec(1, "param_write",
                                                     {{"name", std::string("Предел")},
                                                      {"before", std::string("500")},
                                                      {"field", std::string("12345")},
                                                      {"before_value", 500.0},
                                                      {"value", 12345.0},
                                                      {"decimals", std::int64_t{0}},
                                                      {"unit", std::string("")}})
                                              << "Предел: 500 → 12345";
    // Each side is chosen on its own. The value before could not be read as a number, so its raw
    // text 01.,50 is shown unaltered, while the new value still appears as a number with its unit.
    QTest::newRow("param_write, the value before no number")
        << Rec(1, "param_write",
               {{"name", std::string("Остаток")},
                {"before", std::string("01.,50")},
                {"field", std::string("00150")},
                {"before_value", JournalValue{}},
                {"value", 1.5},
                {"decimals", std::int64_t{2}},
                {"unit", std::string("кг")}})
        << "Остаток: 01.,50 → 1,50 кг";
    // The record stores a short code for the reason, "dosing", and the reader sees its Russian
    // phrase. The stored code has to stay the same when the phrase is reworded, or older journals
    // would lose their text.
    QTest::newRow("refused") << Rec(1, "refused",
                                    {{"name", std::string("Обнулить")},
                                     {"reason", std::string("dosing")}})
                             << "«Обнулить» не выполнено: идёт дозирование";
    QTest::newRow("refused for want of a role")
        << Rec(1, "refused",
               {{"name", std::string("Обнулить Итог")},
                {"reason", std::string("role")},
                {"role", std::string("master")}})
        << "«Обнулить Итог» не выполнено: нужна роль «Мастер»";
    // A role code with no known title is shown as it stands, so a record about a role this program
    // does not know still tells which one was needed.
    QTest::newRow("refused for want of a role, an unknown one")
        << Rec(1, "refused",
               {{"name", std::string("Выбор порта")},
                {"reason", std::string("role")},
                {"role", std::string("auditor")}})
        << "«Выбор порта» не выполнено: нужна роль «auditor»";
    // Three rules meet in one sentence. Sums of 64 characters are cut to their first 16 with an
    // ellipsis, a null sum reads "нет", and a module whose sum did not change is left out, as the
    // Modbus one is here. The event_count stays in the record and is not shown.
    QTest::newRow("software_changed")
        << Rec(1, "software_changed",
               {{"version_before", std::string("1.0.0")},
                {"version", std::string("1.1.0")},
                {"sha256_before", std::string(64, 'a')},
                {"sha256", std::string(64, 'b')},
                {"mqtt_sha256_before", JournalValue{}},
                {"mqtt_sha256", std::string(64, 'c')},
                {"modbus_sha256_before", std::string(64, 'd')},
                {"modbus_sha256", std::string(64, 'd')},
                {"event_count", std::int64_t{7}}})
        << "ПО изменено: версия 1.0.0 → 1.1.0; программа aaaaaaaaaaaaaaaa… → "
           "bbbbbbbbbbbbbbbb…; модуль MQTT нет → cccccccccccccccc…";
    // The checksum is cut to 16 characters here as well, but without an ellipsis. The null module
    // sum and the empty journal are not mentioned. The user is not named either, because the
    // record has a full_name field, even though it is empty; such records leave the naming to
    // WhoText.
    QTest::newRow("program_start with its sum")
        << Rec(1, "program_start",
               {{"version", std::string("1.0.0")},
                {"port", std::string("/dev/ttyUSB0")},
                {"journal", std::string("")},
                {"sha256", std::string("3f2a5b6c7d8e9f0112345678")},
                {"mqtt_sha256", JournalValue{}},
                {"user", std::string("oper")},
                {"full_name", std::string("")}})
        << "Программа запущена (версия 1.0.0, контрольная сумма 3f2a5b6c7d8e9f01, порт "
           "/dev/ttyUSB0)";
    QTest::newRow("link") << Rec(1, "link", {{"text", std::string("Нет связи")}})
                          << "Связь: Нет связи";
    // The same kind of record without a full_name field, from before operators were named. WhoText
    // gives nothing for it, so the sentence itself has to name the user.
    QTest::newRow("program_start")
        << Rec(1, "program_start",
               {{"version", std::string("1.0")},
                {"port", std::string("/dev/ttyUSB0")},
                {"journal", std::string("")},
                {"user", std::string("oper")}})
        << "Программа запущена (версия 1.0, порт /dev/ttyUSB0, пользователь oper)";
    QTest::newRow("program_stop") << Rec(1, "program_stop") << "Программа закрыта";
    // last_at keeps milliseconds and an offset, 07:59:58.250+03:00, and is shown to the second in
    // its own local time, with the fraction dropped.
    QTest::newRow("unclean_stop")
        << Rec(1, "unclean_stop",
               {{"last_seq", std::int64_t{41}},
                {"last_at", std::string("2026-12-15T07:59:58.250+03:00")}})
        << "Прошлая работа прервана после записи № 41 от 15.12.2026 07:59:58";
    QTest::newRow("dosing_start") << Rec(1, "dosing_start") << "Пуск дозирования";
    QTest::newRow("dosing_stop") << Rec(1, "dosing_stop",
                                        {{"batches", std::int64_t{3}}, {"dosed_kg", 12.5}})
                                 << "Дозирование остановлено: партий 3, 12,500 кг";
    QTest::newRow("records_dropped")
        << Rec(1, "records_dropped",
               {{"count", std::int64_t{15}},
                {"first_at", std::string("2026-12-15T07:00:00.000+03:00")},
                {"last_at", std::string("2026-12-15T07:10:00.000+03:00")}})
        << "Потеряно записей журнала: 15, с 15.12.2026 07:00:00 по 15.12.2026 07:10:00";
    // The cause is stored as the code "reply" and shown in brackets as a phrase.
    QTest::newRow("alarm_begin") << Begin(1, 5) << "Начало: Авария 5: Авария 5 (ответ контроллера)";
    // An end tells the whole episode, with both times, the number of replies and how it ended, so
    // it reads on its own without the beginning. Its begin_seq serves the pairing and is not
    // shown.
    QTest::newRow("alarm") << End(2, 5, 1, 12)
                           << "Авария 5: Авария 5 (ответ контроллера), с 15.12.2026 08:00:00 по "
                              "15.12.2026 08:00:12, ответов 3, завершена ответом без аварии";
    // Who switched the port is in the record but not in the sentence, because WhoText supplies it
    // separately.
    QTest::newRow("port_switch") << Rec(1, "port_switch",
                                        {{"from", std::string("COM1")},
                                         {"to", std::string("COM2")},
                                         {"user", std::string("ivanov")},
                                         {"full_name", std::string("Иванов Пётр")}})
                                 << "Порт: COM1 → COM2";
    QTest::newRow("alarm_ack") << Rec(1, "alarm_ack",
                                      {{"code", std::int64_t{5}},
                                       {"text", std::string("Перегруз")}})
                               << "Авария 5 квитирована: Перегруз";
    // Code 0 marks a notice of the console and not an alarm of the controller, so the sentence
    // must not speak of "Авария 0".
    QTest::newRow("alarm_ack of the console's notice")
        << Rec(1, "alarm_ack",
               {{"code", std::int64_t{0}},
                {"text", std::string("Партия 2 вне допуска: 12,10 кг при дозе 12,00 ± 0,05")}})
        << "Квитировано: Партия 2 вне допуска: 12,10 кг при дозе 12,00 ± 0,05";
    QTest::newRow("chain_start") << Rec(1, "chain_start",
                                        {{"reason", std::string("migration")},
                                         {"last_unchained_seq", std::int64_t{41}}})
                                 << "Начало цепочки: записи до № 41 сделаны до неё";
    // An order sets its size either in batches or in kilograms, and its tolerance either in
    // kilograms or in percent. The null one of each pair is skipped, as is the empty customer. The
    // dose is written without trailing zeros, 12 and not 12,000, unlike the weights of a batch.
    QTest::newRow("order_start in batches")
        << Rec(1, "order_start",
               {{"id", std::string("З-17")},
                {"product", std::string("Смесь М200")},
                {"lot", std::string("L-1")},
                {"dose_kg", 12.0},
                {"batches", std::int64_t{3}},
                {"total_kg", JournalValue{}},
                {"tolerance_kg", 0.05},
                {"tolerance_pct", JournalValue{}},
                {"customer", std::string("")}})
        << "Заказ «З-17» начат: Смесь М200, лот L-1, доза 12 кг ± 0,05 кг, 3 партии";
    // The other half of both choices: 100 kg instead of a number of batches, and 0,5 % instead of
    // kilograms. The customer is filled in and so closes the sentence.
    QTest::newRow("order_start in kilograms")
        << Rec(1, "order_start",
               {{"id", std::string("З-18")},
                {"product", std::string("Смесь")},
                {"lot", std::string("L-2")},
                {"dose_kg", 12.5},
                {"batches", JournalValue{}},
                {"total_kg", 100.0},
                {"tolerance_kg", JournalValue{}},
                {"tolerance_pct", 0.5},
                {"customer", std::string("ООО «Бетон»")}})
        << "Заказ «З-18» начат: Смесь, лот L-2, доза 12,5 кг ± 0,5 %, 100 кг, "
           "заказчик ООО «Бетон»";
    // The status "closed" reads as closed early. The kilograms go back to three places, since this
    // is a dosed weight and not a dose that was set.
    QTest::newRow("order_end")
        << Rec(1, "order_end",
               {{"id", std::string("З-17")},
                {"status", std::string("closed")},
                {"batches", std::int64_t{2}},
                {"kg", 24.12},
                {"in_tolerance", std::int64_t{1}},
                {"out_of_tolerance", std::int64_t{1}}})
        << "Заказ «З-17» закрыт досрочно: партий 2, 24,120 кг, в допуске 1, вне допуска 1";
    // The dose is taken from value and decimals, 12.0 with two places, and the raw field 01200 is
    // not shown. An empty reason adds nothing after a confirmation.
    QTest::newRow("order_dose confirmed")
        << Rec(1, "order_dose",
               {{"order", std::string("З-17")},
                {"field", std::string("01200")},
                {"value", 12.0},
                {"decimals", std::int64_t{2}},
                {"confirmed", true},
                {"reason", std::string()}})
        << "Доза 12,00 кг заказа «З-17» подтверждена контроллером";
    // When confirmed is false the reason follows the colon unchanged, and it may contain colons of
    // its own, as here.
    QTest::newRow("order_dose not confirmed")
        << Rec(1, "order_dose",
               {{"order", std::string("З-17")},
                {"field", std::string("01200")},
                {"value", 12.0},
                {"decimals", std::int64_t{2}},
                {"confirmed", false},
                {"reason",
                 std::string("запись Дозы не ушла: её место в очереди заняла команда «Пуск»")}})
        << "Доза 12,00 кг заказа «З-17» не подтверждена: запись Дозы не ушла: её место в очереди "
           "заняла команда «Пуск»";
    QTest::newRow("order_rejected")
        << Rec(1, "order_rejected",
               {{"file", std::string("bad.json")},
                {"reason", std::string("неизвестное поле «colour»")}})
        << "Файл заказа «bad.json» не принят: неизвестное поле «colour»; перенесён в rejected/";
    // A recipe order's records say which component.
    const std::vector<JournalField> step = {{"order", std::string("З-9")},
                                            {"recipe_run", std::int64_t{1}},
                                            {"component_no", std::int64_t{2}},
                                            {"component", std::string("Песок")}};
    // Puts the fields that name the order and the component ahead of the ones a row adds. The base
    // vector is copied on each call, so rows cannot affect one another.
    const auto with = [&step](std::vector<JournalField> more) {
      std::vector<JournalField> fields = step;
      fields.insert(fields.end(), more.begin(), more.end());
      return fields;
    };
    // A recipe order has no dose of its own, so the null dose_kg gives way to the recipe's name,
    // its id and the scale. The number of batches is counted in repetitions, "2 раза", and not in
    // "партии".
    QTest::newRow("order_start by a recipe")
        << Rec(1, "order_start",
               {{"id", std::string("З-9")},
                {"product", std::string("Бетон")},
                {"lot", std::string("L-9")},
                {"dose_kg", JournalValue{}},
                {"batches", std::int64_t{2}},
                {"customer", std::string("")},
                {"recipe", std::string("Р-300")},
                {"recipe_name", std::string("Бетон М300")},
                {"scale", 1.5}})
        << "Заказ «З-9» начат: Бетон, лот L-9, рецепт «Бетон М300» (Р-300), масштаб 1,5, 2 раза";
    // The verdict is another stored code: "under" is shown as "недовес".
    QTest::newRow("recipe_continue")
        << Rec(1, "recipe_continue", with({{"kg", 35.0}, {"verdict", std::string("under")}}))
        << "Рецепт заказа «З-9» продолжен после компонента 2 «Песок»: 35,000 кг, недовес";
    QTest::newRow("recipe_halt")
        << Rec(1, "recipe_halt", with({{"reason", std::string("контроллер не принял Дозу")}}))
        << "Рецепт заказа «З-9» остановлен на компоненте 2 «Песок»: контроллер не принял Дозу";
    QTest::newRow("recipe_resume") << Rec(1, "recipe_resume", step)
                                   << "Рецепт заказа «З-9» возобновлён на компоненте 2 «Песок»";
    QTest::newRow("recipe_edit") << Rec(1, "recipe_edit",
                                        {{"recipe", std::string("Р-300")},
                                         {"action", std::string("changed")},
                                         {"changes",
                                          std::string("компонент 2, доза: 35,5 кг → 36 кг")}})
                                 << "Рецепт «Р-300» изменён: компонент 2, доза: 35,5 кг → 36 кг";
    // The fields that name the order and the component turn an ordinary parameter change into one
    // made for a recipe, and they are added in brackets. The correction flag adds the last word
    // there. Both numbers use the two places given by decimals.
    QTest::newRow("param_write of a recipe's correction")
        << Rec(1, "param_write",
               with({{"name", std::string("Доза")},
                     {"before_value", 35.0},
                     {"value", 0.5},
                     {"decimals", std::int64_t{2}},
                     {"unit", std::string("кг")},
                     {"correction", true}}))
        << "Доза: 35,00 → 0,50 кг (заказ «З-9», компонент 2 «Песок», коррекция)";
    QTest::newRow("program_start naming its operator and host")
        << Rec(1, "program_start",
               {{"version", std::string("1.0")},
                {"port", std::string("/dev/ttyUSB0")},
                {"user", std::string("ivanov")},
                {"full_name", std::string("Иванов Пётр")},
                {"host", std::string("weigh-2")}})
        << "Программа запущена (версия 1.0, порт /dev/ttyUSB0, компьютер weigh-2)";
    // An unknown kind falls back to its own name and its fields as key=value in stored order.
    // Numbers still get a decimal comma, so 2.5 reads 2,5.
    QTest::newRow("a kind of a newer program")
        << Rec(1, "scale_tare", {{"to", std::string("COM2")}, {"n", 2.5}})
        << "scale_tare: to=COM2, n=2,5";
  }
  void whoText_data() {
    QTest::addColumn<JournalRecord>("record");
    QTest::addColumn<QString>("who");
    // Appends the fields under test to an ordinary command record, so the rows differ only in who
    // acted.
    const auto action = [](std::vector<JournalField> who) {
      std::vector<JournalField> fields{{"command", std::string("start")},
                                       {"name", std::string("Пуск")}};
      fields.insert(fields.end(), who.begin(), who.end());
      return Rec(1, "command", fields);
    };
    QTest::newRow("full name and login")
        << action({{"user", std::string("ivanov")}, {"full_name", std::string("Иванов Пётр")}})
        << "Иванов Пётр (ivanov)";
    QTest::newRow("login alone") << action({{"user", std::string("petrov")},
                                            {"full_name", std::string("")}})
                                 << "petrov";
    // The login alone is not enough here: without a full_name field WhoText stays empty. In the
    // row above the field is present but empty, and then the login is shown. What decides is
    // whether the field exists, not whether it has content.
    QTest::newRow("a record from before operators were named")
        << action({{"user", std::string("oper")}}) << "";
    QTest::newRow("what the link did names nobody")
        << Rec(1, "link", {{"text", std::string("Нет связи")}}) << "";
  }
  // The counterpart of texts(): one checks the sentence, this one the name shown beside it.
  // Records that carry a full_name rely on the two together to tell who did what.
  void whoText() {
    QFETCH(JournalRecord, record);
    QFETCH(QString, who);
    QCOMPARE(QString::fromStdString(WhoText(record)), who);
  }

  void texts() {
    QFETCH(JournalRecord, record);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(RecordText(record)), text);
  }
  void episodeTexts() {
    QCOMPARE(EpisodeStateText(EpisodeState::Ended), std::string("завершена"));
    QCOMPARE(EpisodeStateText(EpisodeState::Standing), std::string("идёт"));
    QCOMPARE(EpisodeStateText(EpisodeState::CutShort), std::string("не завершена"));
    QCOMPARE(AlarmCauseText("timeout"), std::string("нет ответа"));
    QCOMPARE(EndedByText("other_alarm"), std::string("другой аварией"));
  }

  // ---- numbers and times ----
  void numbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("comma") << 1234.5 << 3 << "1234,500";
    // The places asked for are a limit on the output, so 0.0125 with two of them loses its last
    // digits.
    QTest::newRow("rounded") << 0.0125 << 2 << "0,01";
    QTest::newRow("negative") << -2.5 << 1 << "-2,5";
    // -0.0004 rounds to zero at three places, and the sign has to go with the digits; "-0,000"
    // would look like a real negative weight.
    QTest::newRow("no minus zero") << -0.0004 << 3 << "0,000";
    QTest::newRow("whole") << 7.0 << 0 << "7";
  }
  void numbers() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(DecimalText(value, decimals)), text);
  }
  // Thousands grouped by a no-break space ("_" below) for what a person reads.
  void groupedNumbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("below a thousand") << 999.5 << 3 << "999,500";
    QTest::newRow("a thousand") << 1000.0 << 3 << "1_000,000";
    QTest::newRow("millions") << 1234567.25 << 2 << "1_234_567,25";
    QTest::newRow("whole") << 12345.0 << 0 << "12_345";
    QTest::newRow("negative") << -98765.4 << 1 << "-98_765,4";
    // Six digits fill two groups exactly, so the separator must not also appear in front of the
    // first one.
    QTest::newRow("six digits") << 100000.0 << 0 << "100_000";
  }
  void groupedNumbers() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    // The no-break space looks like an ordinary one in a failure message, so it is swapped for an
    // underscore. An ordinary space put in by mistake would stay as it is and fail the comparison.
    QCOMPARE(QString::fromStdString(GroupedText(value, decimals)).replace(QChar(0xa0), '_'), text);
  }
  void pluralForms_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    // The rows cover the Russian plural rules. The last digit chooses the form, 1, then 2 to 4,
    // then the rest, except that 11 to 14 take the third form. Hence 21 goes with 1 and 22 with 2,
    // while 111 goes with 11 and 1001 with 1.
    QTest::newRow("0") << qint64(0) << "0 записей";
    QTest::newRow("1") << qint64(1) << "1 запись";
    QTest::newRow("2") << qint64(2) << "2 записи";
    QTest::newRow("4") << qint64(4) << "4 записи";
    QTest::newRow("5") << qint64(5) << "5 записей";
    QTest::newRow("11") << qint64(11) << "11 записей";
    QTest::newRow("12") << qint64(12) << "12 записей";
    QTest::newRow("14") << qint64(14) << "14 записей";
    QTest::newRow("21") << qint64(21) << "21 запись";
    QTest::newRow("22") << qint64(22) << "22 записи";
    QTest::newRow("111") << qint64(111) << "111 записей";
    QTest::newRow("1001") << qint64(1001) << "1001 запись";
  }
  void pluralForms() {
    QFETCH(qint64, count);
    QFETCH(QString, text);
    // The forms are passed in the order for 1, for 2 to 4, and for the rest.
    QCOMPARE(QString::fromStdString(CountText(count, "запись", "записи", "записей")), text);
  }
  void numbersIgnoreTheProcessLocale() {
    const char* before = std::setlocale(LC_ALL, nullptr);
    // The string setlocale returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    const std::string saved = before ? before : "C";
    // Either locale will do, since both write a decimal comma. A failed setlocale leaves the
    // locale as it was, so skipping here needs no restoring.
    if (!std::setlocale(LC_ALL, "ru_RU.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8")) {
      QSKIP("no locale with a decimal comma installed");
    }
    // The formatters have to write one comma and no grouping whatever the C locale says: 1234,500
    // and not 1.234,500.
    QCOMPARE(KgText(1234.5), std::string("1234,500"));
    QCOMPARE(ValueText(2.5), std::string("2,5"));
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, saved.c_str());
  }
  void times_data() {
    QTest::addColumn<WallTime>("at");
    QTest::addColumn<QString>("text");
    // The extra 5100 ms show as 5 seconds: the fraction is dropped in the text for people. The
    // same value makes the round trip in times() prove that the stored text keeps the
    // milliseconds.
    QTest::newRow("its own offset")
        << WallTime{kMorningUtcMs + 5100, kMoscow} << "15.12.2026 08:00:05";
    // The clock time follows the offset stored with the moment, not the zone of the machine
    // reading it: 05:00 UTC at five hours east is 10:00.
    QTest::newRow("another offset, the same moment")
        << WallTime{kMorningUtcMs, 5 * 3600} << "15.12.2026 10:00:00";
    QTest::newRow("before midnight UTC, after it locally")
        << WallTime{kMorningUtcMs - 9 * 3600 * 1000LL, kMoscow} << "14.12.2026 23:00:00";
    // 05:00 UTC less three hours is 02:00 UTC on the 15th, and four hours west of that is 22:00 on
    // the 14th, so the date has to change along with the hour.
    QTest::newRow("a negative offset")
        << WallTime{kMorningUtcMs - 3 * 3600 * 1000LL, -4 * 3600} << "14.12.2026 22:00:00";
  }
  void times() {
    QFETCH(WallTime, at);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(DateTimeText(at)), text);
    // The field text the journal writes reads back to the same moment and offset.
    const auto back = ParseLocalIsoText(LocalIsoText(at));
    QVERIFY(back.has_value());
    QCOMPARE(back->utcMs, at.utcMs);
    // The offset must survive as well as the moment. Two texts may name the same instant and still
    // have to show different clock times.
    QCOMPARE(back->utcOffsetS, at.utcOffsetS);
    QCOMPARE(QString::fromStdString(IsoFieldText(LocalIsoText(at))), text);
  }
  void durations_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << 12.4 << "0:00:12";
    // Rounding comes before the split into hours, minutes and seconds, so 59.5 carries over into
    // 0:01:00 and never shows as 0:00:60.
    QTest::newRow("rounded") << 59.5 << "0:01:00";
    // Hours run on past 24 with no days split off: 93789 s is 26 * 3600 + 3 * 60 + 9.
    QTest::newRow("more than a day") << 93789.0 << "26:03:09";
  }
  void durations() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(DurationText(seconds)), text);
  }
  void isoTextsThatAreNotTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    // Without an offset the text does not name a definite moment, so it is refused and no local
    // zone is assumed.
    QTest::newRow("no offset") << "2026-12-15T08:00:05.100";
    QTest::newRow("month 13") << "2026-13-15T08:00:05+03:00";
    QTest::newRow("trailing") << "2026-12-15T08:00:05+03:00x";
  }
  void isoTextsThatAreNotTimes() {
    QFETCH(QString, text);
    QVERIFY(!ParseLocalIsoText(text.toStdString()).has_value());
    // A field that cannot be parsed is shown unchanged, so a reader sees what was stored and not a
    // blank or an invented time.
    QCOMPARE(QString::fromStdString(IsoFieldText(text.toStdString())), text);  // as it is
  }

  // ---- fields read back ----
  void fieldsReadBack() {
    // Each value tests one way a round trip can lose something. 4.0 must come back as a real and
    // not as an integer, 9007199254740993 is 2^53 + 1 and would be rounded if it passed through a
    // double, and the text holds quotes, a backslash and control characters that need escaping.
    // The key z_first stands first to show that the keys are not sorted.
    const std::vector<JournalField> fields = {{"z_first", std::int64_t{-7}},
                                              {"real", 4.0},
                                              {"text", std::string("\"Кг\"\\\n\t;\x01")},
                                              {"flag", true},
                                              {"none", std::monostate{}},
                                              {"big", std::int64_t{9007199254740993}},
                                              {"small", 1.5e-7}};
    std::vector<JournalField> back;
    QVERIFY(FieldsFromJson(FieldsToJson(fields), back));
    QCOMPARE(back.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      QCOMPARE(back[i].key, fields[i].key);  // in the stored order
      // Comparing the variants checks the held type as well as the value, so an integer 4 would
      // not equal the real 4.0.
      QVERIFY2(back[i].value == fields[i].value, fields[i].key.c_str());
    }
  }
  void fieldsFromOtherJson_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::newRow("empty object") << "{}" << true << 0;
    // The escapes are one plain character and one surrogate pair, which must be joined into a
    // single character before it becomes UTF-8.
    QTest::newRow("spaces and escapes")
        << " { \"a\" : \"\\u0416\\ud83d\\ude00\" , \"b\":-1e3 } " << true << 2;
    QTest::newRow("not an object") << "[1]" << false << 0;
    // Fields are flat: a nested object is refused whole and neither skipped nor kept as text.
    QTest::newRow("nested") << "{\"a\":{\"b\":1}}" << false << 0;
    // A field had already been read when the text broke off, yet the expected count is 0: a failed
    // read must not leave part of the fields behind.
    QTest::newRow("cut short") << "{\"a\":1" << false << 0;
    QTest::newRow("a lone surrogate") << "{\"a\":\"\\udc00\"}" << false << 0;
    QTest::newRow("garbage after") << "{} x" << false << 0;
  }
  void fieldsFromOtherJson() {
    QFETCH(QString, json);
    QFETCH(bool, ok);
    QFETCH(int, count);
    std::vector<JournalField> fields;
    QCOMPARE(FieldsFromJson(json.toStdString(), fields), ok);
    QCOMPARE(static_cast<int>(fields.size()), count);
    // Only the row with escapes contains this text. The guard matters because the other rows end
    // with no fields at all, and fields[0] would not exist.
    if (json.contains(QLatin1String("u0416"))) {
      QCOMPARE(QString::fromStdString(std::get<std::string>(fields[0].value)),
               QString::fromUtf8("Ж\xF0\x9F\x98\x80"));
      // The exponent makes the number a real although its value is whole; std::get would throw if
      // it had been stored as an integer.
      QCOMPARE(std::get<double>(fields[1].value), -1000.0);
    }
  }
};

// These tests need no window, so a main without a GUI application lets them run on a machine that
// has no display.
QTEST_GUILESS_MAIN(TstJournalMeaning)
#include "tst_journalmeaning.moc"
