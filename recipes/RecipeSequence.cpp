/*
 * Decides, call by call, which dose of a running recipe order goes to the controller next, when it
 * may go, and when the sequence has to stop. Next proposes a write, the caller confirms handing it
 * over through Taken, and Report then feeds the console's events to the watch on it. While that
 * watch waits, Next proposes nothing more. A correction is worked out by CorrectionFor, stored by
 * Request and sent through the same Next. StateText describes this state without changing it.
 */
#include "RecipeSequence.h"

#include <cmath>
#include <utility>

#include "DayTime.h"
#include "OrderDose.h"
#include "OrderTexts.h"

namespace ormik {

namespace {

std::string Kg(double kg, int places) {
  return DoseKgText(kg, places);
}

std::string ComponentName(const OrderProgress& running, const RecipeStep& step) {
  const RecipeComponent* c = ComponentOf(running.order(), step.component);
  return "компонента " + std::to_string(step.component) + " «" + (c ? c->name : "?") + "»";
}

// Compared as Micrograms counts, since equal doses may differ as doubles by a binary residue.
bool SameKg(double a, double b) {
  return Micrograms(a) == Micrograms(b);
}

}  // namespace

std::optional<RecipeSequence::Write> RecipeSequence::Wanted(const OrderProgress& running) const {
  // The order must have a recipe: Next and StateText both check that before they call this.
  const RecipeState& r = *running.recipe();
  // A requested correction goes ahead of the order's own next write, but only while its step is
  // still the current one and awaits a decision.
  if (requested_ && requested_->dose.step == r.step && running.AwaitingDecision())
    return requested_;
  const std::optional<RecipeDoseWrite> wanted = running.WantedWrite();
  if (!wanted) return std::nullopt;
  // The field's digits stay empty here; Next fills them in once the decimal places are known.
  return Write{*wanted, std::string(), !r.resumed};
}

RecipeSequence::Decision RecipeSequence::Next(const std::optional<OrderProgress>& running,
                                              const Now& now) {
  Decision decision;
  // Cleared on every call, even one that returns early, so a Пуск is weighed against one decision
  // only.
  const bool startSeen = std::exchange(startSeen_, false);
  if (!running || !running->recipe()) {
    inFlight_.reset();
    requested_.reset();
    return decision;
  }
  const RecipeState& r = *running->recipe();
  // The fallback of 2 only shapes the messages; a write waits below until the places are really
  // known.
  const int places = now.doseDecimals.value_or(2);
  if (inFlight_) {
    const Write& w = inFlight_->write;
    switch (inFlight_->watch.At(now.ms)) {
      case DoseWriteWatch::State::Waiting:
        return decision;
      case DoseWriteWatch::State::Confirmed:
        // A confirmed write does not end the call: the next dose may be proposed at once.
        break;
      case DoseWriteWatch::State::Failed:
        decision.halt = inFlight_->watch.failure();
        break;
      case DoseWriteWatch::State::TimedOut:
        decision.halt = "Доза " + Kg(w.dose.kg, places) + " для " +
                        ComponentName(*running, w.dose.step) + " не подтверждена контроллером за " +
                        std::to_string(kConfirmMs / 1000) + " с";
        break;
    }
    inFlight_.reset();
    if (!decision.halt.empty()) {
      // The correction goes with the failed write, so it is not sent again unless it is requested
      // anew.
      requested_.reset();
      return decision;
    }
  }
  if (!r.halt.empty()) {
    requested_.reset();
    return decision;
  }
  if (requested_ && (requested_->dose.step != r.step || !running->AwaitingDecision())) {
    requested_.reset();  // decided otherwise meanwhile
  }
  if (std::optional<Write> wanted = Wanted(*running)) {
    // Tested before the waiting conditions below: the flag is already cleared, so a Пуск seen
    // while the link is down would otherwise be forgotten.
    if (startSeen) {
      decision.halt = "Пуск до записи Дозы " + ComponentName(*running, wanted->dose.step);
      requested_.reset();
      return decision;
    }
    // Nothing is lost by returning empty-handed, as the wanted write is worked out afresh on the
    // next call.
    if (!now.linkUp || now.dosing || !now.doseDecimals) return decision;  // it waits
    const OrderDoseField field = DoseFieldFor(wanted->dose.kg, now.doseDecimals);
    if (!field.error.empty()) {
      decision.halt = ComponentName(*running, wanted->dose.step) + ": " + field.error;
      requested_.reset();
      return decision;
    }
    wanted->field = field.field;
    decision.write = std::move(wanted);
    return decision;
  }
  // Waiting for its Пуск, the component's Доза stays what was written for it.
  if (running->AwaitingBatch() && now.doseRead && !SameKg(*now.doseRead, r.writtenKg)) {
    // An unconfirmed Доза has no value to compare, so it does not stop the order.
    decision.halt = "Доза на контроллере " + Kg(*now.doseRead, places) + ", а для " +
                    ComponentName(*running, r.step) + " записана " + Kg(r.writtenKg, places);
  }
  return decision;
}

void RecipeSequence::Taken(const Write& write, std::int64_t ms) {
  inFlight_ = InFlight{write, DoseWriteWatch(write.dose.kg, write.field, ms)};
  takenMs_ = ms;
  // The request is spent once a write with the same digits is taken; until then Next keeps
  // proposing it.
  if (requested_ && requested_->field == write.field) requested_.reset();
}

void RecipeSequence::Report(const ConsoleEvent& event) {
  if (event.kind == ConsoleEventKind::CommandSent && event.command == Command::Start) {
    startSeen_ = true;
  }
  if (event.kind == ConsoleEventKind::WeightRead && event.dosing) dosingMs_ = DayTimeMs(event.at);
  if (inFlight_) inFlight_->watch.Report(event);
}

RecipeSequence::Correction RecipeSequence::CorrectionFor(const OrderProgress& running,
                                                         const Now& now) {
  Correction correction;
  const std::optional<RecipeState>& r = running.recipe();
  if (!r) {
    correction.refusal = "заказ не по рецепту";
    return correction;
  }
  if (!r->halt.empty()) {
    correction.refusal = "рецепт остановлен: сначала «Повторить»";
    return correction;
  }
  const std::optional<double> lacking = running.CorrectionKg();
  if (!lacking) {
    correction.refusal = running.AwaitingDecision() ? "досыпать можно только при недовесе"
                                                    : "компонент не ждёт решения: досыпать нечего";
    return correction;
  }
  if (!now.doseDecimals) {
    correction.refusal = "место запятой в Дозе ещё не известно: весы не прочитаны";
    return correction;
  }
  // With 2 places the step is 0.01 kg: a lack of 4.2537 kg is 425.37 steps, rounded to 425, which
  // gives 4.25 kg.
  const double step = std::pow(10.0, -*now.doseDecimals);
  const double kg = std::round(*lacking / step) * step;
  // With 1 place a lack of 0.04 kg rounds to zero steps, and there is nothing to write.
  if (Micrograms(kg) <= 0) {
    correction.refusal = "недостаёт меньше шага поля Дозы";
    return correction;
  }
  // Passing through the whole count drops the residue of multiplying by the step: 4.25 kg is
  // 4250000 and back.
  const double rounded = static_cast<double>(Micrograms(kg)) / 1e6;
  const OrderDoseField field = DoseFieldFor(rounded, now.doseDecimals);
  if (!field.error.empty()) {
    correction.refusal = field.error;
    return correction;
  }
  correction.write = Write{RecipeDoseWrite{r->step, rounded, true}, field.field, false};
  return correction;
}

std::string RecipeSequence::StateText(const OrderProgress& running, const Now& now) const {
  const std::optional<RecipeState>& r = running.recipe();
  if (!r) return {};
  // The order of the tests is their priority: a halt hides everything else, and a write under way
  // comes before one still wanted.
  if (!r->halt.empty()) return "остановлен: " + r->halt;
  if (inFlight_) {
    return inFlight_->watch.sent() ? "Доза записана, ждёт подтверждения" : "запись Дозы";
  }
  if (std::optional<Write> wanted = Wanted(running)) {
    if (!now.linkUp) return "Доза не записана: нет связи";
    if (now.dosing) return "ждёт конца дозирования, чтобы записать Дозу";
    return "запись Дозы";
  }
  if (running.AwaitingDecision()) {
    return r->verdict ? "вне допуска: «Продолжить» или «Досыпать»"
                      : "без проверки допуска: «Продолжить» или «Досыпать»";
  }
  if (running.AwaitingBatch()) {
    if (now.dosing) return "дозирование";
    // Dosed since the write: its batch is on its way to the journal.
    if (dosingMs_ && *dosingMs_ > takenMs_ && now.ms - *dosingMs_ < kWeighingMs) {
      // With a write taken at 10000 and the last dosing weight at 14000, this shows until 18999.
      // Dosing older than the write belongs to an earlier batch and does not count.
      return "партия взвешивается";
    }
    return "Доза записана: Пуск";
  }
  return {};
}

}  // namespace ormik
