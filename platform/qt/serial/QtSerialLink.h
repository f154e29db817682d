#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include "FrameAssembler.h"
#include "LinkStatus.h"
#include "SerialPort.h"

namespace ormik {

// The console's serial link on Qt SerialPort: 4800 baud 8N1, no flow control, DTR on and
// RTS off where the device has modem lines. Received bytes are joined into one receive
// event per burst of at most kComPortInBufSize bytes (see FrameAssembler). Any device failure
// closes the port, so writes fail until a later OpenPort finds the device again. Lives on the GUI
// thread.
class QtSerialLink : public QObject, public SerialPort {
  Q_OBJECT

 public:
  static constexpr int kBaudRate = 4800;
  static constexpr int kWriteGiveUpMs = 1000;

  explicit QtSerialLink(const QString& portName, int frameGapMs = kDefaultFrameGapMs,
                        QObject* parent = nullptr);
  ~QtSerialLink() override;

  void OpenPort() override;
  bool SendBytes(const std::uint8_t* data, std::size_t count) override;
  void ClosePort() override;
  void SetOnReceiveData(ReceiveHandler handler) override;

  // Moves the link to another device: the port closes now, and the next OpenPort opens
  // the new one. The status names the new device at once.
  void SetPortName(const QString& portName);

  bool IsOpen() const { return port_.isOpen(); }
  QString PortName() const { return deviceName_; }
  QString StatusText() const { return statusText_; }
  LinkFault Fault() const { return fault_; }
  // How to get access to the device, while the system denies it; empty otherwise.
  QString StatusHint() const;

 signals:
  // The link's state in plain words changed (see LinkStatusText).
  void statusChanged(const QString& text);
  // The same change with the reason as a value, for observers that keep records.
  void faultChanged(ormik::LinkFault fault, const QString& text);
  // SetPortName moved the link to another device.
  void portNameChanged(const QString& portName);
  // The device failed or vanished and the port closed: nothing written before can be
  // answered any more.
  void lineLost();

 private:
  void onReadyRead();
  void onFrameGapElapsed();
  void onErrorOccurred(QSerialPort::SerialPortError error);
  void onBytesWritten();
  void onWriteGaveUp();
  void closeAfterFailure();
  bool waitForDriverToTakeOutput(int budgetMs);
  void setFault(LinkFault fault, const QString& detail = {});
  void showFault(LinkFault fault, const QString& detail);
  std::int64_t nowMs() const { return monotonic_.elapsed(); }

  QSerialPort port_;
  QTimer frameGapTimer_;
  QTimer writeGiveUpTimer_;
  QElapsedTimer monotonic_;
  FrameAssembler assembler_;
  ReceiveHandler onReceive_;
  bool configuring_ = false;
  bool sending_ = false;
  bool failureClosePending_ = false;
  LinkFault pendingFault_ = LinkFault::None;
  QString pendingDetail_;
  LinkFault fault_ = LinkFault::None;  // as last shown in statusText_
  QString faultDetail_;
  QString deviceName_;  // as the user named it, for the status bar and the trace
  QString statusText_;
};

}  // namespace ormik
