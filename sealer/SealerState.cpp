#include "SealerState.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "OwnedFd.h"
#include "SealLog.h"

namespace ormik {

namespace {

constexpr char kKeyFile[] = "seal-key.pem";
constexpr char kPublicFile[] = "seal-key.pub";
constexpr char kKeyChangeFile[] = "key-change";
constexpr char kLockFile[] = "lock";
// A PEM Ed25519 key is 119 bytes; anything this large is not one.
constexpr std::size_t kMaxSmallFile = 8192;

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string Errno() {
  return std::strerror(errno);
}

// Reads at most kMaxSmallFile bytes of an open file.
bool ReadSmall(int fd, std::string& out) {
  out.assign(kMaxSmallFile + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got == out.size()) return false;
  }
  out.resize(got);
  return true;
}

// The one line of a small file the sealer wrote, without its line end; false when the file
// does not open or is too large.
bool ReadSmallLine(int fd, std::string& line) {
  if (fd < 0 || !ReadSmall(fd, line)) return false;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

}  // namespace

std::int64_t UtcNowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

SealerState::~SealerState() {
  if (lockFd_ >= 0) ::close(lockFd_);
  if (dirFd_ >= 0) ::close(dirFd_);
}

bool SealerState::Open(const std::string& dir, bool create, std::string& error) {
  dir_ = dir;
  if (create && ::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    error = "папку состояния " + dir + " не создать: " + Errno();
    return false;
  }
  dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd_ < 0) {
    error = errno == ELOOP || errno == ENOTDIR
                ? "папка состояния " + dir + " — символическая ссылка или не папка"
            : errno == ENOENT ? "папки состояния " + dir + " нет: служба печати ещё не запускалась"
                              : "папка состояния " + dir + " не открывается: " + Errno();
    return false;
  }
  struct stat info {};
  if (::fstat(dirFd_, &info) != 0) {
    error = "папка состояния " + dir + ": " + Errno();
    return false;
  }
  // Whoever may write the folder may put another key in it.
  if ((info.st_mode & 022) != 0) {
    error = "в папку состояния " + dir + " может писать не только её владелец (права " +
            ModeText(info.st_mode) + "): ключ в ней можно подменить; chmod go-w " + dir;
    return false;
  }
  return true;
}

bool SealerState::Lock(std::string& error) {
  // The folder's owner may delete or replace any file in it (the key, its log) whatever
  // their modes: only the service's user, or root, may own it.
  struct stat info {};
  if (::fstat(dirFd_, &info) != 0) {
    error = "папка состояния " + dir_ + ": " + Errno();
    return false;
  }
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    error = "папка состояния " + dir_ + " принадлежит другому пользователю (uid " +
            std::to_string(info.st_uid) + "): ключ в ней можно подменить; chown " +
            std::to_string(::geteuid()) + " " + dir_;
    return false;
  }
  lockFd_ = ::openat(dirFd_, kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    error = "замок папки " + dir_ + " не открывается: " + Errno();
    return false;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? "с папкой " + dir_ + " уже работает служба печати"
                                 : "замок папки " + dir_ + ": " + Errno();
    return false;
  }
  return true;
}

bool SealerState::WriteFile(const char* name, const std::string& bytes, unsigned mode,
                            std::string& error) {
  const std::string temporary = std::string(".") + name + ".new";
  if (::unlinkat(dirFd_, temporary.c_str(), 0) != 0 && errno != ENOENT) {
    error = "файл " + Path(temporary.c_str()) + " не удалить: " + Errno();
    return false;
  }
  // Made with the final mode (the umask can only take bits away): never readable by others,
  // not even before a chmod.
  const OwnedFd fd(::openat(dirFd_, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode)));
  bool ok = fd.get() >= 0 && ::fchmod(fd.get(), static_cast<mode_t>(mode)) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd.get()) == 0 && ::renameat(dirFd_, temporary.c_str(), dirFd_, name) == 0 &&
       ::fsync(dirFd_) == 0;
  if (!ok) {
    error = "файл " + Path(name) + " не записать: " + Errno();
    ::unlinkat(dirFd_, temporary.c_str(), 0);
  }
  return ok;
}

bool SealerState::WriteKey(const SealSigningKey& key, std::string& error) {
  const SecretBytes pem = key.Pem();
  if (pem.bytes().empty()) {
    error = "ключ не переводится в PEM";
    return false;
  }
  return WriteFile(kKeyFile, pem.bytes(), 0600, error) &&
         WriteFile(kPublicFile, key.PublicHex() + '\n', 0644, error);
}

