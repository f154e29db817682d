/*
 * Runs the making and the output of a paper as one background job. Both public functions go
 * through OnWorker and differ only in the step that lays the paper out, which returns the status
 * text for success or failure. That text, or the one for a cancelled job, is what done receives.
 */
#include "PaperWork.h"

#include <QPrintDialog>
#include <QPrinter>

#include "PaperPrinter.h"
#include "WorkProgress.h"

namespace ormik {

namespace {

void OnWorker(QWidget* parent, const QString& label, PaperMaker make,
              std::function<QString(const PaperLines& paper)> lay, PaperDone done) {
  RunWithProgress<QString>(
      parent, label,
      [make = std::move(make), lay = std::move(lay)](QPromise<QString>& promise) {
        QString error;
        const std::optional<PaperLines> paper = make(&error);
        // A paper that could not be made skips the output step, and the maker's reason becomes the
        // status.
        promise.addResult(paper ? lay(*paper) : error);
      },
      [done = std::move(done)](const std::optional<QString>& status) {
        if (done) done(status ? *status : QStringLiteral("Отменено"));
      });
}

}  // namespace

void WritePaperOnWorker(QWidget* parent, const QString& label, PaperMaker make, const QString& path,
                        PaperDone done) {
  OnWorker(
      parent, label, std::move(make),
      [path](const PaperLines& paper) {
        QString error;
        return WritePaperPdf(paper, path, &error) ? QStringLiteral("Записан %1").arg(path) : error;
      },
      std::move(done));
}

void PrintPaperOnWorker(QWidget* parent, const QString& label, PaperMaker make,
                        std::shared_ptr<QPrinter> printer, PaperDone done) {
  // The lambda's copy of the shared pointer keeps the printer alive until the job is over.
  OnWorker(
      parent, label, std::move(make),
      [printer](const PaperLines& paper) {
        return PrintPaper(paper, *printer) ? QStringLiteral("Отправлен на печать")
                                           : QStringLiteral("Принтер не принял документ");
      },
      std::move(done));
}

std::shared_ptr<QPrinter> ChoosePaperPrinter(QWidget* parent) {
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  // Set before the dialog opens, so the operator starts from the paper's size and margins.
  SetUpPaperPrinter(*printer);
  QPrintDialog dialog(printer.get(), parent);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer;
}

}  // namespace ormik
