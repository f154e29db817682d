#pragma once

#include <QWidget>
#include <memory>

#include "BatchTotalsLine.h"
#include "JournalExport.h"
#include "JournalFilterBar.h"
#include "JournalModel.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;

namespace ormik {

// The journal in three tabs (Партии, Аварии, Действия и события) with a filter by days,
// "Экспорт CSV…" (the current tab's kinds, written on a worker with progress and cancel)
// and "Отчёт за смену…"; a batch's context menu in Партии has "Талон партии…". Each tab has
// a filter of its own (JournalFilterBar) and says so when it shows no rows; the batches tab
// ends with the totals of what it selects.
class JournalPanel : public QWidget {
  Q_OBJECT

 public:
  JournalPanel(std::shared_ptr<JournalReader> reader, QWidget* parent = nullptr);

  // New records are on disk.
  void refresh();
  // Writes the request's records to `path` as CSV on a worker (what "Экспорт CSV…" does
  // once the file is chosen); exportDone tells the outcome, unless it was cancelled.
  void exportTo(const ExportRequest& request, const QString& path);
  JournalModel& model(JournalTab tab);
  QTabWidget& tabs() { return *tabs_; }
  QTableView& view(JournalTab tab);
  JournalFilterBar& filterBar(JournalTab tab);
  // Why the tab shows no rows; hidden while it shows some.
  QLabel& emptyNote(JournalTab tab);
  BatchTotalsLine& batchTotals() { return *totals_; }
  QCheckBox& allDays() { return *allDays_; }
  QDateEdit& from() { return *from_; }
  QDateEdit& to() { return *to_; }
  // Says why the days chosen show nothing; hidden when they are fine.
  QLabel& daysProblem() { return *daysProblem_; }
  // The journal holds `count` records changed outside the program, which no tab shows: said
  // above the tabs for as long as the file holds them.
  void setMisstoredCount(qint64 count);
  // The context menu of row `row` of Партии, as a right-click opens it: "Талон партии…",
  // enabled on a batch's row. Owned by the caller.
  QMenu* batchMenu(int row);
  QLabel& misstoredNote() { return *misstoredNote_; }

 signals:
  // A batch was double-clicked: the moment it was recorded.
  void batchActivated(qint64 utcMs);
  // "Отчёт за смену…" was clicked.
  void reportRequested();
  // "Талон партии…" was chosen on a batch: its record's seq.
  void ticketRequested(qint64 seq);
  // An export has ended (not when it was cancelled).
  void exportDone(const ormik::ExportResult& result);

 private:
  void applyDays();
  // Keeps the view on the rows it shows while the model's window moves, and tells the
  // model whether the view follows its top.
  void keepPlace(QTableView& view, JournalModel& model);
  void exportCsv();
  void showEmptiness(int tabIndex);
  void recountTotals();

  std::shared_ptr<JournalReader> reader_;
  QTabWidget* tabs_;
  JournalModel* models_[3];
  QTableView* views_[3];
  JournalFilterBar* filters_[3];
  QLabel* emptyNotes_[3];
  BatchTotalsLine* totals_;
  qint64 lastBatchSeq_ = -1;  // the newest batch when the totals were last brought up
  QCheckBox* allDays_;
  QDateEdit* from_;
  QDateEdit* to_;
  QLabel* daysProblem_;
  QLabel* misstoredNote_ = nullptr;
};

}  // namespace ormik