std::optional<SealerKey> SealerState::LoadKey(bool strict, std::string& error) {
  const OwnedFd fd(::openat(dirFd_, kKeyFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno != ENOENT) error = "ключ " + Path(kKeyFile) + " не открывается: " + Errno();
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "ключ " + Path(kKeyFile) + " — не обычный файл";
    return std::nullopt;
  }
  if (strict && (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)) {
    error = "ключ " + Path(kKeyFile) + " доступен не только пользователю службы (владелец " +
            std::to_string(info.st_uid) + ", права " + ModeText(info.st_mode) +
            "): служба не запущена; нужны владелец службы и chmod 600";
    return std::nullopt;
  }
  SecretBytes pem;
  if (!ReadSmall(fd.get(), pem.bytes())) {
    error = "ключ " + Path(kKeyFile) + " не читается";
    return std::nullopt;
  }
  auto key = SealSigningKey::FromPem(pem);
  if (!key) {
    error = "в файле " + Path(kKeyFile) + " нет ключа Ed25519";
    return std::nullopt;
  }
  SealerKey loaded{std::move(*key), {}, std::nullopt};
  loaded.publicHex = loaded.key.PublicHex();
  loaded.change = ReadKeyChange(loaded.publicHex);
  return loaded;
}

std::optional<SealKeyChange> SealerState::ReadKeyChange(const std::string& publicHex) {
  const OwnedFd fd(::openat(dirFd_, kKeyChangeFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  std::string text;
  if (!ReadSmallLine(fd.get(), text)) return std::nullopt;
  std::string key;
  const auto read = ParseKeyChangeLine(text, key);
  // A change to another key is an older one's, or a rotation cut short.
  if (!read || key != publicHex) return std::nullopt;
  const SealKeyChange& change = *read;
  if (!SealSignatureValid(change.previousKey,
                          KeyChangeBytes(change.previousKey, publicHex, change.utcMs),
                          change.signature)) {
    return std::nullopt;
  }
  return change;
}

std::optional<SealerKey> SealerState::LoadOrMakeKey(bool& made, std::string& error) {
  made = false;
  auto loaded = LoadKey(true, error);
  if (!error.empty()) return std::nullopt;  // a key there, but not one to sign with
  if (loaded) {
    // The public key beside it, for whoever may not read the private one (a rotation cut
    // short may have left the old one).
    std::string ignored;
    WriteFile(kPublicFile, loaded->publicHex + '\n', 0644, ignored);
    return loaded;
  }
  auto fresh = SealSigningKey::Generate();
  if (!fresh) {
    error = "ключ Ed25519 не создаётся (libcrypto)";
    return std::nullopt;
  }
  if (!WriteKey(*fresh, error)) return std::nullopt;
  made = true;
  SealerKey key{std::move(*fresh), {}, std::nullopt};
  key.publicHex = key.key.PublicHex();
  return key;
}

std::optional<std::string> SealerState::PublicKey(std::string& error) {
  // Root, say, reads the private key of the service's user and takes the public key from it.
  if (auto loaded = LoadKey(false, error)) return loaded->publicHex;
  // A user who may not read the private key reads the public one the service wrote beside it.
  const OwnedFd fd(::openat(dirFd_, kPublicFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  std::string text;
  if (!ReadSmallLine(fd.get(), text)) {
    if (error.empty()) error = "в папке " + dir_ + " ключа нет: служба печати ещё не запускалась";
    return std::nullopt;
  }
  if (!IsLowerHex(text, 64)) {
    error = "в файле " + Path(kPublicFile) + " не открытый ключ";
    return std::nullopt;
  }
  error.clear();
  return text;
}

std::optional<SealerKey> SealerState::RotateKey(const std::string& logPath, std::string& error) {
  auto old = LoadKey(true, error);
  if (!old) {
    if (error.empty()) error = "в папке " + dir_ + " ключа нет: менять нечего";
    return std::nullopt;
  }
  auto fresh = SealSigningKey::Generate();
  if (!fresh) {
    error = "ключ Ed25519 не создаётся (libcrypto)";
    return std::nullopt;
  }
  SealerKey next{std::move(*fresh), {}, std::nullopt};
  next.publicHex = next.key.PublicHex();
  SealKeyChange change{old->publicHex, UtcNowMs(), {}};
  change.signature =
      old->key.Sign(KeyChangeBytes(change.previousKey, next.publicHex, change.utcMs));
  SealLog log;
  if (change.signature.empty() || !log.Open(logPath, error) ||
      !log.AppendKeyChange(change, next.publicHex, error) ||
      !WriteFile(kKeyChangeFile, KeyChangeLine(change, next.publicHex), 0644, error) ||
      !WriteKey(next.key, error)) {
    if (error.empty()) error = "смена ключа не подписана";
    return std::nullopt;
  }
  next.change = change;
  return next;
}

}  // namespace ormik
