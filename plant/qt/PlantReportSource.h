#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PlantDbAccess.h"
#include "PlantReport.h"

namespace ormik {

struct PlantReportRequest {
  std::int64_t fromMs = 0;  // [fromMs, toMs), UTC
  std::int64_t toMs = 0;
  std::int64_t nowMs = 0;           // an alarm still standing lasts until then
  std::vector<std::string> scales;  // empty: every scale the database holds
};

// The request for the local days `from` to `to`, both included, as of now.
PlantReportRequest PlantDaysRequest(const QDate& from, const QDate& to,
                                    std::vector<std::string> scales);

// Reads what the plant report of the request needs from the database, in one snapshot, and
// sums it up (BuildPlantReport): the batches grouped and their kilograms summed by the
// database, who worked each scale by the database's grouping of the records that name them,
// the episodes' records of a week around the period streamed through a cursor a page at a
// time, each journal's last record before the period's end. Memory stays bounded whatever
// the period. `progress(done)` (0 to 1) returns false to stop. Runs on a worker, with a
// connection of its own; nothing, with the reason in `error`, when the database fails.
std::optional<PlantReport> LoadPlantReport(const PlantDbAccess& access,
                                           const PlantReportRequest& request,
                                           const std::function<bool(double)>& progress,
                                           QString* error);

}  // namespace ormik
