#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ProductionOrder.h"

namespace ormik {

// Whether the controller confirmed the Доза a plain order (one dose, no recipe) started with:
// its order_start says what its start wrote (dose_field), and an order_dose record how the
// controller answered. A recipe order's writes are its sequence's: each stops it when not
// confirmed.
enum class StartDose : std::uint8_t {
  Unknown,      // started before the console journaled it: nothing to say
  Held,         // Доза already held the order's dose: nothing was written
  Awaited,      // written at the start, neither confirmed nor failed yet
  Confirmed,    // written at the start and read back as written
  Unconfirmed,  // written at the start and not confirmed: it may have run on another Доза
};

struct StartDoseCheck {
  StartDose state = StartDose::Unknown;
  std::string reason;  // why not confirmed, in Russian (Unconfirmed only)

  // As the order starts: what its order_start says it wrote.
  static StartDoseCheck Of(const ProductionOrder& order);
  // The controller's answer (an order_dose record).
  void Checked(bool confirmed, std::string why);

  // For an ended order's result: true when the controller held the order's dose or
  // confirmed its write, false when it did not confirm it (refused, replaced, unanswered,
  // or not before the order's end), none when that is not known (Unknown).
  std::optional<bool> Confirmed() const;
  // Why it is not confirmed, in Russian; empty when it is.
  std::string Why() const;
  // For the papers: "записана и подтверждена контроллером", "не подтверждена контроллером:
  // …"; empty when Unknown. `ended`: the order is over (a write awaited was never confirmed).
  std::string Text(bool ended) const;
};

}  // namespace ormik
