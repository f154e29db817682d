#pragma once

#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPromise>
#include <QString>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>
#include <utility>

#include "LongWorkPool.h"

namespace ormik {

// The steps of progress a long work reports (QPromise::setProgressValue, 0 to this).
inline constexpr int kProgressSteps = 1000;

// Runs `work(QPromise<Result>&)` on a thread of LongWorkPool(), so the window and the
// controller's polling go on meanwhile. Work that lasts more than half a second shows a
// progress window (`label`, how far it has got, "Отмена"); the window is not modal, so Стоп
// and the rest of the console stay at hand. "Отмена" asks the work to stop (it checks
// promise.isCanceled()). `done(result)` runs on the GUI thread when the work ends: with the
// result, or with nothing when it was cancelled. The work must open what it reads itself
// (a database connection belongs to the thread that made it).
template <typename Result, typename Work, typename Done>
QFutureWatcher<Result>* RunWithProgress(QWidget* parent, const QString& label, Work work,
                                        Done done) {
  auto* watcher = new QFutureWatcher<Result>(parent);
  auto* progress = new QProgressDialog(label, QStringLiteral("Отмена"), 0, kProgressSteps, parent);
  progress->setWindowTitle(QStringLiteral("Подождите"));
  progress->setWindowModality(Qt::NonModal);
  progress->setMinimumDuration(500);
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  progress->setValue(0);
  QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, progress,
                   &QProgressDialog::setValue);
  QObject::connect(progress, &QProgressDialog::canceled, watcher, &QFutureWatcherBase::cancel);
  QObject::connect(watcher, &QFutureWatcherBase::finished, parent,
                   [watcher, progress, done = std::move(done)] {
                     progress->hide();
                     progress->deleteLater();
                     watcher->deleteLater();
                     const QFuture<Result> future = watcher->future();
                     if (future.isCanceled() || future.resultCount() == 0) {
                       done(std::optional<Result>());
                     } else {
                       done(std::optional<Result>(future.result()));
                     }
                   });
  QFuture<Result> future =
      QtConcurrent::run(&LongWorkPool(), [work = std::move(work)](QPromise<Result>& promise) {
        promise.setProgressRange(0, kProgressSteps);
        work(promise);
      });
  watcher->setFuture(future);
  return watcher;
}

}  // namespace ormik
