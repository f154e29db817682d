#include "QtBeeper.h"

#include <QApplication>

namespace ormik {

QtBeeper::QtBeeper(std::function<void()> bell, int spacingMs)
    : bell_(bell ? std::move(bell) : [] { QApplication::beep(); }) {
  timer_.setInterval(spacingMs);
  connect(&timer_, &QTimer::timeout, this, &QtBeeper::ringNext);
}

void QtBeeper::Beep() {
  if (pending_ < kBeepBurst) ++pending_;
  if (!timer_.isActive()) {
    // The first bell of a burst sounds at once, the others one timer period apart.
    ringNext();
    timer_.start();
  }
}

void QtBeeper::ringNext() {
  if (pending_ == 0) {
    timer_.stop();
    return;
  }
  --pending_;
  bell_();
}

}  // namespace ormik
