// Whose the running console's setup is, as a table: every option of the setup (read from the
// program's own option table, so that an option added later is in it too), given on the
// command line, in the user's own settings file and in the system-wide one, against every
// kind of person; the window-less commands, open to everyone; the environment cleared.
#include <QTest>
#include <functional>
#include <map>

#include "CommandLine.h"
#include "ProgramRun.h"
#include "RolePeople.h"

using namespace ormik;
using namespace ormik::test;
using Outcome = CommandLineResult::Outcome;

namespace {

// Who may set the scale up: one letter per Who, in its order (Y may, - may not). root holds
// every role, also with a refused file; without a file everybody holds every role.
constexpr char kMaySetUp[] = "Y--YYY-Y";

const char kUserFile[] = "/home/ivanov/.config/ormik/ormik-console.conf";

// A value each option of the setup takes, and where the options keep it. An option not here
// (added since) is still checked for its gate, without its value.
struct Sample {
  const char* value;
  std::function<std::string(const ConsoleOptions&)> field;
};
const std::map<std::string, Sample>& Samples() {
  static const std::map<std::string, Sample> samples{
      {"port", {"/dev/ttyUSB7", [](const ConsoleOptions& o) { return o.port; }}},
      {"frame-gap", {"40", [](const ConsoleOptions& o) { return std::to_string(o.frameGapMs); }}},
      {"journal",
       {"/srv/ormik/other.sqlite", [](const ConsoleOptions& o) { return o.journalPath; }}},
      {"no-journal",
       {"true", [](const ConsoleOptions& o) { return std::string(o.keepJournal ? "" : "true"); }}},
      {"orders", {"/srv/ormik/orders", [](const ConsoleOptions& o) { return o.ordersDir; }}},
      {"scale-name", {"Весы 7", [](const ConsoleOptions& o) { return o.scaleName; }}},
      {"mqtt", {"mqtt://broker.example", [](const ConsoleOptions& o) { return o.mqttUrl; }}},
      {"mqtt-name", {"line7", [](const ConsoleOptions& o) { return o.mqttName; }}},
      {"mqtt-ca", {"/home/ivanov/ca.pem", [](const ConsoleOptions& o) { return o.mqttCa; }}},
      {"mqtt-credentials",
       {"/home/ivanov/cred", [](const ConsoleOptions& o) { return o.mqttCredentials; }}},
      {"modbus", {"1502", [](const ConsoleOptions& o) { return o.modbus; }}},
      {"modbus-clients",
       {"4", [](const ConsoleOptions& o) { return std::to_string(o.modbusClients); }}},
      {"sealer", {"/tmp/nothing", [](const ConsoleOptions& o) { return o.sealerPath; }}},
      {"plant-db",
       {"postgresql://ormik_console@db.example/plant",
        [](const ConsoleOptions& o) { return o.plantDb; }}},
      {"plant-db-credentials",
       {"/home/ivanov/pgpass", [](const ConsoleOptions& o) { return o.plantDbCredentials; }}},
  };
  return samples;
}

const Sample* SampleOf(const std::string& name) {
  const auto found = Samples().find(name);
  return found == Samples().end() ? nullptr : &found->second;
}

// One row per option of the setup and kind of person.
void SetupRows() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("isSwitch");
  QTest::addColumn<int>("who");
  QTest::addColumn<bool>("maySetUp");
  for (const SetupOption& option : ConsoleSetupOptions()) {
    for (int who = 0; who < kWhoCount; ++who) {
      QTest::addRow("%s, %s", option.name.c_str(), kWhoNames[who])
          << QString::fromStdString(option.name) << option.isSwitch << who
          << (kMaySetUp[who] == 'Y');
    }
  }
}

std::optional<Role> SetupRoleMissing(int who) {
  return GrantOf(Who(who)).MissingFor(Action::ChangeSettings);
}

// The warnings that say a role was needed.
QStringList RoleWarnings(const CommandLineResult& result) {
  QStringList said;
  for (const std::string& w : result.warnings) {
    if (QString::fromStdString(w).contains("Нужна роль")) said << QString::fromStdString(w);
  }
  return said;
}

}  // namespace

class TstSetupRights : public QObject {
  Q_OBJECT

