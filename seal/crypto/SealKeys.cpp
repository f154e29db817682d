/*
 * Makes, loads and uses Ed25519 keys through OpenSSL: signing, checking signatures, reading lists
 * of public keys, and SHA-256 besides. Public keys, signatures and digests are passed as lowercase
 * hex, converted by Hex and Unhex, so equal keys compare equal as text. Private key text travels
 * in SecretBytes, which wipes its content on destruction. Failures come back as an empty string,
 * an empty optional, empty SecretBytes or false, so callers have to test the result.
 */
#include "SealKeys.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "SealProtocol.h"

namespace ormik {

namespace {

// Both sizes are set by Ed25519; in hex they become 64 and 128 digits.
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(2 * size, '0');
  for (std::size_t i = 0; i < size; ++i) {
    // High half first: 0xA7 becomes "a7".
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 0x0F];
  }
  return out;
}

// Right only for 0-9 and a-f, so Unhex runs IsLowerHex first: '7' gives 7, 'c' gives 12.
int Nibble(char c) {
  return c <= '9' ? c - '0' : c - 'a' + 10;
}

// Lowercase hex of exactly `size` bytes into `out`.
bool Unhex(std::string_view hex, unsigned char* out, std::size_t size) {
  // Checked before the loop, which indexes `hex` without looking at its length; on failure `out`
  // is left untouched.
  if (!IsLowerHex(hex, 2 * size)) return false;
  for (std::size_t i = 0; i < size; ++i) {
    out[i] = static_cast<unsigned char>(Nibble(hex[2 * i]) << 4 | Nibble(hex[2 * i + 1]));
  }
  return true;
}

std::string RawPublicHex(EVP_PKEY* key) {
  unsigned char raw[kKeyBytes];
  std::size_t size = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key, raw, &size) != 1 || size != kKeyBytes) return {};
  return Hex(raw, size);
}

// The public key of the last verification, kept: a journal's seals are nearly all by one
// key, and making the key object costs as much as checking a signature.
struct VerifyKeyCache {
  std::string hex;
  PkeyPtr key{nullptr, &EVP_PKEY_free};
};

EVP_PKEY* VerifyKey(std::string_view keyHex) {
  // One cache per thread, so no lock is needed. The cache owns the key: the returned pointer holds
  // until this thread asks for another key.
  thread_local VerifyKeyCache cache;
  if (cache.key && cache.hex == keyHex) return cache.key.get();
  unsigned char raw[kKeyBytes];
  if (!Unhex(keyHex, raw, sizeof raw)) return nullptr;
  // If OpenSSL refuses the bytes, key is null while hex is set; the test above looks at key first,
  // so the same hex is tried again, not answered from the cache.
  cache.key.reset(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw, sizeof raw));
  cache.hex.assign(keyHex);
  return cache.key.get();
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<std::vector<std::string>> PemPublicKeys(std::string_view text, std::string& error) {
  BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), &BIO_free);
  std::vector<std::string> keys;
  while (bio) {
    PkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    // The end of the input also shows as a failed read, so this is the normal way out; whether
    // there were keys is decided after the loop.
    if (!key) break;
    if (EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
      error = "открытый ключ в PEM не Ed25519";
      return std::nullopt;
    }
    keys.push_back(RawPublicHex(key.get()));
  }
  if (keys.empty()) {
    error = "в PEM нет открытого ключа";
    return std::nullopt;
  }
  return keys;
}

}  // namespace

SecretBytes::~SecretBytes() {
  Wipe();
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {
  other.Wipe();
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // The old secret is wiped before the assignment, which may free its buffer. Without the
    // self-check, moving an object into itself would wipe the secret it should keep.
    Wipe();
    bytes_ = std::move(other.bytes_);
    other.Wipe();
  }
  return *this;
}

