// The console drives the simulator's dosing process through its own requests.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "LiveConsole.h"
#include "SimRig.h"

using ormik::e2e::LiveConsole;

namespace {

double Shown(const std::string& caption) {
  QString text = QString::fromStdString(caption);
  text.remove(QStringLiteral("кГ")).remove(QStringLiteral("т")).replace(',', '.');
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : -1.0;
}

}  // namespace

class TstSimDosing : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  ormik::test::SimRig sim_;

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    // Small, quick batches: 3.5 kg in at 10 kg/s, 0.5 kg in flight, 4 kg out at 20 kg/s.
    if (!sim_.Start(dir_.filePath("ttySIM"), {}, 10)) {
      QSKIP("the simulator could not make a pseudo-terminal");
    }
  }
  void cleanup() { QVERIFY(sim_.Stop()); }

  void startFillsEmptiesAndCountsStopHalts() {
    LiveConsole rig(dir_.filePath("ttySIM"));
    rig.Start();
    QTRY_COMPARE_WITH_TIMEOUT(rig.Caption("WghtParamDozaPanel"), std::string("    4,000"), 6000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.console().ReadCycleOn, std::uint8_t{0}, 6000);
    QCOMPARE(rig.PanelColour("WeightWPanel"), ormik::kColourWhite);

    rig.console().WghtParamDesignedInPanelClick();
    // Dosing: the weight comes with a point, the panels turn aqua and the weight rises.
    QTRY_COMPARE_WITH_TIMEOUT(rig.PanelColour("WeightWPanel"), ormik::kColourAqua, 3000);
    double highest = 0.0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (highest = std::max(highest, Shown(rig.Caption("WeightWPanel")))) >= 3.0, 5000);
    // The batch goes out through the outlet and lands in the sum and the total.
    QTRY_VERIFY_WITH_TIMEOUT(Shown(rig.Caption("WeightSPanel")) >= 4.0, 6000);
    QCOMPARE(rig.Caption("WeightSPanel"), std::string("    4,00кГ"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Caption("WeightSsPanel"), std::string("     0,004т"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(Shown(rig.Caption("WeightSPanel")) >= 8.0, 6000);  // and on

    rig.console().WghtParamDesignedOutPanelClick();
    QTRY_COMPARE_WITH_TIMEOUT(rig.PanelColour("WeightWPanel"), ormik::kColourWhite, 3000);
    const std::string stoppedAt = rig.Caption("WeightWPanel");
    // Six more readings of the weight, each read by the console, and it stays.
    const qint64 asked = sim_.Requests();
    QTRY_VERIFY_WITH_TIMEOUT(sim_.Requests() >= asked + 6, 5000);
    QVERIFY(rig.WaitTicks(1));
    QCOMPARE(rig.Caption("WeightWPanel"), stoppedAt);
    QCOMPARE(rig.Alarms(), 0);
  }

  void answersOnASerialDeviceToo() {
    // A pseudo-terminal opened as a serial port stands in for a null-modem cable.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      QSKIP("no pseudo-terminal here");
    }
    QProcess device;
    device.start(QStringLiteral(ORMIK_SIM_PATH),
                 {"--device", QString::fromLocal8Bit(::ptsname(master)), "--do", "alarm-once 10"});
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += device.readAllStandardOutput()).contains("controller on"),
                             3000);
    auto ask = [master](const char* request) {
      [[maybe_unused]] const auto n = ::write(master, request, 3);
      std::string reply;
      QElapsedTimer waited;
      waited.start();
      char buffer[32];
      while (waited.elapsed() < 1000 && reply.size() < 7) {
        pollfd in{master, POLLIN, 0};
        if (::poll(&in, 1, 50) > 0) {
          const auto got = ::read(master, buffer, sizeof buffer);
          if (got > 0) reply.append(buffer, static_cast<std::size_t>(got));
        }
      }
      return reply;
    };
    QCOMPARE(ask("T0W"), std::string("A:00000"));
    QCOMPARE(ask("T0W"), std::string("000,000"));
    device.terminate();
    QVERIFY(device.waitForFinished(2000));
    ::close(master);
  }

  void zeroTotalClearsTheCounters() {
    LiveConsole rig(dir_.filePath("ttySIM"));
    rig.Start();
    QTRY_COMPARE_WITH_TIMEOUT(rig.console().ReadCycleOn, std::uint8_t{0}, 6000);
    rig.console().WghtParamDesignedInPanelClick();
    QTRY_VERIFY_WITH_TIMEOUT(Shown(rig.Caption("WeightSPanel")) >= 4.0, 8000);
    rig.console().WghtParamDesignedOutPanelClick();
    QTRY_COMPARE_WITH_TIMEOUT(rig.PanelColour("WeightWPanel"), ormik::kColourWhite, 3000);
    QVERIFY(rig.Caption("WeightSsPanel") != std::string("     0,000т"));
    // The program asks first; Enter answers Да.
    QString asked;
    std::function<void()> answer = [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        QTimer::singleShot(10, answer);
        return;
      }
      asked = box->text();
      QTest::keyClick(box, Qt::Key_Return);
    };
    QTimer::singleShot(0, answer);
    rig.console().WghtParamDesignedCleanSsPanelClick();
    QVERIFY2(asked.startsWith(QStringLiteral("Обнулить итог ")) && asked.endsWith(" т?"),
             qPrintable(asked));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Caption("WeightSPanel"), std::string("    0,00кГ"), 5000);
    // The controller answers the command before the next tick, and that reply moves the
    // re-read past the total: a fresh read shows the total's new value.
    rig.console().WeightHeadPanelClick();
    QTRY_COMPARE_WITH_TIMEOUT(rig.Caption("WeightSsPanel"), std::string("     0,000т"), 5000);
  }
};

QTEST_MAIN(TstSimDosing)
#include "tst_simdosing.moc"
