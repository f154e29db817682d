// The journal tabs' filters and the batches' totals on the fixture shift (JournalFixture.h):
// the reader reads only what a filter keeps, the tabs show it with their day numbers and
// say when nothing is left, and the totals count everything the filter selects.
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include "JournalFixture.h"
#include "JournalModel.h"
#include "JournalPanel.h"
#include "JournalStore.h"
#include "RecordText.h"
#include "ViewTestJournal.h"

using namespace ormik;
using Tab = JournalTab;

namespace {

using test::Append;
using test::Cell;

// Offsets in hours are added to shift_.startMs (08:00): 12 hours give the shift's end at 20:00,
// and 13 hours give 21:00, which is after the fixture's last batch at 20:10 but still on the same
// day. The day numbers expected below depend on that.
constexpr std::int64_t kHourMs = 3600 * 1000LL;

std::vector<std::string> Kinds(const QStringList& names) {
  std::vector<std::string> kinds;
  for (const QString& name : names) kinds.push_back(name.toStdString());
  return kinds;
}

// Code 0 stands for no alarm code and leaves filter.alarmCode as it was constructed, so a data row
// can ask for any code with a plain int. An empty text narrows nothing: the "no filter" row
// expects all 30 batches from Filter(0, QString()).
RecordFilter Filter(int code, const QString& text) {
  RecordFilter filter;
  if (code != 0) filter.alarmCode = code;
  filter.text = text.toStdString();
  return filter;
}

std::vector<std::int64_t> Seqs(const std::vector<JournalRecord>& records) {
  std::vector<std::int64_t> seqs;
  for (const JournalRecord& r : records) seqs.push_back(r.seq);
  return seqs;
}

// A batch to append after the fixture's own. It takes the shift's UTC offset, so that 21:00 of the
// shift is recorded as local 21:00. No decimals field is set, so its weight is shown with three
// places: 12.5 becomes "12,500".
JournalRecord Batch(std::int64_t utcMs, double net, const char* dose) {
  JournalRecord r;
  r.at = {utcMs, test::DefaultShift().offsetS};
  r.kind = "batch";
  r.fields = {{"net_kg", net}, {"dose", std::string(dose)}};
  return r;
}

}  // namespace

