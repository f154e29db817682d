#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FakePlatform.h"

namespace ormik::fuzz {

// Watches the console from outside while events are fed to it, and stops the run at the
// first rule it breaks. Keeps its own account of the outstanding request, so that the
// one-request-at-a-time rule is checked against the wire and not against the console's flag.
class ConsoleInvariants {
 public:
  explicit ConsoleInvariants(fakes::ConsoleRig& rig) : rig_(rig) {}

  // Around a tick: what must hold before it, and what it may have written.
  void BeforeTick();
  void AfterTick();
  // Around a received chunk or an operator event: neither may write or beep.
  void BeforeOther();
  void AfterChunk(std::size_t chunkSize);
  void AfterOperator();

 private:
  void CheckState() const;
  void CheckNoWritesOrBeeps(const char* event) const;
  void CheckRequestFrame(const std::string& frame, std::uint8_t sentCode) const;
  static void CheckFieldFrame(const std::string& frame);

  fakes::ConsoleRig& rig_;
  bool outstanding_ = false;  // a request that awaits its reply is on the line
  bool lockedAtTickStart_ = false;
  int beepsBefore_ = 0;
};

}  // namespace ormik::fuzz
