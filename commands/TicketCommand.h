#pragma once

#include "CommandLine.h"

namespace ormik {

// ormik-console --ticket SEQ --pdf FILE: writes the ticket of the batch recorded as SEQ and
// returns the exit status (0, or 1 when the journal is missing or is not one, has no record
// SEQ, the record is no batch, or the file cannot be written, with the reason on stderr).
// Needs a QGuiApplication (the offscreen platform does), no window and no port.
int RunTicket(const ConsoleOptions& options, const TicketOptions& ticketOptions);

}  // namespace ormik
