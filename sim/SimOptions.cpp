#include "SimOptions.h"

#include "SimNumber.h"

#include <functional>
#include <map>

namespace ormik::sim {

namespace {

bool ToDouble(const std::string& text, double& value) {
  return ParseNonNegative(text, value);
}

}  // namespace

std::string SimUsage() {
  return "Usage: ormik-sim [--link PATH | --device DEVICE] [options]\n"
         "Simulates the weighing and dosing controller on a serial line.\n"
         "\n"
         "  --link PATH        create a pseudo-terminal and a symlink to it at PATH\n"
         "                     (without --link and --device the terminal's name is printed)\n"
         "  --device DEVICE    answer on a real serial port instead (4800 8N1)\n"
         "  --address N        address digit to answer to (default 0)\n"
         "  --dose KG          Доза (default 100)\n"
         "  --residual KG      Остаток (default 1.5)\n"
         "  --limit KG         Предел: stop once the sum reaches it (default 0, no limit)\n"
         "  --fill-rate KG/S   inlet flow (default 20)\n"
         "  --empty-rate KG/S  outlet flow (default 40)\n"
         "  --settle-ms MS     settle time before the outlet opens (default 500)\n"
         "  --do COMMAND       run a command at start (repeatable), e.g. --do 'split 16'\n"
         "  --verbose          log every request and reply on stderr\n"
         "  --help             this text\n"
         "\n"
         "Commands are also read from standard input, one per line; 'help' lists them.\n";
}

SimOptionsResult ParseSimOptions(const std::vector<std::string>& args) {
  SimOptionsResult result;
  SimOptions& o = result.options;
  auto number = [](double& target, double high) {
    return [&target, high](const std::string& v) {
      double x = 0;
      if (!ToDouble(v, x) || x > high) return false;
      target = x;
      return true;
    };
  };
  auto whole = [](int& target, int high) {
    return [&target, high](const std::string& v) {
      double x = 0;
      if (!ToDouble(v, x) || x > high || x != static_cast<int>(x)) return false;
      target = static_cast<int>(x);
      return true;
    };
  };
  const std::map<std::string, std::function<bool(const std::string&)>> withValue = {
      {"--link", [&o](const std::string& v) { return o.linkPath = v, !v.empty(); }},
      {"--device", [&o](const std::string& v) { return o.device = v, !v.empty(); }},
      {"--address", whole(o.settings.address, 9)},
      {"--dose", number(o.params.doseKg, 999.99)},
      {"--residual", number(o.params.residualKg, 999.99)},
      {"--limit", whole(o.params.limitKg, 9999999)},
      {"--fill-rate", number(o.settings.fillRateKgPerS, 1e6)},
      {"--empty-rate", number(o.settings.emptyRateKgPerS, 1e6)},
      {"--settle-ms", whole(o.settings.settleMs, 600000)},
      {"--do", [&o](const std::string& v) { return o.commands.push_back(v), true; }},
  };
  auto fail = [&result](const std::string& message) {
    result.outcome = SimOptionsResult::Outcome::Error;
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
      result.outcome = SimOptionsResult::Outcome::Help;
      return result;
    }
    if (name == "--verbose") {
      o.verbose = true;
      continue;
    }
    const auto option = withValue.find(name);
    if (option == withValue.end()) return fail("unknown option: " + args[i]);
    if (!hasValue) {
      if (i + 1 >= args.size()) return fail("missing value for " + name);
      value = args[++i];
    }
    if (!option->second(value)) return fail("bad value for " + name + ": " + value);
  }
  if (o.settings.fillRateKgPerS <= 0 || o.settings.emptyRateKgPerS <= 0)
    return fail("rates must be above 0");
  if (!o.linkPath.empty() && !o.device.empty())
    return fail("--link and --device exclude each other");
  return result;
}

}  // namespace ormik::sim
