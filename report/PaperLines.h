#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ormik {

// A table's column: its share of the text's width, and whether it holds numbers (which
// stand right-aligned, so that their digits line up).
struct PaperColumn {
  double width = 0.0;
  bool number = false;
};
using PaperColumns = std::vector<PaperColumn>;

// One line of a paper (the shift report, a batch ticket, an order report) before it is laid
// out on pages: a title, a line of text, a section's heading, a table's header, row or
// total, a signature line, or a gap.
struct PaperLine {
  enum class Kind { Title, Text, Section, Header, Row, Total, Signature, Gap };
  Kind kind = Kind::Text;
  std::vector<std::string> cells;  // one for all but the table's lines
  // The table's columns, which outlive the lines (a constant of the paper's maker); null
  // outside a table. A line with other columns than the one before it begins a table.
  const PaperColumns* columns = nullptr;
};

// What a paper says, in order; laying it out on pages is report/qt's PrintPaper.
struct PaperLines {
  std::string title;  // the document's own title (a PDF's metadata)
  std::vector<PaperLine> lines;

  void Add(PaperLine::Kind kind, std::vector<std::string> cells,
           const PaperColumns* columns = nullptr) {
    lines.push_back({kind, std::move(cells), columns});
  }
  void Text(std::string text) { Add(PaperLine::Kind::Text, {std::move(text)}); }
  // Every cell of every line, one line per line, cells separated by " | ": what a person
  // reads of it, for checking and for a preview.
  std::string PlainText() const;
};

// The journal's hash chain as a paper found it: the paper copy anchors the file.
struct ReportSeal {
  bool hasRecord = false;    // the paper covers a record
  std::int64_t lastSeq = 0;  // the last record it covers
  std::string lastHash;      // its hash; empty when it is from before the chain
  bool verified = false;     // the whole chain walked intact when the paper was made
  std::string verdict;       // the walk's words
};

// The anchor's lines beside the signatures: the hash of the last record covered, which
// anyone can later check the journal's file against (ormik-console --verify-journal --head
// SEQ:HASH), and the chain's verdict. `scope` says what was covered: "за период", "по заказу".
std::vector<std::string> SealLines(const ReportSeal& seal, const std::string& scope);

}  // namespace ormik
