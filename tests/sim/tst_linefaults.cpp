/*
 * Checks how ShapeReply turns one reply into the bursts that a line with the given faults
 * delivers. The first test takes the faults and the expected bursts and delays from each data row;
 * the second draws garbage replies from one generator and checks the limits they must keep.
 * LineFaults is filled by position, in the order silent, split in milliseconds, garbage, paced.
 */
#include <QTest>

#include "LineFaults.h"

using ormik::sim::Burst;
using ormik::sim::LineFaults;
using ormik::sim::ShapeReply;

Q_DECLARE_METATYPE(LineFaults)

class TstLineFaults : public QObject {
  Q_OBJECT

 private slots:
  void shapesTheReply_data() {
    QTest::addColumn<LineFaults>("faults");
    QTest::addColumn<QStringList>("bursts");
    QTest::addColumn<QList<qint64>>("delaysUs");
    QTest::newRow("clean line") << LineFaults{} << QStringList{"012,345"} << QList<qint64>{0};
    QTest::newRow("silent") << LineFaults{true, 0, false, false} << QStringList{}
                            << QList<qint64>{};
    QTest::newRow("split 16 ms") << LineFaults{false, 16, false, false}
                                 << QStringList{"012,", "345"} << QList<qint64>{0, 16000};
    QTest::newRow("paced") << LineFaults{false, 0, false, true}
                           << QStringList{"0", "1", "2", ",", "3", "4", "5"}
                           << QList<qint64>{0, 2083, 2083, 2083, 2083, 2083, 2083};
    // The two delays add up at the split: the burst after the comma waits 60000 + 2083 = 62083 us,
    // while the others keep the plain pace.
    QTest::newRow("paced and split")
        << LineFaults{false, 60, false, true} << QStringList{"0", "1", "2", ",", "3", "4", "5"}
        << QList<qint64>{0, 2083, 2083, 2083, 60000 + 2083, 2083, 2083};
  }
  void shapesTheReply() {
    QFETCH(LineFaults, faults);
    QFETCH(QStringList, bursts);
    QFETCH(QList<qint64>, delaysUs);
    std::mt19937 random(1);
    const std::vector<Burst> shaped = ShapeReply("012,345", faults, random);
    // QCOMPARE returns from the slot on a mismatch, so the loop below never indexes past the end
    // of shaped.
    QCOMPARE(static_cast<qsizetype>(shaped.size()), bursts.size());
    for (qsizetype i = 0; i < bursts.size(); ++i) {
      QCOMPARE(QString::fromStdString(shaped[static_cast<std::size_t>(i)].bytes), bursts[i]);
      QCOMPARE(shaped[static_cast<std::size_t>(i)].delayUs, delaysUs[i]);
    }
  }

  void garbageNeverHasTheReplysLengthNorLooksLikeAnAlarm() {
    std::mt19937 random(7);
    const LineFaults garbage{false, 0, true, false};
    for (int i = 0; i < 500; ++i) {
      const auto shaped = ShapeReply("012,345", garbage, random);
      QCOMPARE(shaped.size(), std::size_t{1});
      QVERIFY(shaped[0].bytes.size() != 7);
      QVERIFY(shaped[0].bytes.size() >= 1 && shaped[0].bytes.size() <= 13);
      // Reading bytes[0] relies on the length check above, which has already ruled out an empty
      // burst.
      QVERIFY(shaped[0].bytes[0] != 'A');
    }
  }
};

QTEST_APPLESS_MAIN(TstLineFaults)
#include "tst_linefaults.moc"
