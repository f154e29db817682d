/*
 * Builds CSV lines in UTF-8 from Qt strings, quoting the fields that need it. Neutralising
 * formula-like text is a separate step that the line functions do not take, so callers apply
 * InertCsvText first.
 */
#include "CsvText.h"

namespace ormik {

namespace {

bool NeedsQuotes(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == ';' || u == '"' || u == '\n' || u == '\r') return true;
  }
  return false;
}

}  // namespace

QString CsvField(const QString& text) {
  if (!NeedsQuotes(text)) return text;
  QString escaped = text;
  // Inner quotes are doubled before the outer pair is added, or the outer ones would double too:
  // a"b becomes "a""b".
  escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString InertCsvText(const QString& text) {
  if (text.isEmpty()) return text;
  const char16_t first = text.front().unicode();
  // A text such as -5 also gets the apostrophe, so numbers should not pass through here.
  const bool formula = first == '=' || first == '+' || first == '-' || first == '@' ||
                       first == '\t' || first == '\r';
  return formula ? QLatin1Char('\'') + text : text;
}

QByteArray CsvLine(const QStringList& fields) {
  QByteArray line;
  AppendCsvLine(line, fields);
  return line;
}

void AppendCsvLine(QByteArray& out, const QStringList& fields) {
  for (int i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ';';
    out += (NeedsQuotes(fields[i]) ? CsvField(fields[i]) : fields[i]).toUtf8();
  }
  out += "\r\n";
}

QString DecimalComma(double value, int decimals) {
  // QString::number ignores the process locale: always a point, replaced here.
  return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace ormik
