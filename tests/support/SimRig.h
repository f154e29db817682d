#pragma once
// The controller simulator on a pseudo-terminal, for tests of the real program: commands
// in, its state and the count of requests it answered out. The test target defines
// ORMIK_SIM_PATH.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <optional>
#include <utility>

namespace ormik::test {

class SimRig {
 public:
  struct Status {
    int batches = 0;
    double sumKg = 0.0;
  };

  ~SimRig() { Stop(); }

  // Starts the simulator with small, quick batches: 3.5 kg in at `fillRateKgS`, 0.5 kg in
  // flight, 4 kg out at 20 kg/s (about one batch a second at 6 kg/s).
  bool Start(const QString& link, const QStringList& extra = {}, int fillRateKgS = 6) {
    link_ = link;
    said_.clear();
    log_.clear();
    requests_ = 0;
    counted_ = 0;
    sim_.setProgram(QStringLiteral(ORMIK_SIM_PATH));
    sim_.setArguments(QStringList{"--link", link, "--verbose", "--dose", "4", "--residual", "0.5",
                                  "--fill-rate", QString::number(fillRateKgS), "--empty-rate", "20",
                                  "--settle-ms", "200"} +
                      extra);
    sim_.start();
    if (!sim_.waitForStarted()) return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000 && !said_.contains("controller on")) {
      sim_.waitForReadyRead(100);
      said_ += sim_.readAllStandardOutput();
    }
    return said_.contains("controller on") && sim_.state() == QProcess::Running;
  }
  // Ends the simulator as a service manager would; true when it ended cleanly by itself.
  bool Stop() {
    if (sim_.state() == QProcess::NotRunning) return true;
    sim_.terminate();
    if (sim_.waitForFinished(3000)) return sim_.exitStatus() == QProcess::NormalExit;
    sim_.kill();
    sim_.waitForFinished(1000);
    return false;
  }

  // Types one command on the simulator's standard input.
  void Do(const QString& command) {
    sim_.write((command + QLatin1Char('\n')).toUtf8());
    sim_.waitForBytesWritten(1000);
  }

  // Asks for the simulator's state; nullopt when it does not answer within a second.
  std::optional<Status> AskStatus() {
    said_.clear();
    Do(QStringLiteral("status"));
    static const QRegularExpression pattern(QStringLiteral(" sum ([0-9.]+) .* batches (\\d+) "));
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1000) {
      said_ += sim_.readAllStandardOutput();
      const auto match = pattern.match(QString::fromUtf8(said_));
      if (match.hasMatch()) return Status{match.captured(2).toInt(), match.captured(1).toDouble()};
      QTest::qWait(10);  // the program under test runs on this thread's event loop too
    }
    return std::nullopt;
  }

  // Requests answered so far, counted from the simulator's log (--verbose).
  qint64 Requests() {
    const QByteArray log = sim_.readAllStandardError();
    requests_ += log.count(" -> ");
    log_ += log;
    return requests_;
  }
  // Every request and reply so far, one "ormik-sim: REQUEST -> REPLY" line each.
  const QByteArray& RequestLog() {
    Requests();
    return log_;
  }
  // Requests answered since the last call.
  int RequestsSinceLastCall() {
    const qint64 now = Requests();
    return static_cast<int>(now - std::exchange(counted_, now));
  }

  // Requests per second over `ms` of running the event loop.
  double RequestRate(int ms) {
    const qint64 before = Requests();
    QElapsedTimer took;
    took.start();
    QTest::qWait(ms);
    return (Requests() - before) * 1000.0 / static_cast<double>(took.elapsed());
  }

  QString link() const { return link_; }

 private:
  QProcess sim_;
  QString link_;
  QByteArray said_;
  QByteArray log_;
  qint64 requests_ = 0;
  qint64 counted_ = 0;
};

}  // namespace ormik::test
