#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WallClock.h"
#include "WghtMain.h"

namespace ormik::fakes {

// A display element that remembers what the console last did to it.
struct FakeElement : DisplayElement {
  std::string caption;
  bool visible = true;
  Colour colour = kColourWhite;
  Bevel bevel = Bevel::Raised;
  int top = 0;
  int focusCount = 0;
  std::string hint;
  std::vector<std::string> passingHints;
  bool looksAvailable = true;
  bool confirmed = true;

  void SetCaption(const std::string& text) override { caption = text; }
  std::string Text() const override { return caption; }
  void SetVisible(bool v) override { visible = v; }
  void SetColour(Colour c) override { colour = c; }
  void SetBevels(Bevel b) override { bevel = b; }
  void SetTop(int t) override { top = t; }
  void GiveFocus() override { ++focusCount; }
  void SetHint(const std::string& text) override { hint = text; }
  void ShowPassingHint(const std::string& text) override { passingHints.push_back(text); }
  void SetLooksAvailable(bool available) override { looksAvailable = available; }
  void SetConfirmed(bool c) override { confirmed = c; }
};

struct FakeStatusBar : StatusBar {
  std::string panels[2];
  std::string linkNote;
  void SetPanelText(int index, const std::string& text) override {
    if (index >= 0 && index < 2) panels[index] = text;
  }
  void SetLinkNote(const std::string& text) override { linkNote = text; }
};

// Records every write as one frame; writes fail while `failWrites` is set.
struct FakePort : SerialPort {
  bool open = false;
  bool failWrites = false;
  int openCalls = 0;
  int closeCalls = 0;
  std::vector<std::string> writes;
  ReceiveHandler handler;

  void OpenPort() override {
    ++openCalls;
    open = true;
  }
  bool SendBytes(const std::uint8_t* data, std::size_t count) override {
    writes.emplace_back(reinterpret_cast<const char*>(data), count);
    return open && !failWrites;
  }
  void ClosePort() override {
    ++closeCalls;
    open = false;
  }
  void SetOnReceiveData(ReceiveHandler h) override { handler = std::move(h); }

  // Delivers one chunk the way the link does.
  void Receive(const std::string& bytes) {
    handler(reinterpret_cast<const std::uint8_t*>(bytes.data()),
            static_cast<std::int32_t>(bytes.size()));
  }
  // Takes the writes recorded so far.
  std::vector<std::string> TakeWrites() { return std::exchange(writes, {}); }
};

// Simulated time: starts at a fixed day and moves only when told to. Atomic, as a
// writer's thread may read it while the test moves it. `looks` counts the reads: a test
// that waits for a thread's next looks knows the thread has seen the time it set.
struct FakeClock : Clock {
  static constexpr DateTime kStartDay = 46371.0;  // 2026-12-15
  std::atomic<std::int64_t> ms{8 * 3600 * 1000};  // 08:00:00.000
  std::atomic<int> looks{0};
  DateTime Now() override {
    ++looks;
    return kStartDay + static_cast<double>(ms) / 86400000.0;
  }
};

// Wall time that follows a FakeClock: its start of day is 2026-12-15 00:00 local, at a
// fixed offset from UTC. The one fake wall clock of the tests: move the FakeClock to move it.
struct FakeWallClock : WallClock {
  static constexpr std::int64_t kStartDayUtcMs = 1797292800000;  // 2026-12-15T00:00Z
  const FakeClock& clock;
  std::int32_t utcOffsetS = 3 * 3600;
  explicit FakeWallClock(const FakeClock& c) : clock(c) {}
  WallTime Now() override {
    return {kStartDayUtcMs + clock.ms - std::int64_t{utcOffsetS} * 1000, utcOffsetS};
  }
};

struct FakeBeeper : Beeper {
  int beeps = 0;
  void Beep() override { ++beeps; }
};

struct FakeErrorReport : ErrorReport {
  std::vector<std::string> messages;
  void ShowError(const std::string& message) override { messages.push_back(message); }
};

// Answers every question with `answer`, keeping the questions; `whileAsking` runs while a
// question is open, as the poll does behind a real dialog.
struct FakeConfirmation : Confirmation {
  bool answer = true;
  std::vector<std::string> questions;
  std::function<void()> whileAsking;
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    if (whileAsking) whileAsking();
    return answer;
  }
};

// Keeps every event the console reports, in order.
struct FakeConsoleEvents : ConsoleEvents {
  std::vector<ConsoleEvent> events;
  void Report(const ConsoleEvent& event) override { events.push_back(event); }
  std::vector<ConsoleEvent> Take() { return std::exchange(events, {}); }
};

// The window's elements as fakes, in their start-up state, bundled for the console.
struct FakeWindow {
#define ORMIK_FAKE_ELEMENT(kind, name) FakeElement name;
  ORMIK_FORM_ELEMENTS(ORMIK_FAKE_ELEMENT)
#undef ORMIK_FAKE_ELEMENT
  FakeStatusBar statusBar;
  WghtElements elements;

  FakeWindow();
  FakeWindow(const FakeWindow&) = delete;
  FakeWindow& operator=(const FakeWindow&) = delete;
};

// The whole console on fakes, in simulated time.
struct ConsoleRig : FakeWindow {
  FakePort port;
  FakeClock clock;
  FakeBeeper beeper;
  FakeErrorReport errors;
  FakeConsoleEvents events;
  std::unique_ptr<TFrmMainWght> console;

  ConsoleRig();

  // One tick after `advanceMs` of simulated time.
  void Tick(int advanceMs = kTickIntervalMs);
  void Advance(int ms) { clock.ms += ms; }
};

}  // namespace ormik::fakes
