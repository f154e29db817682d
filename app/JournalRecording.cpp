/*
 * Records a console run: events_ passes the console's reports to the rules and the sampler, and
 * the sampler's finished seconds go through samples_ to the writer. Both chains are joined before
 * the writer starts, and the start record follows because it needs what opening the journal found.
 */
#include "JournalRecording.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "JournalStore.h"

namespace ormik {

WallTime SystemWallClock::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  // Both values come from one reading, so they belong to the same instant; Qt gives the offset in
  // seconds, 7200 for UTC+2.
  return {now.toMSecsSinceEpoch(), now.offsetFromUtc()};
}

JournalRecording::JournalRecording(const ConsoleOptions& options, const QString& journalPath)
    : path_(journalPath),
      writer_(std::make_unique<JournalWriter>(std::make_unique<JournalStore>(journalPath),
                                              journalPath, clock_)),
      rules_(*writer_, clock_),
      toWriter_(*writer_),
      sampler_(samples_, clock_) {
  QDir().mkpath(QFileInfo(journalPath).absolutePath());
  samples_.Add(toWriter_);
  events_.Add(rules_);
  events_.Add(sampler_);
  const JournalOpened opened = writer_->Start();
  JournalRules::ProgramInfo info;
  info.version = "1.0";
  info.port = options.port;
  info.journal = journalPath.toStdString();
  info.user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME")).toStdString();
  rules_.ProgramStarted(info, opened.uncleanEnd);
  // Closes each second of the trend even when no weight comes.
  secondTimer_.setInterval(250);
  QObject::connect(&secondTimer_, &QTimer::timeout, [this] { sampler_.Poll(); });
  secondTimer_.start();
}

JournalRecording::~JournalRecording() {
  secondTimer_.stop();
  // Must precede Stop, while the writer can still take the stop record.
  rules_.ProgramStopped();
  writer_->Stop();
}

}  // namespace ormik
