#include "JournalPanel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "JournalExport.h"
#include "JournalStateText.h"
#include "SaveFileChoice.h"
#include "WorkProgress.h"

namespace ormik {

namespace {

constexpr int kMeasuredRows = 100;

constexpr JournalTab kTabs[] = {JournalTab::Batches, JournalTab::Alarms, JournalTab::Actions};

}  // namespace

JournalPanel::JournalPanel(std::shared_ptr<JournalReader> reader, QWidget* parent)
    : QWidget(parent), reader_(std::move(reader)), tabs_(new QTabWidget(this)) {
  setObjectName(QStringLiteral("JournalPanel"));
  const char* names[] = {"Партии", "Аварии", "Действия и события"};
  totals_ = new BatchTotalsLine(reader_->path(), this);
  for (int i = 0; i < 3; ++i) {
    models_[i] = new JournalModel(kTabs[i], reader_, this);
    auto* page = new QWidget(tabs_);
    auto* view = new QTableView(page);
    view->setModel(models_[i]);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Fixed row heights: the view never measures the rows it has not shown.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    // Columns as wide as their texts (measured over the rows in view), the last one taking
    // what is left; a cell's full text is also its tooltip.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setTextElideMode(Qt::ElideRight);
    // The header measures its columns when laid out, not when rows come in: rows that
    // arrive (a commit, a page scrolled to) lay it out again, once per turn of the loop.
    auto* measure = new QTimer(view);
    measure->setSingleShot(true);
    measure->setInterval(0);
    connect(measure, &QTimer::timeout, view, [view] {
      // Every column to its texts but the last, which keeps what is left.
      view->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    });
    const auto remeasure = [measure] { measure->start(); };
    connect(models_[i], &QAbstractItemModel::rowsInserted, measure, remeasure);
    connect(models_[i], &QAbstractItemModel::modelReset, measure, remeasure);
    connect(models_[i], &QAbstractItemModel::dataChanged, measure, remeasure);
    views_[i] = view;
    keepPlace(*view, *models_[i]);

    filters_[i] = new JournalFilterBar(kTabs[i], page);
    connect(filters_[i], &JournalFilterBar::filterChanged, this,
            [this, i](const TabFilter& filter) {
              models_[i]->setFilter(filter);
              if (i == 0) recountTotals();
            });
    emptyNotes_[i] = new QLabel(page);
    emptyNotes_[i]->setObjectName(QStringLiteral("EmptyNote"));
    emptyNotes_[i]->setAlignment(Qt::AlignCenter);
    emptyNotes_[i]->hide();
    connect(models_[i], &QAbstractItemModel::modelReset, this, [this, i] { showEmptiness(i); });
    connect(models_[i], &QAbstractItemModel::rowsInserted, this, [this, i] { showEmptiness(i); });
    connect(models_[i], &QAbstractItemModel::rowsRemoved, this, [this, i] { showEmptiness(i); });
    showEmptiness(i);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->setSpacing(2);
    pageLayout->addWidget(filters_[i]);
    pageLayout->addWidget(emptyNotes_[i]);
    pageLayout->addWidget(view, 1);
    if (i == 0) pageLayout->addWidget(totals_);
    tabs_->addTab(page, QString::fromUtf8(names[i]));
  }
  recountTotals();
  connect(views_[0], &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    emit batchActivated(models_[0]->row(index.row()).at.utcMs);
  });
  views_[0]->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(views_[0], &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = views_[0]->indexAt(at);
    if (!index.isValid()) return;
    QMenu* menu = batchMenu(index.row());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(views_[0]->viewport()->mapToGlobal(at));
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
  connect(reportButton, &QPushButton::clicked, this, [this] { emit reportRequested(); });

  daysProblem_ = new QLabel(this);
  daysProblem_->setObjectName(QStringLiteral("DaysProblem"));
  daysProblem_->setStyleSheet(QStringLiteral("color: #c00000"));
  daysProblem_->hide();

  misstoredNote_ = new QLabel(this);
  misstoredNote_->setObjectName(QStringLiteral("MisstoredNote"));
  misstoredNote_->setStyleSheet(QStringLiteral("color: #c00000"));
  misstoredNote_->setWordWrap(true);
  misstoredNote_->hide();

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(allDays_);
  bar->addWidget(new QLabel(QStringLiteral("с"), this));
  bar->addWidget(from_);
  bar->addWidget(new QLabel(QStringLiteral("по"), this));
  bar->addWidget(to_);
  bar->addWidget(daysProblem_);
  bar->addStretch(1);
  bar->addWidget(exportButton);
  bar->addWidget(reportButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 0, 4, 4);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(misstoredNote_);
  layout->addWidget(tabs_, 1);
}

void JournalPanel::setMisstoredCount(qint64 count) {
  misstoredNote_->setText(count > 0 ? MisstoredRecordsText(count) : QString());
  misstoredNote_->setVisible(count > 0);
}

QMenu* JournalPanel::batchMenu(int row) {
  auto* menu = new QMenu(this);
  QAction* ticket = menu->addAction(QStringLiteral("Талон партии…"));
  ticket->setObjectName(QStringLiteral("BatchTicketAction"));
  const JournalRow& record = models_[0]->row(row);
  ticket->setEnabled(record.kind == kind::kBatch);
  connect(ticket, &QAction::triggered, this,
          [this, seq = record.seq] { emit ticketRequested(seq); });
  return menu;
}

JournalModel& JournalPanel::model(JournalTab tab) {
  return *models_[static_cast<int>(tab)];
}

QTableView& JournalPanel::view(JournalTab tab) {
  return *views_[static_cast<int>(tab)];
}

JournalFilterBar& JournalPanel::filterBar(JournalTab tab) {
  return *filters_[static_cast<int>(tab)];
}

QLabel& JournalPanel::emptyNote(JournalTab tab) {
  return *emptyNotes_[static_cast<int>(tab)];
}

void JournalPanel::showEmptiness(int tabIndex) {
  const QString why = models_[tabIndex]->emptyText();
  emptyNotes_[tabIndex]->setText(why);
  emptyNotes_[tabIndex]->setVisible(!why.isEmpty());
}

void JournalPanel::recountTotals() {
  const JournalModel& batches = *models_[0];
  totals_->recount(batches.minSeq(), batches.maxSeqExclusive(), batches.recordFilter());
}

void JournalPanel::keepPlace(QTableView& view, JournalModel& model) {
  // Whole rows per step, so that rows put in or taken out above the view move it by as
  // many steps.
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  QScrollBar* bar = view.verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, &model, [bar, &model] {
    if (bar->value() == bar->minimum() && model.canFetchNewer()) {
      // Back at the top of the rows held: the newer ones are read again, and the view
      // stays on the row it showed.
      model.setFollowing(false);
      model.fetchNewer();
    }
    model.setFollowing(bar->value() == bar->minimum() && !model.canFetchNewer());
  });
  const auto shift = [&view, bar, &model](int first, int rows) {
    if (first != 0 || model.following()) return;
    view.doItemsLayout();  // the scroll bar's range counts the rows now held
    bar->setValue(bar->value() + rows);
  };
  connect(&model, &QAbstractItemModel::rowsInserted, bar,
          [shift](const QModelIndex&, int first, int last) { shift(first, last - first + 1); });
  connect(&model, &QAbstractItemModel::rowsRemoved, bar,
          [shift](const QModelIndex&, int first, int last) { shift(first, first - last - 1); });
  connect(&model, &QAbstractItemModel::modelReset, bar, [&model] { model.setFollowing(true); });
}

