#include "ShiftReportSource.h"

#include <QFileInfo>
#include <limits>

namespace ormik {

namespace {

const QStringList kPeriodKinds = {QStringLiteral("batch"), QStringLiteral("command"),
                                  QStringLiteral("param_write"), QStringLiteral("refused")};
// An episode is recorded when it ends, so one that touches the period may be recorded
// long after it; its beginning is recorded when it begins.
const QStringList kEndedEpisode = {QStringLiteral("alarm")};
const QStringList kBegunEpisode = {QStringLiteral("alarm_begin"), QStringLiteral("program_start")};
// How far back an episode's beginning is looked for.
constexpr qint64 kLongestEpisodeMs = 7LL * 24 * 3600 * 1000;

}  // namespace

ShiftReport LoadShiftReport(JournalFile& journal, qint64 fromMs, qint64 toMs, qint64 nowMs) {
  std::vector<JournalRecord> records;
  const auto take = [&records](const std::vector<JournalRow>& rows) {
    for (const JournalRow& row : rows) records.push_back(RecordFromRow(row));
  };
  take(journal.between(kPeriodKinds, fromMs, toMs));
  const qint64 since = fromMs - kLongestEpisodeMs;
  take(journal.between(kEndedEpisode, since, std::numeric_limits<qint64>::max()));
  take(journal.between(kBegunEpisode, since, std::numeric_limits<qint64>::max()));
  return BuildShiftReport(records, fromMs, toMs, nowMs);
}

QString ScaleNameOf(const QString& journalPath) {
  QString base = QFileInfo(journalPath).completeBaseName();
  if (base.startsWith(QLatin1String("journal-"))) base = base.mid(8);
  return QStringLiteral("ОРМИК, %1").arg(base);
}

}  // namespace ormik
