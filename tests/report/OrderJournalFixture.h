#pragma once
// The fixture's day shift with one production order kept after it (15.12.2026 21:00): three
// batches at 12,00 ± 0,05 kg (12,02 in, 12,10 over, 11,99 in), an alarm 3 episode of one
// minute between the first two, and the order completed. Written by the journal's store, so
// that the records have their seqs and chain hashes as the console's would.

#include <QString>

#include "JournalFixture.h"
#include "JournalStore.h"
#include "OrderRecordsFixture.h"

namespace ormik::test {

constexpr std::int64_t kOrderKeptAt = kShiftEnd + 60 * kMinute;

struct OrderJournal {
  std::int64_t startSeq = 0;  // the order_start: no batch
  std::int64_t overSeq = 0;   // the second batch, over its tolerance
  std::int64_t endSeq = 0;    // the order_end
};

// As the store gives them: no seq and no hash yet.
inline JournalRecord Unstored(JournalRecord r) {
  r.seq = 0;
  r.hash.clear();
  return r;
}

inline bool WriteOrderJournal(const QString& path, OrderJournal& kept) {
  if (!WriteShiftJournal(path, DefaultShift())) return false;
  JournalStore store(path, QStringLiteral("orders"));
  if (!store.Open().ok) return false;
  const std::int64_t at = kOrderKeptAt;
  std::vector<JournalRecord> records;
  records.push_back(Unstored(OrderStartRecord(0, at)));
  records.push_back(Unstored(OrderBatchRecord(0, at + kMinute, 12.02, 1, "in")));
  std::vector<JournalRecord> alarm = AlarmEpisodeRecords(0, at + 2 * kMinute, 0, at + 3 * kMinute);
  records.push_back(Unstored(alarm[0]));
  JournalFault fault;
  if (!store.Append(records, fault)) return false;
  // The episode's end names its beginning, as the console stores it.
  alarm[1].Set("begin_seq", records.back().seq);
  std::vector<JournalRecord> more;
  more.push_back(Unstored(alarm[1]));
  more.push_back(Unstored(OrderBatchRecord(0, at + 4 * kMinute, 12.1, 2, "over")));
  more.push_back(Unstored(OrderBatchRecord(0, at + 5 * kMinute, 11.99, 3, "in")));
  more.push_back(Unstored(OrderEndRecord(0, at + 5 * kMinute, "completed", 3, 2, 1)));
  if (!store.Append(more, fault)) return false;
  kept = {records.front().seq, more[1].seq, more.back().seq};
  return kept.startSeq > 0;
}

}  // namespace ormik::test
