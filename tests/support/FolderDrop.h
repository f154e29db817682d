#pragma once
// Files put into a folder the console watches, as a writer must put them: under a
// temporary name, then renamed (rename(2), which replaces a file of that name); and a JSON
// result read back.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace ormik::test {

inline bool DropFile(const QString& dir, const QString& name, const QByteArray& bytes) {
  if (!QDir().mkpath(dir)) return false;
  QFile file(dir + "/." + name + ".tmp");
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  file.close();
  return std::rename(QFile::encodeName(file.fileName()).constData(),
                     QFile::encodeName(dir + "/" + name).constData()) == 0;
}

// The file's JSON object; empty when it cannot be read or is none.
inline QJsonObject ReadJsonFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace ormik::test
