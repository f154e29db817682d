#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ormik {

// Bytes that hold a secret: wiped (OPENSSL_cleanse) when they go.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  ~SecretBytes();
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;

  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }

 private:
  void Wipe();
  std::string bytes_;
};

// The sealer's Ed25519 signing key (OpenSSL's libcrypto). The private half never leaves
// this object but as the key file's text (Pem), which the caller writes and wipes.
class SealSigningKey {
 public:
  static std::optional<SealSigningKey> Generate();
  // Reads a PKCS#8 PEM private key; nothing when it is not an Ed25519 one.
  static std::optional<SealSigningKey> FromPem(const SecretBytes& pem);
  ~SealSigningKey();
  SealSigningKey(SealSigningKey&& other) noexcept;
  SealSigningKey& operator=(SealSigningKey&& other) noexcept;
  SealSigningKey(const SealSigningKey&) = delete;
  SealSigningKey& operator=(const SealSigningKey&) = delete;

  // The key file's text: PKCS#8 PEM, as `openssl pkey` reads it.
  SecretBytes Pem() const;
  // The public key as 64 lowercase hex digits.
  std::string PublicHex() const;
  // The signature of `bytes`, 128 lowercase hex digits; empty when signing failed.
  std::string Sign(std::string_view bytes) const;

 private:
  struct Key;
  explicit SealSigningKey(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

// Whether `signatureHex` is the Ed25519 signature by `keyHex` of `bytes` (hex as the wire
// and the records hold it; false for anything malformed).
bool SealSignatureValid(std::string_view keyHex, std::string_view bytes,
                        std::string_view signatureHex);

// The public keys an auditor holds, from the text of a key file: lines of 64 hex digits
// (what `ormik-sealer --public-key` prints; anything after the key on its line, and lines
// beginning with #, are notes), or PEM public keys (`openssl pkey -pubout`). Nothing, with
// the reason, when the text holds no key or something that is not one.
std::optional<std::vector<std::string>> ReadSealPublicKeys(std::string_view text,
                                                           std::string& error);

// SHA-256 of `bytes` as 64 lowercase hex digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace ormik
