/*
 * Turns settings keys and arguments into one result: a normal run, a report, help, the version or
 * an error. One table of options feeds the usage text, the settings keys, the parser's names and
 * the applying of values. Settings are applied first and given options over them, then come the
 * rules that span several options, and last the report's own options, which are read by hand. The
 * first refusal ends the parse. The program's main calls this before it creates a Qt application
 * object, so nothing here may depend on one.
 */
#include "PlantCommandLine.h"

#include <QCommandLineParser>
#include <QDate>
#include <QStringList>

#include "MqttUrl.h"
#include "OptionRows.h"
#include "OrmikVersion.h"
#include "PlantDbAddress.h"

namespace ormik {

namespace {

// A row of ormik-plant's options (OptionRow); `apply` nullptr: the report's own, --help,
// --version.
using OptionSpec = OptionRow<PlantOptions>;

std::string Quoted(const std::string& value) {
  return "«" + value + "»";
}

// An empty return means accepted; otherwise it is the reason, worded to follow the option's name.
// The option is stored only after it has parsed, so a refused value leaves the former one in
// place.
std::string ApplyMqtt(PlantOptions& options, const std::string& value) {
  std::string error;
  if (!ParseMqttUrl(value, error)) {
    return "принимает mqtt://узел[:порт] или mqtts://узел[:порт]: " + error;
  }
  options.mqttUrl = value;
  return {};
}

std::string ApplyPlantDb(PlantOptions& options, const std::string& value) {
  std::string error;
  if (!ParsePlantDbUrl(value, error)) {
    return "принимает postgresql://роль@узел[:порт]/база[?sslmode=...]: " + error;
  }
  // The address is kept as it was given; the parse here only checks it.
  options.plantDb = value;
  return {};
}

// The member pointer is a template argument, so each file option gets a plain function that fits
// the table's `apply`. Only an empty name is refused here; whether the file exists is not looked
// at.
template <std::string PlantOptions::*field>
std::string ApplyFile(PlantOptions& options, const std::string& value) {
  if (value.empty()) return "требует имя файла, а не пустую строку";
  options.*field = value;
  return {};
}

// A row holds the name, the value's label (nullptr for a switch), `apply`, the help text and,
// where needed, another label for the usage. Rows with no `apply` take effect only through the
// code in ParsePlantCommandLine, so a new one needs its handling there.
constexpr OptionSpec kOptions[] = {
    {"mqtt", "URL", ApplyMqtt,
     [] {
       return std::string(
           "брокер MQTT завода: вес, состояние и связь весов;\n"
           "mqtt://узел[:порт] (1883) или mqtts://узел[:порт] (TLS, 8883)");
     }},
    {"mqtt-ca", "FILE", ApplyFile<&PlantOptions::mqttCa>,
     [] {
       return std::string(
           "сертификат CA для mqtts:// (по умолчанию CA системы);\n"
           "с mqtt:// — ошибка");
     }},
    {"mqtt-credentials", "FILE", ApplyFile<&PlantOptions::mqttCredentials>,
     [] {
       return std::string(
           "пользователь (первая строка) и пароль (вторая строка) для\n"
           "брокера; файл должен быть доступен только владельцу");
     }},
    {"plant-db", "URL", ApplyPlantDb,
     [] {
       return std::string(
           "база завода PostgreSQL: весы, партии, журналы, отчёты;\n"
           "postgresql://роль@узел[:порт]/база[?sslmode=verify-full];\n"
           "пароль в адресе не задают, он берётся из ~/.pgpass\n"
           "или --plant-db-credentials");
     }},
    {"plant-db-credentials", "FILE", ApplyFile<&PlantOptions::plantDbCredentials>,
     [] {
       return std::string(
           "файл паролей базы завода в виде ~/.pgpass\n"
           "(узел:порт:база:роль:пароль); доступен только владельцу (0600)");
     }},
    {"report", nullptr, nullptr,
     [] {
       return std::string(
           "записать отчёт по заводу за дни с --from по --to\n"
           "в --pdf и/или --csv и выйти: без окна и без дисплея");
     }},
    {"from", "FROM", nullptr,
     [] {
       // One text serves both days: this row's label names the two options, and the row of --to
       // has no text of its own.
       return std::string(
           "первый и последний день отчёта включительно:\n"
           "15.12.2026 или 2026-12-15");
     },
     "--from, --to"},
    {"to", "TO", nullptr, nullptr},
    {"pdf", "FILE", nullptr, [] { return std::string("куда записать отчёт в PDF"); }},
    {"csv", "FILE", nullptr, [] { return std::string("куда записать отчёт в CSV для Excel"); }},
    {"scales", "A,B,...", nullptr,
     [] { return std::string("весы отчёта через запятую (по умолчанию все)"); }},
    {"version", nullptr, nullptr, [] { return std::string("версия программы"); }},
    {"help", nullptr, nullptr, [] { return std::string("эта справка"); }},
};

constexpr int kUsageLabelWidth = 18;

bool TlsOnly(const PlantOptions& options) {
  return !options.mqttCa.empty() && options.mqttUrl.rfind("mqtt://", 0) == 0;
}

QDate DateOf(const CalendarDay& day) {
  return QDate(day.year, day.month, day.day);
}

}  // namespace

std::string PlantVersionText() {
  return std::string("ormik-plant ") + ORMIK_VERSION;
}

std::string PlantUsageHint() {
  return "Подробнее: ormik-plant --help";
}

std::string PlantUsage() {
  std::string usage =
      "Использование:\n"
      "  ormik-plant [--mqtt URL [--mqtt-ca FILE] [--mqtt-credentials FILE]]\n"
      "              [--plant-db URL [--plant-db-credentials FILE]]\n"
      "  ormik-plant --report --from ДЕНЬ --to ДЕНЬ [--pdf FILE.pdf] [--csv FILE.csv]\n"
      "              [--scales A,B,...] --plant-db URL [--plant-db-credentials FILE]\n"
      "Обзор весов завода для мастера смены: вес, состояние, заказ и последняя\n"
      "партия каждых весов, их журналы из базы завода и отчёт по заводу.\n"
      "\n";
  return usage + OptionsUsage(kOptions, kUsageLabelWidth) +
         "\n"
         "Настройки: --mqtt, --mqtt-ca, --mqtt-credentials, --plant-db и --plant-db-credentials\n"
         "можно задать в INI-файле ~/.config/ormik/ormik-plant.conf под их именами\n"
         "(mqtt=mqtt://broker.plant, plant-db=postgresql://master@db.plant/plant); общие для\n"
         "системы значения берутся из ormik/ormik-plant.conf в папках настроек XDG (/etc/xdg).\n"
         "Командная строка главнее файлов на время своего запуска.\n";
}

PlantCommandLineResult ParsePlantCommandLine(const std::vector<std::string>& args,
                                             const std::vector<SettingEntry>& settings) {
  PlantCommandLineResult result;
  // Must run before the given options are applied, as those overwrite what the keys have set.
  ApplySettingKeys(kOptions, settings, result.options, result.warnings);
  // Returns a copy of the whole result, so warnings already gathered from the settings reach the
  // caller along with the error.
  const auto fail = [&result](const std::string& message) {
    result.outcome = PlantCommandLineResult::Outcome::Error;
    result.message = message;
    return result;
  };

  QCommandLineParser parser;
  if (const auto error = ParseOptions(parser, OptionNamesOf(kOptions), args)) return fail(*error);
  // Help and then the version are answered before any value is checked: --help with a malformed
  // --mqtt address still prints the help.
  if (parser.isSet(QStringLiteral("help"))) {
    result.outcome = PlantCommandLineResult::Outcome::Help;
    return result;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    result.outcome = PlantCommandLineResult::Outcome::Version;
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    // A stray argument may be an address of either kind, so it goes through both functions that
    // strip secrets before the message quotes it.
    return fail("лишний аргумент " + Quoted(PlantDbUrlWithoutSecrets(UrlWithoutSecrets(
                                         parser.positionalArguments().first().toStdString()))));
  }
  if (const auto refused = ApplyGivenOptions(kOptions, parser, result.options)) {
    return fail(*refused);
  }
  // A CA belongs to TLS: with a plain connection it would protect nothing, silently.
  if (TlsOnly(result.options)) {
    if (parser.isSet(QStringLiteral("mqtt-ca")) || parser.isSet(QStringLiteral("mqtt"))) {
      return fail("--mqtt-ca действует только с mqtts://, а брокер задан как " +
                  Quoted(UrlWithoutSecrets(result.options.mqttUrl)));
    }
    result.warnings.push_back("mqtt-ca действует только с mqtts://, а брокер задан как " +
                              Quoted(UrlWithoutSecrets(result.options.mqttUrl)) +
                              "; ключ пропущен");
    result.options.mqttCa.clear();
  }

  const bool reporting = parser.isSet(QStringLiteral("report"));
  const QStringList reportOnly{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("pdf"),
                               QStringLiteral("csv"), QStringLiteral("scales")};
  // Outside a report these options would have no effect, so they are refused; the outcome keeps
  // its default, Run.
  if (!reporting) {
    for (const QString& name : reportOnly) {
      if (parser.isSet(name)) return fail("--" + name.toStdString() + " задают с --report");
    }
    return result;
  }
  PlantReportOptions& r = result.report;
  const std::string fromText = parser.value(QStringLiteral("from")).toStdString();
  const std::string toText = parser.value(QStringLiteral("to")).toStdString();
  // Tested before the days are parsed, so a missing option is named as missing and not reported as
  // a bad empty day.
  if (!parser.isSet(QStringLiteral("from")) || !parser.isSet(QStringLiteral("to"))) {
    return fail("--report нужны --from и --to");
  }
  if (!ParseCalendarDay(fromText, r.from)) {
    return fail("--from принимает день как 15.12.2026 или 2026-12-15, а не " + Quoted(fromText));
  }
  if (!ParseCalendarDay(toText, r.to)) {
    return fail("--to принимает день как 15.12.2026 или 2026-12-15, а не " + Quoted(toText));
  }
  // Equal days pass and give a report of one day, since both ends are included.
  if (DateOf(r.to) < DateOf(r.from)) return fail("--to раньше --from");
  r.pdfPath = parser.value(QStringLiteral("pdf")).toStdString();
  r.csvPath = parser.value(QStringLiteral("csv")).toStdString();
  // An option that was not given also reads as an empty path, so isSet tells the two apart.
  // Without this, an empty --pdf beside a good --csv would quietly produce the CSV alone.
  if ((parser.isSet(QStringLiteral("pdf")) && r.pdfPath.empty()) ||
      (parser.isSet(QStringLiteral("csv")) && r.csvPath.empty())) {
    return fail("--pdf и --csv требуют имя файла, а не пустую строку");
  }
  if (r.pdfPath.empty() && r.csvPath.empty())
    return fail("--report нужен --pdf FILE или --csv FILE");
  if (parser.isSet(QStringLiteral("scales"))) {
    // Empty parts are dropped: "A,,B" gives A and B, and "," gives nothing.
    for (const QString& name :
         parser.value(QStringLiteral("scales")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      r.scales.push_back(name.trimmed().toStdString());
    }
    // An empty list would mean every scale, so a --scales that names none must not get through.
    if (r.scales.empty()) return fail("--scales требует имена весов через запятую");
  }
  // Looks at the merged options, so an address from the settings is enough.
  if (result.options.plantDb.empty()) {
    return fail("--report нужна база завода: --plant-db URL (или plant-db= в настройках)");
  }
  // Set last, so a Report outcome means both days, a file to write and a database address are
  // there.
  result.outcome = PlantCommandLineResult::Outcome::Report;
  return result;
}

}  // namespace ormik
