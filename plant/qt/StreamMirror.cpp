/*
 * Copies one stream of the plant database into a local SQLite file, page by page, going on after
 * the last record the file holds. CopyStreamToMirror gets the starting point from MirrorLastSeq,
 * reads the stream's head, then alternates between reading a page and AppendToMirror until the
 * head is reached. A page is written in one transaction, so a stop or a failure leaves whole pages
 * behind and the next run resumes from there. Errors come back as text, without a retry.
 */
#include "StreamMirror.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include "JournalConnection.h"
#include "JournalSchema.h"
#include "PlantDbReads.h"

namespace ormik {

namespace {

// Also sets how often progress is reported and a cancellation noticed: once per page.
constexpr int kPageRecords = 5000;
constexpr int kConnectTimeoutMs = 10000;
constexpr int kStatementTimeoutMs = 30000;

QString SqlError(const QSqlQuery& query) {
  return query.lastError().text();
}

}  // namespace

QString MirrorPathFor(const QString& folder, const std::string& stream) {
  // The stream is the console's random id; anything else in it is kept out of the name.
  QString name;
  for (const char c : stream) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    name += plain ? QChar(c) : QChar('_');
  }
  // A stream "ab-1/x" gives journal-ab_1_x.sqlite. The part taken from the stream is cut to 64
  // characters.
  return QDir(folder).filePath(QStringLiteral("journal-%1.sqlite").arg(name.left(64)));
}

bool AppendToMirror(const QString& path, const std::string& stream,
                    const std::vector<RecordAsStored>& records, QString* error) {
  JournalConnection connection(path, JournalConnection::Mode::Writer, "mirror");
  if (!connection.open(error)) return false;
  QSqlDatabase db = connection.database();
  QString why;
  // Run on every append, because the file may have just been created and have no tables yet.
  if (MigrateJournalSchema(db, &why) != Migration::Done) {
    if (error) *error = QStringLiteral("копия журнала %1 не создаётся: %2").arg(path, why);
    return false;
  }
  JournalTransaction transaction(db, true);
  if (!transaction.begun()) {
    if (error) *error = transaction.error();
    return false;
  }
  QSqlQuery meta(db);
  // Written again with each page; replacing the row makes the repetition harmless.
  meta.prepare(
      QStringLiteral("INSERT OR REPLACE INTO journal_meta (key, value) VALUES ('stream', ?)"));
  meta.addBindValue(QString::fromStdString(stream));
  if (!meta.exec()) {
    if (error) *error = SqlError(meta);
    return false;
  }
  QSqlQuery insert(db);
  insert.prepare(
      QStringLiteral("INSERT INTO records (seq, utc_ms, utc_offset_s, kind, fields, "
                     "hash) VALUES (?, ?, ?, ?, ?, ?)"));
  for (const RecordAsStored& r : records) {
    insert.bindValue(0, QVariant::fromValue<qlonglong>(r.seq));
    insert.bindValue(1, QVariant::fromValue<qlonglong>(r.at.utcMs));
    insert.bindValue(2, r.at.utcOffsetS);
    insert.bindValue(3, QString::fromStdString(r.kind));
    insert.bindValue(4, QString::fromStdString(r.fields));
    // A record without a hash is stored as NULL, which stays distinct from an empty text.
    insert.bindValue(5, r.hash ? QVariant(QString::fromStdString(*r.hash)) : QVariant());
    if (!insert.exec()) {
      if (error) *error = SqlError(insert);
      return false;
    }
  }
  if (!transaction.commit()) {
    if (error) *error = transaction.error();
    return false;
  }
  return true;
}

std::optional<std::int64_t> MirrorLastSeq(const QString& path, QString* error) {
  // No file means start from the beginning. A file that exists but can't be opened gives nullopt
  // instead, so that it isn't taken for an empty copy.
  if (!QFileInfo::exists(path)) return 0;
  JournalConnection connection(path, JournalConnection::Mode::ReadOnly, "mirror-head");
  if (!connection.open(error)) return std::nullopt;
  QSqlQuery query(connection.database());
  if (!query.exec(QStringLiteral("SELECT coalesce(max(seq), 0) FROM records")) || !query.next()) {
    // A copy begun but not yet given its tables holds nothing.
    return 0;
  }
  return query.value(0).toLongLong();
}

MirrorCopy CopyStreamToMirror(const PlantDbAccess& access, const std::string& stream,
                              const QString& path,
                              const std::function<bool(std::int64_t, std::int64_t)>& progress) {
  MirrorCopy copy;
  const std::optional<std::int64_t> last = MirrorLastSeq(path, &copy.error);
  if (!last) return copy;
  copy.lastSeq = *last;
  PgConnection db;
  std::string error;
  if (!ConnectPlantDb(db, access, kConnectTimeoutMs, error)) {
    copy.error = QString::fromStdString(error);
    return copy;
  }
  // Read once, which gives the loop a fixed end: records that arrive during the copy wait for the
  // next run.
  const std::optional<std::int64_t> head = ReadStreamHead(db, stream, kStatementTimeoutMs, error);
  if (!head) {
    copy.error = QString::fromStdString(error);
    return copy;
  }
  copy.headSeq = *head;
  // Progress counts this run's share alone. With the file at 20000 and the head at 32000, reaching
  // 25000 is reported as 5000 of 12000.
  const std::int64_t first = copy.lastSeq;
  while (copy.lastSeq < copy.headSeq) {
    const auto page =
        ReadStreamRecords(db, stream, copy.lastSeq, kPageRecords, kStatementTimeoutMs, error);
    if (!page) {
      copy.error = QString::fromStdString(error);
      return copy;
    }
    if (page->empty()) break;  // the rest is gone from the database (a partition dropped)
    if (!AppendToMirror(path, stream, *page, &copy.error)) return copy;
    copy.added += static_cast<std::int64_t>(page->size());
    // Moves on after the page is committed. The value comes from the last record, so pages must be
    // in ascending order, while gaps in the numbers do no harm.
    copy.lastSeq = page->back().seq;
    if (progress && !progress(copy.lastSeq - first, copy.headSeq - first)) {
      // Being stopped by the caller is not a failure: the pages written are good, and ok is still
      // set below.
      copy.cancelled = true;
      break;
    }
  }
  // An empty stream still gets its file, so that its tabs say it holds nothing.
  if (copy.lastSeq == 0 && !AppendToMirror(path, stream, {}, &copy.error)) return copy;
  // Also reached when the rest of the stream is gone from the database, so ok may be true with
  // lastSeq below headSeq.
  copy.ok = true;
  return copy;
}

}  // namespace ormik
