#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "AlarmEpisodes.h"
#include "JournalFormat.h"
#include "JournalRecord.h"
#include "ShiftReport.h"

namespace ormik {

// The plant report: what a chosen set of scales did in a period, summed up from the plant
// database. The database groups the batches (their kilograms are summed there, exactly);
// what the groups and the records mean (flags, verdicts, alarm episodes, who worked) is
// decided here, with the journal's own meaning, so that a journal at hand gives the same
// totals as the database's copy of it.

// One group of batches as the database sums them: a scale's batches of one product (""
// outside an order) with one verdict ("" for none) and the same flags.
struct BatchTally {
  std::string scale;
  std::string product;
  std::string verdict;  // in, under, over; "" for none
  bool afterGap = false;
  bool unobserved = false;
  int places = kDefaultKgPlaces;  // the most among the group's batches
  std::int64_t count = 0;
  double kg = 0.0;
  double minKg = 0.0;
  double maxKg = 0.0;
};

// The places a group's kilograms show, from the `decimals` its batches hold (none when
// missing or not a number), as KgPlaces reads a record's.
int TallyPlaces(std::optional<std::int64_t> decimals);

// The same groups made of batch records at hand (a journal's file, the tests).
class BatchTallies {
 public:
  void Add(const std::string& scale, const JournalRecord& batch);
  // The groups in the order of their keys.
  std::vector<BatchTally> Take();

 private:
  std::map<std::tuple<std::string, std::string, std::string, bool, bool>, BatchTally> groups_;
};

// The alarm episodes of the streams, their records (EpisodeKinds) fed one stream after the
// other, each in sequence order: paired as the journal pairs them, their time within
// [fromMs, toMs) summed per scale and code (SumAlarmEpisodes). Holds one stream's episodes
// at a time. A stream's episodes count for the scale its last record names.
class AlarmTallies {
 public:
  AlarmTallies(std::int64_t fromMs, std::int64_t toMs, std::int64_t nowMs)
      : fromMs_(fromMs), toMs_(toMs), nowMs_(nowMs) {}
  void Add(const std::string& scale, const std::string& stream, const JournalRecord& record);
  // Per scale, by code in code order.
  std::map<std::string, std::vector<AlarmGroup>> Finish();

 private:
  void EndStream();

  std::int64_t fromMs_;
  std::int64_t toMs_;
  std::int64_t nowMs_;
  std::string stream_;
  std::string scale_;
  bool open_ = false;
  AlarmEpisodePairing pairing_;
  std::map<std::string, std::map<int, AlarmGroup>> byScale_;
};

// A login (with its full name, "" when the records have none) seen on a scale's records
// in the period, with the first moment it appears there.
struct OperatorSeen {
  std::string scale;
  std::string user;
  std::string fullName;
  std::int64_t firstMs = 0;
};

// A record with the scale that sent it.
struct ScaleRecord {
  std::string scale;
  JournalRecord record;
};

// A journal's last record at the period's end: the head of its hash chain, which the
// console's own file can be checked against.
struct ChainHead {
  std::string scale;
  std::string stream;
  std::string host;
  std::string port;
  std::int64_t seq = 0;
  std::string hash;  // empty for a record from before the chain
  WallTime at;
  std::string problem;  // what stopped its replication; empty while it goes on
};

struct PlantReportInput {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  std::int64_t nowMs = 0;
  std::vector<std::string> scales;  // the scales chosen, in the report's order
  std::vector<BatchTally> batches;
  std::map<std::string, std::vector<AlarmGroup>> alarms;  // AlarmTallies::Finish
  std::vector<OperatorSeen> operators;
  // Each stream's last program_start or program_stop before the period: a start's user
  // worked the period's beginning too.
  std::vector<ScaleRecord> runsBefore;
  std::vector<ChainHead> heads;
};

// Whole batches by verdict: in and out of tolerance, and those dosed outside an order.
struct VerdictCounts {
  std::int64_t in = 0;
  std::int64_t under = 0;
  std::int64_t over = 0;
  std::int64_t none = 0;
  std::int64_t out() const { return under + over; }
};

struct ProductTotals {
  std::string product;  // "" outside an order
  BatchGroup batches;   // its dose fields unused
  VerdictCounts verdicts;
};

struct ScaleTotals {
  std::string name;
  BatchGroup batches;
  VerdictCounts verdicts;
  std::vector<ProductTotals> products;  // by name, outside an order last
  std::vector<AlarmGroup> alarms;
  double alarmDurationS = 0.0;
  std::int64_t alarmEpisodes = 0;
  std::int64_t alarmUnfinished = 0;
  std::vector<std::string> operators;  // as WhoText gives them, first seen first
  std::vector<ChainHead> heads;        // its journals, the latest record first
};

struct PlantReport {
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;
  std::vector<ScaleTotals> scales;      // every scale chosen, in order
  std::vector<ProductTotals> products;  // over all the scales
  BatchGroup total;
  VerdictCounts verdicts;
  double alarmDurationS = 0.0;
  std::int64_t alarmEpisodes = 0;
};

PlantReport BuildPlantReport(const PlantReportInput& input);

// The kinds whose records may name who worked a scale (program_start, the operator's
// actions, the runs' ends): the others name nobody.
const std::vector<std::string>& OperatorKinds();

}  // namespace ormik
