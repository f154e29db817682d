#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ConsoleEvents.h"
#include "DoseWriteWatch.h"
#include "OrderProgress.h"

namespace ormik {

// The Доза writes of a running recipe order, one component after another, through the
// console's own parameter path. What the sequence has done is the journal's (the running
// order's RecipeState); this core only decides the next write and watches the one under
// way, from the console's events:
//   - the next component's Доза only once the last one's batch is recorded (its component
//     done) and the controller is not dosing;
//   - a write counts when the controller's read-back of Доза shows it (DoseWriteWatch, as
//     a plain order's start write is watched);
//   - a write that loses its place in the console's queue (another command or entry went
//     out instead), is answered by an alarm or by no reply, or reads back another value,
//     stops the sequence: a halt, never a component dosed with the old Доза. So does a Пуск
//     while a component's Доза is still to be written, and a Доза changed while a
//     component waits for its Пуск.
// Pure: driven by events and by Next() with the console's state and clock.
class RecipeSequence {
 public:
  // How long a write may take from the console's taking it to its read-back.
  static constexpr std::int64_t kConfirmMs = DoseWriteWatch::kConfirmMs;
  // How long after dosing ends its batch is awaited before the sequence asks for Пуск
  // again (a Пуск stopped before any material came makes no batch).
  static constexpr std::int64_t kWeighingMs = 5000;

  struct Now {
    std::int64_t ms = 0;  // the console's clock
    bool linkUp = false;  // the controller answers
    bool dosing = false;
    std::optional<int> doseDecimals;  // the Доза field's places; none before a weight is read
    std::optional<double> doseRead;   // Доза as the console confirmed it; none while not
  };
  struct Write {
    RecipeDoseWrite dose;
    std::string field;  // the five digits
    // The sequence's own write, journaled with the login of whoever started the order; a
    // correction or a write after a resume is journaled as the operator's who asked.
    bool asStarter = true;
  };
  struct Decision {
    std::optional<Write> write;  // to hand to the console now
    std::string halt;            // why to stop the sequence now, in Russian; empty: go on
  };

  // What to do now for the running order (none when no order runs).
  Decision Next(const std::optional<OrderProgress>& running, const Now& now);
  // The console took `write` (it goes out as the next request) at `ms`.
  void Taken(const Write& write, std::int64_t ms);
  // The console's events, in their order.
  void Report(const ConsoleEvent& event);

  // The operator asks for a correction of the current component: what it lacks, in the Доза
  // field's places (rounded to them: a correction is the console's own proposal, said in
  // the dialog before it is written). The reason in Russian when there is none to make.
  struct Correction {
    std::optional<Write> write;
    std::string refusal;
  };
  static Correction CorrectionFor(const OrderProgress& running, const Now& now);
  // Asks for that write: it goes out as the next Next() allows.
  void Request(const Write& write) { requested_ = write; }

  // A write is under way: taken, not yet read back.
  bool Writing() const { return inFlight_.has_value(); }
  // What the sequence does now, in Russian, for the operator's panel and the dialog.
  std::string StateText(const OrderProgress& running, const Now& now) const;

 private:
  struct InFlight {
    Write write;
    DoseWriteWatch watch;
  };

  std::optional<Write> Wanted(const OrderProgress& running) const;

  std::optional<InFlight> inFlight_;
  std::optional<Write> requested_;
  bool startSeen_ = false;  // Пуск went out since the last Next()
  // The last weight read while dosing, and the last write taken (console clock, ms): dosing
  // after the write whose batch is not counted yet is being weighed.
  std::optional<std::int64_t> dosingMs_;
  std::int64_t takenMs_ = 0;
};

}  // namespace ormik
