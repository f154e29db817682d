/*
 * Turns a granted seal into a journal record and back. The record is written field by field from
 * the grant; reading goes the long way round, rebuilding the sealer's reply line from the fields
 * and handing it to ParseSealReply, so a stored seal and one fresh from the socket pass the same
 * checks. A field added on one side has to be added on the other, in the order of the reply line.
 */
#include "SealRecord.h"

#include "JournalKinds.h"

namespace ormik {

namespace {

// When Integer gives no value the text is empty, not "0", so a missing number cannot pass for a
// real one.
std::string Whole(const JournalRecord& record, const char* key) {
  const auto value = record.Integer(key);
  return value ? std::to_string(*value) : std::string();
}

}  // namespace

JournalRecord SealRecord(const SealGrant& grant, const WallTime& at, bool withKeyChange) {
  JournalRecord record;
  record.at = at;
  record.kind = kind::kSeal;
  record.fields = {{"stream", grant.stream},    {"sealed_seq", grant.seq},
                   {"sealed_hash", grant.hash}, {"sealer_utc_ms", grant.utcMs},
                   {"uid", grant.uid},          {"sealer_log_no", grant.logNo},
                   {"key", grant.key},          {"signature", grant.signature}};
  if (withKeyChange && grant.keyChange) {
    record.fields.push_back({"previous_key", grant.keyChange->previousKey});
    record.fields.push_back({"key_change_utc_ms", grant.keyChange->utcMs});
    record.fields.push_back({"key_change_signature", grant.keyChange->signature});
  }
  return record;
}

std::optional<SealGrant> SealOfRecord(const JournalRecord& record) {
  if (record.kind != kind::kSeal) return std::nullopt;
  // The fields as the wire would carry them, read by the wire's own rules: one reading of
  // what a well-formed seal is.
  std::string line = std::string(kSealProtocol) + " SEALED " + record.Text("stream") + ' ' +
                     Whole(record, "sealed_seq") + ' ' + record.Text("sealed_hash") + ' ' +
                     Whole(record, "sealer_utc_ms") + ' ' + Whole(record, "uid") + ' ' +
                     Whole(record, "sealer_log_no") + ' ' + record.Text("key") + ' ' +
                     record.Text("signature");
  // previous_key alone decides whether the key change is added to the line; the other two places
  // are then written without a look at whether the record has them, leaving the parser to judge.
  if (record.Find("previous_key") != nullptr) {
    line += ' ' + record.Text("previous_key") + ' ' + Whole(record, "key_change_utc_ms") + ' ' +
            record.Text("key_change_signature");
  }
  const auto reply = ParseSealReply(line);
  if (!reply || !std::holds_alternative<SealGrant>(*reply)) return std::nullopt;
  return std::get<SealGrant>(*reply);
}

}  // namespace ormik
