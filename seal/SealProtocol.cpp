/*
 * Turns seal requests, replies and key changes into text lines and back, and builds the bytes
 * their signatures cover. Requests and replies are written by one visitor, LineOf, with an
 * overload for each message. Reading splits the line with Fields and then holds each field to one
 * exact form, so whatever parses writes back as the same text. The writers check nothing, so their
 * callers must supply well-formed values.
 */
#include "SealProtocol.h"

#include <charconv>
#include <vector>

namespace ormik {

namespace {

constexpr std::size_t kStreamDigits = 32;
constexpr std::size_t kHashDigits = 64;
constexpr std::size_t kKeyDigits = 64;
constexpr std::size_t kSignatureDigits = 128;
// More fields than any line of this version has: a longer line is refused unsplit.
constexpr std::size_t kMaxFields = 16;

// Splits at single spaces; nothing when a field is empty (two spaces, a space at an end) or
// there are too many.
std::optional<std::vector<std::string_view>> Fields(std::string_view line) {
  // The views point into the caller's line, which must outlive them.
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t space = line.find(' ');
    const std::string_view field = line.substr(0, space);
    // Sixteen fields pass and a seventeenth is refused. An empty line fails too, so a returned
    // list has at least one element and callers may read the first unchecked.
    if (field.empty() || fields.size() == kMaxFields) return std::nullopt;
    fields.push_back(field);
    if (space == std::string_view::npos) return fields;
    line.remove_prefix(space + 1);
  }
}

// A decimal number without sign or leading zeros, from `least` up.
std::optional<std::int64_t> Number(std::string_view text, std::int64_t least) {
  // "0" passes, "007" does not: each number has a single spelling.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  for (const char c : text) {
    // Digits are checked first because from_chars would accept a leading minus.
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond 64 bits, such as 9223372036854775808, comes back as an error from from_chars.
  if (error != std::errc() || end != text.data() + text.size() || value < least) {
    return std::nullopt;
  }
  return value;
}

bool ReadSealed(const std::vector<std::string_view>& f, SealGrant& grant) {
  // Ten fields, counting the protocol and the word SEALED, make a plain seal; thirteen make one
  // with a key change. No other length is accepted.
  if (f.size() != 10 && f.size() != 13) return false;
  // Record and log numbers start at 1, while times and the uid may be 0.
  const auto seq = Number(f[3], 1);
  const auto utcMs = Number(f[5], 0);
  const auto uid = Number(f[6], 0);
  const auto logNo = Number(f[7], 1);
  if (!IsLowerHex(f[2], kStreamDigits) || !seq || !IsLowerHex(f[4], kHashDigits) || !utcMs ||
      !uid || !logNo || !IsLowerHex(f[8], kKeyDigits) || !IsLowerHex(f[9], kSignatureDigits)) {
    return false;
  }
  // Filled before the key change is checked, so on false the grant may hold a partial result that
  // the caller must drop.
  grant = {
      std::string(f[2]), *seq,        std::string(f[4]), *utcMs, *uid, *logNo, std::string(f[8]),
      std::string(f[9]), std::nullopt};
  if (f.size() == 10) return true;
  const auto changeMs = Number(f[11], 0);
  if (!IsLowerHex(f[10], kKeyDigits) || !changeMs || !IsLowerHex(f[12], kSignatureDigits)) {
    return false;
  }
  grant.keyChange = SealKeyChange{std::string(f[10]), *changeMs, std::string(f[12])};
  return true;
}

bool IsErrorCode(std::string_view code) {
  // An empty code is not tested for here, since Fields has already refused empty fields.
  if (code.size() > 32) return false;
  for (const char c : code) {
    if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
  }
  return true;
}

struct LineOf {
  std::string operator()(const SealAsk& ask) const {
    return std::string(kSealProtocol) + " SEAL " + ask.stream + ' ' + std::to_string(ask.seq) +
           ' ' + ask.hash + '\n';
  }
  std::string operator()(const KeyAsk&) const { return std::string(kSealProtocol) + " KEY\n"; }
  std::string operator()(const SealGrant& g) const {
    std::string line = std::string(kSealProtocol) + " SEALED " + g.stream + ' ' +
                       std::to_string(g.seq) + ' ' + g.hash + ' ' + std::to_string(g.utcMs) + ' ' +
                       std::to_string(g.uid) + ' ' + std::to_string(g.logNo) + ' ' + g.key + ' ' +
                       g.signature;
    // These three fields turn the ten of a plain seal into the thirteen that ReadSealed also
    // takes.
    if (g.keyChange) {
      line += ' ' + g.keyChange->previousKey + ' ' + std::to_string(g.keyChange->utcMs) + ' ' +
              g.keyChange->signature;
    }
    return line + '\n';
  }
  std::string operator()(const KeyReply& reply) const {
    return std::string(kSealProtocol) + " KEY " + reply.key + '\n';
  }
  std::string operator()(const SealRefusal& refusal) const {
    return std::string(kSealProtocol) + " ERROR " + refusal.code + '\n';
  }
};

}  // namespace

