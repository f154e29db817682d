#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <QtPlugin>
#include <memory>
#include <string>

#include "PlantStore.h"

namespace ormik {

// What the replicator is told at start.
struct PlantReplicatorSettings {
  std::string url;          // the plant database's address (postgresql://...), checked
  QString credentialsPath;  // a password file in ~/.pgpass's form, mode 0600; empty: ~/.pgpass
  ScaleIdentity identity;
  QString journalPath;
};

// Where the replicator tells its state, on the thread that made it.
class PlantReplicatorObserver {
 public:
  virtual ~PlantReplicatorObserver() = default;
  // The status line; `notice` when the operator should be told in a box, `behind` when it
  // tells the plant's copy falling behind (shown in the status bar itself then).
  virtual void PlantDbStatusChanged(const QString& text, bool notice, bool behind) = 0;
  // A divergence of journal and database stops the stream ("расхождение журнала с базой
  // завода, запись №S"), or is no longer this console's (empty: after a port switch).
  virtual void PlantDbProblemChanged(const QString& text) = 0;
};

// Replication of the journal into the plant database as the program sees it. It lives in
// a module of its own (a Qt plugin), opened only when --plant-db is given, so that a
// console without it never loads libpq. Destroying it ends its thread (waiting at most 3 s).
class PlantReplicator {
 public:
  virtual ~PlantReplicator() = default;
  virtual void Start() = 0;
  virtual void JournalCommitted(qint64 lastSeq) = 0;
  // The console moved to another port: its journal is now `journalPath`.
  virtual void JournalMoved(const QString& journalPath, const std::string& port) = 0;
};

// What the module's plugin object offers: the replicator, made on the calling thread.
class PlantReplicatorFactory {
 public:
  virtual ~PlantReplicatorFactory() = default;
  virtual std::unique_ptr<PlantReplicator> MakeReplicator(const PlantReplicatorSettings& settings,
                                                          PlantReplicatorObserver& observer) = 0;
};

}  // namespace ormik

// The interface's name and version: a module built against another one is refused.
#define ORMIK_PLANT_REPLICATOR_FACTORY_IID "ru.ormik.console.PlantReplicatorFactory/2"
Q_DECLARE_INTERFACE(ormik::PlantReplicatorFactory, ORMIK_PLANT_REPLICATOR_FACTORY_IID)
