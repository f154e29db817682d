// The console on the real serial link, a pseudo-terminal and a scripted controller.
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

#include "LiveConsole.h"
#include "ScriptedPeer.h"

using ormik::e2e::LiveConsole;
using ormik::e2e::ScriptedPeer;

namespace {

// At file level because a Qt message handler is a plain function and cannot carry an object;
// init() empties it before each test.
QStringList traceLines;

// While installed it takes the place of QtTest's handler, so messages of other categories are
// dropped.
void CollectTrace(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (QByteArray(context.category) == "ormik.serial.trace") traceLines << message;
}

}  // namespace

class TstConsoleLink : public QObject {
  Q_OBJECT

  std::unique_ptr<ScriptedPeer> peer_;
  // Built after peer_, whose device name it needs, and destroyed before it, so the console lets go
  // of the line while the pseudo-terminal still exists.
  std::unique_ptr<LiveConsole> rig_;

  // The controller at rest: a sum of zero keeps the start-up read cycle to one round.
  void answerLikeAController() {
    peer_->replies = ormik::e2e::ControllerAtRest();
    // The total is sent in thousandths of the unit shown: 0001234567 appears as 1234,567.
    peer_->replies['P'] = "0001234567";
    // The length is given because the data holds a zero byte, which would otherwise end the string
    // early.
    peer_->replies['D'] = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x00\xFF", 10);
  }

  // Waits until the read cycle is over and the weight is polled.
  void startAndSettle() {
    rig_->Start();
    // The read cycle sends six requests, so the eighth is the second request for the weight.
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 8, 5000);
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
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 12, 5000);
    const std::vector<std::string> expected = {"T0M", "T0J", "T0N", "T0P", "T0F", "T0D",
                                               "T0W", "T0W", "T0W", "T0W", "T0W", "T0W"};
    auto sent = peer_->RequestBytes();
    // More polls may have come in since the wait ended; with at least twelve there, this only cuts
    // and never pads with empty strings.
    sent.resize(expected.size());
    QCOMPARE(sent, expected);
    QCOMPARE(rig_->Caption("WghtParamMinPanel"), std::string("    1,500"));
    QCOMPARE(rig_->Caption("WghtParamMaxPanel"), std::string("500"));
    QCOMPARE(rig_->Caption("WghtParamDozaPanel"), std::string("   10,000"));
    QCOMPARE(rig_->Caption("WeightSsPanel"), std::string("  1234,567т"));
    QCOMPARE(rig_->Caption("WeightSPanel"), std::string("    0,00кГ"));
    QCOMPARE(rig_->Caption("InfPanel"), std::string("0123456789ABCDEF00FF"));
    QCOMPARE(rig_->Caption("WeightWPanel"), std::string("   12,345кГ"));
    QCOMPARE(rig_->Alarms(), 0);
    QVERIFY(!rig_->BannerShown());
  }

  void anAlarmReplyClosesThePortAndTheNextRequestReopensIt() {
    startAndSettle();
    const QtMessageHandler testHandler = qInstallMessageHandler(CollectTrace);
    QLoggingCategory::setFilterRules(QStringLiteral("ormik.serial.trace.debug=true"));
    const std::size_t before = peer_->requests.size();
    peer_->nextReplyOverride = "A500000";
    QTRY_COMPARE_WITH_TIMEOUT(rig_->Alarms(), 1, 3000);
    QCOMPARE(rig_->BannerText(), std::string("Просып ВЫПУСКНАЯ заслонки"));
    // The first of these three requests gets the alarm as its answer; the later ones show that
    // polling went on after it.
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= before + 3, 3000);
    QLoggingCategory::setFilterRules(QStringLiteral("ormik.serial.trace.debug=false"));
    qInstallMessageHandler(testHandler);
    QTRY_COMPARE(rig_->Caption("WeightWPanel"), std::string("   12,345кГ"));
    QVERIFY(rig_->link.IsOpen());

    // The pattern has to match the whole line, hence the .* at both ends. The expected order is
    // alarm received, port closed, port opened, weight requested.
    const qsizetype closed = traceLines.indexOf(QRegularExpression(".* close .*"));
    QVERIFY2(closed >= 0, qPrintable(traceLines.join('\n')));
    QVERIFY(traceLines.indexOf(QRegularExpression(".* rx A500000 .*")) < closed);
    // Searching from the close onward skips any earlier opening.
    const qsizetype reopened = traceLines.indexOf(QRegularExpression(".* open .*"), closed);
    QVERIFY2(reopened > closed, qPrintable(traceLines.join('\n')));
    QVERIFY2(traceLines.indexOf(QRegularExpression(".* tx T0W .*"), reopened) > reopened,
             qPrintable(traceLines.join(QLatin1Char('\n'))));
    QVERIFY(!rig_->BannerShown());
  }
};

QTEST_MAIN(TstConsoleLink)
#include "tst_consolelink.moc"
