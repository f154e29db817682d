#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "Beeper.h"
#include "Clock.h"

namespace ormik {

// The desktop's bell. Beep() only counts the bell; the counted bells ring one after another,
// `spacingMs` apart on `clock`, so a burst of many beeps neither blocks the window nor merges
// into one sound. Bells asked for while a burst plays join it, up to one burst's worth
// (kBeepBurst). A timer wakes the bell when the next one is due; the clock decides, so tests
// drive it in simulated time through RingDue.
class QtBeeper : public QObject, public Beeper {
  Q_OBJECT

 public:
  static constexpr int kDefaultSpacingMs = 60;

  // `bell` rings once; by default the desktop's bell.
  explicit QtBeeper(Clock& clock, std::function<void()> bell = {},
                    int spacingMs = kDefaultSpacingMs);

  void Beep() override;
  // Rings the next bell if the clock says it is due, and sets the timer for the one after.
  void RingDue();
  int pending() const { return pending_; }

 private:
  std::int64_t NowMs();
  void Ring();

  Clock& clock_;
  std::function<void()> bell_;
  int spacingMs_;
  QTimer timer_;
  int pending_ = 0;
  std::int64_t lastRingMs_ = 0;
};

}  // namespace ormik
