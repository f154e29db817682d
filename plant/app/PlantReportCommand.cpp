/*
 * Makes the plant report without a window: works out the database access, loads the report for the
 * requested days, then writes the files asked for. Each step reports its failure on stderr and
 * ends the command with status 1.
 */
#include "PlantReportCommand.h"

#include <QDate>
#include <cstdio>

#include "PlantReportFiles.h"
#include "PlantReportSource.h"

namespace ormik {

namespace {

// A statement may read a year of a plant.
constexpr int kStatementTimeoutMs = 120000;

// Returns the exit status so that callers can report and leave in one statement.
int Failed(const QString& message) {
  std::fprintf(stderr, "ormik-plant: %s\n", message.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int RunPlantReport(const PlantOptions& options, const PlantReportOptions& report) {
  std::string error;
  const std::optional<PlantDbAccess> access =
      PlantDbAccessOf(options.plantDb, QString::fromStdString(options.plantDbCredentials),
                      kStatementTimeoutMs, error);
  if (!access) return Failed(QStringLiteral("база завода: %1").arg(QString::fromStdString(error)));
  const PlantReportRequest request =
      PlantDaysRequest(QDate(report.from.year, report.from.month, report.from.day),
                       QDate(report.to.year, report.to.month, report.to.day), report.scales);
  QString why;
  const std::optional<PlantReport> loaded = LoadPlantReport(*access, request, nullptr, &why);
  // Nothing is written before the whole report has loaded, so a failed read leaves no file behind.
  if (!loaded) return Failed(why);
  const PlantReportHeading heading = PlantHeadingFor(request.fromMs, request.toMs);
  if (!report.pdfPath.empty() &&
      !WritePlantReportPdf(*loaded, heading, QString::fromStdString(report.pdfPath), &why)) {
    return Failed(why);
  }
  // The PDF comes first and is not removed if the CSV then fails.
  if (!report.csvPath.empty() &&
      !WritePlantReportCsv(*loaded, heading, QString::fromStdString(report.csvPath), &why)) {
    return Failed(why);
  }
  return 0;
}

}  // namespace ormik
