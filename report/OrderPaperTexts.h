#pragma once

#include <optional>
#include <string>

#include "JournalRecord.h"
#include "ProductionOrder.h"

namespace ormik {

// How the papers (a batch ticket, an order report) say an order's numbers and a batch's
// place in it, with a decimal comma.

// "12,00 кг": at least two places, more when the dose has them; a recipe order's
// "по рецепту «Смесь трёх», масштаб 1,5".
std::string OrderDoseText(const ProductionOrder& order);
// "± 0,05 кг"; in percent, with what it comes to at the dose: "± 0,5 % (± 0,06 кг)"; a
// recipe order's "по компонентам".
std::string OrderToleranceText(const ProductionOrder& order);
// What was planned: "10 партий", or "120,00 кг" for an order in kilograms; a recipe order's
// "рецепт 2 раза".
std::string OrderPlanText(const ProductionOrder& order);
// A kilogram weight for the papers: "12,00 кг", with more places when it has them.
std::string PaperKgText(double kg);
// A stamped batch's component: "B: 2 из 3" (ComponentStepText, with its order; the number
// alone without it), ", коррекция" for a correction; empty for a batch of no recipe.
std::string BatchComponentText(const JournalRecord& batch,
                               const std::optional<ProductionOrder>& order);
// How far a stamped batch lay from what it was judged against: its net from the order's
// dose, or its component's kilograms so far from the component's dose.
std::optional<double> BatchDeviationKg(const JournalRecord& batch, const ProductionOrder& order);
// A stamped batch's number in its order: "3 из 10", "3" in an order in kilograms; empty for
// a batch of no order.
std::string BatchNumberText(const JournalRecord& batch);
// A stamped batch's verdict in words ("в допуске", "недовес", "перевес"); for a flagged one,
// why it has none: "нет: после перерыва"; "—" for a batch of no order.
std::string BatchVerdictWords(const JournalRecord& batch);
// A batch's net as the journal shows it, with its record's places: "12,100 кг".
std::string BatchNetText(const JournalRecord& batch);

}  // namespace ormik
