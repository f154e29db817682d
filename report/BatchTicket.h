#pragma once

#include <optional>
#include <string>

#include "JournalRecord.h"
#include "PaperLines.h"
#include "PaperSoftware.h"

namespace ormik {

// What a batch ticket is made of, as read from the journal.
struct BatchTicket {
  std::string scaleName;
  std::string stream;  // the journal's stream id; empty in a journal kept before the chain
  JournalRecord batch;
  // The order_start of the order the batch was stamped with; none for a batch of no order
  // or when the start is not found.
  std::optional<JournalRecord> orderStart;
  // Who worked the console when the batch was made (WhoText of its run's start); empty
  // when the journal does not say.
  std::string operatorName;
  std::string madeAt;      // when the ticket was made, as the paper shows it
  PaperSoftware software;  // that made the batch's record
};

// The batch's unique id: the journal's stream and the record's seq, "STREAM:SEQ"; the seq
// alone ("SEQ") when the journal has no stream.
std::string BatchUniqueId(const std::string& stream, std::int64_t seq);

// "Талон партии": the scale; the order, product, lot and customer; the batch's number in
// the order ("3 из 10"), its time, net, Доза, the order's tolerance and the verdict; the
// operator; the batch's unique id and its chain hash; a signature line.
PaperLines BatchTicketLines(const BatchTicket& ticket);

}  // namespace ormik
