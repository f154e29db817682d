/*
 * Streams a file through SHA-256 and picks the path that stands for the running program: the
 * returned path is for opening, `shownPath` for display.
 */
#include "FileSha256.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace ormik {

std::string FileSha256(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("не читается: %1").arg(file.errorString());
    return {};
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Reads to the end of the file; a failure part way returns empty, not a partial digest.
  if (!hash.addData(&file)) {
    if (error) *error = QStringLiteral("ошибка чтения: %1").arg(file.errorString());
    return {};
  }
  return hash.result().toHex().toStdString();
}

QString ExecutableToHash(QString* shownPath) {
#ifdef Q_OS_LINUX
  const QString self = QStringLiteral("/proc/self/exe");
  if (QFileInfo::exists(self)) {
    if (shownPath) *shownPath = QFileInfo(self).symLinkTarget();
    return self;
  }
#endif
  // Without an application object both paths come out empty.
  const QString path =
      QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
  if (shownPath) *shownPath = path;
  return path;
}

}  // namespace ormik
