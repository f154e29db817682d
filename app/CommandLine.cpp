#include "CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <charconv>
#include <string_view>

#include "JournalChain.h"
#include "ModbusEndpoint.h"
#include "MqttUrl.h"
#include "OrmikVersion.h"
#include "SerialPort.h"

namespace ormik {

namespace {

// A gap must end well inside the 100 ms tick for a reply to be taken before the next one.
constexpr int kMaxFrameGapMs = 80;

// Takes an option's value into the options. Returns what is wrong with the value, or
// nothing when it was taken. A switch is applied only when it is on, with no value.
using Apply = std::string (*)(ConsoleOptions& options, const std::string& value);

struct OptionSpec {
  const char* name;       // after "--"; also its key in the settings files
  const char* valueName;  // nullptr for a switch
  Apply apply;  // nullptr: the export's, the report's and the check's own, --help, --version
};

std::string Quoted(const std::string& value) {
  return "«" + value + "»";
}

std::string ApplyPort(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "требует имя устройства, а не пустую строку";
  options.port = value;
  return {};
}

std::string ApplyFrameGap(ConsoleOptions& options, const std::string& value) {
  int gap = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, gap);
  if (value.empty() || error != std::errc() || stop != end || gap < 1 || gap > kMaxFrameGapMs) {
    return "принимает от 1 до " + std::to_string(kMaxFrameGapMs) + " мс, а не " + Quoted(value);
  }
  options.frameGapMs = gap;
  return {};
}

std::string ApplyJournal(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "требует имя файла, а не пустую строку";
  options.journalPath = value;
  return {};
}

std::string ApplyNoJournal(ConsoleOptions& options, const std::string&) {
  options.keepJournal = false;
  return {};
}

std::string ApplyMqtt(ConsoleOptions& options, const std::string& value) {
  std::string error;
  if (!ParseMqttUrl(value, error)) {
    return "принимает mqtt://узел[:порт] или mqtts://узел[:порт]: " + error;
  }
  options.mqttUrl = value;
  return {};
}

std::string ApplyScaleName(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "требует имя, а не пустую строку";
  options.scaleName = value;
  return {};
}

// --mqtt-name, --mqtt-ca, --mqtt-credentials: a name or a file name, not empty.
template <std::string ConsoleOptions::*field>
std::string ApplyMqttText(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "требует значение, а не пустую строку";
  options.*field = value;
  return {};
}

std::string ApplyModbus(ConsoleOptions& options, const std::string& value) {
  std::string error;
  if (!ParseModbusEndpoint(value, error)) return "принимает [АДРЕС:]ПОРТ: " + error;
  options.modbus = value;
  return {};
}

std::string ApplyModbusClients(ConsoleOptions& options, const std::string& value) {
  int clients = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, clients);
  if (value.empty() || error != std::errc() || stop != end || clients < 1 ||
      clients > kMaxModbusClients) {
    return "принимает от 1 до " + std::to_string(kMaxModbusClients) + ", а не " + Quoted(value);
  }
  options.modbusClients = clients;
  return {};
}

// Every option the console takes; the parser is built from this table. Those with `apply`
// configure a run: their name is their settings key as well.
constexpr OptionSpec kOptions[] = {
    {"port", "DEVICE", ApplyPort},
    {"frame-gap", "MS", ApplyFrameGap},
    {"journal", "PATH", ApplyJournal},
    {"no-journal", nullptr, ApplyNoJournal},
    {"scale-name", "NAME", ApplyScaleName},
    {"mqtt", "URL", ApplyMqtt},
    {"mqtt-name", "NAME", ApplyMqttText<&ConsoleOptions::mqttName>},
    {"mqtt-ca", "FILE", ApplyMqttText<&ConsoleOptions::mqttCa>},
    {"mqtt-credentials", "FILE", ApplyMqttText<&ConsoleOptions::mqttCredentials>},
    {"modbus", "[ADDRESS:]PORT", ApplyModbus},
    {"modbus-clients", "N", ApplyModbusClients},
    {"export", "KIND", nullptr},
    {"report", nullptr, nullptr},
    {"verify-journal", nullptr, nullptr},
    {"head", "[STREAM:]SEQ:HASH", nullptr},
    {"from", "FROM", nullptr},
    {"to", "TO", nullptr},
    {"out", "FILE", nullptr},
    {"version", nullptr, nullptr},
    {"help", nullptr, nullptr},
};

