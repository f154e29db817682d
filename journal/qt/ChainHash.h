#pragma once

#include <string>
#include <string_view>

namespace ormik {

// SHA-256 of `bytes` as 64 lowercase hex digits (QCryptographicHash): the journal chain's hash.
std::string ChainSha256(std::string_view bytes);

}  // namespace ormik
