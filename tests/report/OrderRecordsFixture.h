/*
 * Builds journal records in memory, with no store behind them: the caller gives each record's
 * sequence number and time, and the field values are mostly fixed. The order's start, its batches
 * and its end go through Record, which adds the Moscow offset and a predictable hash. The start
 * and the end carry the id З-17 and a batch carries the same text in its "order" field, so the
 * three must be changed together. Nothing sorts or checks what is built: a test has to put the
 * records in sequence and make the end's counts fit its batches.
 */
#pragma once
// Hand-made journal records of one production order, for the papers' tests: an order of
// 12,00 kg ± 0,05 kg started at 08:00 of the fixture's shift day, Moscow time.

#include <optional>
#include <string>
#include <vector>

#include "JournalKinds.h"
#include "JournalRecord.h"
#include "ShiftTimes.h"

namespace ormik::test {

constexpr std::int64_t kOrderStart = kShiftStart;  // 15.12.2026 08:00:00

// The hash is just "h" and the sequence number, so record 7 has "h7" and a test can name the hash
// it expects. It is no digest and does not chain to the record before.
inline JournalRecord Record(std::int64_t seq, std::int64_t ms, const char* kind,
                            std::vector<JournalField> fields) {
  return {seq, {ms, kMoscow}, kind, std::move(fields), "h" + std::to_string(seq)};
}

inline JournalRecord OrderStartRecord(std::int64_t seq, std::int64_t ms,
                                      std::optional<std::int64_t> batches = 3) {
  // Exactly one of "batches" and "total_kg" has a value and the other is null: an order for 3
  // batches has no total, and std::nullopt gives an order for 36 kg, which is 3 doses of 12 kg.
  return Record(seq, ms, kind::kOrderStart,
                {{"id", std::string("З-17")},
                 {"product", std::string("Смесь А")},
                 {"lot", std::string("L-5")},
                 {"dose_kg", 12.0},
                 {"batches", batches ? JournalValue(*batches) : JournalValue()},
                 {"total_kg", batches ? JournalValue() : JournalValue(36.0)},
                 {"tolerance_kg", 0.05},
                 {"tolerance_pct", JournalValue()},
                 {"customer", std::string("ООО «Ромашка»")},
                 {"note", std::string()},
                 {"autostart", false},
                 {"file", std::string("z17.json")},
                 {"user", std::string("ivanov")},
                 {"full_name", std::string("Иванов Пётр")}});
}

// A batch stamped with the order; `verdict` empty for none (a flagged batch), `flag` one of
// "", "after_gap", "unobserved".
inline JournalRecord OrderBatchRecord(std::int64_t seq, std::int64_t ms, double net,
                                      std::int64_t number, const std::string& verdict,
                                      const std::string& flag = {},
                                      std::optional<std::int64_t> planned = 3) {
  JournalRecord batch = Record(seq, ms, kind::kBatch,
                               {{"net_kg", net},
                                {"dose", std::string("12,00")},
                                {"dose_kg", 12.0},
                                {"after_gap", flag == "after_gap"},
                                {"unobserved", flag == "unobserved"},
                                {"decimals", std::int64_t{3}}});
  // These fields tie the batch to its order. A batch made with Record alone has none of them and
  // stands for one weighed outside an order.
  batch.Set("order", std::string("З-17"));
  batch.Set("product", std::string("Смесь А"));
  batch.Set("lot", std::string("L-5"));
  batch.Set("order_batch", number);
  batch.Set("order_batches", planned ? JournalValue(*planned) : JournalValue());
  // No verdict is stored as null, not as an empty text.
  batch.Set("verdict", verdict.empty() ? JournalValue() : JournalValue(verdict));
  return batch;
}

// The counts are taken as given, so a test can make them disagree with the batches. "kg" stays 0
// whatever was weighed. The user differs from the one in the start record, which shows who ended
// the order.
inline JournalRecord OrderEndRecord(std::int64_t seq, std::int64_t ms, const std::string& status,
                                    std::int64_t batches, std::int64_t in, std::int64_t out) {
  return Record(seq, ms, kind::kOrderEnd,
                {{"id", std::string("З-17")},
                 {"status", status},
                 {"batches", batches},
                 {"kg", 0.0},
                 {"in_tolerance", in},
                 {"out_of_tolerance", out},
                 {"user", std::string("petrov")},
                 {"full_name", std::string("Петров Иван")}});
}

// An alarm episode of `code`: its beginning and its end records.
inline std::vector<JournalRecord> AlarmEpisodeRecords(std::int64_t beginSeq, std::int64_t beginMs,
                                                      std::int64_t endSeq, std::int64_t endMs,
                                                      std::int64_t code = 3) {
  const std::string text = "Авария " + std::to_string(code);
  // The beginning comes first and the end second, and callers index them so. "begin_seq" in the
  // end record points back to the beginning; an episode from 08:05 to 08:06 lasts 60000 ms,
  // written as 60.0 s.
  return {Record(beginSeq, beginMs, kind::kAlarmBegin,
                 {{"code", code}, {"text", text}, {"cause", std::string("reply")}}),
          Record(endSeq, endMs, kind::kAlarm,
                 {{"code", code},
                  {"text", text},
                  {"cause", std::string("reply")},
                  {"begin", std::string()},
                  {"end", std::string()},
                  {"duration_s", static_cast<double>(endMs - beginMs) / 1000.0},
                  {"count", std::int64_t{1}},
                  {"ended_by", std::string("reply")},
                  {"begin_seq", beginSeq}})};
}

}  // namespace ormik::test
