/*
 * Keeps the command-line options in one table that serves both the usage text and the parsing, so
 * an option added there appears in both. ParseSimOptions() hands the names to the parser, answers
 * --help, then runs the `take` function of each given option, which checks a value and stores it
 * in SimOptions. Checks that involve several settings come last, when the values are in place. The
 * first error ends the parse with a message for the user.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <functional>

#include "OptionTable.h"
#include "SimNumber.h"

namespace ormik::sim {

namespace {

// Takes an option's value; false when the value is not one the option takes.
using Take = std::function<bool(SimOptions& options, const std::string& value)>;

// One row of the table. A row without `take` is skipped when values are applied, so
// ParseSimOptions() has to handle it by name.
struct OptionSpec {
  const char* name;
  const char* valueName;    // nullptr for a switch
  Take take;                // empty: --help
  const char* description;  // in the usage, its lines separated by '\n'
};

// Builds the `take` for a floating-point setting: `field` says which member to write and `high` is
// the largest value accepted. Both are captured by value, because the returned function outlives
// this call.
Take Number(double ControllerModel::Settings::*field, double high) {
  return [field, high](SimOptions& o, const std::string& v) {
    double x = 0;
    if (!ParseNonNegative(v, x) || x > high) return false;
    o.settings.*field = x;
    return true;
  };
}

// Does the same for a field of Params; a pointer to member is tied to its class, so Number()
// cannot serve both.
Take Param(double ControllerModel::Params::*field, double high) {
  return [field, high](SimOptions& o, const std::string& v) {
    double x = 0;
    if (!ParseNonNegative(v, x) || x > high) return false;
    o.params.*field = x;
    return true;
  };
}

// The range test comes before the cast, since converting a double too large for int is undefined.
// With `high` at 9, "5" passes while "5.5" and "10" fail, and a refused text leaves `target`
// untouched.
bool Whole(const std::string& v, int high, int& target) {
  double x = 0;
  if (!ParseNonNegative(v, x) || x > high || x != static_cast<int>(x)) return false;
  target = static_cast<int>(x);
  return true;
}

// The simulator's options; the parser is built from this table.
const std::vector<OptionSpec>& Options() {
  // Built once, on the first call. Rows are listed in the usage and applied in this order,
  // whatever the order on the command line. The short lambdas store the value first and then
  // return whether it is acceptable, so an empty path is refused after it is stored.
  static const std::vector<OptionSpec> options = {
      {"link", "PATH",
       [](SimOptions& o, const std::string& v) { return o.linkPath = v, !v.empty(); },
       "создать псевдотерминал и ссылку на него PATH\n"
       "(без --link и --device печатается имя терминала)"},
      {"device", "DEVICE",
       [](SimOptions& o, const std::string& v) { return o.device = v, !v.empty(); },
       "отвечать на настоящем последовательном порту (4800 8N1)"},
      {"address", "N",
       [](SimOptions& o, const std::string& v) { return Whole(v, 9, o.settings.address); },
       "адрес, на который отвечать (по умолчанию 0)"},
      {"dose", "KG", Param(&ControllerModel::Params::doseKg, 999.99), "Доза (по умолчанию 100)"},
      {"residual", "KG", Param(&ControllerModel::Params::residualKg, 999.99),
       "Остаток (по умолчанию 1.5)"},
      {"limit", "KG",
       [](SimOptions& o, const std::string& v) { return Whole(v, 9999999, o.params.limitKg); },
       "Предел: остановка, когда сумма его достигнет (по умолчанию 0,\n"
       "без предела)"},
      {"fill-rate", "KG/S", Number(&ControllerModel::Settings::fillRateKgPerS, 1e6),
       "поток на входе (по умолчанию 20)"},
      {"empty-rate", "KG/S", Number(&ControllerModel::Settings::emptyRateKgPerS, 1e6),
       "поток на выходе (по умолчанию 40)"},
      {"settle-ms", "MS",
       [](SimOptions& o, const std::string& v) { return Whole(v, 600000, o.settings.settleMs); },
       "успокоение перед открытием выпуска (по умолчанию 500)"},
      {"do", "COMMAND",
       [](SimOptions& o, const std::string& v) { return o.commands.push_back(v), true; },
       "выполнить команду при пуске (можно несколько раз),\n"
       "например --do 'split 16'"},
      {"verbose", nullptr, [](SimOptions& o, const std::string&) { return o.verbose = true; },
       "писать каждый запрос и ответ в stderr"},
      {"help", nullptr, nullptr, "эта справка"},
  };
  return options;
}

// The width of the usage's column of options.
constexpr int kUsageLabelWidth = 19;

}  // namespace

std::string SimUsage() {
  std::string usage =
      "Использование: ormik-sim [--link PATH | --device DEVICE] [параметры]\n"
      "Имитатор контроллера весового дозирования на последовательной линии.\n"
      "\n";
  for (const OptionSpec& option : Options()) {
    // Gives "--dose KG" for an option with a value and "--verbose" for a switch.
    const std::string label = std::string("--") + option.name +
                              (option.valueName ? std::string(" ") + option.valueName : "");
    usage += OptionHelp(label, option.description, kUsageLabelWidth);
  }
  return usage +
         "\n"
         "Команды читаются и со стандартного ввода, по одной в строке; 'help' их перечисляет.\n";
}

SimOptionsResult ParseSimOptions(const std::vector<std::string>& args) {
  SimOptionsResult result;
  SimOptions& o = result.options;
  // Marks the result as an error and returns a copy, so that a check can end the parse with a
  // single return statement.
  auto fail = [&result](const std::string& message) {
    result.outcome = SimOptionsResult::Outcome::Error;
    result.message = message;
    return result;
  };
  QCommandLineParser parser;
  std::vector<OptionName> names;
  for (const OptionSpec& entry : Options()) {
    names.push_back({entry.name, entry.valueName ? entry.valueName : ""});
  }
  if (const auto error = ParseOptions(parser, names, args)) return fail(*error);
  // Tested before the arguments and values, so --help still works next to a stray argument or a
  // bad number. An error from ParseOptions() comes first, though.
  if (parser.isSet(QStringLiteral("help"))) {
    result.outcome = SimOptionsResult::Outcome::Help;
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return fail("лишний аргумент «" + parser.positionalArguments().first().toStdString() + "»");
  }
  for (const OptionSpec& entry : Options()) {
    const QString name = QString::fromLatin1(entry.name);
    if (!entry.take || !parser.isSet(name)) continue;
    // Each occurrence in turn: the last one counts, and --do runs them all.
    const QStringList values = entry.valueName ? parser.values(name) : QStringList{QString()};
    for (const QString& value : values) {
      // With "--dose 50 --dose 80" the dose ends up as 80, but a bad value is an error even if a
      // good one follows.
      if (!entry.take(o, value.toStdString())) {
        return fail("недопустимое значение --" + std::string(entry.name) + ": «" +
                    value.toStdString() + "»");
      }
    }
  }
  // ParseNonNegative() lets 0 through, so zero rates are refused here.
  if (o.settings.fillRateKgPerS <= 0 || o.settings.emptyRateKgPerS <= 0)
    return fail("потоки должны быть больше 0");
  // SimApp::Start() looks at the device first and would ignore the link, so giving both is
  // refused.
  if (!o.linkPath.empty() && !o.device.empty()) return fail("--link и --device вместе не задают");
  return result;
}

}  // namespace ormik::sim
