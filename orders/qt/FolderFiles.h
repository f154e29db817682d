#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <optional>
#include <string>

namespace ormik {

// File work of the folders other programs write into (orders, recipes), run off the GUI
// thread. Each says what went wrong in Russian through `problem`.

// What a file was when it was read: one replaced under the same name reads otherwise.
struct FileStamp {
  qint64 bytes = 0;
  QDateTime modified;
  bool operator==(const FileStamp& other) const {
    return bytes == other.bytes && modified == other.modified;
  }
};

// At most `maxBytes` + 1 of the file, so that a caller can tell it is too large; none when
// it cannot be read.
std::optional<std::string> ReadBounded(const QString& path, std::size_t maxBytes);

// Writes the file whole or not at all (a temporary file renamed over it).
bool WriteWhole(const QString& path, const QByteArray& bytes, QString& problem);

// Moves `name` out of `fromDir` into `rejectedDir` under a name not yet taken there
// ("order-2.json" beside "order.json"), with NAME.error.txt beside it giving `reason`. The
// reason is written first: a file is never in `rejectedDir` without it.
bool MoveAside(const QString& fromDir, const QString& rejectedDir, const QString& name,
               const QString& reason, QString& problem);

}  // namespace ormik
