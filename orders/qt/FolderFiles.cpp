/*
 * Reads a file up to a limit, writes one whole, and moves a refused one into another folder with
 * its reason beside it. Failures come back as an empty optional or as false with a problem text.
 * MoveAside writes the reason through WriteWhole, so a failed write there reports in the same
 * words, and no state is kept between calls.
 */
#include "FolderFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ormik {

std::optional<std::string> ReadBounded(const QString& path, std::size_t maxBytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = file.read(qint64(maxBytes) + 1);
  // A failed read gives an empty array just as an empty file does; the error state tells them
  // apart.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return text.toStdString();
}

bool WriteWhole(const QString& path, const QByteArray& bytes, QString& problem) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
    return true;
  }
  problem = QStringLiteral("не записывается %1: %2").arg(path, file.errorString());
  return false;
}

bool MoveAside(const QString& fromDir, const QString& rejectedDir, const QString& name,
               const QString& reason, QString& problem) {
  const QDir rejected(rejectedDir);
  if (!QDir().mkpath(rejectedDir)) {
    problem = QStringLiteral("не создаётся папка %1").arg(rejectedDir);
    return false;
  }
  QString target = name;
  // A name counts as taken when either the file or its reason file exists, since WriteWhole would
  // replace a leftover reason. With order.json and order-2.json.error.txt there, the file becomes
  // order-3.json.
  for (int n = 2; QFileInfo::exists(rejected.filePath(target)) ||
                  QFileInfo::exists(rejected.filePath(target + ".error.txt"));
       ++n) {
    target = QFileInfo(name).completeBaseName() + "-" + QString::number(n) + ".json";
  }
  if (!WriteWhole(rejected.filePath(target + ".error.txt"), reason.toUtf8() + "\n", problem)) {
    return false;
  }
  if (!QFile::rename(QDir(fromDir).filePath(name), rejected.filePath(target))) {
    // The file stayed where it was, so its reason is taken back and the name is free for another
    // try.
    QFile::remove(rejected.filePath(target + ".error.txt"));
    problem = QStringLiteral("не переносится в %1: %2").arg(rejected.dirName(), name);
    return false;
  }
  return true;
}

}  // namespace ormik
