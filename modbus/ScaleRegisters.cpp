/*
 * Turns console events, ticks and journal answers into writes to one register map. Report passes
 * an event to tracker_ first, then copies the resulting state into the registers of that event, so
 * a register follows the tracker rather than the raw event in most cases. Batch figures have one
 * of two sources, fixed at construction: rules_ filling tally_, or journal_ as handed in from
 * outside; UpdateBatches picks between them. Nothing here locks, so calls must come from one
 * thread.
 */
#include "ScaleRegisters.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "DecimalText.h"
#include "JournalKinds.h"
#include "OrderFollow.h"

namespace ormik {
namespace {

// The most a 16-bit register holds, a little over 18 hours; a longer silence stays at this figure
// instead of wrapping back to a small one.
constexpr std::int64_t kMaxSilenceS = 65535;
// The places the form shows Остаток and Доза with (Предел as the controller sent it).
constexpr int kParamPlaces = 3;

// The value as the form shows it, to its places after the comma.
std::optional<double> AsShown(std::optional<double> value, int decimals) {
  if (!value) return std::nullopt;
  // Goes through the text and back, so the register carries the rounded number and not digits the
  // form does not show.
  return ShownNumber(FormatFixed(*value, 1, decimals));
}

// No verdict reads as kVerdictNone, and so would a value outside the three cases.
ModbusVerdict VerdictWord(const std::optional<BatchVerdict>& verdict) {
  if (!verdict) return kVerdictNone;
  switch (*verdict) {
    case BatchVerdict::In:
      return kVerdictIn;
    case BatchVerdict::Under:
      return kVerdictUnder;
    case BatchVerdict::Over:
      return kVerdictOver;
  }
  return kVerdictNone;
}

// Clamps before the cast, which alone would wrap: -1 gives 0, and 4294967296 gives 4294967295
// instead of 0.
std::uint32_t Uint32Of(std::int64_t count) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, UINT32_MAX));
}

// Kilograms to grams, or tonnes to kilograms. No value stays no value, so SetInt32 writes its "not
// read" mark instead of a 0 that would pass for a weight.
std::optional<double> Times1000(std::optional<double> value) {
  if (value) return *value * 1000.0;
  return std::nullopt;
}

}  // namespace

// Takes what rules_ decides, keeping the batch records alone. A batch whose net_kg is missing or
// not a double is still counted, and lastNetKg keeps the weight before it.
void ScaleRegisters::BatchTally::Append(JournalRecord record) {
  if (record.kind != kind::kBatch) return;
  ++count;
  if (const JournalValue* net = record.Find("net_kg")) {
    if (const double* kg = std::get_if<double>(net)) lastNetKg = *kg;
  }
}

// The clock is held by reference and read here already, so it must be running before this object
// is built and must outlive it.
ScaleRegisters::ScaleRegisters(SteadyClock& clock, BatchSource source)
    : clock_(clock), lastReplyMs_(clock.NowMs()) {
  // With a journal, its rules alone decide: rules run here would start without the
  // journal's last sum and count batches it never records.
  if (source == BatchSource::OwnRules) {
    rules_ = std::make_unique<JournalRules>(tally_, noWallClock_);
  }
  // Gives the batch and silence registers their starting values, so a client that reads before the
  // first event finds them filled.
  UpdateBatches();
  UpdateSilence();
}

