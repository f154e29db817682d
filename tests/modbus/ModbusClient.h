#pragma once
// The SCADA side of the tests: Debian's pymodbus client (tests/modbus/modbus_client.py)
// run as a process while the event loop turns, so a server in this process answers it.

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <optional>
#include <vector>

namespace ormik::test {

constexpr const char* kPython = "/usr/bin/python3";

// True when Debian's pymodbus is there; otherwise `why` says what is missing.
inline bool HavePymodbus(QString& why) {
  QProcess probe;
  probe.start(QString::fromLatin1(kPython), {"-c", "import pymodbus.client"});
  if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
      probe.exitCode() == 0) {
    return true;
  }
  why = QStringLiteral(
      "pymodbus is not installed for /usr/bin/python3 (Debian packages "
      "python3-pymodbus, python3-serial-asyncio)");
  return false;
}

// The client's one line of output ("1 2 3", "exception 2", "no connection").
inline QString ClientSays(int port, const QStringList& args, int timeoutMs = 20000) {
  QProcess client;
  client.start(QString::fromLatin1(kPython),
               QStringList{QStringLiteral(ORMIK_MODBUS_CLIENT), QString::number(port)} + args);
  if (!client.waitForStarted(5000)) return QStringLiteral("not started");
  QElapsedTimer waited;
  waited.start();
  while (client.state() != QProcess::NotRunning && waited.elapsed() < timeoutMs) {
    QTest::qWait(10);
  }
  if (client.state() != QProcess::NotRunning) {
    client.kill();
    client.waitForFinished(3000);
    return QStringLiteral("timed out");
  }
  return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
}

// Registers start..start+count-1 read with function 3 or 4; none on an exception.
inline std::optional<std::vector<quint16>> ReadRegisters(int port, int function, int start,
                                                         int count, int unit = 1) {
  const QString said = ClientSays(port, {"read", QString::number(function), QString::number(start),
                                         QString::number(count), QString::number(unit)});
  const QStringList words = said.split(u' ', Qt::SkipEmptyParts);
  if (words.size() != count) return std::nullopt;
  std::vector<quint16> registers;
  for (const QString& word : words) {
    bool ok = false;
    const uint value = word.toUInt(&ok);
    if (!ok || value > 0xFFFF) return std::nullopt;
    registers.push_back(static_cast<quint16>(value));
  }
  return registers;
}

}  // namespace ormik::test
