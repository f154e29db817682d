#include "ShiftReportSource.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>

#include "JournalKinds.h"

namespace ormik {

namespace {

// How far around the period an episode's records are looked for.
constexpr qint64 kLongestEpisodeMs = 7LL * 24 * 3600 * 1000;

}  // namespace

std::optional<ShiftReport> LoadShiftReport(JournalReader& journal, qint64 fromMs, qint64 toMs,
                                           qint64 nowMs) {
  JournalReader::Range period;
  period.kinds = ReportPeriodKinds();
  period.fromMs = fromMs;
  period.toMs = toMs;
  JournalReader::Range around;
  around.kinds = EpisodeKinds();
  around.fromMs = fromMs - kLongestEpisodeMs;
  around.toMs = toMs + kLongestEpisodeMs;
  auto inPeriod = journal.read(period);
  if (!inPeriod) return std::nullopt;
  auto episodes = journal.read(around);
  if (!episodes) return std::nullopt;
  std::vector<JournalRecord> records;
  records.reserve(inPeriod->size() + episodes->size());
  std::merge(std::make_move_iterator(inPeriod->begin()), std::make_move_iterator(inPeriod->end()),
             std::make_move_iterator(episodes->begin()), std::make_move_iterator(episodes->end()),
             std::back_inserter(records),
             [](const JournalRecord& a, const JournalRecord& b) { return a.seq < b.seq; });
  return BuildShiftReport(records, fromMs, toMs, nowMs);
}

QString ScaleNameOf(const QString& journalPath) {
  QString base = QFileInfo(journalPath).completeBaseName();
  if (base.startsWith(QLatin1String("journal-"))) base = base.mid(8);
  return QStringLiteral("ОРМИК, %1").arg(base);
}

}  // namespace ormik
