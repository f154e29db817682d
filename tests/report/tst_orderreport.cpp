// An order's report and a batch's ticket, line by line, from hand-made journal records:
// verdicts, flags, how the order ended, the alarms inside and outside its time, its totals.
#include <QTest>

#include "BatchTicket.h"
#include "OrderJournalKit.h"
#include "OrderRecordsFixture.h"
#include "OrderReport.h"
#include "OrderReportLines.h"

using namespace ormik;
using namespace ormik::test;

namespace {

// The paper as one text, a line per row with " | " between the cells, which is the form the
// expected strings below are written in.
QString Plain(const PaperLines& paper) {
  return QString::fromStdString(paper.PlainText());
}

// Reports on З-17 as seen at nowMs, which matters while the order or an alarm has no end. Without
// a report it returns a text of its own, so a failed check prints that instead of dereferencing an
// empty optional; a check that something is absent would still pass on it, so pair it with one
// that something is present.
QString Lines(const std::vector<JournalRecord>& records, std::int64_t nowMs = kShiftEnd) {
  const std::optional<OrderReport> report = BuildOrderReport(records, "З-17", nowMs);
  if (!report) return QStringLiteral("(нет отчёта)");
  return Plain(OrderReportLines(*report, {"ОРМИК, ttyUSB0", "15.12.2026 21:00"}));
}

}  // namespace

// The tests share no state: each builds its own records and looks for pieces of the finished text.
// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row.
class TstOrderReport : public QObject {
  Q_OBJECT

 private slots:
  // One batch of the order, judged or flagged: its row, the totals, and whether it is
  // listed among those out of tolerance.
  void aBatchWithItsVerdict_data() {
    // The net, verdict and flag go into the batch record; the last three columns are texts
    // expected in the report. In a row, "№2" is the record's sequence number in the journal, while
    // "1 из 3" is the batch's number in the order.
    QTest::addColumn<double>("net");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QString>("outRow");  // empty: none is out of tolerance
    QTest::newRow("in") << 12.02 << "in"
                        << ""
                        << "1 из 3 | 15.12.2026 08:01:00 | 12,020 | в допуске | №2"
                        << "В допуске: 1; вне допуска: 0 (недовес 0, перевес 0)"
                        << "";
    // 12,1 kg against a dose of 12 kg is +0,100, twice the tolerance of 0,05. The batch shows up
    // twice: among all batches with its sequence number, and among those out of tolerance with its
    // deviation.
    QTest::newRow("over") << 12.1 << "over"
                          << ""
                          << "1 из 3 | 15.12.2026 08:01:00 | 12,100 | перевес | №2"
                          << "В допуске: 0; вне допуска: 1 (недовес 0, перевес 1)"
                          << "1 из 3 | 15.12.2026 08:01:00 | 12,100 | +0,100 | перевес";
    QTest::newRow("under") << 11.9 << "under"
                           << ""
                           << "1 из 3 | 15.12.2026 08:01:00 | 11,900 | недовес | №2"
                           << "В допуске: 0; вне допуска: 1 (недовес 1, перевес 0)"
                           << "1 из 3 | 15.12.2026 08:01:00 | 11,900 | -0,100 | недовес";
    // 24,1 kg is far over the dose, yet without a verdict it counts neither as in nor as out of
    // tolerance, and it is not listed among the batches out of tolerance.
    QTest::newRow("after a gap, no verdict")
        << 24.1 << ""
        << "after_gap"
        << "1 из 3 | 15.12.2026 08:01:00 | 24,100 | нет: после перерыва | №2"
        << "В допуске: 0; вне допуска: 0 (недовес 0, перевес 0)"
        << "";
    QTest::newRow("unobserved, no verdict")
        << 12.0 << ""
        << "unobserved"
        << "1 из 3 | 15.12.2026 08:01:00 | 12,000 | нет: не наблюдалась | №2"
        << "В допуске: 0; вне допуска: 0 (недовес 0, перевес 0)"
        << "";
  }
  void aBatchWithItsVerdict() {
    QFETCH(double, net);
    QFETCH(QString, verdict);
    QFETCH(QString, flag);
    QFETCH(QString, row);
    QFETCH(QString, totals);
    QFETCH(QString, outRow);
    // The end's counts follow the verdict: "in" gives 1 and 0, "over" and "under" give 0 and 1,
    // and no verdict gives 0 and 0 with the batch still counted. Any other numbers would bring up
    // the line about counts that disagree, which the last check forbids.
    const QString text =
        Lines({OrderStartRecord(1, kOrderStart),
               OrderBatchRecord(2, kOrderStart + kMinute, net, 1, verdict.toStdString(),
                                flag.toStdString()),
               OrderEndRecord(3, kOrderStart + 2 * kMinute, "closed", 1, verdict == "in" ? 1 : 0,
                              verdict == "in" || verdict.isEmpty() ? 0 : 1)});
    QVERIFY2(text.contains(row), qPrintable(text));
    QVERIFY2(text.contains(totals), qPrintable(text));
    // Compared both ways: the line has to be there for a flagged batch and has to be missing for a
    // judged one.
    QCOMPARE(text.contains(QStringLiteral("Без вердикта (после перерыва или не наблюдались): 1")),
             !flag.isEmpty());
    // With nothing out of tolerance the section still says so in words, so a reader can tell an
    // empty list from a lost one.
    if (outRow.isEmpty()) {
      QVERIFY2(text.contains(QStringLiteral("Партий вне допуска нет.")), qPrintable(text));
    } else {
      QVERIFY2(text.contains(outRow), qPrintable(text));
    }
    // The order_end's own counts agree with the batches read.
    QVERIFY2(!text.contains(QStringLiteral("расходятся")), qPrintable(text));
  }

