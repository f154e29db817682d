#pragma once

#include <QDateTime>
#include <QDialog>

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
  // Writes the report of the chosen period to `path`; the reason in `error` when it cannot.
  bool writePdf(const QString& path, QString* error);

 private:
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
