#pragma once

#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"
#include "OrderProgress.h"
#include "OrderResult.h"

namespace ormik {

// What the journal keeps of orders, written and read back in one place.

// An order's start: its file's fields (null where the file had none), the file's name and
// the Доза its start wrote (dose_field). Who started it is added by whoever journals the
// action.
std::vector<JournalField> OrderStartFields(const ProductionOrder& order, const std::string& file);
// The order an order_start record started; nothing when the record is no whole order.
std::optional<ProductionOrder> OrderFromStart(const JournalRecord& start);

// How the controller answered the Доза a plain order's start wrote (its startDoseField, at
// the field's `decimals`): confirmed, or not and why.
std::vector<JournalField> OrderDoseFields(const ProductionOrder& order, int decimals,
                                          bool confirmed, const std::string& reason);
// What an order_dose record says, read back: confirmed, or not and why.
struct OrderDoseAnswer {
  bool confirmed = false;
  std::string reason;
};
OrderDoseAnswer OrderDoseAnswerOf(const JournalRecord& orderDose);

// An order's end with what it came to.
std::vector<JournalField> OrderEndFields(const OrderProgress& progress, OrderEnd status);

// Marks a batch record with the running order, its number in it and its verdict; in a
// recipe order also its component (recipe_run, component_no, component, correction,
// component_kg, component_dose_kg, component_tolerance_kg), and no planned count.
void StampBatch(JournalRecord& batch, const OrderProgress& progress,
                const OrderBatchCount& counted);
// The id of the order a batch record was made for; empty for none.
std::string BatchOrderId(const JournalRecord& batch);
// A batch record's net and flags, for counting it toward its order.
double BatchNetKg(const JournalRecord& batch);
bool BatchFlagged(const JournalRecord& batch);
// A stamped batch judged under or over its order's tolerance.
bool BatchOutOfTolerance(const JournalRecord& batch);
// A recipe batch's component as its stamp keeps it: the component's kilograms with it, its
// dose and its tolerance; each none where the record does not hold it.
struct BatchComponentStamp {
  std::optional<double> kg;
  std::optional<double> doseKg;
  std::optional<double> toleranceKg;
};
BatchComponentStamp BatchComponentStampOf(const JournalRecord& batch);
// The order a record names (a stamped batch, a recipe's Доза write or decision); empty for
// none.
std::string RecordOrderId(const JournalRecord& record);
// The recipe step a record names (recipe_run, component_no); none when it names none.
std::optional<RecipeStep> StepOf(const JournalRecord& record);
// Marks a param_write record of Доза as the recipe order's write for a step.
void StampDoseWrite(JournalRecord& write, const ProductionOrder& order,
                    const RecipeDoseWrite& dose);
// The recipe's Доза write a param_write record was stamped as; none for any other record.
std::optional<RecipeDoseWrite> DoseWriteOf(const JournalRecord& write);
// What a recipe's decision or halt names: the order, the step and its component's name.
std::vector<JournalField> RecipeStepFields(const OrderProgress& progress);
// "Продолжить": the step's fields, then what its component got (kg) and its verdict.
std::vector<JournalField> RecipeContinueFields(const OrderProgress& progress);
// A stored batch record as the order's result file lists it.
OrderBatch OrderBatchFrom(const JournalRecord& batch);

// The result of order `id` from stored records (oldest first) that hold its order_start, its
// batches and its order_end; nothing while they do not hold both ends. The last order_start
// of that id counts: an id is started once per scale.
std::optional<OrderResult> OrderResultFrom(const std::vector<JournalRecord>& records,
                                           const std::string& id, const std::string& stream);
// The kinds of record OrderResultFrom reads: what a reader of the journal fetches for it.
const std::vector<std::string>& OrderResultKinds();

}  // namespace ormik
