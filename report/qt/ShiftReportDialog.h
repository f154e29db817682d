#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <optional>

#include "ShiftReport.h"
#include "ShiftReportPrinter.h"

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QPrinter;

namespace ormik {

// The report's period, from a preset and a day.
enum class ReportPreset { DayShift, NightShift, Day, Custom };

// [from, to) of a preset on `day`: the day shift 08:00-20:00, the night shift from 20:00
// to 08:00 of the next day, the whole day; Custom gives nothing.
std::pair<QDateTime, QDateTime> PresetPeriod(ReportPreset preset, const QDate& day);
// The shift [from, to) is, for the report's heading: "Дневная смена", "Ночная смена",
// "Сутки", or "Период" for any other.
QString ShiftNameOf(const QDateTime& from, const QDateTime& to);

// "Отчёт за смену…": picks the period and writes the report to PDF or prints it.
class ShiftReportDialog : public QDialog {
  Q_OBJECT  // findChild<ShiftReportDialog*>() tells it from any other dialog by its meta-object

      public : ShiftReportDialog(QString journalPath, QWidget* parent = nullptr);

  void setPreset(ReportPreset preset, const QDate& day);
  // As it opens: the shift that is on now (or the last one), the status line empty.
  void startClean();
  // The scale's name in the heading (see ScaleName); by default from the journal's name.
  void setScaleName(const QString& name) { scaleName_ = name; }
  std::pair<QDateTime, QDateTime> period() const;
  // Writes the report of the chosen period to `path`, reading on the calling thread; the
  // reason in `error` when it cannot. The dialog's own buttons read on a worker.
  bool writePdf(const QString& path, QString* error);
  // Writes it on a worker, as "PDF…" does once the file is chosen; `onDone` is told the
  // status line's text when it is written or has failed.
  void startPdf(const QString& path);
  std::function<void(const QString& status)> onDone;
  // Prints the report of the chosen period on `printer` as the print dialog set it up, on
  // this thread (the print button goes through a worker).
  bool printOn(QPrinter& printer, QString* error);

 private:
  // Reads and sums up the chosen period on this thread, with its heading; none, with the
  // reason in `error`, when the period is empty or the journal cannot be read.
  std::optional<ShiftReport> loadHere(ShiftReportHeading& heading, QString* error) const;
  // Lays the report out on a device on the worker's thread; returns the status line's text.
  using ReportMaker =
      std::function<QString(const ShiftReport& report, const ShiftReportHeading& heading)>;
  // Reads and sums up the chosen period and hands it to `make`, all on a worker (progress
  // after half a second, cancel); the status line and onDone get what `make` returned, or
  // the failure.
  void makeThen(ReportMaker make);
  void presetChanged();
  // The period's fault in words for the status line, or nothing when it can be reported.
  QString periodProblem() const;
  void saveAsPdf();
  void print();

  QString journalPath_;
  QString scaleName_;
  QComboBox* preset_;
  QDateEdit* day_;
  QDateTimeEdit* from_;
  QDateTimeEdit* to_;
  QLabel* status_;
};

}  // namespace ormik
