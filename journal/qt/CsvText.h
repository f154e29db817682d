#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ormik {

// CSV as a Russian Excel opens it by double-click: UTF-8 with a byte order mark, ";"
// between fields, a decimal comma, CRLF line ends.
inline constexpr char kCsvBom[] = "\xEF\xBB\xBF";

// The field as it goes into the file: quoted, with its quotes doubled, when it holds a
// ";", a quote or a line break.
QString CsvField(const QString& text);

// One line of fields, with its line end.
QByteArray CsvLine(const QStringList& fields);
void AppendCsvLine(QByteArray& out, const QStringList& fields);

// A number with a fixed count of decimals and a decimal comma, in every locale.
QString DecimalComma(double value, int decimals);

}  // namespace ormik
