// Feeds the console an arbitrary sequence of ticks, received chunks and operator events
// through the fake port and clock, and checks its rules after every event.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "ConsoleInvariants.h"
#include "FakePlatform.h"

namespace {

using ormik::fakes::ConsoleRig;
using ormik::fuzz::ConsoleInvariants;

// Bounds the time one long input can take.
constexpr int kMaxEvents = 4000;
// Raw chunks run from empty up to the port's input buffer size.
constexpr int kMaxChunk = ormik::kComPortInBufSize;
// Characters a controller's value field is made of, with a few that break numbers.
constexpr char kFieldAlphabet[] = "0000000123456789.,- A:;";
// Holds both separators, a minus, a space and a letter, so the edit box also gets texts that are
// not numbers.
constexpr char kTypedAlphabet[] = "0123456789 .,a-";

// ConsumeEnum draws from 0 to kMaxValue, so the values must stay contiguous from zero and
// kMaxValue must name the last one; an event added after it would never be drawn.
enum class Event : std::uint8_t {
  Tick,
  TickAfterPause,
  RawChunk,
  NumberReply,
  RawReply,
  AlarmReply,
  CommandClick,
  WeightHeadClick,
  InfHeadClick,
  ParamNameClick,
  EditMouse,
  EditTyping,
  EditKey,
  Unplug,
  kMaxValue = Unplug,
};

// Random chunks would seldom have the length a request calls for, so the reply events take theirs
// from the console's current ReqCode.
std::int32_t ExpectedReplySize(const ormik::TFrmMainWght& console) {
  const auto code = console.ReqCode;
  return code == ormik::ReadTotal || code == ormik::ReadSum || code == ormik::ReadInf ? 10 : 7;
}

// The callers pass sizeof minus one as alphabetSize, which keeps the array's closing null out of
// the draw. Once the input is used up, ConsumeIntegralInRange returns its minimum, so the rest of
// the text repeats the alphabet's first character.
std::string FromAlphabet(FuzzedDataProvider& in, const char* alphabet, std::size_t alphabetSize,
                         std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += alphabet[in.ConsumeIntegralInRange<std::size_t>(0, alphabetSize - 1)];
  }
  return text;
}

void Tick(ConsoleRig& rig, ConsoleInvariants& check, int advanceMs) {
  check.BeforeTick();
  rig.Tick(advanceMs);
  check.AfterTick();
}

// The checker is told the size because an empty chunk does not end its outstanding request.
void Receive(ConsoleRig& rig, ConsoleInvariants& check, const std::string& chunk) {
  check.BeforeOther();
  rig.port.Receive(chunk);
  check.AfterChunk(chunk.size());
}

// Runs one operator event between the checker's two calls. An edit event that comes while the box
// is hidden does nothing, but its break still leads to AfterOperator, so the state is checked all
// the same.
void Operate(FuzzedDataProvider& in, ConsoleRig& rig, ConsoleInvariants& check, Event event) {
  auto& c = *rig.console;
  const bool editOpen = rig.WghtParamEdit.visible;
  check.BeforeOther();
  switch (event) {
    case Event::CommandClick:
      switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
          c.WghtParamDesignedCleanPanelClick();
          break;
        case 1:
          c.WghtParamDesignedCleanSsPanelClick();
          break;
        case 2:
          c.WghtParamDesignedInPanelClick();
          break;
        default:
          c.WghtParamDesignedOutPanelClick();
          break;
      }
      break;
    case Event::WeightHeadClick:
      c.WeightHeadPanelClick();
      break;
    case Event::InfHeadClick:
      c.InfHeadPanelClick();
      break;
    case Event::ParamNameClick:
      switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
          c.WghtParamDesignedMinPanelClick();
          break;
        case 1:
          c.WghtParamDesignedDozaPanelClick();
          break;
        default:
          c.WghtParamDesignedMaxPanelClick();
          break;
      }
      break;
    // The operator reaches the edit box only while it is shown.
    case Event::EditMouse:
      if (!editOpen) break;
      if (in.ConsumeBool()) {
        c.WghtParamEditClick();
      } else {
        c.WghtParamEditDblClick();
      }
      break;
    case Event::EditTyping:
      if (!editOpen) break;
      // Typing replaces the whole caption with zero to eight characters instead of adding them key
      // by key.
      rig.WghtParamEdit.caption = FromAlphabet(in, kTypedAlphabet, sizeof kTypedAlphabet - 1,
                                               in.ConsumeIntegralInRange<std::size_t>(0, 8));
      break;
    case Event::EditKey:
      if (!editOpen) break;
      switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
          c.WghtParamEditKeyUp(ormik::kKeyEnter);
          break;
        case 1:
          c.WghtParamEditKeyUp(ormik::kKeyEscape);
          break;
        default:
          c.WghtParamEditKeyUp(in.ConsumeIntegral<std::uint16_t>());
          break;
      }
      break;
    default:
      break;
  }
  check.AfterOperator();
}

}  // namespace

// Each input gets its own rig and checker, so a failing input can be replayed alone. A broken rule
// aborts the process, which is how libFuzzer notices it; the return value carries no verdict.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  ConsoleRig rig;
  ConsoleInvariants check(rig);

  for (int n = 0; n < kMaxEvents && in.remaining_bytes() > 0; ++n) {
    const auto event = in.ConsumeEnum<Event>();
    switch (event) {
      case Event::Tick:
        Tick(rig, check, ormik::kTickIntervalMs);
        break;
      case Event::TickAfterPause:
        // Up to 12.8 s: late, early and time-out ticks.
        Tick(rig, check, in.ConsumeIntegral<std::uint8_t>() * 50);
        break;
      case Event::RawChunk:
        Receive(rig, check, in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, kMaxChunk)));
        break;
      case Event::NumberReply:
        Receive(rig, check,
                FromAlphabet(in, kFieldAlphabet, sizeof kFieldAlphabet - 1,
                             static_cast<std::size_t>(ExpectedReplySize(*rig.console))));
        break;
      case Event::RawReply:
        // Near the end of the input fewer bytes come back, so this reply can also be too short.
        Receive(rig, check, in.ConsumeBytesAsString(ExpectedReplySize(*rig.console)));
        break;
      case Event::AlarmReply: {
        std::string reply = "A";
        // Draws of 10 to 12 go past the digits and give ':', ';' and '<'.
        reply += static_cast<char>('0' + in.ConsumeIntegralInRange(0, 12));
        // Filled up with zeros: "A3" becomes "A300000" where seven characters are expected.
        reply.resize(static_cast<std::size_t>(ExpectedReplySize(*rig.console)), '0');
        Receive(rig, check, reply);
        break;
      }
      // Only the fake port's flag changes here, so no checks surround it; a later tick that sends
      // meets the failure.
      case Event::Unplug:
        // The adapter pulled out or put back: writes fail while it is out.
        rig.port.failWrites = !rig.port.failWrites;
        break;
      default:
        Operate(in, rig, check, event);
        break;
    }
  }
  return 0;
}
