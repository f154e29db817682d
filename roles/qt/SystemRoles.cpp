/*
 * Gathers from the operating system the facts that roles are decided on, without judging them
 * here. On Unix one part opens a file, reads it and looks at its folder, and another lists the
 * process's effective user and group names. On other platforms both return default facts, so a
 * file reads as missing. SystemRoleGrant passes the two results to JudgeRolesFile and
 * RoleGrant::Of.
 */
#include "SystemRoles.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ormik {

#ifdef Q_OS_UNIX

namespace {

std::string FolderOf(const std::string& path) {
  // "/etc/x" gives "/etc", "/x" gives "/", and a bare "x" gives ".".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads what the descriptor holds, up to the bound; false past it or on an error.
bool ReadBounded(int fd, std::string& text) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(buffer, static_cast<std::size_t>(got));
    // Tested after the append, so text may end up to 4096 bytes over the bound; the caller tells
    // "too large" from a read error by that excess.
    if (text.size() > kMaxRootFileBytes) return false;
  }
}

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  // With no matching entry the call returns 0 and a null result, so both are tested.
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return {};
  }
  return found->gr_name ? found->gr_name : "";
}

}  // namespace

RootFileFacts ReadRootFileFacts(const std::string& path) {
  RootFileFacts facts;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // Only ENOENT counts as missing; a file that exists but denies access becomes Unreadable
    // below.
    if (error == ENOENT) return facts;
    facts.presence = RootFileFacts::Presence::Present;
    if (error == ELOOP) {
      facts.regularFile = false;  // a symbolic link: whoever made it chose what it says
    } else {
      facts.presence = RootFileFacts::Presence::Unreadable;
      facts.readError = std::strerror(error);
    }
    return facts;
  }
  facts.presence = RootFileFacts::Presence::Present;
  struct stat file {};
  if (::fstat(fd, &file) != 0) {
    facts.presence = RootFileFacts::Presence::Unreadable;
    facts.readError = std::strerror(errno);
  } else {
    facts.regularFile = S_ISREG(file.st_mode);
    facts.ownerUid = file.st_uid;
    facts.mode = file.st_mode & 07777;
    if (facts.regularFile && !ReadBounded(fd, facts.text)) {
      facts.presence = RootFileFacts::Presence::Unreadable;
      facts.readError = facts.text.size() > kMaxRootFileBytes
                            ? "больше " + std::to_string(kMaxRootFileBytes / 1024) + " КБ"
                            : std::string(std::strerror(errno));
      facts.text.clear();
    }
  }
  ::close(fd);
  struct stat folder {};
  if (::stat(FolderOf(path).c_str(), &folder) == 0) {
    facts.folderOwnerUid = folder.st_uid;
    facts.folderMode = folder.st_mode & 07777;
  } else {
    // The field's default is 0, root's own uid, so a failed stat must overwrite it.
    facts.folderOwnerUid = static_cast<std::uint32_t>(-1);  // unknown: not to be trusted
  }
  return facts;
}

UserFacts CurrentUserFacts() {
  UserFacts user;
  user.uid = ::geteuid();
  std::vector<gid_t> gids(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
  const int count = ::getgroups(static_cast<int>(gids.size()), gids.data());
  // The second call's count is what was really filled in; a failure (-1) leaves no entries.
  gids.resize(static_cast<std::size_t>(std::max(0, count)));
  // POSIX lets getgroups leave out the effective group, so it is added; a group may then be listed
  // twice.
  gids.push_back(::getegid());
  for (const gid_t gid : gids) {
    std::string name = GroupName(gid);
    if (!name.empty()) user.groups.push_back(std::move(name));
  }
  return user;
}

#else

RootFileFacts ReadRootFileFacts(const std::string&) {
  return {};
}

UserFacts CurrentUserFacts() {
  return {};
}

#endif

RoleGrant SystemRoleGrant() {
  return RoleGrant::Of(JudgeRolesFile(ReadRootFileFacts(kRolesFilePath)), CurrentUserFacts());
}

}  // namespace ormik
