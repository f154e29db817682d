// The journal's tabs over a fixture journal: pages on demand, live rows, open episodes,
// the date filter.
#include <QBrush>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include "JournalFixture.h"
#include "JournalFormat.h"
#include "JournalModel.h"
#include "JournalStore.h"
#include "RecordText.h"
#include "ViewTestJournal.h"

using namespace ormik;
using Tab = JournalTab;

namespace {

using test::Append;
using test::Cell;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Makes a record of one kind with just the fields a test is about; the tabs must cope with those
// left out, such as a batch without a dose or an order. The offset is 0, so the record's own local
// time equals UTC.
JournalRecord Record(std::int64_t utcMs, const char* kind, std::vector<JournalField> fields) {
  JournalRecord r;
  r.at = {utcMs, 0};
  r.kind = kind;
  r.fields = std::move(fields);
  return r;
}

}  // namespace

// init() writes a new fixture journal before each test. Tests append what they need and call
// refresh(), which is how a model learns of records stored after it was made. Models within one
// test share a JournalReader, as the tabs of one panel do. Tests that need exact rows or sums of
// their own write a separate file in dir_.
class TstJournalModel : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString path_;
  test::ShiftFixture shift_ = test::DefaultShift();

 private slots:
  void init() {
    path_ = dir_.filePath(QStringLiteral("j%1.sqlite").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(test::WriteShiftJournal(path_, shift_));
  }

  void tabsHoldTheirKindsNewestFirst() {
    auto file = std::make_shared<JournalReader>(path_);
    JournalModel batches(Tab::Batches, file);
    JournalModel alarms(Tab::Alarms, file);
    JournalModel actions(Tab::Actions, file);
    QCOMPARE(batches.rowCount(), 30);  // 28 in the shift, one before, one after
    QCOMPARE(Cell(batches, 0, 1), QStringLiteral("10,000"));  // 20:10, the next shift's
    QCOMPARE(Cell(batches, 1, 1), QStringLiteral("12,020"));
    QCOMPARE(Cell(batches, 1, 3), QStringLiteral("12.00"));
    // Numbered within the day, next to the journal's own number: 07:50 was the first.
    QCOMPARE(Cell(batches, 0, 5), QStringLiteral("30"));
    QCOMPARE(Cell(batches, 29, 5), QStringLiteral("1"));
    // Column 6 is the record's own number in the journal. The 07:50 batch is the first record
    // written, so both of its numbers are 1.
    QCOMPARE(Cell(batches, 29, 6), QStringLiteral("1"));
    // Four ended episodes, each one row; their beginnings are not shown apart.
    QCOMPARE(alarms.rowCount(), 4);
    // Alarm 8 from 19:59 to 20:01. The tab shows the whole episode, 2 minutes, although just one
    // of them lies in the shift. Row 3 is the earliest alarm, 10:00 to 10:04.
    QCOMPARE(Cell(alarms, 0, 2), QStringLiteral("8"));
    QCOMPARE(Cell(alarms, 0, 4), QStringLiteral("0:02:00"));
    QCOMPARE(Cell(alarms, 3, 4), QStringLiteral("0:04:00"));
    QCOMPARE(Cell(alarms, 3, 3), QStringLiteral("Не открыта ВЫПУСКНАЯ заслонка"));
    // Пуск, dosing start, Обнулить refused, Доза written, Стоп, dosing stop, program start.
    QCOMPARE(actions.rowCount(), 7);
    // Row 0 is the stop of dosing with the run's own count and weight, 28 batches and 288.20 kg,
    // without the batches of 07:50 and 20:10. Стоп is row 1, Доза written row 2, and the program's
    // start, the oldest, is row 6.
    QCOMPARE(Cell(actions, 0, 1), QStringLiteral("Дозирование остановлено: партий 28, 288,200 кг"));
    QCOMPARE(Cell(actions, 2, 1), QStringLiteral("Доза: 10.00 → 1200"));
    QCOMPARE(
        Cell(actions, 6, 1),
        QStringLiteral("Программа запущена (версия 1.0, порт /dev/ttyUSB0, компьютер weigh-1)"));
    // Who: the full name and the login, in a column of its own.
    QCOMPARE(Cell(actions, 6, 2), QStringLiteral("Иванов Пётр Сергеевич (operator)"));
    QCOMPARE(Cell(actions, 1, 2), QStringLiteral("Петров Олег (petrov)"));
  }

  // The batches tab shows a batch's kilograms with the places of the controller's reply it
  // came from, thousands grouped; one made before they were kept shows three. The totals
  // line shows the most places among the batches it counts, read by the aggregate or
  // record by record (a text filter) alike.
  void batchWeightsShowTheirPlaces_data() {
    QTest::addColumn<QList<int>>("places");  // of the two batches; -1: none recorded
    QTest::addColumn<QStringList>("cells");  // net and sum of the newest batch
    QTest::addColumn<QString>("totals");
    QTest::addColumn<QString>("totalsOfDose");  // the filter "20,00": the newest alone
    // The space in the sums is a no-break one (U+00A0); a plain space here would not compare
    // equal. The sum after the newest batch is 1012.02 + 12.1 = 1024.12, which one place shortens
    // to 1024,1 with its thousands set apart.
    QTest::newRow("two places") << QList<int>{2, 2} << QStringList{"12,10", "1\u00a0024,12"}
                                << "Партий: 2, всего 22,10 кг"
                                << "Партий: 1, всего 12,10 кг";
    QTest::newRow("one place") << QList<int>{1, 1} << QStringList{"12,1", "1\u00a0024,1"}
                               << "Партий: 2, всего 22,1 кг"
                               << "Партий: 1, всего 12,1 кг";
    QTest::newRow("three places") << QList<int>{3, 3} << QStringList{"12,100", "1\u00a0024,120"}
                                  << "Партий: 2, всего 22,100 кг"
                                  << "Партий: 1, всего 12,100 кг";
    QTest::newRow("older records") << QList<int>{-1, -1} << QStringList{"12,100", "1\u00a0024,120"}
                                   << "Партий: 2, всего 22,100 кг"
                                   << "Партий: 1, всего 12,100 кг";
    // The places of a total are the largest among its batches, and a batch with none recorded
    // counts as three: max(3, 2) = 3 gives 22,100. With the text filter just the newer batch is
    // counted, so its own two places stay: 12,10.
    QTest::newRow("an older record before")
        << QList<int>{-1, 2} << QStringList{"12,10", "1\u00a0024,12"}
        << "Партий: 2, всего 22,100 кг"
        << "Партий: 1, всего 12,10 кг";
  }
  void batchWeightsShowTheirPlaces() {
    QFETCH(QList<int>, places);
    QFETCH(QStringList, cells);
    QFETCH(QString, totals);
    QFETCH(QString, totalsOfDose);
    const QString path =
        dir_.filePath(QStringLiteral("places-%1.sqlite").arg(QTest::currentDataTag()));
    std::vector<JournalRecord> batches = {Record(shift_.startMs + 60000, "batch",
                                                 {{"net_kg", 10.0},
                                                  {"sum_before_kg", 1002.02},
                                                  {"sum_after_kg", 1012.02},
                                                  {"dose", std::string("10,00")}}),
                                          Record(shift_.startMs + 120000, "batch",
                                                 {{"net_kg", 12.1},
                                                  {"sum_before_kg", 1012.02},
                                                  {"sum_after_kg", 1024.12},
                                                  {"dose", std::string("20,00")}})};
    for (int i = 0; i < 2; ++i) {
      // For -1 the field is not set at all, which is what a record from before the places were
      // kept looks like; a stored -1 would be a different case.
      if (places[i] >= 0) batches[std::size_t(i)].Set("decimals", std::int64_t{places[i]});
    }
    QVERIFY(Append(path, batches));
    auto file = std::make_shared<JournalReader>(path);
    JournalModel tab(Tab::Batches, file);
    QCOMPARE(tab.rowCount(), 2);
    QCOMPARE(Cell(tab, 0, 1), cells[0]);
    QCOMPARE(Cell(tab, 0, 2), cells[1]);
    // Bounds of 0 and 0 leave the range open. Without a filter the totals come from the aggregate;
    // with byText below the records are gone through one by one. Both ways must choose the places
    // by the same rule.
    const auto all = file->batchTotals(0, 0);
    QVERIFY2(all, qPrintable(file->error()));
    QCOMPARE(Q(BatchTotalsText(all->count, all->netKg, all->places)), totals);
    RecordFilter byText;
    byText.text = "20,00";
    const auto ofDose = file->batchTotals(0, 0, byText);
    QVERIFY2(ofDose, qPrintable(file->error()));
    QCOMPARE(Q(BatchTotalsText(ofDose->count, ofDose->netKg, ofDose->places)), totalsOfDose);
  }

  // A batch made for an order shows the order, product, lot, its number and its verdict,
  // red when out of tolerance; a batch of no order leaves those cells empty. A search finds
  // an order's batches by its lot.
  void batchesOfOrdersSayWhatTheyWereMadeFor() {
    const QString path = dir_.filePath(QStringLiteral("orders.sqlite"));
    JournalRecord over = Record(shift_.startMs + 60000, "batch",
                                {{"net_kg", 12.1},
                                 {"order", std::string("З-17")},
                                 {"product", std::string("Цемент М500")},
                                 {"lot", std::string("L-0103")},
                                 {"order_batch", std::int64_t{2}},
                                 {"order_batches", std::int64_t{3}},
                                 {"verdict", std::string("over")}});
    JournalRecord in = over;
    in.at.utcMs += 60000;
    in.Set("net_kg", 12.0);
    in.Set("order_batch", std::int64_t{3});
    in.Set("verdict", std::string("in"));
    // One component of a recipe run. It carries no order_batches, so its number shows as "1"
    // without "из", and component B with number 2 shows as "B: 2".
    JournalRecord component = Record(shift_.startMs + 180000, "batch",
                                     {{"net_kg", 35.5},
                                      {"order", std::string("Р-1")},
                                      {"product", std::string("Смесь")},
                                      {"lot", std::string("L-7")},
                                      {"order_batch", std::int64_t{1}},
                                      {"recipe_run", std::int64_t{1}},
                                      {"component_no", std::int64_t{2}},
                                      {"component", std::string("B")},
                                      {"verdict", std::string("under")}});
    JournalRecord plain = Record(shift_.startMs + 240000, "batch", {{"net_kg", 5.0}});
    QVERIFY(Append(path, {over, in, component, plain}));
    JournalModel tab(Tab::Batches, std::make_shared<JournalReader>(path));
    QCOMPARE(tab.rowCount(), 4);
    QStringList header;
    // The columns about orders begin at 7. The row() helper below stops at 12, the verdict, and so
    // leaves out the marks in column 13, which are covered here by the header check alone.
    for (int column = 7; column < tab.columnCount(); ++column) {
      header << tab.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QCOMPARE(header, (QStringList{"Заказ", "Продукт", "Лот", "№ в заказе", "Компонент", "Вердикт",
                                  "Отметки"}));
    const auto row = [&tab](int r) {
      QStringList cells;
      for (int column = 7; column < 13; ++column) cells << Cell(tab, r, column);
      return cells;
    };
    // Newest first.
    QCOMPARE(row(0), (QStringList{"", "", "", "", "", ""}));
    QCOMPARE(row(1), (QStringList{"Р-1", "Смесь", "L-7", "1", "B: 2", "недовес"}));
    QCOMPARE(row(2), (QStringList{"З-17", "Цемент М500", "L-0103", "3 из 3", "", "в допуске"}));
    QCOMPARE(row(3), (QStringList{"З-17", "Цемент М500", "L-0103", "2 из 3", "", "перевес"}));
    const auto red = [&tab](int r) {
      // A cell with no colour of its own gives an invalid QVariant, which turns into a default
      // QBrush. That one is black, so the cell counts as not red.
      return tab.data(tab.index(r, 12), Qt::ForegroundRole).value<QBrush>().color() ==
             QColor(255, 0, 0);
    };
    QVERIFY(red(1));
    QVERIFY(!red(2));
    QVERIFY(red(3));
    TabFilter byLot;
    byLot.text = "L-0103";
    tab.setFilter(byLot);
    QCOMPARE(tab.rowCount(), 2);
  }

  // The actions tab names who did each operator action; older records name nobody.
  void actionsShowWhoDidThem() {
    // The present time may lie before or after the fixture's shift. The new rows still come out on
    // top, since the tabs go by seq, which grows as records are appended, and not by time.
    const std::int64_t at = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(Append(path_, {Record(at, "port_switch",
                                  {{"from", std::string("/dev/ttyUSB0")},
                                   {"to", std::string("/dev/ttyUSB1")},
                                   {"user", std::string("ivanov")},
                                   {"full_name", std::string("Иванов Пётр")}}),
                           Record(at + 1, "alarm_ack",
                                  {{"code", std::int64_t{5}},
                                   {"text", std::string("Перегруз")},
                                   {"user", std::string("petrov")},
                                   {"full_name", std::string("")}})}));
    auto file = std::make_shared<JournalReader>(path_);
    JournalModel actions(Tab::Actions, file);
    QCOMPARE(actions.columnCount(), 3);
    QCOMPARE(actions.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Кто"));
    QCOMPARE(Cell(actions, 0, 1), QStringLiteral("Авария 5 квитирована: Перегруз"));
    // With an empty full name the login stands alone, without brackets. With both, as in the row
    // below it, the name comes first and the login follows in brackets.
    QCOMPARE(Cell(actions, 0, 2), QStringLiteral("petrov"));
    QCOMPARE(Cell(actions, 1, 1), QStringLiteral("Порт: /dev/ttyUSB0 → /dev/ttyUSB1"));
    QCOMPARE(Cell(actions, 1, 2), QStringLiteral("Иванов Пётр (ivanov)"));
    QCOMPARE(Cell(actions, 2, 2), QString());  // the fixture's records name nobody
  }

  void newRecordsComeInAtTheTopAndAnOpenEpisodeShowsAsSuch() {
    auto file = std::make_shared<JournalReader>(path_);
    JournalModel batches(Tab::Batches, file);
    JournalModel alarms(Tab::Alarms, file);
    const std::int64_t later = shift_.startMs + 13 * 3600 * 1000LL;
    QVERIFY(
        Append(path_, {Record(later, "batch", {{"net_kg", 9.5}, {"dose", std::string("10.00")}}),
                       Record(later + 1000, "alarm_begin",
                              {{"code", std::int64_t{10}}, {"text", std::string("ПЕРЕГРУЗКА")}})}));
    // Nothing tells the models of the append; they see it at refresh(). The alarm has a beginning
    // and no end yet, so it makes a fifth row, marked in red as still going on.
    batches.refresh();
    alarms.refresh();
    QCOMPARE(batches.rowCount(), 31);
    QCOMPARE(Cell(batches, 0, 1), QStringLiteral("9,500"));
    QCOMPARE(alarms.rowCount(), 5);
    QVERIFY(alarms.isOpenEpisode(0));
    QCOMPARE(Cell(alarms, 0, 1), QStringLiteral("идёт"));
    QCOMPARE(alarms.data(alarms.index(0, 1), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(255, 0, 0));

    // Its end replaces it.
    QVERIFY(Append(path_, {Record(later + 61000, "alarm",
                                  {{"code", std::int64_t{10}},
                                   {"text", std::string("ПЕРЕГРУЗКА")},
                                   {"begin", std::string("2026-12-15T18:00:01.000+00:00")},
                                   {"end", std::string("2026-12-15T18:01:01.000+00:00")},
                                   {"duration_s", 60.0},
                                   {"count", std::int64_t{120}}})}));
    // The end is a record of its own with a new seq, yet the row count stays 5: the model must
    // take out the open beginning as it adds the ended episode. Its 60 seconds show as 0:01:00.
    alarms.refresh();
    QCOMPARE(alarms.rowCount(), 5);
    QVERIFY(!alarms.isOpenEpisode(0));
    QCOMPARE(Cell(alarms, 0, 4), QStringLiteral("0:01:00"));

    // Reopened from the file: still one row per episode.
    JournalModel again(Tab::Alarms, file);
    QCOMPARE(again.rowCount(), 5);
  }

  // Аварии tells when each episode was acknowledged and by whom; one not acknowledged yet
  // gets its acknowledgement when it is stored.
  void alarmsShowWhenAndWhoAcknowledged() {
    auto file = std::make_shared<JournalReader>(path_);
    JournalModel alarms(Tab::Alarms, file);
    QCOMPARE(alarms.columnCount(), 8);
    QCOMPARE(alarms.headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Квитирована"));
    QCOMPARE(alarms.headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Кем"));
    const std::int64_t later = shift_.startMs + 13 * 3600 * 1000LL;
    // Built ahead and kept, so that the time expected in column 6 can be formatted from the same
    // value the journal was given. It is dated after both beginnings and names code 10.
    const JournalRecord ack = Record(later + 2000, "alarm_ack",
                                     {{"code", std::int64_t{10}},
                                      {"text", std::string("ПЕРЕГРУЗКА")},
                                      {"standing", true},
                                      {"user", std::string("petrov")},
                                      {"full_name", std::string("Петров Олег")}});
    QVERIFY(
        Append(path_, {Record(later + 1000, "alarm_begin",
                              {{"code", std::int64_t{10}}, {"text", std::string("ПЕРЕГРУЗКА")}}),
                       Record(later + 1500, "alarm_begin",
                              {{"code", std::int64_t{3}}, {"text", std::string("Не открыта")}})}));
    alarms.refresh();
    // Code 3 began later and so is row 0. The acknowledgement of code 10 must go past this newer
    // open episode to row 1, which shows that it is matched by code and not by nearness.
    QCOMPARE(Cell(alarms, 0, 2), QStringLiteral("3"));
    QCOMPARE(Cell(alarms, 1, 2), QStringLiteral("10"));
    QCOMPARE(Cell(alarms, 1, 6), QString());
    QVERIFY(Append(path_, {ack}));
    alarms.refresh();
    QCOMPARE(Cell(alarms, 1, 6), QString::fromStdString(DateTimeText(ack.at)));
    QCOMPARE(Cell(alarms, 1, 7), QStringLiteral("Петров Олег (petrov)"));
    // Code 3 was not acknowledged: an acknowledgement of another code is not its own.
    QCOMPARE(Cell(alarms, 0, 6), QString());
    QCOMPARE(Cell(alarms, 0, 7), QString());
  }

  void pagesAreReadAsTheViewAsksForThem() {
    std::vector<JournalRecord> many;
    for (int i = 0; i < 1000; ++i) {
      // Each batch is followed by a link record, which the batches tab does not show. A page must
      // therefore count batches and not seqs, or it would come back half full. The weight equals
      // i, so the newest row must read 999,000.
      many.push_back(
          Record(shift_.startMs + 13 * 3600 * 1000LL + i * 1000, "batch", {{"net_kg", double(i)}}));
      many.push_back(Record(shift_.startMs + 13 * 3600 * 1000LL + i * 1000 + 1, "link",
                            {{"text", std::string("x")}}));
    }
    QVERIFY(Append(path_, many));
    auto file = std::make_shared<JournalReader>(path_);
    JournalModel batches(Tab::Batches, file);
    QCOMPARE(batches.rowCount(), JournalModel::kPageSize);
    QCOMPARE(Cell(batches, 0, 1), QStringLiteral("999,000"));
    QVERIFY(batches.canFetchMore({}));
    int pages = 1;
    while (batches.canFetchMore({})) {
      // fetchMore() is what a Qt view calls when it is scrolled to the end. The loop stops after
      // the first page shorter than kPageSize: five full pages make 1000 rows, and the sixth
      // brings the last 30.
      batches.fetchMore({});
      ++pages;
    }
    QCOMPARE(pages, 6);  // 1030 rows in pages of 200: the sixth comes back short
    // The window holds the last kMaxRows of them, down to the oldest batch (07:50).
    QCOMPARE(batches.rowCount(), JournalModel::kMaxRows);
    QCOMPARE(Cell(batches, batches.rowCount() - 1, 1), QStringLiteral("10,000"));
    QCOMPARE(batches.row(batches.rowCount() - 1).at.utcMs, shift_.startMs - 10 * 60 * 1000LL);
    // The older rows have pushed newer ones out of the window, so the model must know that there
    // is something to read upwards again.
    QVERIFY(batches.canFetchNewer());
    // In order, no row twice.
    for (int i = 1; i < batches.rowCount(); ++i) {
      QVERIFY(batches.row(i).seq < batches.row(i - 1).seq);
    }
  }

  void dateFilterShowsOnlyItsDays() {
    // 26 hours after 08:00 is 10:00 of the next day: 31 batches in all, 30 on the shift's day and
    // one on the day after.
    std::vector<JournalRecord> dayAfter = {
        Record(shift_.startMs + 26 * 3600 * 1000LL, "batch", {{"net_kg", 1.0}})};
    QVERIFY(Append(path_, dayAfter));
    auto file = std::make_shared<JournalReader>(path_);
    JournalModel batches(Tab::Batches, file);
    QCOMPARE(batches.rowCount(), 31);
    const QDate day = QDateTime::fromMSecsSinceEpoch(shift_.startMs).date();
    batches.setDays(day, day);
    QCOMPARE(batches.rowCount(), 30);
    batches.setDays(day.addDays(1), day.addDays(1));
    QCOMPARE(batches.rowCount(), 1);
    QCOMPARE(Cell(batches, 0, 1), QStringLiteral("1,000"));
    batches.setDays(day.addDays(5), day.addDays(6));
    QCOMPARE(batches.rowCount(), 0);
    batches.setDays({}, {});
    QCOMPARE(batches.rowCount(), 31);
  }

  void aMissingFileShowsNothingUntilItAppears() {
    const QString later = dir_.filePath(QStringLiteral("later.sqlite"));
    auto file = std::make_shared<JournalReader>(later);
    JournalModel batches(Tab::Batches, file);
    QCOMPARE(batches.rowCount(), 0);
    // This must be false while there is no file, or a view would go on asking for rows that cannot
    // come.
    QVERIFY(!batches.canFetchMore({}));
    QVERIFY(test::WriteShiftJournal(later, shift_));
    // The model and its reader were made before the file was; refresh() must open it now, without
    // either of them being made anew.
    batches.refresh();
    QCOMPARE(batches.rowCount(), 30);
  }
};

// The Q_OBJECT class is defined in this source file and not in a header, so moc's output has to be
// included after it, or the test would not link.
QTEST_MAIN(TstJournalModel)
#include "tst_journalmodel.moc"
