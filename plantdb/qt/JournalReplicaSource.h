#pragma once

#include <QString>

#include "JournalReader.h"
#include "PlantStore.h"

namespace ormik {

// The journal's SQLite file as replication's source: a read-only JournalReader of its own on
// replication's thread (the file in WAL mode: it never waits for the writer, nor the writer
// for it), the records as stored.
class JournalReplicaSource : public ReplicaJournal {
 public:
  explicit JournalReplicaSource(const QString& path) : reader_(path, "plant-db", 200) {}

  std::optional<std::string> Stream() override { return reader_.streamId(); }
  std::optional<std::int64_t> LastSeq() override { return reader_.lastSeq(); }
  std::optional<std::vector<StoredRecord>> After(std::int64_t seq, std::size_t max) override {
    return reader_.storedAfter(seq, static_cast<int>(max));
  }
  std::string error() const override { return reader_.error().toStdString(); }

 private:
  JournalReader reader_;
};

}  // namespace ormik