  // The header says how the order ended and who ended it; a running one says it runs.
  void howTheOrderEnded_data() {
    QTest::addColumn<QString>("status");  // empty: no order_end yet
    QTest::addColumn<QString>("line");
    QTest::newRow("completed") << "completed"
                               << "Окончен: 15.12.2026 08:10:00, Петров Иван (petrov) — выполнен";
    QTest::newRow("closed") << "closed"
                            << "Окончен: 15.12.2026 08:10:00, Петров Иван (petrov) — закрыт "
                               "досрочно";
    QTest::newRow("cancelled") << "cancelled"
                               << "Окончен: 15.12.2026 08:10:00, Петров Иван (petrov) — отменён";
    // With no order_end record there is no time and no name to show, and the report says the order
    // is running.
    QTest::newRow("running") << ""
                             << "Окончен: нет, заказ идёт";
  }
  void howTheOrderEnded() {
    QFETCH(QString, status);
    QFETCH(QString, line);
    // The batch is at 08:01 and the end, when there is one, at 08:10, so an end time taken from
    // the last batch would fail the check.
    std::vector<JournalRecord> records = {
        OrderStartRecord(1, kOrderStart),
        OrderBatchRecord(2, kOrderStart + kMinute, 12.0, 1, "in")};
    if (!status.isEmpty()) {
      records.push_back(
          OrderEndRecord(3, kOrderStart + 10 * kMinute, status.toStdString(), 1, 1, 0));
    }
    const QString text = Lines(records);
    QVERIFY2(text.contains(line), qPrintable(text));
    // The order is started by ivanov and ended by petrov, so a report that mixed up the two people
    // would fail here or in the check above.
    QVERIFY2(text.contains(QStringLiteral("Начат: 15.12.2026 08:00:00, Иванов Пётр (ivanov)")),
             qPrintable(text));
    // The anchor is the order's last record: its end, or its last batch while it runs.
    QVERIFY2(
        text.contains(QStringLiteral("Последняя запись журнала по заказу: №%1, хеш SHA-256:\nh%1")
                          .arg(status.isEmpty() ? 2 : 3)),
        qPrintable(text));
    // The line break straight after the word tells the places for signatures from a table row or a
    // sentence that begins with the same word.
    QVERIFY(text.contains(QStringLiteral("Оператор\n")) &&
            text.contains(QStringLiteral("Проверил\n")));
  }

