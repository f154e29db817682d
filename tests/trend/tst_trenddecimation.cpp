// The reduction of one-second samples to pixel columns: one min-max pair per column, gaps
// never joined.
#include <QStringList>
#include <QTest>

#include "TrendDecimation.h"

using namespace ormik;

namespace {

constexpr std::int64_t kStart = 1765774800000;

// "S:V" a weight V at second S; "S:A-B/L" minimum A, maximum B, last L; "S:x" the link down;
// a trailing "d" marks dosing, "+N" a sum of N.
std::vector<TrendSample> Samples(const QString& text) {
  std::vector<TrendSample> samples;
  for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    TrendSample s;
    const int colon = item.indexOf(QLatin1Char(':'));
    s.utcMs = kStart + item.left(colon).toLongLong() * 1000;
    QString value = item.mid(colon + 1);
    // The suffixes come off from the right, the sum before the dosing mark: "2d+20" becomes "2d"
    // with a sum of 20, then "2". Testing for the "d" first would miss it in front of the sum.
    if (const int plus = value.indexOf(QLatin1Char('+')); plus >= 0) {
      s.hasSum = true;
      s.sum = value.mid(plus + 1).toDouble();
      value = value.left(plus);
    }
    if (value.endsWith(QLatin1Char('d'))) {
      s.dosing = true;
      value.chop(1);
    }
    // The search for the dash starts at the second character, so a leading minus stays a sign:
    // "-1" is a plain weight.
    if (value == QLatin1String("x")) {
      s.linkUp = false;
      s.hasWeight = false;
    } else if (const int dash = value.indexOf(QLatin1Char('-'), 1); dash > 0) {
      // "1-8/2" has the dash at 1 and the slash at 3, giving minimum 1, maximum 8 and last 2. A
      // range must have its slash.
      const int slash = value.indexOf(QLatin1Char('/'));
      s.min = value.left(dash).toDouble();
      s.max = value.mid(dash + 1, slash - dash - 1).toDouble();
      s.last = value.mid(slash + 1).toDouble();
    } else {
      s.min = s.max = s.last = value.toDouble();
    }
    samples.push_back(s);
  }
  return samples;
}

// A column as "." (empty), "A..B" (min..max), with "<" in front when joined to the left,
// "[F>L]" first and last when they differ from min and max, "d" dosing, "x" link down,
// "=N" the sum.
QString Describe(const TrendColumn& c) {
  QString text;
  if (c.joinsPrevious) text += QLatin1Char('<');
  if (c.hasWeight) {
    text += QString::number(c.min) + QLatin1String("..") + QString::number(c.max);
    // A column that starts at its minimum and ends at its maximum prints without the bracket:
    // weights 1, 9, 3, 4 give "1..9[1>4]", while 3, 4 give just "3..4".
    if (c.first != c.min || c.last != c.max) {
      text += QLatin1Char('[') + QString::number(c.first) + QLatin1Char('>') +
              QString::number(c.last) + QLatin1Char(']');
    }
  } else {
    text += QLatin1Char('.');
  }
  if (c.dosing) text += QLatin1Char('d');
  if (c.linkDown) text += QLatin1Char('x');
  if (c.hasSum) text += QLatin1Char('=') + QString::number(c.sum);
  return text;
}

}  // namespace

class TstTrendDecimation : public QObject {
  Q_OBJECT

