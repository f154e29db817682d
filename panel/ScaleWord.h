#pragma once

#include <cstdint>
#include <string>

namespace ormik {

// What the scale is doing, in one word the operator reads from across the room.
enum class ScaleWord : std::uint8_t {
  Idle,    // "Ожидание": linked, no alarm, not dosing
  Dosing,  // "Дозирование"
  Alarm,   // "Авария": the controller's alarm stands
  NoLink,  // "Нет связи": the port is down, no reply came, or no weight read since
};

std::string ScaleWordText(ScaleWord word);

}  // namespace ormik
