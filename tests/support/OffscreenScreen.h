#pragma once
// The offscreen platform's screen at the size a window test asks for, so that the window is
// laid out as on the shift's real screens (1280 x 1024, 1920 x 1080).

#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>

namespace ormik::test {

// The size `variable` names ("1920x1080"), or `fallback`.
inline QSize AskedScreenSize(const char* variable, QSize fallback = {1280, 1024}) {
  const QList<QByteArray> parts = qgetenv(variable).split('x');
  if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0) {
    return {parts[0].toInt(), parts[1].toInt()};
  }
  return fallback;
}

// Before the application is made: the offscreen platform with one screen of `size`, its
// configuration file in `dir`, unless the caller chose a platform of its own.
inline void UseOffscreenScreen(const QSize& size, const QTemporaryDir& dir) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return;
  const QString config = dir.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":%1,"height":%2,)"
                            R"("logicalDpi":96,"dpr":1}]})")
                 .arg(size.width())
                 .arg(size.height())
                 .toUtf8());
  file.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
}

}  // namespace ormik::test
