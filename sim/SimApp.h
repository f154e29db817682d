#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <random>

#include "ControllerModel.h"
#include "LineFaults.h"
#include "ReplySender.h"
#include "SimOptions.h"

namespace ormik::sim {

class PtyLine;

// The simulator's shell: the controller model on a line, its process clock and the
// command input from standard input.
class SimApp : public QObject {
  Q_OBJECT

 public:
  explicit SimApp(const SimOptions& options, QObject* parent = nullptr);
  ~SimApp() override;

  // Opens the line and runs the start-up commands. False with `error` when it cannot.
  bool Start(QString* error);
  QString DeviceName() const;

 private:
  void onReceived(const std::string& bytes);
  void onTick();
  void onStdin();
  void runCommand(const std::string& line);

  SimOptions options_;
  ControllerModel controller_;
  LineFaults faults_;
  std::mt19937 random_{4800};
  std::unique_ptr<SimLine> line_;
  PtyLine* pty_ = nullptr;
  std::unique_ptr<ReplySender> sender_;
  QTimer processTimer_;
  QElapsedTimer processClock_;
  std::int64_t processMs_ = 0;
  std::unique_ptr<QSocketNotifier> stdin_;
  std::string stdinBuffer_;
};

}  // namespace ormik::sim
