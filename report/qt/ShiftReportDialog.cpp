/*
 * Lets the operator choose a period and turns it into a PDF or a printout. The preset and the day
 * only fill the two date-time fields, and reports take their period from those fields. The buttons
 * check the period on the GUI thread and then go through makeThen, which reads the journal and
 * lays out the pages on a worker and brings one status text back. writePdf and printOn do the same
 * work on the calling thread through loadHere and return their failure in `error`.
 */
#include "ShiftReportDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "JournalReader.h"
#include "SaveFileChoice.h"
#include "ShiftReportPrinter.h"
#include "ShiftReportSource.h"
#include "WorkProgress.h"

namespace ormik {

namespace {

// The time of making is the moment of this call: before the journal is read in makeThen, after it
// in loadHere.
ShiftReportHeading HeadingFor(const QString& scaleName, const QDateTime& from,
                              const QDateTime& to) {
  return {scaleName,
          QStringLiteral("%1 — %2").arg(ReportTimeText(from.toMSecsSinceEpoch()),
                                        ReportTimeText(to.toMSecsSinceEpoch())),
          ReportTimeText(QDateTime::currentMSecsSinceEpoch()), ShiftNameOf(from, to)};
}

// Without a report, `error` carries the reader's words for the status line.
struct LoadedReport {
  std::optional<ShiftReport> report;
  QString error;
};

// Reads and sums up the report on the calling thread, through a reader of its own.
LoadedReport Load(const QString& journalPath, qint64 fromMs, qint64 toMs) {
  JournalReader journal(journalPath, "report");
  LoadedReport loaded;
  if (journal.open()) {
    // The current moment bounds the report: gaps and alarms still standing are counted up to it.
    loaded.report = LoadShiftReport(journal, fromMs, toMs, QDateTime::currentMSecsSinceEpoch());
  }
  // Covers both a journal that did not open and one that opened but gave no report.
  if (!loaded.report) loaded.error = journal.error();
  return loaded;
}

}  // namespace

// Rebuilds each preset for the day `from` falls on and compares both ends exactly. 20:00 to 08:00
// of the next day is the night shift; 20:00 to 07:00 matches none. A hand-set period that
// coincides with a shift therefore gets the shift's name.
QString ShiftNameOf(const QDateTime& from, const QDateTime& to) {
  const struct {
    ReportPreset preset;
    const char* name;
  } names[] = {{ReportPreset::DayShift, "Дневная смена"},
               {ReportPreset::NightShift, "Ночная смена"},
               {ReportPreset::Day, "Сутки"}};
  for (const auto& n : names) {
    if (PresetPeriod(n.preset, from.date()) == std::make_pair(from, to)) {
      return QString::fromUtf8(n.name);
    }
  }
  return QStringLiteral("Период");
}

// The ends are local clock times, so a period across a clock change is an hour shorter or longer
// than usual.
std::pair<QDateTime, QDateTime> PresetPeriod(ReportPreset preset, const QDate& day) {
  switch (preset) {
    case ReportPreset::DayShift:
      return {QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(20, 0))};
    case ReportPreset::NightShift:
      return {QDateTime(day, QTime(20, 0)), QDateTime(day.addDays(1), QTime(8, 0))};
    case ReportPreset::Day:
      return {QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
    case ReportPreset::Custom:
      break;
  }
  return {};
}

ShiftReportDialog::ShiftReportDialog(QString journalPath, QWidget* parent)
    : QDialog(parent),
      journalPath_(std::move(journalPath)),
      scaleName_(ScaleName({}, {}, journalPath_)) {
  setObjectName(QStringLiteral("ShiftReportDialog"));
  setWindowTitle(QStringLiteral("Отчёт за смену"));
  preset_ = new QComboBox(this);
  // Each item carries its preset as data, and the code looks it up by that data, so the order of
  // the items does not matter.
  preset_->addItem(QStringLiteral("Дневная смена 08:00–20:00"), int(ReportPreset::DayShift));
  preset_->addItem(QStringLiteral("Ночная смена 20:00–08:00"), int(ReportPreset::NightShift));
  preset_->addItem(QStringLiteral("Сутки"), int(ReportPreset::Day));
  preset_->addItem(QStringLiteral("С … по …"), int(ReportPreset::Custom));
  day_ = new QDateEdit(QDate::currentDate(), this);
  day_->setCalendarPopup(true);
  day_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  from_ = new QDateTimeEdit(this);
  to_ = new QDateTimeEdit(this);
  for (QDateTimeEdit* edit : {from_, to_}) {
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    edit->setCalendarPopup(true);
  }
  status_ = new QLabel(this);
  status_->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Период:"), preset_);
  form->addRow(QStringLiteral("День:"), day_);
  form->addRow(QStringLiteral("С:"), from_);
  form->addRow(QStringLiteral("По:"), to_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* pdf = buttons->addButton(QStringLiteral("PDF…"), QDialogButtonBox::ActionRole);
  QPushButton* print = buttons->addButton(QStringLiteral("Печать…"), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  connect(pdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
  connect(print, &QPushButton::clicked, this, [this] { this->print(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(status_);
  layout->addWidget(buttons);

  // `activated` comes from the operator's choice and not from setCurrentIndex, so setPreset can
  // still ask for the whole of another day.
  connect(preset_, &QComboBox::activated, this, [this] {
    // Сутки chosen means today's, whatever day a shift chosen before stood on.
    if (static_cast<ReportPreset>(preset_->currentData().toInt()) == ReportPreset::Day) {
      day_->setDate(QDate::currentDate());
    }
  });
  // Connected only once from_ and to_ exist: adding the first item already changes the index, and
  // presetChanged would use those fields.
  connect(preset_, &QComboBox::currentIndexChanged, this, [this] { presetChanged(); });
  connect(day_, &QDateEdit::dateChanged, this, [this] { presetChanged(); });
  startClean();
}

void ShiftReportDialog::startClean() {
  status_->clear();
  const QTime now = QTime::currentTime();
  // 08:00 belongs to the day shift and 20:00 to the night shift. At 03:00 the night shift began
  // the day before, so yesterday is passed; at 21:00 it is today.
  if (now >= QTime(8, 0) && now < QTime(20, 0)) {
    setPreset(ReportPreset::DayShift, QDate::currentDate());
  } else {
    setPreset(ReportPreset::NightShift,
              now < QTime(8, 0) ? QDate::currentDate().addDays(-1) : QDate::currentDate());
  }
}

QString ShiftReportDialog::periodProblem() const {
  const auto [from, to] = period();
  // Equal ends are refused too, since a period without its end moment would then be empty.
  return to <= from ? QStringLiteral("Конец периода должен быть позже начала") : QString();
}

void ShiftReportDialog::setPreset(ReportPreset preset, const QDate& day) {
  day_->setDate(day);
  preset_->setCurrentIndex(preset_->findData(int(preset)));
  // Called outright because the setters emit nothing when the value stays the same. Opened at
  // noon, the dialog already has today and the first item, and the period fields would otherwise
  // not be filled.
  presetChanged();
}

void ShiftReportDialog::presetChanged() {
  const auto preset = static_cast<ReportPreset>(preset_->currentData().toInt());
  const bool custom = preset == ReportPreset::Custom;
  // Either the day or the two ends can be edited. Switching to the custom preset keeps the last
  // period in the fields as a starting point.
  day_->setEnabled(!custom);
  from_->setEnabled(custom);
  to_->setEnabled(custom);
  if (!custom) {
    const auto [from, to] = PresetPeriod(preset, day_->date());
    from_->setDateTime(from);
    to_->setDateTime(to);
  }
}

std::pair<QDateTime, QDateTime> ShiftReportDialog::period() const {
  return {from_->dateTime(), to_->dateTime()};
}

std::optional<ShiftReport> ShiftReportDialog::loadHere(ShiftReportHeading& heading,
                                                       QString* error) const {
  if (const QString problem = periodProblem(); !problem.isEmpty()) {
    if (error) *error = problem;
    return std::nullopt;
  }
  const auto [from, to] = period();
  LoadedReport loaded = Load(journalPath_, from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch());
  if (!loaded.report) {
    if (error) *error = loaded.error;
    return std::nullopt;
  }
  heading = HeadingFor(scaleName_, from, to);
  // A member is not moved by a plain return; without the move the whole report would be copied.
  return std::move(loaded.report);
}

bool ShiftReportDialog::writePdf(const QString& path, QString* error) {
  ShiftReportHeading heading;
  const std::optional<ShiftReport> report = loadHere(heading, error);
  // With no report the file is not touched, and `error` already has the reason.
  return report && WriteShiftReportPdf(*report, heading, path, error);
}

void ShiftReportDialog::makeThen(ReportMaker make) {
  if (const QString problem = periodProblem(); !problem.isEmpty()) {
    status_->setText(problem);
    return;
  }
  // The widgets are read here, on the GUI thread; the worker gets only copies.
  const auto [from, to] = period();
  status_->setText(QStringLiteral("Отчёт составляется…"));
  // On a worker with a reader of its own, and the pages laid out there too (embedding the
  // fonts in a PDF takes seconds): the console goes on polling meanwhile.
  RunWithProgress<QString>(
      this, QStringLiteral("Отчёт за смену составляется…"),
      [path = journalPath_, fromMs = from.toMSecsSinceEpoch(), toMs = to.toMSecsSinceEpoch(),
       heading = HeadingFor(scaleName_, from, to),
       make = std::move(make)](QPromise<QString>& promise) {
        const LoadedReport loaded = Load(path, fromMs, toMs);
        // A failed load travels as an ordinary result, so its text reaches the status line the
        // same way.
        promise.addResult(loaded.report ? make(*loaded.report, heading) : loaded.error);
      },
      [this](const std::optional<QString>& status) {
        status_->setText(status ? *status : QStringLiteral("Отменено"));
        // A cancelled run has no status and is not announced to onDone.
        if (status && onDone) onDone(*status);
      });
}

void ShiftReportDialog::saveAsPdf() {
  // Refused here, before the operator is made to choose a file for nothing.
  if (const QString problem = periodProblem(); !problem.isEmpty()) {
    status_->setText(problem);
    return;
  }
  const auto [from, to] = period();
  const QString path = ChooseSaveFile(
      this, QStringLiteral("Отчёт за смену в PDF"),
      QStringLiteral("отчёт-%1.pdf").arg(from.toString(QStringLiteral("yyyy-MM-dd-HHmm"))),
      QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty()) return;
  startPdf(path);
}

void ShiftReportDialog::startPdf(const QString& path) {
  // The path is captured by value, because the function runs after this call may have returned.
  makeThen([path](const ShiftReport& report, const ShiftReportHeading& heading) {
    QString error;
    return WriteShiftReportPdf(report, heading, path, &error)
               ? QStringLiteral("Записан %1").arg(path)
               : error;
  });
}

bool ShiftReportDialog::printOn(QPrinter& printer, QString* error) {
  ShiftReportHeading heading;
  const std::optional<ShiftReport> report = loadHere(heading, error);
  if (!report) return false;
  if (!PrintShiftReport(*report, heading, printer)) {
    if (error) *error = QStringLiteral("Принтер не принял отчёт");
    return false;
  }
  return true;
}

void ShiftReportDialog::print() {
  if (const QString problem = periodProblem(); !problem.isEmpty()) {
    status_->setText(problem);
    return;
  }
  // Shared, as the worker still prints on it after this method returns, and a std::function needs
  // a capture it can copy.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setPageSize(QPageSize(QPageSize::A4));
  // The same page and margins as the PDF, set before the print dialog opens on this printer.
  printer->setPageMargins(QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter);
  QPrintDialog dialog(printer.get(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  makeThen([printer](const ShiftReport& report, const ShiftReportHeading& heading) {
    return PrintShiftReport(report, heading, *printer) ? QStringLiteral("Отправлен на печать")
                                                       : QStringLiteral("Принтер не принял отчёт");
  });
}

}  // namespace ormik
