/*
 * Measures a journal's disk by climbing to an existing folder and asking QStorageInfo there.
 */
#include "JournalRoom.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace ormik {

std::optional<StorageRoom> RoomOfJournal(const QString& journalPath) {
  QString folder = QFileInfo(journalPath).absolutePath();
  // The root is its own parent, so a missing drive would loop forever without isRoot.
  while (!QFileInfo::exists(folder) && !QDir(folder).isRoot()) {
    folder = QFileInfo(folder).absolutePath();
  }
  const QStorageInfo disk(folder);
  if (!disk.isValid() || !disk.isReady() || disk.bytesTotal() <= 0) return std::nullopt;
  // Clamped before the cast: -1 would become 2^64-1 free bytes.
  return StorageRoom{static_cast<std::uint64_t>(std::max<qint64>(0, disk.bytesAvailable())),
                     static_cast<std::uint64_t>(disk.bytesTotal())};
}

}  // namespace ormik
