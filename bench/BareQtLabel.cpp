// The least a Qt Widgets window can cost: one label whose text a 100 ms timer replaces
// with the time of day. The console is measured against this program.

#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QLabel label;
  label.setMinimumWidth(200);
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(100);
  QObject::connect(&timer, &QTimer::timeout, &label, [&label] {
    label.setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")));
  });
  timer.start();
  label.showMaximized();
  return app.exec();
}
