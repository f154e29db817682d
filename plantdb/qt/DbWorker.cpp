/*
 * Ends a worker thread out of either kind of wait, on the condition variable or in a poll on the
 * pipe, and limits how long the owner waits for it. The pipe is non-blocking, so writing the wake
 * byte cannot hold up the owner.
 */
#include "DbWorker.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace ormik {

DbWorkerLink::DbWorkerLink() {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
}

DbWorkerLink::~DbWorkerLink() {
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void DbWorkerLink::Finished() {
  std::lock_guard<std::mutex> lock(mutex);
  finished_ = true;
  changed.notify_all();
}

bool EndDbWorker(std::thread& thread, DbWorkerLink& link, int waitMs) {
  if (!thread.joinable()) return true;
  std::unique_lock<std::mutex> lock(link.mutex);
  link.stopping = true;
  link.changed.notify_all();
  if (link.wakeWrite_ >= 0) (void)!::write(link.wakeWrite_, "x", 1);
  // finished_ is tested under the mutex before sleeping, so a worker that finished earlier is not
  // missed.
  const bool ended = link.changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                           [&link] { return link.finished_; });
  lock.unlock();
  if (ended) {
    thread.join();
  } else {
    thread.detach();
  }
  return ended;
}

}  // namespace ormik
