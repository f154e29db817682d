#pragma once

#include <cstdint>
#include <optional>

#include "ConsoleEvents.h"
#include "JournalRules.h"
#include "JournalSink.h"
#include "ModbusRegisterMap.h"
#include "SteadyClock.h"
#include "WallClock.h"

namespace ormik {

// What the journal held before this run: its batch records and the last one's net weight.
struct JournalBatches {
  std::uint32_t count = 0;
  std::optional<double> lastNetKg;
};

// The console's values in the Modbus register map, kept from what the console reports:
// a value changes in the handler that decodes its reply; the heartbeat, the fresh bit and
// the seconds of silence at every tick. Batches are the journal's own (the same rules
// decide them), counted on from the journal's count when it is known.
class ScaleRegisters : public ConsoleEvents {
 public:
  // A reply accepted within this long keeps the values fresh.
  static constexpr std::int64_t kFreshMs = 500;

  explicit ScaleRegisters(SteadyClock& clock);

  void Report(const ConsoleEvent& event) override;
  // Called once per tick of the console, after its own.
  void Tick();
  // No link fault standing.
  void LinkChanged(bool up);
  // The journal writes normally.
  void JournalChanged(bool writing);
  // The journal's batches before this run, counted off the GUI thread.
  void JournalBatchesKnown(const JournalBatches& batches);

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
  ModbusRegisterMap map_;
  BatchTally tally_;
  NoWallClock noWallClock_;
  JournalRules rules_;
  JournalBatches journal_;
  std::int64_t lastReplyMs_;  // the start, until a reply is accepted
  bool replied_ = false;
  std::uint16_t heartbeat_ = 0;
};

}  // namespace ormik
