#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "JournalChain.h"
#include "SealLogText.h"

namespace ormik {

// Whether `signature` is `key`'s signature of `bytes` (hex as the records hold them). The
// program passes libcrypto's Ed25519 (seal/crypto); tests may pass their own.
using SealSignatureCheck = bool (*)(std::string_view key, std::string_view bytes,
                                    std::string_view signature);

// What the seals of a journal showed.
struct SealVerdict {
  bool intact = true;
  std::string problem;  // the first seal that does not hold, in words
  std::int64_t seals = 0;
  std::int64_t lastSealSeq = 0;    // the last seal's own record
  std::int64_t lastSealedSeq = 0;  // the newest record a seal covers
  std::int64_t lastSealUtcMs = 0;  // when the sealer made the last seal
  std::int32_t lastSealOffsetS = 0;
  // Records after the newest sealed one, seals not counted: no seal covers them yet.
  std::int64_t unsealed = 0;
  // Keys that began an epoch in this journal, announced by a key they followed.
  std::vector<std::string> announcedKeys;
};

// Walks a journal's records in order of seq beside the hash chain's walk and checks every
// seal: its fields, that it names this journal's stream and an earlier record, that it is
// signed by a key the auditor holds (or by one such a key announced in a seal's key
// change), and that the hash it sealed is the hash stored at that seq. A journal edited and
// re-chained keeps its chain whole but not its seals: the first seal after the edit fails.
class SealWalk : public ChainRowWatcher {
 public:
  SealWalk(std::vector<std::string> keys, SealSignatureCheck check);

  // The journal's own stream, which its seals must name.
  void Begin(const std::string& stream) override { stream_ = stream; }
  // One record as stored; false once a seal does not hold.
  bool Row(const ChainRow& row) override;
  std::string problem() const override { return verdict_.problem; }
  const SealVerdict& verdict() const { return verdict_; }

  // The seals the sealer's log says it gave this journal (sorted by seq): each must still
  // match the hash stored at its record, so that seals deleted from the journal and a head
  // sealed afresh over an edit are found too.
  void ExpectLogged(std::vector<LoggedSeal> logged) { logged_ = std::move(logged); }
  // After the walk: what is wrong with the logged seals of records the walk never reached
  // (deleted from the journal's end), given its last seq; empty when nothing is.
  std::string LoggedBeyond(std::int64_t lastSeq) const;
  std::int64_t loggedSeals() const { return static_cast<std::int64_t>(logged_.size()); }

  // How far back a seal may name its record: further than the writer's queue ever holds.
  static constexpr std::size_t kReach = std::size_t{1} << 17;

 private:
  bool Break(std::string problem);
  bool Trusted(const std::string& key) const;

  std::vector<std::string> keys_;
  std::string stream_;
  SealSignatureCheck check_;
  SealVerdict verdict_;
  // The stored hashes of the last kReach records, by seq modulo kReach.
  struct Stored {
    std::int64_t seq = 0;
    std::array<char, 64> hash{};
  };
  std::vector<Stored> recent_;
  std::deque<std::int64_t> unsealed_;  // records after the newest sealed one, seals not counted
  std::vector<LoggedSeal> logged_;
  std::size_t nextLogged_ = 0;
};

}  // namespace ormik
