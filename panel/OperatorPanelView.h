#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "OperatorPanelState.h"
#include "OrderProgress.h"
#include "OrderResult.h"

namespace ormik {

// One named line of the running order: "Партий" — "2 из 3".
struct PanelLine {
  std::string name;
  std::string value;
};

// Everything the operator's panel shows, as texts and plain values: the widget only lays
// them out. Pure, so that each word the operator reads is decided and tested here.
struct OperatorPanelView {
  ScaleWord word = ScaleWord::NoLink;
  std::string stateText;  // "Ожидание", "Дозирование", "Авария", "Нет связи"
  std::string alarmText;   // the standing alarm's banner text, under the state word
  std::string weightText;  // "12,020" in the controller's places; "—" before the first reading
  bool weightGrey = true;  // not confirmed by the controller
  // While dosing with a Доза read: the weight against it, 0 to 1, and what the bar says.
  bool barShown = false;
  double barFraction = 0.0;
  std::string barText;     // "Доза 12,00 кг"
  std::string orderTitle;  // "Заказ «З-17»", or "Заказ не идёт"
  // Product, lot, batches, kilograms, out of tolerance, Доза and tolerance: always these
  // six, "—" when no order runs. A recipe order: product, lot, the component ("B: 2 из 3"),
  // its Доза and tolerance, the next component, kilograms, and what the sequence does.
  std::vector<PanelLine> orderLines;
  // The sequence waits for the operator or has stopped: its line is an alert.
  bool recipeAlert = false;
  // The order's Доза line (its index in orderLines): grey while the controller's Доза as
  // read is not the dose shown (written, not read back yet; refused; replaced in the
  // queue; the line lost), red when the controller did not confirm the Доза a plain order
  // started with and does not hold it.
  std::optional<std::size_t> doseLine;
  bool doseGrey = false;
  bool doseAlert = false;
  // The last batch counted toward an order: "12,100 кг" and its verdict ("перевес", "—").
  std::string lastBatchText;
  std::string verdictText;
  std::optional<BatchVerdict> verdict;
};

// The most lines of the running order: the panel keeps a row for each.
constexpr std::size_t kMaxOrderLines = 7;

// `lastBatch`: the last batch counted toward an order (the running one, or the one that
// ended last), none since the program started or since an order started. The order's
// kilograms are shown in its places (the weight's before the first batch). `recipeState`:
// what a running recipe order's sequence does (RecipeSequence::StateText).
OperatorPanelView PanelViewOf(const OperatorPanelState& scale,
                              const std::optional<OrderProgress>& running,
                              const std::optional<OrderBatch>& lastBatch,
                              const std::string& recipeState = {});

}  // namespace ormik
