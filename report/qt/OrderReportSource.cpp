/*
 * Collects from the journal what an order's report is built from, and the list of orders to choose
 * from. LoadOrderReport finds the order's start, reads on to its end, adds the episodes around
 * that period, and hands the merged records to BuildOrderReport. The stream, the software and the
 * seal's check are filled in afterwards, since the last two need the seal that the build produced.
 * Each failed read ends the work with the reader's own error text.
 */
#include "OrderReportSource.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "JournalKinds.h"
#include "PaperSoftwareSource.h"
#include "SealCheck.h"

namespace ormik {

namespace {

// How far around the order an episode's records are looked for (an episode is recorded
// when it ends), as the shift report looks around its period.
constexpr qint64 kLongestEpisodeMs = 7LL * 24 * 3600 * 1000;

bool Failed(JournalReader& journal, QString* error) {
  if (error) *error = journal.error();
  return false;
}

}  // namespace

std::optional<OrderReport> LoadOrderReport(JournalReader& journal, const std::string& id,
                                           qint64 nowMs, QString* error) {
  if (!journal.open()) {
    Failed(journal, error);
    return std::nullopt;
  }
  // The order's last start: orders are few beside batches, and walked along their kind.
  std::optional<JournalRecord> start;
  JournalReader::Range starts;
  starts.kinds = {kind::kOrderStart};
  if (!journal.forEach(starts, [&](const JournalRecord& r) {
        // Each match replaces the one before, so an id started twice is reported from the last
        // start walked.
        if (r.Text("id") == id) start = r;
        return true;
      })) {
    Failed(journal, error);
    return std::nullopt;
  }
  if (!start) {
    if (error) *error = QStringLiteral("заказа «%1» в журнале нет").arg(QString::fromStdString(id));
    return std::nullopt;
  }
  std::vector<JournalRecord> records{*start};
  // What the report reads of the order, up to its end.
  JournalReader::Range after;
  after.kinds = OrderReportKinds();
  after.afterSeq = start->seq;
  // Stays at the present time when no end is found, as for an order still running.
  std::int64_t endMs = nowMs;
  if (!journal.forEach(after, [&](const JournalRecord& r) {
        // Stored before the end is tested for, so the order's own end is among the records.
        // Another order's end does not stop the walk.
        records.push_back(r);
        if (r.kind == kind::kOrderEnd && r.Text("id") == id) {
          endMs = r.at.utcMs;
          return false;
        }
        return true;
      })) {
    Failed(journal, error);
    return std::nullopt;
  }
  JournalReader::Range around;
  around.kinds = EpisodeKinds();
  around.fromMs = start->at.utcMs - kLongestEpisodeMs;
  // The max keeps the window from closing before the start if the clock was set back and the end
  // carries an earlier time.
  around.toMs = std::max(endMs, start->at.utcMs) + kLongestEpisodeMs;
  auto episodes = journal.read(around);
  if (!episodes) {
    Failed(journal, error);
    return std::nullopt;
  }
  std::move(episodes->begin(), episodes->end(), std::back_inserter(records));
  // Both reads can return the same record, and unique drops only neighbours, so the sort must come
  // first. Sequences 10, 12, 15 joined by 9, 12 become 9, 10, 12, 12, 15 and then 9, 10, 12, 15.
  std::sort(records.begin(), records.end(),
            [](const JournalRecord& a, const JournalRecord& b) { return a.seq < b.seq; });
  records.erase(
      std::unique(records.begin(), records.end(),
                  [](const JournalRecord& a, const JournalRecord& b) { return a.seq == b.seq; }),
      records.end());
  std::optional<OrderReport> report = BuildOrderReport(records, id, nowMs);
  if (!report) {
    if (error) {
      *error =
          QStringLiteral("запись о начале заказа «%1» неполна").arg(QString::fromStdString(id));
    }
    return std::nullopt;
  }
  const auto stream = journal.streamId();
  if (!stream) {
    Failed(journal, error);
    return std::nullopt;
  }
  report->stream = *stream;
  auto software = LoadPaperSoftware(journal, start->seq, report->seal.lastSeq);
  if (!software) {
    Failed(journal, error);
    return std::nullopt;
  }
  report->software = std::move(*software);
  // A broken chain does not fail the report: the verdict is written into its seal.
  CheckSeal(journal.path(), report->seal);
  return report;
}

std::optional<std::vector<StartedOrder>> LoadStartedOrders(JournalReader& journal, int limit,
                                                           QString* error) {
  if (!journal.open()) {
    Failed(journal, error);
    return std::nullopt;
  }
  // Newest first: an end is read before its start.
  const auto page =
      journal.pageBefore({kind::kOrderStart, kind::kOrderEnd}, INT64_MAX, 0, 2 * limit);
  // The page holds two records per order asked for, a start and an end: 100 for a limit of 50.
  if (!page) {
    Failed(journal, error);
    return std::nullopt;
  }
  std::map<std::string, std::string> ended;
  std::vector<StartedOrder> orders;
  for (const JournalRecord& r : *page) {
    const std::string id = r.Text("id");
    if (r.kind == kind::kOrderEnd) {
      // emplace keeps the first status met for an id, which is its newest. If an order was ended
      // and started again, the new start is met before the old end, so it is listed as running;
      // the old start is then skipped as a duplicate.
      ended.emplace(id, r.Text("status"));
    } else if (static_cast<int>(orders.size()) < limit &&
               std::none_of(orders.begin(), orders.end(),
                            [&id](const StartedOrder& o) { return o.id == id; })) {
      const auto end = ended.find(id);
      orders.push_back(
          {id, r.Text("product"), r.Text("lot"), end == ended.end() ? std::string() : end->second});
    }
  }
  return orders;
}

}  // namespace ormik
