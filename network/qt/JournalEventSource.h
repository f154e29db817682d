#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "JournalConnection.h"
#include "JournalReader.h"
#include "PublisherJournal.h"

class QSqlQuery;

namespace ormik {

// The journal's SQLite file as the publisher's source: records read through a JournalReader
// of its own, and the acknowledged seq kept in publish_state under `consumer` through a
// second connection used for nothing else. The journal runs in WAL mode, so neither waits
// for the writer's thread: a read sees the last commit, and the small update gives up at
// once (and is tried again later) while the writer holds the file.
//
// Neither connection ever checkpoints (wal_autocheckpoint=0): only the journal's writer,
// which syncs, copies the log into the file. The acknowledgement's own commit is not synced
// (synchronous=NORMAL): after a power cut the kept seq may be a little old, which only
// means a few records are published twice. A read error is an error, never "nothing
// acknowledged": LastSeq and Load then give nothing, and error() says why.
class JournalEventSource : public PublisherJournal {
 public:
  JournalEventSource(QString path, QString consumer);
  ~JournalEventSource() override;
  JournalEventSource(const JournalEventSource&) = delete;
  JournalEventSource& operator=(const JournalEventSource&) = delete;

  std::vector<StoredEvent> ReadAfter(std::int64_t afterSeq, std::size_t max) override;
  // The journal file's own stream id; a run's own when the file has none readable.
  std::string Stream() override;
  std::optional<std::int64_t> Load() override;
  bool Save(std::int64_t ackedSeq) override;
  // The last seq in the file; nothing when it cannot be read.
  std::optional<std::int64_t> LastSeq() override;
  QString error() const override { return reader_.error(); }
  std::optional<OrderFollower::Found> FollowOrder(const OrderFollower::Read& read) override;

 private:
  bool OpenAcks();

  QString consumer_;
  JournalReader reader_;
  JournalConnection acks_;
  // Prepared once: kept at most once a second.
  std::unique_ptr<QSqlQuery> saveQuery_;
  std::string stream_;
};

}  // namespace ormik
