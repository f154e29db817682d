#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// The software that made a paper's records and the event counter after the last of them,
// so that a paper says which program weighed and how often the scale's settings had been
// changed by then.
struct PaperSoftware {
  // "ПО: 1.0.0, контрольная сумма 3f2a5b6c7d8e9f01": one line per software, in order; after
  // the first, each says from when ("…, с 15.12.2026 10:12:05").
  std::vector<std::string> lines;
  std::optional<std::int64_t> eventCount;
};

// From the program_start records, oldest first: the last one before the paper's records and
// those among them. A start of the same software as the one before it adds no line.
PaperSoftware SoftwareOfStarts(const std::vector<JournalRecord>& starts,
                               std::optional<std::int64_t> eventCount);

// What the paper prints of it: its lines, then "Счётчик событий: 12".
std::vector<std::string> SoftwareLines(const PaperSoftware& software);

}  // namespace ormik
