#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "AlarmBoard.h"
#include "ConsoleEvents.h"
#include "JournalService.h"
#include "RecipeSequence.h"
#include "WghtMain.h"

namespace ormik {

// A running recipe order's sequence in the program: each component's Доза handed to the
// console as an entry of the field would be (Console::WriteDoseField), the write expected by
// the journal's stamp so that its param_write record says it was the order's, and a write
// that is not confirmed stopped with an alarm of the console's own and a recipe_halt
// record. The operator's decisions ("Продолжить", "Досыпать", "Повторить") are journaled
// with the login. It observes the console's events after the journal has taken them (the
// batch counted, the write recorded), and acts once the console's handler has returned.
class RecipeRunner : public QObject, public ConsoleEvents {
  Q_OBJECT

 public:
  // How often the sequence looks again without an event (a write's time-out, dosing ended).
  static constexpr int kStepMs = 250;

  RecipeRunner(JournalService& journal, Console& console, WghtElements& form, AlarmBoard& alarms,
               QObject* parent = nullptr);

  void Report(const ConsoleEvent& event) override;
  // The port's state: up when it reports no fault.
  void LinkChanged(bool up);
  // The running order changed (a batch, a record of its sequence, its start or end).
  void OrderChanged();

  // The operator's decisions on the running recipe order, each in this one place (where a
  // permission check belongs): empty when done, else why not, in Russian.
  // "Продолжить": go on past the current component's deviation.
  QString Continue();
  // What "Досыпать" would write now, in the Доза field's places, for the operator to
  // confirm: its kilograms and "Досыпать 1,50 кг", or why there is none.
  struct CorrectionOffer {
    std::optional<double> kg;
    QString what;
    QString refusal;
  };
  CorrectionOffer OfferCorrection() const;
  // "Досыпать": write what the current component lacks and dose it as a correction; `what`
  // says what will be written ("Досыпать 1,50 кг"). With `confirmedKg` (the offer the
  // operator said yes to), refused when the write would now be another value.
  QString Correct(QString* what = nullptr, std::optional<double> confirmedKg = std::nullopt);
  // "Повторить": resume a stopped sequence: its Доза goes again.
  QString Resume();

  // What the sequence does now, for the panel and the dialog; empty with no recipe order.
  const QString& stateText() const { return stateText_; }

 signals:
  // The state text changed.
  void changed();

 private:
  void PostStep();
  void Step();
  void Take(const RecipeSequence::Write& write);
  void Halt(const std::string& reason);
  RecipeSequence::Now Now() const;

  JournalService& journal_;
  Console& console_;
  WghtElements& form_;
  AlarmBoard& alarms_;
  RecipeSequence sequence_;
  QTimer timer_;
  bool portUp_ = true;
  bool dosing_ = false;  // as the last weight read told it
  bool stepPosted_ = false;
  QString stateText_;
};

}  // namespace ormik
