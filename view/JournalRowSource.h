#pragma once

#include <QStringList>
#include <vector>

#include "JournalRow.h"

namespace ormik {

// What a journal tab reads: pages of records by sequence number, newest first going back
// and oldest first going forward. The journal file is one; the tests give a week of
// records made up on demand.
class JournalRowSource {
 public:
  virtual ~JournalRowSource() = default;

  // Opens the journal if it is not open yet (it may not exist before the writer made it).
  virtual bool open() = 0;
  virtual bool isOpen() const = 0;
  // Up to `limit` records of the kinds with minSeq <= seq < beforeSeq, newest first.
  virtual std::vector<JournalRow> pageBefore(const QStringList& kinds, qint64 beforeSeq,
                                             qint64 minSeq, int limit) = 0;
  // Up to `limit` records of the kinds with seq > afterSeq, oldest first.
  virtual std::vector<JournalRow> after(const QStringList& kinds, qint64 afterSeq, int limit) = 0;
  // The first sequence number at or after fromMs; one past the last when there is none.
  virtual qint64 firstSeqFrom(qint64 fromMs) = 0;
  virtual qint64 lastSeq() = 0;
  // How many records of the kind lie in [fromMs, toMs] with seq < beforeSeq (a batch's
  // place in its day).
  virtual qint64 countBefore(const QString& kind, qint64 fromMs, qint64 toMs, qint64 beforeSeq) = 0;
};

}  // namespace ormik
