#pragma once

#include <QThread>
#include <QThreadPool>

namespace ormik {

// The threads long work runs on: a pool of its own, not Qt's global one. Qt's raster paint
// engine hands parts of a paint to the global pool and waits for them, so long work there
// (an export, a report) would hold every repaint of the window, and with it the controller's
// polling, until it ends. Its threads run at a low priority: the GUI thread comes first.
inline QThreadPool& LongWorkPool() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;  // lives as long as the program: work may outlive windows
    p->setMaxThreadCount(2);
    p->setThreadPriority(QThread::LowPriority);
    return p;
  }();
  return *pool;
}

}  // namespace ormik
