// The checks whose point is real time on a real line: framing by line silence, how long a
// write may hold the window, the tick's pace and the 5 s reply time-out. The rules behind
// them are tested in simulated time elsewhere (FrameAssembler, the console on fakes); here
// they meet the operating system. The margins hold on a busy two-core machine; these run
// once, outside the sanitizer pass (ctest label "timing").
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>

#include "LiveConsole.h"
#include "ScriptedPeer.h"

using ormik::QtSerialLink;
using ormik::e2e::LiveConsole;
using ormik::e2e::ScriptedPeer;

namespace {

// A piece 16 ms after the first, as an FTDI adapter's latency timer hands it over, is
// within the 25 ms gap; 60 ms is past it by far.
constexpr int kWithinGapMs = 16;
constexpr int kPastGapMs = 60;

}  // namespace

class TstLineTiming : public QObject {
  Q_OBJECT

  std::unique_ptr<ScriptedPeer> peer_;
  std::unique_ptr<LiveConsole> rig_;

  void startAndSettle() {
    rig_->Start();
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 8, 5000);
  }

 private slots:
  void init() {
    peer_ = std::make_unique<ScriptedPeer>();
    QString error;
    if (!peer_->Plug(&error)) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    peer_->replies = ormik::e2e::ControllerAtRest();
    rig_ = std::make_unique<LiveConsole>(peer_->DeviceName());
  }
  void cleanup() {
    rig_.reset();
    peer_.reset();
  }

  void oneRequestPerTick() {
    startAndSettle();
    const std::size_t before = peer_->requests.size();
    QElapsedTimer span;
    span.start();
    QTest::qWait(2000);
    const qint64 ms = span.elapsed();
    const auto sent = static_cast<qint64>(peer_->requests.size() - before);
    // Never more than one a tick; and the tick keeps its pace, late ticks and all.
    QVERIFY2(sent <= ms / 100 + 2, qPrintable(QStringLiteral("%1 in %2 ms").arg(sent).arg(ms)));
    QVERIFY2(sent >= ms / 250, qPrintable(QStringLiteral("%1 in %2 ms").arg(sent).arg(ms)));
    QCOMPARE(rig_->Alarms(), 0);
  }

  void aReplyInPiecesWithinTheGapIsAccepted_data() {
    QTest::addColumn<bool>("paced");
    QTest::addColumn<int>("splitMs");
    QTest::addColumn<std::string>("weight");
    QTest::addColumn<std::string>("shown");
    QTest::newRow("byte by byte at 4800 baud")
        << true << 0 << std::string("007,777") << std::string("    7,777кГ");
    QTest::newRow("two pieces within the gap")
        << false << kWithinGapMs << std::string("008,888") << std::string("    8,888кГ");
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
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= before + 5, 5000);
    QCOMPARE(rig_->Caption("WeightWPanel"), shown);
    QCOMPARE(rig_->Alarms(), 0);
    // Every reply was taken before the next tick: a missed one would restart the read cycle.
    for (std::size_t i = before; i < peer_->requests.size(); ++i) {
      QCOMPARE(peer_->requests[i].bytes, std::string("T0W"));
    }
  }

  void aReplySplitByALongerPauseIsDropped() {
    startAndSettle();
    // One reply only: the second half of a reply and the first half of the next would
    // otherwise make up seven bytes of nonsense whenever a busy machine delays them.
    peer_->faults.splitMs = kPastGapMs;
    peer_->replies['W'] = "009,999";
    peer_->repliesLeft = 1;
    const std::size_t before = peer_->requests.size();
    // The pieces free the line, so the console asks again at a following tick.
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= before + 2, 5000);
    const qint64 again = peer_->requests[before + 1].atMs - peer_->requests[before].atMs;
    QVERIFY2(again < 1000, qPrintable(QString::number(again)));
    QVERIFY(rig_->WaitTicks(2));  // any piece still on its way has been read
    QCOMPARE(rig_->Caption("WeightWPanel"), std::string("   12,345кГ"));
    QCOMPARE(rig_->console().WaitAnswer, std::uint8_t{1});
    QCOMPARE(rig_->Alarms(), 0);
  }

  void aSilentControllerTimesOutAfterFiveSeconds() {
    peer_->replies.clear();
    rig_->Start();
    QTRY_COMPARE_WITH_TIMEOUT(peer_->requests.size(), std::size_t{1}, 3000);
    // Nothing is asked meanwhile: the second request's time, below, proves it.
    // The banner comes 5 s after the request, plus a tick: the wait allows what the check
    // of the repeat below allows.
    QTRY_COMPARE_WITH_TIMEOUT(rig_->BannerText(), std::string("ОШИБКА при ПРИЕМЕ"), 8000);
    QTRY_COMPARE_WITH_TIMEOUT(peer_->requests.size(), std::size_t{2}, 3000);
    QCOMPARE(peer_->requests[1].bytes, std::string("T0M"));
    // Not before the 5 s are out; late ticks may add to them.
    const qint64 repeat = peer_->requests[1].atMs - peer_->requests[0].atMs;
    QVERIFY2(repeat >= 4950 && repeat <= 8000, qPrintable(QString::number(repeat)));
    QCOMPARE(rig_->Alarms(), 1);
  }

  void aWriteOnAStuckLineHoldsTheWindowBriefly() {
    // A terminal whose other end is never read fills up, as a stuck line would.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      QSKIP("no pseudo-terminal here");
    }
    QtSerialLink stuck(QString::fromLocal8Bit(::ptsname(master)));
    stuck.OpenPort();
    QVERIFY(stuck.IsOpen());
    const std::uint8_t frame[] = {'T', '0', 'W'};
    qint64 longestMs = 0;
    bool failed = false;
    for (int i = 0; i < 200000 && !failed; ++i) {
      QElapsedTimer call;
      call.start();
      failed = !stuck.SendBytes(frame, sizeof frame);
      longestMs = std::max(longestMs, call.elapsed());
    }
    QVERIFY2(failed, "the terminal never filled up");
    // The link waits the 6.25 ms that 3 characters take on the line and a 10 ms margin;
    // a write that waited for the line to move would take a second or for ever.
    qInfo("longest write: %lld ms", longestMs);
    QVERIFY2(longestMs <= 200, qPrintable(QStringLiteral("a write took %1 ms").arg(longestMs)));
    ::close(master);
  }
};

QTEST_MAIN(TstLineTiming)
#include "tst_linetiming.moc"
