// Replication in the program itself, on the simulator, against a real PostgreSQL: its
// state a line of status panel 0's tooltip, a divergence of journal and database an alarm
// of the console's own in the alarm list (and no record sent after it), a password file
// others may read refused.
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "ConsoleApplication.h"
#include "PlantDbService.h"
#include "PostgresServer.h"
#include "SimRig.h"

using namespace ormik::test;

namespace {

QString PlantLine(QMainWindow& window) {
  const auto labels = window.statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel0"));
  if (labels.isEmpty()) return {};
  for (const QString& line : labels.first()->toolTip().split('\n')) {
    if (line.startsWith(QStringLiteral("База завода: "))) return line;
  }
  return {};
}

// Status panel 1: the clock, then the program's notes, which its tooltip holds whole when
// the panel is too narrow for them.
QString Panel1(QMainWindow& window) {
  const auto labels = window.statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel1"));
  return labels.isEmpty() ? QString() : labels.first()->text();
}
QString Panel1Tip(QMainWindow& window) {
  const auto labels = window.statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel1"));
  return labels.isEmpty() ? QString() : labels.first()->toolTip();
}

QStringList ConsoleAlarms(ormik::AlarmBoard& board) {
  QStringList texts;
  for (const ormik::AlarmEntry& e : board.entries()) {
    if (e.console && e.source == ormik::PlantDbService::kAlarmSource) {
      texts << QString::fromStdString(e.text);
    }
  }
  return texts;
}

}  // namespace

class TestPlantDbService : public QObject {
  Q_OBJECT

  PostgresServer server_;
  QTemporaryDir dir_;
  QString link_;
  QString credentials_;
  SimRig sim_;

  ormik::ConsoleOptions Options(const QString& journal) {
    ormik::ConsoleOptions options;
    options.port = link_.toStdString();
    options.frameGapMs = 25;
    options.keepJournal = true;
    options.journalPath = dir_.filePath(journal).toStdString();
    options.mqttName = "scale1";
    options.plantDb = server_.Url(QStringLiteral("console"), QStringLiteral("plant")).toStdString();
    options.plantDbCredentials = credentials_.toStdString();
    return options;
  }
  QString Sql(const QString& sql) { return server_.Sql(sql, QStringLiteral("plant")); }

 private slots:
  void initTestCase() {
    QString why;
    if (!PostgresServer::Available(why)) QSKIP(qPrintable(why));
    QVERIFY(dir_.isValid());
    QVERIFY(server_.Start());
    credentials_ = dir_.filePath(QStringLiteral("pgpass"));
    QVERIFY(server_.MakeRole(QStringLiteral("console"), QStringLiteral("pw"), credentials_));
    QVERIFY(server_.MakeSimpleDatabase(QStringLiteral("plant"), QStringLiteral("console")));
    link_ = dir_.filePath(QStringLiteral("tty"));
    if (!sim_.Start(link_, {}, 10)) QSKIP("no pseudo-terminal here");
  }
  void cleanupTestCase() { sim_.Stop(); }

  void aDivergenceIsTheConsolesOwnAlarm() {
    {
      ormik::ConsoleApplication program(Options(QStringLiteral("diverge.sqlite")));
      program.Show();
      QVERIFY(program.plantDb() && program.plantDb()->replicating());
      QTRY_VERIFY_WITH_TIMEOUT(
          Sql(QStringLiteral("SELECT count(*) FROM ormik.records")).toInt() >= 2, 15000);
      QTRY_COMPARE_WITH_TIMEOUT(
          PlantLine(program.window()),
          QStringLiteral("База завода: журнал передан (127.0.0.1:%1/plant)").arg(server_.port()),
          15000);
      QVERIFY(ConsoleAlarms(program.alarms()).isEmpty());
      // A copy that keeps up is the tooltip's only.
      QVERIFY2(!Panel1(program.window()).contains(QStringLiteral("База завода")),
               qPrintable(Panel1(program.window())));
    }
    // The database's last record made otherwise than the journal's.
    const QString last = Sql(QStringLiteral("SELECT max(seq) FROM ormik.records"));
    QVERIFY(last.toInt() >= 1);
    bool ok = false;
    server_.Sql(QStringLiteral("SET session_replication_role = replica;"
                               "UPDATE ormik.records SET hash = repeat('0', 64) WHERE seq = %1")
                    .arg(last),
                QStringLiteral("plant"), &ok);
    QVERIFY(ok);
    ormik::ConsoleApplication program(Options(QStringLiteral("diverge.sqlite")));
    program.Show();
    const QString text = QStringLiteral("расхождение журнала с базой завода, запись №%1").arg(last);
    QTRY_COMPARE_WITH_TIMEOUT(ConsoleAlarms(program.alarms()), QStringList{text}, 15000);
    QCOMPARE(PlantLine(program.window()),
             QStringLiteral("База завода: передача журнала остановлена: ") + text);
    // A stopped copy is told in the status bar itself, after the clock and the rights (as
    // much as the panel holds, the whole line in its tooltip).
    QVERIFY2(Panel1(program.window()).contains(QStringLiteral("    База завода: передача")),
             qPrintable(Panel1(program.window())));
    QVERIFY2(Panel1Tip(program.window())
                 .contains(QStringLiteral("База завода: передача журнала остановлена: ") + text),
             qPrintable(Panel1Tip(program.window())));
    QCOMPARE(Sql(QStringLiteral("SELECT max(seq) FROM ormik.records")), last);
    QCOMPARE(Sql(QStringLiteral("SELECT problem FROM ormik.scales")), text);
    // The console polls on: the controller's alarms stand beside it.
    sim_.Do(QStringLiteral("alarm-once 5"));
    QTRY_VERIFY_WITH_TIMEOUT(program.alarms().entries().size() >= 2, 5000);
  }

  void aPasswordFileOthersMayReadIsRefused() {
    const QString open = dir_.filePath(QStringLiteral("open-pgpass"));
    QFile file(open);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("*:*:*:console:pw\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ReadOther));
    ormik::ConsoleOptions options = Options(QStringLiteral("refused.sqlite"));
    options.plantDbCredentials = open.toStdString();
    ormik::ConsoleApplication program(options);
    program.Show();
    QTRY_VERIFY_WITH_TIMEOUT(PlantLine(program.window()).contains(QStringLiteral("chmod 600")),
                             5000);
    QVERIFY(PlantLine(program.window()).contains(QStringLiteral("журнал в базу не передаётся")));
    QTRY_VERIFY_WITH_TIMEOUT(program.plantDb()->openNotice() != nullptr, 5000);
  }
};

QTEST_MAIN(TestPlantDbService)
#include "tst_plantdbservice.moc"