 private slots:
  // The one who may not set the scale up cannot start the console with any option of its
  // setup, a value good or bad; the message names the option and the role. Anyone else
  // starts it as before.
  void onTheCommandLine_data() { SetupRows(); }
  void onTheCommandLine() {
    QFETCH(QString, name);
    QFETCH(bool, isSwitch);
    QFETCH(int, who);
    QFETCH(bool, maySetUp);
    const Sample* sample = SampleOf(name.toStdString());
    QStringList args{"--" + name};
    if (!isSwitch) args << (sample ? sample->value : "x");
    const CommandLineResult result = ParseCommandLine(ToArgs(args), {}, SetupRoleMissing(who));
    const QString message = QString::fromStdString(result.message);
    if (!maySetUp) {
      QCOMPARE(int(result.outcome), int(Outcome::Error));
      QCOMPARE(message, "Нужна роль «Администратор»: настройку весов (--" + name +
                            ") меняет только Администратор; без этих параметров консоль "
                            "работает по /etc/xdg/ormik/ormik-console.conf");
      return;
    }
    QVERIFY2(!message.contains("Нужна роль"), qPrintable(message));
    if (!sample) return;
    QCOMPARE(int(result.outcome), int(Outcome::Run));
    QCOMPARE(sample->field(result.options), std::string(sample->value));
  }

  // The user's own file sets nothing of the scale for them: each key left out, named in a
  // warning with the file and the role. The system-wide file's keys hold for everyone.
  void inTheSettingsFiles_data() { SetupRows(); }
  void inTheSettingsFiles() {
    QFETCH(QString, name);
    QFETCH(bool, isSwitch);
    QFETCH(int, who);
    QFETCH(bool, maySetUp);
    const Sample* sample = SampleOf(name.toStdString());
    const std::string value = sample ? sample->value : isSwitch ? "true" : "x";
    const std::string key = name.toStdString();
    const CommandLineResult defaults = ParseCommandLine({}, {}, SetupRoleMissing(who));
    const CommandLineResult user =
        ParseCommandLine({}, {{kUserFile, key, value, false}}, SetupRoleMissing(who));
    QCOMPARE(int(user.outcome), int(Outcome::Run));
    const QStringList said = RoleWarnings(user);
    if (maySetUp) {
      QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
      if (sample) QCOMPARE(sample->field(user.options), value);
    } else {
      QCOMPARE(said, QStringList{QString::fromUtf8(kUserFile) +
                                 ": Нужна роль «Администратор»: ключи " + name +
                                 " пропущены, настройку весов консоль берёт только из "
                                 "/etc/xdg/ormik/ormik-console.conf"});
      if (sample) {
        QCOMPARE(sample->field(user.options), sample->field(defaults.options));
        QVERIFY(sample->field(user.options) != value);
      }
    }
    // The system's file, beside the user's which says otherwise, holds for everyone.
    if (!sample) return;
    const std::string mine = key == "frame-gap" ? "30" : key == "modbus-clients" ? "9" : value;
    const CommandLineResult both = ParseCommandLine(
        {}, {{kUserFile, key, mine, false}, {kSystemSettingsFile, key, value, true}},
        SetupRoleMissing(who));
    QCOMPARE(sample->field(both.options), value);
    QCOMPARE(RoleWarnings(both).size(), maySetUp ? 0 : 1);
  }

  // Several keys of the user's file, and several options, are named in one line each.
  void severalAreNamedTogether() {
    const std::optional<Role> operatorOnly = SetupRoleMissing(int(Who::Operator));
    const CommandLineResult files =
        ParseCommandLine({},
                         {{kUserFile, "journal", "/tmp/x.sqlite", false},
                          {kUserFile, "port", "/dev/ttyUSB1", false},
                          {kUserFile, "speed", "9600", false},
                          {kSystemSettingsFile, "port", "/dev/ttyUSB0", true}},
                         operatorOnly);
    QCOMPARE(files.options.port, std::string("/dev/ttyUSB0"));
    QVERIFY(files.options.journalPath.empty());
    QCOMPARE(RoleWarnings(files).size(), 1);
    QVERIFY(RoleWarnings(files).first().contains("ключи journal, port пропущены"));
    // A key that is no option is told as before.
    QVERIFY(QString::fromStdString(files.warnings.front()).contains("неизвестный ключ «speed»"));

    const CommandLineResult line = ParseCommandLine(
        ToArgs({"--journal", "/tmp/x.sqlite", "--sealer", "/tmp/nothing", "--frame-gap", "999"}),
        {}, operatorOnly);
    QCOMPARE(int(line.outcome), int(Outcome::Error));
    QVERIFY2(QString::fromStdString(line.message)
                 .startsWith("Нужна роль «Администратор»: настройку весов (--frame-gap, "
                             "--journal, --sealer)"),
             line.message.c_str());
  }

