/*
 * Shows one batch's ticket and lets the user save or print it. The constructor builds the widgets
 * and starts load(), which reads the journal on a worker and hands back a LoadedTicket. Its
 * handler stores the paper, fills the preview and enables the buttons. Writing and printing then
 * work from copies of that stored paper, without reading the journal again. Reading, writing and
 * printing all report through finish().
 */
#include "BatchTicketDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "BatchTicket.h"
#include "BatchTicketSource.h"
#include "PaperWork.h"
#include "SaveFileChoice.h"
#include "ShiftReportPrinter.h"
#include "WorkProgress.h"

namespace ormik {

namespace {

// What the worker hands back: the paper, or the reason there is none.
struct LoadedTicket {
  std::optional<PaperLines> paper;
  QString error;
};

}  // namespace

BatchTicketDialog::BatchTicketDialog(QString journalPath, qint64 seq, QString scaleName,
                                     QWidget* parent)
    : QDialog(parent),
      journalPath_(std::move(journalPath)),
      seq_(seq),
      scaleName_(std::move(scaleName)) {
  setObjectName(QStringLiteral("BatchTicketDialog"));
  setWindowTitle(QStringLiteral("Талон партии"));
  preview_ = new QLabel(QStringLiteral("Талон составляется…"), this);
  preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(this);
  pdf_ = buttons->addButton(QStringLiteral("PDF…"), QDialogButtonBox::ActionRole);
  print_ = buttons->addButton(QStringLiteral("Печать…"), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  // There is nothing to write or print until the ticket has been read; load() enables both buttons
  // on success only.
  pdf_->setEnabled(false);
  print_->setEnabled(false);
  connect(pdf_, &QPushButton::clicked, this, [this] { saveAsPdf(); });
  connect(print_, &QPushButton::clicked, this, [this] { print(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(preview_);
  layout->addWidget(status_);
  layout->addWidget(buttons);
  // Comes last because its handler uses the labels and buttons created above.
  load();
}

void BatchTicketDialog::load() {
  // Read on a worker with a reader of its own: the console goes on polling meanwhile.
  RunWithProgress<LoadedTicket>(
      this, QStringLiteral("Талон партии составляется…"),
      [path = journalPath_, seq = seq_, scale = scaleName_](QPromise<LoadedTicket>& promise) {
        // The path, number and scale name were copied into the lambda, so the worker does not
        // touch the dialog's members.
        JournalReader journal(path, "ticket");
        LoadedTicket loaded;
        std::optional<BatchTicket> ticket = LoadBatchTicket(journal, seq, &loaded.error);
        if (ticket) {
          ticket->scaleName = scale.toStdString();
          ticket->madeAt = ReportTimeText(QDateTime::currentMSecsSinceEpoch()).toStdString();
          loaded.paper = BatchTicketLines(*ticket);
        }
        promise.addResult(loaded);
      },
      [this](const std::optional<LoadedTicket>& loaded) {
        // No result at all means the work was cancelled; a result without a paper carries the
        // reader's error. Either way the buttons stay disabled.
        if (!loaded || !loaded->paper) {
          preview_->clear();
          finish(loaded ? loaded->error : QStringLiteral("Отменено"));
          return;
        }
        paper_ = loaded->paper;
        // The ticket's lines as the paper has them: what will be printed.
        QString text;
        for (const PaperLine& line : paper_->lines) {
          // Gaps and signature lines matter on paper only, so the preview leaves them out.
          if (line.kind == PaperLine::Kind::Gap || line.kind == PaperLine::Kind::Signature) {
            continue;
          }
          QStringList cells;
          for (const std::string& cell : line.cells) cells << QString::fromStdString(cell);
          // Cells are joined as "caption: value"; the newline left after the last line is trimmed
          // below.
          text += cells.join(QStringLiteral(": ")) + QLatin1Char('\n');
        }
        preview_->setText(text.trimmed());
        pdf_->setEnabled(true);
        print_->setEnabled(true);
        finish(QString());
      });
}

// `onDone` is optional, and calling an empty std::function would throw. An empty status means the
// ticket was read successfully.
void BatchTicketDialog::finish(const QString& status) {
  status_->setText(status);
  if (onDone) onDone(status);
}

void BatchTicketDialog::startPdf(const QString& path) {
  // This method is public and may be called before the ticket is read; it then returns without
  // calling `onDone`. The worker below gets its own copy of the paper.
  if (!paper_) return;
  status_->setText(QStringLiteral("Талон записывается…"));
  WritePaperOnWorker(
      this, QStringLiteral("Талон партии записывается…"),
      [paper = *paper_](QString*) { return std::optional<PaperLines>(paper); }, path,
      [this](const QString& status) { finish(status); });
}

void BatchTicketDialog::saveAsPdf() {
  const QString path =
      ChooseSaveFile(this, QStringLiteral("Талон партии в PDF"),
                     QStringLiteral("талон-%1.pdf").arg(seq_), QStringLiteral("PDF (*.pdf)"));
  // An empty path means no file was chosen, and the status line stays as it was.
  if (!path.isEmpty()) startPdf(path);
}

void BatchTicketDialog::print() {
  if (!paper_) return;
  const std::shared_ptr<QPrinter> printer = ChoosePaperPrinter(this);
  // Without a printer chosen nothing starts, and `onDone` is not called.
  if (!printer) return;
  PrintPaperOnWorker(
      this, QStringLiteral("Талон партии печатается…"),
      [paper = *paper_](QString*) { return std::optional<PaperLines>(paper); }, printer,
      [this](const QString& status) { finish(status); });
}

}  // namespace ormik
