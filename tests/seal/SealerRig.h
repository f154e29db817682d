#pragma once
// ormik-sealer run as a plain process (--state and --socket in a temporary folder), and
// raw clients of its socket that send exactly what a test says.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstring>

namespace ormik::test {

// A connected client socket, or -1.
inline int ConnectTo(const QString& socketPath) {
  const QByteArray path = socketPath.toLocal8Bit();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()) + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends all of `bytes` (false when the peer closed first).
inline bool SendAll(int fd, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + sent,
                             static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

// Reads until the peer closes or `waitMs` pass; what came.
inline QByteArray ReadUntilClosed(int fd, int waitMs, bool* closed = nullptr) {
  QByteArray got;
  QElapsedTimer timer;
  timer.start();
  if (closed) *closed = false;
  while (timer.elapsed() < waitMs) {
    pollfd one{fd, POLLIN, 0};
    if (::poll(&one, 1, static_cast<int>(waitMs - timer.elapsed())) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    got.append(buffer, n);
  }
  return got;
}

// One whole exchange: `bytes` out, everything back until the sealer closes.
inline QByteArray Talk(const QString& socketPath, const QByteArray& bytes, int waitMs = 10000) {
  const int fd = ConnectTo(socketPath);
  if (fd < 0) return QByteArray("(no connection)");
  SendAll(fd, bytes);
  const QByteArray reply = ReadUntilClosed(fd, waitMs);
  ::close(fd);
  return reply;
}

inline QByteArray SealLine(const QByteArray& stream, qint64 seq, const QByteArray& hash) {
  return "ORMIK-SEAL/1 SEAL " + stream + ' ' + QByteArray::number(seq) + ' ' + hash + '\n';
}

// The log's chain recomputed with Qt's own SHA-256: empty when every line holds.
inline QString LogProblem(const QString& path, int* lines = nullptr) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "no log";
  QByteArray previous(64, '0');
  int n = 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    ++n;
    const qsizetype cut = line.lastIndexOf(' ');
    const QByteArray body = line.left(cut);
    const QByteArray hash = line.mid(cut + 1);
    if (!body.startsWith(QByteArray::number(n) + ' '))
      return "line " + QString::number(n) + " numbered wrong";
    if (QCryptographicHash::hash(previous + '\n' + body, QCryptographicHash::Sha256).toHex() !=
        hash) {
      return "line " + QString::number(n) + " does not chain";
    }
    previous = hash;
  }
  if (lines) *lines = n;
  return {};
}

// The sealer's folder and socket of the test function running now, in `dir`.
struct SealerPlace {
  QString state;
  QString socket;
  QString name;  // the test function's
};
inline SealerPlace SealerPlaceOf(const QTemporaryDir& dir) {
  const QString name = QString::fromLatin1(QTest::currentTestFunction());
  return {dir.filePath(name + "-state"), dir.filePath(name + ".sock"), name};
}

struct SealerRig {
  QString program;
  QString state;
  QString socket;
  QProcess process;

  SealerRig(QString program, QString state, QString socket)
      : program(std::move(program)), state(std::move(state)), socket(std::move(socket)) {
    process.setProcessChannelMode(QProcess::SeparateChannels);
  }
  ~SealerRig() { Stop(); }

  // Starts the sealer and waits until it answers on its socket.
  bool Start(int waitMs = 15000) {
    process.start(program, {"--state", state, "--socket", socket});
    if (!process.waitForStarted(waitMs)) return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
      if (process.state() != QProcess::Running) return false;
      if (QFileInfo::exists(socket) &&
          Talk(socket, "ORMIK-SEAL/1 KEY\n", 2000).startsWith("ORMIK-SEAL/1 KEY ")) {
        return true;
      }
      QThread::msleep(20);
    }
    return false;
  }
  // SIGTERM, as systemd stops it.
  void Stop() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) Kill();
  }
  void Kill() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(10000);
  }
  QString errText() { return QString::fromUtf8(process.readAllStandardError()); }
  // The public key it signs with, as it answers KEY.
  QByteArray Key() {
    const QByteArray reply = Talk(socket, "ORMIK-SEAL/1 KEY\n").trimmed();
    return reply.startsWith("ORMIK-SEAL/1 KEY ") ? reply.mid(17) : QByteArray();
  }
};

}  // namespace ormik::test
