#pragma once

#include <string>
#include <vector>

class QWidget;

namespace ormik {

// The settings the files gave that a program did not take, and why: told on stderr as they
// are read, and, once the window is up, in a box over it that blocks nothing (started from
// a desktop icon, nobody reads stderr). The program runs on meanwhile with those keys'
// defaults.
class IgnoredSettings {
 public:
  explicit IgnoredSettings(const std::vector<std::string>& warnings);

  // Opens the box over `window`, when there is anything to say.
  void ShowOver(QWidget& window) const;

 private:
  std::string text_;  // a line each
};

}  // namespace ormik
