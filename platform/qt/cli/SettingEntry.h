#pragma once

#include <string>

namespace ormik {

// One key of a settings file, with the file it came from (for messages).
struct SettingEntry {
  std::string file;
  std::string key;
  std::string value;
};

}  // namespace ormik
