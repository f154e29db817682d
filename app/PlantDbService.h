#pragma once

#include <QObject>
#include <memory>

#include "AlarmBoard.h"
#include "CommandLine.h"
#include "JournalService.h"
#include "PlantReplicator.h"
#include "QtClock.h"
#include "QtErrorReport.h"

namespace ormik {

class MainWindow;
class QtSerialLink;

// Replication of the journal into the plant database, when --plant-db is given: the
// replicator (opened from its module, ormik-plantdb) on its own thread, told of the
// journal's commits and port switches; its state a line of status panel 0's tooltip and,
// once per kind of fault, a box that blocks nothing; a divergence of journal and database an
// alarm of the console's own in the alarm list.
class PlantDbService : public QObject, private PlantReplicatorObserver {
  Q_OBJECT

 public:
  PlantDbService(const ConsoleOptions& options, MainWindow& window, AlarmBoard& alarms,
                 QtSerialLink& link, JournalService& journal);
  ~PlantDbService() override;
  PlantDbService(const PlantDbService&) = delete;
  PlantDbService& operator=(const PlantDbService&) = delete;

  bool replicating() const { return replicator_ != nullptr; }
  QMessageBox* openNotice() const { return notice_.openBox(); }

  // The alarm list's key for the divergence.
  static constexpr char kAlarmSource[] = "plant-db";

 private:
  void PlantDbStatusChanged(const QString& text, bool notice, bool behind) override;
  void PlantDbProblemChanged(const QString& text) override;

  MainWindow& window_;
  AlarmBoard& alarms_;
  QtClock clock_;
  QtErrorReport notice_;
  std::unique_ptr<PlantReplicator> replicator_;
};

}  // namespace ormik
