// The module that holds replication into the plant database (libpq), opened by the program
// only when --plant-db is given.
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include "CredentialsFile.h"
#include "PlantDbAddress.h"
#include "PlantReplicator.h"
#include "ReplicationThread.h"

namespace ormik {
namespace {

// The application name the DBA sees in pg_stat_activity.
std::string ApplicationName(const ScaleIdentity& identity) {
  return "ormik-console " + identity.scale;
}

class ModuleReplicator : public PlantReplicator {
 public:
  ModuleReplicator(const PlantReplicatorSettings& settings, PlantReplicatorObserver& observer)
      : observer_(&observer), context_(new QObject) {
    // A password file others may read is refused, as the MQTT one is; libpq would only warn.
    if (!settings.credentialsPath.isEmpty()) {
      if (const auto problem = CredentialsFileProblem(settings.credentialsPath)) {
        observer.PlantDbStatusChanged(QStringLiteral("База завода: %1: журнал в базу не передаётся")
                                          .arg(QString::fromStdString(*problem)),
                                      true, true);
        return;
      }
    }
    std::string error;
    const PlantDbAddress address = *ParsePlantDbUrl(settings.url, error);  // checked before
    ReplicationThread::Settings thread;
    thread.store.place = PlantDbPlace(address);
    thread.store.parameters = PlantDbConnectionParameters(
        address, settings.credentialsPath.toStdString(), ApplicationName(settings.identity),
        thread.store.statementTimeoutMs);
    thread.replication.identity = settings.identity;
    thread.journalPath = settings.journalPath;
    observer.PlantDbStatusChanged(QStringLiteral("База завода: подключение к %1")
                                      .arg(QString::fromStdString(thread.store.place)),
                                  false, false);
    // Answers cross to the application's thread and are dropped there once this is gone
    // (the pointer is only ever looked at on that thread).
    QPointer<QObject> context(context_.get());
    PlantReplicatorObserver* const target = observer_;
    thread_ = std::make_unique<ReplicationThread>(
        std::move(thread), [context, target](const ReplicationReport& report) {
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [context, target, report] {
                if (context.isNull()) return;
                if (report.problem)
                  target->PlantDbProblemChanged(QString::fromStdString(*report.problem));
                target->PlantDbStatusChanged(QString::fromStdString(report.status), report.notice,
                                             report.behind);
              },
              Qt::QueuedConnection);
        });
  }
  // The thread first: nothing it posts afterwards reaches the observer.
  ~ModuleReplicator() override {
    thread_.reset();
    context_.reset();
  }

  void Start() override {
    if (thread_) thread_->Start();
  }
  void JournalCommitted(qint64) override {
    if (thread_) thread_->Committed();
  }
  void JournalMoved(const QString& journalPath, const std::string& port) override {
    if (thread_) thread_->Moved(journalPath, port);
  }

 private:
  PlantReplicatorObserver* observer_;
  std::unique_ptr<QObject> context_;
  std::unique_ptr<ReplicationThread> thread_;
};

}  // namespace

// The module's plugin object, found by QPluginLoader through its metadata.
class PlantReplicatorPlugin : public QObject, public PlantReplicatorFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID ORMIK_PLANT_REPLICATOR_FACTORY_IID)
  Q_INTERFACES(ormik::PlantReplicatorFactory)

 public:
  std::unique_ptr<PlantReplicator> MakeReplicator(const PlantReplicatorSettings& settings,
                                                  PlantReplicatorObserver& observer) override {
    return std::make_unique<ModuleReplicator>(settings, observer);
  }
};

}  // namespace ormik

#include "PlantReplicatorModule.moc"
