#include "QtBeeper.h"

#include <QApplication>
#include <cmath>

#include "DayTime.h"

namespace ormik {

QtBeeper::QtBeeper(Clock& clock, std::function<void()> bell, int spacingMs)
    : clock_(clock),
      bell_(bell ? std::move(bell) : [] { QApplication::beep(); }),
      spacingMs_(spacingMs) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &QtBeeper::RingDue);
}

std::int64_t QtBeeper::NowMs() {
  return DayTimeMs(clock_.Now());
}

void QtBeeper::Beep() {
  if (pending_ < kBeepBurst) ++pending_;
  if (timer_.isActive()) return;  // a burst is playing: this bell joins it
  // The first bell of a burst sounds at once, the others one spacing apart.
  Ring();
}

void QtBeeper::RingDue() {
  if (pending_ == 0) {
    timer_.stop();  // the burst is over: the next bell rings at once
    return;
  }
  const std::int64_t sinceLast = NowMs() - lastRingMs_;
  // A clock set back rings at once rather than after the time it went back.
  if (sinceLast >= spacingMs_ || sinceLast < 0) {
    Ring();
  } else {
    timer_.start(static_cast<int>(spacingMs_ - sinceLast));
  }
}

void QtBeeper::Ring() {
  --pending_;
  lastRingMs_ = NowMs();
  bell_();
  // Running also after the last bell: one asked for within the spacing joins the burst.
  timer_.start(spacingMs_);
}

}  // namespace ormik
