#include "JournalChain.h"

#include <charconv>

namespace ormik {

namespace {

void AppendNumber(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 24 characters hold any 64-bit number
  out.append(buffer, end);
}

std::string LowerHex(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Number(std::int64_t value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

}  // namespace

const std::string& ChainGenesis() {
  static const std::string genesis(64, '0');
  return genesis;
}

bool IsChainableKind(std::string_view kind) {
  if (kind.empty()) return false;
  for (const char c : kind) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

void ChainBytes(std::string& out, std::string_view previousHash, std::int64_t seq,
                std::int64_t utcMs, std::int64_t utcOffsetS, std::string_view kind,
                std::string_view fields) {
  out.clear();
  out.append(previousHash);
  out += '\n';
  AppendNumber(out, seq);
  out += '\n';
  AppendNumber(out, utcMs);
  out += '\n';
  AppendNumber(out, utcOffsetS);
  out += '\n';
  out.append(kind);
  out += '\n';
  out.append(fields);
}

bool ParseChainAnchor(const std::string& text, ChainAnchor& anchor) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::int64_t seq = 0;
  const char* end = text.data() + colon;
  const auto [stop, error] = std::from_chars(text.data(), end, seq);
  if (error != std::errc() || stop != end || seq < 1) return false;
  const std::string hash = text.substr(colon + 1);
  if (hash.size() != 64) return false;
  for (const char c : hash) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  anchor.seq = seq;
  anchor.hash = LowerHex(hash);
  return true;
}

std::string DeletedText(std::int64_t first, std::int64_t last) {
  if (first == last) return "запись №" + Number(first) + " удалена";
  return "записи №" + Number(first) + "–" + Number(last) + " удалены";
}

std::string ChangedText(std::int64_t seq) {
  return "запись №" + Number(seq) + " изменена после записи";
}

bool ChainRowMatches(const ChainRow& row, std::string_view previousStored, ChainHashFunction hash,
                     std::string& scratch) {
  if (!row.hash) return false;
  ChainBytes(scratch, previousStored.empty() ? std::string_view(ChainGenesis()) : previousStored,
             row.seq, row.utcMs, row.utcOffsetS, row.kind, row.fields);
  return hash(scratch) == *row.hash;
}

bool ChainWalk::Break(std::string problem) {
  verdict_.intact = false;
  verdict_.problem = std::move(problem);
  return false;
}

bool ChainWalk::Add(const ChainRow& row) {
  if (!verdict_.intact) return false;
  const std::int64_t expected = verdict_.lastSeq + 1;
  // A sequence number below the expected one cannot come from a walk in order of seq;
  // above it, the records between were deleted.
  if (row.seq > expected) return Break(DeletedText(expected, row.seq - 1));
  if (row.seq < expected) return Break(ChangedText(row.seq));
  ++verdict_.records;
  verdict_.lastSeq = row.seq;
  if (!row.hash) {
    // Unchained records are the journal's front, from before the chain; inside the chain
    // a record without a hash had it removed.
    if (chained_) return Break(ChangedText(row.seq));
    ++verdict_.unchained;
    if (row.seq == rememberSeq_) remembered_.reset();
    return true;
  }
  // Records before the chain are followed by the record that starts it, nothing else.
  if (!chained_ && verdict_.unchained > 0 && row.kind != kChainStartKind) {
    return Break(ChangedText(row.seq - verdict_.unchained) + ": хеш стёрт");
  }
  const std::string& previous = chained_ ? previous_ : ChainGenesis();
  if (!IsChainableKind(row.kind)) return Break(ChangedText(row.seq));
  bool matches = false;
  if (row.matches) {
    matches = *row.matches;
  } else {
    ChainBytes(bytes_, previous, row.seq, row.utcMs, row.utcOffsetS, row.kind, row.fields);
    matches = hash_(bytes_) == *row.hash;
  }
  if (!matches) return Break(ChangedText(row.seq));
  chained_ = true;
  previous_.assign(row.hash->data(), row.hash->size());
  if (row.seq == rememberSeq_) remembered_ = previous_;
  return true;
}

ChainVerdict ChainWalk::Finish() {
  if (verdict_.intact && !chained_ && verdict_.unchained > 0) {
    Break("цепочки нет: записи №1–" + Number(verdict_.lastSeq) + " без хеша");
  }
  verdict_.lastHash = previous_;
  return verdict_;
}

std::optional<std::string> AnchorProblem(const ChainVerdict& verdict, std::int64_t seq,
                                         std::string_view hash,
                                         const std::optional<std::string>& stored) {
  if (seq > verdict.lastSeq) return DeletedText(verdict.lastSeq + 1, seq);
  if (!stored)
    return "запись №" + Number(seq) + " сделана до начала цепочки: опора к ней не относится";
  if (*stored != hash) {
    return ChangedText(seq) + ": её хеш не совпадает с опорой, цепочка пересчитана";
  }
  return std::nullopt;
}

}  // namespace ormik
