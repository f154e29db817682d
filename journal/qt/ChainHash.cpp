/*
 * Hashes bytes with SHA-256 and spells the digest out in hex, high half of each byte first.
 */
#include "ChainHash.h"

#include <QCryptographicHash>

namespace ormik {

std::string ChainSha256(std::string_view bytes) {
  const QByteArray digest =
      QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                               QCryptographicHash::Sha256);
  static const char kHex[] = "0123456789abcdef";
  std::string out(64, '0');
  for (int i = 0; i < 32; ++i) {
    // Unsigned, because a negative char would index outside kHex; 0xA7 gives "a" then "7".
    const auto b = static_cast<unsigned char>(digest[i]);
    out[static_cast<std::size_t>(2 * i)] = kHex[b >> 4];
    out[static_cast<std::size_t>(2 * i + 1)] = kHex[b & 0x0F];
  }
  return out;
}

}  // namespace ormik
