/*
 * Lets the user pick days and scales and has the plant report made from them as a PDF, a CSV or a
 * print. Each way first asks problem(), then freezes the choices into a PlantReportRequest on the
 * GUI thread and hands copies to a worker, which therefore never touches the widgets. PDF and
 * print share PaperOf(), which loads the report and lays it out; CSV loads and writes it in its
 * own job. The outcomes come back through finish(), which sets the status line and calls onDone.
 */
#include "PlantReportDialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "PaperWork.h"
#include "PlantReportFiles.h"
#include "PlantReportLines.h"
#include "SaveFileChoice.h"
#include "WorkProgress.h"

namespace ormik {

namespace {

// The heading takes the clock's time at the call. The workers call this after loading, so the
// paper shows when the reading was done, not request.nowMs.
PlantReportHeading HeadingFor(const PlantReportRequest& request) {
  return PlantHeadingFor(request.fromMs, request.toMs);
}

// Reads the report and lays out its paper, on the worker that runs it.
PaperMaker PaperOf(const PlantDbAccess& access, const PlantReportRequest& asked) {
  // Access and request are captured by value, since the maker runs after the caller has returned.
  // The null progress means LoadPlantReport is never told to stop here; a failed load passes on as
  // nullopt with the reason in `error`.
  return [access, asked](QString* error) -> std::optional<PaperLines> {
    const auto report = LoadPlantReport(access, asked, nullptr, error);
    if (!report) return std::nullopt;
    return PlantReportLines(*report, HeadingFor(asked));
  };
}

QString FileName(const PlantReportRequest& request, const char* extension) {
  // The dash with its spaces must match PlantPeriodText's separator exactly. 1 to 31 December 2026
  // gives "Отчёт по заводу 01.12.2026-31.12.2026.pdf"; a single day has no dash and stays one
  // date.
  const QString period = PlantPeriodText(request.fromMs, request.toMs)
                             .replace(QStringLiteral(" — "), QStringLiteral("-"));
  return QStringLiteral("Отчёт по заводу %1.%2").arg(period, QString::fromLatin1(extension));
}

}  // namespace

PlantReportDialog::PlantReportDialog(PlantDbAccess access, QWidget* parent)
    : QDialog(parent), access_(std::move(access)) {
  setObjectName(QStringLiteral("PlantReportDialog"));
  setWindowTitle(QStringLiteral("Отчёт по заводу"));
  const QDate today = QDate::currentDate();
  // The period offered is the current month so far: opened on 17 March, it runs from 1 to 17
  // March; opened on the 1st, it is that one day.
  from_ = new QDateEdit(QDate(today.year(), today.month(), 1), this);
  to_ = new QDateEdit(today, this);
  for (QDateEdit* edit : {from_, to_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  }
  scales_ = new QListWidget(this);
  scales_->setObjectName(QStringLiteral("ReportScales"));
  status_ = new QLabel(this);
  status_->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("С (включительно):"), from_);
  form->addRow(QStringLiteral("По (включительно):"), to_);
  form->addRow(QStringLiteral("Весы:"), scales_);
  auto* buttons = new QDialogButtonBox(this);
  // Buttons of ActionRole neither accept nor reject the dialog, so it stays open for another
  // format. Close has the reject role and ends up in QDialog::reject.
  QPushButton* pdf = buttons->addButton(QStringLiteral("PDF…"), QDialogButtonBox::ActionRole);
  QPushButton* csv = buttons->addButton(QStringLiteral("CSV…"), QDialogButtonBox::ActionRole);
  QPushButton* print = buttons->addButton(QStringLiteral("Печать…"), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  connect(pdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
  connect(csv, &QPushButton::clicked, this, [this] { saveAsCsv(); });
  // `this->` is needed: the local button named print hides the method of the same name.
  connect(print, &QPushButton::clicked, this, [this] { this->print(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(status_);
  layout->addWidget(buttons);
}

// Replaces the whole list, so earlier ticks are lost. An item constructed with the list as parent
// adds itself to it and is owned by it.
void PlantReportDialog::setScales(const QStringList& scales) {
  scales_->clear();
  for (const QString& name : scales) {
    auto* item = new QListWidgetItem(name, scales_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
}

void PlantReportDialog::setPeriod(const QDate& from, const QDate& to) {
  from_->setDate(from);
  to_->setDate(to);
}

QStringList PlantReportDialog::chosenScales() const {
  QStringList chosen;
  for (int i = 0; i < scales_->count(); ++i) {
    if (scales_->item(i)->checkState() == Qt::Checked) chosen << scales_->item(i)->text();
  }
  return chosen;
}

// The first fault found is the one shown: the dates, then an empty list, then an empty choice. The
// last check matters beyond politeness: LoadPlantReport takes a request without scales as every
// scale, so unticking all of them would otherwise report on the whole plant.
QString PlantReportDialog::problem() const {
  if (from_->date() > to_->date()) return QStringLiteral("«С» позже, чем «по»: нет таких дней");
  if (scales_->count() == 0) return QStringLiteral("В базе завода пока нет весов");
  if (chosenScales().isEmpty()) return QStringLiteral("Выберите хотя бы одни весы");
  return {};
}

// Reads the widgets, so it belongs on the GUI thread. Each call takes a new nowMs.
PlantReportRequest PlantReportDialog::request() const {
  std::vector<std::string> scales;
  for (const QString& name : chosenScales()) scales.push_back(name.toStdString());
  return PlantDaysRequest(from_->date(), to_->date(), std::move(scales));
}

// Refusals, failures and successes alike end here. The "being made" text is set on the label
// directly, so onDone does not hear of it.
void PlantReportDialog::finish(const QString& status) {
  status_->setText(status);
  if (onDone) onDone(status);
}

// The check is repeated although saveAsPdf() has made it, because this method can be called
// directly with a path.
void PlantReportDialog::startPdf(const QString& path) {
  if (const QString why = problem(); !why.isEmpty()) return finish(why);
  const PlantReportRequest asked = request();
  status_->setText(QStringLiteral("Отчёт составляется…"));
  WritePaperOnWorker(this, QStringLiteral("Отчёт по заводу составляется…"), PaperOf(access_, asked),
                     path, [this](const QString& status) { finish(status); });
}

void PlantReportDialog::startCsv(const QString& path) {
  if (const QString why = problem(); !why.isEmpty()) return finish(why);
  const PlantReportRequest asked = request();
  status_->setText(QStringLiteral("Отчёт составляется…"));
  RunWithProgress<QString>(
      this, QStringLiteral("Отчёт по заводу составляется…"),
      [access = access_, asked, path](QPromise<QString>& promise) {
        QString error;
        // The call runs to its end inside this job, so the progress callback may hold the promise
        // by reference. It also carries the cancel: once the promise is cancelled it returns
        // false, and LoadPlantReport gives nullopt with `error` left empty.
        const auto report = LoadPlantReport(
            access, asked,
            [&promise](double done) {
              promise.setProgressValue(static_cast<int>(done * kProgressSteps));
              return !promise.isCanceled();
            },
            &error);
        // `error` doubles as the status text: it keeps the reason when loading or writing failed
        // and is overwritten with the file's path when both succeeded.
        if (report && WritePlantReportCsv(*report, HeadingFor(asked), path, &error)) {
          error = QStringLiteral("Записан %1").arg(path);
        }
        promise.addResult(error);
      },
      [this](const std::optional<QString>& status) {
        // No result means the job was cancelled; otherwise the text is the worker's own, good or
        // bad.
        finish(status ? *status : QStringLiteral("Отменено"));
      });
}

// Checked before the file is asked for, so nobody picks a name for a report that cannot be made.
// An empty path means the choice was dropped: nothing starts and onDone is not called.
void PlantReportDialog::saveAsPdf() {
  if (const QString why = problem(); !why.isEmpty()) return finish(why);
  const QString path = ChooseSaveFile(this, QStringLiteral("Отчёт по заводу в PDF"),
                                      FileName(request(), "pdf"), QStringLiteral("PDF (*.pdf)"));
  if (!path.isEmpty()) startPdf(path);
}

void PlantReportDialog::saveAsCsv() {
  if (const QString why = problem(); !why.isEmpty()) return finish(why);
  const QString path = ChooseSaveFile(this, QStringLiteral("Отчёт по заводу в CSV"),
                                      FileName(request(), "csv"), QStringLiteral("CSV (*.csv)"));
  if (!path.isEmpty()) startCsv(path);
}

// The request is taken before the printer is chosen, so nowMs is from before that choice. Without
// a printer the status line stays as it was.
void PlantReportDialog::print() {
  if (const QString why = problem(); !why.isEmpty()) return finish(why);
  const PlantReportRequest asked = request();
  const std::shared_ptr<QPrinter> printer = ChoosePaperPrinter(this);
  if (!printer) return;
  status_->setText(QStringLiteral("Отчёт составляется…"));
  PrintPaperOnWorker(this, QStringLiteral("Отчёт по заводу составляется…"), PaperOf(access_, asked),
                     printer, [this](const QString& status) { finish(status); });
}

}  // namespace ormik
