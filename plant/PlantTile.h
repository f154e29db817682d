#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BatchVerdict.h"
#include "LiveScale.h"
#include "PlantDbLook.h"
#include "ScaleWord.h"

namespace ormik {

// How well one of a scale's connections is doing, for its colour.
enum class Health : std::uint8_t { Good, Warning, Bad, Unknown };

struct HealthLine {
  std::string text;
  Health health = Health::Unknown;
};

// Where the overview's data comes from, and whether each source answers now.
struct PlantSources {
  bool mqttGiven = false;
  bool mqttConnected = false;
  bool dbGiven = false;
  bool dbRead = false;  // the last look at the database succeeded
};

// Records the database still lacks of what the broker's events showed, held long enough to
// be more than replication's own pace.
struct ReplicationBacklog {
  std::int64_t records = 0;
  std::int64_t ageMs = 0;
};

// Everything one scale's tile shows, as texts and plain values: the widget only lays them
// out. Pure, so that each word the shift master reads is decided and tested here.
struct PlantTileView {
  std::string name;
  std::string place;      // "PC-12, /dev/ttyUSB0" from the database; empty when not known
  std::string stateText;  // "Ожидание", "Дозирование", "Авария", "Нет связи", "Не в сети", ...
  std::optional<ScaleWord> word;  // none when the state is not live (shown grey)
  std::string alarmText;          // the standing alarm; empty when none
  std::string weightText;         // "12,500" in the scale's places; "—" when not known
  bool fresh = false;             // the weight and state are live; grey otherwise
  std::string orderTitle;  // "Заказ «З-17»", "Заказ не идёт", "Заказ: нет данных"
  std::string orderText;  // "Цемент М500, партия продукта L-17"
  std::string progressText;  // "Партий 2 из 3 · 24,120 из 36,000 кг · вне допуска 1"
  std::string lastBatchText;  // "Последняя партия 12,100 кг, 15.12.2026 08:00:05"
  std::string verdictText;  // "перевес", "в допуске", "после перерыва", ...
  std::optional<BatchVerdict> verdict;
  HealthLine link;  // the console's link to its controller
  HealthLine mqtt;  // the console on the broker
  HealthLine db;    // its journal's replication into the plant database
};

// The tile of the scale `name` from what the broker (`live`) and the database (`db`) have
// said of it, either of them missing. `dbNowMs`: the database's clock at its last look;
// `backlog`: records the events showed that the database still lacks.
PlantTileView TileOf(const std::string& name, const LiveScale* live, const DbScale* db,
                     const PlantSources& sources, std::int64_t dbNowMs,
                     const std::optional<ReplicationBacklog>& backlog = std::nullopt);

// What the overview says while it shows no scale: which sources are missing or silent.
std::string EmptyOverviewText(const PlantSources& sources);

// What the status bar says of the sources: what is missing and what it costs.
std::string MqttSourceText(const PlantSources& sources, const std::string& clientStatus);
std::string DbSourceText(const PlantSources& sources, const std::string& dbStatus);

}  // namespace ormik
