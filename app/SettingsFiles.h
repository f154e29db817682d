#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace ormik {

// The console's settings files, INI format, "ormik/ormik-console.conf" in each XDG config
// folder: the user's ($XDG_CONFIG_HOME, ~/.config) over the system-wide ones
// ($XDG_CONFIG_DIRS, /etc/xdg; the first listed wins). On Windows the same names under
// %LOCALAPPDATA% and %PROGRAMDATA%.

// The user's file, which the console writes; it need not exist.
QString UserSettingsPath();

// The files that may supply settings, least important first.
QStringList SettingsPathsByPrecedence();

// Every key of the existing files, the more important file's value winning, each marked
// whether it comes from a system-wide file. A file that cannot be read is reported in
// `problems` and skipped.
std::vector<SettingEntry> ReadSettingsFiles(std::vector<std::string>* problems);

// The keys of the one INI file at `path`, told as `name` in their entries and in `problems`
// (which says when it cannot be read: no keys then).
std::vector<SettingEntry> ReadSettingsFile(const QString& path, const std::string& name,
                                           bool systemWide, std::vector<std::string>* problems);

// Sets one key in the user's file, leaving its other keys as they are (the file is
// rewritten: comments in it are not kept), readable by the user alone. False with `error`
// set when it cannot be saved.
bool SaveUserSetting(const QString& key, const QString& value, QString* error = nullptr);

}  // namespace ormik
