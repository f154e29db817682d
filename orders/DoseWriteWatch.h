#pragma once

#include <cstdint>
#include <string>

#include "ConsoleEvents.h"

namespace ormik {

// One Доза write handed to the console, watched from the console's events until the
// controller has confirmed it or it has failed. The console queues one request: a command
// or an entry that goes out before the write took its place. A write counts once it went
// out (the ParamWriteSent of its own five digits) and a read-back of Доза shows its value;
// a read-back of another value, an alarm after it went out, or no read-back within
// kConfirmMs of its taking is a failure. Pure: time comes from outside.
class DoseWriteWatch {
 public:
  // How long a write may take from the console's taking it to its read-back: the line's
  // own time-out is 5 s, and a read cycle may run before the write goes out.
  static constexpr std::int64_t kConfirmMs = 15000;

  enum class State : std::uint8_t {
    Waiting,    // not yet confirmed, still in time
    Confirmed,  // read back as written
    Failed,     // replaced in the queue, refused, or answered by an alarm: failure() says
    TimedOut,   // no read-back within kConfirmMs of its taking
  };

  // The console took the write of `kg` as the five digits `field` at `takenMs` (its clock).
  DoseWriteWatch(double kg, std::string field, std::int64_t takenMs);
  // A write that went out before the watch began (a restart after it): only its read-back
  // is awaited, from `sinceMs` on.
  static DoseWriteWatch AlreadySent(double kg, std::string field, std::int64_t sinceMs);

  // The console's events, in their order.
  void Report(const ConsoleEvent& event);
  // Доза as the controller was read to hold it (`kg` its number, none when its text is no
  // number; `text` as read): a ParamRead of Доза after the write went out.
  void ReadBack(const std::optional<double>& kg, const std::string& text);

  // Where the write stands at `ms` (the console's clock). A confirmation or a failure the
  // events told comes before the time-out, however late it is asked.
  State At(std::int64_t ms) const;
  bool sent() const { return sent_; }
  // Why it failed (State::Failed), in Russian: "запись Дозы не ушла: её место в очереди
  // заняла команда «Пуск»", "контроллер не принял Дозу 12,00 кг: прочитано 4,00 кг".
  const std::string& failure() const { return failure_; }
  // The time-out as a reason: "контроллер не показал её за 15 с".
  static std::string TimeOutText();

  double kg() const { return kg_; }
  const std::string& field() const { return field_; }

 private:
  double kg_ = 0.0;
  std::string field_;
  std::int64_t takenMs_ = 0;
  bool sent_ = false;
  bool confirmed_ = false;
  std::string failure_;
};

}  // namespace ormik
