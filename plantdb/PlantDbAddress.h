#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ormik {

// Where the plant database is: a PostgreSQL connection URI,
//   postgresql://[user@][host][:port][,host2[:port2]...][/database][?name=value&...]
// (postgres:// too; an IPv6 address in brackets; no host: the local socket). Several hosts
// are tried in turn, as libpq does, for a primary with its standby.
struct PlantDbAddress {
  struct Host {
    std::string host;  // empty: the local socket
    std::string port;  // empty: 5432
  };
  std::string user;  // empty: the login's name, as libpq takes it
  std::vector<Host> hosts;
  std::string database;  // empty: the user's name, as libpq takes it
  // The connection's options from the query, as given (sslmode, sslrootcert, ...).
  std::vector<std::pair<std::string, std::string>> options;

  // An option's value, empty when not given.
  std::string Option(const std::string& name) const;
};

// The address, or nothing with the reason in `error`. A password in it (user:password@,
// or ?password=) is refused: anyone on the machine sees a command line, so the password
// comes from ~/.pgpass or the credentials file. Only the options a console needs are
// taken (TLS, the time-out to connect, the name shown to the DBA, which of several hosts);
// others, which could point libpq at another password file or change the session, are
// refused. The error never repeats a password.
std::optional<PlantDbAddress> ParsePlantDbUrl(const std::string& url, std::string& error);

// The address as it may be shown: a password after "user:" and a password= value as "***".
std::string PlantDbUrlWithoutSecrets(const std::string& url);

// "host:5432/plant" (hosts joined by ","), as the operator is told.
std::string PlantDbPlace(const PlantDbAddress& address);

// What a console asks of libpq besides the address: keywords and values for
// PQconnectdbParams. Dead peers are found within seconds (TCP keep-alives, a user time-out),
// a statement is cut by the server after `statementTimeoutMs`, texts are UTF-8, and of
// several hosts the one that takes writes is chosen unless the address says otherwise.
// `passFile`, when not empty, is where libpq finds the password (~/.pgpass's form).
using PlantDbParameters = std::vector<std::pair<std::string, std::string>>;
PlantDbParameters PlantDbConnectionParameters(const PlantDbAddress& address,
                                              const std::string& passFile,
                                              const std::string& applicationName,
                                              int statementTimeoutMs);

// Why a connection to `place` failed, in words for the operator, from libpq's message.
std::string PlantDbConnectError(const std::string& place, const std::string& why);

// The seconds libpq waits to connect when the address gives no connect_timeout.
inline constexpr int kPlantDbConnectTimeoutS = 10;

}  // namespace ormik
