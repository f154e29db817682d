/*
 * Reports a refused start on stderr and, for someone who sees only the screen, in a message box
 * too. RefuseStart asks OnlyTheScreenIsRead before it creates a QApplication, since creating one
 * with no display to connect to would abort the program.
 */
#include "StartRefusal.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "CommandLine.h"
#include "QtTranslations.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ormik {

namespace {

constexpr int kUsageErrorStatus = 2;

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) != 0;
#endif
}

bool DisplayGiven() {
#ifdef _WIN32
  return true;  // a program of the GUI subsystem always has the desktop
#else
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

}  // namespace

bool OnlyTheScreenIsRead(bool stderrIsTerminal, const QByteArray& platform, bool displayGiven) {
  if (stderrIsTerminal || !displayGiven) return false;
  // QT_QPA_PLATFORM may carry options after the name, as in "offscreen:...", hence the prefix
  // test. An unset variable gives an empty name, which counts as a real screen.
  const QByteArray name = platform.trimmed().toLower();
  return !name.startsWith("offscreen") && !name.startsWith("minimal");
}

int RefuseStart(const std::string& message, int argc, char* argv[]) {
  // The error first, where the eye is; the usage is one --help away.
  std::fprintf(stderr, "ormik-console: %s\n%s\n", message.c_str(), UsageHint().c_str());
  if (!OnlyTheScreenIsRead(StderrIsTerminal(), qgetenv("QT_QPA_PLATFORM"), DisplayGiven())) {
    return kUsageErrorStatus;
  }
  QApplication app(argc, argv);
  // Installed before the box is built, so that its standard button can be shown in Russian.
  InstallRussianQtTranslations();
  ShowStartRefusal(message);
  return kUsageErrorStatus;
}

// exec() runs its own event loop, so the application's need not be running, but a QApplication
// must exist.
void ShowStartRefusal(const std::string& message) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("ОРМИК"),
                  QStringLiteral("Консоль не запущена: %1").arg(QString::fromStdString(message)),
                  QMessageBox::Ok);
  box.setInformativeText(QString::fromStdString(UsageHint()));
  box.exec();
}

}  // namespace ormik
