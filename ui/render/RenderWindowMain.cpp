// Renders the console window as it looks right after start to a PNG, without a display:
//   QT_QPA_PLATFORM=offscreen ormik_render_window window.png [--restored] [--alarm CODE]
// The window is shown maximised unless --restored asks for its restored size; --alarm
// raises an alarm first, to show the banner in its place.

#include <QApplication>
#include <QStringList>
#include <QTextStream>
#include <algorithm>

#include "MainWindow.h"
#include "QtBeeper.h"
#include "QtErrorReport.h"
#include "WghtMain.h"

namespace {

// Nothing is sent before the first tick, and the picture is taken before it.
class UnconnectedPort : public ormik::SerialPort {
 public:
  void OpenPort() override {}
  bool SendBytes(const std::uint8_t*, std::size_t) override { return false; }
  void ClosePort() override {}
  void SetOnReceiveData(ReceiveHandler) override {}
};

class StartClock : public ormik::Clock {
 public:
  ormik::DateTime Now() override { return 0.0; }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments().mid(1);
  const bool restored = args.removeAll(QStringLiteral("--restored")) > 0;
  int alarm = -1;
  if (const qsizetype at = args.indexOf(QStringLiteral("--alarm")); at >= 0) {
    bool ok = false;
    alarm = at + 1 < args.size() ? args.at(at + 1).toInt(&ok) : -1;
    if (!ok || alarm < 0 || alarm > 255) alarm = -2;
    args.remove(at, std::min<qsizetype>(2, args.size() - at));
  }
  if (args.size() != 1 || alarm == -2) {
    QTextStream(stderr) << "usage: ormik_render_window OUTPUT.png [--restored] [--alarm CODE]\n";
    return 2;
  }

  ormik::MainWindow window;
  UnconnectedPort port;
  StartClock clock;
  ormik::QtBeeper beeper;
  ormik::QtErrorReport errors(&window);
  ormik::TFrmMainWght console(window.elements(), port, clock, beeper, errors);
  window.bindConsole(console);
  if (alarm >= 0) console.AvarWarning(static_cast<std::uint8_t>(alarm));

  if (restored) {
    window.showNormal();
  } else {
    window.show();
  }
  for (int i = 0; i < 3; ++i) QApplication::processEvents();

  if (!window.grab().save(args.front(), "PNG")) {
    QTextStream(stderr) << "cannot write " << args.front() << "\n";
    return 1;
  }
  QTextStream(stdout) << "wrote " << args.front() << " (" << window.width() << " x "
                      << window.height() << ")\n";
  return 0;
}
