#pragma once

#include <cstdint>
#include <string>

#include "SealProtocol.h"

namespace ormik {

// The sealer's own log of every seal it gave and every key change: a text file, one line
// an entry, each line chained to the one before (seal/SealLogText.h). An entry is on disk
// (fdatasync) before the seal it logs leaves the sealer.
class SealLog {
 public:
  SealLog() = default;
  ~SealLog();
  SealLog(const SealLog&) = delete;
  SealLog& operator=(const SealLog&) = delete;

  // Opens the log at `path`, making it when missing, and reads its last entry. A last line
  // cut short (the sealer killed while writing it, before its seal left) is cut off.
  bool Open(const std::string& path, std::string& error);
  // The number the next entry gets.
  std::int64_t nextNo() const { return lastNo_ + 1; }

  // Logs the seal (its logNo must be nextNo()).
  bool AppendSeal(const SealGrant& seal, std::string& error);
  bool AppendKeyChange(const SealKeyChange& change, const std::string& key, std::string& error);

 private:
  bool AppendLine(const std::string& body, std::string& error);

  int fd_ = -1;
  std::int64_t lastNo_ = 0;
  std::string lastHash_;
};

}  // namespace ormik
