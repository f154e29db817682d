// What the console's logic costs per poll: one tick that sends the weight request plus the
// accepted weight reply, on the fakes (which record the frame and the captions).

#include <benchmark/benchmark.h>

#include <string>

#include "FakePlatform.h"

namespace {

using ormik::fakes::ConsoleRig;

// The controller's answers to the read cycle's requests and to the weight request.
std::string ReplyTo(char letter) {
  switch (letter) {
    case 'M':
      return "001,500";
    case 'J':
      return "0000500";
    case 'N':
      return "010,000";
    case 'P':
      return "0000012345";
    case 'F':
      return "000000,000";
    case 'D':
      return std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x00\xFF", 10);
    default:
      return "012,345";
  }
}

// One tick, then the reply to what it sent.
void TickAndAnswer(ConsoleRig& rig) {
  rig.Tick();
  if (!rig.port.writes.empty()) {
    const char letter = rig.port.writes.front()[2];
    rig.port.writes.clear();
    rig.port.Receive(ReplyTo(letter));
  }
}

bool PollingWeight(const ConsoleRig& rig) {
  return rig.console->ReadCycleOn == 0 && rig.console->ReqCode == ormik::ReadWeight;
}

void BM_PollCycle(benchmark::State& state) {
  ConsoleRig rig;
  for (int i = 0; i < 20 && !PollingWeight(rig); ++i) TickAndAnswer(rig);
  const std::string weight = ReplyTo('W');
  for (auto _ : state) {
    rig.Tick();
    rig.port.writes.clear();
    rig.port.Receive(weight);
  }
  if (!PollingWeight(rig) || rig.console->WaitAnswer != 0) {
    state.SkipWithError("the console left the weight poll");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PollCycle);

// The whole start-up read cycle: six requests and replies, then the first weight request.
void BM_StartUpReadCycle(benchmark::State& state) {
  for (auto _ : state) {
    ConsoleRig rig;
    int ticks = 0;
    while (!PollingWeight(rig) && ticks < 20) {
      TickAndAnswer(rig);
      ++ticks;
    }
    if (ticks != 6) state.SkipWithError("the read cycle took an unexpected number of ticks");
    benchmark::DoNotOptimize(rig.WeightWPanel.caption.data());
  }
}
BENCHMARK(BM_StartUpReadCycle);

}  // namespace

BENCHMARK_MAIN();
