#pragma once

#include <QString>
#include <QStringList>

#include "PaperLines.h"

class QPagedPaintDevice;
class QPrinter;

namespace ormik {

// Lays a paper's lines out on the device's pages (a PDF writer or a printer): a cell too long
// for its column wraps and its row grows, a section's heading is never left alone at the
// foot of a page, signatures stay together, and every page ends with its number out of the
// whole and "Не является документом для коммерческого учёта". False when the device cannot
// be painted on.
bool PrintPaper(const PaperLines& paper, QPagedPaintDevice& device);

// Writes the paper as A4 PDF to `path`, whole or not at all; the reason in `error` when it
// cannot.
bool WritePaperPdf(const PaperLines& paper, const QString& path, QString* error);

// The cells of the paper's tables with a word too wide for its column on the PDF's A4 page
// (a word does not wrap: a long number, a name), each as its text; empty when every word
// fits. For the papers' makers to check their columns against the widest they print.
QStringList PaperOverflows(const PaperLines& paper);

// A printer set up as the PDF is: A4, the same margins.
void SetUpPaperPrinter(QPrinter& printer);

}  // namespace ormik
