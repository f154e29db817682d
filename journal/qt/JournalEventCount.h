#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <cstdint>
#include <limits>
#include <optional>

namespace ormik {

// The event counter (EventCount.h) as the file has it after record `upToSeq`: the highest
// count stored, or, where records were stored before the counter was kept, the number of
// counted records, whichever is more, so that it never goes back. Two queries along the
// kinds' index; none, with the error, when the file cannot be read.
std::optional<std::int64_t> StoredEventCount(
    const QSqlDatabase& db, std::int64_t upToSeq = std::numeric_limits<std::int64_t>::max(),
    QSqlError* error = nullptr);

}  // namespace ormik
