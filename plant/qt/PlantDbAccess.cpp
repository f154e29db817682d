/*
 * Turns a database address and a password file into connection parameters, and later opens
 * connections with them, telling failures in words through `error`.
 */
#include "PlantDbAccess.h"

#include "CredentialsFile.h"
#include "ReplicationStatus.h"

namespace ormik {

// Nothing is connected to here: a result means that the address parsed and the file passed its
// check, not that the server answers.
std::optional<PlantDbAccess> PlantDbAccessOf(const std::string& url, const QString& credentials,
                                             int statementTimeoutMs, std::string& error) {
  const std::optional<PlantDbAddress> address = ParsePlantDbUrl(url, error);
  if (!address) return std::nullopt;
  // A password file others may read is refused, as the console refuses it; libpq would
  // only warn.
  if (!credentials.isEmpty()) {
    if (const auto problem = CredentialsFileProblem(credentials)) {
      error = *problem;
      return std::nullopt;
    }
  }
  PlantDbAccess access;
  access.place = PlantDbPlace(*address);
  access.parameters = PlantDbConnectionParameters(*address, credentials.toStdString(),
                                                  "ormik-plant", statementTimeoutMs);
  return access;
}

bool ConnectPlantDb(PgConnection& connection, const PlantDbAccess& access, int timeoutMs,
                    std::string& error, std::string* warning) {
  if (!connection.Connect(access.parameters, timeoutMs)) {
    error = PlantDbConnectError(access.place, connection.error());
    return false;
  }
  // Read after connecting, because the host, the use of a password and TLS are asked of the open
  // connection. A failed connect leaves `warning` untouched.
  if (warning) {
    *warning =
        PlainPasswordWarning(connection.host(), connection.usedPassword(), connection.sslInUse());
  }
  return true;
}

}  // namespace ormik
