// The console on the real serial link, a pseudo-terminal and a scripted controller.
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

#include "LiveConsole.h"
#include "ScriptedPeer.h"

using ormik::e2e::LiveConsole;
using ormik::e2e::ScriptedPeer;

namespace {

QStringList traceLines;

void CollectTrace(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (QByteArray(context.category) == "ormik.serial.trace") traceLines << message;
}

}  // namespace

class TstConsoleLink : public QObject {
  Q_OBJECT

  std::unique_ptr<ScriptedPeer> peer_;
  std::unique_ptr<LiveConsole> rig_;

  // The controller at rest: a sum of zero keeps the start-up read cycle to one round.
  void answerLikeAController() {
    peer_->replies = {
        {'M', "001,500"},    {'J', "0000500"},
        {'N', "010,000"},    {'P', "0001234567"},
        {'F', "0000000,00"}, {'D', std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x00\xFF", 10)},
        {'W', "012,345"}};
  }

  // Waits until the read cycle is over and the weight is polled.
  void startAndSettle() {
    rig_->Start();
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 8, 3000);
  }

 private slots:
  void init() {
    traceLines.clear();
    peer_ = std::make_unique<ScriptedPeer>();
    QString error;
    if (!peer_->Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    answerLikeAController();
    rig_ = std::make_unique<LiveConsole>(peer_->DeviceName());
  }
  void cleanup() {
    rig_.reset();
    peer_.reset();
  }

  void pollsInOrderAndShowsWhatComesBack() {
    rig_->Start();
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 12, 3000);
    const std::vector<std::string> expected = {"T0M", "T0J", "T0N", "T0P", "T0F", "T0D",
                                               "T0W", "T0W", "T0W", "T0W", "T0W", "T0W"};
    auto sent = peer_->RequestBytes();
    sent.resize(expected.size());
    QCOMPARE(sent, expected);
    // One request per tick.
    for (std::size_t i = 1; i < expected.size(); ++i) {
      const qint64 gap = peer_->requests[i].atMs - peer_->requests[i - 1].atMs;
      QVERIFY2(gap >= 70 && gap <= 150,
               qPrintable(QStringLiteral("request %1 after %2 ms").arg(i).arg(gap)));
    }
    QCOMPARE(rig_->WghtParamMinPanel.caption, std::string("    1,500"));
    QCOMPARE(rig_->WghtParamMaxPanel.caption, std::string("500"));
    QCOMPARE(rig_->WghtParamDozaPanel.caption, std::string("   10,000"));
    QCOMPARE(rig_->WeightSsPanel.caption, std::string("  1234,567т"));
    QCOMPARE(rig_->WeightSPanel.caption, std::string("    0,00кГ"));
    QCOMPARE(rig_->InfPanel.caption, std::string("0123456789ABCDEF00FF"));
    QCOMPARE(rig_->WeightWPanel.caption, std::string("   12,345кГ"));
    QCOMPARE(rig_->beeper.beeps, 0);
    QVERIFY(!rig_->AvarTrmnlLabel.visible);
  }

  void anAlarmReplyClosesThePortAndTheNextRequestReopensIt() {
    startAndSettle();
    const QtMessageHandler testHandler = qInstallMessageHandler(CollectTrace);
    QLoggingCategory::setFilterRules(QStringLiteral("ormik.serial.trace.debug=true"));
    const std::size_t before = peer_->requests.size();
    peer_->nextReplyOverride = "A500000";
    QTRY_COMPARE_WITH_TIMEOUT(rig_->beeper.beeps, 50, 1000);
    QCOMPARE(rig_->AvarTrmnlLabel.caption, std::string("Просып ВЫПУСКНАЯ заслонки"));
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= before + 3, 1000);
    QLoggingCategory::setFilterRules(QStringLiteral("ormik.serial.trace.debug=false"));
    qInstallMessageHandler(testHandler);
    QTRY_COMPARE(rig_->WeightWPanel.caption, std::string("   12,345кГ"));
    QVERIFY(rig_->link.IsOpen());

