#pragma once

#include <optional>
#include <string>

#include "SealKeys.h"
#include "SealProtocol.h"

namespace ormik {

// The key the sealer signs with, and the key change that began its epoch, if it has one.
struct SealerKey {
  SealSigningKey key;
  std::string publicHex;
  std::optional<SealKeyChange> change;
};

// The sealer's state folder: its private key (seal-key.pem, 0600, its user's alone, made at
// the first start), the public key beside it (seal-key.pub) for whoever may not read the
// private one, the last key change (key-change), the log (seals.log) and a lock that one
// sealer holds while it runs. The folder and the key are refused when another user could
// change them; nothing here ever prints or logs the private key.
class SealerState {
 public:
  SealerState() = default;
  ~SealerState();
  SealerState(const SealerState&) = delete;
  SealerState& operator=(const SealerState&) = delete;

  // Opens the folder (made when missing and `create`), refusing a link or one that others
  // may write.
  bool Open(const std::string& dir, bool create, std::string& error);
  // Takes the folder's lock: false when a sealer runs with this folder, or when the folder
  // is neither this user's nor root's.
  bool Lock(std::string& error);

  // The key, made at the first start (`made` then true).
  std::optional<SealerKey> LoadOrMakeKey(bool& made, std::string& error);
  // The public key for auditors: from the private key when this user may read it, or from
  // seal-key.pub; nothing when the folder holds no key yet.
  std::optional<std::string> PublicKey(std::string& error);
  // A new key replaces the old one, which signs the change: the new key's epoch begins,
  // logged in `logPath`'s log and kept in key-change for the seals to carry. The old
  // private key is gone after. Needs the lock.
  std::optional<SealerKey> RotateKey(const std::string& logPath, std::string& error);

  std::string logPath() const { return dir_ + "/seals.log"; }

 private:
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // The key file, refused when `strict` and another user could read or replace it; nothing
  // with `error` empty when there is none.
  std::optional<SealerKey> LoadKey(bool strict, std::string& error);
  // Writes `bytes` to `name` in the folder through a new file of mode `mode` renamed over
  // it: never readable by others, even for a moment, and never half written.
  bool WriteFile(const char* name, const std::string& bytes, unsigned mode, std::string& error);
  bool WriteKey(const SealSigningKey& key, std::string& error);
  std::optional<SealKeyChange> ReadKeyChange(const std::string& publicHex);

  std::string dir_;
  int dirFd_ = -1;
  int lockFd_ = -1;
};

// Now, UTC milliseconds since 1970.
std::int64_t UtcNowMs();

}  // namespace ormik
