/*
 * Turns the gathered facts about a file and its folder into a reason for doubting it, or an empty
 * string when there is none. It works on the facts alone and does not touch the disk.
 */
#include "RootFile.h"

namespace ormik {

namespace {

// Octal 0022 is the write bit of the group and the write bit of others.
constexpr std::uint32_t kWritableByOthers = 0022;

std::string Octal(std::uint32_t mode) {
  std::string digits;
  // Shifts of 9, 6, 3 and 0 give four digits, so 0664 reads "0664".
  for (int shift = 9; shift >= 0; shift -= 3) {
    digits += static_cast<char>('0' + ((mode >> shift) & 07));
  }
  return digits;
}

// Whose file it is and who else may write it; empty when only root may.
std::string UnsafeOwnership(std::uint32_t owner, std::uint32_t mode, const std::string& what) {
  if (owner != 0) return what + " принадлежит не root (uid " + std::to_string(owner) + ")";
  if ((mode & kWritableByOthers) != 0) {
    // The mask drops the file type bits: 0100664 is shown as 0664.
    return what + " может изменить не только root (права " + Octal(mode & 07777) + ")";
  }
  return {};
}

}  // namespace

std::string RootFileDoubt(const RootFileFacts& facts) {
  if (facts.presence == RootFileFacts::Presence::Unreadable) {
    return "не читается (" + facts.readError + ")";
  }
  if (!facts.regularFile) return "не обычный файл";
  if (std::string unsafe = UnsafeOwnership(facts.ownerUid, facts.mode, "файл"); !unsafe.empty()) {
    return unsafe;
  }
  // The folder matters as well, because whoever may write to it can put another file in this one's
  // place.
  return UnsafeOwnership(facts.folderOwnerUid, facts.folderMode, "его папка");
}

}  // namespace ormik
