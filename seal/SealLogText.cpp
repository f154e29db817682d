/*
 * Writes the bodies of the sealer's log lines and reads such a log back. The reader must get the
 * lines in order from the first: each is checked against the hash of the line before, then its
 * number, then its fields, and seals of the reader's own stream are collected. The first failure
 * sets problem_, after which every line is refused. TakeSeals moves the list out, so it is called
 * once, at the end.
 */
#include "SealLogText.h"

#include <algorithm>

namespace ormik {

std::string SealLogSealBody(std::int64_t no, const SealGrant& seal) {
  return std::to_string(no) + " seal " + std::to_string(seal.utcMs) + ' ' +
         std::to_string(seal.uid) + ' ' + seal.stream + ' ' + std::to_string(seal.seq) + ' ' +
         seal.hash + ' ' + seal.key + ' ' + seal.signature;
}

std::string SealLogKeyBody(std::int64_t no, const SealKeyChange& change, const std::string& key) {
  return std::to_string(no) + " key " + std::to_string(change.utcMs) + ' ' + change.previousKey +
         ' ' + key + ' ' + change.signature;
}

bool SealLogReader::Break(const std::string& why) {
  problem_ = "журнал службы печати нарушен: строка " + std::to_string(lines_) + " " + why;
  return false;
}

bool SealLogReader::Line(std::string_view line) {
  if (!problem_.empty()) return false;
  // Counted before any check, so a message names the failing line and the first line is number 1.
  ++lines_;
  const std::size_t cut = line.rfind(' ');
  if (cut == std::string_view::npos) return Break("не читается");
  const std::string body(line.substr(0, cut));
  const std::string_view hash = line.substr(cut + 1);
  if (hash_(previous_ + '\n' + body) != hash) {
    return Break("изменена или вставлена (её хеш не сходится с цепочкой)");
  }
  previous_.assign(hash);
  // The fields read by the wire's own rules: one reading of what a well-formed seal is.
  const std::string number = std::to_string(lines_) + ' ';
  // The space in `number` matters: without it, an expected 1 would also match a line numbered 12.
  if (body.rfind(number, 0) != 0)
    return Break("не на своём месте (строки удалены или переставлены)");
  const std::string rest = body.substr(number.size());
  if (rest.rfind("seal ", 0) == 0) {
    // "<utc_ms> <uid> <stream> <seq> <hash> <key> <signature>"
    std::vector<std::string> f;
    std::size_t from = 5;
    for (std::size_t at; (at = rest.find(' ', from)) != std::string::npos; from = at + 1) {
      f.push_back(rest.substr(from, at - from));
    }
    f.push_back(rest.substr(from));
    if (f.size() != 7) return Break("не читается");
    // The log puts time and uid first, the wire puts them after the hash, so the fields are
    // reordered and the line number stands in as the log number. An empty field becomes a doubled
    // space, which the parser refuses.
    const auto reply = ParseSealReply(std::string(kSealProtocol) + " SEALED " + f[2] + ' ' + f[3] +
                                      ' ' + f[4] + ' ' + f[0] + ' ' + f[1] + ' ' +
                                      std::to_string(lines_) + ' ' + f[5] + ' ' + f[6]);
    if (!reply || !std::holds_alternative<SealGrant>(*reply)) return Break("не читается");
    const SealGrant& seal = std::get<SealGrant>(*reply);
    // Other streams' seals are checked just as strictly but not kept.
    if (seal.stream == stream_) seals_.push_back({lines_, seal.seq, seal.hash});
    return true;
  }
  std::string key;
  if (rest.rfind("key ", 0) == 0 && ParseKeyChangeLine(rest.substr(4), key)) return true;
  return Break("не читается");
}

std::vector<LoggedSeal> SealLogReader::TakeSeals() {
  // SealWalk goes through the seals by ascending seq; the stable sort keeps seals of one record in
  // log order.
  std::stable_sort(seals_.begin(), seals_.end(),
                   [](const LoggedSeal& a, const LoggedSeal& b) { return a.seq < b.seq; });
  return std::move(seals_);
}

}  // namespace ormik
