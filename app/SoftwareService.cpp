/*
 * Gathers the paths of the running program and its modules, hashes the files on a worker and keeps
 * the result for the rest of the run. Start lists the files on the calling thread and gives the
 * worker its own copy, so the two threads share no data that needs a lock. The result comes in
 * through take(), called by the watcher's signal or by Finish, whichever is first.
 */
#include "SoftwareService.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include "FileSha256.h"
#include "LongWorkPool.h"
#include "ModuleLoader.h"

namespace ormik {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

SoftwareIdentity ProgramFiles() {
  SoftwareIdentity software;
  software.version = ORMIK_VERSION;
  SoftwareFile program;
  program.key = "sha256";
  QString shown;
  ExecutableToHash(&shown);
  program.name = QFileInfo(shown).fileName().toStdString();
  program.path = shown.toStdString();
  program.loaded = true;
  software.files.push_back(program);
  for (const ModuleFile& module : KnownModules()) {
    SoftwareFile file;
    file.key = module.key;
    file.name = module.file.toStdString();
    const QString opened = OpenedModule(module.file);
    file.loaded = !opened.isEmpty();
    // A module found nowhere keeps an empty path, which makes HashFiles pass it over and leave
    // this problem text in place.
    file.path = (file.loaded ? opened : FoundModule(module.file)).toStdString();
    if (file.path.empty()) file.problem = "не найден";
    software.files.push_back(file);
  }
  return software;
}

// Relies on ProgramFiles putting the executable at index 0. An empty sum is the sign of failure.
void HashFiles(SoftwareIdentity& software) {
  for (std::size_t i = 0; i < software.files.size(); ++i) {
    SoftwareFile& file = software.files[i];
    if (file.path.empty()) continue;
    // The program that runs, whatever its file on disk is now.
    const QString path = i == 0 ? ExecutableToHash(nullptr) : Q(file.path);
    QString error;
    file.sha256 = FileSha256(path, &error);
    if (file.sha256.empty()) file.problem = error.toStdString();
  }
}

SoftwareService::SoftwareService(QObject* parent) : QObject(parent) {
  connect(&watcher_, &QFutureWatcher<SoftwareIdentity>::finished, this, &SoftwareService::take);
}

void SoftwareService::Start() {
  if (started_) return;
  started_ = true;
  SoftwareIdentity files = ProgramFiles();  // which modules are open: the GUI thread knows
  watcher_.setFuture(QtConcurrent::run(&LongWorkPool(), [files]() mutable {
    HashFiles(files);
    return files;
  }));
}

bool SoftwareService::Finish(int waitMs) {
  if (identity_) return true;
  if (!started_) return false;
  const QDeadlineTimer deadline(waitMs);
  // Polls the future because this thread's event loop, which would deliver the watcher's signal,
  // is blocked here. With waitMs 0 it only looks once.
  while (!watcher_.future().isFinished()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(5);
  }
  take();
  return true;
}

void SoftwareService::take() {
  // After Finish has taken the result, the watcher's signal may still arrive; the first test keeps
  // known() from being emitted twice.
  if (identity_ || !watcher_.future().isFinished() || watcher_.future().resultCount() == 0) return;
  identity_ = watcher_.future().result();
  emit known();
}

}  // namespace ormik
