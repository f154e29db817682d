#pragma once

#include <QObject>

class QSocketNotifier;

namespace ormik {

// Ends the event loop on SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C in a
// terminal), so that the program stops as it does when its window is closed: the journal
// records the clean stop. A signal handler may only write to a pipe; the event loop reads
// it. Does nothing where there are no such signals.
class QuitOnTerminationSignals : public QObject {
 public:
  explicit QuitOnTerminationSignals(QObject* parent = nullptr);
  ~QuitOnTerminationSignals() override;

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ormik
