#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RecordAsStored.h"

namespace ormik {

// Who sends a stream: the scale's name (as on the broker's topics), the PC, the serial port.
struct ScaleIdentity {
  std::string scale;
  std::string host;
  std::string port;
};

// The plant database as replication sees it (ormik.records and ormik.scales). Each call
// blocks the caller's thread (replication's own), never longer than its time-out; nothing
// (or false) means it failed, error() says why, and the connection is then to be dropped.
class PlantStore {
 public:
  virtual ~PlantStore() = default;

  // Connected, with the schema made or brought up; connects when not.
  virtual bool Ready() = 0;
  // Closes the connection (after a failure; the next Ready connects again).
  virtual void Drop() = 0;
  // What the last failure was, in words for the operator ("нет связи с host:5432: ...").
  virtual std::string error() const = 0;

  // The stream's last record in the database; a record with seq 0 when it holds none.
  virtual std::optional<RecordAsStored> Head(const std::string& stream) = 0;

  // What a page's transaction found.
  struct PageOutcome {
    // The first record of the page the database already holds otherwise (0: none). The
    // page is then not stored at all.
    std::int64_t differsAt = 0;
    std::int64_t added = 0;  // records new to the database; the rest it held already
  };
  // Stores a page of one stream's records, oldest first, in one transaction: a record the
  // database holds already is left as it is (on conflict do nothing) and compared; the
  // scale's last_seen is the transaction's time.
  virtual std::optional<PageOutcome> Insert(const std::string& stream, const ScaleIdentity& who,
                                            const std::vector<RecordAsStored>& page) = 0;

  // Compares the database's copies of `records` (oldest first; `previousHash`: the hash of
  // the journal's record before the first, empty for none) with them: each one the database
  // holds must have the journal's hash, and its stored contents must give that hash over the
  // journal's hash before it. Returns the first that does not (0: none). A record the
  // database lacks is not judged: a DBA may have dropped old partitions.
  virtual std::optional<std::int64_t> Audit(const std::string& stream,
                                            const std::string& previousHash,
                                            const std::vector<RecordAsStored>& records) = 0;

  // Keeps the stream's row in ormik.scales: who sends it, last seen now, and what stops it
  // (empty: nothing).
  virtual bool Touch(const std::string& stream, const ScaleIdentity& who,
                     const std::string& problem) = 0;
};

// The scale's journal as replication reads it, on replication's own thread. Nothing means
// the file could not be read; error() says why.
class ReplicaJournal {
 public:
  virtual ~ReplicaJournal() = default;
  // The journal's stream id; empty when the file has none yet.
  virtual std::optional<std::string> Stream() = 0;
  virtual std::optional<std::int64_t> LastSeq() = 0;
  // Up to `max` records after `seq`, oldest first.
  virtual std::optional<std::vector<RecordAsStored>> After(std::int64_t seq, std::size_t max) = 0;
  virtual std::string error() const = 0;
};

}  // namespace ormik
