/*
 * Boils a list of program starts down to the software lines a paper prints, followed by the event
 * counter when it is known.
 */
#include "PaperSoftware.h"

#include "JournalFormat.h"
#include "SoftwareRecords.h"

namespace ormik {

PaperSoftware SoftwareOfStarts(const std::vector<JournalRecord>& starts,
                               std::optional<std::int64_t> eventCount) {
  PaperSoftware software;
  software.eventCount = eventCount;
  std::string last;
  for (const JournalRecord& start : starts) {
    const std::string line = SoftwareLineOf(start);
    // Only neighbours are compared: starts of A, A, B, A give three lines, A undated, then B and A
    // with their dates.
    if (line == last) continue;
    software.lines.push_back(last.empty() ? line : line + ", с " + DateTimeText(start.at));
    last = line;
  }
  return software;
}

std::vector<std::string> SoftwareLines(const PaperSoftware& software) {
  std::vector<std::string> lines = software.lines;
  if (software.eventCount)
    lines.push_back("Счётчик событий: " + std::to_string(*software.eventCount));
  return lines;
}

}  // namespace ormik
