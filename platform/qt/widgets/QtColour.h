#pragma once

#include <QColor>

#include "DisplayElement.h"

namespace ormik {

// 0x00BBGGRR to a Qt colour.
inline QColor toQColor(Colour colour) {
  return QColor(int(colour & 0xFFu), int((colour >> 8) & 0xFFu), int((colour >> 16) & 0xFFu));
}

}  // namespace ormik
