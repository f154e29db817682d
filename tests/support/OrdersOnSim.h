#pragma once
// The program on the simulator with a journal and an orders folder of the test function's
// own, in a temporary folder: the paths, and the options an in-process console is made with.
// Needs ConsoleApplication's options (app/) and SimRig.h.

#include <QTemporaryDir>
#include <QTest>

#include "CommandLine.h"
#include "SimRig.h"

namespace ormik::test {

struct OrdersOnSim {
  QString journal;
  QString orders;

  // Paths named after the test function now running, and its row of data if it has one.
  void Init(const QTemporaryDir& dir) {
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* row = QTest::currentDataTag(); row && *row) {
      name += QLatin1Char('-') + QString::fromUtf8(row).replace(QLatin1Char(' '), QLatin1Char('_'));
    }
    journal = dir.filePath(name + ".sqlite");
    orders = dir.filePath(name + "-orders");
  }

  ConsoleOptions Options(const SimRig& sim) const {
    ConsoleOptions options;
    options.port = sim.link().toStdString();
    options.frameGapMs = 25;
    options.keepJournal = true;
    options.journalPath = journal.toStdString();
    options.ordersDir = orders.toStdString();
    return options;
  }
};

}  // namespace ormik::test
