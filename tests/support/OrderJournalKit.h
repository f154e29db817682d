#pragma once

// Journal records of production orders as the console writes them: an order's start, its
// batches stamped with it and judged, its end; each with the next seq. For the tests of
// those who only read the journal (the publishers).
#include <optional>
#include <string>
#include <vector>

#include "JournalKinds.h"
#include "JournalRecord.h"
#include "OrderProgress.h"
#include "OrderRecords.h"

namespace ormik::test {

inline ProductionOrder TestOrder(const std::string& id, std::optional<std::int64_t> batches,
                                 std::optional<double> totalKg = std::nullopt) {
  ProductionOrder order;
  order.id = id;
  order.product = "Смесь «Летняя»";
  order.lot = "L-17";
  order.doseKg = 12.0;
  order.batches = batches;
  order.totalKg = totalKg;
  order.tolerance = {Tolerance::Unit::Kg, 0.05};
  return order;
}

// A recipe order of two components: A 12 kg ± 0,05 kg, B 8,5 kg ± 2 % (0,17 kg).
inline ProductionOrder TestRecipeOrder(const std::string& id, std::int64_t runs = 1,
                                       double scale = 1.0) {
  ProductionOrder order;
  order.id = id;
  order.product = "Бетон М300";
  order.lot = "L-9";
  order.recipeId = "R-1";
  order.batches = runs;
  order.scale = scale;
  order.recipe = OrderRecipe{
      "R-1",
      "Смесь двух",
      {{"A", 12.0, {Tolerance::Unit::Kg, 0.05}}, {"B", 8.5, {Tolerance::Unit::Percent, 2.0}}}};
  return order;
}

class OrderJournalKit {
 public:
  explicit OrderJournalKit(std::int64_t firstSeq = 1) : nextSeq_(firstSeq) {}

  std::vector<JournalRecord> records;

  const JournalRecord& Start(const ProductionOrder& order) {
    JournalRecord& record = Add(kind::kOrderStart);
    record.fields = OrderStartFields(order, order.id + ".json");
    record.fields.push_back({"user", std::string("petrov")});
    running_.emplace(order);
    return record;
  }
  // Stamped and judged when an order runs, as the console does; the order is not ended here
  // when the batch completes it (End does that).
  const JournalRecord& Batch(double netKg, bool afterGap = false) {
    JournalRecord& record = Add(kind::kBatch);
    record.fields = {{"net_kg", netKg}, {"after_gap", afterGap}, {"unobserved", false}};
    if (running_) {
      const OrderBatchCount counted = running_->Count(netKg, afterGap);
      StampBatch(record, *running_, counted);
    }
    return record;
  }
  const JournalRecord& End(OrderEnd status = OrderEnd::Completed) {
    JournalRecord& record = Add(kind::kOrderEnd);
    record.fields = OrderEndFields(*running_, status);
    record.fields.push_back({"user", std::string("petrov")});
    running_.reset();
    return record;
  }
  // A recipe order's Доза write for `step`, stamped as its sequence stamps it.
  const JournalRecord& DoseWrite(const RecipeStep& step, double kg, bool correction = false) {
    JournalRecord& record = Add(kind::kParamWrite);
    record.fields = {{"param", std::string("dose")},
                     {"field", std::string("00000")},
                     {"value", kg},
                     {"user", std::string("petrov")}};
    StampDoseWrite(record, running_->order(), {step, kg, correction});
    running_->DoseWritten(step, kg, correction);
    return record;
  }
  // "Продолжить" past the current component.
  const JournalRecord& Continue() {
    JournalRecord& record = Add(kind::kRecipeContinue);
    record.fields = RecipeContinueFields(*running_);
    record.fields.push_back({"user", std::string("sidorov")});
    running_->Continued(running_->recipe()->step);
    return record;
  }
  // A record no order reads.
  const JournalRecord& Other() {
    JournalRecord& record = Add(kind::kDosingStart);
    return record;
  }

 private:
  JournalRecord& Add(const char* kind) {
    JournalRecord record;
    record.seq = nextSeq_++;
    record.at = {1'800'000'000'000 + record.seq * 1000, 3 * 3600};
    record.kind = kind;
    records.push_back(std::move(record));
    return records.back();
  }

  std::int64_t nextSeq_;
  std::optional<OrderProgress> running_;
};

}  // namespace ormik::test
