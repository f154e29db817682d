#include "ShiftReportSource.h"

#include <QFileInfo>
#include <limits>

namespace ormik {

namespace {

const QStringList kPeriodKinds = {QStringLiteral("batch"), QStringLiteral("command"),
                                  QStringLiteral("param_write"), QStringLiteral("refused"),
                                  QStringLiteral("alarm_ack")};
// An episode is recorded when it ends, so one that touches the period may be recorded
// long after it; its beginning is recorded when it begins.
const QStringList kEndedEpisode = {QStringLiteral("alarm")};
const QStringList kBegunEpisode = {QStringLiteral("alarm_begin"), QStringLiteral("program_start")};
// Where the console ran and where it did not.
const QStringList kRunEnds = {QStringLiteral("program_stop"), QStringLiteral("unclean_stop")};
const QStringList kRunChanges = {QStringLiteral("program_start"), QStringLiteral("program_stop")};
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
  take(journal.between(kRunEnds, since, std::numeric_limits<qint64>::max()));
  // Whether the console was running when the period began, however long before it started.
  take(journal.pageBefore(kRunChanges, journal.firstSeqFrom(fromMs), 0, 1));
  return BuildShiftReport(records, fromMs, toMs, nowMs);
}

QString ScaleName(const QString& setting, const QString& port, const QString& journalPath) {
  if (!setting.trimmed().isEmpty()) return setting.trimmed();
  QString base = QFileInfo(journalPath).completeBaseName();
  if (base.startsWith(QLatin1String("journal-")) && base.size() > 8) {
    base = base.mid(8);
  } else {
    base = QFileInfo(port).fileName();
  }
  return base.isEmpty() ? QStringLiteral("ОРМИК") : QStringLiteral("ОРМИК, %1").arg(base);
}

}  // namespace ormik
