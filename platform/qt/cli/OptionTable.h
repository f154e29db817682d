#pragma once

#include <QCommandLineParser>
#include <optional>
#include <string>
#include <vector>

namespace ormik {

// One option of a program's command line: its long name (after "--") and the name of its
// value in the usage (empty for a switch).
struct OptionName {
  std::string name;
  std::string valueName;
};

// Parses `args` (without the program's name) with `parser` over `options`; "help" also
// answers to -h. Returns what was wrong, in Russian, or nothing when the arguments parsed.
std::optional<std::string> ParseOptions(QCommandLineParser& parser,
                                        const std::vector<OptionName>& options,
                                        const std::vector<std::string>& args);

// QCommandLineParser's own complaint, said in Russian.
std::string OptionParserError(const QCommandLineParser& parser);

// One option's lines in a usage text: "  --name VALUE" padded to `labelWidth`, then the first
// line of `description`; a label too wide stands alone and the description follows. The
// description's further lines ('\n' between them) are indented under the first.
std::string OptionHelp(const std::string& label, const std::string& description, int labelWidth);

}  // namespace ormik