  // Alarm episodes are listed when they overlap the order, with only their time inside it.
  void alarmsDuringTheOrder_data() {
    // Times are offsets from 08:00, negative for before the order. The qint64 casts in the rows
    // are needed where std::int64_t is a different type of the same size, as on 64-bit Linux: Qt
    // Test wants the exact type of the column.
    QTest::addColumn<qint64>("beginMs");  // from the order's start, which ends 30 min later
    QTest::addColumn<qint64>("endMs");
    QTest::addColumn<QString>("row");  // empty: not listed
    QTest::newRow("before the order") << qint64(-20 * kMinute) << qint64(-10 * kMinute) << "";
    QTest::newRow("after the order") << qint64(31 * kMinute) << qint64(35 * kMinute) << "";
    QTest::newRow("inside") << qint64(5 * kMinute) << qint64(6 * kMinute)
                            << "15.12.2026 08:05:00 | 15.12.2026 08:06:00 | 3 | Авария 3 | 0:01:00";
    // The episode runs from 07:58 to 08:03, five minutes, of which three are after the order's
    // start. The row keeps the true beginning and end, and only the duration is cut.
    QTest::newRow("across the start")
        << qint64(-2 * kMinute) << qint64(3 * kMinute)
        << "15.12.2026 07:58:00 | 15.12.2026 08:03:00 | 3 | Авария 3 | 0:03:00";
    // From 08:29 to 08:40 is eleven minutes, but the order ends at 08:30, so one minute counts.
    QTest::newRow("across the end")
        << qint64(29 * kMinute) << qint64(40 * kMinute)
        << "15.12.2026 08:29:00 | 15.12.2026 08:40:00 | 3 | Авария 3 | 0:01:00";
  }
  void alarmsDuringTheOrder() {
    QFETCH(qint64, beginMs);
    QFETCH(qint64, endMs);
    QFETCH(QString, row);
    // The order takes the numbers 3 to 5, which leaves 1 and 2 free for alarm records before it
    // and 10 and 11 for those after its start.
    std::vector<JournalRecord> records = {
        OrderStartRecord(3, kOrderStart), OrderBatchRecord(4, kOrderStart + kMinute, 12.0, 1, "in"),
        OrderEndRecord(5, kOrderStart + 30 * kMinute, "closed", 1, 1, 0)};
    // Sequence numbers follow the times.
    const auto episode = AlarmEpisodeRecords(beginMs < 0 ? 1 : 10, kOrderStart + beginMs,
                                             endMs < 0 ? 2 : 11, kOrderStart + endMs);
    // The episode is added at the back and then sorted into place, as a journal is read in
    // sequence. For the alarm across the start this gives 1, 3, 4, 5, 11: its two records lie on
    // either side of the whole order.
    records.insert(records.end(), episode.begin(), episode.end());
    std::sort(records.begin(), records.end(),
              [](const JournalRecord& a, const JournalRecord& b) { return a.seq < b.seq; });
    const QString text = Lines(records);
    // An episode outside the order must leave no trace: the report has its sentence for no alarms,
    // and the alarm's text appears nowhere.
    if (row.isEmpty()) {
      QVERIFY2(text.contains(QStringLiteral("Аварий во время заказа не было.")), qPrintable(text));
      QVERIFY(!text.contains(QStringLiteral("Авария 3")));
    } else {
      QVERIFY2(text.contains(row), qPrintable(text));
      // The total has to count one case although the episode is two records, a beginning and an
      // end.
      QVERIFY2(text.contains(QStringLiteral("Итого |  |  | 1 случай | ")), qPrintable(text));
    }
  }

