/*
 * Drives a running recipe order by feeding console events and a steady timer into the sequence
 * object, which decides whether to write a dose, halt or wait. Events that can move the sequence,
 * and the operator's accepted decisions, queue a step, so that several of them close together cost
 * one pass. Step carries out the decision through Take or Halt, then publishes the state text if
 * it differs. The operator's methods look up the running order in the journal on each call and
 * answer with an empty string when accepted.
 */
#include "RecipeRunner.h"

#include "BatchVerdict.h"
#include "ConsoleNow.h"
#include "DecimalText.h"
#include "JournalKinds.h"
#include "OrderRecords.h"
#include "OrderTexts.h"
#include "RecipeComponents.h"

namespace ormik {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

constexpr char kNoRecipe[] = "заказ по рецепту не идёт";

// "Досыпать 1,50 кг": the correction's kilograms in the Доза field's places.
QString CorrectionText(const RecipeSequence::Write& write, const RecipeSequence::Now& now) {
  // Two places stand in while the console's number of dose decimals is not known.
  return QStringLiteral("Досыпать ") + Q(DecimalText(write.dose.kg, now.doseDecimals.value_or(2))) +
         QStringLiteral(" кг");
}

}  // namespace

RecipeRunner::RecipeRunner(JournalService& journal, Console& console, WghtElements& form,
                           AlarmBoard& alarms, QObject* parent)
    : QObject(parent), journal_(journal), console_(console), form_(form), alarms_(alarms) {
  timer_.setInterval(kStepMs);
  connect(&timer_, &QTimer::timeout, this, &RecipeRunner::Step);
  timer_.start();
}

void RecipeRunner::Report(const ConsoleEvent& event) {
  // The sequence hears every event, also those that queue no step, so a later timer step can take
  // them into account.
  sequence_.Report(event);
  // What can move the sequence: a request sent, Доза read, an alarm, dosing begun or ended.
  // Everything else waits for the timer (the weight comes ten times a second).
  bool moves = event.kind == ConsoleEventKind::CommandSent ||
               event.kind == ConsoleEventKind::ParamWriteSent ||
               event.kind == ConsoleEventKind::ParamRead ||
               event.kind == ConsoleEventKind::AlarmRaised;
  if (event.kind == ConsoleEventKind::WeightRead) {
    // Only a change of the dosing flag counts: readings of false, true, true, false queue a step
    // at the second and the fourth.
    moves = event.dosing != dosing_;
    dosing_ = event.dosing;
  }
  if (moves) PostStep();
}

void RecipeRunner::LinkChanged(bool up) {
  portUp_ = up;
  PostStep();
}

void RecipeRunner::OrderChanged() {
  PostStep();
}

// Inside the console's handlers: the console is written to once they have returned.
void RecipeRunner::PostStep() {
  if (stepPosted_) return;
  stepPosted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before Step runs, so that an event raised during the step can queue another one
        // instead of being swallowed.
        stepPosted_ = false;
        Step();
      },
      Qt::QueuedConnection);
}

RecipeSequence::Now RecipeRunner::Now() const {
  const ConsoleNow console = ConsoleNowOf(console_, form_, portUp_);
  return {console.ms, console.linkUp, console.dosing, console.doseDecimals, console.doseRead};
}

void RecipeRunner::Step() {
  // Until the journal's orders are ready nothing is decided, and the last state text stands.
  if (!journal_.ordersReady()) return;
  const RecipeSequence::Now now = Now();
  const RecipeSequence::Decision decision = sequence_.Next(journal_.runningOrder(), now);
  // A halt wins over a write in the same decision.
  if (!decision.halt.empty()) {
    Halt(decision.halt);
  } else if (decision.write) {
    Take(*decision.write);
  }
  const std::optional<OrderProgress>& running = journal_.runningOrder();
  const QString text = running ? Q(sequence_.StateText(*running, now)) : QString();
  if (text != stateText_) {
    stateText_ = text;
    emit changed();
  }
}

