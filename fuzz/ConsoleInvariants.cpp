/*
 * Compares the console's fields, the fake port's recorded writes and the beep count with a set of
 * rules, and aborts at the first mismatch. The Before calls check the state and note what the
 * After calls need, so each event has to run between its pair. The outstanding_ flag lives on from
 * event to event: a tick that writes sets it anew, while a beep service or a non-empty chunk
 * clears it. CheckState holds the console's SendLock to that account.
 */
#include "ConsoleInvariants.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ormik::fuzz {
namespace {

// The third byte of a request frame, by request code; Stop may stand in for the weight.
constexpr char kLetters[] = "?MJNPFDKLIGHOBW";
constexpr std::size_t kFieldSize = 5;

// The message must go out before abort, which ends the process without returning.
[[noreturn]] void Broken(const char* rule, const std::string& detail = {}) {
  std::fprintf(stderr, "console invariant broken: %s %s\n", rule, detail.c_str());
  std::abort();
}

// The rule is worded as what must be true, since it is printed after "broken:". Callers build the
// detail even when the rule holds.
void Expect(bool holds, const char* rule, const std::string& detail = {}) {
  if (!holds) Broken(rule, detail);
}

bool IsFlag(std::uint8_t v) {
  return v == 0 || v == 1;
}

// The commands, between WriteMax and ReadWeight, are left out: InData sets WaitAnswer for every
// request but those.
bool ArmsReplyWait(std::uint8_t code) {
  return (code >= ReadMin && code <= WriteMax) || code == ReadWeight;
}

std::string Printable(const std::string& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[5];
      // An unsigned char prints as exactly two digits, so "\x0A" and its null fill the five
      // characters.
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return "'" + out + "'";
}

}  // namespace

void ConsoleInvariants::BeforeTick() {
  const auto& c = *rig_.console;
  CheckState();
  beepsBefore_ = rig_.beeper.beeps;
  // The tick's beep service drops the outstanding request before anything is sent.
  if (c.BeepReq == 1) outstanding_ = false;
  // A lock that stands together with BeepReq does not count: TimerTimer drops it first and may
  // send within the same tick.
  lockedAtTickStart_ = c.SendLock == 1 && c.BeepReq == 0;
}

void ConsoleInvariants::AfterTick() {
  const auto& c = *rig_.console;
  // The writes have to be taken here, because CheckNoWritesOrBeeps expects none to be left after a
  // later chunk or operator event.
  const auto writes = rig_.port.TakeWrites();
  const int beeps = rig_.beeper.beeps - beepsBefore_;
  Expect(beeps == 0 || beeps == kBeepBurst, "a tick beeps a whole burst or not at all",
         std::to_string(beeps));

  if (!writes.empty()) {
    Expect(!lockedAtTickStart_, "nothing is written while SendLock is 1",
           Printable(writes.front()));
    Expect(!outstanding_, "at most one request is outstanding", Printable(writes.front()));
    Expect(rig_.port.open, "the port is open after a write");
    // The code comes from the label InData sets at each send, because TimerTimer may have moved
    // ReqCode on to the next request before the tick ends. A label that is not a number gives 0,
    // which CheckRequestFrame refuses.
    const std::uint8_t sent = static_cast<std::uint8_t>(std::atoi(rig_.LookLabel.caption.c_str()));
    CheckRequestFrame(writes.front(), sent);
    const bool isWrite = sent >= WriteMin && sent <= WriteMax;
    Expect(writes.size() == (isWrite ? 2u : 1u), "one request per tick, a write with its field",
           std::to_string(writes.size()) + " writes");
    if (isWrite) CheckFieldFrame(writes.back());
    if (ArmsReplyWait(sent)) Expect(c.SendLock == 1, "a request that awaits a reply locks sending");
    // Taken from SendLock and not from the code: a command does not ask for a reply, but InData
    // still locks if WaitAnswer was left at 1 by an earlier request.
    outstanding_ = c.SendLock == 1;
  }
  CheckState();
}

void ConsoleInvariants::BeforeOther() {
  CheckState();
  beepsBefore_ = rig_.beeper.beeps;
}

void ConsoleInvariants::AfterChunk(std::size_t chunkSize) {
  CheckNoWritesOrBeeps("a received chunk");
  // Any chunk frees the line, accepted or not.
  if (chunkSize > 0) outstanding_ = false;
  CheckState();
}

