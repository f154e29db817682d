#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "PaperLines.h"
#include "PlantReport.h"

namespace ormik {

struct PlantReportHeading {
  std::string period;  // "01.12.2026 — 31.12.2026", as the reader's clock reads the period
  std::string madeAt;  // when the report was made
};

// "Сводный отчёт по весам завода": the period and the scales; a row per scale with its
// batches in and out of tolerance, its kilograms and its alarms' time; the kilograms per
// product over the plant and per scale; the alarms by code; who worked each scale; each
// journal's last record at the period's end (the head of its hash chain, which the scale's
// own file can be checked against); the signature of whoever made it.
PaperLines PlantReportLines(const PlantReport& report, const PlantReportHeading& heading);

// The same report as tables for a spreadsheet: numbers with a decimal comma and no
// grouping, one table after the other, each with its title and header.
struct CsvTable {
  std::string title;
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // Columns whose texts come from outside the program (a product's name from ERP): a
  // spreadsheet must show them, never run them.
  std::vector<std::size_t> outsideColumns;
};
std::vector<CsvTable> PlantReportTables(const PlantReport& report,
                                        const PlantReportHeading& heading);

}  // namespace ormik
