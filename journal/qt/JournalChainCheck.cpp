#include "JournalChainCheck.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>

#include "ChainHash.h"
#include "JournalSchema.h"

namespace ormik {

namespace {

QString Connection() {
  static std::atomic<int> next{0};
  return QStringLiteral("ormik-chain-check-%1").arg(next++);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QString IntactText(const ChainVerdict& verdict) {
  QString text = QStringLiteral("цепочка цела: %1 записей, последняя №%2, хеш %3")
                     .arg(verdict.records)
                     .arg(verdict.lastSeq)
                     .arg(verdict.lastHash.empty() ? QStringLiteral("—") : Text(verdict.lastHash));
  if (verdict.unchained > 0) {
    text += QStringLiteral("\nзаписи №1–%1 сделаны до начала цепочки и ею не защищены")
                .arg(verdict.unchained);
  }
  return text;
}

// Walks the records of an open journal.
void Walk(QSqlDatabase& db, const std::optional<ChainAnchor>& anchor, ChainCheck& check) {
  const bool hasHash = JournalSchemaVersion(db) >= kChainSchemaVersion;
  QSqlQuery query(db);
  query.setForwardOnly(true);
  const QString hashColumn = hasHash ? QStringLiteral("hash") : QStringLiteral("NULL");
  if (!query.exec(QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, fields, %1 FROM "
                                 "records ORDER BY seq")
                      .arg(hashColumn))) {
    check.text = QStringLiteral("журнал не читается: %1").arg(query.lastError().text());
    return;
  }
  ChainWalk walk(ChainSha256);
  if (anchor) walk.Remember(anchor->seq);
  QByteArray kind;
  QByteArray fields;
  QByteArray hash;
  while (query.next()) {
    ChainRow row;
    row.seq = query.value(0).toLongLong();
    row.utcMs = query.value(1).toLongLong();
    row.utcOffsetS = query.value(2).toLongLong();
    kind = query.value(3).toString().toUtf8();
    fields = query.value(4).toString().toUtf8();
    row.kind = std::string_view(kind.constData(), static_cast<std::size_t>(kind.size()));
    row.fields = std::string_view(fields.constData(), static_cast<std::size_t>(fields.size()));
    const QVariant stored = query.value(5);
    if (!stored.isNull()) {
      hash = stored.toString().toLatin1();
      row.hash = std::string_view(hash.constData(), static_cast<std::size_t>(hash.size()));
    }
    if (!walk.Add(row)) break;
  }
  if (query.lastError().isValid()) {
    check.text = QStringLiteral("журнал не читается: %1").arg(query.lastError().text());
    return;
  }
  check.verdict = walk.Finish();
  if (!check.verdict.intact) {
    check.outcome = ChainCheck::Outcome::Broken;
    check.text = Text(check.verdict.problem);
    if (!hasHash) {
      check.text += QStringLiteral(" (журнал ещё не открывался программой, которая его ведёт)");
    }
    return;
  }
  if (anchor) {
    if (const auto problem =
            AnchorProblem(check.verdict, anchor->seq, anchor->hash, walk.remembered())) {
      check.outcome = ChainCheck::Outcome::Broken;
      check.text = Text(*problem);
      return;
    }
  }
  check.outcome = ChainCheck::Outcome::Intact;
  check.text = IntactText(check.verdict);
  if (anchor) {
    check.text += QStringLiteral("\nзапись №%1 совпадает с опорой").arg(anchor->seq);
  }
}

}  // namespace

ChainCheck CheckJournalChain(const QString& path, const std::optional<ChainAnchor>& anchor) {
  ChainCheck check;
  if (!QFileInfo(path).isFile()) {
    check.text = QStringLiteral("журнал %1 не найден").arg(path);
    return check;
  }
  const QString connection = Connection();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
      check.text = QStringLiteral("журнал %1 не открывается: %2").arg(path, db.lastError().text());
    } else {
      // One read transaction: the walk sees one moment of the file.
      QSqlQuery(db).exec(QStringLiteral("BEGIN"));
      Walk(db, anchor, check);
      QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
  return check;
}

}  // namespace ormik
