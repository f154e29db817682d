#pragma once

#include <QSocketNotifier>
#include <memory>

#include "SimLine.h"

namespace ormik::sim {

// A pseudo-terminal whose other end the console opens as its serial device, optionally
// reached through a symlink at a fixed path. Unplug() removes the terminal as an unplugged
// USB adapter would disappear; Plug() creates a fresh one and moves the symlink to it.
class PtyLine : public SimLine {
  Q_OBJECT

 public:
  explicit PtyLine(const QString& linkPath = {}, QObject* parent = nullptr);
  ~PtyLine() override;

  // Creates the terminal (and the symlink). False with `error` set when it cannot.
  bool Plug(QString* error = nullptr);
  void Unplug();
  bool IsPlugged() const { return master_ >= 0; }

  void Write(const std::string& bytes) override;
  // The symlink when there is one, else the terminal's own device.
  QString DeviceName() const override;
  QString TerminalName() const { return terminal_; }

 private:
  void onReadable();

  QString linkPath_;
  QString terminal_;
  int master_ = -1;
  int slaveHold_ = -1;  // keeps the terminal alive and raw between the console's opens
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace ormik::sim
