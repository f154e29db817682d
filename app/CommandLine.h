#pragma once

#include <string>
#include <vector>

namespace ormik {

struct ConsoleOptions {
  std::string port;
  int frameGapMs = 0;
};

struct CommandLineResult {
  enum class Outcome { Run, Help, Error } outcome = Outcome::Run;
  ConsoleOptions options;
  std::string message;  // what was wrong, for Error
};

// The serial device used when none is named: COM1 on Windows, the first UART on Linux.
std::string DefaultPortName();

// Parses the console's arguments (without the program name).
CommandLineResult ParseCommandLine(const std::vector<std::string>& args);
std::string ConsoleUsage();

}  // namespace ormik
