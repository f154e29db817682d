// The tick with the journal on against off, under an event storm: the console on the real
// serial link polls the simulator, which doses (about a batch a second) while alarm replies
// keep coming (an alarm reply every other request or so, so the banner stands and the
// alarm episodes follow each other). Measures the request rate and the tick's jitter.
//   ormik_journal_tick_bench [--seconds N] [--rounds N]      (defaults: 30, 2)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "FakePlatform.h"
#include "JournalRules.h"
#include "JournalStore.h"
#include "JournalWriter.h"
#include "Percentile.h"
#include "QtClock.h"
#include "QtSerialLink.h"
#include "QtWallClock.h"
#include "WghtMain.h"

using namespace ormik;

namespace {

// One run's measurements. main also uses two of these as pools over all rounds, where the sample
// vectors are joined, the rate is a mean and the records are a sum.
struct Round {
  double requestsPerSecond = 0.0;
  std::vector<double> jitterMs;  // |tick interval - 100 ms|
  std::vector<double> handlerUs;
  std::int64_t records = 0;
};

// One simulator process serves all the rounds, while Run builds a new link and console each time
// on the same ttySIM path. StartSim must have succeeded before the first Run, and StopSim comes
// after the last.
class Bench {
 public:
  explicit Bench(const QString& folder) : folder_(folder) {}

  bool StartSim() {
    sim_.setProgram(QStringLiteral(ORMIK_SIM_PATH));
    sim_.setArguments({"--link", folder_ + QStringLiteral("/ttySIM"), "--verbose", "--do", "start",
                       "--dose", "4", "--residual", "0.5", "--fill-rate", "8", "--empty-rate", "40",
                       "--settle-ms", "200"});
    sim_.start();
    if (!sim_.waitForStarted()) return false;
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    // The output is gathered in `said`, because the awaited words may arrive split over two reads.
    // After 5 s without them the start counts as failed.
    while (waited.elapsed() < 5000 && !said.contains("controller on")) {
      sim_.waitForReadyRead(100);
      said += sim_.readAllStandardOutput();
    }
    return said.contains("controller on");
  }

  // Runs one round and returns its figures. With the journal off, `writer` and `rules` stay null,
  // so the console gets a null event sink and the rest of the path is the same on both sides.
  Round Run(bool journalOn, int seconds, const QString& journalPath) {
    Round round;
    QtWallClock wallClock;
    std::unique_ptr<JournalWriter> writer;
    std::unique_ptr<JournalRules> rules;
    std::int64_t firstSeq = 0;
    if (journalOn) {
      writer = std::make_unique<JournalWriter>(std::make_unique<JournalStore>(journalPath),
                                               journalPath, wallClock);
      rules = std::make_unique<JournalRules>(*writer, wallClock);
      const JournalOpened opened = writer->Start();
      // The rounds with the journal on share one file, so numbering goes on from the round before.
      // The baseline is what makes the count this round's own: opened at 500 and ended at 800
      // gives 300.
      firstSeq = opened.lastSeq;
      rules->ProgramStarted({"bench", "sim", journalPath.toStdString()}, opened.resume());
    }
    fakes::FakeWindow window;
    fakes::FakeBeeper beeper;
    fakes::FakeErrorReport errors;
    QtSerialLink link(folder_ + QStringLiteral("/ttySIM"));
    QtClock clock;
    Console console(window.elements, link, clock, beeper, errors);
    console.SetEvents(rules.get());
    if (rules) {
      QObject::connect(&link, &QtSerialLink::statusChanged, [&](const QString& text) {
        rules->LinkChanged("open", text.toStdString());
      });
    }

    QElapsedTimer monotonic;
    monotonic.start();
    // Negative means no tick yet, as the first tick has no interval to measure.
    qint64 lastTickNs = -1;
    QTimer tick;
    // Qt's default coarse timer may be off by 5 %, or 5 ms in 100, which would hide the jitter
    // being measured.
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(kTickIntervalMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 now = monotonic.nsecsElapsed();
      if (lastTickNs >= 0) {
        // Early and late count alike: intervals of 96.8 ms and 103.2 ms both give 3.2. Intervals
        // run from handler start to handler start, since `now` is taken before the console works.
        round.jitterMs.push_back(std::abs((now - lastTickNs) / 1e6 - kTickIntervalMs));
      }
      lastTickNs = now;
      console.TimerTimer();
      round.handlerUs.push_back((monotonic.nsecsElapsed() - now) / 1e3);
    });
    // The storm: a single alarm reply every 150 ms.
    QTimer alarms;
    alarms.setInterval(150);
    QObject::connect(&alarms, &QTimer::timeout, [&] { sim_.write("alarm-once 5\n"); });

