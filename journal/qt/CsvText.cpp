#include "CsvText.h"

namespace ormik {

QString CsvField(const QString& text) {
  const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
                     text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
  if (!quote) return text;
  QString escaped = text;
  escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QByteArray CsvLine(const QStringList& fields) {
  QString line;
  for (int i = 0; i < fields.size(); ++i) {
    if (i > 0) line += QLatin1Char(';');
    line += CsvField(fields[i]);
  }
  line += QLatin1String("\r\n");
  return line.toUtf8();
}

QString DecimalComma(double value, int decimals) {
  // QString::number ignores the process locale: always a point, replaced here.
  return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace ormik
