#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace ormik {

// A program's settings files, INI format, "ormik/<program>.conf" in each XDG config folder
// (ormik-console.conf for the console, ormik-plant.conf for the plant overview): the user's
// ($XDG_CONFIG_HOME, ~/.config) over the system-wide ones ($XDG_CONFIG_DIRS, /etc/xdg; the
// first listed wins). On Windows the same names under %LOCALAPPDATA% and %PROGRAMDATA%.
inline constexpr char kConsoleSettings[] = "ormik-console";

// The user's file, which the console writes; it need not exist.
QString UserSettingsPath(const char* program = kConsoleSettings);

// The files that may supply settings, least important first.
QStringList SettingsPathsByPrecedence(const char* program = kConsoleSettings);

// Every key of the existing files, the more important file's value winning, each marked
// whether it comes from a system-wide file. A file that cannot be read is reported in
// `problems` and skipped.
std::vector<SettingEntry> ReadSettingsFiles(std::vector<std::string>* problems,
                                            const char* program = kConsoleSettings);

// The keys of the one INI file at `path`, told as `name` in their entries and in `problems`
// (which says when it cannot be read: no keys then).
std::vector<SettingEntry> ReadSettingsFile(const QString& path, const std::string& name,
                                           bool systemWide, std::vector<std::string>* problems);

// Sets one key in the user's file, leaving its other keys as they are (the file is
// rewritten: comments in it are not kept), readable by the user alone. False with `error`
// set when it cannot be saved.
bool SaveUserSetting(const QString& key, const QString& value, QString* error = nullptr);

}  // namespace ormik
