#include "CommandLine.h"

#include "SerialPort.h"

namespace ormik {

namespace {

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

}  // namespace

std::string DefaultPortName() {
#ifdef _WIN32
  return "COM1";
#else
  return "/dev/ttyS0";
#endif
}

std::string ConsoleUsage() {
  return "Usage: ormik-console [--port DEVICE] [--frame-gap MS]\n"
         "Operator console of the ОРМИК weighing and dosing controller.\n"
         "\n"
         "  --port DEVICE     serial device of the controller (default " +
         DefaultPortName() +
         ")\n"
         "  --frame-gap MS    line silence that ends a reply, 1 to " +
         std::to_string(kMaxFrameGapMs) + " ms (default " + std::to_string(kDefaultFrameGapMs) +
         ");\n"
         "                    raise it for adapters that pass bytes on in long pauses\n"
         "  --help            this text\n"
         "\n"
         "The line traffic is traced on stderr with\n"
         "  QT_LOGGING_RULES=\"ormik.serial.trace.debug=true\"\n"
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
    if (name != "--port" && name != "--frame-gap") return fail("unknown option: " + args[i]);
    if (!hasValue) {
      if (i + 1 >= args.size()) return fail("missing value for " + name);
      value = args[++i];
    }
    if (name == "--port") {
      if (value.empty()) return fail("empty device name for --port");
      result.options.port = value;
    } else if (!ToGap(value, result.options.frameGapMs)) {
      return fail("--frame-gap takes 1 to " + std::to_string(kMaxFrameGapMs) + " ms, not '" +
                  value + "'");
    }
  }
  return result;
}

}  // namespace ormik
