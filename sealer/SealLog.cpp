/*
 * Keeps a numbered, hash-chained text file and picks the chain up again after a restart. Open
 * recovers the number and hash of the last whole line into lastNo_ and lastHash_, and must succeed
 * before anything is appended. Both public append methods build a body from nextNo() and pass it
 * to AppendLine, which adds the hash, writes and flushes the line, and only then moves the two
 * fields on. A failed append leaves them as they were.
 */
#include "SealLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "SealKeys.h"
#include "SealLogText.h"

namespace ormik {

namespace {

// Lines are under 500 bytes: the last whole one is within this many bytes of the end.
constexpr off_t kTail = 4096;

// Reads errno, so it has to come before any call that could change it.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

SealLog::~SealLog() {
  if (fd_ >= 0) ::close(fd_);
}

bool SealLog::Open(const std::string& path, std::string& error) {
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) {
    error = SystemError("журнал печатей не открывается:", path);
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "журнал печатей " + path + " — не обычный файл";
    return false;
  }
  // An empty log starts the chain from 64 zeros, and its first entry gets number 1.
  lastHash_ = std::string(64, '0');
  lastNo_ = 0;
  if (info.st_size == 0) return true;
  // For a 10000-byte log from is 5904 and the last 4096 bytes are read; a 300-byte log is read
  // whole.
  const off_t from = info.st_size > kTail ? info.st_size - kTail : 0;
  std::string tail(static_cast<std::size_t>(info.st_size - from), '\0');
  if (::pread(fd_, tail.data(), tail.size(), from) != static_cast<ssize_t>(tail.size())) {
    error = SystemError("журнал печатей не читается:", path);
    return false;
  }
  if (tail.back() != '\n') {
    // Torn by a kill or a power cut while it was written: that seal never left.
    const std::size_t lastEnd = tail.rfind('\n');
    // When from is 0, a file without a line end is one torn first entry and is cut to nothing.
    // When from is above 0, no entry is that long, so the log is refused.
    if (lastEnd == std::string::npos && from > 0) {
      error = "журнал печатей " + path + " повреждён: в его конце нет целой строки";
      return false;
    }
    const off_t keep = lastEnd == std::string::npos ? from : from + static_cast<off_t>(lastEnd) + 1;
    if (::ftruncate(fd_, keep) != 0) {
      error = SystemError("журнал печатей не обрезать:", path);
      return false;
    }
    tail.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    if (tail.empty()) return true;
  }
  tail.pop_back();
  const std::size_t lineStart = tail.rfind('\n');
  const std::string line = lineStart == std::string::npos ? tail : tail.substr(lineStart + 1);
  const std::size_t space = line.find(' ');
  const std::size_t hashAt = line.rfind(' ');
  std::int64_t no = 0;
  const auto [end, ec] =
      std::from_chars(line.data(), line.data() + std::min(space, line.size()), no);
  const std::string hash = hashAt == std::string::npos ? std::string() : line.substr(hashAt + 1);
  // The number must fill the whole first field: "12x" stops at the x and is refused, as are 0 and
  // negatives.
  if (space == std::string::npos || ec != std::errc() || end != line.data() + space || no < 1 ||
      !IsLowerHex(hash, 64)) {
    error = "журнал печатей " + path + " повреждён: последняя строка не читается";
    return false;
  }
  lastNo_ = no;
  lastHash_ = hash;
  return true;
}

bool SealLog::AppendLine(const std::string& body, std::string& error) {
  // The hash covers the previous line's hash, which is what links the entries.
  const std::string hash = Sha256Hex(lastHash_ + '\n' + body);
  const std::string line = body + ' ' + hash + '\n';
  // The size to cut back to if the append fails.
  const off_t before = ::lseek(fd_, 0, SEEK_END);
  // O_APPEND: one write of the whole line.
  const ssize_t written = ::write(fd_, line.data(), line.size());
  if (written != static_cast<ssize_t>(line.size()) || ::fdatasync(fd_) != 0) {
    error = std::string("журнал печатей не записывается: ") + std::strerror(errno);
    // A line half written (a full disk) would fuse with the next one.
    if (before >= 0 && ::ftruncate(fd_, before) != 0) error += " (и не обрезается)";
    return false;
  }
  ++lastNo_;
  lastHash_ = hash;
  return true;
}

bool SealLog::AppendSeal(const SealGrant& seal, std::string& error) {
  return AppendLine(SealLogSealBody(nextNo(), seal), error);
}

bool SealLog::AppendKeyChange(const SealKeyChange& change, const std::string& key,
                              std::string& error) {
  return AppendLine(SealLogKeyBody(nextNo(), change, key), error);
}

}  // namespace ormik
