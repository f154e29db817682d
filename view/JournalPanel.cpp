#include "JournalPanel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "JournalExport.h"
#include "WorkProgress.h"

namespace ormik {

namespace {

constexpr JournalModel::Tab kTabs[] = {JournalModel::Tab::Batches, JournalModel::Tab::Alarms,
                                       JournalModel::Tab::Actions};

}  // namespace

JournalPanel::JournalPanel(std::shared_ptr<JournalReader> reader, QWidget* parent)
    : QWidget(parent), reader_(std::move(reader)), tabs_(new QTabWidget(this)) {
  setObjectName(QStringLiteral("JournalPanel"));
  const char* names[] = {"Партии", "Аварии", "Действия и события"};
  for (int i = 0; i < 3; ++i) {
    models_[i] = new JournalModel(kTabs[i], reader_, this);
    auto* view = new QTableView(tabs_);
    view->setModel(models_[i]);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Fixed row heights: the view never measures the rows it has not shown.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(0, 130);
    views_[i] = view;
    tabs_->addTab(view, QString::fromUtf8(names[i]));
  }
  connect(views_[0], &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (onBatchActivated) onBatchActivated(models_[0]->row(index.row()).at.utcMs);
  });

  allDays_ = new QCheckBox(QStringLiteral("Все дни"), this);
  allDays_->setChecked(true);
  from_ = new QDateEdit(QDate::currentDate(), this);
  to_ = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* edit : {from_, to_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setEnabled(false);
    connect(edit, &QDateEdit::dateChanged, this, [this] { applyDays(); });
  }
  connect(allDays_, &QCheckBox::toggled, this, [this](bool all) {
    from_->setEnabled(!all);
    to_->setEnabled(!all);
    applyDays();
  });
  auto* exportButton = new QPushButton(QStringLiteral("Экспорт CSV…"), this);
  exportButton->setObjectName(QStringLiteral("ExportCsvButton"));
  connect(exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
  auto* reportButton = new QPushButton(QStringLiteral("Отчёт за смену…"), this);
  reportButton->setObjectName(QStringLiteral("ShiftReportButton"));
  connect(reportButton, &QPushButton::clicked, this, [this] {
    if (onReportRequested) onReportRequested();
  });

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(allDays_);
  bar->addWidget(new QLabel(QStringLiteral("с"), this));
  bar->addWidget(from_);
  bar->addWidget(new QLabel(QStringLiteral("по"), this));
  bar->addWidget(to_);
  bar->addStretch(1);
  bar->addWidget(exportButton);
  bar->addWidget(reportButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 4);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(tabs_, 1);
}

JournalModel& JournalPanel::model(JournalModel::Tab tab) {
  return *models_[static_cast<int>(tab)];
}

QTableView& JournalPanel::view(JournalModel::Tab tab) {
  return *views_[static_cast<int>(tab)];
}

void JournalPanel::refresh() {
  for (JournalModel* model : models_) model->refresh();
}

void JournalPanel::applyDays() {
  const bool all = allDays_->isChecked();
  for (JournalModel* model : models_) {
    model->setDays(all ? QDate() : from_->date(), all ? QDate() : to_->date());
  }
}

void JournalPanel::exportCsv() {
  const ExportKind kinds[] = {ExportKind::Batches, ExportKind::Alarms, ExportKind::Actions};
  ExportRequest request;
  request.kind = kinds[tabs_->currentIndex()];
  // Without a filter, every day the journal can hold.
  request.from = allDays_->isChecked() ? QDate(2000, 1, 1) : from_->date();
  request.to = allDays_->isChecked() ? QDate::currentDate() : to_->date();
  const QString path = QFileDialog::getSaveFileName(
      this, QStringLiteral("Экспорт CSV"),
      QStringLiteral("%1.csv").arg(tabs_->tabText(tabs_->currentIndex())),
      QStringLiteral("CSV (*.csv)"));
  if (path.isEmpty()) return;
  exportTo(request, path);
}

void JournalPanel::exportTo(const ExportRequest& request, const QString& path) {
  const QString journal = reader_->path();
  // On a worker with a reader of its own: the window goes on polling meanwhile.
  RunWithProgress<ExportResult>(
      this, QStringLiteral("Экспорт CSV в %1…").arg(QDir::toNativeSeparators(path)),
      [journal, request, path](QPromise<ExportResult>& promise) {
        // Written aside and put in place only when whole: a failure leaves no half a file.
        QSaveFile out(path);
        ExportResult result;
        if (!out.open(QIODevice::WriteOnly)) {
          result.error = QStringLiteral("файл %1 не создаётся: %2").arg(path, out.errorString());
        } else {
          result = ExportJournal(journal, request, out, [&promise](double done) {
            promise.setProgressValue(static_cast<int>(done * kProgressSteps));
            return !promise.isCanceled();
          });
          if (result.ok && !out.commit()) {
            result.ok = false;
            result.error = QStringLiteral("файл %1 не записан: %2").arg(path, out.errorString());
          }
        }
        promise.addResult(result);
      },
      [this](const std::optional<ExportResult>& result) {
        if (!result) return;
        if (onExportDone) onExportDone(*result);
        if (!result->ok) QMessageBox::warning(this, QStringLiteral("Экспорт CSV"), result->error);
      });
}

}  // namespace ormik
