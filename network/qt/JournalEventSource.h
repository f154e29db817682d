#pragma once

#include <QString>
#include <memory>

#include "EventSource.h"

class QSqlQuery;

namespace ormik {

// The journal's SQLite file as the publisher's source: records read through a read-only
// connection of its own, and the acknowledged seq kept in publish_state under `consumer`
// through a second connection used for nothing else. The journal runs in WAL mode, so
// neither waits for the writer's thread: a read sees the last commit, and the small
// update gives up at once (and is tried again later) while the writer holds the file.
// That update is not synced to disk: after a power cut the kept seq may be a little old,
// which only means a few records are published twice. Use on the GUI thread.
class JournalEventSource : public EventSource, public AckStore {
 public:
  JournalEventSource(QString path, QString consumer);
  ~JournalEventSource() override;
  JournalEventSource(const JournalEventSource&) = delete;
  JournalEventSource& operator=(const JournalEventSource&) = delete;

  std::vector<StoredEvent> ReadAfter(std::int64_t afterSeq, std::size_t max) override;
  // The journal file's own stream id; a run's own when the file has none readable.
  std::string Stream() override;
  std::int64_t Load() override;
  bool Save(std::int64_t ackedSeq) override;
  // The last seq in the file (0 when it cannot be read).
  std::int64_t LastSeq();

 private:
  bool OpenReader();
  bool OpenWriter();

  QString path_;
  QString consumer_;
  QString readerName_;
  QString writerName_;
  // Prepared once: the publisher reads after every commit of the journal.
  std::unique_ptr<QSqlQuery> readQuery_;
  std::unique_ptr<QSqlQuery> saveQuery_;
  std::string stream_;
};

}  // namespace ormik
