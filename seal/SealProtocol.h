#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ormik {

// The sealer's wire protocol, version 1 (docs/sealing.md): one request line from the
// client, one reply line from the sealer, which then closes the connection. Lines are
// ASCII, fields separated by one space, each line ends with LF.
//   ORMIK-SEAL/1 SEAL <stream> <seq> <hash>      seal the journal head <seq>, <hash>
//   ORMIK-SEAL/1 KEY                             which public key signs
//   ORMIK-SEAL/1 SEALED <stream> <seq> <hash> <utc_ms> <uid> <log_no> <key> <signature>
//                [<previous_key> <change_utc_ms> <change_signature>]
//   ORMIK-SEAL/1 KEY <key>
//   ORMIK-SEAL/1 ERROR <code>
// A stream is 32 lowercase hex digits, a hash 64, a key 64 (Ed25519's 32 bytes), a
// signature 128 (64 bytes); numbers are decimal, without a sign or leading zeros.

inline constexpr char kSealProtocol[] = "ORMIK-SEAL/1";
// Where the installed sealer listens (its systemd unit's RuntimeDirectory).
inline constexpr char kDefaultSealerSocket[] = "/run/ormik-sealer/socket";
// A request longer than this (its LF included) is refused: a well-formed one is 136 bytes
// at most.
inline constexpr std::size_t kMaxSealRequest = 256;
// A reply longer than this is not the sealer's: a well-formed one is 585 bytes at most.
inline constexpr std::size_t kMaxSealReply = 1024;

// Why the sealer refused a request, as the wire names it.
namespace seal_error {
inline constexpr char kMalformed[] = "malformed";  // not a request of this version
inline constexpr char kTooLong[] = "too-long";     // no LF within kMaxSealRequest
inline constexpr char kVersion[] = "version";      // another version of the protocol
inline constexpr char kBusy[] = "busy";            // too many clients at once
inline constexpr char kRate[] = "rate";            // too many seals from this user
inline constexpr char kTimeout[] = "timeout";      // the request did not come in time
inline constexpr char kInternal[] = "internal";    // the seal could not be logged
}  // namespace seal_error

// What a client asks.
struct SealAsk {
  std::string stream;
  std::int64_t seq = 0;
  std::string hash;
};
struct KeyAsk {};
using SealRequest = std::variant<SealAsk, KeyAsk>;

// The key change that starts a key's epoch: the previous key signed the new one.
struct SealKeyChange {
  std::string previousKey;
  std::int64_t utcMs = 0;
  std::string signature;  // by the previous key, over KeyChangeBytes
};

// A seal as given: what was signed, by which key, and the sealer's log entry.
struct SealGrant {
  std::string stream;
  std::int64_t seq = 0;
  std::string hash;
  std::int64_t utcMs = 0;  // the sealer's own clock
  std::int64_t uid = 0;    // the client's user, as the kernel told the sealer
  std::int64_t logNo = 0;  // the entry in the sealer's log
  std::string key;
  std::string signature;  // over SealBytes
  std::optional<SealKeyChange> keyChange;
};
struct KeyReply {
  std::string key;
};
struct SealRefusal {
  std::string code;
};
using SealReply = std::variant<SealGrant, KeyReply, SealRefusal>;

// True for exactly `digits` lowercase hex digits.
bool IsLowerHex(std::string_view text, std::size_t digits);

// The request as a line (LF included).
std::string SealRequestLine(const SealRequest& request);
// Reads a request line (without its LF); nothing when it is not one of this version. A
// line of another version of the protocol sets `otherVersion`.
std::optional<SealRequest> ParseSealRequest(std::string_view line, bool* otherVersion = nullptr);

std::string SealReplyLine(const SealReply& reply);
std::optional<SealReply> ParseSealReply(std::string_view line);

// The key change as the sealer keeps it beside its key, one line (LF included):
//   <utc_ms> <previous_key> <key> <signature>
std::string KeyChangeLine(const SealKeyChange& change, const std::string& key);
// Reads that line (without its LF); nothing when it is not one. `key` gets the new key.
std::optional<SealKeyChange> ParseKeyChangeLine(std::string_view line, std::string& key);

// The bytes a seal's signature covers:
//   "ormik-seal/1" LF stream LF seq LF hash LF utc_ms LF uid
std::string SealBytes(const SealGrant& seal);
// The bytes a key change's signature covers:
//   "ormik-seal-key/1" LF previous_key LF key LF utc_ms
std::string KeyChangeBytes(const std::string& previousKey, const std::string& key,
                           std::int64_t utcMs);

}  // namespace ormik
