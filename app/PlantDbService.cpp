#include "PlantDbService.h"

#include <QSysInfo>

#include "MainWindow.h"
#include "ModuleLoader.h"
#include "NetworkService.h"
#include "QtSerialLink.h"

namespace ormik {

PlantDbService::PlantDbService(const ConsoleOptions& options, MainWindow& window,
                               AlarmBoard& alarms, QtSerialLink& link, JournalService& journal)
    : window_(window), alarms_(alarms), notice_(&window) {
  if (!journal.enabled()) {
    // Records go to the plant from the journal's file: without one there is nothing to send.
    PlantDbStatusChanged(
        QStringLiteral("База завода: журнал не ведётся (--no-journal), передавать нечего"), true,
        true);
    return;
  }
  QString tried;
  PlantReplicatorFactory* const factory = LoadModule<PlantReplicatorFactory>(
      QStringLiteral(ORMIK_PLANTDB_MODULE_FILE), QStringLiteral("базы завода"), &tried);
  if (factory == nullptr) {
    PlantDbStatusChanged(
        QStringLiteral("База завода: модуль не открывается, журнал в базу не передаётся (%1)")
            .arg(tried),
        true, true);
    return;
  }
  PlantReplicatorSettings settings;
  settings.url = options.plantDb;
  settings.credentialsPath = QString::fromStdString(options.plantDbCredentials);
  // The scale's name as the broker's topics have it, so that the plant's overview joins the
  // two.
  settings.identity.scale = NetworkService::TopicName(options.mqttName, options.port);
  settings.identity.host = QSysInfo::machineHostName().toStdString();
  settings.identity.port = options.port;
  settings.journalPath = journal.path();
  replicator_ = factory->MakeReplicator(settings, *this);
  // After the journal's own switch (connected first), which names the new file.
  connect(&link, &QtSerialLink::portNameChanged, this, [this, &journal](const QString& port) {
    replicator_->JournalMoved(journal.path(), port.toStdString());
  });
  // Emitted on the writer's thread, delivered here on the GUI thread.
  connect(
      journal.writer(), &JournalWriter::committed, this,
      [this](qint64 lastSeq) { replicator_->JournalCommitted(lastSeq); }, Qt::QueuedConnection);
  replicator_->Start();
}

PlantDbService::~PlantDbService() = default;

void PlantDbService::PlantDbStatusChanged(const QString& text, bool notice, bool behind) {
  window_.setPlantDbStatus(text, behind);
  if (notice) notice_.ShowError(text.toStdString());
}

void PlantDbService::PlantDbProblemChanged(const QString& text) {
  alarms_.ConsoleFault(kAlarmSource, text.toStdString(), clock_.Now());
}

}  // namespace ormik
