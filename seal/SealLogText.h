#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SealProtocol.h"

namespace ormik {

// The lines of the sealer's log (docs/sealing.md), without their line hash:
//   <no> seal <utc_ms> <uid> <stream> <seq> <hash> <key> <signature>
//   <no> key <utc_ms> <previous_key> <key> <signature>
// A line as written is the body, a space and the line hash: the SHA-256 of the previous
// line's hash (64 zeros before the first), a LF and the body.
std::string SealLogSealBody(std::int64_t no, const SealGrant& seal);
std::string SealLogKeyBody(std::int64_t no, const SealKeyChange& change, const std::string& key);

// SHA-256 as 64 lowercase hex digits (seal/crypto's Sha256Hex; tests may pass another).
using SealLogHash = std::string (*)(std::string_view bytes);

// A seal the log says the sealer gave to a journal.
struct LoggedSeal {
  std::int64_t no = 0;  // the log's entry
  std::int64_t seq = 0;
  std::string hash;
};

// Reads a sealer's log a line at a time, checks that every line is well formed, numbered
// in turn and chained to the one before, and keeps the seals given to one stream.
class SealLogReader {
 public:
  SealLogReader(std::string stream, SealLogHash hash) : stream_(std::move(stream)), hash_(hash) {}

  // One line without its LF; false once the log does not hold (problem() says where).
  bool Line(std::string_view line);
  const std::string& problem() const { return problem_; }
  std::int64_t lines() const { return lines_; }
  // The stream's seals, in the order of the records they seal.
  std::vector<LoggedSeal> TakeSeals();

 private:
  bool Break(const std::string& why);

  std::string stream_;
  SealLogHash hash_;
  std::string previous_ = std::string(64, '0');
  std::int64_t lines_ = 0;
  std::string problem_;
  std::vector<LoggedSeal> seals_;
};

}  // namespace ormik
