// Long work on a worker: its result reaches the GUI thread, "Отмена" gives none, and it runs
// on a pool of its own, never on Qt's global pool, which the raster paint engine waits on.
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QWidget>
#include <atomic>

#include "WorkProgress.h"

class TstWorkProgress : public QObject {
  Q_OBJECT

 private slots:
  void theResultComesBackOnTheGuiThread() {
    QWidget parent;
    std::optional<int> got;
    bool onGuiThread = false;
    ormik::RunWithProgress<int>(
        &parent, QStringLiteral("Считается…"),
        [](QPromise<int>& promise) { promise.addResult(42); },
        [&](const std::optional<int>& result) {
          got = result;
          onGuiThread = QThread::currentThread() == qApp->thread();
        });
    QTRY_VERIFY(got.has_value());
    QCOMPARE(*got, 42);
    QVERIFY(onGuiThread);
  }

  // Two long works at once (an export and a report) leave Qt's global pool free, so the
  // window still paints and the console still polls.
  void longWorkLeavesTheGlobalPoolFree() {
    QWidget parent;
    QSemaphore release;
    std::atomic<int> running{0};
    std::atomic<bool> lowPriority{true};
    int finished = 0;
    for (int i = 0; i < 2; ++i) {
      ormik::RunWithProgress<int>(
          &parent, QStringLiteral("Работа…"),
          [&](QPromise<int>& promise) {
            if (QThread::currentThread()->priority() != QThread::LowPriority) lowPriority = false;
            ++running;
            release.acquire();
            promise.addResult(1);
          },
          [&](const std::optional<int>&) { ++finished; });
    }
    QTRY_COMPARE(running.load(), 2);
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    // A paint that Qt may split over the global pool finishes while both works wait.
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.end();
    release.release(2);
    QTRY_COMPARE(finished, 2);
    QVERIFY(lowPriority);
  }

  void cancelGivesNoResult() {
    QWidget parent;
    QSemaphore started;
    std::optional<std::optional<int>> got;
    auto* watcher = ormik::RunWithProgress<int>(
        &parent, QStringLiteral("Работа…"),
        [&](QPromise<int>& promise) {
          started.release();
          while (!promise.isCanceled()) QThread::msleep(5);
        },
        [&](const std::optional<int>& result) { got = result; });
    QVERIFY(started.tryAcquire(1, 10000));
    watcher->cancel();
    QTRY_VERIFY(got.has_value());
    QVERIFY(!got->has_value());
  }
};

QTEST_MAIN(TstWorkProgress)
#include "tst_workprogress.moc"
