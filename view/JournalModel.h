#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <memory>
#include <vector>

#include "JournalFile.h"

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

  JournalModel(Tab tab, std::shared_ptr<JournalFile> file, QObject* parent = nullptr);

  Tab tab() const { return tab_; }
  // Shows only the records of these local days (inclusive); null dates: every day.
  void setDays(const QDate& from, const QDate& to);
  // Reads what has been stored since the newest row shown.
  void refresh();
  // Starts again from the newest record (the file may have appeared meanwhile).
  void reload();

  const JournalRow& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  // An alarm_begin row whose episode has not ended.
  bool isOpenEpisode(int index) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  QStringList kinds() const;
  QString cell(const JournalRow& row, int column) const;
  // Whether the row is shown: an alarm_begin whose end has been read is not.
  bool accept(const JournalRow& row);

  Tab tab_;
  std::shared_ptr<JournalFile> file_;
  std::vector<JournalRow> rows_;
  QDate from_;
  QDate to_;
  qint64 minSeq_ = 0;      // the date filter as a range of sequence numbers
  qint64 maxSeqExcl_ = 0;  // 0: no upper bound
  qint64 toMsExcl_ = 0;    // the end of the filter's last day; 0: none
  qint64 oldestRead_ = 0;  // the next page starts below this
  qint64 newestRead_ = 0;  // refresh reads above this
  bool exhausted_ = false;
  // Reading newest first, an episode's end comes before its beginning: set after an ended
  // episode is read, so that its alarm_begin is left out.
  bool endSeenWithoutBegin_ = false;
};

// Texts shared by the journal's views.
QString JournalTimeText(qint64 utcMs, int utcOffsetS);
QString KgText(double kg);
QString DurationText(double seconds);
QString RecordDescription(const JournalRow& row);
// Who did an operator action: "Иванов Пётр (ivanov)", the login alone, or empty.
QString WhoDidIt(const JournalRow& row);

}  // namespace ormik
