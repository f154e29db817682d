/*
 * Settles the fate of one dose write from the console's events. Report first waits for the write
 * to go out, then passes read-backs on to ReadBack, and either may set confirmed_ or fill
 * failure_. Whichever comes first is final, as both methods return at once afterwards. No timer
 * runs here: At works the time-out out from the time it is given.
 */
#include "DoseWriteWatch.h"

#include <utility>

#include "BatchVerdict.h"
#include "DecimalText.h"
#include "OrderTexts.h"

namespace ormik {

DoseWriteWatch::DoseWriteWatch(double kg, std::string field, std::int64_t takenMs)
    : kg_(kg), field_(std::move(field)), takenMs_(takenMs) {}

DoseWriteWatch DoseWriteWatch::AlreadySent(double kg, std::string field, std::int64_t sinceMs) {
  DoseWriteWatch watch(kg, std::move(field), sinceMs);
  watch.sent_ = true;
  return watch;
}

std::string DoseWriteWatch::TimeOutText() {
  return "контроллер не показал её за " + std::to_string(kConfirmMs / 1000) + " с";
}

DoseWriteWatch::State DoseWriteWatch::At(std::int64_t ms) const {
  if (confirmed_) return State::Confirmed;
  if (!failure_.empty()) return State::Failed;
  // Taken at 1000, the write is Waiting at 15999 and TimedOut at 16000. This is not stored, so a
  // read-back reported later can still confirm it.
  if (ms - takenMs_ >= kConfirmMs) return State::TimedOut;
  return State::Waiting;
}

void DoseWriteWatch::ReadBack(const std::optional<double>& kg, const std::string& text) {
  if (!sent_ || confirmed_ || !failure_.empty()) return;
  if (kg && Micrograms(*kg) == Micrograms(kg_)) {
    confirmed_ = true;
    return;
  }
  failure_ = "контроллер не принял Дозу " + DoseKgText(kg_, 2) + ": прочитано " +
             (kg ? DoseKgText(*kg, PlacesAfterComma(text)) : "«" + text + "»");
}

void DoseWriteWatch::Report(const ConsoleEvent& event) {
  if (confirmed_ || !failure_.empty()) return;
  switch (event.kind) {
    case ConsoleEventKind::CommandSent:
      // The console queues one request: a command that went out first took the write's place.
      if (!sent_) {
        const CommandMeaning& command = MeaningOf(event.command.value_or(Command::Start));
        failure_ = std::string("запись Дозы не ушла: её место в очереди заняла команда «") +
                   command.name + "»";
      }
      break;
    case ConsoleEventKind::ParamWriteSent:
      // Once the write is out, later entries do not matter. Before that, a Доза entry with other
      // digits also counts as having taken its place.
      if (sent_) break;
      if (event.param == Param::Dose && event.text == field_) {
        sent_ = true;
      } else {
        const ParamMeaning& param = MeaningOf(event.param.value_or(Param::Dose));
        failure_ =
            std::string("запись Дозы не ушла: её место в очереди занял ввод «") + param.name + "»";
      }
      break;
    case ConsoleEventKind::ParamRead:
      if (event.param == Param::Dose) ReadBack(event.number, event.text);
      break;
    case ConsoleEventKind::AlarmRaised:
      // An alarm before the write went out is passed over, as the write may still go.
      if (sent_) {
        failure_ = "запись Дозы не подтверждена: авария " + std::to_string(event.code) +
                   (event.text.empty() ? std::string() : " «" + event.text + "»");
      }
      break;
    default:
      break;
  }
}

}  // namespace ormik
