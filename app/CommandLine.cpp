#include "CommandLine.h"

#include <charconv>
#include <string_view>

#include "MqttUrl.h"
#include "OrmikVersion.h"
#include "SerialPort.h"

namespace ormik {

namespace {

// A gap must end well inside the 100 ms tick for a reply to be taken before the next one.
constexpr int kMaxFrameGapMs = 80;

// Takes an option's value into the options. Returns what is wrong with the value, or
// nothing when it was taken. A switch is applied only when it is on, with no value.
using Apply = std::string (*)(ConsoleOptions& options, const std::string& value);

struct OptionSpec {
  const char* name;       // after "--"; also its key in the settings files
  const char* valueName;  // nullptr for a switch
  Apply apply;
};

std::string ApplyPort(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "takes a device name, not an empty one";
  options.port = value;
  return {};
}

std::string ApplyFrameGap(ConsoleOptions& options, const std::string& value) {
  int gap = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, gap);
  if (value.empty() || error != std::errc() || stop != end || gap < 1 || gap > kMaxFrameGapMs) {
    return "takes 1 to " + std::to_string(kMaxFrameGapMs) + " ms, not '" + value + "'";
  }
  options.frameGapMs = gap;
  return {};
}

std::string ApplyJournal(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "takes a file name, not an empty one";
  options.journalPath = value;
  return {};
}

std::string ApplyNoJournal(ConsoleOptions& options, const std::string&) {
  options.keepJournal = false;
  return {};
}

std::string ApplyMqtt(ConsoleOptions& options, const std::string& value) {
  std::string error;
  if (!ParseMqttUrl(value, error))
    return "takes mqtt://host[:port] or mqtts://host[:port]: " + error;
  options.mqttUrl = value;
  return {};
}

std::string ApplyScaleName(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "takes a name, not an empty one";
  options.scaleName = value;
  return {};
}

// --mqtt-name, --mqtt-ca, --mqtt-credentials: a name or a file name, not empty.
template <std::string ConsoleOptions::*field>
std::string ApplyMqttText(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "takes a value, not an empty one";
  options.*field = value;
  return {};
}

// Every option that configures a run. Its name is its settings key as well.
constexpr OptionSpec kOptions[] = {
    {"port", "DEVICE", ApplyPort},
    {"frame-gap", "MS", ApplyFrameGap},
    {"journal", "PATH", ApplyJournal},
    {"no-journal", nullptr, ApplyNoJournal},
    {"scale-name", "NAME", ApplyScaleName},
    {"mqtt", "URL", ApplyMqtt},
    {"mqtt-name", "NAME", ApplyMqttText<&ConsoleOptions::mqttName>},
    {"mqtt-ca", "FILE", ApplyMqttText<&ConsoleOptions::mqttCa>},
    {"mqtt-credentials", "FILE", ApplyMqttText<&ConsoleOptions::mqttCredentials>},
};

bool Digits(const std::string& text, std::size_t from, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool IsExportKind(const std::string& kind) {
  return kind == "batches" || kind == "alarms" || kind == "actions" || kind == "all";
}

bool Before(const CalendarDay& a, const CalendarDay& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

bool Before(const CalendarMinute& a, const CalendarMinute& b) {
  if (Before(a.day, b.day) || Before(b.day, a.day)) return Before(a.day, b.day);
  return a.hour * 60 + a.minute < b.hour * 60 + b.minute;
}

// The export's and the report's own options: they belong to one command, not to a run's
// settings.
bool IsExportOption(const std::string& name) {
  return name == "--export" || name == "--from" || name == "--to" || name == "--out";
}

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// A settings value for a switch: "true" gives the switch, "false" leaves it out.
std::string ApplySwitchSetting(const OptionSpec& option, ConsoleOptions& options,
                               const std::string& value) {
  if (value == "false") return {};
  if (value != "true") return "takes true or false, not '" + value + "'";
  return option.apply(options, {});
}

}  // namespace

bool ParseCalendarDay(const std::string& text, CalendarDay& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  CalendarDay d;
  if (!Digits(text, 0, 4, d.year) || !Digits(text, 5, 2, d.month) || !Digits(text, 8, 2, d.day)) {
    return false;
  }
  if (d.year < 1970 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  const int inMonth = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
  if (d.day > inMonth) return false;
  day = d;
  return true;
}

bool ParseCalendarMinute(const std::string& text, CalendarMinute& minute) {
  if (text.size() != 16 || text[10] != ' ' || text[13] != ':') return false;
  CalendarMinute m;
  if (!ParseCalendarDay(text.substr(0, 10), m.day) || !Digits(text, 11, 2, m.hour) ||
      !Digits(text, 14, 2, m.minute) || m.hour > 23 || m.minute > 59) {
    return false;
  }
  minute = m;
  return true;
}

std::string DefaultPortName() {
#ifdef _WIN32
  return "COM1";
#else
  return "/dev/ttyS0";
#endif
}

std::string VersionText() {
  return std::string("ormik-console ") + ORMIK_VERSION;
}

std::string ConsoleUsage() {
  return "Usage: ormik-console [--port DEVICE] [--frame-gap MS] [--journal PATH | --no-journal]\n"
         "                    [--scale-name NAME]\n"
         "                    [--mqtt URL [--mqtt-name NAME] [--mqtt-ca FILE]\n"
         "                     [--mqtt-credentials FILE]]\n"
         "       ormik-console --export batches|alarms|actions|all --from YYYY-MM-DD\n"
         "                     --to YYYY-MM-DD [--journal PATH | --port DEVICE] [--out FILE]\n"
         "       ormik-console --report --from \"YYYY-MM-DD HH:MM\" --to \"YYYY-MM-DD HH:MM\"\n"
         "                     [--journal PATH | --port DEVICE] --out FILE.pdf\n"
         "Operator console of the ОРМИК weighing and dosing controller.\n"
         "\n"
         "  --port DEVICE     serial device of the controller (default " +
         DefaultPortName() +
         ");\n"
         "                    a click on the port in the status bar, or Ctrl+P, chooses another\n"
         "  --frame-gap MS    line silence that ends a reply, 1 to " +
         std::to_string(kMaxFrameGapMs) + " ms (default " + std::to_string(kDefaultFrameGapMs) +
         ");\n"
         "                    raise it for adapters that pass bytes on in long pauses\n"
         "  --journal PATH    the journal's file (default: journal-<device>.sqlite in the\n"
         "                    user's data folder, e.g. ~/.local/share/ormik-console/)\n"
         "  --no-journal      keep no journal\n"
         "  --scale-name NAME the scale's name in the shift report (default: the device's\n"
         "                    name, e.g. ttyUSB0)\n"
         "  --export KIND     write the journal's batches, alarms (one line per episode),\n"
         "                    actions (commands, parameter writes, refusals, link changes,\n"
         "                    program start and stop) or all records as CSV for Excel, and\n"
         "                    exit: no window, no port\n"
         "  --from, --to      the first and the last day to export, both included\n"
         "  --out FILE        where the CSV goes (default: standard output)\n"
         "  --report          write the shift report of the period from --from to --to\n"
         "                    (local times, \"YYYY-MM-DD HH:MM\") as PDF to --out, and exit:\n"
         "                    no window, no port, no display needed\n"
         "  --mqtt URL        publish the scale's state and journal to the plant's MQTT\n"
         "                    broker: mqtt://host[:port] (1883) or mqtts://host[:port]\n"
         "                    (TLS, 8883); read-only, the console takes no commands\n"
         "  --mqtt-name NAME  the scale's name in the topics ormik/NAME/... (default: the\n"
         "                    host name)\n"
         "  --mqtt-ca FILE    the CA certificate for mqtts:// (default: the system's CAs)\n"
         "  --mqtt-credentials FILE\n"
         "                    user (first line) and password (second line) for the\n"
         "                    broker; the file must be readable by its owner only\n"
         "  --version         the program's version\n"
         "  --help            this text\n"
         "\n"
         "Settings: every option above but --help, --version, the export's and the report's\n"
         "may be given in the INI file ~/.config/ormik/ormik-console.conf under its own\n"
         "name (port=/dev/ttyUSB0, frame-gap=40, no-journal=true); system-wide defaults\n"
         "come from ormik/ormik-console.conf in the\n"
         "XDG config folders (/etc/xdg). The command line overrides the files for its run.\n"
         "\n"
         "The line traffic is traced on stderr with\n"
         "  QT_LOGGING_RULES=\"ormik.serial.trace.debug=true\"\n"
         "and each MQTT message with QT_LOGGING_RULES=\"ormik.network.debug=true\".\n"
         "Qt's own settings come from the environment, e.g. QT_QPA_PLATFORM=offscreen.\n";
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<SettingEntry>& settings) {
  CommandLineResult result;
  result.options.port = DefaultPortName();
  result.options.frameGapMs = kDefaultFrameGapMs;
  result.options.keepJournal = true;

  for (const SettingEntry& setting : settings) {
    const OptionSpec* option = FindOption(setting.key);
    if (!option) {
      result.warnings.push_back(setting.file + ": unknown key '" + setting.key + "', ignored");
      continue;
    }
    const std::string why = option->valueName
                                ? option->apply(result.options, setting.value)
                                : ApplySwitchSetting(*option, result.options, setting.value);
    if (!why.empty()) {
      result.warnings.push_back(setting.file + ": " + setting.key + " " + why + ", ignored");
    }
  }

  auto fail = [&result](const std::string& message) {
    result.outcome = CommandLineResult::Outcome::Error;
    result.message = message;
    return result;
  };
  bool exporting = false;
  bool reporting = false;
  std::string fromText;  // read once it is known whether they bound days or minutes
  std::string toText;
  bool fromGiven = false;
  bool toGiven = false;
  bool outGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasValue = true;
    }
    if (name == "--help" || name == "-h" || name == "--version") {
      if (hasValue) return fail(name + " takes no value");
      result.outcome = name == "--version" ? CommandLineResult::Outcome::Version
                                           : CommandLineResult::Outcome::Help;
      return result;
    }
    if (name == "--report") {
      if (hasValue) return fail("--report takes no value");
      reporting = true;
      continue;
    }
    if (IsExportOption(name)) {
      if (!hasValue) {
        if (i + 1 >= args.size()) return fail("missing value for " + name);
        value = args[++i];
      }
      ExportOptions& e = result.exportOptions;
      if (name == "--export") {
        if (!IsExportKind(value)) {
          return fail("--export takes batches, alarms, actions or all, not '" + value + "'");
        }
        exporting = true;
        e.kind = value;
      } else if (name == "--out") {
        if (value.empty()) return fail("--out takes a file name, not an empty one");
        e.outPath = value;
        outGiven = true;
      } else {
        (name == "--from" ? fromText : toText) = value;
        (name == "--from" ? fromGiven : toGiven) = true;
      }
      continue;
    }
    const OptionSpec* option = name.rfind("--", 0) == 0 ? FindOption(name.substr(2)) : nullptr;
    if (!option) return fail("unknown option: " + args[i]);
    if (!option->valueName) {
      if (hasValue) return fail(name + " takes no value");
    } else if (!hasValue) {
      if (i + 1 >= args.size()) return fail("missing value for " + name);
      value = args[++i];
    }
    if (const std::string why = option->apply(result.options, value); !why.empty()) {
      return fail(name + " " + why);
    }
  }
  if (exporting && reporting) return fail("--export and --report exclude each other");
  if (reporting) {
    if (!result.options.keepJournal) return fail("--report needs a journal, not --no-journal");
    if (!fromGiven || !toGiven) return fail("--report needs --from and --to");
    ReportOptions& r = result.reportOptions;
    if (!ParseCalendarMinute(fromText, r.from)) {
      return fail("--from takes a time as \"YYYY-MM-DD HH:MM\", not '" + fromText + "'");
    }
    if (!ParseCalendarMinute(toText, r.to)) {
      return fail("--to takes a time as \"YYYY-MM-DD HH:MM\", not '" + toText + "'");
    }
    if (!Before(r.from, r.to)) return fail("--to is not after --from");
    if (!outGiven) return fail("--report needs --out FILE.pdf");
    r.outPath = result.exportOptions.outPath;
    result.outcome = CommandLineResult::Outcome::Report;
    return result;
  }
  ExportOptions& e = result.exportOptions;
  if (fromGiven && !ParseCalendarDay(fromText, e.from)) {
    return fail("--from takes a day as YYYY-MM-DD, not '" + fromText + "'");
  }
  if (toGiven && !ParseCalendarDay(toText, e.to)) {
    return fail("--to takes a day as YYYY-MM-DD, not '" + toText + "'");
  }
  if (!exporting) {
    if (fromGiven || toGiven || outGiven) {
      return fail("--from, --to and --out go with --export or --report");
    }
    return result;
  }
  if (!result.options.keepJournal) return fail("--export needs a journal, not --no-journal");
  if (!fromGiven || !toGiven) return fail("--export needs --from and --to");
  if (Before(result.exportOptions.to, result.exportOptions.from)) {
    return fail("--to is before --from");
  }
  result.outcome = CommandLineResult::Outcome::Export;
  return result;
}

}  // namespace ormik