  // The window-less commands read the journal and write a file the person names: open to
  // everyone, with all their options. Their journal is the scale's: for one who may not
  // set the scale up, the user's own file does not name it either.
  void windowlessCommandsForEveryone_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("who");
    const QString hash(64, 'a');
    const struct {
      const char* name;
      QStringList args;
      Outcome outcome;
    } commands[] = {
        {"export",
         {"--export", "all", "--from", "2026-12-01", "--to", "2026-12-15", "--journal",
          "/srv/j.sqlite", "--out", "/tmp/a.csv"},
         Outcome::Export},
        {"export by port",
         {"--export", "batches", "--from", "2026-12-01", "--to", "2026-12-15", "--port",
          "/dev/ttyUSB1"},
         Outcome::Export},
        {"report",
         {"--report", "--from", "2026-12-15 08:00", "--to", "2026-12-15 20:00", "--out",
          "/tmp/r.pdf", "--journal", "/srv/j.sqlite"},
         Outcome::Report},
        {"ticket",
         {"--ticket", "12", "--pdf", "/tmp/t.pdf", "--journal", "/srv/j.sqlite"},
         Outcome::Ticket},
        {"order report",
         {"--report-order", "O-7", "--pdf", "/tmp/o.pdf", "--port", "/dev/ttyS1"},
         Outcome::OrderReport},
        {"verify",
         {"--verify-journal", "--journal", "/srv/j.sqlite", "--head", "3:" + hash, "--key", hash,
          "--seal-log", "/tmp/seals.log"},
         Outcome::Verify},
        {"help", {"--help", "--port", "/dev/ttyUSB1"}, Outcome::Help},
        {"version", {"--version"}, Outcome::Version},
    };
    for (const auto& command : commands) {
      for (int who = 0; who < kWhoCount; ++who) {
        QTest::addRow("%s, %s", command.name, kWhoNames[who])
            << command.args << int(command.outcome) << who;
      }
    }
  }
  void windowlessCommandsForEveryone() {
    QFETCH(QStringList, args);
    QFETCH(int, outcome);
    QFETCH(int, who);
    const CommandLineResult result = ParseCommandLine(ToArgs(args), {}, SetupRoleMissing(who));
    QCOMPARE(int(result.outcome), outcome);
    if (args.contains("--journal"))
      QCOMPARE(result.options.journalPath, std::string("/srv/j.sqlite"));

    const CommandLineResult filed =
        ParseCommandLine(ToArgs({"--verify-journal"}),
                         {{kUserFile, "journal", "/home/ivanov/mine.sqlite", false},
                          {kSystemSettingsFile, "port", "/dev/ttyUSB0", true}},
                         SetupRoleMissing(who));
    QCOMPARE(int(filed.outcome), int(Outcome::Verify));
    QCOMPARE(filed.options.journalPath,
             std::string(kMaySetUp[who] == 'Y' ? "/home/ivanov/mine.sqlite" : ""));
    QCOMPARE(filed.options.port, std::string("/dev/ttyUSB0"));
  }

  // What the program clears from its environment for one who may not set the scale up; the
  // settings folders need no clearing (their files are not read then) and Qt's own stay.
  void environmentThatTunesTheSetup_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<bool>("cleared");
    for (const char* name : {"ORMIK_MQTT_KEEPALIVE_S", "ORMIK_ANYTHING", "PGHOST", "PGHOSTADDR",
                             "PGSSLMODE", "PGSSLROOTCERT", "PGPASSFILE", "PGSERVICEFILE"}) {
      QTest::newRow(name) << name << true;
    }
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "QT_LOGGING_RULES",
                             "QT_QPA_PLATFORM", "LANG", "DISPLAY", "ormik_lower", "PATH"}) {
      QTest::newRow(name) << name << false;
    }
  }
  void environmentThatTunesTheSetup() {
    QFETCH(QString, variable);
    QFETCH(bool, cleared);
    QCOMPARE(TunesTheSetup(variable.toStdString()), cleared);
  }
};

QTEST_APPLESS_MAIN(TstSetupRights)
#include "tst_setuprights.moc"