    sim_.readAllStandardError();
    tick.start();
    alarms.start();
    // The first seconds are the read cycle and the link's opening: measured after them.
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    // Drops the warm-up samples but leaves lastTickNs, so the first measured tick still has its
    // interval. The simulator's log is emptied at the same point, so that requests and ticks cover
    // the same window.
    round.jitterMs.clear();
    round.handlerUs.clear();
    sim_.readAllStandardError();
    QElapsedTimer measured;
    measured.start();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray log = sim_.readAllStandardError();
    // Each " -> " in the simulator's log counts as one request. Dividing by the time really
    // elapsed allows for a loop that quits late: 300 in 30 000 ms is 10 a second.
    round.requestsPerSecond = log.count(" -> ") * 1000.0 / static_cast<double>(measured.elapsed());
    tick.stop();
    alarms.stop();
    // The console outlives this block, so it lets go of the rules before they close the journal.
    console.SetEvents(nullptr);
    if (writer) {
      rules->ProgramStopped();
      writer->Stop(5000);
      // Read after Stop has returned, so that records still queued at the last tick have had their
      // chance to be committed.
      round.records = writer->lastCommittedSeq() - firstSeq;
    }
    return round;
  }

  void StopSim() {
    sim_.terminate();
    sim_.waitForFinished(3000);
  }

 private:
  QString folder_;
  QProcess sim_;
};

void Print(const char* name, const Round& r) {
  // The columns must keep the order of the header that main prints. An empty sample needs its own
  // case for the maximum, because max_element then returns end(), which can't be dereferenced.
  std::printf("| %s | %.2f | %.3f | %.3f | %.3f | %.1f / %.1f | %lld |\n", name,
              r.requestsPerSecond, Percentile(r.jitterMs, 0.5), Percentile(r.jitterMs, 0.99),
              r.jitterMs.empty() ? 0.0 : *std::max_element(r.jitterMs.begin(), r.jitterMs.end()),
              Percentile(r.handlerUs, 0.5), Percentile(r.handlerUs, 0.99),
              static_cast<long long>(r.records));
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  int seconds = 30;
  int rounds = 2;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toInt();
    if (args[i] == QLatin1String("--rounds")) rounds = args[i + 1].toInt();
  }
  // Holds both the serial link's path and the journal. It is declared before the bench so that the
  // folder is removed after the simulator's process object is gone.
  QTemporaryDir dir;
  Bench bench(dir.path());
  if (!bench.StartSim()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return 1;
  }
  std::printf(
      "| journal | requests/s | tick jitter p50 (ms) | p99 (ms) | max (ms) | tick handler "
      "p50 / p99 (µs) | records written |\n|---|---|---|---|---|---|---|\n");
  // All rounds pooled: the rounds alternate, so a machine busy with other work for a while
  // weighs on both sides alike.
  Round offAll;
  Round onAll;
  for (int r = 0; r < rounds; ++r) {
    const Round off = bench.Run(false, seconds, QString());
    Print("off", off);
    const Round on = bench.Run(true, seconds, dir.filePath(QStringLiteral("journal.sqlite")));
    Print("on", on);
    offAll.jitterMs.insert(offAll.jitterMs.end(), off.jitterMs.begin(), off.jitterMs.end());
    offAll.handlerUs.insert(offAll.handlerUs.end(), off.handlerUs.begin(), off.handlerUs.end());
    // Adding each round's share gives the mean: 9.8 and 10.2 over two rounds add 4.9 and 5.1,
    // making 10.0.
    offAll.requestsPerSecond += off.requestsPerSecond / rounds;
    onAll.jitterMs.insert(onAll.jitterMs.end(), on.jitterMs.begin(), on.jitterMs.end());
    onAll.handlerUs.insert(onAll.handlerUs.end(), on.handlerUs.begin(), on.handlerUs.end());
    onAll.requestsPerSecond += on.requestsPerSecond / rounds;
    onAll.records += on.records;
    std::fflush(stdout);
  }
  bench.StopSim();
  Print("off, all rounds", offAll);
  Print("on, all rounds", onAll);
  std::printf(
      "\ntick jitter p99, journal on less off (all rounds): %+.3f ms (target: at most "
      "+1 ms)\n",
      Percentile(onAll.jitterMs, 0.99) - Percentile(offAll.jitterMs, 0.99));
  return 0;
}
