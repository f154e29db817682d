#include "ShiftReportSource.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <limits>

#include "JournalChainCheck.h"
#include "JournalSchema.h"

namespace ormik {

namespace {

const QStringList kPeriodKinds = {QStringLiteral("batch"),       QStringLiteral("command"),
                                  QStringLiteral("param_write"), QStringLiteral("refused"),
                                  QStringLiteral("port_switch"), QStringLiteral("alarm_ack")};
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
  ShiftReport report = BuildShiftReport(records, fromMs, toMs, nowMs);
  report.seal = LoadReportSeal(journal.path(), fromMs, toMs);
  return report;
}

ReportSeal LoadReportSeal(const QString& journalPath, qint64 fromMs, qint64 toMs) {
  ReportSeal seal;
  const QString connection = QStringLiteral("ormik-report-seal");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(journalPath);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open()) {
      const bool hasHash = JournalSchemaVersion(db) >= kChainSchemaVersion;
      QSqlQuery query(db);
      query.prepare(QStringLiteral("SELECT seq, %1 FROM records WHERE utc_ms >= ? AND utc_ms < ? "
                                   "ORDER BY seq DESC LIMIT 1")
                        .arg(hasHash ? QStringLiteral("hash") : QStringLiteral("NULL")));
      query.addBindValue(fromMs);
      query.addBindValue(toMs);
      if (query.exec() && query.next()) {
        seal.hasRecord = true;
        seal.lastSeq = query.value(0).toLongLong();
        seal.lastHash = query.value(1).toString().toStdString();
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  std::optional<ChainAnchor> anchor;
  if (!seal.lastHash.empty()) anchor = ChainAnchor{seal.lastSeq, seal.lastHash};
  const ChainCheck check = CheckJournalChain(journalPath, anchor);
  seal.verified = check.outcome == ChainCheck::Outcome::Intact;
  seal.verdict =
      check.outcome == ChainCheck::Outcome::Intact ? std::string("цела") : check.text.toStdString();
  return seal;
}

QString ScaleNameOf(const QString& journalPath) {
  QString base = QFileInfo(journalPath).completeBaseName();
  if (base.startsWith(QLatin1String("journal-"))) base = base.mid(8);
  return QStringLiteral("ОРМИК, %1").arg(base);
}

}  // namespace ormik
