#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <optional>

#include "SoftwareIdentity.h"

namespace ormik {

// This program's files, not hashed yet: the executable, then each module where this run
// opened it from, or else where it would be opened from (the first found).
SoftwareIdentity ProgramFiles();
// Hashes every file found: tens of milliseconds for the program's size, on a worker.
void HashFiles(SoftwareIdentity& software);

// The software's identity of the running program: its files are hashed on the long work
// pool once the modules are open, so that polling starts at once; known() tells the result
// on the GUI thread.
class SoftwareService : public QObject {
  Q_OBJECT

 public:
  explicit SoftwareService(QObject* parent = nullptr);

  // Starts hashing, once.
  void Start();
  // Known already, or told now if the hashing ends within `waitMs` (at the program's end,
  // so that its start is recorded with the sums); false when it did not.
  bool Finish(int waitMs);

  const std::optional<SoftwareIdentity>& identity() const { return identity_; }

 signals:
  void known();

 private:
  void take();

  QFutureWatcher<SoftwareIdentity> watcher_;
  bool started_ = false;
  std::optional<SoftwareIdentity> identity_;
};

}  // namespace ormik
