#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "ConsoleEvents.h"
#include "JournalBatchFollower.h"
#include "JournalRules.h"
#include "JournalSink.h"
#include "ModbusRegisterMap.h"
#include "OrderProgress.h"
#include "ScaleState.h"
#include "SteadyClock.h"
#include "WallClock.h"

namespace ormik {

// Where the batch count comes from.
enum class BatchSource {
  Journal,   // the batch records the journal commits (JournalBatchesKnown)
  OwnRules,  // no journal is kept: the journal's rules, run here, from the start
};

// The console's values in the Modbus register map, kept from what the console reports:
// a value changes in the handler that decodes its reply; the heartbeat, the fresh bit and
// the seconds of silence at every tick. Batches are those the journal records: its batch
// records as they are committed, or, without a journal, those its rules decide from the
// start.
class ScaleRegisters : public ConsoleEvents {
 public:
  // A reply accepted within this long keeps the values fresh.
  static constexpr std::int64_t kFreshMs = 500;

  explicit ScaleRegisters(SteadyClock& clock, BatchSource source = BatchSource::OwnRules);

  void Report(const ConsoleEvent& event) override;
  // Called once per tick of the console, after its own.
  void Tick();
  // No link fault standing.
  void LinkChanged(bool up);
  // The journal writes normally.
  void JournalChanged(bool writing);
  // The journal's batch records committed so far, counted off the GUI thread (with
  // BatchSource::Journal; ignored otherwise).
  void JournalBatchesKnown(const JournalBatches& batches);
  // The running order as the journal's committed records leave it (none: no order runs),
  // followed off the GUI thread.
  void JournalOrderKnown(const std::optional<OrderProgress>& running);

  const ModbusRegisterMap& map() const { return map_; }

 private:
  class BatchTally : public JournalSink {
   public:
    void Append(JournalRecord record) override;
    std::uint32_t count = 0;
    std::optional<double> lastNetKg;
  };
  class NoWallClock : public WallClock {
   public:
    WallTime Now() override { return {}; }
  };

  void SetBit(std::uint16_t bit, bool on);
  void UpdateSilence();
  void UpdateBatches();

  SteadyClock& clock_;
  ScaleStateTracker tracker_;  // what the scale shows; the registers show it as the form does
  ModbusRegisterMap map_;
  BatchTally tally_;
  NoWallClock noWallClock_;
  std::unique_ptr<JournalRules> rules_;  // OwnRules only
  JournalBatches journal_;
  std::int64_t lastReplyMs_;  // the start, until a reply is accepted
  bool replied_ = false;
  std::uint16_t heartbeat_ = 0;
};

}  // namespace ormik
