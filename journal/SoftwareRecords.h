#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// The software's identity as the journal keeps it: a program_start names the version and
// the SHA-256 of each file of the program (hexadecimal, null for a module not found), and
// a software_changed record, when they differ from the last start's, names them before and
// after. Its texts are the same on every view: the window, the papers, --version.

// The files, by the key of their sum in the records.
struct SoftwarePart {
  const char* key;    // "sha256": the program itself; "mqtt_sha256", ...: its modules
  const char* title;  // as a person reads it
};
inline constexpr SoftwarePart kSoftwareParts[] = {
    {"sha256", "программа"},
    {"mqtt_sha256", "модуль MQTT"},
    {"modbus_sha256", "модуль Modbus TCP"},
    {"plantdb_sha256", "модуль базы завода"},
};

// The digits of a sum a paper and a short line show.
inline constexpr std::size_t kShortSumDigits = 16;
std::string ShortSum(const std::string& sha256);
// "ПО: 1.0.0, контрольная сумма 3f2a5b6c7d8e9f01" (the program's sum, its first digits);
// "…, контрольная сумма не записана" without one.
std::string SoftwareLine(const std::string& version, const std::string& sha256);
// The same for the program a program_start names.
std::string SoftwareLineOf(const JournalRecord& programStart);

// What changed between `lastStart` (the journal's last program_start) and `now` (this
// start's version and sums, as kSoftwareParts keys them): the software_changed record's
// fields (version_before, version, then each part's KEY_before and KEY), or none when
// nothing did. A last start that names no sums (written before they were kept) counts as
// changed: nothing says it was the same software.
std::optional<std::vector<JournalField>> SoftwareChangeFields(const JournalRecord& lastStart,
                                                              const std::string& version,
                                                              const std::vector<JournalField>& now);

// "ПО изменено: версия 1.0.0 → 1.1.0; программа 3f2a… → 9b1c…", the parts that changed.
std::string SoftwareChangeText(const JournalRecord& softwareChanged);

}  // namespace ormik
