#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "Beeper.h"

namespace ormik {

// The desktop's bell. Beep() only counts the bell; a timer rings the counted bells one
// after another, so a burst of many beeps neither blocks the window nor merges into one
// sound. Bells asked for while a burst plays join it, up to one burst's worth (kBeepBurst).
class QtBeeper : public QObject, public Beeper {
  Q_OBJECT

 public:
  static constexpr int kDefaultSpacingMs = 60;

  // `bell` rings once; by default the desktop's bell.
  explicit QtBeeper(std::function<void()> bell = {}, int spacingMs = kDefaultSpacingMs);

  void Beep() override;
  int pending() const { return pending_; }

 private:
  void ringNext();

  std::function<void()> bell_;
  QTimer timer_;
  int pending_ = 0;
};

}  // namespace ormik
