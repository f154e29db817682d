#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "CommandLine.h"
#include "ConsoleEventsFanOut.h"
#include "JournalRules.h"
#include "JournalWriter.h"
#include "TrendSampleFanOut.h"
#include "TrendSampler.h"
#include "WallClock.h"

namespace ormik {

// The system's clock as the journal reads it: UTC milliseconds and the local offset.
class SystemWallClock : public WallClock {
 public:
  WallTime Now() override;
};

// The journal and the trend's seconds being written while the console runs: the rules and
// the sampler observe the console, the writer's thread stores what they make. The console
// never waits for any of it.
class JournalRecording {
 public:
  JournalRecording(const ConsoleOptions& options, const QString& journalPath);
  ~JournalRecording();

  ConsoleEvents& events() { return events_; }
  // Where finished seconds go: the writer, and whatever else is added (the live trend).
  TrendSampleFanOut& samples() { return samples_; }
  JournalWriter& writer() { return *writer_; }
  JournalRules& rules() { return rules_; }
  const QString& path() const { return path_; }

 private:
  // Hands the sampler's seconds to the writer.
  class WriterSampleSink : public TrendSampleSink {
   public:
    explicit WriterSampleSink(JournalWriter& writer) : writer_(writer) {}
    void Store(const TrendSample& sample) override { writer_.AppendSample(sample); }

   private:
    JournalWriter& writer_;
  };

  QString path_;
  SystemWallClock clock_;
  std::unique_ptr<JournalWriter> writer_;
  JournalRules rules_;
  TrendSampleFanOut samples_;
  WriterSampleSink toWriter_;
  TrendSampler sampler_;
  ConsoleEventsFanOut events_;
  QTimer secondTimer_;
};

}  // namespace ormik