    const qsizetype closed = traceLines.indexOf(QRegularExpression(".* close .*"));
    QVERIFY2(closed >= 0, qPrintable(traceLines.join('\n')));
    QVERIFY(traceLines.indexOf(QRegularExpression(".* rx A500000 .*")) < closed);
    const qsizetype reopened = traceLines.indexOf(QRegularExpression(".* open .*"), closed);
    QVERIFY2(reopened > closed, qPrintable(traceLines.join('\n')));
    QVERIFY2(traceLines.indexOf(QRegularExpression(".* tx T0W .*"), reopened) > reopened,
             qPrintable(traceLines.join(QLatin1Char('\n'))));
    QVERIFY(!rig_->AvarTrmnlLabel.visible);
  }

  void aReplyInPiecesWithinTheGapIsAccepted_data() {
    QTest::addColumn<bool>("paced");
    QTest::addColumn<int>("splitMs");
    QTest::addColumn<std::string>("weight");
    QTest::addColumn<std::string>("shown");
    QTest::newRow("byte by byte at 4800 baud")
        << true << 0 << std::string("007,777") << std::string("    7,777кГ");
    QTest::newRow("two pieces 16 ms apart")
        << false << 16 << std::string("008,888") << std::string("    8,888кГ");
  }
  void aReplyInPiecesWithinTheGapIsAccepted() {
    QFETCH(bool, paced);
    QFETCH(int, splitMs);
    QFETCH(std::string, weight);
    QFETCH(std::string, shown);
    startAndSettle();
    peer_->faults.paced = paced;
    peer_->faults.splitMs = splitMs;
    peer_->replies['W'] = weight;
    const std::size_t before = peer_->requests.size();
    QTRY_VERIFY(peer_->requests.size() >= before + 5);
    QCOMPARE(rig_->WeightWPanel.caption, shown);
    QCOMPARE(rig_->beeper.beeps, 0);
    // Every reply was taken before the next tick: a missed one would restart the read cycle.
    for (std::size_t i = before; i < peer_->requests.size(); ++i) {
      QCOMPARE(peer_->requests[i].bytes, std::string("T0W"));
    }
  }

  void aReplySplitByALongerPauseIsDropped() {
    startAndSettle();
    // One reply only: the second half of a reply and the first half of the next would
    // otherwise make up seven bytes of nonsense whenever a busy machine delays them.
    peer_->faults.splitMs = 60;
    peer_->replies['W'] = "009,999";
    peer_->repliesLeft = 1;
    const std::size_t before = peer_->requests.size();
    // The pieces free the line, so the console asks again at the next tick.
    QTRY_VERIFY(peer_->requests.size() >= before + 2);
    const qint64 again = peer_->requests[before + 1].atMs - peer_->requests[before].atMs;
    QVERIFY2(again < 250, qPrintable(QString::number(again)));
    QTest::qWait(100);
    QCOMPARE(rig_->WeightWPanel.caption, std::string("   12,345кГ"));
    QCOMPARE(rig_->console->WaitAnswer, std::uint8_t{1});
    QCOMPARE(rig_->beeper.beeps, 0);
  }

  void aSilentControllerTimesOutAndIsAskedAgain() {
    peer_->replies.clear();
    rig_->Start();
    QTRY_COMPARE_WITH_TIMEOUT(peer_->requests.size(), std::size_t{1}, 1000);
    QTest::qWait(4500);
    QCOMPARE(peer_->requests.size(), std::size_t{1});
    QTRY_COMPARE_WITH_TIMEOUT(rig_->AvarTrmnlLabel.caption, std::string("ОШИБКА при ПРИЕМЕ"), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(peer_->requests.size(), std::size_t{2}, 1000);
    QCOMPARE(peer_->requests[1].bytes, std::string("T0M"));
    const qint64 repeat = peer_->requests[1].atMs - peer_->requests[0].atMs;
    QVERIFY2(repeat >= 5000 && repeat <= 5300, qPrintable(QString::number(repeat)));
    QCOMPARE(rig_->beeper.beeps, 50);
  }
};

QTEST_GUILESS_MAIN(TstConsoleLink)
#include "tst_consolelink.moc"
