#pragma once

#include <string>

namespace ormik {

// A new stream id: 128 random bits as 32 lowercase hex digits, as the journal's file makes
// its own. Events of one stream share it; a consumer tells events apart by (stream, seq).
std::string NewStreamId();

}  // namespace ormik