  // A standing alarm of a running order lasts until the report is made.
  void aStandingAlarmOfARunningOrder() {
    // There is neither an order_end nor an end of the alarm, so both are open and only the time of
    // the report can close the sum.
    std::vector<JournalRecord> records = {OrderStartRecord(1, kOrderStart)};
    records.push_back(Record(2, kOrderStart + 5 * kMinute, kind::kAlarmBegin,
                             {{"code", std::int64_t{8}},
                              {"text", std::string("ОШИБКА при ПРИЕМЕ")},
                              {"cause", std::string("timeout")}}));
    // The report is made at 08:07 and the alarm began at 08:05, hence 0:02:00. With the default
    // time, 20:00, it would be nearly twelve hours.
    const QString text = Lines(records, kOrderStart + 7 * kMinute);
    QVERIFY2(text.contains(
                 QStringLiteral("15.12.2026 08:05:00 | идёт | 8 | ОШИБКА при ПРИЕМЕ | 0:02:00")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Партий по заказу нет.")));
  }

  // Every batch of the order, the totals with the plan, and nothing of other orders.
  void aWholeOrder() {
    // The first and last batches have no "order" field and weigh 10 kg, a weight no batch of the
    // order has, so that one let in by mistake shows up as "10,000" or in the total. The order's
    // end has the same time as its third batch, which must still be counted.
    const std::vector<JournalRecord> records = {
        Record(1, kOrderStart - kMinute, kind::kBatch, {{"net_kg", 10.0}}),  // before it
        OrderStartRecord(2, kOrderStart),
        OrderBatchRecord(3, kOrderStart + kMinute, 12.02, 1, "in"),
        OrderBatchRecord(4, kOrderStart + 2 * kMinute, 12.1, 2, "over"),
        OrderBatchRecord(5, kOrderStart + 3 * kMinute, 11.99, 3, "in"),
        OrderEndRecord(6, kOrderStart + 3 * kMinute, "completed", 3, 2, 1),
        Record(7, kOrderStart + 4 * kMinute, kind::kBatch, {{"net_kg", 10.0}}),  // after it
    };
    const QString text = Lines(records);
    // The header is compared as one block with its line breaks, which fixes the order of the lines
    // and leaves no room for another between them. A line about the controller's Доза would break
    // it; this start record has no "dose_field", so there is none.
    QVERIFY2(text.contains(QStringLiteral("Отчёт по заказу\nВесы: ОРМИК, ttyUSB0\nЗаказ: З-17\n"
                                          "Продукт: Смесь А\nЛот: L-5\nЗаказчик: ООО «Ромашка»\n"
                                          "Доза: 12,00 кг, допуск ± 0,05 кг\nПлан: 3 партии\n")),
             qPrintable(text));
    // 12,02 + 12,10 + 11,99 = 36,110 kg, the batch over its tolerance included; further down the
    // same sum in tonnes is rounded to 0,036.
    QVERIFY2(text.contains(QStringLiteral("Итого | 3 партии | 36,110 |  | ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Партий: 3 из 3\n")));
    QVERIFY2(text.contains(QStringLiteral("Всего: 36,110 кг (0,036 т)\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Составлен: 15.12.2026 21:00")));
    QVERIFY(!text.contains(QStringLiteral("10,000")));
    // The three batches give three rows, and the second, being over, gives one more in the list of
    // those out of tolerance.
    QCOMPARE(text.count(QStringLiteral(" из 3 | 15.12.2026")), 4);  // three rows, one out
  }

  // Whether the controller held the Доза the order started with, under the order's Доза.
  void theStartsDozaIsSaid_data() {
    QTest::addColumn<QString>("field");  // its dose_field: "" null, "-" absent (older records)
    QTest::addColumn<int>("answer");     // its order_dose: 0 none, 1 confirmed, -1 not
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("line");  // empty: no such line
    // A missing "dose_field" and one that is null mean different things: this row leaves the field
    // out and the report keeps silent, while in the next row the null says that nothing had to be
    // written.
    QTest::newRow("an older start says nothing") << "-" << 0 << true << "";
    QTest::newRow("Доза held the dose")
        << "" << 0 << true << "Доза на контроллере: контроллер уже держал дозу заказа";
    QTest::newRow("confirmed") << "01200" << 1 << true
                               << "Доза на контроллере: записана и подтверждена контроллером";
    QTest::newRow("not confirmed")
        << "01200" << -1 << true
        << "Доза на контроллере: не подтверждена контроллером: запись Дозы не ушла: её место в "
           "очереди заняла команда «Пуск»";
    // This row and the next have the same records but for the order_end: while the order runs an
    // answer may still come, and after its end the report says that none did.
    QTest::newRow("awaited while it runs")
        << "01200" << 0 << false << "Доза на контроллере: записана, ждёт подтверждения контроллера";
    QTest::newRow("never answered before its end")
        << "01200" << 0 << true
        << "Доза на контроллере: записана, подтверждения до конца заказа не было";
  }
  void theStartsDozaIsSaid() {
    QFETCH(QString, field);
    QFETCH(int, answer);
    QFETCH(bool, ended);
    JournalRecord start = OrderStartRecord(1, kOrderStart);
    // The "-" adds no field at all, an empty text adds a null one, and anything else is stored as
    // the field that was written.
    if (field != QLatin1String("-")) {
      start.fields.push_back(
          {"dose_field", field.isEmpty() ? JournalValue() : JournalValue(field.toStdString())});
    }
    std::vector<JournalRecord> records{start};
    // An answer of 0 adds no order_dose record, which is how a write still without an answer looks
    // in the journal. For -1 the record carries a reason, and the report repeats it after its own
    // words.
    if (answer != 0) {
      records.push_back(
          Record(2, kOrderStart + 1000, kind::kOrderDose,
                 {{"order", std::string("З-17")},
                  {"field", std::string("01200")},
                  {"value", 12.0},
                  {"decimals", std::int64_t{2}},
                  {"confirmed", answer > 0},
                  {"reason", answer > 0 ? std::string()
                                        : std::string("запись Дозы не ушла: её место в очереди "
                                                      "заняла команда «Пуск»")}}));
    }
    // No batch was weighed, so the end's counts are all zero and agree with the journal.
    if (ended) records.push_back(OrderEndRecord(3, kOrderStart + kMinute, "closed", 0, 0, 0));
    const QString text = Lines(records);
    QFETCH(QString, line);
    if (line.isEmpty()) {
      QVERIFY2(!text.contains(QStringLiteral("Доза на контроллере")), qPrintable(text));
    } else {
      // The line has to stand directly under the order's Доза and be complete up to its line
      // break, so extra words after it would fail too.
      QVERIFY2(text.contains(QStringLiteral("Доза: 12,00 кг, допуск ± 0,05 кг\n") + line + "\n"),
               qPrintable(text));
    }
  }

  // An order in kilograms: its plan and the numbers without "из".
  void anOrderInKilograms() {
    // Both records need std::nullopt: in the start it replaces the number of batches with a total
    // of 36 kg, and in the batch it empties "order_batches", so that the row says "1" and not "1
    // из 3".
    const QString text =
        Lines({OrderStartRecord(1, kOrderStart, std::nullopt),
               OrderBatchRecord(2, kOrderStart + kMinute, 12.0, 1, "in", {}, std::nullopt)});
    QVERIFY2(text.contains(QStringLiteral("План: 36,00 кг\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("1 | 15.12.2026 08:01:00 | 12,000 | в допуске | №2")),
             qPrintable(text));
    // One batch of 12 kg is set against the 36 kg planned; the weight in tonnes is that of what
    // was weighed, 0,012, not of the plan.
    QVERIFY2(text.contains(QStringLiteral("Всего: 12,000 кг из 36,00 кг (0,012 т)")),
             qPrintable(text));
  }

  // A tolerance in percent is shown with what it comes to at the dose, on both papers.
  void aToleranceInPercent() {
    // The fixture's start has its tolerance in kilograms, so that field is set to null before the
    // percentage is put in, leaving one of the two. 0,5 % of 12 kg is 0,06 kg.
    JournalRecord start = OrderStartRecord(1, kOrderStart);
    start.Set("tolerance_kg", JournalValue());
    start.Set("tolerance_pct", 0.5);
    const JournalRecord batch = OrderBatchRecord(2, kOrderStart + kMinute, 12.0, 1, "in");
    const QString text = Lines({start, batch});
    QVERIFY2(text.contains(QStringLiteral("Доза: 12,00 кг, допуск ± 0,5 % (± 0,06 кг)\n")),
             qPrintable(text));
    // The batch record has no tolerance of its own; the ticket can find it only in the order's
    // start, so both records are handed over.
    BatchTicket ticket;
    ticket.batch = batch;
    ticket.orderStart = start;
    const QString ticketText = Plain(BatchTicketLines(ticket));
    QVERIFY2(ticketText.contains(QStringLiteral("Допуск | ± 0,5 % (± 0,06 кг)\n")),
             qPrintable(ticketText));
  }

  // The order_end's counts that disagree with the batches read are said, not hidden.
  void anEndThatDisagreesIsSaid() {
    // The end claims two batches, both in tolerance, where the journal has one. The sentence gives
    // each pair that differs; the count out of tolerance is 0 on both sides and is left out.
    const QString text = Lines({OrderStartRecord(1, kOrderStart),
                                OrderBatchRecord(2, kOrderStart + kMinute, 12.0, 1, "in"),
                                OrderEndRecord(3, kOrderStart + 2 * kMinute, "closed", 2, 2, 0)});
    QVERIFY2(text.contains(QStringLiteral(
                 "Итоги записи об окончании заказа расходятся с партиями журнала: партий 2, в "
                 "журнале 1; в допуске 2, в журнале 1.")),
             qPrintable(text));
  }

  // A recipe order's report: each component with its dose, what it got, the deviation and
  // the verdict of its batches together; batches with their component; a batch out of
  // tolerance against its component's dose; the operator's decision. Its ticket names the
  // component.
  void aRecipeOrder() {
    // The kit keeps the records in the order of the calls, so the sequence matters: a component's
    // dose is written before its batch, and the decision to continue comes after the batch that
    // was under.
    test::OrderJournalKit kit;
    kit.Start(test::TestRecipeOrder("З-9"));
    kit.DoseWrite({1, 1}, 12.0);
    kit.Batch(12.02);
    kit.DoseWrite({1, 2}, 8.5);
    const JournalRecord under = kit.Batch(8.0);  // under 8,5 ± 0,17
    kit.Continue();
    kit.End();
    const std::optional<OrderReport> report = BuildOrderReport(kit.records, "З-9", kShiftEnd);
    QVERIFY(report.has_value());
    const QString text = Plain(OrderReportLines(*report, {"ОРМИК, ttyUSB0", "15.12.2026 21:00"}));
    QVERIFY2(text.contains(QStringLiteral(
                 "Доза: по рецепту «Смесь двух» (R-1), масштаб 1, допуск по компонентам\n"
                 "План: рецепт 1 раз\n")),
             qPrintable(text));
    // A got 12,02 of 12 kg and B 8,0 of 8,5 kg. The words after B's verdict come from the
    // operator's decision to go on; the verdict itself stays as it was.
    QVERIFY2(text.contains(QStringLiteral("Компоненты\n№ | Компонент | Доза, кг | Набрано, кг | "
                                          "Отклонение, кг | Вердикт\n"
                                          "1 | A | 12,00 | 12,020 | +0,020 | в допуске\n"
                                          "2 | B | 8,50 | 8,000 | -0,500 | недовес, продолжено\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2 | B: 2 из 2 | ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2 | B: 2 из 2 | 8,000 | -0,500 | недовес\n")),
             qPrintable(text));
    // For a recipe the number of batches stands without "из", as the plan is one run of the recipe
    // and a component may take more than one batch.
    QVERIFY2(text.contains(QStringLiteral("Партий: 2\n")), qPrintable(text));
    // 12,02 + 8,0 = 20,020 kg was weighed, and the doses of the two components, 12 + 8,5, make the
    // 20,500 kg of the plan.
    QVERIFY2(text.contains(QStringLiteral("Всего: 20,020 кг из 20,500 кг")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Рецепт заказа «З-9» продолжен после компонента 2 «B»: "
                                          "8,000 кг, недовес | sidorov")),
             qPrintable(text));

    // The ticket is made from the batch kept above and the order's start, which is the kit's first
    // record. It must show B's dose and tolerance, 8,50 and 0,17 kg, and not those of A.
    BatchTicket ticket;
    ticket.batch = under;
    ticket.orderStart = kit.records.front();
    const QString ticketText = Plain(BatchTicketLines(ticket));
    for (const char* row : {"Компонент | B: 2 из 2\n", "Доза компонента | 8,50 кг\n",
                            "Набрано по компоненту | 8,000 кг\n", "Допуск | ± 0,17 кг\n",
                            "Вердикт | недовес\n", "Номер в заказе | 2\n"}) {
      QVERIFY2(ticketText.contains(QString::fromUtf8(row)), qPrintable(ticketText));
    }
  }

  // A component with a flagged batch has no verdict, and its row says why in that batch's
  // own words.
  void aRecipeComponentWithoutAVerdict_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("words");
    QTest::newRow("after a gap") << "after_gap"
                                 << "нет: после перерыва";
    QTest::newRow("unobserved") << "unobserved"
                                << "нет: не наблюдалась";
  }
  void aRecipeComponentWithoutAVerdict() {
    QFETCH(QString, flag);
    QFETCH(QString, words);
    test::OrderJournalKit kit;
    kit.Start(test::TestRecipeOrder("З-9"));
    kit.DoseWrite({1, 1}, 12.0);
    kit.Batch(12.0, true);
    // The flag is changed in the record already kept. Clearing "after_gap" has to come first: in
    // the row for that flag the second line sets it again, and the other way round the batch would
    // end up with no flag. Both changes are made before kit.End, while this is still the last
    // record.
    JournalRecord& batch = kit.records.back();
    batch.Set("after_gap", false);
    batch.Set(flag.toStdString(), true);
    kit.End(OrderEnd::Cancelled);
    const std::optional<OrderReport> report = BuildOrderReport(kit.records, "З-9", kShiftEnd);
    QVERIFY(report.has_value());
    const QString text = Plain(OrderReportLines(*report, {"ОРМИК, ttyUSB0", "15.12.2026 21:00"}));
    // The deviation is worked out even without a verdict, and a zero is written with a plus sign.
    QVERIFY2(text.contains(QStringLiteral("1 | A | 12,00 | 12,000 | +0,000 | ") + words + "\n"),
             qPrintable(text));
  }

  void anUnknownOrderGivesNone() {
    // The records hold only the start of З-17, so asking for З-18 must give an empty optional and
    // not a report with empty rows. Lines cannot be used here, as it asks for З-17.
    QVERIFY(!BuildOrderReport({OrderStartRecord(1, kOrderStart)}, "З-18", kShiftEnd));
  }

  // A batch's ticket: what it was made for, its verdict, who ran the console, its unique id.
  void aTicket_data() {
    QTest::addColumn<bool>("inOrder");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("rows");
    // The record's unique id is the journal's stream and the sequence number joined by a colon, so
    // record 7 ends in ":7". The number in the order, 2 of 3, is a separate count.
    QTest::newRow("in an order") << true << "over"
                                 << ""
                                 << QStringList{"Заказ | З-17",
                                                "Заказчик | ООО «Ромашка»",
                                                "Продукт | Смесь А",
                                                "Лот | L-5",
                                                "Номер в заказе | 2 из 3",
                                                "Время | 15.12.2026 08:02:00",
                                                "Нетто | 12,100 кг",
                                                "Доза | 12,00 кг",
                                                "Допуск | ± 0,05 кг",
                                                "Вердикт | перевес",
                                                "Оператор | Иванов Пётр (ivanov)",
                                                "Номер записи | 0123456789abcdef0123456789abcdef:7",
                                                "Хеш SHA-256 | h7"};
    QTest::newRow("flagged") << true << ""
                             << "after_gap"
                             << QStringList{"Вердикт | нет: после перерыва",
                                            "Отметка | после перерыва"};
    // Outside an order the ticket still has the dose, which comes from the batch record itself.
    QTest::newRow("no order") << false << ""
                              << ""
                              << QStringList{"Заказ | вне заказа", "Нетто | 12,100 кг",
                                             "Доза | 12,00 кг"};
  }
  void aTicket() {
    QFETCH(bool, inOrder);
    QFETCH(QString, verdict);
    QFETCH(QString, flag);
    QFETCH(QStringList, rows);
    BatchTicket ticket;
    ticket.scaleName = "ОРМИК, ttyUSB0";
    ticket.stream = "0123456789abcdef0123456789abcdef";
    ticket.operatorName = "Иванов Пётр (ivanov)";
    ticket.madeAt = "15.12.2026 21:00";
    ticket.batch = OrderBatchRecord(7, kOrderStart + 2 * kMinute, 12.1, 2, verdict.toStdString(),
                                    flag.toStdString());
    // In an order the start record supplies the customer and the tolerance. Otherwise the batch is
    // replaced by one with the same number, time, net and dose but none of the order's fields, and
    // the verdict and flag of the row are not used.
    if (inOrder) {
      ticket.orderStart = OrderStartRecord(5, kOrderStart);
    } else {
      ticket.batch = Record(7, kOrderStart + 2 * kMinute, kind::kBatch,
                            {{"net_kg", 12.1},
                             {"dose", std::string("12,00")},
                             {"dose_kg", 12.0},
                             {"decimals", std::int64_t{3}}});
    }
    const QString text = Plain(BatchTicketLines(ticket));
    QVERIFY2(text.startsWith(QStringLiteral("Талон партии\nВесы: ОРМИК, ttyUSB0\n")),
             qPrintable(text));
    // Adding the line break means that a row must end where the expected text ends: "Вердикт |
    // перевес" with more words after it would not pass.
    for (const QString& row : rows) QVERIFY2(text.contains(row + "\n"), qPrintable(text));
    // The tolerance belongs to the order, so its row appears on a ticket exactly when the batch
    // was made in one, flagged or not.
    QCOMPARE(text.contains(QStringLiteral("Допуск")), inOrder);
    QVERIFY(text.contains(QStringLiteral("Оператор\n")));  // the signature
  }

  // A record from before the chain has no hash, and a journal without a stream numbers the
  // batch by its seq alone.
  void aTicketBeforeTheChain() {
    BatchTicket ticket;
    ticket.batch = Record(7, kOrderStart, kind::kBatch, {{"net_kg", 12.1}});
    // Record gives each record a hash, "h7" here, so it has to be taken away to get one from
    // before the chain.
    ticket.batch.hash.clear();
    const QString text = Plain(BatchTicketLines(ticket));
    // Neither the stream, the operator nor the dose is set. The id is then the bare number, and
    // the line break rules out anything after it; for the others the ticket says that there is no
    // data and does not drop the row.
    QVERIFY2(text.contains(QStringLiteral("Номер записи | 7\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Хеш SHA-256 | нет: запись сделана до начала цепочки")));
    QVERIFY(text.contains(QStringLiteral("Оператор | нет данных")));
    QVERIFY(text.contains(QStringLiteral("Доза | нет данных")));
  }
};

// No application object is made: the tests turn records into text and need neither an event loop
// nor a window. The moc file is included after it because the class with Q_OBJECT is defined in
// this source and not in a header.
QTEST_APPLESS_MAIN(TstOrderReport)
#include "tst_orderreport.moc"
