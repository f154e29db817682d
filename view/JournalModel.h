#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AlarmEpisodes.h"
#include "JournalKinds.h"
#include "JournalReader.h"
#include "JournalRow.h"
#include "JournalRowSource.h"

namespace ormik {

// One tab of the journal: batches, alarm episodes, or actions and events. Newest first,
// read a page at a time as the view scrolls (canFetchMore / fetchMore), so a journal of a
// million records opens at once. The tab holds a window of at most kMaxRows rows however
// long the console runs: scrolling down past it drops the newest rows, which are read
// again when the view goes back up (canFetchNewer / fetchNewer); new records coming in at
// the top drop the oldest, which are read again when scrolled to. New records come in on
// refresh() (called when the writer has committed) while the view follows the top;
// otherwise they wait until it goes back there. An alarm episode that has begun and not
// ended is shown as open ("идёт"); when its end is stored it is replaced by the finished
// episode.
// What a tab's filter asks for: one of the tab's kinds (empty: all of them), and the
// records' alarm code and text (the alarm code on the alarms tab only). Applied where the
// rows are read (JournalReader), so the tab stays a window of rows over the filtered journal.
struct TabFilter {
  std::string kind;
  std::optional<int> alarmCode;
  std::string text;

  bool active() const { return !kind.empty() || alarmCode.has_value() || !text.empty(); }
};

class JournalModel : public QAbstractTableModel {
 public:
  static constexpr int kPageSize = 200;
  // Two pages: a page read in either direction, and a batch every 2 s fills it in 15 min.
  static constexpr int kMaxRows = 2 * kPageSize;

  JournalModel(JournalTab tab, std::shared_ptr<JournalReader> reader, QObject* parent = nullptr);
  JournalModel(JournalTab tab, std::shared_ptr<JournalRowSource> source, QObject* parent = nullptr);

  JournalTab tab() const { return tab_; }
  // Shows only the records of these local days (inclusive); null dates: every day.
  void setDays(const QDate& from, const QDate& to);
  // Shows only the records the filter keeps, read afresh from the newest.
  void setFilter(const TabFilter& filter);
  const TabFilter& filter() const { return filter_; }
  // The records the tab selects, in the reader's terms (for the batches' totals): seqs in
  // [minSeq(), maxSeqExclusive()) (0: no upper bound) that recordFilter() keeps.
  qint64 minSeq() const { return minSeq_; }
  qint64 maxSeqExclusive() const { return maxSeqExcl_; }
  RecordFilter recordFilter() const;
  // Why the tab shows no rows, for a person; empty while it shows some.
  QString emptyText() const;
  // Reads what has been stored since the newest row shown, when the view follows the top.
  void refresh();
  // Starts again from the newest record (the file may have appeared meanwhile).
  void reload();
  // Whether the view shows the top rows, where new records come in (the default).
  void setFollowing(bool following) { following_ = following; }
  bool following() const { return following_; }
  // Rows newer than the top row exist: dropped earlier, or stored while not following.
  bool canFetchNewer() const { return topDropped_ || newerUnread_; }
  // Reads the page above the top row; returns how many rows came in at the top.
  int fetchNewer();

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
  // The kinds read: the tab's own, and for the alarms the program's starts, which tell an
  // episode cut short from one standing (they are not shown).
  std::vector<std::string> kinds() const;
  QString cell(const JournalRow& row, int column) const;
  // Numbers stand right-aligned, so that their digits line up.
  bool isNumberColumn(int column) const;
  // Whether the row is shown, reading newest first: an alarm_begin whose end has been read
  // is not, nor a program start.
  bool accept(const JournalRecord& row);
  // Whether the filter's kind lets the tab show the kind (other kinds may be read for the
  // alarm episodes' sake).
  bool shows(const std::string& kind) const;
  // Reads one page of what lies above the top row and puts it in; returns the rows added,
  // -1 when the journal could not be read.
  int readNewer();
  // Alarms: which beginning each end among `oldestFirst` (read above the top row) closes,
  // by the end's seq, as the episode linker pairs them after the episodes shown as open.
  std::map<std::int64_t, std::int64_t> closedBeginnings(
      const std::vector<JournalRecord>& oldestFirst) const;
  // Numbers the batches of `rows` (oldest first) within their day, counting on from the
  // row just older than them when known.
  void numberBatches(std::vector<JournalRow>& oldestFirst, const JournalRow* older);
  // Keeps the window within kMaxRows, dropping from the far end from where rows came in.
  void dropOldest();
  void dropNewest();

  JournalTab tab_;
  std::shared_ptr<JournalRowSource> source_;
  std::deque<JournalRow> rows_;
  TabFilter filter_;
  QDate from_;
  QDate to_;
  qint64 minSeq_ = 0;      // the date filter as a range of sequence numbers
  qint64 maxSeqExcl_ = 0;  // 0: no upper bound
  qint64 toMsExcl_ = 0;    // the end of the filter's last day; 0: none
  qint64 oldestRead_ = 0;  // the next page starts below this
  qint64 newestRead_ = 0;  // newer pages start above this
  bool exhausted_ = false;
  bool loaded_ = false;  // the last reload found the file and read where it stands
  bool following_ = true;
  bool topDropped_ = false;   // rows above the top row were dropped
  bool newerUnread_ = false;  // records were stored while the view was elsewhere
  // Reading newest first, an episode's end comes before its beginning.
  NewestFirstPairing pairing_;
  qint64 lastProgramStart_ = 0;
  // Alarms: each row's acknowledgement (time, who) by the row's seq, read when first shown;
  // one not found yet is looked for again once new records are stored.
  struct Acknowledgement {
    bool found = false;
    QString at;
    QString who;
  };
  const Acknowledgement& acknowledgementOf(const JournalRow& row) const;
  mutable std::map<qint64, Acknowledgement> acknowledgements_;
};

}  // namespace ormik
