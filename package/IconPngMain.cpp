// Renders the window's icon as the PNG files of the desktop's icon theme:
//   ormik_icon_png ICON.xpm OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/apps/ormik-console.png
#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fputs("usage: ormik_icon_png ICON.xpm OUTDIR SIZE...\n", stderr);
    return 2;
  }
  const QImage icon(QString::fromLocal8Bit(argv[1]));
  if (icon.isNull()) {
    std::fprintf(stderr, "ormik_icon_png: cannot read %s\n", argv[1]);
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[2]));
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLatin1(argv[i]).toInt();
    if (size <= 0) {
      std::fprintf(stderr, "ormik_icon_png: bad size %s\n", argv[i]);
      return 2;
    }
    // Whole multiples keep the pixel drawing sharp; other sizes are smoothed.
    const bool whole = size % icon.width() == 0;
    const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio,
                                      whole ? Qt::FastTransformation : Qt::SmoothTransformation);
    const QString dir = QStringLiteral("%1x%1/apps").arg(size);
    if (!out.mkpath(dir) ||
        !scaled.save(out.filePath(dir + QStringLiteral("/ormik-console.png")))) {
      std::fprintf(stderr, "ormik_icon_png: cannot write the %d px icon\n", size);
      return 1;
    }
  }
  return 0;
}
