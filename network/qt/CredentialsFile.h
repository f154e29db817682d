#pragma once

#include <QString>
#include <optional>
#include <string>

namespace ormik {

struct MqttCredentials {
  std::string user;
  std::string password;
};

// What makes `path` unfit to hold a password: missing, readable or writable by the group
// or others, unreadable; nothing when it is fit. The words never hold the file's content.
std::optional<std::string> CredentialsFileProblem(const QString& path);

// The user (first line) and the password (second line) from `path`. Refuses a file that
// the group or others may read or write, with the reason in `error` (which never holds
// the file's content).
std::optional<MqttCredentials> ReadCredentialsFile(const QString& path, std::string& error);

}  // namespace ormik
