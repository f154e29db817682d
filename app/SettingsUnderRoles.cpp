#include "SettingsUnderRoles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "RootFile.h"
#include "SettingsFiles.h"
#include "SystemRoles.h"

namespace ormik {

namespace {

// QSettings reads only files: the judged bytes go to a file of this process's own, in memory
// where there is a tmpfs for it (a journal's disk running full must not cost the plant's
// settings), and are read from there.
std::vector<SettingEntry> ReadJudgedText(const std::string& text, const std::string& name,
                                         std::vector<std::string>* problems) {
  const QString folder = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                             ? QStringLiteral("/dev/shm")
                             : QDir::tempPath();
  QTemporaryFile copy(folder + QStringLiteral("/ormik-settings-XXXXXX.conf"));
  if (!copy.open() ||
      copy.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !copy.flush()) {
    if (problems) {
      problems->push_back(name + ": не прочитан (" + copy.errorString().toStdString() +
                          "); весы работают по умолчаниям");
    }
    return {};
  }
  return ReadSettingsFile(copy.fileName(), name, true, problems);
}

}  // namespace

std::vector<SettingEntry> ReadSettingsUnderRoles(const std::string& systemFile,
                                                 std::vector<std::string>* problems) {
  std::vector<SettingEntry> entries;
  const QString user = UserSettingsPath();
  if (QFileInfo::exists(user))
    entries = ReadSettingsFile(user, user.toStdString(), false, problems);
  const RootFileFacts facts = ReadRootFileFacts(systemFile);
  if (facts.presence == RootFileFacts::Presence::Missing) return entries;
  if (const std::string doubt = RootFileDoubt(facts); !doubt.empty()) {
    if (problems) {
      problems->push_back(systemFile + " не принят: " + doubt + "; весы работают по умолчаниям");
    }
    return entries;
  }
  for (SettingEntry& entry : ReadJudgedText(facts.text, systemFile, problems)) {
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace ormik
