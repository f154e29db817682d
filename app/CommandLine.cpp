#include "CommandLine.h"

#include <charconv>
#include <string_view>

#include "OrmikVersion.h"

namespace ormik {

namespace {

constexpr int kDefaultFrameGapMs = 25;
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

// Every option that configures a run. Its name is its settings key as well.
constexpr OptionSpec kOptions[] = {
    {"port", "DEVICE", ApplyPort},
    {"frame-gap", "MS", ApplyFrameGap},
};

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

// A settings value for a switch: "true" gives the switch, "false" leaves it out.
std::string ApplySwitchSetting(const OptionSpec& spec, ConsoleOptions& options,
                               const std::string& value) {
  if (value == "false") return {};
  if (value != "true") return "takes true or false, not '" + value + "'";
  return spec.apply(options, {});
}

}  // namespace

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
  return "Usage: ormik-console [--port DEVICE] [--frame-gap MS]\n"
         "Operator console of the ОРМИК weighing and dosing controller.\n"
         "\n"
         "  --port DEVICE     serial device of the controller (default " +
         DefaultPortName() +
         ");\n"
         "                    a click on the port in the status bar, or Ctrl+P, chooses another\n"
         "  --frame-gap MS    line silence that ends a reply, 1 to 80 ms (default 25);\n"
         "                    raise it for adapters that pass bytes on in long pauses\n"
         "  --version         the program's version\n"
         "  --help            this text\n"
         "\n"
         "Settings: every option above but --help and --version may be given in the INI file\n"
         "~/.config/ormik/ormik-console.conf under its own name (port=/dev/ttyUSB0,\n"
         "frame-gap=40); system-wide defaults come from ormik/ormik-console.conf in the\n"
         "XDG config folders (/etc/xdg). The command line overrides the files for its run.\n"
         "\n"
         "The line traffic is traced on stderr with\n"
         "  QT_LOGGING_RULES=\"ormik.serial.trace.debug=true\"\n"
         "Qt's own settings come from the environment, e.g. QT_QPA_PLATFORM=offscreen.\n";
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<SettingEntry>& settings) {
  CommandLineResult result;
  result.options.port = DefaultPortName();
  result.options.frameGapMs = kDefaultFrameGapMs;

  for (const SettingEntry& setting : settings) {
    const OptionSpec* spec = FindOption(setting.key);
    if (!spec) {
      result.warnings.push_back(setting.file + ": unknown key '" + setting.key + "', ignored");
      continue;
    }
    const std::string why = spec->valueName
                                ? spec->apply(result.options, setting.value)
                                : ApplySwitchSetting(*spec, result.options, setting.value);
    if (!why.empty()) {
      result.warnings.push_back(setting.file + ": " + setting.key + " " + why + ", ignored");
    }
  }

  auto fail = [&result](const std::string& message) {
    result.outcome = CommandLineResult::Outcome::Error;
    result.message = message;
    return result;
  };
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
    const OptionSpec* spec = name.rfind("--", 0) == 0 ? FindOption(name.substr(2)) : nullptr;
    if (!spec) return fail("unknown option: " + args[i]);
    if (!spec->valueName) {
      if (hasValue) return fail(name + " takes no value");
    } else if (!hasValue) {
      if (i + 1 >= args.size()) return fail("missing value for " + name);
      value = args[++i];
    }
    if (const std::string why = spec->apply(result.options, value); !why.empty()) {
      return fail(name + " " + why);
    }
  }
  return result;
}

}  // namespace ormik
