// The journal's costs: the time from Append to the record being on disk with the hash
// chain and without it, the size of a year of records, the export of 200 000 batches and
// the chain's check over 1 000 000 records. Prints a table.
//   ormik_journal_bench [--dir DIR] [--only-chain]   (default: a temporary folder)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "ChainHash.h"
#include "JournalChain.h"
#include "JournalChainCheck.h"
#include "JournalExport.h"
#include "JournalJson.h"
#include "JournalStore.h"
#include "JournalWriter.h"
#include "Percentile.h"
#include "QtWallClock.h"

using namespace ormik;

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr std::int64_t kFirstDayUtcMs = 1767214800000;  // 2026-01-01 00:00 in Moscow
// Seconds east of UTC, the unit QTimeZone takes.
constexpr int kMoscow = 3 * 3600;

// The offset in the text is a literal, so it has to agree with kMoscow. For kFirstDayUtcMs the
// result is 2026-01-01T00:00:00.000+03:00.
std::string Iso(std::int64_t utcMs) {
  return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone(kMoscow))
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz+03:00"))
      .toStdString();
}

JournalRecord Make(std::int64_t utcMs, const char* kind, std::vector<JournalField> fields) {
  JournalRecord record;
  record.at = {utcMs, kMoscow};
  record.kind = kind;
  record.fields = std::move(fields);
  return record;
}

// The caller must add the same 250.25 to its running sum after each batch, so that one record's
// sum_after_kg is the next one's sum_before_kg: 1000 gives 1250.25, which the next batch starts
// from.
JournalRecord Batch(std::int64_t utcMs, double sumBefore, double total) {
  return Make(utcMs, "batch",
              {{"net_kg", 250.25},
               {"sum_before_kg", sumBefore},
               {"sum_after_kg", sumBefore + 250.25},
               {"total_t", total},
               {"dose", std::string("  250,000")},
               {"dose_kg", 250.0},
               {"residual", std::string("    1,500")},
               {"residual_kg", 1.5},
               {"after_gap", false}});
}

// One working day: the program started, dosing started and stopped twice, 500 batches,
// 100 alarm episodes (a begin and an end record each), a few commands and link changes.
std::vector<JournalRecord> Day(int day, double& sum, double& total) {
  // Each day gives 711 records: program start, link and program stop, plus 354 for each of the two
  // shifts (250 batches, 100 alarm records, two commands, dosing start and stop). They are added
  // in order of time. `sum` and `total` are references, so the counters run on from one day to the
  // next.
  std::vector<JournalRecord> records;
  // Day 0 starts at 06:00 Moscow time, and the second shift at 14:00.
  const std::int64_t start = kFirstDayUtcMs + day * kDayMs + 6 * 3600 * 1000LL;
  records.push_back(Make(start, "program_start",
                         {{"version", std::string("1.0")},
                          {"port", std::string("/dev/ttyUSB0")},
                          {"journal", std::string("/home/operator/.local/share/ormik-console/"
                                                  "journal-ttyUSB0.sqlite")},
                          {"user", std::string("operator")}}));
  records.push_back(
      Make(start + 1000, "link",
           {{"state", std::string("open")}, {"text", std::string("Порт /dev/ttyUSB0")}}));
  for (int shift = 0; shift < 2; ++shift) {
    const std::int64_t shiftStart = start + shift * 8 * 3600 * 1000LL;
    records.push_back(Make(shiftStart + 2000, "command",
                           {{"command", std::string("start")},
                            {"name", std::string("Пуск")},
                            {"total_before", JournalValue{}}}));
    records.push_back(Make(shiftStart + 2100, "dosing_start", {}));
    for (int b = 0; b < 250; ++b) {
      // Batches are 100 s apart: the last, b = 249, falls 6 h 55 min 3 s into the shift, before
      // the stop command at 7 h.
      const std::int64_t at = shiftStart + 3000 + b * 100000LL;
      records.push_back(Batch(at, sum, total));
      sum += 250.25;
      total += 0.25;
      // True for b = 2, 7, ... 247, so 50 times a shift. The alarm begins 0.5 s after the batch
      // and ends 12 s later, well before the next batch.
      if (b % 5 == 2) {
        const std::int64_t end = at + 12500;
        const JournalField code{"code", std::int64_t{3}};
        const JournalField text{"text", std::string("ЗАТВОР НЕ ЗАКРЫТ")};
        const JournalField cause{"cause", std::string("reply")};
        records.push_back(Make(at + 500, "alarm_begin", {code, text, cause}));
        records.push_back(Make(end, "alarm",
                               {code,
                                text,
                                cause,
                                {"begin", Iso(at + 500)},
                                {"end", Iso(end)},
                                {"duration_s", 12.0},
                                {"count", std::int64_t{120}},
                                {"ended_by", std::string("reply")}}));
      }
    }
    records.push_back(Make(shiftStart + 7 * 3600 * 1000LL, "command",
                           {{"command", std::string("stop")},
                            {"name", std::string("Стоп")},
                            {"total_before", JournalValue{}}}));
    // 250 batches of 250.25 kg make 62562.5 kg; a change to the batch weight or count has to be
    // carried over here by hand.
    records.push_back(Make(shiftStart + 7 * 3600 * 1000LL + 100, "dosing_stop",
                           {{"batches", std::int64_t{250}}, {"dosed_kg", 62562.5}}));
  }
  records.push_back(Make(start + 17 * 3600 * 1000LL, "program_stop", {}));
  return records;
}

