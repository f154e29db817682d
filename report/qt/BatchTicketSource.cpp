/*
 * Gathers from the journal what a batch ticket needs. LoadBatchTicket reads the batch record
 * first, then looks backwards from it for the order and the program run it belongs to, and last
 * adds the stream's id and the software. Failing at any step gives no ticket, with the reason in
 * `error`.
 */
#include "BatchTicketSource.h"

#include "JournalKinds.h"
#include "OrderRecords.h"
#include "PaperSoftwareSource.h"
#include "RecordText.h"

namespace ormik {

namespace {

// `error` may be null when the caller does not want the reason.
bool Fail(const QString& why, QString* error) {
  if (error) *error = why;
  return false;
}

// The record of `kind` just before `seq`, when there is one.
bool RecordBefore(JournalReader& journal, const char* kind, qint64 seq,
                  std::optional<JournalRecord>& found) {
  // False means the read failed; finding no such record is a success that leaves `found` empty.
  const auto page = journal.pageBefore({kind}, seq, 0, 1);
  if (!page) return false;
  if (!page->empty()) found = page->front();
  return true;
}

}  // namespace

std::optional<BatchTicket> LoadBatchTicket(JournalReader& journal, qint64 seq, QString* error) {
  if (!journal.open()) {
    Fail(journal.error(), error);
    return std::nullopt;
  }
  JournalReader::Range one;
  one.afterSeq = seq - 1;
  one.limit = 1;
  const auto read = journal.read(one);
  if (!read) {
    Fail(journal.error(), error);
    return std::nullopt;
  }
  // The range asks for the first record after seq - 1, which is a later one if `seq` is absent:
  // asking for 120 could give 121, so the number is compared.
  if (read->empty() || read->front().seq != seq) {
    Fail(QStringLiteral("записи №%1 в журнале нет").arg(seq), error);
    return std::nullopt;
  }
  BatchTicket ticket;
  ticket.batch = read->front();
  if (ticket.batch.kind != kind::kBatch) {
    Fail(QStringLiteral("запись №%1 — не партия, а «%2»")
             .arg(seq)
             .arg(QString::fromStdString(KindTitle(ticket.batch.kind))),
         error);
    return std::nullopt;
  }
  // One order runs at a time: the batch's order began at the last order_start before it.
  std::optional<JournalRecord> start;
  std::optional<JournalRecord> run;
  const auto stream = journal.streamId();
  // A missing order or run is acceptable; only a failed read ends the loading here.
  if (!RecordBefore(journal, kind::kOrderStart, seq, start) ||
      !RecordBefore(journal, kind::kProgramStart, seq, run) || !stream) {
    Fail(journal.error(), error);
    return std::nullopt;
  }
  // The last order may have ended before this batch was made, so its id must match the batch's; a
  // batch without an order id gets no order.
  if (start && !BatchOrderId(ticket.batch).empty() &&
      start->Text("id") == BatchOrderId(ticket.batch)) {
    ticket.orderStart = std::move(start);
  }
  if (run) {
    const std::string who = WhoText(*run);
    // Falls back to the login when the record yields no fuller name.
    ticket.operatorName = who.empty() ? run->Text("user") : who;
  }
  ticket.stream = *stream;
  // The range is the batch alone, so the software and counter are those that apply to this one
  // record.
  auto software = LoadPaperSoftware(journal, seq, seq);
  if (!software) {
    Fail(journal.error(), error);
    return std::nullopt;
  }
  ticket.software = std::move(*software);
  return ticket;
}

}  // namespace ormik
