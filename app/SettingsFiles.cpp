/*
 * Works out which INI files may hold a program's settings, merges them into one list and saves
 * single keys to the user's file. ReadSettingsFiles goes through the paths from least to most
 * important and passes each existing one to ReadSettingsFile, so a later file's entry replaces an
 * earlier one of the same key. SaveUserSetting writes to the same path that the merge treats as
 * the user's.
 */
#include "SettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <map>

namespace ormik {

namespace {

QString RelativePath(const char* program) {
  return QStringLiteral("ormik/%1.conf").arg(QString::fromLatin1(program));
}

// QSettings reads an unquoted value with commas as a list; the option wants the text.
QString ValueText(const QVariant& value) {
  // A line such as x=1,5 arrives as the list "1", "5" and is joined back to "1,5".
  if (value.metaType().id() == QMetaType::QStringList) {
    return value.toStringList().join(QLatin1Char(','));
  }
  return value.toString();
}

}  // namespace

QString UserSettingsPath(const char* program) {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(RelativePath(program));
}

QStringList SettingsPathsByPrecedence(const char* program) {
  // Qt lists the user's folder first, then the system's in XDG order: most important first.
  QStringList paths;
  for (const QString& dir :
       QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    paths.prepend(QDir(dir).filePath(RelativePath(program)));
  return paths;
}

std::vector<SettingEntry> ReadSettingsFiles(std::vector<std::string>* problems,
                                            const char* program) {
  // One entry per key; the merged list comes out sorted by key, not in the order of the files.
  std::map<QString, SettingEntry> byKey;
  const QString user = UserSettingsPath(program);
  for (const QString& path : SettingsPathsByPrecedence(program)) {
    if (!QFileInfo::exists(path)) continue;
    for (SettingEntry& entry : ReadSettingsFile(path, path.toStdString(), path != user, problems))
      byKey[QString::fromStdString(entry.key)] = std::move(entry);
  }
  std::vector<SettingEntry> entries;
  for (auto& [key, entry] : byKey) entries.push_back(std::move(entry));
  return entries;
}

std::vector<SettingEntry> ReadSettingsFile(const QString& path, const std::string& name,
                                           bool systemWide, std::vector<std::string>* problems) {
  // A missing file fails this test too and is reported as unreadable, so a caller for whom the
  // file is optional checks first that it exists.
  if (!QFileInfo(path).isReadable()) {
    if (problems) problems->push_back(name + ": не читается, пропущен");
    return {};
  }
  QSettings file(path, QSettings::IniFormat);
  if (file.status() != QSettings::NoError) {
    if (problems) problems->push_back(name + ": не файл INI, пропущен");
    return {};
  }
  std::vector<SettingEntry> entries;
  for (const QString& key : file.allKeys()) {
    entries.push_back(
        {name, key.toStdString(), ValueText(file.value(key)).toStdString(), systemWide});
  }
  return entries;
}

bool SaveUserSetting(const QString& key, const QString& value, QString* error) {
  const QString path = UserSettingsPath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    if (error) *error = QStringLiteral("не удаётся создать папку для %1").arg(path);
    return false;
  }
  {
    QSettings file(path, QSettings::IniFormat);
    file.setValue(key, value);
    // Forces the write now: left to the destructor, it would come after status() was asked, and a
    // failure would go unnoticed.
    file.sync();
    if (file.status() != QSettings::NoError) {
      if (error) *error = QStringLiteral("не удаётся записать %1").arg(path);
      return false;
    }
  }
  // The user's own: it may name the journal and the broker's credentials file.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}

}  // namespace ormik
