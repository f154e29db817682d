#pragma once
// A program of ours run as an operator runs it from a shell, and arguments as the parsers
// take them.

#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

namespace ormik::test {

inline std::vector<std::string> ToArgs(const QStringList& list) {
  std::vector<std::string> args;
  for (const QString& a : list) args.push_back(a.toStdString());
  return args;
}

struct ProgramRun {
  bool finished = false;  // it ended by itself, within the time given
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
  QString errText() const { return QString::fromUtf8(err); }
};

// Runs `program` with no display at all and with HOME and XDG_DATA_HOME under `home`:
// the commands must not need a display, and must never touch the user's own files.
inline ProgramRun RunHeadless(const QString& program, const QStringList& args, const QString& home,
                              int timeoutMs = 30000) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  process.setProcessEnvironment(env);
  process.start(program, args);
  ProgramRun run;
  run.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
  if (!run.finished) {
    process.kill();
    process.waitForFinished(1000);
  }
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

}  // namespace ormik::test
