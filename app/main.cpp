// ormik-console: the operator console of the weighing and dosing controller.
#include <QApplication>
#include <cstdio>

#include "CommandLine.h"
#include "ConsoleApplication.h"
#include "ExportCommand.h"
#include "IgnoredSettings.h"
#include "LongWorkPool.h"
#include "OrderReportCommand.h"
#include "QtTranslations.h"
#include "QuitOnTerminationSignals.h"
#include "ReportCommand.h"
#include "SettingsFiles.h"
#include "SoftwareService.h"
#include "TicketCommand.h"
#include "VerifyCommand.h"

namespace {

// Long work is cut off after this at the program's end.
constexpr int kLongWorkExitWaitMs = 3000;

}  // namespace

int main(int argc, char* argv[]) {
  // Read before Qt starts, so that --help, --version and usage errors need no display.
  std::vector<std::string> warnings;
  const auto settings = ormik::ReadSettingsFiles(&warnings);
  const auto parsed =
      ormik::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), settings);
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Help) {
    std::fputs(ormik::ConsoleUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Version) {
    // The version, then the sums of the program's files as sha256sum writes them.
    ormik::SoftwareIdentity software = ormik::ProgramFiles();
    ormik::HashFiles(software);
    std::printf("%s\n%s\n%s", ormik::VersionText().c_str(), software.Line().c_str(),
                software.SumLines().c_str());
    for (const ormik::SoftwareFile& file : software.files) {
      if (file.sha256.empty()) {
        std::fprintf(stderr, "%s: %s\n", file.name.c_str(), file.problem.c_str());
      }
    }
    return 0;
  }
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Error) {
    // The error first, where the eye is; the usage is one --help away.
    std::fprintf(stderr, "ormik-console: %s\n%s\n", parsed.message.c_str(),
                 ormik::UsageHint().c_str());
    return 2;
  }
  // Names the data folder that keeps the journals, whatever the executable is called.
  QCoreApplication::setApplicationName(QStringLiteral("ormik-console"));
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Export) {
    QCoreApplication app(argc, argv);  // no display needed
    return ormik::RunExport(parsed.options, parsed.exportOptions);
  }
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Verify) {
    QCoreApplication app(argc, argv);  // no display needed
    return ormik::RunVerify(parsed.options, parsed.verifyOptions);
  }
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Report) {
    ormik::ChooseReportPlatform();
    QGuiApplication app(argc, argv);  // QPdfWriter draws text: fonts need the GUI part
    return ormik::RunReport(parsed.options, parsed.reportOptions);
  }
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Ticket) {
    ormik::ChooseReportPlatform();
    QGuiApplication app(argc, argv);
    return ormik::RunTicket(parsed.options, parsed.ticketOptions);
  }
  if (parsed.outcome == ormik::CommandLineResult::Outcome::OrderReport) {
    ormik::ChooseReportPlatform();
    QGuiApplication app(argc, argv);
    return ormik::RunOrderReport(parsed.options, parsed.orderReportOptions);
  }
  warnings.insert(warnings.end(), parsed.warnings.begin(), parsed.warnings.end());
  const ormik::IgnoredSettings ignored(warnings);

  QApplication app(argc, argv);
  QString noTranslation;
  if (!ormik::InstallRussianQtTranslations(&noTranslation)) {
    std::fprintf(stderr, "ormik-console: %s\n", noTranslation.toLocal8Bit().constData());
  }
  ormik::ConsoleApplication program(parsed.options);
  const ormik::QuitOnTerminationSignals quitOnSignals;
  program.Show();
  ignored.ShowOver(program.window());
  const int code = app.exec();
  // Long work still reading the journal (a totals line, an export) ends before the
  // program's statics and its SQL driver go: a read cut off then would crash the exit.
  ormik::LongWorkPool().waitForDone(kLongWorkExitWaitMs);
  return code;
}