qint64 FileSize(const QString& path) {
  {
    // The inner block destroys the connection object before removeDatabase is called; Qt warns
    // about a connection still in use and its queries stop working.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("size"));
    db.setDatabaseName(path);
    // Moves what is in the write-ahead log into the main file and cuts the log to nothing. If that
    // fails, the log's size is still counted in the sum below.
    if (db.open()) QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("size"));
  return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// Appends 1000 records at a steady pace and takes two times for each: how long the Append call
// holds the caller, and how long until the commit that contains the record is reported. It is run
// with and without the chain, on separate files, so that the two rows can be compared.
void WriteLatency(const QString& folder, bool chained) {
  const QString path = QDir(folder).filePath(chained ? QStringLiteral("latency.sqlite")
                                                     : QStringLiteral("latency-unchained.sqlite"));
  QFile::remove(path);
  QtWallClock clock;
  auto store = std::make_unique<JournalStore>(path);
  store->SetChained(chained);
  JournalWriter writer(std::move(store), path, clock);
  using Clock = std::chrono::steady_clock;
  constexpr int kRecords = 1000;
  // Records are numbered from 1, so slot 0 stays unused.
  std::vector<Clock::time_point> appended(kRecords + 1);
  std::vector<double> toDisk;
  // Atomic because this thread sets it while the slot reads it on the writer's thread.
  std::atomic<std::int64_t> firstSeq{0};
  std::int64_t done = 0;  // written on the writer's thread only
  QObject::connect(
      &writer, &JournalWriter::committed, &writer,
      [&](qint64 last) {
        // Taken once per commit: all the records of one commit reached the disk together. If
        // `last` goes from 5 to 8, records 6, 7 and 8 are measured against the same moment.
        const auto now = Clock::now();
        // Every record up to `last` is on disk now; this batch began after the last one.
        for (std::int64_t seq = done + 1; seq <= last; ++seq) {
          // Turns a journal number into this run's record number: if the journal stood at 3 after
          // opening, number 4 is record 1. Numbers outside 1 to 1000 have no start time in
          // `appended` and are left out.
          const std::int64_t n = seq - firstSeq;
          if (n >= 1 && n <= kRecords) {
            toDisk.push_back(std::chrono::duration<double, std::milli>(now - appended[n]).count());
          }
        }
        done = last;
      },
      Qt::DirectConnection);
  // The slot is connected before the writer starts, and directly: it runs on the thread that emits
  // the signal, at the moment of the commit. A queued call would wait for this thread's event
  // loop, which does not run here.
  const JournalOpened opened = writer.Start();
  firstSeq = opened.lastSeq;
  std::vector<double> appendUs;
  double sum = 0.0;
  for (int n = 1; n <= kRecords; ++n) {
    // Built before the clock is read, so that making the record is not counted as part of the
    // write.
    JournalRecord record = Batch(QDateTime::currentMSecsSinceEpoch(), sum, sum / 1000);
    sum += 250.25;
    // Stored before Append, because the writer's thread may commit the record and read this slot
    // before Append has returned.
    appended[n] = Clock::now();
    writer.Append(std::move(record));
    appendUs.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - appended[n]).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a busy console: 100 a second
  }
  // Comes before `toDisk` is read below, since the slot fills that vector on the writer's thread.
  writer.Stop(10000);
  const char* how = chained ? "with the hash chain" : "without the hash";
  std::printf("| write (%s): Append call, p50 / p99 | %.1f / %.1f µs |\n", how,
              Percentile(appendUs, 0.5), Percentile(appendUs, 0.99));
  std::printf(
      "| write (%s): Append to on disk (committed, WAL, synchronous=FULL), p50 / p99 | %.2f / "
      "%.2f ms |\n",
      how, Percentile(toDisk, 0.5), Percentile(toDisk, 0.99));
  // A count below 1000 shows that some records were not reported as committed, so the percentiles
  // above cover fewer.
  std::printf("| write (%s): records measured | %zu |\n", how, toDisk.size());
}

