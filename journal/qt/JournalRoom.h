#pragma once

#include <QString>
#include <optional>

#include "StorageRoom.h"

namespace ormik {

// The room on the disk that holds the journal `journalPath` (its folder, or the nearest
// folder above it that exists); none when the system cannot tell. A file system call: on a
// worker, as the network's disks can be slow to answer.
std::optional<StorageRoom> RoomOfJournal(const QString& journalPath);

}  // namespace ormik
