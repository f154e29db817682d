#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "JournalRecord.h"
#include "JournalRow.h"
#include "JournalRowSource.h"
#include "TrendSample.h"

namespace ormik {

// The journal file opened read only on a connection of its own, for the window's views
// and the report: a running console goes on writing meanwhile. Use on one thread.
class JournalFile : public JournalRowSource {
 public:
  explicit JournalFile(QString path);
  ~JournalFile() override;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // Opens the file if it is not open yet (it may not exist before the writer made it).
  bool open() override;
  bool isOpen() const override { return open_; }
  QString path() const { return path_; }
  QString error() const { return error_; }

  // Up to `limit` records of the kinds with minSeq <= seq < beforeSeq, newest first.
  // Reads one kind at a time along the (kind, seq) index, so a page costs the same at
  // the start and at the end of a million records.
  std::vector<JournalRow> pageBefore(const QStringList& kinds, qint64 beforeSeq, qint64 minSeq,
                                     int limit) override;
  // Records of the kinds with seq > afterSeq, oldest first.
  std::vector<JournalRow> after(const QStringList& kinds, qint64 afterSeq, int limit) override;
  // Records of the kinds in [fromMs, toMs), oldest first; all kinds when `kinds` is empty.
  std::vector<JournalRow> between(const QStringList& kinds, qint64 fromMs, qint64 toMs);
  // The sequence numbers that bound the records in [fromMs, toMs): the first at or after
  // fromMs, and one past the last before toMs.
  qint64 firstSeqFrom(qint64 fromMs) override;
  qint64 lastSeq() override;
  qint64 countBefore(const QString& kind, qint64 fromMs, qint64 toMs, qint64 beforeSeq) override;
  // The trend's seconds in [fromMs, toMs), oldest first.
  std::vector<TrendSample> samples(qint64 fromMs, qint64 toMs);

 private:
  std::vector<JournalRow> run(const QString& sql, const QVariantList& values);

  QString path_;
  QString connection_;
  bool open_ = false;
  QString error_;
};

// The row as a record of the journal's own kind (fields in key order).
JournalRecord RecordFromRow(const JournalRow& row);

}  // namespace ormik