// Qt Test calls init() before each test function and before each row of a data-driven one, so a
// test may append to path_ without changing the sums another expects. Tests that need a different
// journal write it under a name of its own in dir_. shift_ gives the times from which appended
// records are placed.
class TstJournalFilter : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString path_;
  int journals_ = 0;
  test::ShiftFixture shift_ = test::DefaultShift();

 private slots:
  void init() {
    path_ = dir_.filePath(QStringLiteral("j%1.sqlite").arg(++journals_));
    QVERIFY(test::WriteShiftJournal(path_, shift_));
  }

  // Read back going down (a tab's pages) and going up (new records): the same records.
  void readerKeepsWhatTheFilterKeeps_data() {
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("no filter") << QStringList{"batch"} << 0 << QString() << 30;
    QTest::newRow("a field's text: Доза 12.00") << QStringList{"batch"} << 0 << "12.00" << 4;
    // The search runs over the text as shown, not only over the stored values: 12.10 kg is stored
    // as a number, and it is its shown form that reads "12,100 кг".
    QTest::newRow("the shown text, decimal comma") << QStringList{"batch"} << 0 << "12,100 кг" << 1;
    // Two episodes of alarm 3, each stored as a beginning and an end: 2 x 2 = 4. The alarms tab
    // shows one row for such a pair, but the reader returns both records.
    QTest::newRow("alarm code: beginnings and ends")
        << QStringList{"alarm_begin", "alarm"} << 3 << QString() << 4;
    QTest::newRow("Cyrillic in another case")
        << QStringList{"alarm"} << 0 << "выпускная ЗАСЛОНКА" << 2;
    QTest::newRow("code and text that exclude each other")
        << QStringList{"alarm"} << 3 << "приеме" << 0;
    QTest::newRow("a kind's own words: Пуск and Пуск дозирования")
        << QStringList{"command", "dosing_start", "refused"} << 0 << "пуск" << 2;
    QTest::newRow("a text no record holds") << QStringList{"batch"} << 0 << "нет такого" << 0;
  }
  void readerKeepsWhatTheFilterKeeps() {
    QFETCH(QStringList, kinds);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, count);
    JournalReader reader(path_);
    // INT64_MAX as the upper bound starts at the newest record, and 0 as the lower bound sets no
    // floor. The limit of 1000 is far above what the fixture holds, so neither read is cut short
    // and both must return the whole selection.
    const auto down = reader.pageBefore(Kinds(kinds), INT64_MAX, 0, 1000, Filter(code, text));
    const auto up = reader.after(Kinds(kinds), 0, 1000, Filter(code, text));
    QVERIFY2(down && up, qPrintable(reader.error()));
    QCOMPARE(static_cast<int>(down->size()), count);
    std::vector<std::int64_t> upSeqs = Seqs(*up);
    std::reverse(upSeqs.begin(), upSeqs.end());
    QCOMPARE(Seqs(*down), upSeqs);
    for (const JournalRecord& r : *down) {
      if (code != 0) QCOMPARE(r.Number("code").value_or(0), double(code));
    }
    // A page holds the newest `limit` of them, however many the text passed over.
    if (count > 1) {
      // With limit 1 the two directions meet opposite ends: going down gives the newest match,
      // down->front(), and going up gives the oldest, down->back(). Rows expecting fewer than two
      // matches are left out, as the ends would be one record or there would be no front() to
      // take.
      const auto page = reader.pageBefore(Kinds(kinds), INT64_MAX, 0, 1, Filter(code, text));
      QVERIFY(page);
      QCOMPARE(Seqs(*page), std::vector<std::int64_t>{down->front().seq});
      const auto first = reader.after(Kinds(kinds), 0, 1, Filter(code, text));
      QVERIFY(first);
      QCOMPARE(Seqs(*first), std::vector<std::int64_t>{down->back().seq});
    }
  }

  // Over the seqs of the days chosen, not over the rows a tab holds.
  void totalsCountWhatTheFilterSelects_data() {
    QTest::addColumn<bool>("shiftOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    // 10.00 + 240.12 + 48.08 + 10.00 = 308.20. The 24 batches are six rounds of 10.02 + 9.98 +
    // 10.05 + 9.97 = 40.02, which makes 240.12.
    QTest::newRow("every batch") << false << QString() << "Партий: 30, всего 308,200 кг";
    QTest::newRow("the shift's hours") << true << QString() << "Партий: 28, всего 288,200 кг";
    QTest::newRow("a text") << false << "12.00"
                            << "Партий: 4, всего 48,080 кг";
    QTest::newRow("a text in the shift's hours") << true << "10.00"
                                                 << "Партий: 24, всего 240,120 кг";
    QTest::newRow("nothing selected") << false << "нет такого"
                                      << "Партий: 0, всего 0,000 кг";
  }
  void totalsCountWhatTheFilterSelects() {
    QFETCH(bool, shiftOnly);
    QFETCH(QString, text);
    QFETCH(QString, line);
    JournalReader reader(path_);
    std::int64_t minSeq = 0;
    std::int64_t beforeSeq = 0;
    if (shiftOnly) {
      // The hours are turned into seqs: the first record from 08:00 on opens the range, and the
      // first from 20:00 on closes it without belonging to it. That leaves out the batches of
      // 07:50 and 20:10.
      minSeq = reader.firstSeqFrom(shift_.startMs).value_or(-1);
      beforeSeq = reader.firstSeqFrom(shift_.startMs + 12 * kHourMs).value_or(-1);
    }
    const auto totals = reader.batchTotals(minSeq, beforeSeq, Filter(0, text));
    QVERIFY2(totals, qPrintable(reader.error()));
    QCOMPARE(QString::fromStdString(BatchTotalsText(totals->count, totals->netKg, totals->places)),
             line);
  }

  void tabsShowTheFilteredRows_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("column");  // the rows' cells in `shown`, newest first
    QTest::addColumn<int>("shown");
    // The day's numbers stay those of the unfiltered tab: 07:50 was the first batch.
    QTest::newRow("batches at Доза 12.00, numbered in their day")
        << int(Tab::Batches) << QString() << 0 << "12.00" << QStringList{"29", "28", "27", "26"}
        << 5;
    QTest::newRow("alarms of code 8")
        << int(Tab::Alarms) << QString() << 8 << QString() << QStringList{"8", "8"} << 2;
    QTest::newRow("ended alarms found by text")
        << int(Tab::Alarms) << "alarm" << 0 << "Выпускная" << QStringList{"3", "3"} << 2;
    QTest::newRow("alarms not ended: none in the shift")
        << int(Tab::Alarms) << "alarm_begin" << 0 << QString() << QStringList{} << 2;
    QTest::newRow("commands") << int(Tab::Actions) << "command" << 0 << QString()
                              << QStringList{"Команда «Стоп»", "Команда «Пуск»"} << 1;
    QTest::newRow("actions by text")
        << int(Tab::Actions) << QString() << 0 << "обнулить"
        << QStringList{"«Обнулить» не выполнено: идёт дозирование"} << 1;
    QTest::newRow("batches: a text none has")
        << int(Tab::Batches) << QString() << 0 << "zzz" << QStringList{} << 1;
  }
  void tabsShowTheFilteredRows() {
    QFETCH(int, tab);
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QStringList, column);
    QFETCH(int, shown);
    JournalModel model(static_cast<Tab>(tab), std::make_shared<JournalReader>(path_));
    TabFilter filter;
    filter.kind = kind.toStdString();
    if (code != 0) filter.alarmCode = code;
    filter.text = text.toStdString();
    model.setFilter(filter);
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) cells << Cell(model, row, shown);
    QCOMPARE(cells, column);
    QCOMPARE(model.emptyText(),
             column.isEmpty() ? QStringLiteral("Нет записей по этому фильтру") : QString());
    // Back to no filter: every row again.
    model.setFilter({});
    QVERIFY(model.rowCount() > column.size());
    QVERIFY(model.emptyText().isEmpty());
  }

  // A search looks back only so far on one page read (the tabs read on the GUI thread):
  // an older match is not walked to; the tab says so, and a range of days finds it.
  void aSearchLooksBackOnlySoFar() {
    // The match is appended first and so has the lowest seq of the new batches. The loop then adds
    // kSearchedRowsAtMost + 1 more (note the <=), which puts it out of reach of one search going
    // down from the newest. They lie a day later, one millisecond apart, so that a range of one
    // day can separate them from it.
    const std::int64_t old = shift_.startMs + 13 * kHourMs;
    std::vector<JournalRecord> records{Batch(old, 77.125, "77.00")};
    for (int i = 0; i <= JournalReader::kSearchedRowsAtMost; ++i) {
      records.push_back(Batch(old + 24 * kHourMs + i, 10.0, "10.00"));
    }
    QVERIFY(Append(path_, records));
    JournalReader reader(path_);
    // An empty page alone would read as "no such batch"; searchCut() is what tells that the search
    // stopped before it reached the oldest record.
    const auto cut = reader.pageBefore({"batch"}, INT64_MAX, 0, 10, Filter(0, "77,125"));
    QVERIFY(cut);
    QVERIFY(cut->empty());
    QVERIFY(reader.searchCut());
    JournalModel model(Tab::Batches, std::make_shared<JournalReader>(path_));
    TabFilter filter;
    filter.text = "77,125";
    model.setFilter(filter);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.emptyText().startsWith(QStringLiteral("Среди последних 20")));
    // Within the day it was dosed: found.
    const QDate day = QDateTime::fromMSecsSinceEpoch(old).date();
    // The filter stays set while the days change. This day holds just the fixture's 30 batches and
    // the old one, so the search gets to it well within its limit.
    model.setDays(day, day);
    QCOMPARE(model.rowCount(), 1);
    // The newest batches match "10,000" (10.0 kg with three places), so the page fills at once.
    // searchCut() speaks of the last read: it was true before this one and must be false after it.
    QVERIFY(!reader.pageBefore({"batch"}, INT64_MAX, 0, 10, Filter(0, "10,000"))->empty());
    QVERIFY(!reader.searchCut());
  }

  // Only the beginnings of episodes that have not ended: the standing one.
  void aStandingAlarmIsTheOnlyBeginningShown() {
    // A journal of its own, with alarm 3 beginning at 21:00 and not ending. The four earlier
    // episodes have alarm_begin records too; the model must pass over these and keep one row.
    test::ShiftFixture standing = shift_;
    standing.standingAlarmFromMs = shift_.startMs + 13 * kHourMs;
    const QString path = dir_.filePath(QStringLiteral("standing.sqlite"));
    QVERIFY(test::WriteShiftJournal(path, standing));
    JournalModel alarms(Tab::Alarms, std::make_shared<JournalReader>(path));
    TabFilter filter;
    filter.kind = "alarm_begin";
    alarms.setFilter(filter);
    QCOMPARE(alarms.rowCount(), 1);
    QVERIFY(alarms.isOpenEpisode(0));
    QCOMPARE(Cell(alarms, 0, 1), QStringLiteral("идёт"));
  }

  // New records the filter keeps come in at the top, numbered counting those it does not.
  void newRecordsAreFilteredAsTheyComeIn() {
    JournalModel batches(Tab::Batches, std::make_shared<JournalReader>(path_));
    TabFilter filter;
    filter.text = "12.00";
    batches.setFilter(filter);
    QCOMPARE(batches.rowCount(), 4);
    // 21:00 and 21:01 of the fixture's day, which already has 30 batches, so the new ones are its
    // numbers 31 and 32. The filter drops the first, yet the second still shows 32, above the
    // 17:20 batch with 29.
    const std::int64_t later = shift_.startMs + 13 * kHourMs;
    QVERIFY(Append(path_, {Batch(later, 10.0, "10.00"), Batch(later + 60000, 12.5, "12.00")}));
    batches.refresh();
    QCOMPARE(batches.rowCount(), 5);
    QCOMPARE(Cell(batches, 0, 1), QStringLiteral("12,500"));
    QCOMPARE(Cell(batches, 0, 5), QStringLiteral("32"));
    QCOMPARE(Cell(batches, 1, 5), QStringLiteral("29"));
  }

  // The window's export says where it saved, or why it could not, in a box that does not
  // hold the event loop.
  void anExportSaysWhereItSaved_data() {
    QTest::addColumn<bool>("writable");
    QTest::newRow("saved") << true;
    QTest::newRow("a folder that does not exist") << false;
  }
  void anExportSaysWhereItSaved() {
    QFETCH(bool, writable);
    JournalPanel panel(std::make_shared<JournalReader>(path_));
    panel.show();
    const QString out = writable ? dir_.filePath(QStringLiteral("batches.csv"))
                                 : dir_.filePath(QStringLiteral("no/such/folder/batches.csv"));
    // Empty means that the export has not ended yet. A failed export ends too, with ok false, so
    // the wait below works for both data rows.
    std::optional<ExportResult> done;
    connect(&panel, &JournalPanel::exportDone, this, [&done](const ExportResult& r) { done = r; });
    ExportRequest request;
    request.kind = ExportKind::Batches;
    request.from = QDate(2000, 1, 1);
    request.to = QDate(2100, 1, 1);
    panel.exportTo(request, out);
    QTRY_VERIFY(done.has_value());
    QCOMPARE(done->ok, writable);
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = panel.findChild<QMessageBox*>()) != nullptr && box->isVisible());
    if (writable) {
      QCOMPARE(box->text(),
               QStringLiteral("Сохранено строк: 30\nФайл: %1").arg(QDir::toNativeSeparators(out)));
      QVERIFY(QFile::exists(out));
    } else {
      QCOMPARE(box->icon(), QMessageBox::Warning);
      QVERIFY(!box->text().isEmpty());
    }
    box->accept();
  }

  void panelFiltersSaysWhenEmptyAndTotals() {
    JournalPanel panel(std::make_shared<JournalReader>(path_));
    panel.resize(900, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    BatchTotalsLine& totals = panel.batchTotals();
    // The totals line is read in the background, so its text is waited for with QTRY_COMPARE,
    // while the rows and the empty note are checked at once.
    QTRY_COMPARE(totals.text(), QStringLiteral("Партий: 30, всего 308,200 кг"));
    // isHidden() asks for the note's own flag. isVisible() would also be false whenever the note's
    // tab is not the one on top, and so would prove nothing.
    QVERIFY(panel.emptyNote(Tab::Batches).isHidden());

    QLineEdit& search = panel.filterBar(Tab::Batches).search();
    QTest::keyClicks(&search, QStringLiteral("12.00"));
    QTest::keyClick(&search, Qt::Key_Return);
    QCOMPARE(panel.model(Tab::Batches).rowCount(), 4);
    QTRY_COMPARE(totals.text(), QStringLiteral("Партий: 4, всего 48,080 кг"));

    // Stored later: the totals add the new batches the filter keeps.
    const std::int64_t later = shift_.startMs + 13 * kHourMs;
    // 12.5 kg at Доза 12.00 is kept and 9.0 kg at 10.00 is not: 48.08 + 12.50 = 60.58, five
    // batches.
    QVERIFY(Append(path_, {Batch(later, 12.5, "12.00"), Batch(later + 1000, 9.0, "10.00")}));
    panel.refresh();
    QTRY_COMPARE(totals.text(), QStringLiteral("Партий: 5, всего 60,580 кг"));

    search.clear();
    QTest::keyClicks(&search, QStringLiteral("zzz"));
    QTest::keyClick(&search, Qt::Key_Return);
    QCOMPARE(panel.model(Tab::Batches).rowCount(), 0);
    QVERIFY(!panel.emptyNote(Tab::Batches).isHidden());
    QCOMPARE(panel.emptyNote(Tab::Batches).text(), QStringLiteral("Нет записей по этому фильтру"));
    QTRY_COMPARE(totals.text(), QStringLiteral("Партий: 0, всего 0,000 кг"));

    // The alarms tab: a code chosen with its text.
    QComboBox* codes = panel.filterBar(Tab::Alarms).codes();
    QVERIFY(codes);
    QCOMPARE(codes->count(), 12);
    QCOMPARE(codes->itemText(3), QStringLiteral("3: Не открыта ВЫПУСКНАЯ заслонка"));
    codes->setCurrentIndex(8);
    QCOMPARE(panel.model(Tab::Alarms).rowCount(), 2);
    QVERIFY(panel.emptyNote(Tab::Alarms).isHidden());
    // A null pointer, not an empty list: the batches' bar has no choice of codes, so a caller must
    // test codes() before using it.
    QVERIFY(panel.filterBar(Tab::Batches).codes() == nullptr);
    // A tab's kinds are the tab's own.
    QComboBox& kinds = panel.filterBar(Tab::Actions).kinds();
    QCOMPARE(kinds.itemText(0), QStringLiteral("Все"));
    QCOMPARE(kinds.findText(QStringLiteral("Партия")), -1);
    kinds.setCurrentIndex(kinds.findText(QStringLiteral("Запись параметра")));
    QCOMPARE(panel.model(Tab::Actions).rowCount(), 1);
  }

  // A new journal's first commit: the tabs with nothing to show say there are no records
  // yet, not that there is no journal, although the tab whose turn came first opened the
  // reader they share.
  void aNewJournalsFirstCommitLeavesNoTabSayingThereIsNone() {
    const QString later = dir_.filePath(QStringLiteral("first-commit.sqlite"));
    JournalPanel panel(std::make_shared<JournalReader>(later));
    panel.resize(900, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QString none = QStringLiteral("Журнала пока нет: записей нет");
    for (const Tab tab : {Tab::Batches, Tab::Alarms, Tab::Actions}) {
      QCOMPARE(panel.emptyNote(tab).text(), none);
    }
    {
      // The block ends the store's life before the panel reads, so the refresh meets a journal
      // whose first commit is done and which this writer no longer holds.
      JournalStore store(later, QStringLiteral("first commit"));
      QVERIFY(store.Open().ok);
      JournalRecord start;
      start.at = {QDateTime::currentMSecsSinceEpoch(), 0};
      start.kind = kind::kProgramStart;
      std::vector<JournalRecord> records{start};
      JournalFault fault;
      QVERIFY2(store.Append(records, fault), qPrintable(fault.detail));
    }
    panel.refresh();
    QCOMPARE(panel.model(Tab::Actions).rowCount(), 1);
    QVERIFY(panel.emptyNote(Tab::Actions).isHidden());
    // The program's start is a record of the actions tab, so these two stay empty, but their text
    // must change from "no journal" to "no records yet".
    for (const Tab tab : {Tab::Batches, Tab::Alarms}) {
      QCOMPARE(panel.emptyNote(tab).text(), QStringLiteral("Записей пока нет"));
    }
  }
};

QTEST_MAIN(TstJournalFilter)
#include "tst_journalfilter.moc"
