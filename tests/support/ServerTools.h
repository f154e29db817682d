#pragma once
// What the tests that start real servers share: finding a server's program, a free port on
// 127.0.0.1, whether something listens there.

#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace ormik::test {

inline QString FindTool(const QString& name, const QStringList& moreFolders = {}) {
  QString path = QStandardPaths::findExecutable(name);
  if (path.isEmpty()) {
    path = QStandardPaths::findExecutable(
        name, QStringList{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")} + moreFolders);
  }
  return path;
}

inline int FreePort() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
  return server.serverPort();
}

inline bool PortOpen(int port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  return socket.waitForConnected(200);
}

inline bool Run(const QString& program, const QStringList& args, const QString& dir = {}) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(program, args);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace ormik::test
