/*
 * Creates a pseudo-terminal for the console and carries bytes between its master side and the
 * simulator. Plug() opens both ends, sets raw mode, places the symlink and only then stores the
 * descriptors, so a failed attempt leaves the object unplugged. A notifier on the master side
 * turns input into received signals, and Write() goes the other way. Unplug() releases it all,
 * after which Plug() can start again with a new terminal.
 */
#include "PtyLine.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ormik::sim {

namespace {

// Reads errno, so it has to run before close() or another call that could overwrite it.
void SetError(QString* error, const QString& what) {
  if (error) *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

PtyLine::PtyLine(const QString& linkPath, QObject* parent) : SimLine(parent), linkPath_(linkPath) {}

PtyLine::~PtyLine() {
  Unplug();
}

bool PtyLine::Plug(QString* error) {
  if (IsPlugged()) return true;
  // Non-blocking, because onReadable() reads until nothing is left and Write() must not stall the
  // event loop on a full buffer.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0) return SetError(error, QStringLiteral("posix_openpt")), false;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    SetError(error, QStringLiteral("grantpt/unlockpt"));
    ::close(master);
    return false;
  }
  const QString terminal = QString::fromLocal8Bit(::ptsname(master));
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave < 0) {
    SetError(error, QStringLiteral("open ") + terminal);
    ::close(master);
    return false;
  }
  // Raw until the console sets its own mode: no echo of replies back to us, no line editing.
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::cfsetispeed(&mode, B4800);
  ::cfsetospeed(&mode, B4800);
  ::tcsetattr(slave, TCSANOW, &mode);

  if (!linkPath_.isEmpty()) {
    // Replace the link atomically, and never anything that is not a link of ours.
    const QFileInfo existing(linkPath_);
    if (existing.exists() && !existing.isSymLink()) {
      if (error) *error = linkPath_ + QStringLiteral(" exists and is not a symlink");
      ::close(slave);
      ::close(master);
      return false;
    }
    const QByteArray link = QFile::encodeName(linkPath_);
    // symlink() fails if the name is taken, while rename() replaces an existing link in one step.
    // Hence the temporary name, which is first cleared of a leftover.
    const QByteArray temporary = link + ".new";
    ::unlink(temporary.constData());
    if (::symlink(::ptsname(master), temporary.constData()) != 0 ||
        ::rename(temporary.constData(), link.constData()) != 0) {
      SetError(error, QStringLiteral("symlink ") + linkPath_);
      ::close(slave);
      ::close(master);
      return false;
    }
  }
  master_ = master;
  slaveHold_ = slave;
  terminal_ = terminal;
  notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &PtyLine::onReadable);
  return true;
}

void PtyLine::Unplug() {
  if (!IsPlugged()) return;
  // The notifier goes first, since it must not watch a descriptor that is closed or reused.
  notifier_.reset();
  if (!linkPath_.isEmpty()) {
    const QFileInfo link(linkPath_);
    // Removes the link only while it still points to this terminal, as another process may have
    // moved it since.
    if (link.isSymLink() && link.symLinkTarget() == terminal_) QFile::remove(linkPath_);
  }
  ::close(slaveHold_);
  ::close(master_);
  slaveHold_ = -1;
  master_ = -1;
}

QString PtyLine::DeviceName() const {
  return linkPath_.isEmpty() ? terminal_ : linkPath_;
}

void PtyLine::Write(const std::string& bytes) {
  if (!IsPlugged()) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the next one continues from `done`.
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;  // the terminal's buffer is full: the line drops the rest
    done += static_cast<std::size_t>(n);
  }
}

void PtyLine::onReadable() {
  char buffer[256];
  std::string bytes;
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (!bytes.empty()) emit received(bytes);
}

}  // namespace ormik::sim
