#pragma once

#include <QByteArray>
#include <QString>

#include "PlantReport.h"
#include "PlantReportLines.h"

namespace ormik {

// The plant report's CSV for a Russian Excel: its tables one after the other, each with
// its title and header, an empty line between them (UTF-8 with a BOM, ";", decimal comma).
QByteArray PlantReportCsv(const PlantReport& report, const PlantReportHeading& heading);

// Writes the report's file whole or not at all; the reason in `error` when it cannot.
bool WritePlantReportCsv(const PlantReport& report, const PlantReportHeading& heading,
                         const QString& path, QString* error);
bool WritePlantReportPdf(const PlantReport& report, const PlantReportHeading& heading,
                         const QString& path, QString* error);

// The report's heading for the period [fromMs, toMs) of whole days, made now.
PlantReportHeading PlantHeadingFor(qint64 fromMs, qint64 toMs);

// "01.12.2026 — 31.12.2026" for a period of whole local days [fromMs, toMs), as the
// reader's clock reads it.
QString PlantPeriodText(qint64 fromMs, qint64 toMs);

}  // namespace ormik
