#include "SimOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <functional>

#include "SimNumber.h"

namespace ormik::sim {

namespace {

// Takes an option's value; false when the value is not one the option takes.
using Take = std::function<bool(SimOptions& options, const std::string& value)>;

struct OptionSpec {
  const char* name;
  const char* valueName;  // nullptr for a switch
  Take take;
};

Take Number(double ControllerModel::Settings::*field, double high) {
  return [field, high](SimOptions& o, const std::string& v) {
    double x = 0;
    if (!ParseNonNegative(v, x) || x > high) return false;
    o.settings.*field = x;
    return true;
  };
}

Take Param(double ControllerModel::Params::*field, double high) {
  return [field, high](SimOptions& o, const std::string& v) {
    double x = 0;
    if (!ParseNonNegative(v, x) || x > high) return false;
    o.params.*field = x;
    return true;
  };
}

bool Whole(const std::string& v, int high, int& target) {
  double x = 0;
  if (!ParseNonNegative(v, x) || x > high || x != static_cast<int>(x)) return false;
  target = static_cast<int>(x);
  return true;
}

// The simulator's options; the parser is built from this table.
const std::vector<OptionSpec>& Options() {
  static const std::vector<OptionSpec> options = {
      {"link", "PATH",
       [](SimOptions& o, const std::string& v) { return o.linkPath = v, !v.empty(); }},
      {"device", "DEVICE",
       [](SimOptions& o, const std::string& v) { return o.device = v, !v.empty(); }},
      {"address", "N",
       [](SimOptions& o, const std::string& v) { return Whole(v, 9, o.settings.address); }},
      {"dose", "KG", Param(&ControllerModel::Params::doseKg, 999.99)},
      {"residual", "KG", Param(&ControllerModel::Params::residualKg, 999.99)},
      {"limit", "KG",
       [](SimOptions& o, const std::string& v) { return Whole(v, 9999999, o.params.limitKg); }},
      {"fill-rate", "KG/S", Number(&ControllerModel::Settings::fillRateKgPerS, 1e6)},
      {"empty-rate", "KG/S", Number(&ControllerModel::Settings::emptyRateKgPerS, 1e6)},
      {"settle-ms", "MS",
       [](SimOptions& o, const std::string& v) { return Whole(v, 600000, o.settings.settleMs); }},
      {"do", "COMMAND",
       [](SimOptions& o, const std::string& v) { return o.commands.push_back(v), true; }},
      {"verbose", nullptr, [](SimOptions& o, const std::string&) { return o.verbose = true; }},
  };
  return options;
}

std::string ParserError(const QCommandLineParser& parser) {
  if (!parser.unknownOptionNames().isEmpty()) {
    const QString name = parser.unknownOptionNames().first();
    return "неизвестный параметр " + std::string(name.size() == 1 ? "-" : "--") +
           name.toStdString();
  }
  static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
  const QString text = parser.errorText();
  const std::string name = quoted.match(text).captured(1).toStdString();
  if (text.startsWith(QLatin1String("Missing value")))
    return "у параметра " + name + " нет значения";
  if (text.startsWith(QLatin1String("Unexpected value"))) {
    return "параметр " + name + " не принимает значения";
  }
  return text.toStdString();
}

}  // namespace

std::string SimUsage() {
  return "Использование: ormik-sim [--link PATH | --device DEVICE] [параметры]\n"
         "Имитатор контроллера весового дозирования на последовательной линии.\n"
         "\n"
         "  --link PATH        создать псевдотерминал и ссылку на него PATH\n"
         "                     (без --link и --device печатается имя терминала)\n"
         "  --device DEVICE    отвечать на настоящем последовательном порту (4800 8N1)\n"
         "  --address N        адрес, на который отвечать (по умолчанию 0)\n"
         "  --dose KG          Доза (по умолчанию 100)\n"
         "  --residual KG      Остаток (по умолчанию 1.5)\n"
         "  --limit KG         Предел: остановка, когда сумма его достигнет (по умолчанию 0,\n"
         "                     без предела)\n"
         "  --fill-rate KG/S   поток на входе (по умолчанию 20)\n"
         "  --empty-rate KG/S  поток на выходе (по умолчанию 40)\n"
         "  --settle-ms MS     успокоение перед открытием выпуска (по умолчанию 500)\n"
         "  --do COMMAND       выполнить команду при пуске (можно несколько раз),\n"
         "                     например --do 'split 16'\n"
         "  --verbose          писать каждый запрос и ответ в stderr\n"
         "  --help             эта справка\n"
         "\n"
         "Команды читаются и со стандартного ввода, по одной в строке; 'help' их перечисляет.\n";
}

SimOptionsResult ParseSimOptions(const std::vector<std::string>& args) {
  SimOptionsResult result;
  SimOptions& o = result.options;
  auto fail = [&result](const std::string& message) {
    result.outcome = SimOptionsResult::Outcome::Error;
    result.message = message;
    return result;
  };
  QCommandLineParser parser;
  parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
  for (const OptionSpec& spec : Options()) {
    const QString name = QString::fromLatin1(spec.name);
    parser.addOption(spec.valueName
                         ? QCommandLineOption(name, {}, QString::fromLatin1(spec.valueName))
                         : QCommandLineOption(name));
  }
  QStringList arguments{QStringLiteral("ormik-sim")};
  for (const std::string& a : args) arguments << QString::fromStdString(a);
  if (!parser.parse(arguments)) return fail(ParserError(parser));
  if (parser.isSet(QStringLiteral("help"))) {
    result.outcome = SimOptionsResult::Outcome::Help;
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return fail("лишний аргумент «" + parser.positionalArguments().first().toStdString() + "»");
  }
  for (const OptionSpec& spec : Options()) {
    const QString name = QString::fromLatin1(spec.name);
    if (!parser.isSet(name)) continue;
    // Each occurrence in turn: the last one counts, and --do runs them all.
    const QStringList values = spec.valueName ? parser.values(name) : QStringList{QString()};
    for (const QString& value : values) {
      if (!spec.take(o, value.toStdString())) {
        return fail("недопустимое значение --" + std::string(spec.name) + ": «" +
                    value.toStdString() + "»");
      }
    }
  }
  if (o.settings.fillRateKgPerS <= 0 || o.settings.emptyRateKgPerS <= 0)
    return fail("потоки должны быть больше 0");
  if (!o.linkPath.empty() && !o.device.empty()) return fail("--link и --device вместе не задают");
  return result;
}

}  // namespace ormik::sim
