// What sealing costs: a journal written as the console writes it — a 100 ms tick on the
// main thread appending a batch record every tick (ten times a real scale's rate) and the
// trend's second — with the sealer or without, for a number of seconds. Prints, one
// "name value" a line, what the tick thread spent (its handler's time per tick, its
// jitter, its CPU), what the writer's thread spent telling the sealer of each commit, the
// batches' time to disk, and with the sealer how long a batch waited for its seal.
//   ormik_seal_bench --seconds N [--sealer SOCKET]
// Run it alternated with and without --sealer (tools/seal-bench.sh).
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "JournalKinds.h"
#include "JournalSealer.h"
#include "JournalStore.h"
#include "JournalWriter.h"
#include "Percentile.h"
#include "QtClock.h"
#include "QtWallClock.h"

using namespace ormik;

namespace {

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Print(const char* name, double value) {
  std::printf("%s %.3f\n", name, value);
}

// What the writer's thread saw, under a lock: it is filled there and read at the end.
struct WriterSide {
  std::mutex mutex;
  std::vector<double> tellUs;    // the commit observer's call: what sealing adds here
  std::vector<double> toDiskMs;  // a batch from its record's time to its commit
  std::vector<double> toSealMs;  // a batch from its record's time to the seal's commit
  std::vector<std::pair<std::int64_t, std::int64_t>> unsealed;  // (seq, utc ms) of batches
  double cpuMs = 0;
  std::int64_t seals = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  int seconds = 20;
  QString socket;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toInt();
    if (args[i] == QLatin1String("--sealer")) socket = args[i + 1];
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("journal.sqlite"));
  QtWallClock wall;
  QtClock clock;
  JournalWriter writer(std::make_unique<JournalStore>(path), path, wall);
  std::unique_ptr<JournalSealer> sealer;
  if (!socket.isEmpty()) {
    JournalSealer::Settings settings;
    settings.socketPath = socket.toStdString();
    sealer = std::make_unique<JournalSealer>(writer, clock, wall, settings);
  }
  WriterSide side;
  writer.SetCommitObserver([&](const std::string& stream, const std::vector<JournalRecord>& batch) {
    QElapsedTimer tell;
    tell.start();
    if (sealer) sealer->Committed(stream, batch);
    const double us = static_cast<double>(tell.nsecsElapsed()) / 1e3;
    const std::int64_t now = wall.Now().utcMs;
    std::lock_guard<std::mutex> lock(side.mutex);
    side.tellUs.push_back(us);
    for (const JournalRecord& record : batch) {
      if (record.kind == kind::kBatch) {
        side.toDiskMs.push_back(static_cast<double>(now - record.at.utcMs));
        side.unsealed.push_back({record.seq, record.at.utcMs});
      } else if (record.kind == kind::kSeal) {
        ++side.seals;
        const std::int64_t sealed = record.Integer("sealed_seq").value_or(0);
        auto covered = std::partition(side.unsealed.begin(), side.unsealed.end(),
                                      [sealed](const auto& b) { return b.first > sealed; });
        for (auto b = covered; b != side.unsealed.end(); ++b) {
          side.toSealMs.push_back(static_cast<double>(now - b->second));
        }
        side.unsealed.erase(covered, side.unsealed.end());
      }
    }
    side.cpuMs = ThreadCpuMs();
  });
  if (sealer) sealer->Start();
  if (!writer.Start().ok) {
    std::fprintf(stderr, "the journal did not open\n");
    return 1;
  }

  std::vector<double> handlerUs;
  std::vector<double> jitterMs;
  QElapsedTimer monotonic;
  monotonic.start();
  qint64 lastTickNs = -1;
  int ticks = 0;
  double kg = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(100);
  const double cpuBefore = ThreadCpuMs();
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = monotonic.nsecsElapsed();
    if (lastTickNs >= 0) jitterMs.push_back(std::abs((now - lastTickNs) / 1e6 - 100.0));
    lastTickNs = now;
    JournalRecord batch;
    batch.at = wall.Now();
    batch.kind = kind::kBatch;
    kg += 4.0;
    batch.fields = {{"net_kg", 4.0}, {"sum_before_kg", kg - 4.0}, {"sum_after_kg", kg}};
    writer.Append(std::move(batch));
    if (++ticks % 10 == 0) {
      TrendSample sample;
      sample.utcMs = wall.Now().utcMs;
      writer.AppendSample(sample);
    }
    handlerUs.push_back(static_cast<double>(monotonic.nsecsElapsed() - now) / 1e3);
    if (ticks >= seconds * 10) app.quit();
  });
  tick.start();
  app.exec();
  const double tickCpuMs = ThreadCpuMs() - cpuBefore;
  if (sealer) sealer->Stop();
  writer.Stop(5000);

  std::lock_guard<std::mutex> lock(side.mutex);
  Print("ticks", ticks);
  Print("tick_handler_us_p50", Percentile(handlerUs, 0.5));
  Print("tick_handler_us_p99", Percentile(handlerUs, 0.99));
  Print("tick_jitter_ms_p50", Percentile(jitterMs, 0.5));
  Print("tick_jitter_ms_p99", Percentile(jitterMs, 0.99));
  Print("tick_thread_cpu_ms", tickCpuMs);
  Print("writer_tell_us_p50", Percentile(side.tellUs, 0.5));
  Print("writer_tell_us_p99", Percentile(side.tellUs, 0.99));
  Print("writer_commits", static_cast<double>(side.tellUs.size()));
  Print("writer_thread_cpu_ms", side.cpuMs);
  Print("batch_to_disk_ms_p50", Percentile(side.toDiskMs, 0.5));
  Print("batch_to_disk_ms_p99", Percentile(side.toDiskMs, 0.99));
  Print("seals", static_cast<double>(side.seals));
  Print("batch_to_seal_ms_p50", Percentile(side.toSealMs, 0.5));
  Print("batch_to_seal_ms_p99", Percentile(side.toSealMs, 0.99));
  Print("batches_unsealed_at_end", static_cast<double>(side.unsealed.size()));
  return 0;
}
