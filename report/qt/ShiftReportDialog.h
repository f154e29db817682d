#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>

#include "ShiftReport.h"

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;

namespace ormik {

// The report's period, from a preset and a day.
enum class ReportPreset { DayShift, NightShift, Day, Custom };

// [from, to) of a preset on `day`: the day shift 08:00-20:00, the night shift from 20:00
// to 08:00 of the next day, the whole day; Custom gives nothing.
std::pair<QDateTime, QDateTime> PresetPeriod(ReportPreset preset, const QDate& day);

// "Отчёт за смену…": picks the period and writes the report to PDF or prints it.
class ShiftReportDialog : public QDialog {
 public:
  ShiftReportDialog(QString journalPath, QWidget* parent = nullptr);

  void setPreset(ReportPreset preset, const QDate& day);
  std::pair<QDateTime, QDateTime> period() const;
  // Writes the report of the chosen period to `path`, reading on the calling thread; the
  // reason in `error` when it cannot. The dialog's own buttons read on a worker.
  bool writePdf(const QString& path, QString* error);
  // Writes it on a worker, as "PDF…" does once the file is chosen; `onDone` is told the
  // status line's text when it is written or has failed.
  void startPdf(const QString& path);
  std::function<void(const QString& status)> onDone;

 private:
  // Reads and sums up the chosen period on a worker (progress after half a second, cancel),
  // then hands the report to `use` on the GUI thread; a failure is shown in the status line.
  void loadThen(std::function<void(const ShiftReport&)> use);
  void presetChanged();
  void saveAsPdf();
  void print();

  QString journalPath_;
  QComboBox* preset_;
  QDateEdit* day_;
  QDateTimeEdit* from_;
  QDateTimeEdit* to_;
  QLabel* status_;
};

}  // namespace ormik
