#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ormik {

// What a thread that waits on the plant database shares with its owner, so that it can be
// ended at once: a pipe whose read end its PgConnection watches beside its socket (a byte
// written ends any wait for the database), the mutex and condition variable of the owner's
// wishes, and the flags of its end. Kept by a shared_ptr held by both, so that a thread left
// to the end of the process still has it.
class DbWorkerLink {
 public:
  DbWorkerLink();
  ~DbWorkerLink();
  DbWorkerLink(const DbWorkerLink&) = delete;
  DbWorkerLink& operator=(const DbWorkerLink&) = delete;

  // For PgConnection: -1 when the pipe could not be made (waits then end at their deadline).
  int wakeFd() const { return wakeRead_; }
  // The thread's last word: it touches nothing shared but this afterwards.
  void Finished();

  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;  // under `mutex`: the owner wants the thread to end

 private:
  friend bool EndDbWorker(std::thread& thread, DbWorkerLink& link, int waitMs);
  bool finished_ = false;  // under `mutex`
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};

// Ends the worker: its `stopping` set, its waits for the database cut, and the thread joined
// once it has Finished, within `waitMs`. A thread that does not finish in time (a call that
// never returns, a name lookup that hangs) must not hang the program's end: it is detached
// and ends with the process. True when it was joined (or never started).
bool EndDbWorker(std::thread& thread, DbWorkerLink& link, int waitMs);

}  // namespace ormik
