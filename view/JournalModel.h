#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <memory>
#include <vector>

#include "AlarmEpisodes.h"

#include "JournalKinds.h"
#include "JournalReader.h"

namespace ormik {

// One tab of the journal: batches, alarm episodes, or actions and events. Newest first,
// read a page at a time as the view scrolls (canFetchMore / fetchMore), so a journal of a
// million records opens at once. New records come in at the top on refresh() (called when
// the writer has committed). An alarm episode that has begun and not ended is shown as
// open ("идёт"); when its end is stored it is replaced by the finished episode.
class JournalModel : public QAbstractTableModel {
 public:
  enum class Tab { Batches, Alarms, Actions };
  static constexpr int kPageSize = 200;

  JournalModel(Tab tab, std::shared_ptr<JournalReader> reader, QObject* parent = nullptr);

  Tab tab() const { return tab_; }
  // Shows only the records of these local days (inclusive); null dates: every day.
  void setDays(const QDate& from, const QDate& to);
  // Reads what has been stored since the newest row shown.
  void refresh();
  // Starts again from the newest record (the file may have appeared meanwhile).
  void reload();

  const JournalRecord& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  // An alarm_begin row whose episode has not ended.
  bool isOpenEpisode(int index) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  // The kinds read: the tab's own, and for the alarms the program's starts, which tell an
  // episode cut short from one standing (they are not shown).
  std::vector<std::string> kinds() const;
  QString cell(const JournalRecord& row, int column) const;
  // Whether the row is shown: an alarm_begin whose end has been read is not.
  bool accept(const JournalRecord& row);

  Tab tab_;
  std::shared_ptr<JournalReader> reader_;
  std::vector<JournalRecord> rows_;
  QDate from_;
  QDate to_;
  qint64 minSeq_ = 0;      // the date filter as a range of sequence numbers
  qint64 maxSeqExcl_ = 0;  // 0: no upper bound
  qint64 toMsExcl_ = 0;    // the end of the filter's last day; 0: none
  qint64 oldestRead_ = 0;  // the next page starts below this
  qint64 newestRead_ = 0;  // refresh reads above this
  bool exhausted_ = false;
  // Reading newest first, an episode's end comes before its beginning.
  NewestFirstPairing pairing_;
  qint64 lastProgramStart_ = 0;
};

// A journal tab's kind of record.
JournalTab TabOf(JournalModel::Tab tab);

}  // namespace ormik