void SecretBytes::Wipe() {
  // OPENSSL_cleanse is not optimised away, as a plain memset before destruction may be. It has to
  // come before clear(), after which size() is 0.
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

struct SealSigningKey::Key {
  PkeyPtr pkey{nullptr, &EVP_PKEY_free};
};

SealSigningKey::SealSigningKey(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// Defaulted here, where Key is complete: unique_ptr needs the full type to delete it.
SealSigningKey::~SealSigningKey() = default;
SealSigningKey::SealSigningKey(SealSigningKey&& other) noexcept = default;
SealSigningKey& SealSigningKey::operator=(SealSigningKey&& other) noexcept = default;

std::optional<SealSigningKey> SealSigningKey::Generate() {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
      EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
  EVP_PKEY* made = nullptr;
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
      EVP_PKEY_keygen(context.get(), &made) != 1) {
    return std::nullopt;
  }
  auto key = std::make_unique<Key>();
  key->pkey.reset(made);
  return SealSigningKey(std::move(key));
}

std::optional<SealSigningKey> SealSigningKey::FromPem(const SecretBytes& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.bytes().data(), static_cast<int>(pem.bytes().size())), &BIO_free);
  if (!bio) return std::nullopt;
  auto key = std::make_unique<Key>();
  key->pkey.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  // A readable private key of another type is refused too, since Sign counts on a 64-byte
  // signature.
  if (!key->pkey || EVP_PKEY_get_id(key->pkey.get()) != EVP_PKEY_ED25519) return std::nullopt;
  return SealSigningKey(std::move(key));
}

SecretBytes SealSigningKey::Pem() const {
  // Secure memory, so that the text is wiped when the BIO goes.
  BioPtr bio(BIO_new(BIO_s_secmem()), &BIO_free);
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key_->pkey.get(), nullptr, nullptr, 0, nullptr,
                                       nullptr) != 1) {
    return SecretBytes();
  }
  char* data = nullptr;
  // `data` points into the BIO's own memory, so the text is copied out before the BIO is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  if (size <= 0 || data == nullptr) return SecretBytes();
  return SecretBytes(std::string(data, static_cast<std::size_t>(size)));
}

std::string SealSigningKey::PublicHex() const {
  return RawPublicHex(key_->pkey.get());
}

std::string SealSigningKey::Sign(std::string_view bytes) const {
  MdCtxPtr context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char signature[kSignatureBytes];
  std::size_t size = sizeof signature;
  // No digest is named: Ed25519 does its own hashing, and OpenSSL wants null there. The message is
  // signed in one call, not piece by piece.
  if (!context ||
      EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_->pkey.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &size,
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1 ||
      size != kSignatureBytes) {
    return {};
  }
  return Hex(signature, size);
}

// Malformed hex and an unusable key give false, just like a signature that does not match.
bool SealSignatureValid(std::string_view keyHex, std::string_view bytes,
                        std::string_view signatureHex) {
  unsigned char signature[kSignatureBytes];
  if (!Unhex(signatureHex, signature, sizeof signature)) return false;
  EVP_PKEY* key = VerifyKey(keyHex);
  if (key == nullptr) return false;
  MdCtxPtr context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), signature, sizeof signature,
                          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

std::optional<std::vector<std::string>> ReadSealPublicKeys(std::string_view text,
                                                           std::string& error) {
  if (text.find("-----BEGIN") != std::string_view::npos) return PemPublicKeys(text, error);
  std::vector<std::string> keys;
  std::size_t lineNo = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank and comment lines count too, so the number in the error matches the text as an editor
    // shows it.
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;
    // What follows the first space or tab is ignored, so a key can carry a note after it.
    std::string key(line.substr(0, line.find_first_of(" \t")));
    // Upper-case digits are accepted but kept in lower case, the form PublicHex gives; other
    // characters are left for the check below, where one bad line rejects the whole list.
    for (char& c : key) {
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    }
    if (!IsLowerHex(key, 2 * kKeyBytes)) {
      error =
          "строка " + std::to_string(lineNo) + " — не открытый ключ (64 шестнадцатеричные цифры)";
      return std::nullopt;
    }
    keys.push_back(key);
  }
  if (keys.empty()) {
    error = "ключей нет";
    return std::nullopt;
  }
  return keys;
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
  // `size` is 32 for SHA-256, so 64 digits are returned however large the buffer is.
  return Hex(digest, size);
}

}  // namespace ormik
