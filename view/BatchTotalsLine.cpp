/*
 * Keeps a running sum of the filtered batches and shows it as text, counting off the GUI thread.
 * recount() starts over and countNew() adds to the sum; both go through start(), which hands
 * copies of the settings to the pool, and finished() merges the answer in the widget's own thread.
 * The members therefore need no lock.
 */
#include "BatchTotalsLine.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "JournalReader.h"
#include "LongWorkPool.h"
#include "RecordText.h"

namespace ormik {

BatchTotalsLine::BatchTotalsLine(QString journalPath, QWidget* parent)
    : QLabel(parent), path_(std::move(journalPath)) {
  setObjectName(QStringLiteral("BatchTotals"));
}

void BatchTotalsLine::recount(std::int64_t minSeq, std::int64_t beforeSeq,
                              const RecordFilter& filter) {
  minSeq_ = minSeq;
  beforeSeq_ = beforeSeq;
  filter_ = filter;
  // An older count may still be running. It carries the old number, so finished() drops it before
  // it can clear running_ or touch the new sum.
  ++generation_;
  counted_ = false;
  newPending_ = false;
  setText(QStringLiteral("Итог по фильтру считается…"));
  start(minSeq_);
}

void BatchTotalsLine::countNew() {
  if (running_) {
    // Several requests during one count fold into a single follow-up, which reads up to the newest
    // seq the bound allows.
    newPending_ = true;
    return;
  }
  // Nothing counted yet (the journal was not there): a count from the start.
  start(counted_ ? upTo_ : minSeq_);
}

void BatchTotalsLine::start(std::int64_t fromSeq) {
  running_ = true;
  const bool fresh = !counted_;
  const int generation = generation_;
  auto* watcher = new QFutureWatcher<Counted>(this);
  // Connected before setFuture(), so a count that ends at once is still noticed.
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, fresh] {
    watcher->deleteLater();
    finished(generation, fresh, watcher->result());
  });
  watcher->setFuture(QtConcurrent::run(
      &LongWorkPool(),
      [path = path_, fromSeq, beforeSeq = beforeSeq_, filter = filter_]() -> Counted {
        Counted counted;
        // Before the writer made the journal there is nothing to count.
        if (!QFileInfo::exists(path)) {
          counted.ok = true;
          return counted;
        }
        JournalReader reader(path, "totals");
        const auto last = reader.lastSeq();
        if (!last) {
          counted.error = reader.error();
          return counted;
        }
        // With the last seq at 320, no bound gives 321, a bound of 500 gives 321 and a bound of
        // 300 gives 300. The next countNew() starts there, so no batch is added twice.
        counted.upTo = beforeSeq > 0 ? std::min(beforeSeq, *last + 1) : *last + 1;
        const auto totals = reader.batchTotals(fromSeq, counted.upTo, filter);
        if (!totals) {
          counted.error = reader.error();
          return counted;
        }
        counted.ok = true;
        counted.count = totals->count;
        counted.netKg = totals->netKg;
        counted.places = totals->places;
        return counted;
      }));
}

void BatchTotalsLine::finished(int generation, bool fresh, const Counted& counted) {
  if (generation != generation_) return;  // a recount since: its own count is running
  running_ = false;
  if (!counted.ok) {
    counted_ = false;
    setText(QStringLiteral("Итог по фильтру не посчитан: %1").arg(counted.error));
  } else {
    if (fresh) {
      count_ = 0;
      netKg_ = 0.0;
      places_.reset();
    }
    count_ += counted.count;
    netKg_ += counted.netKg;
    // A count that found no batch leaves places_ as it was; while it is unset the text uses
    // kDefaultKgPlaces, not 0 places.
    if (counted.count > 0) places_ = std::max(places_.value_or(0), counted.places);
    upTo_ = counted.upTo;
    counted_ = true;
    setText(QString::fromStdString(
        BatchTotalsText(count_, netKg_, places_.value_or(kDefaultKgPlaces))));
  }
  if (newPending_) {
    newPending_ = false;
    countNew();
  }
}

}  // namespace ormik
