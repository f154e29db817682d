#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AlarmEpisodes.h"
#include "JournalRecord.h"
#include "OrderResult.h"
#include "PaperLines.h"
#include "PaperSoftware.h"
#include "ProductionOrder.h"
#include "StartDose.h"

namespace ormik {

// One alarm episode that overlapped the order.
struct OrderAlarm {
  AlarmEpisode episode;
  double durationS = 0.0;  // within the order only
};

// An order as the journal holds it, gathered for its report.
struct OrderReport {
  ProductionOrder order;
  JournalRecord start;                 // its order_start
  std::optional<JournalRecord> end;    // its order_end; none while it runs
  std::vector<JournalRecord> batches;  // stamped with it, oldest first
  std::vector<OrderAlarm> alarms;      // in the order of their beginnings
  // A recipe order: its components as its batches came out (OrderResult's meaning), and
  // its sequence's decisions and halts (recipe_continue, recipe_halt, recipe_resume).
  std::vector<ComponentResult> components;
  std::vector<JournalRecord> recipeEvents;
  // An order of one dose: whether the controller confirmed the Доза it started with (its
  // order_dose record).
  StartDoseCheck startDose;
  std::string stream;  // the journal's stream id
  // Sums over the batches: all of them count toward the kilograms; the judged ones toward
  // in, under and over; the flagged ones (after a gap, unobserved) have no verdict.
  std::int64_t batchCount = 0;
  double kg = 0.0;
  int kgPlaces = 3;  // the most places among the batches (KgPlaces)
  std::int64_t inTolerance = 0;
  std::int64_t under = 0;
  std::int64_t over = 0;
  std::int64_t withoutVerdict = 0;
  // The anchor: the order's last record (its end, else its last batch, else its start);
  // whether the chain held is for the reader to find out.
  ReportSeal seal;
  PaperSoftware software;  // of the order's records

  std::int64_t OutOfTolerance() const { return under + over; }
  // Where the order_end's own counts differ from the batches read, in words; empty when
  // they agree or the order has not ended.
  std::string Mismatch() const;
};

// The kinds of record BuildOrderReport reads after an order's start, besides the alarm
// episodes: its batches, the answer to its start's Доза, a recipe's decisions and halts, and
// its end.
const std::vector<std::string>& OrderReportKinds();

// Gathers order `id` from `records` (in sequence order): its last order_start, the batches
// stamped with it after that (the answer to its start's Доза, a recipe order's decisions and
// halts), its order_end, and
// the alarm episodes (EpisodeKinds records,
// from a week before the start to a week after the end) that overlap it, up to `nowMs` for
// one still running or an episode still standing. Nothing when the records hold no whole
// order_start of that id. Linear in the records.
std::optional<OrderReport> BuildOrderReport(const std::vector<JournalRecord>& records,
                                            const std::string& id, std::int64_t nowMs);

}  // namespace ormik
