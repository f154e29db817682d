// The plant database's ingest rate: many simulated consoles replicate at once into one
// PostgreSQL, each on a thread of its own with its own connection, through the console's own
// replication (JournalReplication over PgPlantStore), from a journal of chained batch
// records held in memory. Prints the records a second into the database, and each page's
// time to commit.
//
//   ormik_plant_ingest_bench --plant-db URL [--consoles 50] [--records 4000] [--page 500]
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "ChainHash.h"
#include "JournalChain.h"
#include "JournalJson.h"
#include "JournalReplication.h"
#include "Percentile.h"
#include "PgPlantStore.h"
#include "PlantDbAddress.h"
#include "StreamId.h"

using namespace ormik;

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the fraction, where a cast to whole milliseconds would turn a 0.7 ms page into 0.
double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A scale's journal in memory: batch records as the rules write them, chained.
class MemoryJournal : public ReplicaJournal {
 public:
  // Builds the whole chain up front. Sequence numbers run from 1 without gaps, so record n sits at
  // index n - 1, and LastSeq and After both depend on that.
  MemoryJournal(std::string stream, int records) : stream_(std::move(stream)) {
    std::string previous = ChainGenesis();
    std::string bytes;
    double sum = 0;
    for (int i = 1; i <= records; ++i) {
      RecordAsStored r;
      r.seq = i;
      r.at = {1765785600000 + i * 2000LL, 10800};
      r.kind = "batch";
      // Weights cycle through 12.00 to 12.08, and `sum` carries over so that each record's
      // sum_before_kg equals the previous sum_after_kg.
      const double net = 12.0 + (i % 9) * 0.01;
      r.fields = FieldsToJson({{"net_kg", net},
                               {"sum_before_kg", sum},
                               {"sum_after_kg", sum + net},
                               {"total_t", 120.5 + sum / 1000},
                               {"dose", std::string("012,00")},
                               {"dose_kg", 12.0},
                               {"residual", std::string("000,50")},
                               {"residual_kg", 0.5},
                               {"after_gap", false},
                               {"unobserved", false},
                               {"decimals", std::int64_t{2}},
                               {"order", std::string("З-2026-1217")},
                               {"product", std::string("Смесь М200")},
                               {"lot", std::string("L-17")},
                               {"order_batch", std::int64_t{i}},
                               {"order_batches", JournalValue{}},
                               {"verdict", std::string("in")}});
      sum += net;
      // The hash covers the previous hash and the very JSON text stored in r.fields. Changing a
      // field after this point would break the chain from this record on.
      ChainBytes(bytes, previous, r.seq, r.at.utcMs, r.at.utcOffsetS, r.kind, r.fields);
      previous = ChainSha256(bytes);
      r.hash = previous;
      records_.push_back(std::move(r));
    }
  }
  std::optional<std::string> Stream() override { return stream_; }
  std::optional<std::int64_t> LastSeq() override {
    return static_cast<std::int64_t>(records_.size());
  }
  std::optional<std::vector<RecordAsStored>> After(std::int64_t seq, std::size_t max) override {
    // The sequence number doubles as the offset of the record after it: After(500, 500) gives
    // indices 500 to 999, which are records 501 to 1000. Both ends are clipped, so 3800 of 4000
    // gives the last 200, and a number at or past the end gives an empty page, not nullopt.
    const auto from = records_.begin() + std::min<std::int64_t>(seq, records_.size());
    const auto to = from + std::min<std::size_t>(max, records_.end() - from);
    return std::vector<RecordAsStored>(from, to);
  }
  std::string error() const override { return {}; }

 private:
  std::string stream_;
  std::vector<RecordAsStored> records_;
};

// The store, each page's commit timed.
class TimedStore : public PlantStore {
 public:
  // Keeps a reference, so the wrapped store must outlive this one. There is no lock around pageMs,
  // which is why each thread has its own TimedStore.
  explicit TimedStore(PgPlantStore& store) : store_(store) {}
  std::vector<double> pageMs;

  bool Ready() override { return store_.Ready(); }
  void Drop() override { store_.Drop(); }
  std::string error() const override { return store_.error(); }
  std::optional<RecordAsStored> Head(const std::string& stream) override {
    return store_.Head(stream);
  }
  std::optional<PageOutcome> Insert(const std::string& stream, const ScaleIdentity& who,
                                    const std::vector<RecordAsStored>& page) override {
    // Times the whole Insert call whatever its outcome, so a page that fails and is sent again
    // adds two samples.
    const auto start = Clock::now();
    auto outcome = store_.Insert(stream, who, page);
    pageMs.push_back(Ms(Clock::now() - start));
    return outcome;
  }
  std::optional<std::int64_t> Audit(const std::string& stream, const std::string& previous,
                                    const std::vector<RecordAsStored>& records) override {
    return store_.Audit(stream, previous, records);
  }
  bool Touch(const std::string& stream, const ScaleIdentity& who,
             const std::string& problem) override {
    return store_.Touch(stream, who, problem);
  }

