#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "JournalExport.h"
#include "JournalModel.h"

class QCheckBox;
class QDateEdit;
class QTabWidget;
class QTableView;

namespace ormik {

// The journal in three tabs (Партии, Аварии, Действия и события) with a filter by days,
// "Экспорт CSV…" (the current tab's kinds, written on a worker with progress and cancel)
// and "Отчёт за смену…".
class JournalPanel : public QWidget {
 public:
  JournalPanel(std::shared_ptr<JournalReader> reader, QWidget* parent = nullptr);

  // A batch was double-clicked: the moment it was recorded.
  std::function<void(qint64 utcMs)> onBatchActivated;
  std::function<void()> onReportRequested;

  // New records are on disk.
  void refresh();
  // Writes the request's records to `path` as CSV on a worker (what "Экспорт CSV…" does
  // once the file is chosen); `onExportDone` is told the outcome, unless it was cancelled.
  void exportTo(const ExportRequest& request, const QString& path);
  std::function<void(const ExportResult&)> onExportDone;
  JournalModel& model(JournalModel::Tab tab);
  QTabWidget& tabs() { return *tabs_; }
  QTableView& view(JournalModel::Tab tab);

 private:
  void applyDays();
  void exportCsv();

  std::shared_ptr<JournalReader> reader_;
  QTabWidget* tabs_;
  JournalModel* models_[3];
  QTableView* views_[3];
  QCheckBox* allDays_;
  QDateEdit* from_;
  QDateEdit* to_;
};

}  // namespace ormik
