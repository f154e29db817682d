// The adapter vanishes while a reply is awaited and comes back at the same path: polling
// resumes at once, without waiting out the reply time-out of the request sent before.
#include <QTest>

#include "RestingLine.h"

using ormik::e2e::RestingLine;
using ormik::e2e::ScriptedPeer;

class TstReplug : public QObject {
  Q_OBJECT

 private slots:
  void pollingResumesSoonAfterTheDeviceReturns_data() {
    QTest::addColumn<int>("absenceMs");
    QTest::newRow("1 s") << 1000;
    QTest::newRow("3 s") << 3000;
    QTest::newRow("8 s") << 8000;
  }
  void pollingResumesSoonAfterTheDeviceReturns() {
    QFETCH(int, absenceMs);
    RestingLine line;
    QVERIFY(line.dir.isValid());
    QString error;
    if (!line.Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    QVERIFY(line.Up());

    // The controller falls silent, so the request now on the line awaits its reply when
    // the device goes.
    line.peer.repliesLeft = 0;
    const std::size_t asked = line.peer.requests.size();
    QTRY_VERIFY_WITH_TIMEOUT(line.peer.requests.size() > asked, 2000);
    line.peer.Unplug();
    QTRY_VERIFY_WITH_TIMEOUT(line.rig.linkStatus.contains(
                                 QStringLiteral("Порт %1: устройство пропало").arg(line.device)),
                             2000);
    QTest::qWait(absenceMs);

    line.peer.repliesLeft = -1;
    const qint64 backAtMs = line.peer.NowMs();
    QVERIFY(line.peer.Plug());
    const auto firstAfterReturn = [&]() -> const ScriptedPeer::Request* {
      for (const auto& request : line.peer.requests) {
        if (request.atMs >= backAtMs) return &request;
      }
      return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(firstAfterReturn() != nullptr, 8000);
    const qint64 delayMs = firstAfterReturn()->atMs - backAtMs;
    qInfo("after %d ms away: the first request came %lld ms after the return", absenceMs,
          static_cast<long long>(delayMs));
    QVERIFY2(delayMs <= 500, qPrintable(QStringLiteral("%1 ms").arg(delayMs)));
    QTRY_COMPARE_WITH_TIMEOUT(line.rig.Caption("WeightWPanel"), std::string("   12,345кГ"), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!line.rig.BannerShown(), 3000);
  }
};

QTEST_MAIN(TstReplug)
#include "tst_replug.moc"
