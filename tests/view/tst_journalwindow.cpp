// The journal's tabs hold a bounded window of rows over weeks of running, in simulated
// time: a week of records (one every 2 s) made up on demand by a fake journal, refreshed
// as the writer would commit them; pages scrolled far away dropped and read again.
#include <QTest>
#include <algorithm>

#include "JournalModel.h"
#include "JournalRowSource.h"

using namespace ormik;
using Tab = JournalTab;

namespace {

constexpr qint64 kStart = 1765774800000;  // 2026-12-15 05:00 UTC
constexpr qint64 kRecordEveryMs = 2000;
constexpr qint64 kWeekRecords = 7 * 24 * 3600 * 1000LL / kRecordEveryMs;

// Record n of the made-up journal: mostly batches, actions between them, an alarm episode
// (beginning, end) every 20 records, and every 997th beginning never ended (a program stop
// cut it short).
QString KindOf(qint64 n) {
  switch (n % 20) {
    case 14:
      return QStringLiteral("link");
    case 15:
      return QStringLiteral("command");
    case 16:
      return QStringLiteral("alarm_begin");
    case 17:
      return n % 997 < 20 ? QStringLiteral("program_start") : QStringLiteral("alarm");
    case 19:
      return QStringLiteral("param_write");
    default:
      return QStringLiteral("batch");
  }
}

bool Among(const std::vector<std::string>& kinds, qint64 n) {
  return std::find(kinds.begin(), kinds.end(), KindOf(n).toStdString()) != kinds.end();
}

class FakeJournal : public JournalRowSource {
 public:
  bool open() override { return true; }
  bool isOpen() const override { return true; }
  std::optional<std::vector<JournalRecord>> pageBefore(const std::vector<std::string>& kinds,
                                                       std::int64_t beforeSeq, std::int64_t minSeq,
                                                       int limit, const RecordFilter&) override {
    std::vector<JournalRecord> rows;
    for (qint64 n = std::min<qint64>(beforeSeq - 1, head); n >= std::max<qint64>(minSeq, 1); --n) {
      if (static_cast<int>(rows.size()) == limit) break;
      if (Among(kinds, n)) rows.push_back(Row(n));
    }
    read += rows.size();
    return rows;
  }
  std::optional<std::vector<JournalRecord>> after(const std::vector<std::string>& kinds,
                                                  std::int64_t afterSeq, int limit,
                                                  const RecordFilter&) override {
    std::vector<JournalRecord> rows;
    for (qint64 n = afterSeq + 1; n <= head && static_cast<int>(rows.size()) < limit; ++n) {
      if (Among(kinds, n)) rows.push_back(Row(n));
    }
    read += rows.size();
    return rows;
  }
  std::optional<std::int64_t> firstSeqFrom(std::int64_t fromMs) override {
    const qint64 n = (fromMs - kStart + kRecordEveryMs - 1) / kRecordEveryMs;
    return std::clamp<qint64>(n, 1, head + 1);
  }
  std::optional<std::int64_t> lastSeq() override { return head; }
  std::optional<std::int64_t> lastSeqOf(const std::string& kind) override {
    for (qint64 n = head; n >= 1; --n) {
      if (KindOf(n).toStdString() == kind) return n;
    }
    return 0;
  }
  std::optional<std::int64_t> countBefore(const std::string& kind, std::int64_t fromMs,
                                          std::int64_t toMs, std::int64_t beforeSeq) override {
    qint64 count = 0;
    for (qint64 n = std::min<qint64>(beforeSeq - 1, head); n >= 1; --n) {
      const qint64 at = kStart + n * kRecordEveryMs;
      if (at < fromMs) break;
      if (at <= toMs && KindOf(n).toStdString() == kind) ++count;
    }
    return count;
  }
  // The made-up journal is read unfiltered: the filters are tested on a real journal.
  std::optional<std::int64_t> countBetween(const std::string& kind, std::int64_t afterSeq,
                                           std::int64_t beforeSeq) override {
    qint64 count = 0;
    for (qint64 n = afterSeq + 1; n < std::min<qint64>(beforeSeq, head + 1); ++n) {
      if (KindOf(n).toStdString() == kind) ++count;
    }
    return count;
  }

  // An end names its beginning, the record before it (unless `namesBeginnings` is off, as in
  // journals written before ends named them).
  JournalRecord Row(qint64 n) const {
    JournalRecord row;
    row.seq = n;
    row.at = {kStart + n * kRecordEveryMs, 0};
    row.kind = KindOf(n).toStdString();
    row.Set("net_kg", static_cast<double>(n % 100) / 10.0);
    row.Set("code", std::int64_t{3});
    row.Set("text", std::string("Не открыта ВЫПУСКНАЯ заслонка"));
    if (row.kind == "alarm" && namesBeginnings) row.Set("begin_seq", std::int64_t{n - 1});
    return row;
  }

