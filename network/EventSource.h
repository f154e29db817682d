#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "WallClock.h"

namespace ormik {

// A journal record as the network reads it back: its fields already as a JSON object.
struct StoredEvent {
  std::int64_t seq = 0;
  WallTime at;
  std::string kind;
  std::string fieldsJson;
  std::string hash;  // its link in the journal's hash chain; empty when it has none
};

// Where the records to publish come from (the journal's file, or memory without one).
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Up to `max` records with seq > `afterSeq`, in order of seq. May return fewer (none when
  // the source cannot be read just now).
  virtual std::vector<StoredEvent> ReadAfter(std::int64_t afterSeq, std::size_t max) = 0;
  // The stream the records' seqs count in: a new journal file, or a run without one, is a
  // new stream whose seqs start again from 1.
  virtual std::string Stream() = 0;
};

// Where the last seq the broker acknowledged is kept between runs.
class AckStore {
 public:
  virtual ~AckStore() = default;
  // The kept seq (0: nothing acknowledged yet); nothing when the store cannot be read, which
  // must never be taken for 0 (that would publish the whole history again).
  virtual std::optional<std::int64_t> Load() = 0;
  // False when it could not be written now; it is tried again later.
  virtual bool Save(std::int64_t ackedSeq) = 0;
};

}  // namespace ormik
