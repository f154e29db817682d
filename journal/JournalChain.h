#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "JournalKinds.h"

namespace ormik {

// The journal's hash chain. Each record's hash is the SHA-256, as 64 lowercase hex digits,
// of its canonical bytes:
//   previous hash LF seq LF utc_ms LF utc_offset_s LF kind LF fields
// where the previous hash is that of the record before it in the chain (64 zeros for the
// chain's first record), the numbers are decimal ASCII ('-' before a negative, no leading
// zeros), kind is the record's kind and fields the JSON text exactly as stored. Only the
// last part may hold any byte; a kind is lowercase letters and '_' only, so the parts
// cannot be shifted against each other.

// The hash before the chain's first record.
const std::string& ChainGenesis();

// True for a kind the canonical form can hold (lowercase letters and '_', not empty).
bool IsChainableKind(std::string_view kind);

// Writes the canonical bytes into `out` (cleared first, its memory reused).
void ChainBytes(std::string& out, std::string_view previousHash, std::int64_t seq,
                std::int64_t utcMs, std::int64_t utcOffsetS, std::string_view kind,
                std::string_view fields);

// Hashes canonical bytes: SHA-256 as 64 lowercase hex digits. The core needs no hash of its
// own; the program passes QCryptographicHash's, the tests may pass a fake.
using ChainHashFunction = std::string (*)(std::string_view bytes);

// A record as the chain walk sees it: its stored hash, if any, and its canonical parts.
struct ChainRow {
  std::int64_t seq = 0;
  std::int64_t utcMs = 0;
  std::int64_t utcOffsetS = 0;
  std::string_view kind;
  std::string_view fields;
  std::optional<std::string_view> hash;  // nullopt: stored without one
  // Whether `hash` matches the canonical bytes over the hash stored in the row before
  // (genesis after a row without one), when already worked out elsewhere (on another
  // thread); the walk hashes the row itself when it is not set.
  std::optional<bool> matches;
  // A column whose value is not stored as the writer stores it (SQLite's storage class:
  // "integer", "text", "blob", "real", "null"), nullptr when every one is. Such a value may
  // read and hash the same, yet SQL that compares it passes the record over (a kind stored
  // as a blob matches no kind), so the record counts as changed.
  const char* misstoredColumn = nullptr;
  const char* misstoredAs = nullptr;
};

// Works out ChainRow::matches for a row given the stored hash of the row before it (empty
// when that row had none, or for the first row).
bool ChainRowMatches(const ChainRow& row, std::string_view previousStored, ChainHashFunction hash,
                     std::string& scratch);

// What the walk found: the first break, in words a person understands, or an intact chain.
struct ChainVerdict {
  bool intact = true;
  std::string problem;       // e.g. "запись №123 изменена после записи"
  std::int64_t records = 0;  // records read
  std::int64_t unchained = 0;  // records from before the chain began
  std::int64_t lastSeq = 0;
  std::string lastHash;
  // The stream id the chain's first record names (a chain_start's, or the first record's
  // of a journal begun with the chain); empty for a chain begun before it carried it.
  std::string stream;
};

// Walks the records in order of seq and stops at the first break: a missing sequence
// number (records deleted), a record whose hash does not match its contents and the hash
// before it (changed, inserted, reordered), a value stored in another storage class than
// the writer's, a record stripped of its hash. Records without a hash are accepted only at
// the front, only when a chain_start naming the last of them follows, and only when none
// of them was made by a program that keeps the chain: a chain that once began cannot end,
// so a chain_start among them, or after chained records, is a break.
class ChainWalk {
 public:
  explicit ChainWalk(ChainHashFunction hash) : hash_(hash) {}

  // False once the chain is broken: the verdict says where.
  bool Add(const ChainRow& row);
  // Call after the last row: a journal with records and no chain is not intact.
  ChainVerdict Finish();

  // The stored hash of record `seq` when the walk passed it (for an anchor's check).
  void Remember(std::int64_t seq) { rememberSeq_ = seq; }
  const std::optional<std::string>& remembered() const { return remembered_; }

 private:
  bool Break(std::string problem);

  ChainHashFunction hash_;
  ChainVerdict verdict_;
  bool chained_ = false;  // a record with a hash has been passed
  bool StartsChain(const ChainRow& row);

  std::string previous_;
  std::string bytes_;
  std::int64_t rememberSeq_ = 0;
  std::optional<std::string> remembered_;
};

// What else a check of the journal looks at as the chain's walk passes each record, while
// the chain holds (the seals, say): it may find a problem of its own, which ends the walk.
class ChainRowWatcher {
 public:
  virtual ~ChainRowWatcher() = default;
  // Before the first row: the journal's stream as journal_meta names it.
  virtual void Begin(const std::string& stream) = 0;
  // False when the row breaks what the watcher checks: problem() says how.
  virtual bool Row(const ChainRow& row) = 0;
  virtual std::string problem() const = 0;
};

// A record's hash taken from outside the file: "STREAM:S:H" or "S:H" on the command line.
struct ChainAnchor {
  std::int64_t seq = 0;
  std::string hash;    // lowercase
  std::string stream;  // lowercase; empty when the anchor names none
};

// Reads "STREAM:S:H" or "S:H" (STREAM 32 hex digits, S a sequence number from 1, H 64 hex
// digits, either case); false otherwise.
bool ParseChainAnchor(const std::string& text, ChainAnchor& anchor);

// What is wrong when record `seq` no longer has the hash `hash` taken from outside the file
// (the shift report's paper, the broker's history), given the walk's verdict and the
// hash the walk found stored for it; nothing when the anchor holds. `stream` is the
// journal's stream the anchor is held against: an anchor naming another is another
// journal's.
std::optional<std::string> AnchorProblem(const ChainVerdict& verdict, const ChainAnchor& anchor,
                                         std::string_view stream,
                                         const std::optional<std::string>& stored);

// The text of a value stored in another storage class than the writer's.
std::string MisstoredText(std::int64_t seq, const char* column, const char* storedAs);

// "запись №5 удалена" or "записи №5–9 удалены".
std::string DeletedText(std::int64_t first, std::int64_t last);
// "запись №5 изменена после записи".
std::string ChangedText(std::int64_t seq);

}  // namespace ormik
