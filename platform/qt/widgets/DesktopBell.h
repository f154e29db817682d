#pragma once

#include <QApplication>

#include "Beeper.h"

// The desktop's bell, one ring per beep.
namespace ormik {

class DesktopBell : public Beeper {
 public:
  void Beep() override { QApplication::beep(); }
};

}  // namespace ormik