  bool namesBeginnings = true;
  qint64 head = 0;  // the newest record stored so far
  std::size_t read = 0;
};

std::vector<qint64> Seqs(const JournalModel& m) {
  std::vector<qint64> seqs;
  for (int i = 0; i < m.rowCount(); ++i) seqs.push_back(m.row(i).seq);
  return seqs;
}

// A made-up journal whose newest record begins an alarm episode.
std::shared_ptr<FakeJournal> EndingOnABeginning(bool named) {
  auto journal = std::make_shared<FakeJournal>();
  journal->namesBeginnings = named;
  journal->head = 20 * 5000 + 16;
  return journal;
}

// What a tab shows from record `from` down, worked out from the made-up journal itself:
// every record of its kinds, less the beginnings of episodes whose end follows them.
std::vector<qint64> Expected(Tab tab, qint64 from, int rows) {
  const QStringList kinds =
      tab == Tab::Batches ? QStringList{QStringLiteral("batch")}
      : tab == Tab::Alarms
          ? QStringList{QStringLiteral("alarm"), QStringLiteral("alarm_begin")}
          : QStringList{QStringLiteral("link"), QStringLiteral("command"),
                        QStringLiteral("param_write"), QStringLiteral("program_start")};
  std::vector<qint64> seqs;
  QString newerKind;  // the kind of the next newer record of the tab's kinds
  for (qint64 n = from; n >= 1 && static_cast<int>(seqs.size()) < rows; --n) {
    const QString kind = KindOf(n);
    if (!kinds.contains(kind)) continue;
    const bool ended = kind == QLatin1String("alarm_begin") && newerKind == QLatin1String("alarm");
    if (!ended) seqs.push_back(n);
    newerKind = kind;
  }
  return seqs;
}

// What a tab shows from the newest record down, read afresh.
std::vector<qint64> FreshRows(const std::shared_ptr<FakeJournal>& journal, Tab tab, int rows) {
  return Expected(tab, journal->head, rows);
}

}  // namespace

class TstJournalWindow : public QObject {
  Q_OBJECT

 private slots:
  void aWeekOfRecordsStaysWithinTheWindow_data() {
    QTest::addColumn<Tab>("tab");
    QTest::newRow("Партии") << Tab::Batches;
    QTest::newRow("Аварии") << Tab::Alarms;
    QTest::newRow("Действия и события") << Tab::Actions;
  }

  void aWeekOfRecordsStaysWithinTheWindow() {
    QFETCH(Tab, tab);
    auto journal = std::make_shared<FakeJournal>();
    journal->head = 1000;
    JournalModel model(tab, journal);
    int most = 0;
    // The writer commits every 10 s: five records at a time.
    for (qint64 head = journal->head; head < kWeekRecords; head = journal->head) {
      journal->head = head + 5;
      model.refresh();
      most = std::max(most, model.rowCount());
      // Once a simulated day the operator scrolls far back, and returns to the top.
      if (head % 43200 == 0) {
        for (int i = 0; i < 60 && model.canFetchMore({}); ++i) model.fetchMore({});
        QVERIFY(model.rowCount() <= JournalModel::kMaxRows);
        QVERIFY(model.canFetchNewer());
        model.setFollowing(false);
        journal->head += 5;
        model.refresh();  // stored meanwhile: read when the view is back at the top
        while (model.canFetchNewer()) model.fetchNewer();
        model.setFollowing(true);
        QCOMPARE(model.row(0).seq, FreshRows(journal, tab, 1).front());
      }
      if (head % 1800 != 0) continue;
      QVERIFY(model.rowCount() <= JournalModel::kMaxRows);
      const std::vector<qint64> rows = Seqs(model);
      QVERIFY(std::is_sorted(rows.rbegin(), rows.rend()));
      QVERIFY(std::adjacent_find(rows.begin(), rows.end()) == rows.end());
    }
    QVERIFY(most <= JournalModel::kMaxRows);
    QCOMPARE(model.rowCount(), JournalModel::kMaxRows);
    // What it holds at the end is exactly the newest rows of its kind, paired as read afresh.
    QCOMPARE(Seqs(model), FreshRows(journal, tab, JournalModel::kMaxRows));
  }

  void farPagesAreDroppedAndReadAgain_data() {
    QTest::addColumn<Tab>("tab");
    QTest::newRow("Партии") << Tab::Batches;
    QTest::newRow("Аварии") << Tab::Alarms;
    QTest::newRow("Действия и события") << Tab::Actions;
  }

