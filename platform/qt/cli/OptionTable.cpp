/*
 * Turns a table of option names into QCommandLineParser options, runs the parser over an argument
 * list and words its failures in Russian. ParseOptions passes a failed parse to OptionParserError,
 * which reads the state the parser keeps from that parse. OptionHelp works apart from both, on
 * plain strings.
 */
#include "OptionTable.h"

#include <QRegularExpression>

namespace ormik {

std::optional<std::string> ParseOptions(QCommandLineParser& parser,
                                        const std::vector<OptionName>& options,
                                        const std::vector<std::string>& args) {
  for (const OptionName& option : options) {
    QStringList names{QString::fromStdString(option.name)};
    if (option.name == "help") names.prepend(QStringLiteral("h"));
    parser.addOption(option.valueName.empty()
                         ? QCommandLineOption(names)
                         : QCommandLineOption(names, {}, QString::fromStdString(option.valueName)));
  }
  // The parser takes the first item for the program's name and skips it; without this placeholder
  // the first real argument would be lost.
  QStringList arguments{QStringLiteral("program")};
  for (const std::string& a : args) arguments << QString::fromStdString(a);
  if (!parser.parse(arguments)) return OptionParserError(parser);
  return std::nullopt;
}

std::string OptionParserError(const QCommandLineParser& parser) {
  if (!parser.unknownOptionNames().isEmpty()) {
    const QString name = parser.unknownOptionNames().first();
    return "неизвестный параметр " + std::string(name.size() == 1 ? "-" : "--") +
           name.toStdString();
  }
  // Qt quotes the option in its message, so "Missing value after '--port'." yields --port, dashes
  // included. Text that matches neither English opening below is returned unchanged.
  static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
  const QString text = parser.errorText();
  const std::string name = quoted.match(text).captured(1).toStdString();
  if (text.startsWith(QLatin1String("Missing value"))) {
    return "у параметра " + name + " нет значения";
  }
  if (text.startsWith(QLatin1String("Unexpected value"))) {
    return "параметр " + name + " не принимает значения";
  }
  return text.toStdString();
}

std::string OptionHelp(const std::string& label, const std::string& description, int labelWidth) {
  constexpr int kIndent = 2;
  const std::string under(static_cast<std::size_t>(kIndent + labelWidth), ' ');
  std::string text(kIndent, ' ');
  text += label;
  // Widths count bytes. With labelWidth 10, a 6-byte label gets 4 spaces, while a 10-byte one
  // already stands alone.
  if (static_cast<int>(label.size()) < labelWidth) {
    text += std::string(static_cast<std::size_t>(labelWidth) - label.size(), ' ');
  } else {
    text += "\n" + under;
  }
  for (const char c : description) {
    text += c;
    if (c == '\n') text += under;
  }
  return text + "\n";
}

}  // namespace ormik
