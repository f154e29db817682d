#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "FakePlatform.h"

namespace ormik::testkit {

inline QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Left-pads a field with zeros to the reply length the console expects.
std::string Field(const std::string& text, std::size_t size);

// A controller that answers every request frame at once with its current values.
struct ScriptedController {
  std::string min = "001,500";
  std::string max = "0000500";
  std::string doza = "010,000";
  std::string total = "0000012345";
  std::string sum = "000000,000";
  std::string inf = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x00\xFF", 10);
  std::string weight = "012,345";
  bool silent = false;

  // The reply to one request frame ("T0x"); empty for anything else.
  std::string ReplyTo(const std::string& frame) const;
};

// Ticks the rig once, then lets the controller answer what was sent.
// Returns the frames written during the tick.
QStringList TickAndAnswer(fakes::ConsoleRig& rig, const ScriptedController& controller);
QStringList TickAndAnswer(TFrmMainWght& console, fakes::FakePort& port, fakes::FakeClock& clock,
                          const ScriptedController& controller);

// Runs the start-up read cycle against the controller until the weight is being polled.
void RunStartUp(fakes::ConsoleRig& rig, const ScriptedController& controller);

QStringList Frames(const std::vector<std::string>& writes);

}  // namespace ormik::testkit
