// ormik-plant: the plant overview for the shift master's PC, and the plant report.
#include <QApplication>
#include <cstdio>

#include "IgnoredSettings.h"
#include "LongWorkPool.h"
#include "PlantApplication.h"
#include "PlantCommandLine.h"
#include "PlantReportCommand.h"
#include "QtTranslations.h"
#include "QuitOnTerminationSignals.h"
#include "ReportCommand.h"
#include "SettingsFiles.h"

namespace {

// Long work (a report, a journal's copy) is cut off after this at the program's end.
constexpr int kLongWorkExitWaitMs = 3000;

}  // namespace

int main(int argc, char* argv[]) {
  // Read before Qt starts, so that --help, --version and usage errors need no display.
  std::vector<std::string> warnings;
  const auto settings = ormik::ReadSettingsFiles(&warnings, "ormik-plant");
  const auto parsed =
      ormik::ParsePlantCommandLine(std::vector<std::string>(argv + 1, argv + argc), settings);
  using Outcome = ormik::PlantCommandLineResult::Outcome;
  if (parsed.outcome == Outcome::Help) {
    std::fputs(ormik::PlantUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == Outcome::Version) {
    std::printf("%s\n", ormik::PlantVersionText().c_str());
    return 0;
  }
  if (parsed.outcome == Outcome::Error) {
    std::fprintf(stderr, "ormik-plant: %s\n%s\n", parsed.message.c_str(),
                 ormik::PlantUsageHint().c_str());
    return 2;
  }
  QCoreApplication::setApplicationName(QStringLiteral("ormik-plant"));
  warnings.insert(warnings.end(), parsed.warnings.begin(), parsed.warnings.end());
  const ormik::IgnoredSettings ignored(warnings);
  if (parsed.outcome == Outcome::Report) {
    ormik::ChooseReportPlatform();
    QGuiApplication app(argc, argv);  // QPdfWriter draws text: fonts need the GUI part
    return ormik::RunPlantReport(parsed.options, parsed.report);
  }

  QApplication app(argc, argv);
  QString noTranslation;
  if (!ormik::InstallRussianQtTranslations(&noTranslation)) {
    std::fprintf(stderr, "ormik-plant: %s\n", noTranslation.toLocal8Bit().constData());
  }
  ormik::PlantApplication::Settings run;
  run.mqttUrl = parsed.options.mqttUrl;
  run.mqttCa = parsed.options.mqttCa;
  run.mqttCredentials = QString::fromStdString(parsed.options.mqttCredentials);
  run.plantDb = parsed.options.plantDb;
  run.plantDbCredentials = QString::fromStdString(parsed.options.plantDbCredentials);
  int code = 0;
  {
    ormik::PlantApplication program(run);
    const ormik::QuitOnTerminationSignals quitOnSignals;
    program.Show();
    ignored.ShowOver(program.window());
    code = app.exec();
  }
  // Long work still under way (a report, a journal's copy) ends before the program's
  // statics and its SQL driver go.
  ormik::LongWorkPool().waitForDone(kLongWorkExitWaitMs);
  return code;
}
