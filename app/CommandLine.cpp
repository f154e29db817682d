/*
 * Turns the arguments and the settings entries into one result: what to do, with which options,
 * and which warnings to show. The table kOptions drives the parser, the settings keys, the help
 * text and the role check, so a value from a file and one from the command line pass through the
 * same apply function. ParseCommandLine lays down defaults, then the settings, then the given
 * options, and after that decides between the window-less commands and a normal run. Options that
 * do not fit together are refused with a message instead of being ignored.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QDate>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <map>

#include "JournalChain.h"
#include "ModbusEndpoint.h"
#include "MqttUrl.h"
#include "OptionRows.h"
#include "OrmikVersion.h"
#include "PlantDbAddress.h"
#include "SealProtocol.h"
#include "SerialPort.h"

namespace ormik {

namespace {

// A gap must end well inside the 100 ms tick for a reply to be taken before the next one.
constexpr int kMaxFrameGapMs = 80;

// A row of the console's options (OptionRow): `apply` takes the option's value into the
// options and returns what is wrong with it, or nothing when it was taken (nullptr: the
// export's, the report's and the check's own, --help, --version).
using OptionSpec = OptionRow<ConsoleOptions>;

std::string Quoted(const std::string& value) {
  return "«" + value + "»";
}

// Like the other apply functions, it leaves the options untouched on a refusal and returns a text
// that begins with the verb, without naming the option.
std::string ApplyPort(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "требует имя устройства, а не пустую строку";
  options.port = value;
  return {};
}

std::string ApplyFrameGap(ConsoleOptions& options, const std::string& value) {
  int gap = 0;
  const char* end = value.data() + value.size();
  // from_chars skips no spaces and takes no plus sign, and comparing stop with end refuses a tail:
  // "40" is taken, while "40ms" stops at the m and is refused. A number too large for an int comes
  // back as an error.
  const auto [stop, error] = std::from_chars(value.data(), end, gap);
  // The range test also catches what parses well: "-5" is a valid int but below 1, and "81" is
  // above the limit of 80.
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

std::string ApplyOrders(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "требует имя папки, а не пустую строку";
  options.ordersDir = value;
  return {};
}

// The value is ignored because the option is a bare flag: its row in the table has no value name.
std::string ApplyNoJournal(ConsoleOptions& options, const std::string&) {
  options.keepJournal = false;
  return {};
}

std::string ApplyMqtt(ConsoleOptions& options, const std::string& value) {
  std::string error;
  // The parse serves only as a check here. The options keep the URL as it was written, not its
  // parts.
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

// --mqtt-name, --mqtt-ca, --mqtt-credentials, --plant-db-credentials: a name or a file
// name, not empty.
template <std::string ConsoleOptions::*field>
std::string ApplyMqttText(ConsoleOptions& options, const std::string& value) {
  if (value.empty()) return "требует значение, а не пустую строку";
  // The field is a template argument, so each instantiation is an ordinary function with the
  // signature the table asks for, and one body serves four options.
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
  // The same strict reading as for the frame gap: the whole text must be one number, from 1 to
  // kMaxModbusClients.
  const auto [stop, error] = std::from_chars(value.data(), end, clients);
  if (value.empty() || error != std::errc() || stop != end || clients < 1 ||
      clients > kMaxModbusClients) {
    return "принимает от 1 до " + std::to_string(kMaxModbusClients) + ", а не " + Quoted(value);
  }
  options.modbusClients = clients;
  return {};
}

std::string ApplyPlantDb(ConsoleOptions& options, const std::string& value) {
  std::string error;
  if (!ParsePlantDbUrl(value, error)) {
    return "принимает postgresql://роль@узел[:порт]/база[?sslmode=...]: " + error;
  }
  options.plantDb = value;
  return {};
}

std::string ApplySealer(ConsoleOptions& options, const std::string& value) {
  // A relative path would depend on the directory the console happens to be started from, so only
  // one that begins at the root is taken.
  if (value.empty() || value[0] != '/')
    return "требует полный путь сокета (от /), а не " + Quoted(value);
  options.sealerPath = value;
  return {};
}

// The help texts are functions because the table is constexpr and cannot hold strings put together
// at run time, such as this one with the platform's default port.
std::string DescribePort() {
  return "последовательный порт контроллера (по умолчанию " + DefaultPortName() +
         ");\n"
         "другой порт выбирают щелчком по порту в строке состояния\n"
         "или клавишами Ctrl+P";
}

std::string DescribeFrameGap() {
  // The limits are printed from the constants that ApplyFrameGap checks against, so the help and
  // the check change together.
  return "тишина на линии, завершающая ответ, от 1 до " + std::to_string(kMaxFrameGapMs) +
         " мс (по умолчанию " + std::to_string(kDefaultFrameGapMs) +
         ");\n"
         "больше для адаптеров, передающих байты с долгими паузами";
}

std::string DescribeModbusClients() {
  return "сколько клиентов Modbus TCP обслуживать одновременно, от 1\n"
         "до " +
         std::to_string(kMaxModbusClients) + " (по умолчанию " +
         std::to_string(kDefaultModbusClients) + "); следующий отключается сразу";
}

// Every option the console takes, in the order the usage tells them; the parser is built
// from this table. Those with `apply` configure a run: their name is their settings key as
// well, and they are the scale's setup, which roles may keep from the person at the console
// (ParseCommandLine). Those without belong to the window-less commands, or only tell.
constexpr OptionSpec kOptions[] = {
    {"port", "DEVICE", ApplyPort, DescribePort},
    {"frame-gap", "MS", ApplyFrameGap, DescribeFrameGap},
    {"journal", "PATH", ApplyJournal,
     [] {
       // ParseCommandLine keeps the promise about no-journal=true: it turns keepJournal back on
       // when --journal is given without --no-journal.
       return std::string(
           "файл журнала (по умолчанию journal-<порт>.sqlite в папке\n"
           "данных пользователя, например ~/.local/share/ormik-console/);\n"
           "включает журнал, даже если в настройках no-journal=true");
     }},
    {"no-journal", nullptr, ApplyNoJournal, [] { return std::string("не вести журнал"); }},
    {"orders", "DIR", ApplyOrders,
     [] {
       return std::string(
           "папка заказов весов: inbox/ для новых, done/ для итогов,\n"
           "rejected/ для непринятых (по умолчанию рядом с журналом:\n"
           "journal-<порт>-orders)");
     }},
    {"scale-name", "NAME", ApplyScaleName,
     [] {
       return std::string(
           "имя весов в отчёте за смену (по умолчанию имя устройства,\n"
           "например ttyUSB0)");
     }},
    {"export", "KIND", nullptr,
     [] {
       return std::string(
           "выгрузить из журнала партии (batches), аварии (alarms, строка\n"
           "на эпизод), действия (actions: команды, запись параметров,\n"
           "отказы, связь, пуск и остановка программы) или все записи\n"
           "(all) в CSV для Excel и выйти: без окна и без порта");
     }},
    {"from", "FROM", nullptr,
     [] {
       // This text serves both ends of the period: the label after it names --from and --to
       // together, and the next row brings no text of its own. With --report the same two options
       // take a day and a time instead.
       return std::string(
           "первый и последний день выгрузки включительно: 15.12.2026\n"
           "или 2026-12-15");
     },
     "--from, --to"},
    {"to", "TO", nullptr, nullptr},
    {"out", "FILE", nullptr,
     [] { return std::string("куда записать CSV (по умолчанию стандартный вывод)"); }},
    {"report", nullptr, nullptr,
     [] {
       return std::string(
           "записать отчёт за смену с --from по --to (местное время,\n"
           "\"15.12.2026 08:00\" или \"2026-12-15 08:00\") в PDF --out и\n"
           "выйти: без окна, без порта, без дисплея");
     }},
    {"ticket", "SEQ", nullptr,
     [] {
       return std::string(
           "записать талон партии — записи журнала номер SEQ (из\n"
           "вкладки «Партии») — в PDF --pdf и выйти: без окна, без порта,\n"
           "без дисплея");
     }},
    {"report-order", "ID", nullptr,
     [] {
       return std::string(
           "записать отчёт по заказу ID (партии, итоги, аварии, подписи)\n"
           "в PDF --pdf и выйти: без окна, без порта, без дисплея");
     }},
    {"pdf", "FILE", nullptr,
     [] { return std::string("куда записать PDF талона партии или отчёта по заказу"); }},
    {"verify-journal", nullptr, nullptr,
     [] {
       return std::string(
           "проверить цепочку хешей журнала: не изменена, не вставлена\n"
           "и не удалена ли запись после записи, и выйти; код выхода\n"
           "0 — цела, 1 — нарушена или не читается, 2 — ошибка вызова");
     }},
    {"head", "[STREAM:]SEQ:HASH", nullptr,
     [] {
       return std::string(
           "с --verify-journal: запись SEQ должна по-прежнему иметь хеш\n"
           "HASH (из подписанного отчёта за смену или от брокера), а\n"
           "журнал — вести поток STREAM (32 шестнадцатеричные цифры)");
     }},
    {"key", "PUBKEY", nullptr,
     [] {
       // The only option here whose repeats are all kept: ParseCommandLine collects each --key
       // into a list.
       return std::string(
           "с --verify-journal: проверить и печати журнала открытым ключом\n"
           "службы печати (64 шестнадцатеричные цифры или файл с ключами,\n"
           "по ключу в строке, как печатает ormik-sealer --public-key);\n"
           "можно задать несколько раз, по ключу каждой эпохи");
     }},
    {"seal-log", "FILE", nullptr,
     [] {
       return std::string(
           "с --key: журнал службы печати (/var/lib/ormik-sealer/seals.log,\n"
           "или его копия): каждая печать, выданная этому журналу, должна\n"
           "сходиться с ним, так что найдутся и удалённые печати");
     }},
    {"mqtt", "URL", ApplyMqtt,
     [] {
       return std::string(
           "публиковать состояние весов и журнал брокеру MQTT завода:\n"
           "mqtt://узел[:порт] (1883) или mqtts://узел[:порт] (TLS, 8883);\n"
           "только чтение, команды консоль не принимает");
     }},
    {"mqtt-name", "NAME", ApplyMqttText<&ConsoleOptions::mqttName>,
     [] {
       return std::string(
           "имя весов в темах ormik/NAME/... (по умолчанию имя узла и\n"
           "имя порта, например vm-ttyUSB0)");
     }},
    {"mqtt-ca", "FILE", ApplyMqttText<&ConsoleOptions::mqttCa>,
     [] {
       return std::string(
           "сертификат CA для mqtts:// (по умолчанию CA системы);\n"
           "с mqtt:// — ошибка");
     }},
    {"mqtt-credentials", "FILE", ApplyMqttText<&ConsoleOptions::mqttCredentials>,
     [] {
       return std::string(
           "пользователь (первая строка) и пароль (вторая строка) для\n"
           "брокера; файл должен быть доступен на чтение только владельцу");
     }},
    {"modbus", "[ADDRESS:]PORT", ApplyModbus,
     [] {
       return std::string(
           "отдавать показания весов системам SCADA и ПЛК как сервер\n"
           "Modbus TCP, только чтение (адрес 127.0.0.1, если не задан;\n"
           "0.0.0.0 для всех интерфейсов); карта регистров в README");
     }},
    {"modbus-clients", "N", ApplyModbusClients, DescribeModbusClients},
    {"plant-db", "URL", ApplyPlantDb,
     [] {
       return std::string(
           "передавать журнал в базу завода PostgreSQL, запись за записью:\n"
           "postgresql://роль@узел[:порт]/база[?sslmode=verify-full]; пароль\n"
           "в адресе не задают, он берётся из ~/.pgpass или --plant-db-credentials");
     }},
    {"plant-db-credentials", "FILE", ApplyMqttText<&ConsoleOptions::plantDbCredentials>,
     [] {
       return std::string(
           "файл паролей базы завода в виде ~/.pgpass\n"
           "(узел:порт:база:роль:пароль); доступен только владельцу (0600)");
     }},
    {"sealer", "PATH", ApplySealer,
     [] {
       return "сокет службы печати журнала (по умолчанию\n" + std::string(kDefaultSealerSocket) +
              "); без службы журнал ведётся,\n"
              "но не опечатывается";
     }},
    {"version", nullptr, nullptr, [] { return std::string("версия программы"); }},
    {"help", nullptr, nullptr, [] { return std::string("эта справка"); }},
};

// The width of the usage's column of options.
constexpr int kUsageLabelWidth = 18;

// Digits everywhere but at the separators' places: Qt's date parser would also take a sign
// or a space there.
bool OnlyDigitsBut(const std::string& text, std::size_t first, std::size_t second) {
  // Says nothing about what stands at the two skipped places; the caller checks the separators and
  // the length itself. A text with a single separator passes the same place twice, as the clock in
  // ParseCalendarMinute does.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != first && i != second && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

bool IsExportKind(const std::string& kind) {
  return kind == "batches" || kind == "alarms" || kind == "actions" || kind == "all";
}

// Compares the largest unit first and goes on to the next only on a tie, so 31.01.2026 comes
// before 01.02.2026 although its day number is larger.
bool Before(const CalendarDay& a, const CalendarDay& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

bool Before(const CalendarMinute& a, const CalendarMinute& b) {
  // If either day is before the other, the days differ and decide alone. Otherwise the days are
  // equal and minutes since midnight decide: 08:30 is 510 and 20:00 is 1200.
  if (Before(a.day, b.day) || Before(b.day, a.day)) return Before(a.day, b.day);
  return a.hour * 60 + a.minute < b.hour * 60 + b.minute;
}

// Whether `key` is an option of the running console's setup.
bool IsSetupKey(const std::string& key) {
  // Compares the bare name as a settings file writes it, so "no-journal" matches and
  // "--no-journal" does not. Names of rows without apply, such as "export", are not setup keys.
  for (const OptionSpec& option : kOptions) {
    if (option.apply && key == option.name) return true;
  }
  return false;
}

// "a, b, c"
std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

bool ParseCalendarDay(const std::string& text, CalendarDay& day) {
  // The length comes first, since the code below reads fixed places in the text. Both accepted
  // forms have ten characters, and the places of their separators tell them apart.
  if (text.size() != 10) return false;
  QDate date;
  if (text[4] == '-' && text[7] == '-' && OnlyDigitsBut(text, 4, 7)) {
    date = QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd"));
  } else if (text[2] == '.' && text[5] == '.' && OnlyDigitsBut(text, 2, 5)) {
    // As the window shows it: 15.12.2026.
    date = QDate::fromString(QString::fromStdString(text), QStringLiteral("dd.MM.yyyy"));
  }
  // A text of neither form leaves the date invalid, and so does a day the calendar lacks, such as
  // 31.02.2026. The caller's day is written only after this test.
  if (!date.isValid() || date.year() < 1970) return false;
  day = CalendarDay{date.year(), date.month(), date.day()};
  return true;
}

bool ParseCalendarMinute(const std::string& text, CalendarMinute& minute) {
  // Ten characters of day, a space and five of clock make 16, so "15.12.2026 8:00" with its
  // single-digit hour is refused.
  if (text.size() != 16 || text[10] != ' ') return false;
  CalendarMinute m;
  const std::string clock = text.substr(11);
  if (!ParseCalendarDay(text.substr(0, 10), m.day) || clock[2] != ':' ||
      !OnlyDigitsBut(clock, 2, 2)) {
    return false;
  }
  const QTime time = QTime::fromString(QString::fromStdString(clock), QStringLiteral("HH:mm"));
  // Digits in the right places are not enough: "24:00" and "08:60" get this far and are refused
  // here.
  if (!time.isValid()) return false;
  m.hour = time.hour();
  m.minute = time.minute();
  // The parts were gathered in a local copy, so a failure at any earlier step leaves the caller's
  // value as it was.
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
  std::string usage =
      "Использование:\n"
      "  ormik-console [--port DEVICE] [--frame-gap MS] [--journal PATH | --no-journal]\n"
      "                [--orders DIR] [--scale-name NAME]\n"
      "                [--mqtt URL [--mqtt-name NAME] [--mqtt-ca FILE]\n"
      "                 [--mqtt-credentials FILE]]\n"
      "                [--modbus [ADDRESS:]PORT [--modbus-clients N]] [--sealer PATH]\n"
      "                [--plant-db URL [--plant-db-credentials FILE]]\n"
      "  ormik-console --export batches|alarms|actions|all --from ДЕНЬ --to ДЕНЬ\n"
      "                [--journal PATH | --port DEVICE] [--out FILE]\n"
      "  ormik-console --report --from \"ДЕНЬ ЧЧ:ММ\" --to \"ДЕНЬ ЧЧ:ММ\"\n"
      "                [--journal PATH | --port DEVICE] --out FILE.pdf\n"
      "  ormik-console --ticket SEQ | --report-order ID --pdf FILE.pdf\n"
      "                [--journal PATH | --port DEVICE]\n"
      "  ormik-console --verify-journal [--head [STREAM:]SEQ:HASH]\n"
      "                [--key PUBKEY [--seal-log FILE]]\n"
      "                [--journal PATH | --port DEVICE]\n"
      "Консоль оператора контроллера весового дозирования ОРМИК.\n"
      "\n";
  // Only the list of options comes from the table. The synopsis above and the notes below are
  // written by hand, so a new option has to be added to them separately.
  return usage + OptionsUsage(kOptions, kUsageLabelWidth) +
         "\n"
         "Настройки: любой параметр выше, кроме --help, --version и параметров выгрузки,\n"
         "отчётов, талона и проверки, можно задать в INI-файле ~/.config/ormik/ormik-console.conf\n"
         "под его именем (port=/dev/ttyUSB0, frame-gap=40, no-journal=true); общие для системы\n"
         "значения берутся из ormik/ormik-console.conf в папках настроек XDG (/etc/xdg).\n"
         "Командная строка главнее файлов на время своего запуска.\n"
         "Где роли настроены (/etc/ormik/roles.conf), эти параметры, настройку весов, меняет\n"
         "только Администратор: у остальных консоль берёт их лишь из " +
         std::string(kSystemSettingsFile) +
         "\n"
         "и с ними в командной строке не запускается. Выгрузка, отчёты, талон, проверка — всем.\n"
         "\n"
         "Обмен по линии выводится в stderr при\n"
         "  QT_LOGGING_RULES=\"ormik.serial.trace.debug=true\"\n"
         "а каждое сообщение MQTT — при QT_LOGGING_RULES=\"ormik.network.debug=true\".\n"
         "Собственные настройки Qt берутся из окружения, например QT_QPA_PLATFORM=offscreen.\n";
}

std::vector<SetupOption> ConsoleSetupOptions() {
  std::vector<SetupOption> setup;
  for (const OptionSpec& option : kOptions) {
    // The second field marks a bare flag: it is true for no-journal, which has no value name, and
    // false for port.
    if (option.apply) setup.push_back({option.name, option.valueName == nullptr});
  }
  return setup;
}

bool TunesTheSetup(const std::string& variable) {
  // rfind with position 0 can match only at the start, so this tests for a prefix: PGPASSFILE
  // counts, MYPG does not. The comparison is case-sensitive.
  return variable.rfind("ORMIK_", 0) == 0 || variable.rfind("PG", 0) == 0;
}

// Later sources overwrite earlier ones: defaults, then settings, then the command line. When
// setupRoleMissing holds a role, the person's own setup keys are dropped with a warning, while
// setup options typed for a normal run are refused outright. Warnings gathered before a failure
// are still in the returned result.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<SettingEntry>& settings,
                                   std::optional<Role> setupRoleMissing) {
  CommandLineResult result;
  result.options.port = DefaultPortName();
  result.options.frameGapMs = kDefaultFrameGapMs;
  result.options.keepJournal = true;
#ifndef _WIN32
  result.options.sealerPath = kDefaultSealerSocket;
#endif

  // The user's own keys of the setup are left out where the person may not change it.
  std::vector<SettingEntry> allowed;
  // Grouped by file, so that each file gives one warning naming all its skipped keys instead of
  // one warning per key.
  std::map<std::string, std::vector<std::string>> leftOut;
  for (const SettingEntry& setting : settings) {
    // System-wide entries pass even without the role, as they are the setup such a person is meant
    // to run with. Keys outside the setup are passed on too, whichever file they come from.
    if (setupRoleMissing && !setting.systemWide && IsSetupKey(setting.key)) {
      leftOut[setting.file].push_back(setting.key);
    } else {
      allowed.push_back(setting);
    }
  }
  const std::vector<std::string> taken =
      ApplySettingKeys(kOptions, allowed, result.options, result.warnings);
  // Remembered for the check of the CA further down, which treats a key from a file more mildly
  // than a typed option.
  const bool caFromFile = std::find(taken.begin(), taken.end(), "mqtt-ca") != taken.end();
  for (const auto& [file, keys] : leftOut) {
    result.warnings.push_back(
        file + ": " + RoleRefusalText(*setupRoleMissing) + ": ключи " + Listed(keys) +
        " пропущены, настройку весов консоль берёт только из " + kSystemSettingsFile);
  }

  // Marks the shared result as an error and returns a copy of it, so each check below can end the
  // parse in one return statement.
  auto fail = [&result](const std::string& message) {
    result.outcome = CommandLineResult::Outcome::Error;
    result.message = message;
    return result;
  };

  QCommandLineParser parser;
  // Arguments that do not parse are an error even when --help is among them, because the parser
  // can be asked about options only after this.
  if (const auto error = ParseOptions(parser, OptionNamesOf(kOptions), args)) return fail(*error);
  // Help, and version after it, are settled before the role check and before any value is applied,
  // so they answer even beside a setup option the person may not use or a bad port.
  if (parser.isSet(QStringLiteral("help"))) {
    result.outcome = CommandLineResult::Outcome::Help;
    return result;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    result.outcome = CommandLineResult::Outcome::Version;
    return result;
  }
  if (!parser.positionalArguments().isEmpty()) {
    // A stray argument may well be a URL whose option was forgotten, so it goes through
    // UrlWithoutSecrets before being repeated in the message.
    return fail("лишний аргумент " +
                Quoted(UrlWithoutSecrets(parser.positionalArguments().first().toStdString())) +
                " (порт задают как --port DEVICE)");
  }
  const bool exporting = parser.isSet(QStringLiteral("export"));
  const bool reporting = parser.isSet(QStringLiteral("report"));
  const bool verifying = parser.isSet(QStringLiteral("verify-journal"));
  const bool ticketing = parser.isSet(QStringLiteral("ticket"));
  const bool orderReporting = parser.isSet(QStringLiteral("report-order"));
  // The running console's setup, refused by name before any value is looked at.
  if (setupRoleMissing && !(exporting || reporting || verifying || ticketing || orderReporting)) {
    // The window-less commands do not come here, so --report with --journal works without the
    // role. The names are collected first to let one refusal list every option that has to go.
    std::vector<std::string> given;
    for (const OptionSpec& entry : kOptions) {
      if (entry.apply && parser.isSet(QString::fromLatin1(entry.name))) {
        given.push_back(std::string("--") + entry.name);
      }
    }
    if (!given.empty()) {
      return fail(RoleRefusalText(*setupRoleMissing) + ": настройку весов (" + Listed(given) +
                  ") меняет только " + MeaningOf(*setupRoleMissing).name +
                  "; без этих параметров консоль работает по " + kSystemSettingsFile);
    }
  }

  // Runs after the settings were applied, which is what makes a typed value win over a file's. The
  // first value that is refused ends the parse.
  if (const auto refused = ApplyGivenOptions(kOptions, parser, result.options)) {
    return fail(*refused);
  }
  // A journal named for this run keeps one, whatever the files say; --no-journal beside it
  // still wins.
  if (parser.isSet(QStringLiteral("journal")) && !parser.isSet(QStringLiteral("no-journal"))) {
    result.options.keepJournal = true;
  }
  // A CA belongs to TLS: with a plain connection it would protect nothing, silently.
  if (!result.options.mqttCa.empty() && result.options.mqttUrl.rfind("mqtt://", 0) == 0) {
    // One half of the pair typed now is enough for an error, since the person can correct the call
    // at once. With both from the settings files the console still starts: the key is dropped with
    // a warning.
    if (parser.isSet(QStringLiteral("mqtt-ca")) || parser.isSet(QStringLiteral("mqtt"))) {
      return fail("--mqtt-ca действует только с mqtts://, а брокер задан как " +
                  Quoted(UrlWithoutSecrets(result.options.mqttUrl)));
    }
    if (caFromFile) {
      result.warnings.push_back("mqtt-ca действует только с mqtts://, а брокер задан как " +
                                Quoted(UrlWithoutSecrets(result.options.mqttUrl)) +
                                "; ключ пропущен");
      // Without this the options would go on naming a CA that the plain connection has no use for.
      result.options.mqttCa.clear();
    }
  }

  const bool fromGiven = parser.isSet(QStringLiteral("from"));
  const bool toGiven = parser.isSet(QStringLiteral("to"));
  const bool outGiven = parser.isSet(QStringLiteral("out"));
  // Both texts are empty when the options are absent, so the checks below go by fromGiven and
  // toGiven, not by the text.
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
    // Kept in the export's options for both commands; the report branch copies it from here into
    // its own.
    result.exportOptions.outPath = parser.value(QStringLiteral("out")).toStdString();
    if (result.exportOptions.outPath.empty()) {
      return fail("--out требует имя файла, а не пустую строку");
    }
  }
  if (exporting && reporting) return fail("--export и --report вместе не задают");
  if (parser.isSet(QStringLiteral("head"))) {
    if (!verifying) return fail("--head задают с --verify-journal");
    const std::string head = parser.value(QStringLiteral("head")).toStdString();
    // The anchor is parsed only to refuse a malformed one early. The result carries the original
    // text.
    ChainAnchor anchor;
    if (!ParseChainAnchor(head, anchor)) {
      return fail(
          "--head принимает [ПОТОК:]НОМЕР:ХЕШ (поток — 32 шестнадцатеричные цифры, номер "
          "записи и хеш — 64 шестнадцатеричные цифры), а не " +
          Quoted(head));
    }
    result.verifyOptions.head = head;
  }
  if (parser.isSet(QStringLiteral("key"))) {
    if (!verifying) return fail("--key задают с --verify-journal");
    // values() gives every occurrence in the order typed, where value() would give only the last
    // one. A single empty key refuses the whole call.
    for (const QString& key : parser.values(QStringLiteral("key"))) {
      if (key.isEmpty()) return fail("--key требует открытый ключ или файл, а не пустую строку");
      result.verifyOptions.keys.push_back(key.toStdString());
    }
  }
  if (parser.isSet(QStringLiteral("seal-log"))) {
    // One test covers both conditions: the block above refuses --key without --verify-journal, so
    // a non-empty list of keys means that verifying is on. This check therefore has to stay after
    // that block.
    if (result.verifyOptions.keys.empty())
      return fail("--seal-log задают с --verify-journal и --key");
    result.verifyOptions.sealLog = parser.value(QStringLiteral("seal-log")).toStdString();
    if (result.verifyOptions.sealLog.empty())
      return fail("--seal-log требует имя файла, а не пустую строку");
  }
  const bool pdfGiven = parser.isSet(QStringLiteral("pdf"));
  if (ticketing || orderReporting) {
    // With both options given this names --ticket, which does not matter, as the next line refuses
    // the pair.
    const std::string name = ticketing ? "--ticket" : "--report-order";
    if (ticketing && orderReporting) return fail("--ticket и --report-order вместе не задают");
    if (exporting || reporting || verifying) {
      return fail(name + " не задают с --export, --report или --verify-journal");
    }
    if (fromGiven || toGiven || outGiven) {
      return fail("--from, --to и --out задают с --export или --report");
    }
    // The flag may also be off because of no-journal=true in a settings file, not just a typed
    // --no-journal. Naming the journal with --journal turns it on again.
    if (!result.options.keepJournal) return fail(name + " нужен журнал, а задан --no-journal");
    if (!pdfGiven) return fail(name + " нужен --pdf FILE.pdf");
    const std::string pdf = parser.value(QStringLiteral("pdf")).toStdString();
    if (pdf.empty()) return fail("--pdf требует имя файла, а не пустую строку");
    if (orderReporting) {
      const std::string id = parser.value(QStringLiteral("report-order")).toStdString();
      if (id.empty()) return fail("--report-order требует номер заказа, а не пустую строку");
      result.orderReportOptions = {id, pdf};
      result.outcome = CommandLineResult::Outcome::OrderReport;
      return result;
    }
    const std::string seqText = parser.value(QStringLiteral("ticket")).toStdString();
    std::int64_t seq = 0;
    const char* end = seqText.data() + seqText.size();
    // Read as strictly as the other numbers, but in 64 bits: "17" is taken, while "17a", "0" and a
    // number beyond the type's range are refused.
    const auto [stop, error] = std::from_chars(seqText.data(), end, seq);
    if (seqText.empty() || error != std::errc() || stop != end || seq < 1) {
      return fail("--ticket принимает номер записи журнала (целое число больше нуля), а не " +
                  Quoted(seqText));
    }
    result.ticketOptions = {seq, pdf};
    result.outcome = CommandLineResult::Outcome::Ticket;
    return result;
  }
  // The commands that write to --pdf have returned by now, so the option has nothing to belong to.
  // A report for a shift takes its file by --out.
  if (pdfGiven) return fail("--pdf задают с --ticket или --report-order");
  if (verifying) {
    // The branch checks what must not be combined before it asks for a journal, so a mixed call is
    // told about the mix first.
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
    // The day alone is not enough here: "15.12.2026" passes for an export but is refused for a
    // report, which needs the time too.
    if (!ParseCalendarMinute(fromText, r.from)) {
      return fail(
          "--from принимает время как \"15.12.2026 08:00\" или \"2026-12-15 08:00\", а не " +
          Quoted(fromText));
    }
    if (!ParseCalendarMinute(toText, r.to)) {
      return fail("--to принимает время как \"15.12.2026 20:00\" или \"2026-12-15 20:00\", а не " +
                  Quoted(toText));
    }
    // Equal times are refused as well, since a period from 08:00 to 08:00 of the same day would
    // hold nothing.
    if (!Before(r.from, r.to)) return fail("--to не позже --from");
    if (!outGiven) return fail("--report нужен --out FILE.pdf");
    r.outPath = result.exportOptions.outPath;
    result.outcome = CommandLineResult::Outcome::Report;
    return result;
  }
  ExportOptions& e = result.exportOptions;
  // Days are read even when no export was asked for, so a malformed --from is reported as such
  // before the message that it has no command to go with.
  if (fromGiven && !ParseCalendarDay(fromText, e.from)) {
    return fail("--from принимает день как 15.12.2026 или 2026-12-15, а не " + Quoted(fromText));
  }
  if (toGiven && !ParseCalendarDay(toText, e.to)) {
    return fail("--to принимает день как 15.12.2026 или 2026-12-15, а не " + Quoted(toText));
  }
  if (!exporting) {
    if (fromGiven || toGiven || outGiven)
      return fail("--from, --to и --out задают с --export или --report");
    // The normal run of the console: the outcome keeps the value the result was created with, and
    // the options hold the merged setup.
    return result;
  }
  if (!result.options.keepJournal) return fail("--export нужен журнал, а задан --no-journal");
  if (!fromGiven || !toGiven) return fail("--export нужны --from и --to");
  // Unlike the report's times, equal days are fine: both ends are included, so the same day given
  // twice exports that one day.
  if (Before(e.to, e.from)) return fail("--to раньше --from");
  result.outcome = CommandLineResult::Outcome::Export;
  return result;
}

}  // namespace ormik
