#include "LayoutFont.h"

#include <QStringList>

namespace ormik {

QFont layoutFont(int pixelSize, bool bold, bool italic) {
  QFont font;
  // Tried in this order; the Linux desktops lack the first, and DejaVu Sans has Cyrillic.
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("sans-serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

}  // namespace ormik