void RecipeRunner::Take(const RecipeSequence::Write& write) {
  // Refused while dosing, while the operator's entry is open or another request waits: the
  // next step tries again.
  if (console_.WriteDoseField(write.field) != Console::DoseWrite::Taken) return;
  // Only a taken write is made known to the journal and the sequence; a refusal leaves both as
  // they were.
  journal_.ExpectDoseWrite(write.dose, write.field, write.asStarter);
  sequence_.Taken(write, Now().ms);
}

void RecipeRunner::Halt(const std::string& reason) {
  // Dropped before anything else, so that a later write of the field is not stamped as this
  // order's.
  journal_.DropDoseWrite();
  const std::optional<OrderProgress>& running = journal_.runningOrder();
  if (!running || !running->recipe()) return;
  const std::string step = ComponentStepText(running->order(), running->recipe()->step);
  std::vector<JournalField> fields = RecipeStepFields(*running);
  fields.push_back({"reason", reason});
  journal_.ProgramRecord(kind::kRecipeHalt, std::move(fields));
  alarms_.ConsoleNotice(RecipeHaltAlarmText(step, reason), console_.CurTime);
}

QString RecipeRunner::Continue() {
  const std::optional<OrderProgress>& running = journal_.runningOrder();
  if (!running || !running->recipe()) return QString::fromUtf8(kNoRecipe);
  if (!running->AwaitingDecision()) return QStringLiteral("компонент не ждёт решения");
  // The sequence is not told directly: the decision goes into the journal, and the posted step
  // then works from the journal's running order.
  journal_.OperatorAction(kind::kRecipeContinue, RecipeContinueFields(*running));
  PostStep();
  return {};
}

RecipeRunner::CorrectionOffer RecipeRunner::OfferCorrection() const {
  CorrectionOffer offer;
  const std::optional<OrderProgress>& running = journal_.runningOrder();
  if (!running || !running->recipe()) {
    offer.refusal = QString::fromUtf8(kNoRecipe);
    return offer;
  }
  const RecipeSequence::Now now = Now();
  const RecipeSequence::Correction correction = RecipeSequence::CorrectionFor(*running, now);
  if (!correction.write) {
    offer.refusal = Q(correction.refusal);
    return offer;
  }
  offer.kg = correction.write->dose.kg;
  offer.what = CorrectionText(*correction.write, now);
  return offer;
}

QString RecipeRunner::Correct(QString* what, std::optional<double> confirmedKg) {
  const std::optional<OrderProgress>& running = journal_.runningOrder();
  if (!running || !running->recipe()) return QString::fromUtf8(kNoRecipe);
  const RecipeSequence::Now now = Now();
  const RecipeSequence::Correction correction = RecipeSequence::CorrectionFor(*running, now);
  if (!correction.write) return Q(correction.refusal);
  // The correction is worked out anew, so a yes to 1.5 kg is refused if 1.2 kg is lacking by now.
  // Without `confirmedKg` the current value is accepted.
  if (confirmedKg && Micrograms(*confirmedKg) != Micrograms(correction.write->dose.kg)) {
    return QStringLiteral("недостающее изменилось после подтверждения: нажмите «Досыпать» снова");
  }
  if (what) *what = CorrectionText(*correction.write, now);
  // Nothing goes to the console here; the request waits in the sequence for a later step.
  sequence_.Request(*correction.write);
  PostStep();
  return {};
}

QString RecipeRunner::Resume() {
  const std::optional<OrderProgress>& running = journal_.runningOrder();
  if (!running || !running->recipe()) return QString::fromUtf8(kNoRecipe);
  // Only a sequence with a recorded halt reason can be resumed.
  if (running->recipe()->halt.empty()) return QStringLiteral("рецепт не остановлен");
  journal_.OperatorAction(kind::kRecipeResume, RecipeStepFields(*running));
  PostStep();
  return {};
}

}  // namespace ormik
