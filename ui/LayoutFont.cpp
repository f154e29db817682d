#include "LayoutFont.h"

#include <QFontInfo>
#include <QStringList>

namespace ormik {

namespace {
const QString kLayoutFamily = QStringLiteral("MS Sans Serif");
// The fallback faces run wider than the layout's face at the same height; narrowed to
// this percentage the captions fit their panels as the layout means them to.
constexpr int kFallbackStretch = 85;
}  // namespace

QFont layoutFont(int pixelSize, bool bold, bool italic) {
  QFont font;
  // Tried in this order; DejaVu Sans, which the set-up installs, has Cyrillic glyphs.
  font.setFamilies({kLayoutFamily, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("sans-serif")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setItalic(italic);
  if (QFontInfo(font).family() != kLayoutFamily) font.setStretch(kFallbackStretch);
  return font;
}

}  // namespace ormik
