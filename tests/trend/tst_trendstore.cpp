// The trend's seconds in the journal file: schema step 2 on an existing version-1 journal,
// stored by the writer's thread in batches, pruned beyond the kept time.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "FakePlatform.h"
#include "JournalReader.h"
#include "JournalSchema.h"
#include "JournalStore.h"
#include "JournalWriter.h"

using namespace ormik;
using ormik::fakes::FakeClock;
using ormik::fakes::FakeWallClock;

namespace {

constexpr std::int64_t kStart = 1765774800000;

// Its values can be worked out from s and kg when read back: second 3 with 1.5 kg has minimum 0.5,
// maximum 2.5, a sum of 103 and no dosing, since 3 is odd.
TrendSample Second(int s, double kg) {
  TrendSample t;
  t.utcMs = kStart + s * 1000LL;
  t.min = kg - 1;
  t.max = kg + 1;
  t.last = kg;
  t.sum = 100.0 + s;
  t.hasSum = true;
  t.dosing = s % 2 == 0;
  return t;
}

struct Row {
  qint64 utcMs;
  // Kept as QVariant because NULL must stay distinct from 0: a link-down second has no weight, not
  // a weight of 0.
  QVariant last;
  QVariant sum;
  int dosing;
  int linkUp;
};

std::vector<Row> ReadSamples(const QString& path) {
  std::vector<Row> rows;
  {
    // The inner block ends before removeDatabase() is called, as no QSqlDatabase or QSqlQuery may
    // still use the connection by then. If the file cannot be opened the rows stay empty and the
    // callers' size checks fail.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rd"));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      QSqlQuery q(db);
      q.exec(
          QStringLiteral("SELECT utc_ms, last, sum, dosing, link_up FROM samples ORDER BY utc_ms"));
      while (q.next()) {
        rows.push_back({q.value(0).toLongLong(), q.value(1), q.value(2), q.value(3).toInt(),
                        q.value(4).toInt()});
      }
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("rd"));
  return rows;
}

}  // namespace

class TstTrendStore : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString Path() const { return dir_.filePath(QStringLiteral("journal.sqlite")); }

 private slots:
  // QTest calls this after each test. The directory is shared by all of them, so without it a test
  // would open the journal that the one before it left behind.
  void cleanup() { QFile::remove(Path()); }

  void versionOneJournalGainsTheSamplesAndKeepsItsRecords() {
    {
      // A journal as the first version wrote it, with one record.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
      db.setDatabaseName(Path());
      QVERIFY(db.open());
      QSqlQuery q(db);
      QVERIFY(
          q.exec(QStringLiteral("CREATE TABLE records (seq INTEGER PRIMARY KEY, utc_ms "
                                "INTEGER NOT NULL, utc_offset_s INTEGER NOT NULL, kind "
                                "TEXT NOT NULL, fields TEXT NOT NULL)")));
      QVERIFY(
          q.exec(QStringLiteral("CREATE TABLE publish_state (consumer TEXT PRIMARY KEY, "
                                "acked_seq INTEGER NOT NULL DEFAULT 0)")));
      QVERIFY(
          q.exec(QStringLiteral("INSERT INTO records VALUES (1, 1000, 10800, "
                                "'program_stop', '{}')")));
      // SQLite keeps this number for the application and starts it at 0; setting 1 marks the file
      // as a version-1 journal, which has no samples table yet.
      QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    JournalStore store(Path());
    const JournalOpened opened = store.Open();
    QVERIFY(opened.ok);
    QCOMPARE(opened.lastSeq, 1);
    JournalFault fault;
    // The limit of 0 lies before the sample's time, so nothing is pruned here.
    QVERIFY(store.AppendSamples({Second(0, 5.0)}, 0, fault));
    store.Close();
    QCOMPARE(ReadSamples(Path()).size(), std::size_t(1));
    const auto records = ormik::test::ReadJournal(Path());
    QCOMPARE(records.size(), std::size_t(1));
    QCOMPARE(records[0].kind, QStringLiteral("program_stop"));
  }

  void writerStoresSecondsInBatchesAndAllOnStop() {
    FakeClock steady;
    FakeWallClock clock(steady);
    JournalWriter::Settings settings;
    // 26 seconds in tens make two full batches and leave six over, which must be in the file once
    // Stop() returns; the rows are read only after it.
    settings.sampleBatch = 10;
    JournalWriter writer(std::make_unique<JournalStore>(Path(), QStringLiteral("w")), Path(), clock,
                         settings);
    QVERIFY(writer.Start().ok);
    for (int s = 0; s < 25; ++s) writer.AppendSample(Second(s, s * 0.5));
    TrendSample down;
    down.utcMs = kStart + 25000;
    down.hasWeight = false;
    down.linkUp = false;
    writer.AppendSample(down);
    QCOMPARE(writer.Stop(), std::size_t(0));
    const auto rows = ReadSamples(Path());
    QCOMPARE(rows.size(), std::size_t(26));
    // Rows come back in time order from second 0, so the index is the second: row 3 has 3 * 0.5 =
    // 1.5 kg.
    QCOMPARE(rows[3].utcMs, kStart + 3000);
    QCOMPARE(rows[3].last.toDouble(), 1.5);
    QCOMPARE(rows[3].sum.toDouble(), 103.0);
    QCOMPARE(rows[3].dosing, 0);
    QCOMPARE(rows[4].dosing, 1);
    QVERIFY(rows[25].last.isNull());  // no weight in a link-down second
    QCOMPARE(rows[25].linkUp, 0);
  }

  void secondsOlderThanTheKeptTimeArePruned() {
    JournalStore store(Path());
    QVERIFY(store.Open().ok);
    JournalFault fault;
    constexpr std::int64_t kHour = 3600 * 1000;
    TrendSample old = Second(0, 1.0);
    TrendSample edge = Second(0, 2.0);
    edge.utcMs = kStart + 1 * kHour;
    TrendSample recent = Second(0, 3.0);
    recent.utcMs = kStart + 73 * kHour;
    QVERIFY(store.AppendSamples({old, edge}, 0, fault));
    // The limit is 73 h - 72 h = 1 h after kStart, the very time of edge: old lies below it and
    // goes, edge is equal to it and stays.
    QVERIFY(store.AppendSamples({recent}, recent.utcMs - 72 * kHour, fault));
    store.Close();
    const auto rows = ReadSamples(Path());
    QCOMPARE(rows.size(), std::size_t(2));  // exactly 72 h old is kept
    QCOMPARE(rows[0].utcMs, edge.utcMs);
    QCOMPARE(rows[1].utcMs, recent.utcMs);
  }
};

// The SQL drivers are plugins and need a QCoreApplication, which this macro creates and
// QTEST_APPLESS_MAIN does not.
QTEST_GUILESS_MAIN(TstTrendStore)
#include "tst_trendstore.moc"
