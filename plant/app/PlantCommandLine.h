#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"

namespace ormik {

// Where the plant overview reads from: the broker (empty: no live state) with its CA and
// credentials files, and the plant database (empty: no list of scales, journals or
// reports) with its password file in ~/.pgpass's form (empty: ~/.pgpass itself).
struct PlantOptions {
  std::string mqttUrl;
  std::string mqttCa;
  std::string mqttCredentials;
  std::string plantDb;
  std::string plantDbCredentials;
};

// --report: the plant report of some days as PDF and/or CSV, then exit.
struct PlantReportOptions {
  CalendarDay from;
  CalendarDay to;
  std::string pdfPath;              // empty: none
  std::string csvPath;              // empty: none
  std::vector<std::string> scales;  // empty: every scale
};

struct PlantCommandLineResult {
  enum class Outcome { Run, Help, Version, Report, Error } outcome = Outcome::Run;
  PlantOptions options;
  PlantReportOptions report;
  std::string message;                // what was wrong, for Error
  std::vector<std::string> warnings;  // settings-file keys that were ignored, and why
};

// Parses ormik-plant's arguments (without the program's name) over its settings files'
// keys (ormik/ormik-plant.conf): each option that configures a run has a key of its name,
// checked as the option would be; a bad key is ignored with a warning, a bad argument is
// an error. A password in an address is refused, as the console refuses it.
PlantCommandLineResult ParsePlantCommandLine(const std::vector<std::string>& args,
                                             const std::vector<SettingEntry>& settings = {});
std::string PlantUsage();
std::string PlantUsageHint();
std::string PlantVersionText();

}  // namespace ormik
