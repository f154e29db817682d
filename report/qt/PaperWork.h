#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "PaperLines.h"

class QPrinter;
class QWidget;

namespace ormik {

// Makes a paper on a worker thread, reading the journal there through a reader of its own:
// the paper, or nothing with the reason in `error`.
using PaperMaker = std::function<std::optional<PaperLines>(QString* error)>;
// Told the status line's text when the work has ended ("Записан …", the failure, "Отменено").
using PaperDone = std::function<void(const QString& status)>;

// Makes the paper and writes it as PDF to `path`, all on a worker of LongWorkPool() with
// progress and cancel (embedding the fonts takes seconds): the console goes on polling.
void WritePaperOnWorker(QWidget* parent, const QString& label, PaperMaker make, const QString& path,
                        PaperDone done);
// Makes the paper and prints it on `printer`, as its print dialog set it up, on a worker.
void PrintPaperOnWorker(QWidget* parent, const QString& label, PaperMaker make,
                        std::shared_ptr<QPrinter> printer, PaperDone done);
// A printer for a paper (A4, the PDF's margins), once the operator has chosen it in the
// print dialog; null when the dialog was cancelled.
std::shared_ptr<QPrinter> ChoosePaperPrinter(QWidget* parent);

}  // namespace ormik
