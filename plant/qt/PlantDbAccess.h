#pragma once

#include <QString>
#include <optional>
#include <string>

#include "PgConnection.h"
#include "PlantDbAddress.h"

namespace ormik {

// How the overview and the report reach the plant database: libpq's parameters (the
// password from ~/.pgpass or the credentials file, never from the address) and the place
// as a person is told it.
struct PlantDbAccess {
  PlantDbParameters parameters;
  std::string place;  // "host:5432/plant"
};

// The access for `url` with the password file `credentials` (empty: ~/.pgpass); nothing,
// with the reason in `error`, for a bad address or a file others may read. Statements are
// cut by the server after `statementTimeoutMs`.
std::optional<PlantDbAccess> PlantDbAccessOf(const std::string& url, const QString& credentials,
                                             int statementTimeoutMs, std::string& error);

// Connects within `timeoutMs`; false with the reason in words in `error`. `warning` is set
// when the password went to another machine without TLS.
bool ConnectPlantDb(PgConnection& connection, const PlantDbAccess& access, int timeoutMs,
                    std::string& error, std::string* warning = nullptr);

}  // namespace ormik
