#pragma once

#include <QString>

#include "ShiftReport.h"

class QPagedPaintDevice;

namespace ormik {

struct ShiftReportHeading {
  QString scaleName;
  QString period;  // "15.12.2026 08:00 — 15.12.2026 20:00"
  QString madeAt;  // when the report was made
  QString shift = {};  // "Дневная смена", "Ночная смена", "Сутки" or "Период"
};

// Lays the report out on the device's pages (a PDF writer or a printer): the heading (the
// scale, the shift, the operators), where the console did not run, the batches by Доза and
// in total (kg and t), the alarms by code, the operator's actions, the signatures of the
// shift handed over and taken over, and on every page its number and "Не является
// документом для коммерческого учёта". False when the device cannot be painted on.
bool PrintShiftReport(const ShiftReport& report, const ShiftReportHeading& heading,
                      QPagedPaintDevice& device);

// Writes the report as PDF to `path`; the reason in `error` when it cannot.
bool WriteShiftReportPdf(const ShiftReport& report, const ShiftReportHeading& heading,
                         const QString& path, QString* error);

// The local time of a moment as the report shows it ("15.12.2026 08:00").
QString ReportTimeText(qint64 utcMs);

}  // namespace ormik
