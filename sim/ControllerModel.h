#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace ormik::sim {

// The weighing and dosing controller as the console sees it over the line: it answers
// each complete request with one reply and runs the dosing process of a batch scale.
// Plain class driven by received bytes and by Advance(); no I/O and no clock of its own.
class ControllerModel {
 public:
  enum class Phase : std::uint8_t { Stopped, Filling, Settling, Emptying };

  struct Settings {
    int address = 0;                // the address digit the controller answers to
    double fillRateKgPerS = 20.0;   // through the inlet gate
    double emptyRateKgPerS = 40.0;  // through the outlet gate
    int settleMs = 500;             // in-flight material lands, then the batch is weighed
  };

  struct Params {
    double residualKg = 1.5;  // Остаток: the inlet closes this much below the dose
    double doseKg = 100.0;    // Доза: one batch
    int limitKg = 0;          // Предел: dosing stops once the sum reaches it; 0 = no limit
  };

  ControllerModel(const Settings& settings, const Params& params);

  // Takes bytes from the line; returns the replies to the requests they complete.
  std::vector<std::string> Receive(const std::string& bytes);
  // Moves the dosing process on by `ms` milliseconds.
  void Advance(int ms);

  // A standing alarm: every reply is an alarm reply with this code until it is set to 0.
  void SetAlarm(int code) { standingAlarm_ = code; }
  // The next reply only is an alarm reply with this code.
  void SetAlarmOnce(int code) { onceAlarm_ = code; }
  // Number replies carry values the console cannot convert (two separators, a total past
  // the 32-bit range), as a faulty controller would.
  void SetBadValues(bool on) { badValues_ = on; }
  bool BadValues() const { return badValues_; }
  // Parameter writes are answered as usual but not taken, as on a controller whose keypad
  // lock is on: a read-back shows the old value.
  void SetReadOnly(bool on) { readOnly_ = on; }
  bool ReadOnly() const { return readOnly_; }

  // Operator actions, also reachable from the line.
  void Start();
  void Stop();
  void Zero();
  void ZeroTotal();

  Phase phase() const { return phase_; }
  bool Dosing() const { return phase_ != Phase::Stopped; }
  bool InletOpen() const { return phase_ == Phase::Filling; }
  bool OutletOpen() const { return phase_ == Phase::Emptying; }
  double WeightKg() const { return weightKg_; }
  double SumKg() const { return sumKg_; }
  double TotalKg() const { return totalKg_; }
  int Batches() const { return batches_; }
  const Params& params() const { return params_; }
  Params& params() { return params_; }
  void SetWeightKg(double kg) { weightKg_ = kg; }
  // The next batch weighs `kg` once its material in flight has landed, whatever Доза says,
  // as when the inlet overshoots or falls short; batches queue in the order given.
  void QueueBatchKg(double kg) { queuedBatchKg_.push_back(kg); }
  // Requests taken so far, as letters, for logs and tests.
  const std::string& RequestLog() const { return requestLog_; }

  // Reply texts, exposed for the line formats' own tests.
  std::string WeightField() const;
  std::string ReplyFor(char letter);
  static std::size_t ReplyLength(char letter);

 private:
  void Execute(char letter, const std::string& field);
  void WriteParam(char letter, const std::string& field);
  std::string AlarmReply(int code, std::size_t length) const;
  std::string InfField() const;
  void FinishBatch();

  Settings settings_;
  Params params_;
  Phase phase_ = Phase::Stopped;
  double weightKg_ = 0.0;
  double sumKg_ = 0.0;
  double totalKg_ = 0.0;
  double batchKg_ = 0.0;
  std::deque<double> queuedBatchKg_;
  int settleLeftMs_ = 0;
  int batches_ = 0;
  int standingAlarm_ = 0;
  int onceAlarm_ = 0;
  int lastAlarm_ = 0;
  bool badValues_ = false;
  bool readOnly_ = false;
  std::string input_;
  std::string requestLog_;
};

}  // namespace ormik::sim
