#pragma once

#include <optional>
#include <string>

#include "BatchTexts.h"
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
// How far a stamped batch lay from what it was judged against: its net from the order's
// dose, or its component's kilograms so far from the component's dose.
std::optional<double> BatchDeviationKg(const JournalRecord& batch, const ProductionOrder& order);
// A batch's net as the journal shows it, with its record's places: "12,100 кг".
std::string BatchNetText(const JournalRecord& batch);

}  // namespace ormik
