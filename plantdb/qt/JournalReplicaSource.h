#pragma once

#include <QString>
#include <memory>

#include "JournalReader.h"
#include "PlantStore.h"

namespace ormik {

// The journal's SQLite file as replication's source: a read-only JournalReader of its own on
// replication's thread (the file in WAL mode: it never waits for the writer, nor the writer
// for it), the records as stored.
class JournalReplicaSource : public ReplicaJournal {
 public:
  explicit JournalReplicaSource(QString path) : path_(std::move(path)) {}

  std::optional<std::string> Stream() override {
    auto stream = reader().streamId();
    // Opened while the writer was still making the file, the reader knows its tables as they
    // were: it is opened again.
    if (stream && stream->empty()) reader_.reset();
    return stream;
  }
  std::optional<std::int64_t> LastSeq() override { return reader().lastSeq(); }
  std::optional<std::vector<RecordAsStored>> After(std::int64_t seq, std::size_t max) override {
    return reader().storedAfter(seq, static_cast<int>(max));
  }
  std::string error() const override {
    return reader_ ? reader_->error().toStdString() : std::string();
  }

 private:
  JournalReader& reader() {
    if (!reader_) reader_ = std::make_unique<JournalReader>(path_, "plant-db", 200);
    return *reader_;
  }

  QString path_;
  std::unique_ptr<JournalReader> reader_;
};

}  // namespace ormik
