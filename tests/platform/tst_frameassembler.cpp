/*
 * Checks, in simulated time, how received bytes are grouped into chunks: a chunk is released once
 * the line has been silent for the gap, and long input is cut at 13 bytes. Most rows give a reply
 * as timed pieces; Run plays them against a millisecond counter, so no timer or device is involved
 * and release times compare exactly.
 */
#include <QTest>
#include <string>
#include <vector>

#include "FrameAssembler.h"

using ormik::FrameAssembler;

namespace {

struct Piece {
  std::int64_t atMs;
  std::string bytes;
};

// Feeds the pieces at their times and collects what a receiver polling every millisecond
// would be handed: each chunk with the time it was released.
std::vector<std::pair<std::int64_t, std::string>> Run(const std::vector<Piece>& pieces,
                                                      std::int64_t gapMs) {
  FrameAssembler assembler(gapMs, 13);
  std::vector<std::pair<std::int64_t, std::string>> out;
  std::size_t next = 0;
  // Pieces must be sorted by time and lie within 0 to 999 ms: `next` moves on only when its
  // piece's time equals `now`, so one out of order would hold back all those after it. The last
  // piece also needs a full gap before 1000, or its chunk is never collected.
  for (std::int64_t now = 0; now < 1000; ++now) {
    while (next < pieces.size() && pieces[next].atMs == now) {
      const auto& p = pieces[next++];
      assembler.Add(reinterpret_cast<const std::uint8_t*>(p.bytes.data()), p.bytes.size(), now);
    }
    // Polled after the adds, so a piece arriving in the very millisecond the gap runs out is taken
    // in before the silence is judged.
    for (const auto& chunk : assembler.TakeIfSilent(now)) {
      out.emplace_back(now, std::string(chunk.begin(), chunk.end()));
    }
  }
  return out;
}

// A reply of `bytes` sent one character at a time at 4800 baud (2.083 ms per character).
std::vector<Piece> Paced(const std::string& bytes) {
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Multiplying before dividing keeps the fraction from adding up: the tenth character (i = 9)
    // arrives at 18747 / 1000 = 18 ms, not 9 * 2.
    pieces.push_back({static_cast<std::int64_t>(i * 2083 / 1000), std::string(1, bytes[i])});
  }
  return pieces;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<Piece>)

class TstFrameAssembler : public QObject {
  Q_OBJECT

 private slots:
  void joinsBurstsSeparatedByLessThanTheGap_data() {
    QTest::addColumn<std::vector<Piece>>("pieces");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QList<qint64>>("releasedAt");

    QTest::newRow("whole reply in one read")
        << std::vector<Piece>{{0, "012,345"}} << QStringList{"012,345"} << QList<qint64>{25};
    QTest::newRow("byte by byte at 4800 baud")
        << Paced("0000017,50") << QStringList{"0000017,50"} << QList<qint64>{18 + 25};
    QTest::newRow("USB latency timer: two pieces 16 ms apart")
        << std::vector<Piece>{{0, "012"}, {16, ",345"}} << QStringList{"012,345"}
        << QList<qint64>{16 + 25};
    QTest::newRow("16550 FIFO: 8 bytes, then 2 after the receive time-out")
        << std::vector<Piece>{{0, "00000175"}, {4, "00"}} << QStringList{"0000017500"}
        << QList<qint64>{4 + 25};
    // The first chunk leaves at 0 + 25, before the second piece arrives; that one leaves at 60 +
    // 25 = 85.
    QTest::newRow("pause longer than the gap: two chunks")
        << std::vector<Piece>{{0, "012"}, {60, ",345"}} << QStringList{"012", ",345"}
        << QList<qint64>{25, 85};
    // Twenty bytes give 13 and 7. Reaching 13 releases nothing early: both chunks come out of the
    // same poll at 25.
    QTest::newRow("long burst: at most 13 bytes per chunk")
        << std::vector<Piece>{{0, "ABCDEFGHIJKLMNOPQRST"}}
        << QStringList{"ABCDEFGHIJKLM", "NOPQRST"} << QList<qint64>{25, 25};
  }
  void joinsBurstsSeparatedByLessThanTheGap() {
    QFETCH(std::vector<Piece>, pieces);
    QFETCH(QStringList, chunks);
    QFETCH(QList<qint64>, releasedAt);
    const auto out = Run(pieces, 25);
    // A failed QCOMPARE returns from the test, so the indexing below stays within `out`.
    QCOMPARE(static_cast<qsizetype>(out.size()), chunks.size());
    for (qsizetype i = 0; i < chunks.size(); ++i) {
      QCOMPARE(QString::fromStdString(out[static_cast<std::size_t>(i)].second), chunks[i]);
      QCOMPARE(out[static_cast<std::size_t>(i)].first, releasedAt[i]);
    }
  }

  void aLongerGapJoinsWhatTheDefaultSplits() {
    const auto out = Run({{0, "012"}, {40, ",345"}}, 50);
    QCOMPARE(out.size(), std::size_t{1});
    QCOMPARE(out[0].second, std::string("012,345"));
  }

  void clearDropsPendingBytes() {
    FrameAssembler assembler(25, 13);
    const std::uint8_t bytes[] = {'1', '2'};
    assembler.Add(bytes, 2, 0);
    // Shows that there was something to drop; otherwise the empty result below would prove
    // nothing.
    QVERIFY(assembler.HasPending());
    assembler.Clear();
    QVERIFY(assembler.TakeIfSilent(100).empty());
  }
};

QTEST_APPLESS_MAIN(TstFrameAssembler)
#include "tst_frameassembler.moc"
