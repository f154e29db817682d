#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "BatchVerdict.h"
#include "ProductionOrder.h"
#include "RecipeComponents.h"
#include "StartDose.h"

namespace ormik {

// What one batch counted toward an order got.
struct OrderBatchCount {
  std::int64_t number = 0;              // 1 for the order's first batch
  std::optional<BatchVerdict> verdict;  // none for a batch flagged after a gap or unobserved
  bool completesOrder = false;
  // In a recipe order: the component it counted toward, whether it was a correction (not
  // the component's first batch), and the component's kilograms with it. Its verdict is
  // the component's, those kilograms against the component's dose.
  std::optional<RecipeStep> step = std::nullopt;
  bool correction = false;
  double componentKg = 0.0;
};

// A Доза a recipe order needs written: for its component `step`, `kg`; a correction writes
// what the component still lacks.
struct RecipeDoseWrite {
  RecipeStep step;
  double kg = 0.0;
  bool correction = false;
};

// Where a recipe order's current component stands, as the order's records leave it. The
// step moves only with the Доза write of the next component: a batch dosed before that was
// dosed with this component's Доза, and counts toward it.
struct RecipeState {
  RecipeStep step;
  double kg = 0.0;  // its batches' nets
  std::int64_t batches = 0;
  bool flagged = false;                 // a batch after a gap or unobserved among them
  std::optional<BatchVerdict> verdict;  // of kg; none before a batch, or while flagged
  bool continued = false;               // the operator went on past it ("Продолжить")
  std::int64_t writes = 0;              // the Доза writes made for it
  double writtenKg = 0.0;               // what the last of them wrote
  bool lastWriteCorrection = false;
  std::int64_t batchesAtWrite = 0;  // its batches when that write was made
  bool resumed = false;             // the operator resumed after a halt: its Доза goes again
  std::string halt;                 // why the sequence stopped; empty while it runs
};

// How far a running order has come. Fed the order's records in the journal's order, the
// same whether they arrive live or are read back after a restart.
class OrderProgress {
 public:
  explicit OrderProgress(ProductionOrder order);

  // A batch recorded while the order runs. A flagged one (after a gap, unobserved) counts
  // toward the kilograms and keeps its flags, but is not judged: its net may be several
  // batches or a part of one.
  OrderBatchCount Count(double netKg, bool flagged);

  // The planned batches are recorded, or the kilograms reached. With `total_kg`, reached
  // means within one batch's tolerance of it, so that a last batch just under its dose does
  // not ask for one more. A recipe order: its last component is done.
  bool Complete() const;

  const ProductionOrder& order() const { return order_; }
  std::int64_t batchesDone() const { return batchesDone_; }
  double kgDone() const { return kgDone_; }
  std::int64_t inTolerance() const { return inTolerance_; }
  std::int64_t outOfTolerance() const { return outOfTolerance_; }
  std::optional<BatchVerdict> lastVerdict() const { return lastVerdict_; }
  // The dose and tolerance a batch is judged against now: the order's, or the current
  // component's.
  double doseKg() const;
  double toleranceKg() const;

  // "3 из 10"; "3" when the order is given in kilograms or by a recipe.
  std::string NumberText(std::int64_t number) const;

  // Whether the controller confirmed the Доза a plain order started with (an order_dose
  // record: StartDoseChecked).
  const StartDoseCheck& startDose() const { return startDose_; }
  void StartDoseChecked(bool confirmed, std::string reason) {
    startDose_.Checked(confirmed, std::move(reason));
  }

  // A recipe order's current component; none for an order of one dose.
  const std::optional<RecipeState>& recipe() const { return recipe_; }
  // The records of a recipe order's sequence. A Доза written for `step` (the current one:
  // again, or a correction; the next one: the sequence moves on).
  void DoseWritten(const RecipeStep& step, double kg, bool correction);
  // The operator went on past the current component's deviation.
  void Continued(const RecipeStep& step);
  // The sequence stopped (a write refused or unanswered), and the operator resumed it.
  void Halted(const RecipeStep& step, std::string reason);
  void Resumed(const RecipeStep& step);

  // The current component is done: its batches are within tolerance, or the operator went
  // on past them.
  bool ComponentDone() const;
  // A batch of it is out of tolerance (or unjudged) and nothing was done since: the
  // sequence waits for "Продолжить" or a correction.
  bool AwaitingDecision() const;
  // Its Доза is written and no batch came since: it waits for the operator's Пуск.
  bool AwaitingBatch() const;
  // The step after the current one; none after the last.
  std::optional<RecipeStep> NextStep() const;
  // The Доза the sequence needs written now, if any: the first component's, the next
  // component's once this one is done, or this one's again after a resume. None while
  // halted.
  std::optional<RecipeDoseWrite> WantedWrite() const;
  // What a correction would write: what the current component lacks, while it waits for a
  // decision under its dose; none otherwise.
  std::optional<double> CorrectionKg() const;

 private:
  ProductionOrder order_;
  std::int64_t batchesDone_ = 0;
  double kgDone_ = 0.0;
  std::int64_t inTolerance_ = 0;
  std::int64_t outOfTolerance_ = 0;
  std::optional<BatchVerdict> lastVerdict_;
  StartDoseCheck startDose_;
  std::optional<RecipeState> recipe_;
};

}  // namespace ormik
