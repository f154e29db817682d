#pragma once
// The built console as an operator starts it: a process of its own, its window on the
// offscreen platform. The test target defines ORMIK_CONSOLE_PATH.

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace ormik::test {

class ConsoleProcess {
 public:
  ConsoleProcess() {
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
  }
  // A console left running by a failed check does not outlive the test.
  ~ConsoleProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  // One more variable in the console's environment (settings folders, logging rules...).
  ConsoleProcess& Env(const QString& name, const QString& value) {
    env_.insert(name, value);
    return *this;
  }
  // What the console prints, both streams, goes on the end of `file`.
  ConsoleProcess& AppendOutputTo(const QString& file) {
    process_.setStandardOutputFile(file, QIODevice::Append);
    process_.setStandardErrorFile(file, QIODevice::Append);
    return *this;
  }
  // What the console prints, both streams in one, is kept for Output.
  ConsoleProcess& KeepOutput() {
    process_.setStandardOutputFile(QString());
    process_.setStandardErrorFile(QString());
    process_.setProcessChannelMode(QProcess::MergedChannels);
    return *this;
  }
  // Only its standard error is kept for Output, the rest dropped.
  ConsoleProcess& KeepErrors() {
    process_.setStandardErrorFile(QString());
    return *this;
  }

  // Starts the console with `args`; true once the process runs.
  bool Start(const QStringList& args, int waitMs = 5000) {
    process_.setProcessEnvironment(Environment());
    process_.start(QStringLiteral(ORMIK_CONSOLE_PATH), args);
    return process_.waitForStarted(waitMs);
  }
  // Starts the console and waits, at most `waitMs`, for it to end by itself.
  bool Run(const QStringList& args, int waitMs = 60000) {
    return Start(args) && process_.waitForFinished(waitMs);
  }
  // What it printed since the last call, as kept by KeepOutput or KeepErrors.
  QByteArray Output() { return process_.readAllStandardOutput() + process_.readAllStandardError(); }

  // Ends it as a service manager does (SIGTERM); true when it ended within `waitMs`.
  bool Terminate(int waitMs = 10000) {
    process_.terminate();
    return process_.waitForFinished(waitMs);
  }
  // Ends it as a power cut would end the program (SIGKILL); true once it is gone.
  bool Kill(int waitMs = 5000) {
    process_.kill();
    return process_.waitForFinished(waitMs);
  }

  qint64 pid() const { return process_.processId(); }
  // What /proc says the process has mapped: the libraries and modules it loaded.
  QByteArray Mapped() const {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process_.processId()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
  }
  QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
  int exitCode() const { return process_.exitCode(); }
  QProcess& process() { return process_; }

 private:
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(env_);
    return env;
  }

  QProcess process_;
  QProcessEnvironment env_;
};

}  // namespace ormik::test
