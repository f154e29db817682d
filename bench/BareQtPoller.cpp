// The least Qt Widgets program that does the console's steady job, the floor the console
// is measured against: a maximised window with a weight label and a clock; a 100 ms
// precise timer writes the weight request to the serial port; received bytes are framed
// by 25 ms of line silence and each framed reply is shown in the label.
//
//   ormik-bare-qt DEVICE

#include <QApplication>
#include <QLabel>
#include <QSerialPort>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "SerialPort.h"

namespace {

constexpr int kTickMs = 100;
constexpr char kWeightRequest[] = "T0W";

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: ormik-bare-qt DEVICE\n", stderr);
    return 2;
  }

  QSerialPort port;
  port.setPortName(QString::fromLocal8Bit(argv[1]));
  port.setBaudRate(4800);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
  if (!port.open(QIODevice::ReadWrite)) {
    std::fprintf(stderr, "ormik-bare-qt: cannot open %s: %s\n", argv[1],
                 qPrintable(port.errorString()));
    return 1;
  }

  QWidget window;
  auto* weight = new QLabel(QStringLiteral("0,000"));
  auto* clock = new QLabel(QStringLiteral("00:00:00"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(weight);
  layout->addWidget(clock);

  QByteArray reply;
  QTimer frameGap;
  frameGap.setSingleShot(true);
  frameGap.setTimerType(Qt::PreciseTimer);
  frameGap.setInterval(ormik::kDefaultFrameGapMs);
  QObject::connect(&port, &QSerialPort::readyRead, &port, [&] {
    reply += port.readAll();
    frameGap.start();
  });
  QObject::connect(&frameGap, &QTimer::timeout, weight, [&] {
    weight->setText(QString::fromLatin1(reply));
    reply.clear();
  });

  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(kTickMs);
  QObject::connect(&tick, &QTimer::timeout, &port, [&] {
    port.write(kWeightRequest, sizeof kWeightRequest - 1);
    clock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
  });
  tick.start();
  window.showMaximized();
  return app.exec();
}
