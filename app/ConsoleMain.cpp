#include "ConsoleMain.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <cstdio>

#include "ConsoleApplication.h"
#include "ExportCommand.h"
#include "IgnoredSettings.h"
#include "LongWorkPool.h"
#include "OrderReportCommand.h"
#include "QtTranslations.h"
#include "QuitOnTerminationSignals.h"
#include "ReportCommand.h"
#include "SettingsFiles.h"
#include "SettingsUnderRoles.h"
#include "SoftwareService.h"
#include "StartRefusal.h"
#include "TicketCommand.h"
#include "VerifyCommand.h"

namespace ormik {

namespace {

// Long work is cut off after this at the program's end.
constexpr int kLongWorkExitWaitMs = 3000;

void ClearSetupEnvironment() {
  for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
    if (TunesTheSetup(name.toStdString())) qunsetenv(name.toLocal8Bit().constData());
  }
}

}  // namespace

int ConsoleMain(int argc, char* argv[], const ConsoleSite& site) {
  // Read before Qt starts, so that --help, --version and usage errors need no display.
  const std::optional<Role> setupRoleMissing = site.roles.MissingFor(Action::ChangeSettings);
  std::vector<std::string> warnings;
  const auto settings = setupRoleMissing
                            ? ReadSettingsUnderRoles(site.systemSettingsFile, &warnings)
                            : ReadSettingsFiles(&warnings);
  if (setupRoleMissing) ClearSetupEnvironment();
  const auto parsed =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), settings, setupRoleMissing);
  if (parsed.outcome == CommandLineResult::Outcome::Help) {
    std::fputs(ConsoleUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == CommandLineResult::Outcome::Version) {
    // The version, then the sums of the program's files as sha256sum writes them.
    SoftwareIdentity software = ProgramFiles();
    HashFiles(software);
    std::printf("%s\n%s\n%s", VersionText().c_str(), software.Line().c_str(),
                software.SumLines().c_str());
    for (const SoftwareFile& file : software.files) {
      if (file.sha256.empty()) {
        std::fprintf(stderr, "%s: %s\n", file.name.c_str(), file.problem.c_str());
      }
    }
    return 0;
  }
  if (parsed.outcome == CommandLineResult::Outcome::Error) {
    return RefuseStart(parsed.message, argc, argv);
  }
  // Names the data folder that keeps the journals, whatever the executable is called.
  QCoreApplication::setApplicationName(QStringLiteral("ormik-console"));
  if (parsed.outcome == CommandLineResult::Outcome::Export) {
    QCoreApplication app(argc, argv);  // no display needed
    return RunExport(parsed.options, parsed.exportOptions);
  }
  if (parsed.outcome == CommandLineResult::Outcome::Verify) {
    QCoreApplication app(argc, argv);  // no display needed
    return RunVerify(parsed.options, parsed.verifyOptions);
  }
  if (parsed.outcome == CommandLineResult::Outcome::Report) {
    ChooseReportPlatform();
    QGuiApplication app(argc, argv);  // QPdfWriter draws text: fonts need the GUI part
    return RunReport(parsed.options, parsed.reportOptions);
  }
  if (parsed.outcome == CommandLineResult::Outcome::Ticket) {
    ChooseReportPlatform();
    QGuiApplication app(argc, argv);
    return RunTicket(parsed.options, parsed.ticketOptions);
  }
  if (parsed.outcome == CommandLineResult::Outcome::OrderReport) {
    ChooseReportPlatform();
    QGuiApplication app(argc, argv);
    return RunOrderReport(parsed.options, parsed.orderReportOptions);
  }
  warnings.insert(warnings.end(), parsed.warnings.begin(), parsed.warnings.end());
  const IgnoredSettings ignored(warnings);

  QApplication app(argc, argv);
  QString noTranslation;
  if (!InstallRussianQtTranslations(&noTranslation)) {
    std::fprintf(stderr, "ormik-console: %s\n", noTranslation.toLocal8Bit().constData());
  }
  ConsoleApplication program(parsed.options, site.roles);
  const QuitOnTerminationSignals quitOnSignals;
  program.Show();
  ignored.ShowOver(program.window());
  const int code = app.exec();
  // Long work still reading the journal (a totals line, an export) ends before the
  // program's statics and its SQL driver go: a read cut off then would crash the exit.
  LongWorkPool().waitForDone(kLongWorkExitWaitMs);
  return code;
}

}  // namespace ormik
