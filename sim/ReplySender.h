#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <vector>

#include "LineFaults.h"
#include "SimLine.h"

namespace ormik::sim {

// Writes bursts to the line at their times, to the millisecond.
class ReplySender : public QObject {
  Q_OBJECT

 public:
  explicit ReplySender(SimLine* line, QObject* parent = nullptr);
  void Send(const std::vector<Burst>& bursts);

 private:
  void sendDue();

  struct Due {
    std::int64_t atUs;
    std::string bytes;
  };
  SimLine* line_;
  std::deque<Due> queue_;
  QElapsedTimer clock_;
  QTimer timer_;
};

}  // namespace ormik::sim
