/*
 * Judges whether a file is fit to hold an MQTT password and, only once that check passes, reads
 * the user and the password from its first two lines, reporting a failure in words that name the
 * path.
 */
#include "CredentialsFile.h"

#include <QFile>
#include <QFileInfo>

namespace ormik {

std::optional<std::string> CredentialsFileProblem(const QString& path) {
  const QFileInfo info(path);
  const std::string name = path.toStdString();
  if (!info.exists()) return "нет файла учётных данных " + name;
#ifdef Q_OS_UNIX
  // Windows reports NTFS rights only roughly here: the file's ACL is the operator's care.
  constexpr auto kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                           QFileDevice::WriteOther | QFileDevice::ExeOther;
  // One such bit is enough to refuse the file: mode 0600 passes, 0640 and 0601 do not.
  if (info.permissions() & kOthers) {
    return "файл учётных данных " + name +
           " доступен другим пользователям, не используется (chmod 600 " + name + ")";
  }
#endif
  if (!info.isReadable()) return "файл учётных данных " + name + " не читается";
  return std::nullopt;
}

std::optional<MqttCredentials> ReadCredentialsFile(const QString& path, std::string& error) {
  if (const auto problem = CredentialsFileProblem(path)) {
    error = *problem;
    return std::nullopt;
  }
  const std::string name = path.toStdString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = "файл учётных данных " + name + " не читается";
    return std::nullopt;
  }
  const QList<QByteArray> lines = file.readAll().split('\n');
  // A missing line reads as empty. The carriage return of a CRLF file is cut, or it would become
  // part of the user or the password; spaces are kept.
  auto line = [&lines](int i) {
    QByteArray text = i < lines.size() ? lines[i] : QByteArray();
    if (text.endsWith('\r')) text.chop(1);
    return text.toStdString();
  };
  MqttCredentials credentials{line(0), line(1)};
  // Only the user is required: a file without a second line gives an empty password.
  if (credentials.user.empty()) {
    error = "в файле учётных данных " + name + " нет имени пользователя в первой строке";
    return std::nullopt;
  }
  return credentials;
}

}  // namespace ormik