void ConsoleInvariants::AfterOperator() {
  CheckNoWritesOrBeeps("an operator event");
  CheckState();
}

void ConsoleInvariants::CheckNoWritesOrBeeps(const char* event) const {
  Expect(rig_.port.writes.empty(), "only the tick writes to the port", event);
  Expect(rig_.beeper.beeps == beepsBefore_, "only the tick beeps", event);
}

void ConsoleInvariants::CheckRequestFrame(const std::string& frame, std::uint8_t sentCode) const {
  Expect(frame.size() == 3 && frame[0] == 'T' && frame[1] == '0',
         "a request frame is T, the address 0 and a letter", Printable(frame));
  // Has to come before the lookups below, where sentCode indexes kLetters.
  Expect(sentCode >= ReadMin && sentCode <= ReadWeight, "the code sent is 1 to 14",
         std::to_string(sentCode));
  // With StopReq at 1, InData sends the stop letter in place of the weight letter while ReqCode
  // stays ReadWeight.
  const bool stopForWeight = sentCode == ReadWeight && frame[2] == kLetters[CmdStop];
  Expect(frame[2] == kLetters[sentCode] || stopForWeight, "the letter is the code's letter",
         Printable(frame) + " for code " + std::to_string(sentCode));
}

// Five characters of the parameter field and five spaces. The field is digits after Enter;
// after Esc it is the tail of the value panel's caption, which the console itself wrote.
void ConsoleInvariants::CheckFieldFrame(const std::string& frame) {
  Expect(frame.size() == 2 * kFieldSize, "the field frame has ten characters", Printable(frame));
  Expect(frame.compare(kFieldSize, kFieldSize, "     ") == 0, "the field ends in five spaces",
         Printable(frame));
  for (std::size_t i = 0; i < kFieldSize; ++i) {
    const char ch = frame[i];
    Expect((ch >= '0' && ch <= '9') || std::strchr(" ,.-", ch) != nullptr,
           "the field holds digits, separators, a sign or spaces", Printable(frame));
  }
}

// These rules hold between events only; within a tick the console may clear SendLock and set it
// again.
void ConsoleInvariants::CheckState() const {
  const auto& c = *rig_.console;
  Expect(c.CycleStep >= 1 && c.CycleStep <= 6, "CycleStep is 1 to 6 between events",
         std::to_string(c.CycleStep));
  for (const std::uint8_t flag : {c.ReadCycleOn, c.WaitAnswer, c.DozaRun, c.BeepReq, c.InfOn,
                                  c.StopReq, c.SendLock, c.ReReadReq}) {
    Expect(IsFlag(flag), "flags are 0 or 1", std::to_string(flag));
  }
  Expect(c.ReqCode <= ReadWeight, "ReqCode is 0 to 14", std::to_string(c.ReqCode));
  Expect(c.PendCmd == 0 || (c.PendCmd >= WriteMin && c.PendCmd <= CmdZeroTotal),
         "PendCmd is empty or a command", std::to_string(c.PendCmd));
  Expect(c.ParamEdit <= 3, "ParamEdit is 0 to 3", std::to_string(c.ParamEdit));
  // BeforeTick must therefore run this check before it clears outstanding_ for a beep.
  Expect((c.SendLock == 1) == outstanding_, "SendLock tells whether a request is outstanding");

  // Tens are divided out: 1000 comes down to 1 and passes, 250 stops at 25 and fails.
  std::int64_t scale = c.DecScale;
  while (scale >= 10 && scale % 10 == 0) scale /= 10;
  Expect(c.DecScale == 0 || scale == 1, "DecScale is 0 or a power of ten",
         std::to_string(c.DecScale));

  // The banner stands exactly in place of the weight and sum panels.
  Expect(rig_.AvarTrmnlLabel.visible != rig_.WeightWPanel.visible &&
             rig_.WeightWPanel.visible == rig_.WeightSPanel.visible,
         "the banner replaces the weight and sum panels");
  // The edit box covers at most one value panel, and none once it is closed.
  const int hidden = int(!rig_.WghtParamMinPanel.visible) + int(!rig_.WghtParamDozaPanel.visible) +
                     int(!rig_.WghtParamMaxPanel.visible);
  // An open edit allows one hidden panel but does not demand it.
  Expect(hidden <= (rig_.WghtParamEdit.visible ? 1 : 0),
         "only the value panel under the open edit is hidden");
}

}  // namespace ormik::fuzz
