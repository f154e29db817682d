/*
 * Flattens a paper's lines to text, and words a seal as two strings: the last record the paper
 * covers, then the chain's verdict.
 */
#include "PaperLines.h"

namespace ormik {

std::string PaperLines::PlainText() const {
  std::string text;
  for (const PaperLine& line : lines) {
    for (std::size_t i = 0; i < line.cells.size(); ++i) {
      // The separator goes before each cell but the first, so a line without cells gives a bare
      // newline.
      if (i > 0) text += " | ";
      text += line.cells[i];
    }
    text += '\n';
  }
  return text;
}

std::vector<std::string> SealLines(const ReportSeal& seal, const std::string& scope) {
  std::vector<std::string> lines;
  if (!seal.hasRecord) {
    lines.push_back("Записей журнала " + scope + " нет.");
  } else if (seal.lastHash.empty()) {
    lines.push_back("Последняя запись журнала " + scope + ": №" + std::to_string(seal.lastSeq) +
                    " (до начала цепочки, без хеша)");
  } else {
    // One line of the page, caption and hash, so that a page break never parts them.
    lines.push_back("Последняя запись журнала " + scope + ": №" + std::to_string(seal.lastSeq) +
                    ", хеш SHA-256:\n" + seal.lastHash);
  }
  // Added even when the paper covers no record, because the verdict is about the whole chain.
  lines.push_back(seal.verified ? "Цепочка записей журнала проверена при составлении: цела"
                                : "Цепочка записей журнала НАРУШЕНА: " + seal.verdict);
  return lines;
}

}  // namespace ormik
