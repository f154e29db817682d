/*
 * Gathers the program starts that bear on a paper's records, with the event count up to the last
 * record, and lets SoftwareOfStarts make the result.
 */
#include "PaperSoftwareSource.h"

#include <iterator>

#include "JournalKinds.h"

namespace ormik {

std::optional<PaperSoftware> LoadPaperSoftware(JournalReader& journal, std::int64_t firstSeq,
                                               std::int64_t lastSeq) {
  // The bound is one past firstSeq so that a start recorded at firstSeq itself counts.
  auto starts = journal.pageBefore({kind::kProgramStart}, firstSeq + 1, 0, 1);
  if (!starts) return std::nullopt;
  JournalReader::Range among;
  among.kinds = {kind::kProgramStart};
  among.afterSeq = firstSeq;
  std::vector<JournalRecord> later;
  if (!journal.forEach(among, [&](const JournalRecord& r) {
        if (r.seq > lastSeq) return false;
        later.push_back(r);
        return true;
      })) {
    return std::nullopt;
  }
  // Appended after the earlier start, which keeps the starts in journal order.
  std::move(later.begin(), later.end(), std::back_inserter(*starts));
  const std::optional<std::int64_t> count = journal.eventCount(lastSeq);
  if (!count) return std::nullopt;
  return SoftwareOfStarts(*starts, count);
}

}  // namespace ormik