 private slots:
  void columns_data() {
    QTest::addColumn<QString>("samples");
    QTest::addColumn<int>("fromS");
    QTest::addColumn<int>("toS");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no samples") << "" << 0 << 4 << 4 << ". . . .";
    QTest::newRow("a single sample") << "2:5" << 0 << 4 << 4 << ". . 5..5 .";
    QTest::newRow("one sample a column, joined")
        << "0:1 1:2 2:3 3:4" << 0 << 4 << 4 << "1..1 <2..2 <3..3 <4..4";
    QTest::newRow("more samples than pixels: min and max of each column")
        << "0:1 1:9 2:3 3:4 4:0 5:7 6:2 7:2" << 0 << 8 << 2 << "1..9[1>4] <0..7[0>2]";
    // The column's first value is the last one of its first sample, 2, not that sample's minimum
    // of 1; minimum and maximum do come from inside the second.
    QTest::newRow("a second's own spread counts") << "0:1-8/2 1:3" << 0 << 2 << 1 << "1..8[2>3]";
    // Half a second a column, so the samples fall in columns 0, 2 and 4; the columns between stay
    // empty and the join reaches over them.
    QTest::newRow("fewer samples than pixels: joined across empty columns")
        << "0:1 1:2 2:3" << 0 << 3 << 6 << "1..1 . <2..2 . <3..3 .";
    QTest::newRow("no weight for more than 2 s: a gap")
        << "0:1 1:2 5:3 6:4" << 0 << 8 << 8 << "1..1 <2..2 . . . 3..3 <4..4 .";
    QTest::newRow("exactly 2 s apart: still joined")
        << "0:1 2:3" << 0 << 4 << 4 << "1..1 . <3..3 .";
    // Seconds 0 and 2 are near enough to be joined, as the row above shows, but the link-down
    // second between them breaks the line.
    QTest::newRow("link down: a gap even one second long")
        << "0:1 1:x 2:3" << 0 << 3 << 3 << "1..1 .x 3..3";
    QTest::newRow("gap inside a column is not joined to the next")
        << "0:1 1:x 2:2 3:3" << 0 << 4 << 2 << "1..1x 2..3";
    // The span begins at second 1, so second 0 is not drawn and the first column stays unjoined,
    // though the two are only a second apart.
    QTest::newRow("the sample before the span: nothing to join on the left")
        << "0:1 1:2 2:3" << 1 << 3 << 2 << "2..2 <3..3";
    QTest::newRow("samples outside the span are left out")
        << "0:1 5:2 9:3" << 4 << 8 << 4 << ". 2..2 . .";
    QTest::newRow("the last sum of a column, dosing marked")
        << "0:1d+10 1:2d+20 2:3+20 3:4+30" << 0 << 4 << 2 << "1..2d=20 <3..4=30";
    // Dosing holds from a sample until the next: second 1 shades its own column and the empty one
    // after it, and the shading ends at second 2, which is not dosing.
    QTest::newRow("fewer samples than pixels: dosing shades the columns between")
        << "0:1d 1:2d 2:3" << 0 << 3 << 6 << "1..1d .d <2..2d .d <3..3 .";
    QTest::newRow("a second missing while dosing: shaded up to the next")
        << "0:1d 2:3d" << 0 << 4 << 4 << "1..1d .d <3..3d .";
    QTest::newRow("dosing stopped for longer than the gap: not shaded between")
        << "0:1d 4:3d" << 0 << 6 << 6 << "1..1d . . . 3..3d .";
  }
  void columns() {
    QFETCH(QString, samples);
    QFETCH(int, fromS);
    QFETCH(int, toS);
    QFETCH(int, columns);
    QFETCH(QString, expected);
    const auto result =
        DecimateTrend(Samples(samples), kStart + fromS * 1000LL, kStart + toS * 1000LL, columns);
    QStringList described;
    for (const TrendColumn& c : result) described << Describe(c);
    QCOMPARE(described.join(QLatin1Char(' ')), expected);
  }

  // Zero columns give an empty result, while an empty span still gives as many columns as asked
  // for, without weights.
  void noColumnsOrEmptySpan() {
    const auto samples = Samples(QStringLiteral("0:1 1:2"));
    QVERIFY(DecimateTrend(samples, kStart, kStart + 2000, 0).empty());
    const auto flat = DecimateTrend(samples, kStart, kStart, 3);
    QCOMPARE(flat.size(), std::size_t(3));
    for (const TrendColumn& c : flat) QVERIFY(!c.hasWeight);
  }

  void eightHoursOnSevenHundredColumns() {
    // 28 800 seconds on 700 columns: every column holds a weight and none is left out.
    std::vector<TrendSample> samples;
    for (int s = 0; s < 28800; ++s) {
      TrendSample t;
      t.utcMs = kStart + s * 1000LL;
      // The weights climb from 0 to 99 and start again, so the first column's minimum and maximum
      // tell which seconds fell into it: 41 s lies before its end at 41.14 s, 42 s after it.
      t.min = t.max = t.last = s % 100;
      samples.push_back(t);
    }
    const auto result = DecimateTrend(samples, kStart, kStart + 28800000, 700);
    for (std::size_t i = 0; i < result.size(); ++i) {
      QVERIFY2(result[i].hasWeight, qPrintable(QString::number(i)));
      QCOMPARE(result[i].joinsPrevious, i > 0);
    }
    QCOMPARE(result.front().min, 0.0);
    QCOMPARE(result.front().max, 41.0);  // 41.14 seconds a column: seconds 0 to 41
  }
};

QTEST_APPLESS_MAIN(TstTrendDecimation)
#include "tst_trenddecimation.moc"
