#pragma once

#include <cstdint>
#include <string>

namespace ormik {

// What the system says of a file whose word counts only when root alone may have written it
// (the roles file, the system-wide settings where roles are set up), and of its folder.
struct RootFileFacts {
  enum class Presence { Missing, Present, Unreadable };
  Presence presence = Presence::Missing;
  std::string readError;  // Unreadable: the system's words
  bool regularFile = true;
  std::uint32_t ownerUid = 0;
  std::uint32_t mode = 0;  // the permission bits
  std::uint32_t folderOwnerUid = 0;
  std::uint32_t folderMode = 0;
  std::string text;  // Present: the file's content
};

// Why a present file may not be taken as root's: unreadable, not a regular file (a symbolic
// link), another user's, writable by its group or by all, or its folder so (whoever may
// write the folder may put another file in its place). Empty when only root may have
// written it. Missing is for the caller to decide.
std::string RootFileDoubt(const RootFileFacts& facts);

}  // namespace ormik
