// The journal file: schema, migration, sequence numbers, damaged files, a second console.
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "JournalSchema.h"
#include "JournalStore.h"

using namespace ormik;

namespace {

// Runs the journal store against real SQLite files in a temporary folder. A typical test appends
// records through one store, lets it go, and then looks at the result from outside: either a new
// store reports at Open what it found, or a plain Reader connection queries the file. Sequence
// numbers count from 1 in a fresh file, so the expected numbers follow from a record's place in
// the lists the test appended. Tests share the folder and mostly one file name, so they depend on
// the cleanup between them and on a store being destroyed before the next one takes over its
// journal.
JournalRecord Record(const std::string& kind, std::int64_t utcMs,
                     std::vector<JournalField> fields = {}) {
  JournalRecord record;
  record.at = {utcMs, 3 * 3600};
  record.kind = kind;
  record.fields = std::move(fields);
  return record;
}

// A second connection that reads the file as any tool would.
class Reader {
 public:
  // The connection name is fixed, so one Reader must be gone before another is made: Qt drops an
  // existing connection when its name is added again.
  explicit Reader(const QString& path) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db_.setDatabaseName(path);
    db_.open();
  }
  ~Reader() {
    db_.close();
    // The member has to let go of the connection before removeDatabase, or Qt warns that it is
    // still in use. The queries made in Column are local and already gone by then.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
  }
  // Gives the first column of each row. A statement that fails is logged and yields an empty list,
  // so in a test it shows up as a failed comparison, with the SQL error in the output.
  QVariantList Column(const QString& sql) {
    QSqlQuery query(db_);
    QVariantList values;
    if (!query.exec(sql)) {
      qWarning() << query.lastError().text();
      return values;
    }
    while (query.next()) values << query.value(0);
    return values;
  }
  // Without rows the result is an invalid QVariant, which toInt() turns into 0 and toString() into
  // an empty string.
  QVariant One(const QString& sql) {
    const QVariantList values = Column(sql);
    return values.isEmpty() ? QVariant() : values.first();
  }
  QSqlDatabase& db() { return db_; }

 private:
  QSqlDatabase db_;
};

}  // namespace

