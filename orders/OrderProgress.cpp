/*
 * Counts an order's batches and kilograms and, for a recipe, tracks one component at a time.
 * WantedWrite says what to write next, DoseWritten records that it was written, and Count adds
 * each batch and judges the component's sum. ComponentDone, AwaitingDecision and AwaitingBatch are
 * worked out from those counters, while Continued, Halted and Resumed apply decisions to them.
 * Nothing is sent from here: the caller has to report each write back, or WantedWrite keeps asking
 * for it.
 */
#include "OrderProgress.h"

#include <cmath>

#include "OrderFollow.h"

namespace ormik {

OrderProgress::OrderProgress(ProductionOrder order)
    : order_(std::move(order)), startDose_(StartDoseCheck::Of(order_)) {
  // A recipe without components gets no recipe_, and the methods below then treat it as a plain
  // order.
  if (order_.IsRecipe() && ComponentCount(order_) > 0) recipe_.emplace();
}

double OrderProgress::doseKg() const {
  return recipe_ ? ComponentTargetKg(order_, recipe_->step.component) : order_.doseKg;
}

double OrderProgress::toleranceKg() const {
  return recipe_ ? ComponentToleranceKg(order_, recipe_->step.component)
                 : order_.tolerance.KgAt(order_.doseKg);
}

OrderBatchCount OrderProgress::Count(double netKg, bool flagged) {
  OrderBatchCount counted;
  counted.number = ++batchesDone_;
  kgDone_ += netKg;
  if (recipe_) {
    RecipeState& r = *recipe_;
    counted.step = r.step;
    // Read before the increment, so the component's first batch is no correction and later ones
    // are.
    counted.correction = r.batches > 0;
    ++r.batches;
    r.kg += netKg;
    // One flagged batch marks the component's whole sum, whatever follows.
    r.flagged = r.flagged || flagged;
    r.verdict = JudgeComponent(r.kg, r.flagged, doseKg(), toleranceKg());
    r.continued = false;  // a decision was about the kilograms before this batch
    counted.componentKg = r.kg;
    counted.verdict = r.verdict;
  } else if (!flagged) {
    counted.verdict = JudgeBatch(netKg, order_.doseKg, toleranceKg());
  }
  // A batch without a verdict enters neither count, so the two may add up to less than
  // batchesDone_.
  if (counted.verdict) {
    if (*counted.verdict == BatchVerdict::In) {
      ++inTolerance_;
    } else {
      ++outOfTolerance_;
    }
  }
  lastVerdict_ = counted.verdict;
  // Must come after the counters and the verdict are updated, since Complete reads them.
  counted.completesOrder = Complete();
  return counted;
}

bool OrderProgress::Complete() const {
  if (recipe_) return ComponentDone() && !NextStep();
  if (order_.batches) return batchesDone_ >= *order_.batches;
  // The total may fall short by one dose's tolerance: 1000 kg with 5 kg of tolerance is complete
  // at 995 kg.
  if (!order_.totalKg) return false;
  // In micrograms, as the verdict compares, so that sums of binary fractions do not decide.
  return Micrograms(kgDone_) >= Micrograms(*order_.totalKg - toleranceKg());
}

std::string OrderProgress::NumberText(std::int64_t number) const {
  const std::optional<std::int64_t> planned = PlannedBatches(order_);
  if (!planned) return std::to_string(number);
  return std::to_string(number) + " из " + std::to_string(*planned);
}

void OrderProgress::DoseWritten(const RecipeStep& step, double kg, bool correction) {
  if (!recipe_) return;
  if (step != recipe_->step) {
    // The records say the sequence moved there: the next component begins.
    recipe_.emplace();
    recipe_->step = step;
  }
  RecipeState& r = *recipe_;
  ++r.writes;
  r.writtenKg = kg;
  r.lastWriteCorrection = correction;
  // Equal counts mean a batch is awaited. A write at 0 batches followed by one batch gives 0 < 1,
  // so a decision is due; a correction's write makes them equal again.
  r.batchesAtWrite = r.batches;
  r.resumed = false;
  r.halt.clear();
}

void OrderProgress::Continued(const RecipeStep& step) {
  if (!recipe_ || recipe_->step != step || recipe_->batches == 0) return;
  // Going on settles the component, whatever its correction's write came to.
  recipe_->continued = true;
  recipe_->halt.clear();
  recipe_->resumed = false;
}

void OrderProgress::Halted(const RecipeStep& step, std::string reason) {
  if (!recipe_ || recipe_->step != step) return;
  // An empty halt means not halted, so a missing reason needs some text.
  recipe_->halt = reason.empty() ? std::string("остановлено") : std::move(reason);
  recipe_->resumed = false;
}

void OrderProgress::Resumed(const RecipeStep& step) {
  if (!recipe_ || recipe_->step != step || recipe_->halt.empty()) return;
  recipe_->halt.clear();
  recipe_->resumed = true;
}

bool OrderProgress::ComponentDone() const {
  if (!recipe_ || recipe_->batches == 0) return false;
  return recipe_->continued || recipe_->verdict == BatchVerdict::In;
}

bool OrderProgress::AwaitingDecision() const {
  return recipe_ && recipe_->batches > 0 && !ComponentDone() &&
         recipe_->batchesAtWrite < recipe_->batches;
}

bool OrderProgress::AwaitingBatch() const {
  // After a resume the write has to be repeated first, so no batch is awaited until DoseWritten
  // clears the flag.
  return recipe_ && recipe_->writes > 0 && recipe_->batchesAtWrite == recipe_->batches &&
         !ComponentDone() && !recipe_->resumed;
}

std::optional<RecipeStep> OrderProgress::NextStep() const {
  if (!recipe_) return std::nullopt;
  return StepAfter(order_, recipe_->step);
}

std::optional<RecipeDoseWrite> OrderProgress::WantedWrite() const {
  if (!recipe_ || !recipe_->halt.empty()) return std::nullopt;
  const RecipeState& r = *recipe_;
  if (ComponentDone()) {
    const std::optional<RecipeStep> next = NextStep();
    if (!next) return std::nullopt;
    // Takes the next component's target; doseKg() would still give the current one's.
    return RecipeDoseWrite{*next, ComponentTargetKg(order_, next->component), false};
  }
  // Repeats the last write as it was, correction or not, or the component's first dose if none
  // went out.
  if (r.resumed) {
    if (r.writes == 0) return RecipeDoseWrite{r.step, doseKg(), false};
    return RecipeDoseWrite{r.step, r.writtenKg, r.lastWriteCorrection};
  }
  // Only an untouched component asks for its first dose; otherwise a batch or a decision is
  // awaited.
  if (r.writes == 0 && r.batches == 0) return RecipeDoseWrite{r.step, doseKg(), false};
  return std::nullopt;
}

std::optional<double> OrderProgress::CorrectionKg() const {
  if (!AwaitingDecision() || recipe_->verdict != BatchVerdict::Under) return std::nullopt;
  const std::int64_t lacking = Micrograms(doseKg()) - Micrograms(recipe_->kg);
  // Gives nothing when no kilograms are lacking, so a correction is never zero or negative.
  if (lacking <= 0) return std::nullopt;
  return static_cast<double>(lacking) / 1e6;
}

}  // namespace ormik
