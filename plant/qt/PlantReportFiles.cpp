/*
 * Renders a finished PlantReport as CSV bytes or a PDF file and words its period and heading. Both
 * writers take the same report and heading; the CSV is built whole in memory before it is written,
 * and the PDF goes through PlantReportLines and WritePaperPdf.
 */
#include "PlantReportFiles.h"

#include <QDateTime>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

#include "CsvText.h"
#include "PaperPrinter.h"

namespace ormik {

QByteArray PlantReportCsv(const PlantReport& report, const PlantReportHeading& heading) {
  QByteArray out(kCsvBom);
  bool first = true;
  for (const CsvTable& table : PlantReportTables(report, heading)) {
    if (!first) AppendCsvLine(out, {});
    first = false;
    AppendCsvLine(out, {QString::fromStdString(table.title)});
    QStringList header;
    for (const std::string& name : table.header) header << QString::fromStdString(name);
    AppendCsvLine(out, header);
    for (const std::vector<std::string>& row : table.rows) {
      QStringList fields;
      for (std::size_t c = 0; c < row.size(); ++c) {
        const QString text = QString::fromStdString(row[c]);
        // Only the columns a table lists in outsideColumns, counted from 0, go through
        // InertCsvText; the other cells are written with their text as it is.
        const bool outside = std::find(table.outsideColumns.begin(), table.outsideColumns.end(),
                                       c) != table.outsideColumns.end();
        fields << (outside ? InertCsvText(text) : text);
      }
      AppendCsvLine(out, fields);
    }
  }
  return out;
}

bool WritePlantReportCsv(const PlantReport& report, const PlantReportHeading& heading,
                         const QString& path, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // left intact.
    if (error) *error = QStringLiteral("файл %1 не создаётся: %2").arg(path, file.errorString());
    return false;
  }
  const QByteArray csv = PlantReportCsv(report, heading);
  // QSaveFile writes to a temporary file, and commit() puts it in place of `path`. After a short
  // write commit() is not reached, and an existing file keeps its old content.
  if (file.write(csv) != csv.size() || !file.commit()) {
    if (error) *error = QStringLiteral("файл %1 не записан: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

bool WritePlantReportPdf(const PlantReport& report, const PlantReportHeading& heading,
                         const QString& path, QString* error) {
  return WritePaperPdf(PlantReportLines(report, heading), path, error);
}

PlantReportHeading PlantHeadingFor(qint64 fromMs, qint64 toMs) {
  return {PlantPeriodText(fromMs, toMs).toStdString(),
          QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")).toStdString()};
}

// Days are read in the local time zone. With toMs at midnight of 1 January, toMs - 1 falls on 31
// December; a period of one day gives the same date twice and is written once.
QString PlantPeriodText(qint64 fromMs, qint64 toMs) {
  const QDate first = QDateTime::fromMSecsSinceEpoch(fromMs).date();
  // The period ends before the last day's midnight: that day is the last one in it.
  const QDate last = QDateTime::fromMSecsSinceEpoch(toMs - 1).date();
  const QString format = QStringLiteral("dd.MM.yyyy");
  return first == last
             ? first.toString(format)
             : QStringLiteral("%1 — %2").arg(first.toString(format), last.toString(format));
}

}  // namespace ormik
