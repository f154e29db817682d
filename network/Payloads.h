#pragma once

#include <cstdint>
#include <string>

#include "OrderProgress.h"
#include "ScaleState.h"
#include "WallClock.h"

namespace ormik {

// The JSON published on the state topic: weight_kg, sum_kg, total_t, residual, dose,
// limit, dosing, confirmed (every value read since the link last came back), alarm ({"code","text"}
// or null), order (the running order's progress, or null when none runs: id, product, lot,
// batches_done, batches_planned (null for an order in kilograms or by a recipe), kg_done,
// kg_planned, out_of_tolerance, and for a recipe order recipe: the current component's {id, run,
// runs, component_no, components, component, dose_kg, tolerance_kg, component_kg,
// awaiting_decision, halted}) and at (local ISO 8601 with its offset).
std::string StatePayload(const ScaleState& state, const WallTime& at,
                         const std::optional<OrderProgress>& order = std::nullopt);

// The link topic: the machine-readable state (open, no_device, busy, no_permission,
// vanished, stuck, error) and the words of status panel 0.
std::string LinkPayload(const std::string& state, const std::string& text);

// One journal record on the event topic: stream, seq, kind, at, utc_ms, its fields, given
// as the JSON object the journal stores, and its hash in the journal's chain (null without
// one), so that the broker's history anchors the file. (stream, seq) names one event.
std::string EventPayload(const std::string& stream, std::int64_t seq, const WallTime& at,
                         const std::string& kind, const std::string& fieldsJson,
                         const std::string& hash = {});

}  // namespace ormik