bool Digits(const std::string& text, std::size_t from, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool IsExportKind(const std::string& kind) {
  return kind == "batches" || kind == "alarms" || kind == "actions" || kind == "all";
}

bool Before(const CalendarDay& a, const CalendarDay& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

bool Before(const CalendarMinute& a, const CalendarMinute& b) {
  if (Before(a.day, b.day) || Before(b.day, a.day)) return Before(a.day, b.day);
  return a.hour * 60 + a.minute < b.hour * 60 + b.minute;
}

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.apply && name == option.name) return &option;
  }
  return nullptr;
}

// A settings value for a switch: "true" gives the switch, "false" leaves it out.
std::string ApplySwitchSetting(const OptionSpec& option, ConsoleOptions& options,
                               const std::string& value) {
  if (value == "false") return {};
  if (value != "true") return "принимает true или false, а не " + Quoted(value);
  return option.apply(options, {});
}

// QCommandLineParser's own complaint, said in Russian.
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

bool ParseCalendarDay(const std::string& text, CalendarDay& day) {
  if (text.size() != 10) return false;
  CalendarDay d;
  if (text[4] == '-' && text[7] == '-') {
    if (!Digits(text, 0, 4, d.year) || !Digits(text, 5, 2, d.month) || !Digits(text, 8, 2, d.day)) {
      return false;
    }
  } else if (text[2] == '.' && text[5] == '.') {  // as the window shows it: 15.12.2026
    if (!Digits(text, 0, 2, d.day) || !Digits(text, 3, 2, d.month) || !Digits(text, 6, 4, d.year)) {
      return false;
    }
  } else {
    return false;
  }
  if (d.year < 1970 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  const int inMonth = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
  if (d.day > inMonth) return false;
  day = d;
  return true;
}

bool ParseCalendarMinute(const std::string& text, CalendarMinute& minute) {
  if (text.size() != 16 || text[10] != ' ' || text[13] != ':') return false;
  CalendarMinute m;
  if (!ParseCalendarDay(text.substr(0, 10), m.day) || !Digits(text, 11, 2, m.hour) ||
      !Digits(text, 14, 2, m.minute) || m.hour > 23 || m.minute > 59) {
    return false;
  }
  minute = m;
  return true;
}

std::string DefaultPortName() {
#ifdef _WIN32
  return "COM1";
#else
  return "/dev/ttyS0";
#endif
}

std::string VersionText() {
  return std::string("ormik-console ") + ORMIK_VERSION;
}

std::string UsageHint() {
  return "Подробнее: ormik-console --help";
}

std::string ConsoleUsage() {
  return "Использование:\n"
         "  ormik-console [--port DEVICE] [--frame-gap MS] [--journal PATH | --no-journal]\n"
         "                [--scale-name NAME]\n"
         "                [--mqtt URL [--mqtt-name NAME] [--mqtt-ca FILE]\n"
         "                 [--mqtt-credentials FILE]]\n"
         "                [--modbus [ADDRESS:]PORT [--modbus-clients N]]\n"
         "  ormik-console --export batches|alarms|actions|all --from ДЕНЬ --to ДЕНЬ\n"
         "                [--journal PATH | --port DEVICE] [--out FILE]\n"
         "  ormik-console --report --from \"ДЕНЬ ЧЧ:ММ\" --to \"ДЕНЬ ЧЧ:ММ\"\n"
         "                [--journal PATH | --port DEVICE] --out FILE.pdf\n"
         "  ormik-console --verify-journal [--head [STREAM:]SEQ:HASH]\n"
         "                [--journal PATH | --port DEVICE]\n"
         "Консоль оператора контроллера весового дозирования ОРМИК.\n"
         "\n"
         "  --port DEVICE     последовательный порт контроллера (по умолчанию " +
         DefaultPortName() +
         ");\n"
         "                    другой порт выбирают щелчком по порту в строке состояния\n"
         "                    или клавишами Ctrl+P\n"
         "  --frame-gap MS    тишина на линии, завершающая ответ, от 1 до " +
         std::to_string(kMaxFrameGapMs) + " мс (по умолчанию " +
         std::to_string(kDefaultFrameGapMs) +
         ");\n"
         "                    больше для адаптеров, передающих байты с долгими паузами\n"
         "  --journal PATH    файл журнала (по умолчанию journal-<порт>.sqlite в папке\n"
         "                    данных пользователя, например ~/.local/share/ormik-console/);\n"
         "                    включает журнал, даже если в настройках no-journal=true\n"
         "  --no-journal      не вести журнал\n"
         "  --scale-name NAME имя весов в отчёте за смену (по умолчанию имя устройства,\n"
         "                    например ttyUSB0)\n"
         "  --export KIND     выгрузить из журнала партии (batches), аварии (alarms, строка\n"
         "                    на эпизод), действия (actions: команды, запись параметров,\n"
         "                    отказы, связь, пуск и остановка программы) или все записи\n"
         "                    (all) в CSV для Excel и выйти: без окна и без порта\n"
         "  --from, --to      первый и последний день выгрузки включительно: 15.12.2026\n"
         "                    или 2026-12-15\n"
         "  --out FILE        куда записать CSV (по умолчанию стандартный вывод)\n"
         "  --report          записать отчёт за смену с --from по --to (местное время,\n"
         "                    \"15.12.2026 08:00\" или \"2026-12-15 08:00\") в PDF --out и\n"
         "                    выйти: без окна, без порта, без дисплея\n"
         "  --verify-journal  проверить цепочку хешей журнала: не изменена, не вставлена\n"
         "                    и не удалена ли запись после записи, и выйти; код выхода\n"
         "                    0 — цела, 1 — нарушена или не читается, 2 — ошибка вызова\n"
         "  --head [STREAM:]SEQ:HASH\n"
         "                    с --verify-journal: запись SEQ должна по-прежнему иметь хеш\n"
         "                    HASH (из подписанного отчёта за смену или от брокера), а\n"
         "                    журнал — вести поток STREAM (32 шестнадцатеричные цифры)\n"
         "  --mqtt URL        публиковать состояние весов и журнал брокеру MQTT завода:\n"
         "                    mqtt://узел[:порт] (1883) или mqtts://узел[:порт] (TLS, 8883);\n"
         "                    только чтение, команды консоль не принимает\n"
         "  --mqtt-name NAME  имя весов в темах ormik/NAME/... (по умолчанию имя узла и\n"
         "                    имя порта, например vm-ttyUSB0)\n"
         "  --mqtt-ca FILE    сертификат CA для mqtts:// (по умолчанию CA системы);\n"
         "                    с mqtt:// — ошибка\n"
         "  --mqtt-credentials FILE\n"
         "                    пользователь (первая строка) и пароль (вторая строка) для\n"
         "                    брокера; файл должен быть доступен на чтение только владельцу\n"
         "  --modbus [ADDRESS:]PORT\n"
         "                    отдавать показания весов системам SCADA и ПЛК как сервер\n"
         "                    Modbus TCP, только чтение (адрес 127.0.0.1, если не задан;\n"
         "                    0.0.0.0 для всех интерфейсов); карта регистров в README\n"
         "  --modbus-clients N\n"
         "                    сколько клиентов Modbus TCP обслуживать одновременно, от 1\n"
         "                    до " +
         std::to_string(kMaxModbusClients) + " (по умолчанию " +
         std::to_string(kDefaultModbusClients) +
         "); следующий отключается сразу\n"
         "  --version         версия программы\n"
         "  --help            эта справка\n"
         "\n"
         "Настройки: любой параметр выше, кроме --help, --version и параметров выгрузки,\n"
         "отчёта и проверки, можно задать в INI-файле ~/.config/ormik/ormik-console.conf под его\n"
         "именем (port=/dev/ttyUSB0, frame-gap=40, no-journal=true); общие для системы\n"
         "значения берутся из ormik/ormik-console.conf в папках настроек XDG (/etc/xdg).\n"
         "Командная строка главнее файлов на время своего запуска.\n"
         "\n"
         "Обмен по линии выводится в stderr при\n"
         "  QT_LOGGING_RULES=\"ormik.serial.trace.debug=true\"\n"
         "а каждое сообщение MQTT — при QT_LOGGING_RULES=\"ormik.network.debug=true\".\n"
         "Собственные настройки Qt берутся из окружения, например QT_QPA_PLATFORM=offscreen.\n";
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<SettingEntry>& settings) {
  CommandLineResult result;
  result.options.port = DefaultPortName();
  result.options.frameGapMs = kDefaultFrameGapMs;
  result.options.keepJournal = true;

  bool caFromFile = false;
  for (const SettingEntry& setting : settings) {
    const OptionSpec* option = FindOption(setting.key);
    if (!option) {
      result.warnings.push_back(setting.file + ": неизвестный ключ " + Quoted(setting.key) +
                                " пропущен");
      continue;
    }
    const std::string why = option->valueName
                                ? option->apply(result.options, setting.value)
                                : ApplySwitchSetting(*option, result.options, setting.value);
    if (!why.empty()) {
      result.warnings.push_back(setting.file + ": " + setting.key + " " + why + "; ключ пропущен");
    } else if (setting.key == "mqtt-ca") {
      caFromFile = true;
    }
  }

  auto fail = [&result](const std::string& message) {
    result.outcome = CommandLineResult::Outcome::Error;
    result.message = message;
    return result;
  };

  QCommandLineParser parser;
  for (const OptionSpec& entry : kOptions) {
    QStringList names{QString::fromLatin1(entry.name)};
    if (std::string_view(entry.name) == "help") names.prepend(QStringLiteral("h"));
    parser.addOption(entry.valueName
                         ? QCommandLineOption(names, {}, QString::fromLatin1(entry.valueName))
                         : QCommandLineOption(names));
  }
  QStringList arguments{QStringLiteral("ormik-console")};
  for (const std::string& a : args) arguments << QString::fromStdString(a);
  if (!parser.parse(arguments)) return fail(ParserError(parser));
  if (parser.isSet(QStringLiteral("help"))) {
    result.outcome = CommandLineResult::Outcome::Help;
    return result;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    result.outcome = CommandLineResult::Outcome::Version;
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return fail("лишний аргумент " +
                Quoted(UrlWithoutSecrets(parser.positionalArguments().first().toStdString())) +
                " (порт задают как --port DEVICE)");
  }

  for (const OptionSpec& entry : kOptions) {
    const QString name = QString::fromLatin1(entry.name);
    if (!entry.apply || !parser.isSet(name)) continue;
    // Each occurrence is checked, in turn; the last one counts.
    const QStringList values = entry.valueName ? parser.values(name) : QStringList{QString()};
    for (const QString& value : values) {
      if (const std::string why = entry.apply(result.options, value.toStdString()); !why.empty()) {
        return fail(std::string("--") + entry.name + " " + why);
      }
    }
  }
  // A journal named for this run keeps one, whatever the files say; --no-journal beside it
  // still wins.
  if (parser.isSet(QStringLiteral("journal")) && !parser.isSet(QStringLiteral("no-journal"))) {
    result.options.keepJournal = true;
  }
  // A CA belongs to TLS: with a plain connection it would protect nothing, silently.
  if (!result.options.mqttCa.empty() && result.options.mqttUrl.rfind("mqtt://", 0) == 0) {
    if (parser.isSet(QStringLiteral("mqtt-ca")) || parser.isSet(QStringLiteral("mqtt"))) {
      return fail("--mqtt-ca действует только с mqtts://, а брокер задан как " +
                  Quoted(UrlWithoutSecrets(result.options.mqttUrl)));
    }
    if (caFromFile) {
      result.warnings.push_back("mqtt-ca действует только с mqtts://, а брокер задан как " +
                                Quoted(UrlWithoutSecrets(result.options.mqttUrl)) +
                                "; ключ пропущен");
      result.options.mqttCa.clear();
    }
  }

  const bool exporting = parser.isSet(QStringLiteral("export"));
  const bool reporting = parser.isSet(QStringLiteral("report"));
  const bool fromGiven = parser.isSet(QStringLiteral("from"));
  const bool toGiven = parser.isSet(QStringLiteral("to"));
  const bool outGiven = parser.isSet(QStringLiteral("out"));
  const std::string fromText = parser.value(QStringLiteral("from")).toStdString();
  const std::string toText = parser.value(QStringLiteral("to")).toStdString();
  if (exporting) {
    const std::string kind = parser.value(QStringLiteral("export")).toStdString();
    if (!IsExportKind(kind)) {
      return fail("--export принимает batches, alarms, actions или all, а не " + Quoted(kind));
    }
    result.exportOptions.kind = kind;
  }
  if (outGiven) {
    result.exportOptions.outPath = parser.value(QStringLiteral("out")).toStdString();
    if (result.exportOptions.outPath.empty()) {
      return fail("--out требует имя файла, а не пустую строку");
    }
  }
  if (exporting && reporting) return fail("--export и --report вместе не задают");
  const bool verifying = parser.isSet(QStringLiteral("verify-journal"));
  if (parser.isSet(QStringLiteral("head"))) {
    if (!verifying) return fail("--head задают с --verify-journal");
    const std::string head = parser.value(QStringLiteral("head")).toStdString();
    ChainAnchor anchor;
    if (!ParseChainAnchor(head, anchor)) {
      return fail(
          "--head принимает [ПОТОК:]НОМЕР:ХЕШ (поток — 32 шестнадцатеричные цифры, номер "
          "записи и хеш — 64 шестнадцатеричные цифры), а не " +
          Quoted(head));
    }
    result.verifyOptions.head = head;
  }
  if (verifying) {
    if (exporting || reporting) return fail("--verify-journal не задают с --export или --report");
    if (fromGiven || toGiven || outGiven) {
      return fail("--from, --to и --out задают с --export или --report");
    }
    if (!result.options.keepJournal) {
      return fail("--verify-journal нужен журнал, а задан --no-journal");
    }
    result.outcome = CommandLineResult::Outcome::Verify;
    return result;
  }
  if (reporting) {
    if (!result.options.keepJournal) return fail("--report нужен журнал, а задан --no-journal");
    if (!fromGiven || !toGiven) return fail("--report нужны --from и --to");
    ReportOptions& r = result.reportOptions;
    if (!ParseCalendarMinute(fromText, r.from)) {
      return fail(
          "--from принимает время как \"15.12.2026 08:00\" или \"2026-12-15 08:00\", а не " +
          Quoted(fromText));
    }
    if (!ParseCalendarMinute(toText, r.to)) {
      return fail("--to принимает время как \"15.12.2026 20:00\" или \"2026-12-15 20:00\", а не " +
                  Quoted(toText));
    }
    if (!Before(r.from, r.to)) return fail("--to не позже --from");
    if (!outGiven) return fail("--report нужен --out FILE.pdf");
    r.outPath = result.exportOptions.outPath;
    result.outcome = CommandLineResult::Outcome::Report;
    return result;
  }
  ExportOptions& e = result.exportOptions;
  if (fromGiven && !ParseCalendarDay(fromText, e.from)) {
    return fail("--from принимает день как 15.12.2026 или 2026-12-15, а не " + Quoted(fromText));
  }
  if (toGiven && !ParseCalendarDay(toText, e.to)) {
    return fail("--to принимает день как 15.12.2026 или 2026-12-15, а не " + Quoted(toText));
  }
  if (!exporting) {
    if (fromGiven || toGiven || outGiven)
      return fail("--from, --to и --out задают с --export или --report");
    return result;
  }
  if (!result.options.keepJournal) return fail("--export нужен журнал, а задан --no-journal");
  if (!fromGiven || !toGiven) return fail("--export нужны --from и --to");
  if (Before(e.to, e.from)) return fail("--to раньше --from");
  result.outcome = CommandLineResult::Outcome::Export;
  return result;
}

}  // namespace ormik