bool IsLowerHex(std::string_view text, std::size_t digits) {
  if (text.size() != digits) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string SealRequestLine(const SealRequest& request) {
  return std::visit(LineOf{}, request);
}

std::string SealReplyLine(const SealReply& reply) {
  return std::visit(LineOf{}, reply);
}

std::optional<SealRequest> ParseSealRequest(std::string_view line, bool* otherVersion) {
  // Cleared first, so each return below leaves a definite answer.
  if (otherVersion) *otherVersion = false;
  const auto f = Fields(line);
  if (!f) return std::nullopt;
  if ((*f)[0] != kSealProtocol) {
    // The first 11 characters are the name with its slash: "ORMIK-SEAL/2 KEY" sets the flag,
    // "HELLO" does not. A line that Fields refused never gets this far.
    if (otherVersion) *otherVersion = (*f)[0].substr(0, 11) == "ORMIK-SEAL/";
    return std::nullopt;
  }
  if (f->size() == 2 && (*f)[1] == "KEY") return SealRequest{KeyAsk{}};
  if (f->size() != 5 || (*f)[1] != "SEAL") return std::nullopt;
  const auto seq = Number((*f)[3], 1);
  if (!IsLowerHex((*f)[2], kStreamDigits) || !seq || !IsLowerHex((*f)[4], kHashDigits)) {
    return std::nullopt;
  }
  return SealRequest{SealAsk{std::string((*f)[2]), *seq, std::string((*f)[4])}};
}

std::optional<SealReply> ParseSealReply(std::string_view line) {
  const auto f = Fields(line);
  // The shortest reply has three fields, so the reads of index 1 and 2 below stay in range.
  if (!f || f->size() < 3 || (*f)[0] != kSealProtocol) return std::nullopt;
  const std::string_view what = (*f)[1];
  if (what == "SEALED") {
    SealGrant grant;
    if (!ReadSealed(*f, grant)) return std::nullopt;
    return SealReply{std::move(grant)};
  }
  // Only SEALED may be longer; KEY and ERROR carry exactly one value.
  if (f->size() != 3) return std::nullopt;
  if (what == "KEY" && IsLowerHex((*f)[2], kKeyDigits)) {
    return SealReply{KeyReply{std::string((*f)[2])}};
  }
  if (what == "ERROR" && IsErrorCode((*f)[2])) return SealReply{SealRefusal{std::string((*f)[2])}};
  return std::nullopt;
}

std::string KeyChangeLine(const SealKeyChange& change, const std::string& key) {
  return std::to_string(change.utcMs) + ' ' + change.previousKey + ' ' + key + ' ' +
         change.signature + '\n';
}

// Also reads the key lines of the sealer's log, which have the same four fields after their number
// and the word "key".
std::optional<SealKeyChange> ParseKeyChangeLine(std::string_view line, std::string& key) {
  const auto f = Fields(line);
  if (!f || f->size() != 4) return std::nullopt;
  const auto utcMs = Number((*f)[0], 0);
  if (!utcMs || !IsLowerHex((*f)[1], kKeyDigits) || !IsLowerHex((*f)[2], kKeyDigits) ||
      !IsLowerHex((*f)[3], kSignatureDigits)) {
    return std::nullopt;
  }
  // Set only after each check has passed, so a refused line leaves the caller's key as it was.
  key = std::string((*f)[2]);
  return SealKeyChange{std::string((*f)[1]), *utcMs, std::string((*f)[3])};
}

std::string SealBytes(const SealGrant& seal) {
  // The first line differs from the one in KeyChangeBytes, so a signature over one kind of message
  // cannot serve for the other. The log number, the key and the key change are not covered by it.
  // Any change to this layout makes existing signatures fail.
  return "ormik-seal/1\n" + seal.stream + '\n' + std::to_string(seal.seq) + '\n' + seal.hash +
         '\n' + std::to_string(seal.utcMs) + '\n' + std::to_string(seal.uid);
}

std::string KeyChangeBytes(const std::string& previousKey, const std::string& key,
                           std::int64_t utcMs) {
  return "ormik-seal-key/1\n" + previousKey + '\n' + key + '\n' + std::to_string(utcMs);
}

}  // namespace ormik
