#include "StorageRoom.h"

#include "DecimalText.h"

namespace ormik {

namespace {

constexpr std::uint64_t kGiB = 1024 * kMiB;

// "свободно 812 МБ из 20 ГБ (4 %)", the share rounded down so that 4,9 % never reads 5 %.
std::string FreeText(const StorageRoom& room) {
  const std::uint64_t percent = room.totalBytes == 0 ? 0 : room.freeBytes * 100 / room.totalBytes;
  return "свободно " + SizeText(room.freeBytes) + " из " + SizeText(room.totalBytes) + " (" +
         std::to_string(percent) + " %)";
}

}  // namespace

RoomLevel LevelOf(const StorageRoom& room) {
  if (room.freeBytes < kCriticalRoomBytes) return RoomLevel::Critical;
  // Compared in whole numbers: 5 % of a disk of many terabytes fits in 64 bits easily.
  const bool underShare = room.freeBytes * 100 < room.totalBytes * kLowRoomPercent;
  return room.freeBytes < kLowRoomBytes || underShare ? RoomLevel::Low : RoomLevel::Enough;
}

std::string SizeText(std::uint64_t bytes) {
  if (bytes < kGiB) return std::to_string(bytes / kMiB) + " МБ";
  const double gib = static_cast<double>(bytes) / static_cast<double>(kGiB);
  // One place while it says something (1,5 ГБ), none from 10 ГБ on.
  return DecimalText(gib, gib < 10.0 ? 1 : 0) + " ГБ";
}

std::string RoomWarning(const StorageRoom& room) {
  if (LevelOf(room) == RoomLevel::Enough) return {};
  return "Мало места на диске журнала: " + FreeText(room);
}

std::string RoomAlarm(const StorageRoom& room) {
  if (LevelOf(room) != RoomLevel::Critical) return {};
  return "Диск журнала почти заполнен: " + FreeText(room);
}

}  // namespace ormik
