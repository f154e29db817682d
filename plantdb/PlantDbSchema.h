#pragma once

namespace ormik {

// The version of schema `ormik` this program makes and reads (ormik.meta's schema_version).
inline constexpr int kPlantSchemaVersion = 1;

// docs/plant-db.sql as built into the program: the statements that make the schema, or bring
// an older one up, each of which may run again.
const char* PlantSchemaSql();

}  // namespace ormik
