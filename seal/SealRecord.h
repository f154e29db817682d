#pragma once

#include <optional>

#include "JournalRecord.h"
#include "SealProtocol.h"

namespace ormik {

// A seal as the journal keeps it: a `seal` record whose fields are the seal's, in this
// order: stream, sealed_seq, sealed_hash, sealer_utc_ms, uid, sealer_log_no, key, signature,
// and, when it carries the key change that began its key's epoch, previous_key,
// key_change_utc_ms, key_change_signature.
JournalRecord SealRecord(const SealGrant& grant, const WallTime& at, bool withKeyChange);

// The seal a record holds; nothing when a field is missing or not as the sealer gives it.
std::optional<SealGrant> SealOfRecord(const JournalRecord& record);

}  // namespace ormik
