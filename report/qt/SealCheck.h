#pragma once

#include <QString>

#include "PaperLines.h"

namespace ormik {

// Walks the journal's hash chain with the seal's last record as the anchor and says in the
// seal whether it held ("цела") or why not. Reads the whole file: on a worker.
void CheckSeal(const QString& journalPath, ReportSeal& seal);

}  // namespace ormik
