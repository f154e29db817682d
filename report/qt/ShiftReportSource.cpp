/*
 * Gathers from the journal what a shift report needs, has it summed up, and adds the seal and the
 * software details. Several reads with different kinds and time spans are merged into one list
 * ordered by seq, which BuildShiftReport then works on. A failed read ends the load with nothing,
 * so no report is made from part of the data. The seal comes before the software, whose range ends
 * at the seal's last record.
 */
#include "ShiftReportSource.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>

#include "JournalKinds.h"
#include "PaperSoftwareSource.h"
#include "SealCheck.h"

namespace ormik {

std::optional<ShiftReport> LoadShiftReport(JournalReader& journal, qint64 fromMs, qint64 toMs,
                                           qint64 nowMs) {
  JournalReader::Range period;
  period.kinds = ReportPeriodKinds();
  period.fromMs = fromMs;
  period.toMs = toMs;
  JournalReader::Range around;
  around.kinds = EpisodeKinds();
  around.fromMs = fromMs - kEpisodeReachMs;
  around.toMs = toMs + kEpisodeReachMs;
  auto inPeriod = journal.read(period);
  if (!inPeriod) return std::nullopt;
  auto episodes = journal.read(around);
  if (!episodes) return std::nullopt;
  std::vector<JournalRecord> records;
  // Moves the records out of a finished read. It dereferences the optional unchecked, so each
  // caller tests it first.
  const auto add = [&records](std::optional<std::vector<JournalRecord>>& more) {
    std::move(more->begin(), more->end(), std::back_inserter(records));
  };
  add(inPeriod);
  add(episodes);
  JournalReader::Range runEnds = around;
  runEnds.kinds = RunEndKinds();
  auto ends = journal.read(runEnds);
  if (!ends) return std::nullopt;
  add(ends);
  // Whether the console was running when the period began, however long before it started.
  const std::optional<std::int64_t> firstInPeriod = journal.firstSeqFrom(fromMs);
  if (!firstInPeriod) return std::nullopt;
  auto runBefore =
      journal.pageBefore({kind::kProgramStart, kind::kProgramStop}, *firstInPeriod, 0, 1);
  if (!runBefore) return std::nullopt;
  add(runBefore);
  // The reads overlap, so one record can arrive more than once. std::unique drops only
  // neighbouring duplicates, which is why the sort by seq must come first.
  std::sort(records.begin(), records.end(),
            [](const JournalRecord& a, const JournalRecord& b) { return a.seq < b.seq; });
  records.erase(
      std::unique(records.begin(), records.end(),
                  [](const JournalRecord& a, const JournalRecord& b) { return a.seq == b.seq; }),
      records.end());
  ShiftReport report = BuildShiftReport(records, fromMs, toMs, nowMs);
  auto seal = LoadReportSeal(journal, fromMs, toMs);
  if (!seal) return std::nullopt;
  report.seal = std::move(*seal);
  // With no record in the period the upper end is one below the lower: a first seq of 501 gives
  // 501 to 500, an empty range.
  auto software = LoadPaperSoftware(
      journal, *firstInPeriod, report.seal.hasRecord ? report.seal.lastSeq : *firstInPeriod - 1);
  if (!software) return std::nullopt;
  report.software = std::move(*software);
  return report;
}

std::optional<ReportSeal> LoadReportSeal(JournalReader& journal, qint64 fromMs, qint64 toMs) {
  ReportSeal seal;
  JournalReader::Range period;
  period.fromMs = fromMs;
  period.toMs = toMs;
  // The period's last record: the highest seq, whatever the clock said when it was made.
  const bool read = journal.forEach(period, [&seal](const JournalRecord& r) {
    // The hasRecord test lets the first record in whatever its seq is; after that only a higher
    // seq replaces it.
    if (!seal.hasRecord || r.seq > seal.lastSeq) {
      seal.hasRecord = true;
      seal.lastSeq = r.seq;
      seal.lastHash = r.hash;
    }
    return true;
  });
  if (!read) return std::nullopt;
  // Must follow the loop, since the chain walk is anchored on the seq and hash found there.
  CheckSeal(journal.path(), seal);
  return seal;
}

QString ScaleName(const QString& setting, const QString& port, const QString& journalPath) {
  if (!setting.trimmed().isEmpty()) return setting.trimmed();
  QString base = QFileInfo(journalPath).completeBaseName();
  // 8 is the length of "journal-". A file named just "journal-.sqlite" has no device part and
  // falls through to the port, as does any other journal name.
  if (base.startsWith(QLatin1String("journal-")) && base.size() > 8) {
    base = base.mid(8);
  } else {
    base = QFileInfo(port).fileName();
  }
  // When neither the journal nor the port gives a name, the heading is "ОРМИК" alone, without a
  // comma.
  return base.isEmpty() ? QStringLiteral("ОРМИК") : QStringLiteral("ОРМИК, %1").arg(base);
}

}  // namespace ormik
