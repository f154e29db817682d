#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

#include "PlantDbAccess.h"
#include "PlantReportSource.h"

class QDateEdit;
class QLabel;
class QListWidget;

namespace ormik {

// "Отчёт по заводу…": a period of whole days and the scales to report on, then PDF, CSV for
// Excel or the printer. The report is read from the plant database and laid out on a
// worker (progress after half a second, cancel): the window goes on meanwhile.
class PlantReportDialog : public QDialog {
  Q_OBJECT

 public:
  PlantReportDialog(PlantDbAccess access, QWidget* parent = nullptr);

  // The scales offered, every one chosen.
  void setScales(const QStringList& scales);
  void setPeriod(const QDate& from, const QDate& to);
  // The scales chosen, in the list's order.
  QStringList chosenScales() const;
  QListWidget& scaleList() { return *scales_; }
  QLabel& statusLine() { return *status_; }
  // The period's or the choice's fault for the status line; empty when it can be reported.
  QString problem() const;
  // The request the dialog's choices make, now.
  PlantReportRequest request() const;
  // Write the report to `path` on a worker, as "PDF…" and "CSV…" do once the file is
  // chosen; onDone is told the status line's text.
  void startPdf(const QString& path);
  void startCsv(const QString& path);
  std::function<void(const QString& status)> onDone;

 private:
  void finish(const QString& status);
  void saveAsPdf();
  void saveAsCsv();
  void print();

  PlantDbAccess access_;
  QDateEdit* from_;
  QDateEdit* to_;
  QListWidget* scales_;
  QLabel* status_;
};

}  // namespace ormik
