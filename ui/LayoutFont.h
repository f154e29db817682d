#pragma once

#include <QFont>

namespace ormik {

// The window's face: "MS Sans Serif" where it exists, else an installed sans-serif face
// with Cyrillic glyphs, always at the given character height in pixels.
QFont layoutFont(int pixelSize, bool bold = false, bool italic = false);

}  // namespace ormik
