#pragma once

#include <string>

#include "JournalRecord.h"
#include "ProductionOrder.h"

namespace ormik {

// How the papers (a batch ticket, an order report) say an order's numbers and a batch's
// place in it, with a decimal comma.

// "12,00 кг": at least two places, more when the dose has them.
std::string OrderDoseText(const ProductionOrder& order);
// "± 0,05 кг"; in percent, with what it comes to at the dose: "± 0,5 % (± 0,06 кг)".
std::string OrderToleranceText(const ProductionOrder& order);
// What was planned: "10 партий", or "120,00 кг" for an order in kilograms.
std::string OrderPlanText(const ProductionOrder& order);
// A stamped batch's number in its order: "3 из 10", "3" in an order in kilograms; empty for
// a batch of no order.
std::string BatchNumberText(const JournalRecord& batch);
// A stamped batch's verdict in words ("в допуске", "недовес", "перевес"); for a flagged one,
// why it has none: "нет: после перерыва"; "—" for a batch of no order.
std::string BatchVerdictWords(const JournalRecord& batch);
// A batch's net as the journal shows it, with its record's places: "12,100 кг".
std::string BatchNetText(const JournalRecord& batch);

}  // namespace ormik
