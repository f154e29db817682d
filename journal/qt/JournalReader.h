#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "JournalConnection.h"
#include "JournalFormat.h"
#include "JournalRecord.h"
#include "JournalSchema.h"
#include "RecordAsStored.h"
#include "RecordFilter.h"
#include "TrendSample.h"

namespace ormik {

// The journal read back as the journal's own records, through a read-only connection of its
// own (see JournalConnection): the tabs, the trend, the export, the shift report and the
// publisher all read through it. Use on the thread that made it; long reads belong on a
// worker with a reader of its own.
//
// The file is checked when opened: a file that is not a journal, or one written by a newer
// version of the program, is refused with a message a person can act on. Every query gives
// nothing (std::nullopt, or false) on a read error, with the reason in error(), so that
// "no records" and "could not read" are never confused.
class JournalReader {
 public:
  // How far back one page read with a text to search looks, per kind.
  static constexpr int kSearchedRowsAtMost = 20000;

  explicit JournalReader(QString path, const char* role = "reader", int busyTimeoutMs = 200);

  // Opens the file if it is not open yet (it may not exist before the writer made it).
  bool open();
  bool isOpen() const { return connection_.isOpen(); }
  const QString& path() const { return connection_.path(); }
  // The reason the last open or query failed, in Russian.
  const QString& error() const { return error_; }

  // Records of `kinds` (every kind when empty) in [fromMs, toMs) and with seq > afterSeq,
  // oldest first, passed one at a time to `take`, which returns false to stop early (the
  // reading then still counts as done). The records are not held: a whole journal streams.
  struct Range {
    std::vector<std::string> kinds;
    std::int64_t fromMs = INT64_MIN;
    std::int64_t toMs = INT64_MAX;
    std::int64_t afterSeq = 0;
    std::int64_t limit = -1;  // at most this many; -1: no limit
    RecordFilter filter;      // only the records it keeps (and count in the limit)
  };
  bool forEach(const Range& range, const std::function<bool(const JournalRecord&)>& take);
  std::optional<std::vector<JournalRecord>> read(const Range& range);

  // Up to `limit` records of `kinds` with minSeq <= seq < beforeSeq that `filter` keeps,
  // newest first. Reads one kind at a time along the (kind, seq) index, so a page costs the
  // same at the start and at the end of a million records. The alarm code is matched in
  // SQL; a text is matched on the records read (TextSearch), so a rare text walks back
  // through the kinds' records until it has a page or reaches minSeq.
  std::optional<std::vector<JournalRecord>> pageBefore(const std::vector<std::string>& kinds,
                                                       std::int64_t beforeSeq, std::int64_t minSeq,
                                                       int limit, const RecordFilter& filter = {});
  // Up to `limit` records of `kinds` with seq > afterSeq that `filter` keeps, oldest first.
  std::optional<std::vector<JournalRecord>> after(const std::vector<std::string>& kinds,
                                                  std::int64_t afterSeq, int limit,
                                                  const RecordFilter& filter = {});
  // Up to `limit` records with seq > afterSeq, oldest first, as the file stores them: the
  // fields' text byte for byte, so that a copy keeps the hash chain checkable.
  std::optional<std::vector<RecordAsStored>> storedAfter(std::int64_t afterSeq, int limit);
  // The first seq at or after `fromMs` (one past the last record when none is).
  std::optional<std::int64_t> firstSeqFrom(std::int64_t fromMs);
  // The last seq in the file (0 when it holds none), and the last of one kind.
  std::optional<std::int64_t> lastSeq();
  std::optional<std::int64_t> lastSeqOf(const std::string& kind);
  // How many records of `kind` lie in [fromMs, toMs] with seq < beforeSeq (a batch's place
  // in its day).
  std::optional<std::int64_t> countBefore(const std::string& kind, std::int64_t fromMs,
                                          std::int64_t toMs, std::int64_t beforeSeq);
  // How many records of `kind` lie strictly between the two seqs (the batches a filter
  // passed over between two it kept).
  std::optional<std::int64_t> countBetween(const std::string& kind, std::int64_t afterSeq,
                                           std::int64_t beforeSeq);
  // The batches with minSeq <= seq < beforeSeq (0: no upper bound) that `filter` keeps:
  // how many, their net kilograms and the most places among them (KgPlaces). One aggregate
  // query without a text; with one, the batches are read and matched, which on a long
  // journal belongs on a worker.
  struct BatchTotals {
    std::int64_t count = 0;
    double netKg = 0.0;
    int places = kDefaultKgPlaces;
  };
  std::optional<BatchTotals> batchTotals(std::int64_t minSeq, std::int64_t beforeSeq,
                                         const RecordFilter& filter = {});
  // How many records have their kind or time stored in another class than the writer's
  // (a kind as a blob, a time as text): SQL that selects by kind or time passes them over,
  // so every read side counts them and says so instead of leaving them out unseen. Cheap:
  // two short walks along the indexes.
  std::optional<std::int64_t> misstoredRecords();
  // How far a publisher has got (0 when it has not published yet).
  std::optional<std::int64_t> ackedSeq(const QString& consumer);
  // The event counter after record `upToSeq` (EventCount.h; 0 for a journal without such
  // records).
  std::optional<std::int64_t> eventCount(std::int64_t upToSeq = INT64_MAX);
  // The file's own stream id ("" when the file has none yet).
  std::optional<std::string> streamId();
  // The trend's seconds in [fromMs, toMs), oldest first.
  std::optional<std::vector<TrendSample>> samples(std::int64_t fromMs, std::int64_t toMs);

  // The last pageBefore stopped searching at kSearchedRowsAtMost without a full page.
  bool searchCut() const { return searchCut_; }

 private:
  bool fail(const QString& what);

  JournalConnection connection_;
  int schemaVersion_ = 0;
  JournalShape shape_;
  QString error_;
  bool searchCut_ = false;
};

}  // namespace ormik
