#include "QtSerialLink.h"

#include <QTime>
#include <cerrno>
#include <cmath>

#include "DeviceAccess.h"
#include "SerialTrace.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace ormik {

namespace {

constexpr int kBitsPerCharacter = 10;  // start, 8 data, stop
constexpr int kWriteMarginMs = 10;

int LineTimeMs(std::size_t count) {
  return static_cast<int>(
      std::ceil(static_cast<double>(count * kBitsPerCharacter) * 1000.0 / QtSerialLink::kBaudRate));
}

QString Printable(const QByteArray& bytes) {
  QString text;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    text += (u >= 0x20 && u < 0x7F) ? QChar(u) : QChar('.');
  }
  return text;
}

// Callers check SerialTraceOn() first: the text is built only when it is written.
void TraceEvent(const QString& what) {
  qCDebug(lcSerialTrace).noquote()
      << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) << what;
}

void Trace(const char* direction, const std::uint8_t* data, std::size_t count) {
  if (!SerialTraceOn()) return;
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
  TraceEvent(
      QStringLiteral("%1 %2 [%3]")
          .arg(QLatin1String(direction), Printable(bytes), QString::fromLatin1(bytes.toHex(' '))));
}

}  // namespace

QtSerialLink::QtSerialLink(const QString& portName, int frameGapMs, QObject* parent)
    : QObject(parent), assembler_(frameGapMs, kComPortInBufSize), deviceName_(portName) {
  port_.setPortName(portName);
  // Applied by open(); an open that cannot apply them fails.
  port_.setBaudRate(kBaudRate);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);

  frameGapTimer_.setSingleShot(true);
  frameGapTimer_.setTimerType(Qt::PreciseTimer);
  writeGiveUpTimer_.setSingleShot(true);
  monotonic_.start();

  connect(&port_, &QSerialPort::readyRead, this, &QtSerialLink::onReadyRead);
  connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialLink::onErrorOccurred);
  connect(&port_, &QSerialPort::bytesWritten, this, &QtSerialLink::onBytesWritten);
  connect(&frameGapTimer_, &QTimer::timeout, this, &QtSerialLink::onFrameGapElapsed);
  connect(&writeGiveUpTimer_, &QTimer::timeout, this, &QtSerialLink::onWriteGaveUp);

  statusText_ = LinkStatusText(deviceName_, LinkFault::None);
}

QtSerialLink::~QtSerialLink() = default;

void QtSerialLink::SetOnReceiveData(ReceiveHandler handler) {
  onReceive_ = std::move(handler);
}

void QtSerialLink::OpenPort() {
  if (port_.isOpen()) return;
  configuring_ = true;
  errno = 0;
  const bool opened = port_.open(QIODevice::ReadWrite);
  const int systemError = errno;  // before anything else can change it
  if (!opened) {
    configuring_ = false;
    const LinkFault fault =
        ClassifyOpenFailure(deviceName_, port_.error(), systemError, port_.errorString());
    if (SerialTraceOn()) {
      TraceEvent(QStringLiteral("open %1 failed: %2").arg(deviceName_, port_.errorString()));
    }
    setFault(fault, port_.errorString());
    port_.clearError();
    return;
  }
  // A pseudo-terminal has no modem lines: these fail there, and that is fine.
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(false);
  // Bytes the driver collected before we opened belong to nobody's request.
  port_.clear(QSerialPort::Input);
  port_.clearError();
  configuring_ = false;
  assembler_.Clear();
  if (SerialTraceOn()) TraceEvent(QStringLiteral("open ") + deviceName_);
  setFault(LinkFault::None);
}

bool QtSerialLink::SendBytes(const std::uint8_t* data, std::size_t count) {
  if (!port_.isOpen() || failureClosePending_ || writeGiveUpTimer_.isActive()) {
    Trace("tx refused", data, count);
    return false;
  }
  sending_ = true;
  const auto size = static_cast<qint64>(count);
  const bool queued = port_.write(reinterpret_cast<const char*>(data), size) == size;
  const bool taken = queued && waitForDriverToTakeOutput(LineTimeMs(count) + kWriteMarginMs);
  sending_ = false;
  if (!queued) {
    Trace("tx failed", data, count);
    return false;
  }
  if (!taken) {
    // Still queued: it may go yet, but a line that takes nothing for a second is dead.
    writeGiveUpTimer_.start(kWriteGiveUpMs);
    Trace("tx late", data, count);
    return false;
  }
  Trace("tx", data, count);
  return true;
}

void QtSerialLink::SetPortName(const QString& portName) {
  if (portName == deviceName_) return;
  failureClosePending_ = false;  // a failure of the old device no longer matters
  ClosePort();
  if (SerialTraceOn()) TraceEvent(QStringLiteral("port %1 -> %2").arg(deviceName_, portName));
  deviceName_ = portName;
  port_.setPortName(portName);
  showFault(LinkFault::None, {});
  emit portNameChanged(deviceName_);
}

