/*
 * Timer ticks, change notices and direct calls all meet in LookNow(), which begins a look or,
 * during one, leaves a mark for LookDone() to begin another. Ten requests during one look thus
 * cost one more look.
 */
#include "WatchedFolder.h"

namespace ormik {

WatchedFolder::WatchedFolder(QString watched, QObject* parent)
    : QObject(parent), watched_(std::move(watched)) {
  rescan_.setInterval(kRescanMs);
  connect(&rescan_, &QTimer::timeout, this, &WatchedFolder::LookNow);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &WatchedFolder::LookNow);
}

void WatchedFolder::Start() {
  rescan_.start();
  LookNow();
}

void WatchedFolder::LookNow() {
  if (looking_) {
    lookAgain_ = true;
    return;
  }
  Begin();
}

void WatchedFolder::Begin() {
  looking_ = true;
  // Cleared before Look() runs, so a request made during the look is not lost.
  lookAgain_ = false;
  Look();
}

void WatchedFolder::LookDone() {
  looking_ = false;
  // A path that does not exist cannot be added, so this is tried again after each look until it
  // succeeds.
  if (watcher_.directories().isEmpty() && watcher_.addPath(watched_)) lookAgain_ = true;
  if (lookAgain_) Begin();
}

}  // namespace ormik