// What the chain adds to each record on the writer's thread: its canonical bytes and
// their SHA-256, for a batch record.
void HashCost() {
  // The fields are turned into JSON once, outside the timed loop, so the figure holds only the
  // building of the chain's bytes and their hash.
  const std::string fields = FieldsToJson(Batch(kFirstDayUtcMs, 1000.0, 1.0).fields);
  std::string bytes;
  std::string hash = ChainGenesis();
  std::vector<double> us;
  using Clock = std::chrono::steady_clock;
  for (int n = 1; n <= 100000; ++n) {
    const auto start = Clock::now();
    ChainBytes(bytes, hash, n, kFirstDayUtcMs + n, kMoscow, "batch", fields);
    // Each hash goes into the next round's bytes, as in a real chain, so no round can be skipped
    // or reordered.
    hash = ChainSha256(bytes);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::printf(
      "| chain: hash of one batch record on the writer's thread, p50 / p99 | %.2f / "
      "%.2f µs |\n",
      Percentile(us, 0.5), Percentile(us, 0.99));
}

// The chain's check over 1 000 000 records, as --verify-journal walks it; five runs.
bool VerifyMillion(const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("million.sqlite"));
  // A file kept from an earlier run with --dir would add its records to the count, and the test
  // for exactly 1 000 000 at the end would fail.
  QFile::remove(path);
  {
    // The block closes the store before the check opens the same file.
    JournalStore store(path, QStringLiteral("million"));
    if (!store.Open().ok) return false;
    double sum = 0.0;
    double total = 0.0;
    std::size_t written = 0;
    for (int day = 0; written < 1000000; ++day) {
      std::vector<JournalRecord> records = Day(day, sum, total);
      // At 711 records a day, 1406 days give 999 666 records; day 1407 is cut to its first 334.
      if (written + records.size() > 1000000) records.resize(1000000 - written);
      written += records.size();
      JournalFault fault;
      if (!store.Append(records, fault)) return false;
    }
  }
  std::vector<double> ms;
  ChainCheck check;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer took;
    took.start();
    // Only the check is timed. The file's size is taken after all five runs, so the checkpoint in
    // FileSize does not fall inside a measurement.
    check = CheckJournalChain(path, std::nullopt);
    ms.push_back(static_cast<double>(took.elapsed()));
  }
  std::printf(
      "| --verify-journal over %lld records (file %.0f MB): median of 5 runs (min / max) "
      "| %.0f ms (%.0f / %.0f) |\n",
      static_cast<long long>(check.verdict.records), FileSize(path) / 1e6, Percentile(ms, 0.5),
      *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
  // Looks at the last run's verdict. The record count is tested as well, since a shorter chain
  // could also be intact.
  return check.outcome == ChainCheck::Outcome::Intact && check.verdict.records == 1000000;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // Deleted with its files when main returns; a folder given by --dir is kept.
  QTemporaryDir temporary;
  QString folder = temporary.path();
  const QStringList args = app.arguments();
  // indexOf gives -1 when the option is absent, and 0 is the program's own name. A --dir with
  // nothing after it leaves the temporary folder in use.
  if (const int at = args.indexOf(QStringLiteral("--dir")); at > 0 && at + 1 < args.size()) {
    folder = args[at + 1];
    QDir().mkpath(folder);
  }
  std::printf("| measure | result |\n|---|---|\n");

  if (args.contains(QStringLiteral("--only-chain"))) {
    HashCost();
    WriteLatency(folder, false);
    WriteLatency(folder, true);
    return VerifyMillion(folder) ? 0 : 1;
  }
  HashCost();
  WriteLatency(folder, false);
  WriteLatency(folder, true);
  if (!VerifyMillion(folder)) return 1;

  // A year: 365 days of 500 batches and 100 alarm episodes.
  const QString year = QDir(folder).filePath(QStringLiteral("year.sqlite"));
  QFile::remove(year);
  std::size_t yearRecords = 0;
  {
    JournalStore store(year, QStringLiteral("year"));
    store.Open();
    double sum = 0.0;
    double total = 0.0;
    for (int day = 0; day < 365; ++day) {
      // One Append call per day, 365 × 711 = 259 515 records in all.
      std::vector<JournalRecord> records = Day(day, sum, total);
      yearRecords += records.size();
      JournalFault fault;
      if (!store.Append(records, fault)) {
        std::fprintf(stderr, "year: %s\n", qPrintable(fault.detail));
        return 1;
      }
    }
  }
  // Measured after the block above has closed the store, so that its connection does not hold up
  // the checkpoint.
  const qint64 yearBytes = FileSize(year);
  std::printf(
      "| a year (365 days of 500 batches, 100 alarm episodes): records / file | %zu / "
      "%.1f MB (%.0f bytes a record) |\n",
      yearRecords, yearBytes / 1e6, static_cast<double>(yearBytes) / yearRecords);

  // Export of 200 000 batch records.
  const QString many = QDir(folder).filePath(QStringLiteral("batches.sqlite"));
  QFile::remove(many);
  {
    JournalStore store(many, QStringLiteral("many"));
    store.Open();
    double sum = 0.0;
    // Twenty portions of 10 000, so that only one portion is held in memory at a time.
    for (int chunk = 0; chunk < 20; ++chunk) {
      std::vector<JournalRecord> records;
      for (int i = 0; i < 10000; ++i) {
        const int n = chunk * 10000 + i;
        // The records are 150 s apart, so 200 000 of them span about 347 days from the first day,
        // well inside the export's date range. The LL matters: the offset reaches about 3 × 10^10
        // ms, too much for a 32-bit int.
        records.push_back(Batch(kFirstDayUtcMs + n * 150000LL, sum, sum / 1000));
        sum += 250.25;
      }
      JournalFault fault;
      store.Append(records, fault);
    }
  }
  QFile out(QDir(folder).filePath(QStringLiteral("batches.csv")));
  out.open(QIODevice::WriteOnly);
  QElapsedTimer took;
  took.start();
  const ExportResult result =
      ExportJournal(many, {ExportKind::Batches, QDate(2025, 12, 1), QDate(2027, 12, 31)}, out);
  // Read before close(), so a last flush of the file's buffer is not in the time; the size printed
  // below is asked after it and is complete.
  const qint64 ms = took.elapsed();
  out.close();
  std::printf("| export of 200 000 batch records to CSV | %lld ms, %d lines, %.1f MB |\n",
              static_cast<long long>(ms), result.rows, out.size() / 1e6);
  // The exit status is 0 only if the export succeeded and wrote every one of the 200 000 records,
  // so a script can rely on it without reading the table.
  return result.ok && result.rows == 200000 ? 0 : 1;
}