QString QtSerialLink::StatusHint() const {
  return fault_ == LinkFault::NoPermission ? AccessHint(deviceName_) : QString();
}

void QtSerialLink::ClosePort() {
  frameGapTimer_.stop();
  writeGiveUpTimer_.stop();
  assembler_.Clear();
  if (port_.isOpen()) {
    port_.close();
    if (SerialTraceOn()) TraceEvent(QStringLiteral("close ") + deviceName_);
  }
  port_.clearError();
}

bool QtSerialLink::waitForDriverToTakeOutput(int budgetMs) {
  QElapsedTimer spent;
  spent.start();
  port_.flush();  // hands Qt's buffer to the driver as far as it takes it, without waiting
#ifdef Q_OS_UNIX
  while (port_.isOpen() && port_.bytesToWrite() > 0) {
    const auto left = budgetMs - spent.elapsed();
    if (left <= 0) break;
    pollfd output{static_cast<int>(port_.handle()), POLLOUT, 0};
    ::poll(&output, 1, static_cast<int>(left));
    port_.flush();
  }
  return port_.isOpen() && port_.bytesToWrite() == 0;
#else
  // Windows queues the write to the driver at once; the give-up timer watches it.
  Q_UNUSED(budgetMs);
  return port_.isOpen();
#endif
}

void QtSerialLink::onReadyRead() {
  const QByteArray piece = port_.readAll();
  if (piece.isEmpty()) return;
  assembler_.Add(reinterpret_cast<const std::uint8_t*>(piece.constData()),
                 static_cast<std::size_t>(piece.size()), nowMs());
  frameGapTimer_.start(static_cast<int>(assembler_.GapMs()));
}

void QtSerialLink::onFrameGapElapsed() {
  const std::int64_t now = nowMs();
  if (now < assembler_.DueAtMs()) {
    frameGapTimer_.start(static_cast<int>(assembler_.DueAtMs() - now));
    return;
  }
  for (const FrameAssembler::Chunk& chunk : assembler_.TakeIfSilent(now)) {
    Trace("rx", chunk.data(), chunk.size());
    if (onReceive_) onReceive_(chunk.data(), static_cast<std::int32_t>(chunk.size()));
  }
}

void QtSerialLink::onErrorOccurred(QSerialPort::SerialPortError error) {
  if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
  // Failures while opening are reported by OpenPort itself.
  if (configuring_ || !port_.isOpen() || failureClosePending_) return;
  // Qt keeps signalling a hung-up device from its read notifier until the port is
  // closed, and closing from inside this signal is unsafe: close from the event loop.
  failureClosePending_ = true;
  // Qt reports a driver that takes no more output (EAGAIN) as a resource error. At 130
  // bytes a second on a line that carries 480 that means a stuck line.
  const bool stuck = sending_ || writeGiveUpTimer_.isActive();
  const bool vanished = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                        error == QSerialPort::WriteError;
  pendingFault_ = stuck ? LinkFault::WriteStuck : vanished ? LinkFault::Vanished : LinkFault::Other;
  pendingDetail_ = port_.errorString();
  QTimer::singleShot(0, this, &QtSerialLink::closeAfterFailure);
}

void QtSerialLink::closeAfterFailure() {
  if (!failureClosePending_) return;
  failureClosePending_ = false;
  if (SerialTraceOn()) TraceEvent(QStringLiteral("device failure: ") + pendingDetail_);
  ClosePort();
  setFault(pendingFault_, pendingDetail_);
  emit lineLost();
}

void QtSerialLink::onBytesWritten() {
  if (port_.bytesToWrite() == 0) writeGiveUpTimer_.stop();
}

void QtSerialLink::onWriteGaveUp() {
  if (!port_.isOpen() || port_.bytesToWrite() == 0) return;
  failureClosePending_ = true;
  pendingFault_ = LinkFault::WriteStuck;
  pendingDetail_.clear();
  closeAfterFailure();
}

void QtSerialLink::setFault(LinkFault fault, const QString& detail) {
  // While the device is missing every tick's open fails the same way: tell nothing new.
  if (fault == fault_ && detail == faultDetail_) return;
  showFault(fault, detail);
}

void QtSerialLink::showFault(LinkFault fault, const QString& detail) {
  fault_ = fault;
  faultDetail_ = detail;
  const QString text = LinkStatusText(deviceName_, fault, detail);
  if (text == statusText_) return;
  statusText_ = text;
  emit statusChanged(statusText_);
  emit faultChanged(fault, statusText_);
}

}  // namespace ormik
