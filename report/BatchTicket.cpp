/*
 * Lays out the paper ticket for one batch as a list of lines and labelled rows. BatchTicketLines
 * first works out which order the batch belongs to and parses that order's start record, then adds
 * rows depending on whether the batch has an order, a component or neither. The batch record is
 * the main source. The parsed order fills in the customer, the tolerance and a missing dose, and
 * values that neither holds read "нет данных".
 */
#include "BatchTicket.h"

#include "JournalFormat.h"
#include "OrderPaperTexts.h"
#include "OrderRecords.h"
#include "RecordText.h"

namespace ormik {

namespace {

// The ticket's body: what is said, and its value.
// The value column holds a chain hash, 64 digits that cannot wrap, on one line.
const PaperColumns kTicketColumns = {{0.25, false}, {0.75, false}};

std::string OrNoData(const std::string& text) {
  return text.empty() ? "нет данных" : text;
}

// Доза as the controller held it when the batch was made; the order's when the record
// has none.
std::string DoseText(const JournalRecord& batch, const std::optional<ProductionOrder>& order) {
  // The record's own dose wins, written with as many places as the record gives that parameter: 12
  // with two places reads "12,00 кг".
  if (const std::optional<double> doseKg = batch.Number("dose_kg")) {
    return DecimalText(*doseKg, ParamPlaces(batch, "dose")) + " кг";
  }
  return order ? OrderDoseText(*order) : "нет данных";
}

}  // namespace

std::string BatchUniqueId(const std::string& stream, std::int64_t seq) {
  return stream.empty() ? std::to_string(seq) : stream + ":" + std::to_string(seq);
}

PaperLines BatchTicketLines(const BatchTicket& ticket) {
  const JournalRecord& batch = ticket.batch;
  const std::string orderId = BatchOrderId(batch);
  std::optional<ProductionOrder> order;
  // A start record with another id is ignored, since its customer, dose and tolerance would
  // otherwise be printed for this batch. `order` then stays empty, as it does when the start
  // cannot be parsed.
  if (ticket.orderStart && ticket.orderStart->Text("id") == orderId) {
    order = OrderFromStart(*ticket.orderStart);
  }
  PaperLines paper;
  paper.title = "Талон партии " + BatchUniqueId(ticket.stream, batch.seq);
  paper.Add(PaperLine::Kind::Title, {"Талон партии"});
  paper.Text("Весы: " + ticket.scaleName);
  paper.Add(PaperLine::Kind::Gap, {});
  const auto row = [&paper](const char* what, std::string value) {
    paper.Add(PaperLine::Kind::Row, {what, std::move(value)}, &kTicketColumns);
  };
  if (orderId.empty()) {
    row("Заказ", "вне заказа");
  } else {
    row("Заказ", orderId);
    // The customer comes only from the parsed start, so the row is dropped when that is absent or
    // names nobody; product and lot come from the batch record and always get a row.
    if (order && !order->customer.empty()) row("Заказчик", order->customer);
    row("Продукт", OrNoData(batch.Text("product")));
    row("Лот", OrNoData(batch.Text("lot")));
    row("Номер в заказе", BatchNumberText(batch));
  }
  const std::string component = BatchComponentText(batch, order);
  if (!component.empty()) row("Компонент", component);
  row("Время", DateTimeText(batch.at));
  row("Нетто", BatchNetText(batch));
  row("Доза", DoseText(batch, order));
  // A component batch takes its tolerance and verdict from its own stamp, a plain order batch from
  // the order. A batch with neither gets no such rows, having nothing to be judged against.
  if (!component.empty()) {
    // Judged as its component: its batches together against the component's dose.
    const BatchComponentStamp stamp = BatchComponentStampOf(batch);
    row("Доза компонента", stamp.doseKg ? PaperKgText(*stamp.doseKg) : "нет данных");
    row("Набрано по компоненту",
        stamp.kg ? KgText(*stamp.kg, KgPlaces(batch)) + " кг" : "нет данных");
    row("Допуск", stamp.toleranceKg ? "± " + PaperKgText(*stamp.toleranceKg) : "нет данных");
    row("Вердикт", BatchVerdictWords(batch));
  } else if (!orderId.empty()) {
    row("Допуск", order ? OrderToleranceText(*order) : "нет данных");
    row("Вердикт", BatchVerdictWords(batch));
  }
  if (const std::string flags = BatchFlagsText(batch); !flags.empty()) row("Отметка", flags);
  row("Оператор", OrNoData(ticket.operatorName));
  row("Номер записи", BatchUniqueId(ticket.stream, batch.seq));
  row("Хеш SHA-256",
      batch.hash.empty() ? "нет: запись сделана до начала цепочки хешей" : batch.hash);
  paper.Add(PaperLine::Kind::Gap, {});
  for (std::string& line : SoftwareLines(ticket.software)) paper.Text(std::move(line));
  paper.Text("Составлен: " + ticket.madeAt);
  paper.Add(PaperLine::Kind::Signature, {"Оператор"});
  return paper;
}

}  // namespace ormik