  void farPagesAreDroppedAndReadAgain() {
    QFETCH(Tab, tab);
    auto journal = std::make_shared<FakeJournal>();
    journal->head = 200000;
    JournalModel model(tab, journal);
    const std::vector<qint64> newest = Seqs(model);
    QVERIFY(!model.canFetchNewer());
    // Fifty pages down: the newest are dropped as the older come in.
    for (int i = 0; i < 50; ++i) {
      model.fetchMore({});
      QVERIFY(model.rowCount() <= JournalModel::kMaxRows);
    }
    QVERIFY(model.canFetchNewer());
    QVERIFY(model.row(0).seq < newest.back());
    const std::vector<qint64> far = Seqs(model);
    QVERIFY(std::is_sorted(far.rbegin(), far.rend()));
    // No record is skipped at a page's edge: the window's rows are what a fresh read of
    // the same depth holds at that place.
    QCOMPARE(far, Expected(tab, far.front(), static_cast<int>(far.size())));
    QVERIFY(static_cast<int>(far.size()) >= JournalModel::kMaxRows - JournalModel::kPageSize);

    // Each batch has its number within its (UTC) day, counted afresh at midnight.
    if (tab == Tab::Batches) {
      for (int i = 0; i < model.rowCount(); i += 97) {
        const qint64 seq = model.row(i).seq;
        const qint64 dayStart = (kStart + seq * kRecordEveryMs) / 86400000 * 86400000;
        int number = 0;
        for (qint64 n = seq; n >= 1 && kStart + n * kRecordEveryMs >= dayStart; --n) {
          if (KindOf(n) == QLatin1String("batch")) ++number;
        }
        QCOMPARE(model.row(i).numberInDay, number);
      }
    }

    // Back up: the newer pages are read again, the oldest dropped, up to the newest row.
    int pages = 0;
    while (model.canFetchNewer()) {
      QVERIFY(model.fetchNewer() > 0);
      QVERIFY(model.rowCount() <= JournalModel::kMaxRows);
      ++pages;
    }
    QVERIFY(pages >= 40);  // the rows below the window, a page at a time
    const std::vector<qint64> back = Seqs(model);
    QCOMPARE(back, FreshRows(journal, tab, static_cast<int>(back.size())));
    QCOMPARE(back.front(), newest.front());
  }

  // At the top, the end of the episode shown as open takes its place, one row for one
  // episode, whether the end names its beginning or (an older journal's) names none.
  void anEndTakesTheOpenEpisodesPlace_data() { anOpenEpisodeIsOpenOnlyAtTheTop_data(); }
  void anEndTakesTheOpenEpisodesPlace() {
    QFETCH(bool, named);
    const auto journal = EndingOnABeginning(named);
    JournalModel alarms(Tab::Alarms, journal);
    const int rows = alarms.rowCount();
    QVERIFY(alarms.isOpenEpisode(0));
    const qint64 begun = alarms.row(0).seq;
    journal->head += 1;
    alarms.refresh();
    QCOMPARE(alarms.rowCount(), rows);
    QCOMPARE(alarms.row(0).seq, journal->head);
    QCOMPARE(QString::fromStdString(alarms.row(0).kind), QStringLiteral("alarm"));
    QVERIFY(!alarms.isOpenEpisode(0));
    for (int i = 0; i < alarms.rowCount(); ++i) QVERIFY(alarms.row(i).seq != begun);
  }

  void anOpenEpisodeIsOpenOnlyAtTheTop_data() {
    QTest::addColumn<bool>("named");
    QTest::newRow("ends name their beginnings") << true;
    QTest::newRow("ends of older journals name none") << false;
  }
  void anOpenEpisodeIsOpenOnlyAtTheTop() {
    QFETCH(bool, named);
    const auto journal = EndingOnABeginning(named);
    JournalModel alarms(Tab::Alarms, journal);
    QCOMPARE(QString::fromStdString(alarms.row(0).kind), QStringLiteral("alarm_begin"));
    QVERIFY(alarms.isOpenEpisode(0));
    for (int i = 0; i < 10; ++i) alarms.fetchMore({});
    QVERIFY(alarms.canFetchNewer());
    for (int i = 0; i < alarms.rowCount(); ++i) QVERIFY(!alarms.isOpenEpisode(i));
    // It ends while the view is away; back at the top the finished episode stands there.
    journal->head += 1;
    alarms.setFollowing(false);
    alarms.refresh();
    while (alarms.canFetchNewer()) alarms.fetchNewer();
    QCOMPARE(alarms.row(0).seq, journal->head);
    QCOMPARE(QString::fromStdString(alarms.row(0).kind), QStringLiteral("alarm"));
    QVERIFY(alarms.row(1).kind == "alarm");
  }
};

QTEST_GUILESS_MAIN(TstJournalWindow)
#include "tst_journalwindow.moc"
