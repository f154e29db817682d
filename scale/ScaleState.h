#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ConsoleEvents.h"

namespace ormik {

// What the scale shows now, as the plant sees it on the MQTT state topic and in the Modbus
// registers. A value not read yet is empty (null in JSON).
struct ScaleState {
  struct Alarm {
    int code = 0;
    std::string text;
    bool operator==(const Alarm& other) const { return code == other.code && text == other.text; }
  };
  std::optional<double> weightKg;
  std::optional<double> sumKg;
  std::optional<double> totalT;
  std::optional<double> residual;
  std::optional<double> dose;
  std::optional<double> limit;
  bool dosing = false;
  std::optional<Alarm> alarm;
  // Every value has been read since the link last came back (false until the first read).
  bool confirmed = false;
  // No link fault standing (told by the port, not by an event).
  bool linkUp = false;
};

// What a console event changed in the state.
enum class StateChange : std::uint8_t { None, WeightOnly, Other };

// Keeps the state up to date from the console's events.
class ScaleStateTracker {
 public:
  StateChange Apply(const ConsoleEvent& event);
  void LinkChanged(bool up) { state_.linkUp = up; }
  const ScaleState& state() const { return state_; }

 private:
  ScaleState state_;
};

}  // namespace ormik
