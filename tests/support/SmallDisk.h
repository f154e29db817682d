#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <cerrno>
#include <cstring>

namespace ormik::test {

// A small file system of our own, where the test may mount one (root, and a system that
// lets it). Unmounted at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const QString& folder) : folder_(folder) { QDir().mkpath(folder); }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.toLocal8Bit().constData(), MNT_DETACH);
  }
  bool Mount(int kilobytes, QString* why) {
    if (::geteuid() != 0) {
      *why = QStringLiteral("mounting a small tmpfs needs root");
      return false;
    }
    const QByteArray options = QStringLiteral("size=%1k,mode=0755").arg(kilobytes).toLatin1();
    if (::mount("tmpfs", folder_.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) != 0) {
      *why = QStringLiteral("this system does not let the test mount a tmpfs: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
      return false;
    }
    mounted_ = true;
    return true;
  }
  bool SetReadOnly(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", folder_.toLocal8Bit().constData(), "tmpfs", flags, nullptr) == 0;
  }

 private:
  QString folder_;
  bool mounted_ = false;
};

}  // namespace ormik::test
