#include "CommandLine.h"

#include "MqttUrl.h"

namespace ormik {

namespace {

constexpr int kDefaultFrameGapMs = 25;
// A gap must end well inside the 100 ms tick for a reply to be taken before the next one.
constexpr int kMaxFrameGapMs = 80;

bool ToGap(const std::string& text, int& gap) {
  if (text.empty() || text.size() > 3) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  gap = std::stoi(text);
  return gap >= 1 && gap <= kMaxFrameGapMs;
}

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

std::string DefaultPortName() {
#ifdef _WIN32
  return "COM1";
#else
  return "/dev/ttyS0";
#endif
}

std::string ConsoleUsage() {
  return "Usage: ormik-console [--port DEVICE] [--frame-gap MS] [--journal PATH | --no-journal]\n"
         "                    [--mqtt URL [--mqtt-name NAME] [--mqtt-ca FILE]\n"
         "                     [--mqtt-credentials FILE]]\n"
         "       ormik-console --export batches|alarms|actions|all --from YYYY-MM-DD\n"
         "                     --to YYYY-MM-DD [--journal PATH | --port DEVICE] [--out FILE]\n"
         "Operator console of the ОРМИК weighing and dosing controller.\n"
         "\n"
         "  --port DEVICE     serial device of the controller (default " +
         DefaultPortName() +
         ")\n"
         "  --frame-gap MS    line silence that ends a reply, 1 to 80 ms (default 25);\n"
         "                    raise it for adapters that pass bytes on in long pauses\n"
         "  --journal PATH    the journal's file (default: journal-<device>.sqlite in the\n"
         "                    user's data folder, e.g. ~/.local/share/ormik-console/)\n"
         "  --no-journal      keep no journal\n"
         "  --export KIND     write the journal's batches, alarms (one line per episode),\n"
         "                    actions (commands, parameter writes, refusals, link changes,\n"
         "                    program start and stop) or all records as CSV for Excel, and\n"
         "                    exit: no window, no port\n"
         "  --from, --to      the first and the last day to export, both included\n"
         "  --out FILE        where the CSV goes (default: standard output)\n"
         "  --mqtt URL        publish the scale's state and journal to the plant's MQTT\n"
         "                    broker: mqtt://host[:port] (1883) or mqtts://host[:port]\n"
         "                    (TLS, 8883); read-only, the console takes no commands\n"
         "  --mqtt-name NAME  the scale's name in the topics ormik/NAME/... (default: the\n"
         "                    host name)\n"
         "  --mqtt-ca FILE    the CA certificate for mqtts:// (default: the system's CAs)\n"
         "  --mqtt-credentials FILE\n"
         "                    user (first line) and password (second line) for the\n"
         "                    broker; the file must be readable by its owner only\n"
         "  --help            this text\n"
         "\n"
         "The line traffic is traced on stderr with\n"
         "  QT_LOGGING_RULES=\"ormik.serial.trace.debug=true\"\n"
         "and each MQTT message with QT_LOGGING_RULES=\"ormik.network.debug=true\".\n"
         "Qt's own settings come from the environment, e.g. QT_QPA_PLATFORM=offscreen.\n";
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
  CommandLineResult result;
  result.options.port = DefaultPortName();
  result.options.frameGapMs = kDefaultFrameGapMs;
  auto fail = [&result](const std::string& message) {
    result.outcome = CommandLineResult::Outcome::Error;
    result.message = message;
    return result;
  };
  bool exporting = false;
  bool noJournal = false;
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
    if (name == "--help" || name == "-h") {
      if (hasValue) return fail("--help takes no value");
      result.outcome = CommandLineResult::Outcome::Help;
      return result;
    }
    if (name == "--no-journal") {
      if (hasValue) return fail("--no-journal takes no value");
      noJournal = true;
      continue;
    }
    if (name != "--port" && name != "--frame-gap" && name != "--journal" && name != "--export" &&
        name != "--from" && name != "--to" && name != "--out" && name != "--mqtt" &&
        name != "--mqtt-name" && name != "--mqtt-ca" && name != "--mqtt-credentials") {
      return fail("unknown option: " + args[i]);
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) return fail("missing value for " + name);
      value = args[++i];
    }
    if (name == "--port") {
      if (value.empty()) return fail("empty device name for --port");
      result.options.port = value;
    } else if (name == "--frame-gap") {
      if (!ToGap(value, result.options.frameGapMs)) {
        return fail("--frame-gap takes 1 to 80 ms, not '" + value + "'");
      }
    } else if (name == "--journal") {
      if (value.empty()) return fail("empty file name for --journal");
      result.options.journalPath = value;
    } else if (name == "--mqtt") {
      std::string error;
      if (!ParseMqttUrl(value, error)) return fail("--mqtt: " + error);
      result.options.mqttUrl = value;
    } else if (name == "--mqtt-name" || name == "--mqtt-ca" || name == "--mqtt-credentials") {
      if (value.empty()) return fail("empty value for " + name);
      (name == "--mqtt-name" ? result.options.mqttName
       : name == "--mqtt-ca" ? result.options.mqttCa
                             : result.options.mqttCredentials) = value;
    } else if (name == "--export") {
      if (!IsExportKind(value)) {
        return fail("--export takes batches, alarms, actions or all, not '" + value + "'");
      }
      exporting = true;
      result.exportOptions.kind = value;
    } else if (name == "--out") {
      if (value.empty()) return fail("empty file name for --out");
      result.exportOptions.outPath = value;
      outGiven = true;
    } else {
      CalendarDay& day = name == "--from" ? result.exportOptions.from : result.exportOptions.to;
      if (!ParseCalendarDay(value, day)) {
        return fail(name + " takes a day as YYYY-MM-DD, not '" + value + "'");
      }
      (name == "--from" ? fromGiven : toGiven) = true;
    }
  }
  result.options.keepJournal = !noJournal;
  if (noJournal && !result.options.journalPath.empty()) {
    return fail("--journal and --no-journal exclude each other");
  }
  const bool mqttDetails = !result.options.mqttName.empty() || !result.options.mqttCa.empty() ||
                           !result.options.mqttCredentials.empty();
  if (mqttDetails && result.options.mqttUrl.empty()) {
    return fail("--mqtt-name, --mqtt-ca and --mqtt-credentials go with --mqtt");
  }
  if (!exporting) {
    if (fromGiven || toGiven || outGiven) return fail("--from, --to and --out go with --export");
    return result;
  }
  if (noJournal) return fail("--export needs a journal, not --no-journal");
  if (!fromGiven || !toGiven) return fail("--export needs --from and --to");
  if (Before(result.exportOptions.to, result.exportOptions.from)) {
    return fail("--to is before --from");
  }
  result.outcome = CommandLineResult::Outcome::Export;
  return result;
}

}  // namespace ormik
