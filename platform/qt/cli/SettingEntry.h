#pragma once

#include <string>

namespace ormik {

// One key of a settings file, with the file it came from (for messages) and whether that is
// a system-wide file rather than the user's own.
struct SettingEntry {
  std::string file;
  std::string key;
  std::string value;
  bool systemWide = false;
};

}  // namespace ormik