void JournalPanel::refresh() {
  const bool wasOpen = reader_->isOpen();
  for (JournalModel* model : models_) model->refresh();
  // The journal has just appeared: the days' seqs are known only now.
  if (!wasOpen && reader_->isOpen()) {
    recountTotals();
    return;
  }
  // Counted again only when batches came in (one look along the kind's index), not at
  // every commit.
  const auto lastBatch = reader_->lastSeqOf(kind::kBatch);
  if (lastBatch && *lastBatch != lastBatchSeq_) {
    lastBatchSeq_ = *lastBatch;
    totals_->countNew();
  }
}

void JournalPanel::applyDays() {
  const bool all = allDays_->isChecked();
  // "с" after "по" holds no day: say so rather than show empty tabs.
  const bool reversed = !all && from_->date() > to_->date();
  daysProblem_->setText(reversed ? QStringLiteral("«с» позже, чем «по»: нет таких дней")
                                 : QString());
  daysProblem_->setVisible(reversed);
  if (reversed) return;
  for (JournalModel* model : models_) {
    model->setDays(all ? QDate() : from_->date(), all ? QDate() : to_->date());
  }
  recountTotals();
}

void JournalPanel::exportCsv() {
  const ExportKind kinds[] = {ExportKind::Batches, ExportKind::Alarms, ExportKind::Actions};
  ExportRequest request;
  request.kind = kinds[tabs_->currentIndex()];
  // Without a filter, every day the journal can hold.
  request.from = allDays_->isChecked() ? QDate(2000, 1, 1) : from_->date();
  request.to = allDays_->isChecked() ? QDate::currentDate() : to_->date();
  const QString path =
      ChooseSaveFile(this, QStringLiteral("Экспорт CSV"),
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
      [this, path](const std::optional<ExportResult>& result) {
        if (!result) return;
        emit exportDone(*result);
        // Opened, not run: no event loop of its own inside this handler.
        auto* box = new QMessageBox(
            result->ok ? QMessageBox::Information : QMessageBox::Warning,
            QStringLiteral("Экспорт CSV"),
            result->ok
                // Where it went, so that the file can be found.
                ? QStringLiteral("Сохранено строк: %1\nФайл: %2")
                          .arg(result->rows)
                          .arg(QDir::toNativeSeparators(path)) +
                      (result->misstored > 0
                           ? QStringLiteral("\n\n") + MisstoredRecordsText(result->misstored)
                           : QString())
                : result->error,
            QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
      });
}

}  // namespace ormik
