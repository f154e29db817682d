#pragma once

#include <optional>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// What one reading of the controller's sum means for the batch records, measured from the
// sum before it. The rules use it for every reading; the writer for a run's first reading
// when the journal's last sum was not known as it was made.
//
// `reading` is a batch record of the growth up to its sum_after_kg (net_kg and
// sum_before_kg still null, its flags set as seen, and `decimals`, the places of the sum's
// reply, when known) made at the reading's time. Its weights are rounded to those places,
// or to grams without them; a baseline it makes carries them too. Measured
// from `before` (none: the journal holds no sum for the scale), it is:
// - growth of 0,01 kg or more: the batch;
// - the same sum: nothing;
// - a smaller sum: the controller's sum was zeroed. A `sum_baseline` "fall" record, then
//   the sum itself as one batch from zero, since it is all that was dosed after the
//   zeroing; flagged `after_gap` (or `unobserved` when it was found at a run's first
//   reading), as it may be several batches;
// - no sum before: a `sum_baseline` "first" record.
std::vector<JournalRecord> MeasureSumReading(JournalRecord reading, std::optional<double> before);

// A weight as a record holds it: to the controller's places. A difference of two sums
// read as binary numbers is off by a few units in the last place (100.00000000000003);
// rounded, the record, its CSV and the report agree to the last place shown.
double RoundedKg(double kg, int places);
// To the gram: the places of records made before the journal kept the reply's places.
double ToGrams(double kg);

// A run's first reading made before the journal had told its last sum for the scale (it
// could not be opened, or not in time): a reading record of this kind, which never reaches
// the file. The writer settles it against the file's last sum before storing it.
inline constexpr char kUnsettledReading[] = "unsettled_reading";

// Replaces each unsettled reading in `records` by what it means measured from `lastSum`
// (the file's last sum for the scale, none when it holds none).
void SettleSumReadings(std::vector<JournalRecord>& records, std::optional<double> lastSum);

}  // namespace ormik
