// The journal's tabs over a journal of a million records: the first page when a tab opens,
// a page far down (as the view asks for more while scrolling), and new rows coming in.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "JournalModel.h"
#include "JournalStore.h"

namespace {

// Fills one large journal in the system's temporary folder and times the reader and the table
// model on it. Path creates the file on first use and main calls it before the benchmarks start,
// so filling is not timed. The benchmarks only read, which lets them share the file and lets later
// runs reuse it.
constexpr int kRecords = 1000000;
constexpr std::int64_t kStart = 1797310800000;

// Batches, and between them link and command records, as a long-running plant writes them.
QString MillionRecordJournal() {
  const QString path = QDir::temp().filePath(QStringLiteral("ormik-journal-view-bench.sqlite"));
  // An existing file is taken as it is. After a change to the records made here, delete it, or the
  // old contents are measured.
  if (QFile::exists(path)) return path;
  ormik::JournalStore store(path, QStringLiteral("bench-fill"));
  if (!store.Open().ok) return {};
  std::vector<ormik::JournalRecord> chunk;
  for (int i = 0; i < kRecords; ++i) {
    ormik::JournalRecord r;
    r.at = {kStart + i * 1000LL, 3 * 3600};
    // Every third record is a command, which makes 333 333 commands and 666 667 batches, so a
    // reader that filters by kind has rows to skip.
    if (i % 3 == 2) {
      r.kind = "command";
      r.fields = {{"command", std::string("start")}, {"name", std::string("Пуск")}};
    } else {
      r.kind = "batch";
      r.fields = {{"net_kg", 10.0 + (i % 7) * 0.01},
                  {"sum_after_kg", i * 10.0},
                  {"dose", std::string("10.00")},
                  {"dose_kg", 10.0}};
    }
    chunk.push_back(std::move(r));
    // One million divides evenly into 20 chunks of 50 000. Nothing appends a remainder after the
    // loop, so kRecords must stay a multiple of the chunk size.
    if (chunk.size() == 50000) {
      ormik::JournalFault fault;
      if (!store.Append(chunk, fault)) return {};
      chunk.clear();
    }
  }
  store.Close();
  return path;
}

QString& Path() {
  static QString path = MillionRecordJournal();
  return path;
}

// The reader and the model are built anew in each iteration, so opening the file counts as part of
// opening the tab.
void BM_OpenTab(benchmark::State& state) {
  const auto tab = static_cast<ormik::JournalTab>(state.range(0));
  for (auto _ : state) {
    auto file = std::make_shared<ormik::JournalReader>(Path());
    ormik::JournalModel model(tab, file);
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_OpenTab)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// The reader is opened outside the loop, which leaves only the page query in the time. The
// starting point is sequence number 500 000, far from both ends of the journal.
void BM_PageHalfWayDown(benchmark::State& state) {
  ormik::JournalReader file(Path());
  const std::vector<std::string> batches = {"batch"};
  for (auto _ : state) {
    auto rows = file.pageBefore(batches, kRecords / 2, 0, ormik::JournalModel::kPageSize);
    benchmark::DoNotOptimize(rows->data());
  }
}
BENCHMARK(BM_PageHalfWayDown)->Unit(benchmark::kMillisecond);

void BM_ScrollFiftyPages(benchmark::State& state) {
  for (auto _ : state) {
    auto file = std::make_shared<ormik::JournalReader>(Path());
    ormik::JournalModel model(ormik::JournalTab::Batches, file);
    // The empty index is the root of the model, the parent for which a view asks for more rows.
    for (int i = 0; i < 50; ++i) model.fetchMore({});
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_ScrollFiftyPages)->Unit(benchmark::kMillisecond);

// The model is loaded before timing and nobody writes to the file, so each refresh measures just
// the cost of finding no news.
void BM_RefreshWithNothingNew(benchmark::State& state) {
  auto file = std::make_shared<ormik::JournalReader>(Path());
  ormik::JournalModel model(ormik::JournalTab::Actions, file);
  for (auto _ : state) model.refresh();
}
BENCHMARK(BM_RefreshWithNothingNew)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // Qt SQL needs an application object
  // An empty path means that the journal could not be filled; this call also does the filling
  // ahead of the timed work.
  if (Path().isEmpty()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
