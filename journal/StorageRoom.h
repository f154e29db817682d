#pragma once

#include <cstdint>
#include <string>

namespace ormik {

// Room on the disk that holds the journal, and what the console makes of it: below 1 GB or
// 5 % free the journal's status warns, saying how much is left; below 100 MB an alarm of
// the console's own stands in the alarm list. A journal that cannot be written at all is
// the writer's own fault (records wait in memory); this is the warning before it.
struct StorageRoom {
  std::uint64_t freeBytes = 0;  // what the console's user may still write
  std::uint64_t totalBytes = 0;
};

enum class RoomLevel { Enough, Low, Critical };

inline constexpr std::uint64_t kMiB = 1024ull * 1024;
inline constexpr std::uint64_t kLowRoomBytes = 1024 * kMiB;
inline constexpr int kLowRoomPercent = 5;
inline constexpr std::uint64_t kCriticalRoomBytes = 100 * kMiB;

RoomLevel LevelOf(const StorageRoom& room);

// "512 МБ", "1,5 ГБ", "120 ГБ": a size as a person reads it.
std::string SizeText(std::uint64_t bytes);
// What the status says: "Мало места на диске журнала: свободно 812 МБ из 20 ГБ (4 %)";
// empty with enough room.
std::string RoomWarning(const StorageRoom& room);
// The alarm's text below kCriticalRoomBytes: "Диск журнала почти заполнен: свободно 52 МБ из
// 1 ГБ (5 %)"; empty above it.
std::string RoomAlarm(const StorageRoom& room);

}  // namespace ormik
