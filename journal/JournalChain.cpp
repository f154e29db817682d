#include "JournalChain.h"

#include <charconv>
#include <vector>

#include "JournalJson.h"
#include "JournalKinds.h"
#include "JournalRecord.h"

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

bool IsHex(std::string_view text) {
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// Only the rows the question is about are parsed: the walk stays one cheap pass.
std::optional<JournalRecord> Parsed(const ChainRow& row) {
  JournalRecord record;
  record.seq = row.seq;
  record.kind = std::string(row.kind);
  if (!FieldsFromJson(std::string(row.fields), record.fields)) return std::nullopt;
  return record;
}

// Kinds and fields that only a program keeping the chain writes: the operator's host on
// the program's start and stop, port switches, acknowledgements and the chain's own start.
bool MadeByChainingProgram(const ChainRow& row) {
  if (row.kind == kind::kChainStart || row.kind == kind::kPortSwitch ||
      row.kind == kind::kAlarmAck) {
    return true;
  }
  if (row.kind != kind::kProgramStart && row.kind != kind::kProgramStop) return false;
  const auto record = Parsed(row);
  if (!record) return false;
  for (const JournalField& field : record->fields) {
    if (field.key == "host") return true;
  }
  return false;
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
  std::string_view rest(text);
  std::string stream;
  const auto first = rest.find(':');
  if (first == std::string_view::npos) return false;
  // "STREAM:S:H": three parts; "S:H": two.
  if (rest.find(':', first + 1) != std::string_view::npos) {
    const std::string_view named = rest.substr(0, first);
    if (named.size() != 32 || !IsHex(named)) return false;
    stream = LowerHex(std::string(named));
    rest.remove_prefix(first + 1);
  }
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::int64_t seq = 0;
  const char* end = rest.data() + colon;
  const auto [stop, error] = std::from_chars(rest.data(), end, seq);
  if (error != std::errc() || stop != end || seq < 1) return false;
  const std::string_view hash = rest.substr(colon + 1);
  if (hash.size() != 64 || !IsHex(hash)) return false;
  anchor.stream = stream;
  anchor.seq = seq;
  anchor.hash = LowerHex(std::string(hash));
  return true;
}

std::string DeletedText(std::int64_t first, std::int64_t last) {
  if (first == last) return "запись №" + Number(first) + " удалена";
  return "записи №" + Number(first) + "–" + Number(last) + " удалены";
}

std::string ChangedText(std::int64_t seq) {
  return "запись №" + Number(seq) + " изменена после записи";
}

std::string MisstoredText(std::int64_t seq, const char* column, const char* storedAs) {
  return ChangedText(seq) + ": столбец " + column + " хранится как " + storedAs +
         ", а программа пишет его иначе (так запись не видна в списках, выгрузке и отчёте)";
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
  if (row.misstoredColumn != nullptr) {
    return Break(MisstoredText(row.seq, row.misstoredColumn,
                               row.misstoredAs != nullptr ? row.misstoredAs : "?"));
  }
  if (!row.hash) {
    // Unchained records are the journal's front, from before the chain; inside the chain
    // a record without a hash had it removed.
    if (chained_) return Break(ChangedText(row.seq));
    if (MadeByChainingProgram(row)) {
      return Break(ChangedText(row.seq) +
                   ": хеш стёрт, а запись сделана программой, которая ведёт цепочку "
                   "(цепочку, раз начатую, оборвать нельзя)");
    }
    ++verdict_.unchained;
    if (row.seq == rememberSeq_) remembered_.reset();
    return true;
  }
  // Records before the chain are followed by the record that starts it, nothing else.
  if (!chained_ && verdict_.unchained > 0 && row.kind != kind::kChainStart) {
    return Break(ChangedText(row.seq - verdict_.unchained) + ": хеш стёрт");
  }
  if (row.kind == kind::kChainStart && !StartsChain(row)) return false;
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
  // A journal begun with the chain names its stream in its first record.
  if (!chained_ && row.kind != kind::kChainStart) {
    if (const auto record = Parsed(row)) verdict_.stream = record->Text("stream");
  }
  chained_ = true;
  previous_.assign(row.hash->data(), row.hash->size());
  if (row.seq == rememberSeq_) remembered_ = previous_;
  return true;
}

// A chain_start is the chain's first record: after chained records it begins the chain
// again (everything before it could then be rewritten), and after unchained ones it names
// the last of them. It carries the journal's stream id.
bool ChainWalk::StartsChain(const ChainRow& row) {
  if (chained_) {
    return Break(ChangedText(row.seq) +
                 ": цепочка начата заново после записей, которые уже были в цепочке");
  }
  const auto record = Parsed(row);
  if (!record) return Break(ChangedText(row.seq));
  const std::int64_t lastUnchained = record->Integer("last_unchained_seq").value_or(0);
  if (lastUnchained != verdict_.unchained) {
    // Records it names are gone from the front, or it names none of those before it.
    if (verdict_.unchained == 0 && lastUnchained > 0) return Break(DeletedText(1, lastUnchained));
    return Break(ChangedText(row.seq) + ": начало цепочки называет не те записи до неё");
  }
  verdict_.stream = record->Text("stream");
  return true;
}

ChainVerdict ChainWalk::Finish() {
  if (verdict_.intact && !chained_ && verdict_.unchained > 0) {
    Break("цепочки нет: записи №1–" + Number(verdict_.lastSeq) + " без хеша");
  }
  verdict_.lastHash = previous_;
  return verdict_;
}

std::optional<std::string> AnchorProblem(const ChainVerdict& verdict, const ChainAnchor& anchor,
                                         std::string_view stream,
                                         const std::optional<std::string>& stored) {
  if (!anchor.stream.empty() && anchor.stream != stream) {
    return "это журнал другого потока: опора называет поток " + anchor.stream +
           ", а журнал ведёт поток " + (stream.empty() ? std::string("—") : std::string(stream));
  }
  const std::int64_t seq = anchor.seq;
  if (seq > verdict.lastSeq) return DeletedText(verdict.lastSeq + 1, seq);
  if (!stored)
    return "запись №" + Number(seq) + " сделана до начала цепочки: опора к ней не относится";
  if (*stored != anchor.hash) {
    return ChangedText(seq) + ": её хеш не совпадает с опорой, цепочка пересчитана";
  }
  return std::nullopt;
}

}  // namespace ormik
