/*
 * Checks a journal's seals while its records pass in order of seq. Each row's hash goes into a
 * ring of recent hashes and is compared with the sealer's log; a row that is a seal then has its
 * fields, stream, key and signature checked before the hash it names is looked up in the ring. The
 * first failure is kept in the verdict and later rows are refused. Begin and ExpectLogged belong
 * before the first Row, LoggedBeyond after the last.
 */
#include "SealCheck.h"

#include <algorithm>
#include <cstring>

#include "JournalJson.h"
#include "JournalKinds.h"
#include "SealRecord.h"

namespace ormik {

namespace {

std::string No(std::int64_t seq) {
  return "№" + std::to_string(seq);
}

std::string Short(const std::string& key) {
  return key.substr(0, 16) + "…";
}

}  // namespace

SealWalk::SealWalk(std::vector<std::string> keys, SealSignatureCheck check)
    : keys_(std::move(keys)), check_(check), recent_(kReach) {}

bool SealWalk::Break(std::string problem) {
  verdict_.intact = false;
  verdict_.problem = std::move(problem);
  return false;
}

bool SealWalk::Trusted(const std::string& key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

bool SealWalk::Row(const ChainRow& row) {
  if (!verdict_.intact) return false;
  const std::int64_t seq = row.seq;
  const std::string_view kind = row.kind;
  const std::string_view hash = row.hash.value_or(std::string_view());
  // The slot keeps its seq as well as its hash, because records kReach apart share a slot.
  Stored& slot = recent_[static_cast<std::size_t>(seq) % kReach];
  slot.seq = seq;
  slot.hash.fill('\0');
  std::memcpy(slot.hash.data(), hash.data(), std::min(hash.size(), slot.hash.size()));
  // A loop, since several logged seals may name one record. A logged seq below this row's means
  // the journal skipped that record, which fails the same test.
  for (; nextLogged_ < logged_.size() && logged_[nextLogged_].seq <= seq; ++nextLogged_) {
    const LoggedSeal& logged = logged_[nextLogged_];
    if (logged.seq != seq || logged.hash != hash) {
      return Break("запись " + No(logged.seq) + " изменена после записи: печать " + No(logged.no) +
                   " журнала службы печати не сходится");
    }
  }
  if (kind != kind::kSeal) {
    unsealed_.push_back(seq);
    verdict_.unsealed = static_cast<std::int64_t>(unsealed_.size());
    return true;
  }
  const std::string at = "печать " + No(seq);
  JournalRecord record;
  record.kind = std::string(kind);
  const auto seal =
      FieldsFromJson(std::string(row.fields), record.fields) ? SealOfRecord(record) : std::nullopt;
  if (!seal) return Break(at + " повреждена: её поля не те, что даёт служба печати");
  if (seal->stream != stream_) {
    return Break(at + " — от журнала другого потока (" + seal->stream + ")");
  }
  if (seal->seq >= seq) return Break(at + " называет запись " + No(seal->seq) + ", не раньше себя");
  // An unknown key is accepted only if a key already held signed the change to it.
  if (!Trusted(seal->key)) {
    const auto& change = seal->keyChange;
    if (!change || !Trusted(change->previousKey)) {
      return Break(at + " подписана ключом " + Short(seal->key) +
                   ", которого нет среди данных ключей (--key) и который они не объявляли");
    }
    if (!check_(change->previousKey, KeyChangeBytes(change->previousKey, seal->key, change->utcMs),
                change->signature)) {
      return Break(at + ": смена ключа на " + Short(seal->key) + " не подписана ключом " +
                   Short(change->previousKey));
    }
    // Once added, the key needs no announcement in later seals and may itself announce the next
    // one.
    keys_.push_back(seal->key);
    verdict_.announcedKeys.push_back(seal->key);
  }
  if (!check_(seal->key, SealBytes(*seal), seal->signature)) {
    return Break(at + " подделана: подпись не сходится с ключом " + Short(seal->key));
  }
  const Stored& sealed = recent_[static_cast<std::size_t>(seal->seq) % kReach];
  // A seal at 131080 naming record 5 fails here: slot 5 was taken over by record 131077 (5 +
  // 131072).
  if (sealed.seq != seal->seq) {
    return Break(at + " называет запись " + No(seal->seq) + ", слишком далёкую от неё");
  }
  if (std::string_view(sealed.hash.data(), sealed.hash.size()) != seal->hash) {
    return Break("запись " + No(seal->seq) + " изменена после записи: печать " + No(seq) +
                 " не сходится");
  }
  ++verdict_.seals;
  verdict_.lastSealSeq = seq;
  verdict_.lastSealUtcMs = seal->utcMs;
  verdict_.lastSealOffsetS = static_cast<std::int32_t>(row.utcOffsetS);
  // A seal may name an older record than the seal before it did; the covered range never shrinks.
  verdict_.lastSealedSeq = std::max(verdict_.lastSealedSeq, seal->seq);
  while (!unsealed_.empty() && unsealed_.front() <= verdict_.lastSealedSeq) unsealed_.pop_front();
  // With 5, 6 and 8 waiting, a seal of record 6 leaves only 8, so the count is 1.
  verdict_.unsealed = static_cast<std::int64_t>(unsealed_.size());
  return true;
}

std::string SealWalk::LoggedBeyond(std::int64_t lastSeq) const {
  // Row moves nextLogged_ past each logged seal that matched, so reaching the end means none is
  // left over.
  if (nextLogged_ >= logged_.size()) return {};
  const LoggedSeal& logged = logged_[nextLogged_];
  if (logged.seq <= lastSeq) return {};  // the walk stopped before it, at a break of its own
  return DeletedText(lastSeq + 1, logged.seq) + ": журнал службы печати опечатал запись " +
         No(logged.seq) + " (печать " + No(logged.no) + ")";
}

}  // namespace ormik
