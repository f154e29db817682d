// ormik-console: the operator console of the weighing and dosing controller.
#include <QApplication>
#include <cstdio>

#include "CommandLine.h"
#include "ConsoleProgram.h"
#include "ExportCommand.h"

int main(int argc, char* argv[]) {
  // Parsed before Qt starts, so that --help and usage errors need no display.
  const auto parsed = ormik::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Help) {
    std::fputs(ormik::ConsoleUsage().c_str(), stdout);
    return 0;
  }
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Error) {
    std::fprintf(stderr, "ormik-console: %s\n\n%s", parsed.message.c_str(),
                 ormik::ConsoleUsage().c_str());
    return 2;
  }
  // Names the data folder that keeps the journals, whatever the executable is called.
  QCoreApplication::setApplicationName(QStringLiteral("ormik-console"));
  if (parsed.outcome == ormik::CommandLineResult::Outcome::Export) {
    QCoreApplication app(argc, argv);  // no display needed
    return ormik::RunExport(parsed.options, parsed.exportOptions);
  }

  QApplication app(argc, argv);
  ormik::ConsoleProgram program(parsed.options);
  program.Show();
  return app.exec();
}
