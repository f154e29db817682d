// Renders the console window to a PNG without a display (run with QT_QPA_PLATFORM=offscreen).
// By default it draws the window as it looks right after start; with --port it first runs
// the console on that serial device (say, the simulator's link) and draws what it shows.

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>
#include <memory>

#include "AlarmListPanel.h"
#include "ConsoleApplication.h"
#include "ConsoleProgram.h"
#include "QtSerialLink.h"
#include "SideArea.h"
#include "SideAreaPlacement.h"

namespace {

// Nothing is sent before the first tick, and the start picture is taken before it.
class UnconnectedPort : public ormik::SerialPort {
 public:
  // Both the opening and the closing do nothing, and the receive handler is dropped, so no bytes
  // can ever reach the console from this port.
  void OpenPort() override {}
  bool SendBytes(const std::uint8_t*, std::size_t) override { return false; }
  void ClosePort() override {}
  void SetOnReceiveData(ReceiveHandler) override {}
};

// A shift's alarms for the pictures: alarm 5 came and went unacknowledged, alarm 8 (no
// reply) stands since a minute ago; with `acknowledged`, the operator has acknowledged.
void ShowSomeAlarms(ormik::ConsoleProgram& program, bool acknowledged) {
  const QDateTime now = QDateTime::currentDateTime();
  // Turns an age in seconds into a day count with the time of day as its fraction. Day 0 is 30
  // December 1899, so 1 January 1900 at 18:00 gives 2.75: two whole days plus 64800000 / 86400000.
  // Both parts come from the same local QDateTime, so an age that reaches back past midnight also
  // lowers the day.
  const auto at = [&now](int secondsAgo) {
    const QDateTime t = now.addSecs(-secondsAgo);
    return static_cast<ormik::DateTime>(QDate(1899, 12, 30).daysTo(t.date())) +
           t.time().msecsSinceStartOfDay() / 86400000.0;
  };
  // Puts an event straight on the alarm board with a time of its own choosing, which lets the
  // pictures show alarms older than the run.
  const auto report = [&program](ormik::ConsoleEventKind kind, int code, const char* text,
                                 ormik::DateTime when) {
    ormik::ConsoleEvent event;
    event.kind = kind;
    event.code = static_cast<std::uint8_t>(code);
    event.text = text;
    event.at = when;
    program.alarms().Report(event);
  };
  // Reported oldest first: alarm 5 fourteen minutes ago, an accepted reply 50 seconds later, then
  // alarm 8 with no reply after it, so it still stands.
  report(ormik::ConsoleEventKind::AlarmRaised, 5, "Просып ВЫПУСКНАЯ заслонки", at(840));
  report(ormik::ConsoleEventKind::ReplyAccepted, 0, "", at(790));
  report(ormik::ConsoleEventKind::AlarmRaised, 8, "ОШИБКА при ПРИЕМЕ", at(65));
  // Comes after all the reports, so that both alarms are already on the board when it is
  // acknowledged.
  if (acknowledged) program.alarms().AcknowledgeAll();
  // The reports above reach only the board; this call gives the console the same code 8, so the
  // form and the list speak of one alarm.
  program.console().AvarWarning(8);
}

// Draws `window` into `output` after `afterMs` of the event loop; 1 when it cannot be written.
int GrabAfter(QWidget& window, const QString& output, int afterMs,
              const std::function<QWidget*()>& shown = {},
              const std::function<void()>& before = {}) {
  // The timer's lambda writes to this local by reference. That holds because exec() below does not
  // return until the lambda has called quit(), so the locals and both callbacks are still alive
  // when it runs.
  int status = 0;
  QTimer::singleShot(afterMs, &window, [&] {
    // Runs before the widget is chosen and may itself process events, so the picture shows the
    // state it leaves behind.
    if (before) before();
    // A missing callback, or one that returns null, falls back to the main window.
    QWidget* drawn = shown && shown() ? shown() : &window;
    if (drawn->grab().save(output, "PNG")) {
      qInfo("wrote %s (%d x %d)", qPrintable(output), drawn->width(), drawn->height());
    } else {
      qCritical("cannot write %s", qPrintable(output));
      status = 1;
    }
    // Reached after a failed save too; without it exec() would keep the tool running with no
    // window to close.
    QApplication::quit();
  });
  QApplication::exec();
  return status;
}

// Gives exit code 2 for bad arguments, apart from the 1 that GrabAfter returns for a picture it
// could not write.
int fail(const QString& message) {
  qCritical("%s", qPrintable(message));
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Draws the console window into a PNG file."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("the PNG file to write"));
  const QCommandLineOption restoredOption(QStringLiteral("restored"),
                                          QStringLiteral("restored size instead of maximised"));
  const QCommandLineOption alarmOption(QStringLiteral("alarm"),
                                       QStringLiteral("raise alarm CODE before drawing"),
                                       QStringLiteral("CODE"));
  const QCommandLineOption portOption(QStringLiteral("port"),
                                      QStringLiteral("run the console on DEVICE first"),
                                      QStringLiteral("DEVICE"));
  const QCommandLineOption runOption(QStringLiteral("run-ms"),
                                     QStringLiteral("how long to run on --port (default 3000)"),
                                     QStringLiteral("MS"), QStringLiteral("3000"));
  const QCommandLineOption journalOption(
      QStringLiteral("journal"),
      QStringLiteral("show the trend and the journal of FILE beside the form"),
      QStringLiteral("FILE"));
  const QCommandLineOption spanOption(QStringLiteral("trend-minutes"),
                                      QStringLiteral("the trend's span: 10, 60 or 480"),
                                      QStringLiteral("MIN"), QStringLiteral("10"));
  const QCommandLineOption alarmsOption(
      QStringLiteral("alarms"),
      QStringLiteral("fill the alarm list: 'open' (unacknowledged) or 'acknowledged'; "
                     "'live' shows only what the console raises itself"),
      QStringLiteral("STATE"));
  const QCommandLineOption ownWindowOption(
      QStringLiteral("own-window"),
      QStringLiteral("draw the side area's own window (F2) of a restored window"));
  const QCommandLineOption tabOption(
      QStringLiteral("tab"), QStringLiteral("the journal's tab to show: 0, 1 or 2 (default 0)"),
      QStringLiteral("INDEX"), QStringLiteral("0"));
  const QCommandLineOption recordOption(
      QStringLiteral("record"),
      QStringLiteral("run the whole program on --port, keeping its journal in FILE, and draw "
                     "its window after --run-ms (the trend and the tabs show that run)"),
      QStringLiteral("FILE"));
  parser.addOptions({restoredOption, alarmOption, portOption, runOption, journalOption, spanOption,
                     alarmsOption, ownWindowOption, tabOption, recordOption});
  // Handles --help and unknown options by ending the process itself, so the checks below see only
  // options declared above.
  parser.process(app);

  if (parser.positionalArguments().size() != 1) return fail(parser.helpText());
  const QString output = parser.positionalArguments().front();
  bool ok = true;
  // Without --alarm, `ok` keeps its initial true and the code is -1, which the later `alarm >= 0`
  // test takes as no alarm.
  const int alarm = parser.isSet(alarmOption) ? parser.value(alarmOption).toInt(&ok) : -1;
  if (!ok || alarm > 255) return fail(QStringLiteral("--alarm takes a code from 0 to 255"));
  const int runMs = parser.value(runOption).toInt(&ok);
  if (!ok || runMs < 0) return fail(QStringLiteral("--run-ms takes a number of milliseconds"));

  // A path of its own: it builds the whole application in place of the bare program and returns
  // from here, so the options for the form, the side area and the sample alarms are not consulted.
  if (parser.isSet(recordOption)) {
    if (!parser.isSet(portOption)) return fail(QStringLiteral("--record needs --port"));
    ormik::ConsoleOptions options;
    options.port = parser.value(portOption).toStdString();
    options.keepJournal = true;
    options.journalPath = parser.value(recordOption).toStdString();
    ormik::ConsoleApplication whole(options);
    whole.Show();
    // The side area may be absent, in which case the span is left alone and the window is still
    // drawn.
    if (ormik::SideArea* side = whole.views().sideArea()) {
      side->trend().setSpanMinutes(parser.value(spanOption).toInt());
    }
    return GrabAfter(whole.window(), output, runMs);
  }

  // The link and the unconnected port are declared before the program, which is given one of them
  // by reference. Locals are destroyed in reverse order, so the port outlives the program; keep
  // this order.
  std::unique_ptr<ormik::QtSerialLink> link;
  UnconnectedPort unconnected;
  std::unique_ptr<ormik::ConsoleProgram> program;
  if (parser.isSet(portOption)) {
    link = std::make_unique<ormik::QtSerialLink>(parser.value(portOption));
    program = std::make_unique<ormik::ConsoleProgram>(*link);
  } else {
    program = std::make_unique<ormik::ConsoleProgram>(unconnected);
  }
  ormik::MainWindow& window = program->window();
  if (alarm >= 0) program->console().AvarWarning(static_cast<std::uint8_t>(alarm));
  ormik::SideAreaPlacement* placement = nullptr;
  ormik::SideArea* side = nullptr;
  if (parser.isSet(journalOption)) {
    side = new ormik::SideArea(parser.value(journalOption), &window);
    side->trend().setSpanMinutes(parser.value(spanOption).toInt());
    side->journal().tabs().setCurrentIndex(parser.value(tabOption).toInt());
    // The alarm list lives inside the side area, so --alarms takes effect only together with
    // --journal.
    if (parser.isSet(alarmsOption)) {
      auto* list = new ormik::AlarmListPanel(program->alarms(), side);
      side->setAlarmList(list);
      // Any state but 'live' gets the prepared alarms, and any but 'acknowledged' leaves them
      // open.
      if (parser.value(alarmsOption) != QLatin1String("live")) {
        ShowSomeAlarms(*program, parser.value(alarmsOption) == QLatin1String("acknowledged"));
      } else {
        // In the live case alarms arrive while the event loop runs, so the list has to be told of
        // each change.
        program->alarms().onChanged = [list] { list->boardChanged(); };
      }
      // Shows what the board already holds: the prepared alarms were reported with no change
      // handler set here.
      list->refresh();
    }
    placement = new ormik::SideAreaPlacement(window, *side);
  }
  // Needs a placement, which exists only with --journal; the two lambdas below rely on this before
  // they use the pointer.
  const bool ownWindow = parser.isSet(ownWindowOption) && placement;

  if (parser.isSet(restoredOption) || ownWindow) {
    window.showNormal();
  } else {
    window.show();
  }
  if (parser.isSet(portOption)) program->StartPolling();
  // A zero timer fires once GrabAfter starts the event loop, so the side area's window opens after
  // the main window has been shown.
  if (ownWindow) QTimer::singleShot(0, &window, [placement] { placement->openOwnWindow(); });

  // A moment for the window system to apply the window's state and size.
  constexpr int kSettleMs = 200;
  // With a port the wait is the console's running time; without one it is only the settling time.
  // The lambdas may capture locals by reference because GrabAfter blocks until the picture is
  // done.
  return GrabAfter(
      window, output, parser.isSet(portOption) ? runMs : kSettleMs,
      [&]() -> QWidget* { return ownWindow ? placement->ownWindow() : nullptr; },
      [&] {
        // Polling stops first, because the wait below keeps processing events and further polls
        // could change the picture meanwhile.
        program->StopPolling();
        // The trend's history is read on a worker: drawn once it is in.
        QDeadlineTimer deadline(10000);
        // The events must keep running here for the worker's result to be delivered to this
        // thread. After ten seconds the wait is given up and the window is drawn as it is; without
        // a side area there is no wait.
        while (side && !side->settled() && !deadline.hasExpired()) {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
      });
}
