#pragma once

#include <QLabel>
#include <QString>
#include <cstdint>
#include <optional>

#include "RecordFilter.h"

namespace ormik {

// The batches tab's totals line: how many batches the tab's filter and days select and
// their net kilograms ("Партий: 12, всего 1234,500 кг"), over the whole journal, not only
// the rows the tab holds. Counted on the long work pool with a reader of its own (a long journal
// takes a while); batches stored later are added by counting only the new ones.
class BatchTotalsLine : public QLabel {
 public:
  explicit BatchTotalsLine(QString journalPath, QWidget* parent = nullptr);

  // Counts afresh the batches with minSeq <= seq < beforeSeq (0: no bound) that the filter
  // keeps.
  void recount(std::int64_t minSeq, std::int64_t beforeSeq, const RecordFilter& filter);
  // Adds the batches stored since the last count.
  void countNew();
  // No count is under way.
  bool settled() const { return !running_; }

 private:
  struct Counted {
    bool ok = false;
    QString error;
    std::int64_t count = 0;
    double netKg = 0.0;
    int places = 0;         // the most places among the batches counted
    std::int64_t upTo = 0;  // the seqs counted end below this
  };
  void start(std::int64_t fromSeq);
  void finished(int generation, bool fresh, const Counted& counted);

  QString path_;
  std::int64_t minSeq_ = 0;
  std::int64_t beforeSeq_ = 0;
  RecordFilter filter_;
  int generation_ = 0;  // a recount makes the counts under way stale
  bool running_ = false;
  bool newPending_ = false;  // countNew() asked while a count ran
  bool counted_ = false;     // the totals below are good
  std::int64_t count_ = 0;
  double netKg_ = 0.0;
  std::optional<int> places_;  // none while no batch is counted
  std::int64_t upTo_ = 0;
};

}  // namespace ormik
