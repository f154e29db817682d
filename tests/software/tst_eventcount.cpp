// The event counter as the journal keeps it: each change of how the scale weighs or doses
// gets the count after it as it is stored, the count goes on across restarts (a new open
// of the file), a journal kept before the counter starts from its number of such records,
// and it never goes back below what the file holds.
#include <QTemporaryDir>
#include <QtTest>

#include "JournalKinds.h"
#include "JournalReader.h"
#include "JournalStore.h"
#include "OlderJournal.h"
#include "StoredJournal.h"

using namespace ormik;

namespace {

JournalRecord Record(const char* kind, std::vector<JournalField> fields = {}) {
  JournalRecord r;
  r.at = {1797292800000, 3 * 3600};
  r.kind = kind;
  r.fields = std::move(fields);
  return r;
}

JournalRecord CommandRecord(const char* command) {
  return Record(kind::kCommand, {{"command", std::string(command)}});
}

// Appends in one transaction; the counts the records got, -1 for none.
QList<qint64> Store(JournalStore& store, std::vector<JournalRecord> records) {
  JournalFault fault;
  if (!store.Append(records, fault)) return {-2};
  QList<qint64> counts;
  for (const JournalRecord& r : records) counts << r.Integer("event_count").value_or(-1);
  return counts;
}

}  // namespace

class TstEventCount : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  QString Path() const {
    return dir_.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentTestFunction()));
  }

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void countedAsStoredAndAcrossRestarts() {
    const QString path = Path();
    {
      JournalStore store(path, "count-1", "");
      QVERIFY(store.Open().ok);
      QCOMPARE(store.eventCount(), 0);
      const QList<qint64> counts =
          Store(store, {Record(kind::kParamWrite, {{"param", std::string("dose")}}),
                        CommandRecord("start"), CommandRecord("zero_total"), CommandRecord("zero"),
                        Record(kind::kPortSwitch), Record(kind::kBatch),
                        Record(kind::kSoftwareChanged), Record(kind::kProgramStop)});
      QCOMPARE(counts, QList<qint64>({1, -1, 2, -1, 3, -1, 4, -1}));
    }
    {
      JournalStore store(path, "count-2", "");
      const JournalOpened opened = store.Open();
      QVERIFY(opened.ok);
      QCOMPARE(opened.eventCount, 4);
      QCOMPARE(Store(store, {Record(kind::kProgramStart), Record(kind::kParamWrite)}),
               QList<qint64>({-1, 5}));
    }
    JournalReader reader(path, "count-reader");
    QCOMPARE(reader.eventCount(), std::optional<std::int64_t>(5));
    // As of a record: what a paper covering records up to it prints.
    QCOMPARE(reader.eventCount(4), std::optional<std::int64_t>(2));
    QCOMPARE(reader.eventCount(6), std::optional<std::int64_t>(3));
    // The count is in the record, so the chain covers it.
    const auto rows = test::ReadJournal(path, "count-rows");
    QCOMPARE(rows[2].fields.value("event_count").toInt(), 2);
  }

  // An older journal: its records of such changes counted, then counted on from there.
  void anOlderJournalStartsFromItsRecords() {
    const QString path = Path();
    QVERIFY(test::OlderJournal(
        path, {"1, 1, 0, 'program_start', '{\"version\":\"0.9.0\"}'",
               "2, 2, 0, 'param_write', '{\"param\":\"dose\"}'",
               "3, 3, 0, 'command', '{\"command\":\"zero_total\"}'",
               "4, 4, 0, 'command', '{\"command\":\"start\"}'", "5, 5, 0, 'port_switch', '{}'",
               "6, 6, 0, 'program_stop', '{}'"}));
    JournalReader reader(path, "older-reader");
    QCOMPARE(reader.eventCount(), std::optional<std::int64_t>(3));
    JournalStore store(path, "older-2", "");
    QCOMPARE(store.Open().eventCount, 3);
    QCOMPARE(Store(store, {CommandRecord("zero_total")}), QList<qint64>({4}));
  }

  // Records taken out of a file (outside the program) never take the counter back: the
  // highest count stored stands.
  void neverGoesBack() {
    const QString path = Path();
    QVERIFY(test::OlderJournal(path, {"1, 1, 0, 'param_write', '{\"event_count\":41}'",
                                      "2, 2, 0, 'param_write', '{\"event_count\":\"42\"}'"}));
    JournalStore store(path, "back-2", "");
    QCOMPARE(store.Open().eventCount, 41);  // a text is no count
    QCOMPARE(Store(store, {Record(kind::kParamWrite)}), QList<qint64>({42}));
  }
};

QTEST_GUILESS_MAIN(TstEventCount)
#include "tst_eventcount.moc"
