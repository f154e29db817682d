#pragma once

#include <string>

#include "PgConnection.h"
#include "PlantDbAddress.h"
#include "PlantStore.h"

namespace ormik {

// The plant database on PostgreSQL, through libpq (PgConnection): connected on demand, the
// schema made or brought up when it is missing or older (docs/plant-db.sql, built in, under
// an advisory lock so that consoles starting together do not make it twice), each page
// one statement and so one transaction. Every call waits at most its time-out.
class PgPlantStore : public PlantStore {
 public:
  struct Settings {
    PlantDbParameters parameters;
    std::string place;  // "host:5432/plant", for the texts
    int connectTimeoutMs = 15000;
    int statementTimeoutMs = 30000;
  };

  PgPlantStore(Settings settings, int wakeFd = -1);

  bool Ready() override;
  void Drop() override { connection_.Close(); }
  std::string error() const override { return error_; }
  std::optional<RecordAsStored> Head(const std::string& stream) override;
  std::optional<PageOutcome> Insert(const std::string& stream, const ScaleIdentity& who,
                                    const std::vector<RecordAsStored>& page) override;
  std::optional<std::int64_t> Audit(const std::string& stream, const std::string& previousHash,
                                    const std::vector<RecordAsStored>& records) override;
  bool Touch(const std::string& stream, const ScaleIdentity& who,
             const std::string& problem) override;

  // The connection, for what it is (TLS, password) once Ready.
  const PgConnection& connection() const { return connection_; }

 private:
  bool MakeSchema();
  bool Fail(const PgResult& result, const char* what);

  Settings settings_;
  PgConnection connection_;
  std::string error_;
  bool schemaChecked_ = false;
};

}  // namespace ormik