 private:
  PgPlantStore& store_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const auto option = [&args](const char* name, const QString& fallback) {
    const int at = static_cast<int>(args.indexOf(QString::fromLatin1(name)));
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
  };
  const std::string url = option("--plant-db", QString()).toStdString();
  const int consoles = option("--consoles", QStringLiteral("50")).toInt();
  const int records = option("--records", QStringLiteral("4000")).toInt();
  const int page = option("--page", QStringLiteral("500")).toInt();
  std::string error;
  const auto address = ParsePlantDbUrl(url, error);
  // toInt gives 0 for text that isn't a number, so a mistyped count is refused here along with
  // zero and negative ones. The address must pass before it is dereferenced below.
  if (!address || consoles < 1 || records < 1 || page < 1) {
    std::fprintf(stderr,
                 "usage: ormik_plant_ingest_bench --plant-db URL [--consoles N] "
                 "[--records N] [--page N]\n%s\n",
                 error.c_str());
    return 2;
  }
  PgPlantStore::Settings settings;
  settings.place = PlantDbPlace(*address);
  settings.parameters = PlantDbConnectionParameters(*address, {}, "ormik-bench", 60000);
  settings.statementTimeoutMs = 60000;
  {
    // The schema made once before the clock starts.
    PgPlantStore store(settings);
    // The inner scope destroys this store before the consoles open theirs. A database that can't
    // be made ready ends the run here with one message instead of one from every thread.
    if (!store.Ready()) {
      std::fprintf(stderr, "%s\n", store.error().c_str());
      return 1;
    }
  }
  std::vector<std::unique_ptr<MemoryJournal>> journals;
  for (int i = 0; i < consoles; ++i) {
    // Made before the clock starts, so that building JSON and hashing aren't counted as ingest.
    // The defaults hold 50 x 4000 = 200 000 records in memory at once.
    journals.push_back(std::make_unique<MemoryJournal>(NewStreamId(), records));
  }
  // Guards pageMs, failed and the error output, which the threads share.
  std::mutex mutex;
  std::vector<double> pageMs;
  int failed = 0;
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < consoles; ++i) {
    // `i` is captured by value because the loop changes it while threads run. The other captures
    // are references to locals of main, which stay alive until the join.
    threads.emplace_back([&, i] {
      PgPlantStore pg(settings);
      TimedStore store(pg);
      JournalReplication::Settings replication;
      replication.identity = {"bench-" + std::to_string(i), "bench", "ttyS" + std::to_string(i)};
      replication.pageRecords = static_cast<std::size_t>(page);
      JournalReplication run(store, *journals[static_cast<std::size_t>(i)], replication);
      // A made-up clock in milliseconds: each pass is told the time and `now` jumps forward to
      // what it returns, without sleeping. Pauses between passes therefore cost no real time, and
      // a console that hasn't finished when `now` reaches 3 600 000 is given up.
      std::int64_t now = 0;
      while (run.state().phase != ReplicationState::Phase::CaughtUp &&
             run.state().phase != ReplicationState::Phase::Diverged && now < 3600000) {
        now = std::max(now, run.Pass(now));
      }
      // Taken after the replication is done, so the consoles don't wait for each other while they
      // are inserting.
      std::lock_guard<std::mutex> lock(mutex);
      // Diverging and running out of time both count as failures. The pages such a console did
      // send still go into the percentiles.
      if (run.state().phase != ReplicationState::Phase::CaughtUp) {
        ++failed;
        std::fprintf(stderr, "console %d: %s\n", i, run.state().error.c_str());
      }
      pageMs.insert(pageMs.end(), store.pageMs.begin(), store.pageMs.end());
    });
  }
  for (std::thread& t : threads) t.join();
  // The time runs until the slowest console ends and includes starting the threads and opening
  // their connections.
  const double seconds = Ms(Clock::now() - start) / 1000.0;
  // The number asked for, not a count read from the database, so the rate holds when every console
  // caught up; otherwise the line ends in FAILED. 200 000 records in 20 s print as 10 000 a
  // second.
  const double total = static_cast<double>(consoles) * records;
  std::printf(
      "%d consoles at once, %d records each, pages of %d: %.0f records in %.2f s, "
      "%.0f records/s; page commit p50 %.1f ms, p99 %.1f ms, max %.1f ms (%zu pages)%s\n",
      consoles, records, page, total, seconds, total / seconds, Percentile(pageMs, 0.5),
      Percentile(pageMs, 0.99), Percentile(pageMs, 1.0), pageMs.size(),
      failed > 0 ? " FAILED" : "");
  return failed > 0 ? 1 : 0;
}
