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

// A text from outside the program (an order's product, lot, customer) as a field a
// spreadsheet shows and never runs: one starting like a formula ("=", "+", "-", "@", a tab)
// gets an apostrophe in front, which Excel takes as "text" and does not show.
QString InertCsvText(const QString& text);

// One line of fields, with its line end.
QByteArray CsvLine(const QStringList& fields);
void AppendCsvLine(QByteArray& out, const QStringList& fields);

// A number with a fixed count of decimals and a decimal comma, in every locale.
QString DecimalComma(double value, int decimals);

}  // namespace ormik
