/*
 * Feeds the publisher from the journal's SQLite file and keeps there how far the broker has
 * acknowledged. Reads go through the reader, while the acknowledged seq is written through a
 * second connection that opens on the first save. Failures are logged and returned as an empty or
 * false result, so a caller can try again later.
 */
#include "JournalEventSource.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "JournalJson.h"
#include "JournalOrderRead.h"
#include "NetworkTrace.h"
#include "StreamId.h"

namespace ormik {

JournalEventSource::JournalEventSource(QString path, QString consumer)
    : consumer_(std::move(consumer)),
      reader_(path, "network", 0),
      acks_(path, JournalConnection::Mode::ReadWrite, "acks", 0) {}

JournalEventSource::~JournalEventSource() {
  // The prepared query must be gone before acks_ closes its connection.
  saveQuery_.reset();
}

bool JournalEventSource::OpenAcks() {
  // synchronous belongs to the connection, not to the file, so it is set once after each open.
  if (acks_.isOpen()) return true;
  QString error;
  if (!acks_.open(&error)) {
    qCDebug(lcNetwork) << "acknowledgements not kept:" << error;
    return false;
  }
  // Not synced: see the class comment.
  QSqlQuery(acks_.database()).exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
  return true;
}

std::vector<StoredEvent> JournalEventSource::ReadAfter(std::int64_t afterSeq, std::size_t max) {
  std::vector<StoredEvent> out;
  JournalReader::Range range;
  range.afterSeq = afterSeq;
  range.limit = static_cast<std::int64_t>(max);
  const bool read = reader_.forEach(range, [&out](const JournalRecord& r) {
    out.push_back({r.seq, r.at, r.kind, FieldsToJson(r.fields), r.hash});
    return true;
  });
  // Records gathered before the failure are still returned.
  if (!read) qCDebug(lcNetwork) << "journal read failed:" << reader_.error();
  return out;
}

std::optional<OrderFollower::Found> JournalEventSource::FollowOrder(
    const OrderFollower::Read& read) {
  std::optional<OrderFollower::Found> found = ReadJournalOrder(reader_, read);
  if (!found) qCDebug(lcNetwork) << "journal's running order not read:" << reader_.error();
  return found;
}

std::optional<std::int64_t> JournalEventSource::LastSeq() {
  return reader_.lastSeq();
}

std::string JournalEventSource::Stream() {
  if (!stream_.empty()) return stream_;
  const auto stored = reader_.streamId();
  // This id is not kept, so calls before the file is readable each give a different one; the first
  // successful read fixes it.
  if (!stored) return NewStreamId();  // nothing is read before the file is readable
  // A file whose stream cannot be read counts as a stream of this run's own.
  stream_ = stored->empty() ? NewStreamId() : *stored;
  return stream_;
}

std::optional<std::int64_t> JournalEventSource::Load() {
  return reader_.ackedSeq(consumer_);
}

bool JournalEventSource::Save(std::int64_t ackedSeq) {
  if (!OpenAcks()) return false;
  if (!saveQuery_) {
    saveQuery_ = std::make_unique<QSqlQuery>(acks_.database());
    // One row per consumer: a later save overwrites the seq without comparing it with the stored
    // one.
    if (!saveQuery_->prepare(QStringLiteral(
            "INSERT INTO publish_state (consumer, acked_seq) VALUES (?, ?) "
            "ON CONFLICT (consumer) DO UPDATE SET acked_seq = excluded.acked_seq"))) {
      // Dropped so that the next save prepares it afresh.
      saveQuery_.reset();
      return false;
    }
  }
  QSqlQuery& query = *saveQuery_;
  query.bindValue(0, consumer_);
  query.bindValue(1, static_cast<qlonglong>(ackedSeq));
  if (!query.exec()) {
    qCDebug(lcNetwork) << "acknowledged seq not kept yet:" << query.lastError().text();
    return false;
  }
  return true;
}

}  // namespace ormik
