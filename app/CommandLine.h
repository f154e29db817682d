#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "RoleVocabulary.h"
#include "SettingEntry.h"

namespace ormik {

// Clients the Modbus TCP server serves at once, unless the modbus-clients setting says.
constexpr int kDefaultModbusClients = 32;
constexpr int kMaxModbusClients = 256;

struct ConsoleOptions {
  std::string port;
  int frameGapMs = 0;
  // Programs built in code keep no journal unless they say so; the command line keeps one
  // unless --no-journal.
  bool keepJournal = false;
  std::string journalPath = {};  // empty: the default file for the port
  // The scale's name in the shift report (empty: from the port's name).
  std::string scaleName = {};
  std::string ordersDir = {};  // empty: the default folder beside the journal
  // The plant network's broker (empty: nothing is published), the scale's name in the
  // topics (empty: the host name), a CA file for TLS, the credentials file.
  std::string mqttUrl = {};
  std::string mqttName = {};
  std::string mqttCa = {};
  std::string mqttCredentials = {};
  // The Modbus TCP server's [ADDRESS:]PORT (empty: no server), and how many clients it
  // serves at once.
  std::string modbus = {};
  int modbusClients = kDefaultModbusClients;
  // The sealer's socket (empty: the journal is not sealed). The command line names the
  // installed sealer's unless told otherwise.
  std::string sealerPath = {};
  // The plant database's address (empty: the journal is not replicated), and the password
  // file in ~/.pgpass's form (empty: ~/.pgpass itself).
  std::string plantDb = {};
  std::string plantDbCredentials = {};
};

// A calendar day as given on the command line (YYYY-MM-DD, or DD.MM.YYYY as the window
// shows it), checked to exist.
struct CalendarDay {
  int year = 0;
  int month = 0;
  int day = 0;
};

// --export: the journal's records of some days as CSV, then exit.
struct ExportOptions {
  std::string kind;  // batches, alarms, actions or all
  CalendarDay from;
  CalendarDay to;
  std::string outPath;  // empty: standard output
};

// A local date and time to the minute (YYYY-MM-DD HH:MM).
struct CalendarMinute {
  CalendarDay day;
  int hour = 0;
  int minute = 0;
};

// --report: the shift report of a period as PDF, then exit.
struct ReportOptions {
  CalendarMinute from;
  CalendarMinute to;
  std::string outPath;
};

// --ticket: a batch's ticket as PDF, then exit.
struct TicketOptions {
  std::int64_t seq = 0;  // the batch's record in the journal
  std::string pdfPath;
};

// --report-order: an order's report as PDF, then exit.
struct OrderReportOptions {
  std::string id;
  std::string pdfPath;
};

// --verify-journal: walks the journal's hash chain, then exit.
struct VerifyOptions {
  std::string head;  // "S:H": record S must still have hash H; empty: no anchor
  // --key: the sealer's public keys as given (a file or the hex key), each occurrence;
  // empty: the seals are not checked.
  std::vector<std::string> keys;
  // --seal-log: the sealer's log, whose seals of this journal must all still hold.
  std::string sealLog;
};

// Where roles are set up, the one system-wide settings file of the running console's setup
// for everyone but an Администратор: root's, at its fixed place (XDG_CONFIG_DIRS ignored).
inline constexpr char kSystemSettingsFile[] = "/etc/xdg/ormik/ormik-console.conf";

struct CommandLineResult {
  enum class Outcome {
    Run,
    Help,
    Version,
    Export,
    Report,
    Ticket,
    OrderReport,
    Verify,
    Error
  } outcome = Outcome::Run;
  ConsoleOptions options;
  ExportOptions exportOptions;
  ReportOptions reportOptions;
  TicketOptions ticketOptions;
  OrderReportOptions orderReportOptions;
  VerifyOptions verifyOptions;
  std::string message;                // what was wrong, for Error
  std::vector<std::string> warnings;  // settings-file keys that were ignored, and why
};

// Reads YYYY-MM-DD or DD.MM.YYYY; false for any other text or a day the calendar does not
// have.
bool ParseCalendarDay(const std::string& text, CalendarDay& day);
// Reads "YYYY-MM-DD HH:MM" or "DD.MM.YYYY HH:MM"; false for any other text or a time that does not
// exist.
bool ParseCalendarMinute(const std::string& text, CalendarMinute& minute);

// The serial device used when none is named: COM1 on Windows, the first UART on Linux.
std::string DefaultPortName();

// Parses the console's arguments (without the program name) over the settings read from
// the files. Every long option that configures the run has a settings key of the same name
// (`port`, `frame-gap`; a switch takes true or false), so the files supply the defaults and
// the command line overrides them. A file value is checked as the same option on the
// command line would be; a bad one is ignored with a warning naming the file and the key,
// while a bad argument is an error. An explicit --journal keeps a journal whatever the files
// say; --mqtt-ca with a plain mqtt:// broker is an error (a warning when both come from files).
//
// Every option with a settings key is the running console's setup: the port, the line's
// framing, where the records go, what is sealed, served or published. Where the person lacks
// the role to change it (`setupRoleMissing`: where roles are set up, anyone but an
// Администратор), the user's own file supplies none of it (a warning names its keys left
// out) and such an option on the command line of the running console is an error naming it
// and the role, before its value is looked at. The window-less commands (--export,
// --report, --ticket, --report-order, --verify-journal), --help and --version, which only
// read the journal and write a file the person names, keep all their options.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<SettingEntry>& settings = {},
                                   std::optional<Role> setupRoleMissing = std::nullopt);

// The options of the running console's setup, each also a settings key, in the usage's order.
struct SetupOption {
  std::string name;
  bool isSwitch = false;
};
std::vector<SetupOption> ConsoleSetupOptions();

// Whether an environment variable would tune the running console's setup: the program's own
// (ORMIK_..., for tests and commissioning, as the MQTT keep-alive) and PostgreSQL's client
// library's (PG...: the plant database's host and address, TLS, password file). Where the
// person may not change the setup, the program clears them before anything reads them.
bool TunesTheSetup(const std::string& variable);
std::string ConsoleUsage();
// The one line after a usage error that tells where the usage is.
std::string UsageHint();
// "ormik-console 1.0.0"
std::string VersionText();

}  // namespace ormik