// Qt Test calls the private slots as tests in the order they are declared, with init and cleanup
// around each run. A slot with a matching _data slot runs once per row, and each row gets its own
// cleanup.
class TstJournalStore : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // The default name is what lets two stores in one test meet on the same file; pass another name
  // for a separate one.
  QString Path(const QString& name = QStringLiteral("journal-ttyUSB0.sqlite")) {
    return dir_.filePath(name);
  }

 private slots:
  void init() { QVERIFY(dir_.isValid()); }
  // Removes the journal together with whatever lies beside it, such as lock files, set-aside
  // copies and links, so that the next test starts without history. It runs after a failed test
  // too. Subfolders are not entered: sub/folder and ro stay until the temporary folder goes.
  void cleanup() {
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
      QFile::remove(dir_.filePath(name));
  }

  void aNewJournalHasTheSchemaAndTheDurabilitySettings() {
    // Neither sub nor folder exists yet, and SQLite does not create folders, so Open has to make
    // them.
    JournalStore store(Path(QStringLiteral("sub/folder/j.sqlite")));
    const JournalOpened opened = store.Open();
    QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
    QVERIFY(!opened.uncleanEnd.has_value());
    QCOMPARE(opened.lastSeq, 0);
    QVERIFY(opened.setAsidePath.isEmpty());
    // Reads while the store still holds the file open, which write-ahead logging permits. The wal
    // mode is kept in the file itself, so this connection sees what the store set.
    Reader reader(Path(QStringLiteral("sub/folder/j.sqlite")));
    QCOMPARE(reader.One(QStringLiteral("PRAGMA user_version")).toInt(), kJournalSchemaVersion);
    QCOMPARE(reader.One(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The list is exact, so a new table must be added here. SQLite's own tables would show as
    // well: an AUTOINCREMENT column, for one, would bring in sqlite_sequence.
    const QVariantList tables = reader.Column(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QCOMPARE(tables, (QVariantList{QStringLiteral("journal_meta"), QStringLiteral("publish_state"),
                                   QStringLiteral("records"), QStringLiteral("samples")}));
    // The journal's stream: random, its own.
    QVERIFY(reader.One(QStringLiteral("SELECT value FROM journal_meta WHERE key = 'stream'"))
                .toString()
                .contains(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))));
    // Automatic indexes would be listed too, so a UNIQUE constraint on records would break this
    // comparison just as a new named index would.
    const QVariantList indexes =
        reader.Column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                     "tbl_name = 'records' ORDER BY name"));
    QCOMPARE(indexes,
             (QVariantList{QStringLiteral("records_kind_seq"), QStringLiteral("records_kind_time"),
                           QStringLiteral("records_time")}));
    const QVariantList columns =
        reader.Column(QStringLiteral("SELECT name FROM pragma_table_info('records') ORDER BY cid"));
    QCOMPARE(columns, (QVariantList{"seq", "utc_ms", "utc_offset_s", "kind", "fields", "hash"}));
  }

  void synchronousIsFullOnTheWritingConnection() {
    JournalStore store(Path(), QStringLiteral("probe"));
    QVERIFY(store.Open().ok);
    // Borrows the store's own connection by name; false means it is not opened here if it was
    // closed. The synchronous setting belongs to a connection and is not stored in the file, so a
    // Reader would report its own value and prove nothing.
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("probe"), false));
    QVERIFY(query.exec(QStringLiteral("PRAGMA synchronous")) && query.next());
    QCOMPARE(query.value(0).toInt(), 2);  // FULL
  }

  void recordsGetSequenceNumbersWithoutGapsAcrossBatchesAndRuns() {
    {
      // The inner scope ends the first run: destroying the store frees the journal for the one
      // opened below.
      JournalStore store(Path());
      QVERIFY(store.Open().ok);
      std::vector<JournalRecord> first{Record("program_start", 1000), Record("batch", 2000)};
      JournalFault fault;
      // Append takes the batch by reference and fills in the seq of each record, which is how the
      // caller learns the numbers.
      QVERIFY(store.Append(first, fault));
      QCOMPARE(first[0].seq, 1);
      QCOMPARE(first[1].seq, 2);
      std::vector<JournalRecord> second{Record("link", 3000)};
      QVERIFY(store.Append(second, fault));
      QCOMPARE(second[0].seq, 3);
    }
    JournalStore again(Path());
    const JournalOpened opened = again.Open();
    QVERIFY(opened.ok);
    // Numbering goes on from the file and not from a counter in memory: the last stored number is
    // 3, so the next record gets 4.
    QCOMPARE(opened.lastSeq, 3);
    std::vector<JournalRecord> third{Record("program_stop", 4000)};
    JournalFault fault;
    QVERIFY(again.Append(third, fault));
    QCOMPARE(third[0].seq, 4);
    again.Close();
    Reader reader(Path());
    QCOMPARE(reader.Column(QStringLiteral("SELECT seq FROM records ORDER BY seq")),
             (QVariantList{1, 2, 3, 4}));
  }

  void anAlarmIsStoredNamingItsBeginningAcrossBatchesAndRuns() {
    // The end record carries just the code. Append has to find the open beginning with that code
    // and add its number as begin_seq.
    const auto alarm = [](std::int64_t code) {
      return Record("alarm", 9000, {{"code", code}, {"ended_by", std::string("reply")}});
    };
    const auto begin = [](std::int64_t code) {
      return Record("alarm_begin", 5000, {{"code", code}});
    };
    JournalFault fault;
    {
      JournalStore store(Path());
      QVERIFY(store.Open().ok);
      // The numbers are 1 for the start, 2 for the beginning of code 3 and 3 for that of code 5.
      // The end of code 5 in the next batch must therefore name 3, while code 3 stays open past
      // this run.
      std::vector<JournalRecord> first{Record("program_start", 1000), begin(3), begin(5)};
      QVERIFY(store.Append(first, fault));
      std::vector<JournalRecord> second{alarm(5), Record("batch", 6000)};
      QVERIFY(store.Append(second, fault));
      // begin_seq is added to the caller's record as well as to the stored one.
      QCOMPARE(second[0].Integer("begin_seq"), std::optional<std::int64_t>(3));
    }
    // The next run (after a kill) closes what the last one left open: code 3, seq 2.
    JournalStore again(Path());
    QVERIFY(again.Open().ok);
    std::vector<JournalRecord> third{alarm(3), alarm(5)};
    QVERIFY(again.Append(third, fault));
    QCOMPARE(third[0].Integer("begin_seq"), std::optional<std::int64_t>(2));
    QVERIFY(!third[1].Find("begin_seq"));  // nothing of code 5 was open
    again.Close();
    Reader reader(Path());
    QStringList named;
    // An alarm without begin_seq would give NULL; coalesce turns it into a dash, so the unnamed
    // alarm keeps a visible place in the list.
    for (const QVariant& v : reader.Column(QStringLiteral(
             "SELECT coalesce(json_extract(fields, '$.begin_seq'), '-') FROM records "
             "WHERE kind = 'alarm' ORDER BY seq"))) {
      named << v.toString();
    }
    QCOMPARE(named, (QStringList{"3", "2", "-"}));
  }

  void fieldsAreStoredAsJsonInTheirOrderWithLocaleFreeNumbers() {
    JournalStore store(Path());
    QVERIFY(store.Open().ok);
    // Each field covers one case of the encoding: 12.0 must keep its fraction and not become 12,
    // the dose text keeps its leading spaces and comma, an empty value becomes null, and quotes
    // and line breaks are escaped while Cyrillic letters stay as they are.
    std::vector<JournalRecord> records{Record("batch", 1765774805100,
                                              {{"net_kg", 4.25},
                                               {"total_t", 12.0},
                                               {"dose", std::string("    4,000")},
                                               {"after_gap", false},
                                               {"count", std::int64_t{-7}},
                                               {"none", JournalValue{}},
                                               {"text", std::string("Авария \"1\";\n")}})};
    JournalFault fault;
    QVERIFY(store.Append(records, fault));
    store.Close();
    Reader reader(Path());
    // The journal's first record ends with the file's stream id.
    const QString stream =
        reader.One(QStringLiteral("SELECT value FROM journal_meta WHERE key = 'stream'"))
            .toString();
    // The length is checked separately because the expected text below is built from this value:
    // if it were empty in both places, the comparison would still pass.
    QCOMPARE(stream.size(), 32);
    QCOMPARE(reader.One(QStringLiteral("SELECT fields FROM records")).toString(),
             QStringLiteral("{\"net_kg\":4.25,\"total_t\":12.0,\"dose\":\"    4,000\","
                            "\"after_gap\":false,\"count\":-7,\"none\":null,"
                            "\"text\":\"Авария \\\"1\\\";\\n\",\"stream\":\"%1\"}")
                 .arg(stream));
    // Milliseconds since 1970 do not fit into 32 bits, hence toLongLong.
    QCOMPARE(reader.One(QStringLiteral("SELECT utc_ms FROM records")).toLongLong(),
             1765774805100LL);
    QCOMPARE(reader.One(QStringLiteral("SELECT utc_offset_s FROM records")).toInt(), 10800);
  }

  void recordsCannotBeChangedOrDeleted() {
    JournalStore store(Path());
    QVERIFY(store.Open().ok);
    std::vector<JournalRecord> records{Record("batch", 1000)};
    JournalFault fault;
    QVERIFY(store.Append(records, fault));
    store.Close();
    Reader reader(Path());
    // The statements run on a plain connection with the store closed, so the refusal must come
    // from the database itself and holds for other tools as well. The query is declared after the
    // reader and so is destroyed before the connection is removed.
    QSqlQuery query(reader.db());
    QVERIFY(!query.exec(QStringLiteral("UPDATE records SET kind = 'x'")));
    QVERIFY(!query.exec(QStringLiteral("DELETE FROM records")));
    QCOMPARE(reader.One(QStringLiteral("SELECT kind FROM records")).toString(),
             QStringLiteral("batch"));
  }

  void anUncleanEndIsTheLastRecordWhenItIsNoCleanStop_data() {
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("unclean");
    QTest::newRow("empty journal") << QStringList{} << false;
    QTest::newRow("clean stop") << QStringList{"program_start", "batch", "program_stop"} << false;
    QTest::newRow("ends with a batch") << QStringList{"program_start", "batch"} << true;
    // A clean stop earlier in the file does not count: here program_stop is followed by a new
    // start, and the end is unclean.
    QTest::newRow("ends with a start") << QStringList{"program_stop", "program_start"} << true;
  }
  void anUncleanEndIsTheLastRecordWhenItIsNoCleanStop() {
    QFETCH(QStringList, kinds);
    QFETCH(bool, unclean);
    {
      JournalStore store(Path());
      QVERIFY(store.Open().ok);
      std::vector<JournalRecord> records;
      for (int i = 0; i < kinds.size(); ++i) {
        // Times follow the position, so the expected values can be worked out from the count: for
        // a start and a batch, the last record is seq 2 at 2000 ms.
        records.push_back(Record(kinds[i].toStdString(), 1000 * (i + 1)));
      }
      JournalFault fault;
      // With no kinds nothing is appended, yet Open has already made the file. That row therefore
      // tests an existing journal without records.
      if (!records.empty()) QVERIFY(store.Append(records, fault));
    }
    JournalStore store(Path());
    const JournalOpened opened = store.Open();
    QVERIFY(opened.ok);
    QCOMPARE(opened.uncleanEnd.has_value(), unclean);
    if (unclean) {
      QCOMPARE(opened.uncleanEnd->lastSeq, kinds.size());
      QCOMPARE(opened.uncleanEnd->lastAt.utcMs, 1000LL * kinds.size());
      QCOMPARE(opened.uncleanEnd->lastAt.utcOffsetS, 3 * 3600);
    }
  }

  void migrationBringsAnOlderFileUpAndRefusesANewerOne() {
    {
      // Version 0: a database made by anything else before the journal's first version.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
      db.setDatabaseName(Path());
      QVERIFY(db.open());
      // SQLite reports user_version 0 for a file in which it was never set, so a new database
      // passes for the oldest version.
      QCOMPARE(JournalSchemaVersion(db), 0);
      QString error;
      QVERIFY2(MigrateJournalSchema(db, &error) == Migration::Done, qPrintable(error));
      QCOMPARE(JournalSchemaVersion(db), kJournalSchemaVersion);
      QVERIFY(MigrateJournalSchema(db, &error) == Migration::Done);  // a second run changes nothing
      // Pretends that a later program wrote the file. Migration must then refuse and name the
      // version it found, and the store below must fail on the same file.
      QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99"));
      QCOMPARE(int(MigrateJournalSchema(db, &error)), int(Migration::Newer));
      QVERIFY(error.contains(QLatin1String("99")));
      db.close();
    }
    // Stands outside the block because the db handle must be destroyed before its connection can
    // be removed.
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    JournalStore store(Path());
    const JournalOpened opened = store.Open();
    QVERIFY(!opened.ok);
    QCOMPARE(opened.fault.problem, JournalProblem::NewerVersion);
    QVERIFY(opened.setAsidePath.isEmpty());  // a newer program's file is left as it is
    QVERIFY(QFile::exists(Path()));
  }

  // A database in name only (its header, then noise): a journal damaged beyond reading.
  // A file without the header is no journal and is left alone (tst_journalfiles).
  void aFileThatIsNotADatabaseIsSetAsideAndAFreshJournalBegun() {
    QFile garbage(Path());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // The text has 15 characters; a length of 16 takes in the literal's closing zero byte, which
    // belongs to the SQLite header. Without it the file would not count as a database in name.
    const QByteArray noise = QByteArray("SQLite format 3", 16) +
                             QByteArray("this is a shopping list, not a journal\n").repeated(200);
    garbage.write(noise);
    garbage.close();

    JournalStore store(Path());
    const JournalOpened opened = store.Open();
    QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
    QVERIFY(opened.setAsidePath.startsWith(Path() + QStringLiteral(".damaged-")));
    // The reason is compared word for word, so a change to the Russian wording in the store needs
    // the same change here.
    QCOMPARE(opened.setAsideReason, QStringLiteral("не является базой данных"));
    QFile aside(opened.setAsidePath);
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), noise);  // moved, not changed or deleted
    std::vector<JournalRecord> records{Record("program_start", 1000)};
    JournalFault fault;
    QVERIFY(store.Append(records, fault));
    QCOMPARE(records[0].seq, 1);
  }

  void aFileThatFailsQuickCheckIsSetAsideToo() {
    {
      JournalStore store(Path());
      QVERIFY(store.Open().ok);
      // 2000 records with 100 characters of text each make at least 200,000 bytes, about 49 pages
      // of 4096, well above the 10 required below.
      std::vector<JournalRecord> records;
      for (int i = 0; i < 2000; ++i) {
        records.push_back(Record("batch", i, {{"text", std::string(100, 'x')}}));
      }
      JournalFault fault;
      QVERIFY(store.Append(records, fault));
    }
    {
      // Fold the log into the file, then scribble over an index page in its middle.
      Reader reader(Path());
      // Without this, records could still sit in the separate log, leaving the main file too small
      // to damage and the log's copies of pages in use instead of the damaged ones.
      reader.One(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile file(Path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    QVERIFY(pages > 10);
    // Starts at the third page and hits every third one after it. The first page, with the file
    // header, stays whole, so the file still passes for a database and the damage lies deeper.
    for (qint64 page = 2; page < pages; page += 3) {
      // On a leaf page the 8 bytes skipped are the page header and the cell pointers follow, two
      // bytes each. The fill makes each overwritten pointer 0x5A5A, or 23130, which lies outside a
      // 4096-byte page.
      file.seek(page * 4096 + 8);
      file.write(QByteArray(64, '\x5A'));
    }
    file.close();

    JournalStore store(Path());
    const JournalOpened opened = store.Open();
    QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
    QVERIFY(!opened.setAsidePath.isEmpty());
    QVERIFY(QFile::exists(opened.setAsidePath));
    QCOMPARE(opened.lastSeq, 0);
  }

  void asideNamesNeverOverwriteAnEarlierOne() {
    for (int round = 0; round < 2; ++round) {
      // From the second round on, WriteOnly empties the fresh journal that the round before left
      // under this name.
      QFile garbage(Path());
      QVERIFY(garbage.open(QIODevice::WriteOnly));
      // The round number at the end makes the two damaged files differ.
      garbage.write(QByteArray("SQLite format 3", 16) + QByteArray(5000, 'G') +
                    QByteArray::number(round));
      garbage.close();
      JournalStore store(Path());
      QVERIFY(store.Open().ok);
      store.Close();
    }
    const QStringList aside =
        QDir(dir_.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    // Both rounds may fall within the same second and get the same time stamp; the optional number
    // at the end of the pattern allows for that. The closing $ leaves out names with anything
    // further attached.
    QCOMPARE(
        aside.filter(QRegularExpression(QStringLiteral("damaged-\\d{8}-\\d{6}(-\\d+)?$"))).size(),
        2);
  }

  void aSecondConsoleOnTheSameJournalIsToldItIsBusy() {
    JournalStore first(Path());
    QVERIFY(first.Open().ok);
    first.Close();  // the lock stays as long as the store does
    // Both stores live at once, so the second needs its own connection name; under a shared one Qt
    // would drop the first store's connection.
    JournalStore second(Path(), QStringLiteral("second"));
    const JournalOpened opened = second.Open();
    QVERIFY(!opened.ok);
    QCOMPARE(opened.fault.problem, JournalProblem::Busy);
    QVERIFY(first.Open().ok);  // the first keeps its journal
  }

  // Another name for the same journal is the same journal: a hard link shares the lock on
  // the file itself; a symbolic link is refused outright (it could point anywhere).
  void aSecondNameForAJournalInUseIsBusyToo_data() {
    QTest::addColumn<bool>("hard");
    QTest::newRow("symbolic link") << false;
    QTest::newRow("hard link") << true;
  }
  void aSecondNameForAJournalInUseIsBusyToo() {
    QFETCH(bool, hard);
    JournalStore first(Path());
    QVERIFY(first.Open().ok);
    const QString other = Path(QStringLiteral("other-name.sqlite"));
    if (hard) {
      QCOMPARE(::link(QFile::encodeName(Path()).constData(), QFile::encodeName(other).constData()),
               0);
    } else {
      QVERIFY(QFile::link(Path(), other));
    }
    // The lock file is named after the journal's path, so this name leads to a different lock
    // file. The hard link must be recognised by the file behind it.
    JournalStore second(other, QStringLiteral("second"));
    const JournalOpened opened = second.Open();
    QVERIFY(!opened.ok);
    QCOMPARE(opened.fault.problem, hard ? JournalProblem::Busy : JournalProblem::Refused);
    // The first goes on writing; nothing of it is lost.
    std::vector<JournalRecord> batch{Record("batch", 5000)};
    JournalFault fault;
    QVERIFY(first.Append(batch, fault));
    QCOMPARE(batch[0].seq, 1);
  }

  // What the rules resume from: the last sum of this port's runs, and episodes left open.
  void theLastSumIsThePortsOwn() {
    {
      JournalStore store(Path(), QStringLiteral("w"), QStringLiteral("A"));
      QVERIFY(store.Open().ok);
      // Port A's run is seq 1 to 4 and ends with a sum of 110. Port B's run starts at seq 5 and
      // reaches 520, and its alarm at seq 7 is left open as the last record.
      std::vector<JournalRecord> records{
          Record("program_start", 1000, {{"port", std::string("A")}}),
          Record("sum_baseline", 1100, {{"sum_kg", 100.0}}),
          Record("batch", 1200, {{"net_kg", 10.0}, {"sum_after_kg", 110.0}}),
          Record("program_stop", 1300, {{"port", std::string("A")}}),
          Record("program_start", 1400, {{"port", std::string("B")}}),
          Record("batch", 1500, {{"net_kg", 20.0}, {"sum_after_kg", 520.0}}),
          Record("alarm_begin", 1600, {{"code", std::int64_t{5}}, {"text", std::string("x")}}),
      };
      JournalFault fault;
      QVERIFY(store.Append(records, fault));
    }
    {
      JournalStore a(Path(), QStringLiteral("a"), QStringLiteral("A"));
      const JournalOpened forA = a.Open();
      QVERIFY(forA.ok);
      // The newer 520 belongs to port B's run, so a store for port A has to pass over it and
      // return 110.
      QCOMPARE(forA.lastSum, std::optional<double>(110.0));
      QVERIFY(forA.uncleanEnd.has_value());
      // Unlike the sum, the open episode is not filtered by port: it began in B's run and is
      // reported to A.
      QCOMPARE(int(forA.openEpisodes.size()), 1);
      QCOMPARE(forA.openEpisodes[0].code, 5);
      QCOMPARE(forA.openEpisodes[0].beginSeq, 7);
      // The episode's own beginning is the last record of the run, so it starts and ends at 1600.
      QCOMPARE(forA.openEpisodes[0].end.utcMs, 1600);
    }
    JournalStore b(Path(), QStringLiteral("b"), QStringLiteral("B"));
    const JournalOpened forB = b.Open();
    QVERIFY(forB.ok);
    QCOMPARE(forB.lastSum, std::optional<double>(520.0));
  }

  // Episodes left open by runs that ended uncleanly, since the last clean stop: one an older
  // run left open ended with that run's last record, as its unclean_stop tells; one ended by
  // its alarm record, named or not, is not open; the last run's ended with its last record.
  // The last production order's records come back at an open, for a running order to be
  // taken up; nothing before its start.
  void theLastOrdersRecordsComeBackAtAnOpen() {
    {
      JournalStore store(Path(), QStringLiteral("w"));
      const JournalOpened none = store.Open();
      QVERIFY(none.ok);
      QVERIFY(none.orderRecords.empty());
      // The second order starts at seq 4, and the answer is seq 4 and seq 6. The dosing_start
      // between them has no order field and is left out, and the first order's three records lie
      // before the start.
      std::vector<JournalRecord> records{
          Record("order_start", 1000, {{"id", std::string("o1")}}),
          Record("batch", 1100, {{"net_kg", 1.0}, {"order", std::string("o1")}}),
          Record("order_end", 1200, {{"id", std::string("o1")}}),
          Record("order_start", 1300, {{"id", std::string("o2")}}),
          Record("dosing_start", 1350),
          Record("batch", 1400, {{"net_kg", 2.0}, {"order", std::string("o2")}}),
      };
      JournalFault fault;
      QVERIFY(store.Append(records, fault));
    }
    JournalStore again(Path(), QStringLiteral("again"));
    const JournalOpened opened = again.Open();
    QVERIFY(opened.ok);
    QCOMPARE(opened.orderRecords.size(), std::size_t{2});
    QCOMPARE(opened.orderRecords[0].kind, std::string("order_start"));
    QCOMPARE(opened.orderRecords[0].Text("id"), std::string("o2"));
    QCOMPARE(opened.orderRecords[0].seq, std::int64_t{4});
    QCOMPARE(opened.orderRecords[1].Number("net_kg"), std::optional<double>(2.0));
  }

  // A running order's records come back with it: the answer to its start's Доза, a recipe
  // order's Доза writes, decisions and halts, so that a restart neither asks again nor
  // writes a component's Доза again nor forgets a halt.
  void aRecipeOrdersSequenceComesBackAtAnOpen() {
    {
      JournalStore store(Path(), QStringLiteral("w"));
      QVERIFY(store.Open().ok);
      // Each record apart from link belongs to order o1 by its id or order field. The link record
      // sits in the middle to show that being written during the order is not enough.
      std::vector<JournalRecord> records{
          Record("order_start", 1000, {{"id", std::string("o1")}}),
          Record("order_dose", 1050, {{"order", std::string("o1")}}),
          Record("param_write", 1100,
                 {{"param", std::string("dose")}, {"order", std::string("o1")}}),
          Record("link", 1150, {{"state", std::string("open")}}),
          Record("recipe_continue", 1200, {{"order", std::string("o1")}}),
          Record("recipe_halt", 1300, {{"order", std::string("o1")}}),
          Record("recipe_resume", 1400, {{"order", std::string("o1")}}),
      };
      JournalFault fault;
      QVERIFY(store.Append(records, fault));
    }
    JournalStore again(Path(), QStringLiteral("again"));
    const JournalOpened opened = again.Open();
    QVERIFY(opened.ok);
    QStringList kinds;
    for (const JournalRecord& r : opened.orderRecords) kinds << QString::fromStdString(r.kind);
    QCOMPARE(kinds, (QStringList{"order_start", "order_dose", "param_write", "recipe_continue",
                                 "recipe_halt", "recipe_resume"}));
  }

  void episodesLeftOpenSinceTheLastCleanStop() {
    {
      JournalStore store(Path(), QStringLiteral("w"));
      QVERIFY(store.Open().ok);
      // Code 4 (seq 2) is cut off by the clean stop at seq 3, and code 6 (seq 8) is closed by its
      // alarm at seq 9. Code 5 (seq 5) and code 7 (seq 10) remain open, each in a different run.
      std::vector<JournalRecord> records{
          Record("program_start", 1000),
          Record("alarm_begin", 1100, {{"code", std::int64_t{4}}}),
          Record("program_stop", 1200),  // seq 3: ends everything before it
          Record("program_start", 1300),
          Record("alarm_begin", 1400, {{"code", std::int64_t{5}}, {"text", std::string("x")}}),
          Record("unclean_stop", 1500, {{"last_at", std::string("1970-01-01T03:00:01.450+03:00")}}),
          Record("program_start", 1600),
          Record("alarm_begin", 1700, {{"code", std::int64_t{6}}}),
          Record("alarm", 1800, {{"code", std::int64_t{6}}}),
          Record("alarm_begin", 1900, {{"code", std::int64_t{7}}, {"cause", std::string("reply")}}),
          Record("batch", 2000, {{"net_kg", 1.0}, {"sum_after_kg", 1.0}}),
      };
      JournalFault fault;
      QVERIFY(store.Append(records, fault));
      QCOMPARE(records[8].Integer("begin_seq"), std::optional<std::int64_t>(8));
    }
    JournalStore again(Path(), QStringLiteral("again"));
    const JournalOpened opened = again.Open();
    QVERIFY(opened.ok);
    QVERIFY(opened.uncleanEnd.has_value());
    QCOMPARE(int(opened.openEpisodes.size()), 2);
    QCOMPARE(opened.openEpisodes[0].code, 5);
    QCOMPARE(opened.openEpisodes[0].text, std::string("x"));
    QCOMPARE(opened.openEpisodes[0].beginSeq, 5);
    QCOMPARE(opened.openEpisodes[0].begin.utcMs, 1400);
    // The end comes from last_at inside unclean_stop: 03:00:01.450 at +03:00 is 1450 ms in UTC.
    // The time of the unclean_stop record itself, 1500, is when the stop was noted.
    QCOMPARE(opened.openEpisodes[0].end.utcMs, 1450);
    QCOMPARE(opened.openEpisodes[1].code, 7);
    QCOMPARE(opened.openEpisodes[1].cause, std::string("reply"));
    QCOMPARE(opened.openEpisodes[1].beginSeq, 10);
    // No unclean_stop has been written for the last run yet, so the time of its last record, the
    // batch at 2000, serves as the end.
    QCOMPARE(opened.openEpisodes[1].end.utcMs, 2000);
    // The episode still open in the last run is what an end stored now closes.
    std::vector<JournalRecord> end{Record("alarm", 2100, {{"code", std::int64_t{7}}})};
    JournalFault fault;
    QVERIFY(again.Append(end, fault));
    QCOMPARE(end[0].Integer("begin_seq"), std::optional<std::int64_t>(10));
  }

  void aLockLeftByAKilledConsoleDoesNotBlock() {
    // A lock file naming a process that is gone, as SIGKILL leaves it.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    QVERIFY(gone.waitForFinished());
    // QProcess gives 0 as the process id once the process has ended, in which case the fallback
    // number below goes into the lock file.
    const qint64 deadPid = gone.processId();
    QFile lock(Path() + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Follows the layout of QLockFile: process id, program name and host name, each on its own
    // line. The host must be this machine, because a process id can be checked for life only where
    // it was given out.
    lock.write(QByteArray::number(deadPid > 0 ? deadPid : 999999) + "\normik-console\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    JournalStore store(Path());
    const JournalOpened opened = store.Open();
    QVERIFY2(opened.ok, qPrintable(opened.fault.detail));
  }

  void aReadOnlyFolderCannotBeOpened() {
    if (::geteuid() == 0) QSKIP("root writes into read-only folders; the fault test covers it");
    QDir(dir_.path()).mkdir(QStringLiteral("ro"));
    // Read and execute without write: the folder can be entered, but no journal or lock file can
    // be created in it.
    QFile::setPermissions(dir_.filePath(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
    JournalStore store(dir_.filePath(QStringLiteral("ro/j.sqlite")));
    const JournalOpened opened = store.Open();
    // Rights are given back before the checks, since a failed check leaves the function at once
    // and would skip this step.
    QFile::setPermissions(dir_.filePath(QStringLiteral("ro")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!opened.ok);
    QCOMPARE(opened.fault.problem, JournalProblem::ReadOnly);
  }
};

// Provides main with a QCoreApplication and no display; Qt needs the application object to load
// its SQL driver. The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TstJournalStore)
#include "tst_journalstore.moc"