void ScaleRegisters::Report(const ConsoleEvent& event) {
  // Must come before the switch, whose cases read the state this event has just changed.
  tracker_.Apply(event);
  const ScaleState& state = tracker_.state();
  switch (event.kind) {
    case ConsoleEventKind::WeightRead: {
      // The float and the integer register both come from the one rounded value, so they agree:
      // 12.3454 kg shown as 12.345 gives 12345 g.
      const std::optional<double> kg = AsShown(state.weightKg, 3);
      map_.SetFloat(kRegWeightKg, kg);
      map_.SetInt32(kRegWeightG, Times1000(kg));
      SetBit(kStatusDosing, state.dosing);
      break;
    }
    case ConsoleEventKind::SumRead: {
      const std::optional<double> kg = AsShown(state.sumKg, 2);
      map_.SetFloat(kRegSumKg, kg);
      map_.SetInt32(kRegSumG, Times1000(kg));
      break;
    }
    case ConsoleEventKind::TotalRead: {
      const std::optional<double> tonnes = AsShown(state.totalT, 3);
      map_.SetFloat(kRegTotalT, tonnes);
      map_.SetInt32(kRegTotalKg, Times1000(tonnes));
      break;
    }
    case ConsoleEventKind::ParamRead:
      if (event.param == Param::Residual) {
        map_.SetFloat(kRegResidual, AsShown(state.residual, kParamPlaces));
      }
      if (event.param == Param::Limit) map_.SetFloat(kRegLimit, state.limit);
      if (event.param == Param::Dose) map_.SetFloat(kRegDose, AsShown(state.dose, kParamPlaces));
      break;
    case ConsoleEventKind::ReplyAccepted:
      // The console takes its banner down at any accepted reply.
      replied_ = true;
      lastReplyMs_ = clock_.NowMs();
      SetBit(kStatusAlarm, false);
      map_.SetWord(kRegAlarmCode, 0);
      SetBit(kStatusDosing, event.dosing);
      // Sets the fresh bit at the reply itself instead of at the next tick.
      UpdateSilence();
      break;
    case ConsoleEventKind::AlarmRaised:
      SetBit(kStatusAlarm, true);
      // Without an alarm in the state the code is 0, while the alarm bit is set all the same.
      map_.SetWord(kRegAlarmCode, state.alarm ? state.alarm->code : 0);
      break;
    case ConsoleEventKind::ValuesConfirmed:
      // The value registers keep the last values read; this bit tells whether they are
      // all from since the link came back.
      SetBit(kStatusConfirmed, state.confirmed);
      break;
    // No register depends on these, but rules_ below still receives them.
    case ConsoleEventKind::CommandSent:
    case ConsoleEventKind::ParamWriteSent:
    case ConsoleEventKind::ClickRefused:
      break;
  }
  // After the switch and for each kind of event: the rules may record a batch at any of them, and
  // UpdateBatches then copies the tally to the map.
  if (rules_) {
    rules_->Report(event);
    UpdateBatches();
  }
}

// Silence grows while nothing arrives, so no event can clear the fresh bit; that needs this
// regular call.
void ScaleRegisters::Tick() {
  map_.SetWord(kRegHeartbeat, ++heartbeat_);
  UpdateSilence();
}

void ScaleRegisters::LinkChanged(bool up) {
  tracker_.LinkChanged(up);
  SetBit(kStatusLinkUp, tracker_.state().linkUp);
}

void ScaleRegisters::JournalChanged(bool writing) {
  SetBit(kStatusJournalOk, writing);
}

void ScaleRegisters::JournalBatchesKnown(const JournalBatches& batches) {
  if (rules_) return;
  journal_ = batches;
  UpdateBatches();
}

// Writes all six order registers at each call, so that none keeps a figure of an order that has
// ended.
void ScaleRegisters::JournalOrderKnown(const std::optional<OrderProgress>& running) {
  map_.SetWord(kRegOrderRunning, running ? 1 : 0);
  map_.SetUint32(kRegOrderBatchesDone, running ? Uint32Of(running->batchesDone()) : 0);
  map_.SetUint32(kRegOrderBatchesPlanned,
                 running ? Uint32Of(PlannedBatches(running->order()).value_or(0)) : 0);
  map_.SetFloat(kRegOrderKgDone, running ? running->kgDone() : 0.0);
  map_.SetFloat(kRegOrderKgPlanned, running ? PlannedKg(running->order()) : 0.0);
  map_.SetWord(kRegOrderOutOfTolerance, running ? static_cast<std::uint16_t>(std::min<std::int64_t>(
                                                      running->outOfTolerance(), UINT16_MAX))
                                                : 0);
}

// Changes one bit and keeps the others, which share the register: with status 5 (link up, alarm),
// clearing kStatusAlarm leaves 1. `bit` is a mask, not a position.
void ScaleRegisters::SetBit(std::uint16_t bit, bool on) {
  const std::uint16_t status = map_.At(kRegStatus);
  map_.SetWord(kRegStatus, static_cast<std::uint16_t>(on ? status | bit : status & ~bit));
}

void ScaleRegisters::UpdateSilence() {
  const std::int64_t silentMs = std::max<std::int64_t>(0, clock_.NowMs() - lastReplyMs_);
  // A reply 499 ms old is fresh, one 500 ms old is not. Without replied_, the first half second
  // after the start would look fresh with nothing read.
  SetBit(kStatusFresh, replied_ && silentMs < kFreshMs);
  map_.SetWord(kRegSilenceS, static_cast<std::uint16_t>(std::min(silentMs / 1000, kMaxSilenceS)));
}

void ScaleRegisters::UpdateBatches() {
  const JournalBatches& batches =
      rules_ ? JournalBatches{tally_.count, tally_.lastNetKg, std::nullopt} : journal_;
  map_.SetUint32(kRegBatches, batches.count);
  map_.SetFloat(kRegLastBatchKg, batches.lastNetKg);
  map_.SetWord(kRegLastVerdict, VerdictWord(batches.lastVerdict));
}

}  // namespace ormik
