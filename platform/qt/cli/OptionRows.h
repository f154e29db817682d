#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "OptionTable.h"
#include "SettingEntry.h"

namespace ormik {

// A program's options as one table, from which its parser, its settings files' keys and its
// usage are all made (the console's and the plant overview's). A row: the long name (after
// "--", also its key in the settings files), its value's name in the usage (nullptr for a
// switch), how it applies to the program's options, returning what is wrong with the value
// or nothing (nullptr: an option the program reads itself), its lines in the usage ('\n'
// between them; nullptr: told together with the row before), and the usage's label when not
// "--name VALUE".
template <typename Options>
struct OptionRow {
  const char* name;
  const char* valueName;
  std::string (*apply)(Options& options, const std::string& value);
  std::string (*describe)();
  const char* label = nullptr;
};

template <typename Options, std::size_t N>
std::vector<OptionName> OptionNamesOf(const OptionRow<Options> (&table)[N]) {
  std::vector<OptionName> names;
  for (const OptionRow<Options>& row : table) {
    names.push_back({row.name, row.valueName ? row.valueName : ""});
  }
  return names;
}

// The settings files' keys over `options`, each checked as its option on the command line
// would be; a switch's key takes true (the switch) or false (nothing). A key no row applies,
// or a value its option refuses, is left out with a warning naming the file and the key.
// Returns the keys taken.
template <typename Options, std::size_t N>
std::vector<std::string> ApplySettingKeys(const OptionRow<Options> (&table)[N],
                                          const std::vector<SettingEntry>& settings,
                                          Options& options, std::vector<std::string>& warnings) {
  std::vector<std::string> taken;
  for (const SettingEntry& setting : settings) {
    const OptionRow<Options>* row = nullptr;
    for (const OptionRow<Options>& candidate : table) {
      if (candidate.apply && setting.key == candidate.name) row = &candidate;
    }
    if (!row) {
      warnings.push_back(setting.file + ": неизвестный ключ «" + setting.key + "» пропущен");
      continue;
    }
    std::string why;
    if (row->valueName) {
      why = row->apply(options, setting.value);
    } else if (setting.value == "true") {
      why = row->apply(options, {});
    } else if (setting.value != "false") {
      why = "принимает true или false, а не «" + setting.value + "»";
    }
    if (why.empty()) {
      taken.push_back(setting.key);
    } else {
      warnings.push_back(setting.file + ": " + setting.key + " " + why + "; ключ пропущен");
    }
  }
  return taken;
}

// Every row's option the command line gives, in the table's order, each time it is given
// (the last counts): the first refusal as "--name why", or nothing when all were taken.
template <typename Options, std::size_t N>
std::optional<std::string> ApplyGivenOptions(const OptionRow<Options> (&table)[N],
                                             const QCommandLineParser& parser, Options& options) {
  for (const OptionRow<Options>& row : table) {
    const QString name = QString::fromLatin1(row.name);
    if (!row.apply || !parser.isSet(name)) continue;
    const QStringList values = row.valueName ? parser.values(name) : QStringList{QString()};
    for (const QString& value : values) {
      if (const std::string why = row.apply(options, value.toStdString()); !why.empty()) {
        return std::string("--") + row.name + " " + why;
      }
    }
  }
  return std::nullopt;
}

// The usage's lines of the table's rows, their labels padded to `labelWidth`.
template <typename Options, std::size_t N>
std::string OptionsUsage(const OptionRow<Options> (&table)[N], int labelWidth) {
  std::string usage;
  for (const OptionRow<Options>& row : table) {
    if (!row.describe) continue;
    const std::string label =
        row.label ? row.label
                  : std::string("--") + row.name +
                        (row.valueName ? std::string(" ") + row.valueName : std::string());
    usage += OptionHelp(label, row.describe(), labelWidth);
  }
  return usage;
}

}  // namespace ormik
