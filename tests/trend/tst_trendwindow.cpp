// The trend's window in time (wheel zoom, drag pan, back to live), the columns a stretch of
// time covers, and the Доза line from the batches.
#include <QStringList>
#include <QTest>

#include "TrendDoseLine.h"
#include "TrendWindow.h"

using namespace ormik;

namespace {

// The moment the zoom and pan tests pass as now. The column and dose tests use the same value as
// the start of their view, so their seconds and minutes count from it.
constexpr std::int64_t kNow = 1797310800000;
constexpr std::int64_t kMin = 60000;

// "live 60" follows the clock with 60 minutes in view; "end -30 10" shows the 10 minutes up
// to 30 minutes before now.
TrendWindow Window(const QString& text) {
  // The first word decides how many follow: "live" needs a span, "end" an offset from now and a
  // span. A shorter text would be indexed past its end.
  const QStringList p = text.split(QLatin1Char(' '));
  TrendWindow w;
  if (p[0] == QLatin1String("live")) {
    w.following = true;
    w.spanMs = p[1].toLongLong() * kMin;
  } else {
    w.following = false;
    w.endMs = kNow + p[1].toLongLong() * kMin;
    w.spanMs = p[2].toLongLong() * kMin;
  }
  return w;
}

// Writes a window back in the notation Window() reads, so results compare as text. A following
// window is described by its span alone, leaving endMs out of the comparison. Dividing as double
// keeps a half minute visible: "end -65.5 10".
QString Describe(const TrendWindow& w) {
  const QString span = QString::number(static_cast<double>(w.spanMs) / kMin);
  if (w.following) return QStringLiteral("live ") + span;
  return QStringLiteral("end %1 %2").arg(static_cast<double>(w.endMs - kNow) / kMin).arg(span);
}

}  // namespace

class TstTrendWindow : public QObject {
  Q_OBJECT

 private slots:
  // The anchor is a fraction of the view, 0 at the left edge and 1 at the right. A factor below 1
  // zooms in.
  void zoom_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("anchor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("live stays live, the right edge at now") << "live 60" << 0.5 << 0.2 << "live 30";
    QTest::newRow("live zooms out to eight hours at most")
        << "live 400" << 2.0 << 0.5 << "live 480";
    QTest::newRow("no closer than a minute") << "live 2" << 0.25 << 0.5 << "live 1";
    // The view runs from -80 to -60, so the middle is -70. Half the span is 10 minutes around it,
    // -75 to -65.
    QTest::newRow("history: the moment under the mouse stays put")
        << "end -60 20" << 0.5 << 0.5 << "end -65 10";
    QTest::newRow("history: zoom at the left edge keeps it")
        << "end -60 20" << 2.0 << 0.0 << "end -40 40";
    // The left edge stays at -30 and the span becomes 60, which would end at +30. That lies beyond
    // now, so the window follows the clock instead.
    QTest::newRow("history zoomed out past now follows again")
        << "end -10 20" << 3.0 << 0.0 << "live 60";
  }
  void zoom() {
    QFETCH(QString, window);
    QFETCH(double, factor);
    QFETCH(double, anchor);
    QFETCH(QString, expected);
    QCOMPARE(Describe(ZoomedWindow(Window(window), factor, anchor, kNow)), expected);
  }

  // Negative minutes move the view into the past. Panning keeps the span, also where the end is
  // stopped at now.
  void pan_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dragging live into the past shows history") << "live 60" << -15 << "end -15 60";
    QTest::newRow("dragging live towards the future stays live") << "live 60" << 5 << "live 60";
    QTest::newRow("history moves on") << "end -90 60" << 30 << "end -60 60";
    QTest::newRow("history dragged up to now follows again") << "end -10 60" << 10 << "live 60";
    QTest::newRow("history dragged beyond now follows again") << "end -10 60" << 25 << "live 60";
  }
  void pan() {
    QFETCH(QString, window);
    QFETCH(int, minutes);
    QFETCH(QString, expected);
    QCOMPARE(Describe(PannedWindow(Window(window), minutes * kMin, kNow)), expected);
  }

  // A run is half-open: first is included, end is not. With 10 columns over 100 s each column
  // holds 10 s, so seconds 11 to 12 fall in column 1, run 1 to 2.
  void columns_data() {
    QTest::addColumn<int>("beginS");
    QTest::addColumn<int>("endS");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    // The view is the 100 s from second 0.
    QTest::newRow("inside") << 10 << 30 << 100 << 10 << 30;
    QTest::newRow("an instant still takes a column") << 42 << 42 << 100 << 42 << 43;
    QTest::newRow("shorter than a column") << 11 << 12 << 10 << 1 << 2;
    QTest::newRow("clipped on the left") << -50 << 5 << 10 << 0 << 1;
    QTest::newRow("clipped on the right") << 95 << 500 << 10 << 9 << 10;
    QTest::newRow("more columns than seconds") << 10 << 20 << 1000 << 100 << 200;
    // Time wholly outside the view gives the empty run 0 to 0. The view's own end is outside as
    // well, which is why second 100 gives nothing.
    QTest::newRow("before the view") << -50 << -1 << 10 << 0 << 0;
    QTest::newRow("after the view") << 100 << 120 << 10 << 0 << 0;
  }
  void columns() {
    QFETCH(int, beginS);
    QFETCH(int, endS);
    QFETCH(int, columns);
    QFETCH(int, first);
    QFETCH(int, end);
    const ColumnRun run =
        ColumnsOfTime(kNow + beginS * 1000LL, kNow + endS * 1000LL, kNow, kNow + 100000, columns);
    QCOMPARE(run.first, first);
    QCOMPARE(run.end, end);
  }

  // Neighbouring stretches of time meet in a column: nothing between them is left out.
  void neighbouringStretchesLeaveNoColumnOut() {
    // From 97 to 1915 columns for 600 one-second stretches: at first several stretches share a
    // column, later each one spans about three.
    for (int columns = 97; columns < 2000; columns += 101) {
      int covered = 0;
      for (int s = 0; s < 600; ++s) {
        const ColumnRun run =
            ColumnsOfTime(kNow + s * 1000LL, kNow + (s + 1) * 1000LL, kNow, kNow + 600000, columns);
        // A stretch may start in a column already covered, but not beyond it, as that would leave
        // a gap.
        QVERIFY2(run.first <= covered, qPrintable(QStringLiteral("%1 at %2").arg(columns).arg(s)));
        covered = std::max(covered, run.end);
      }
      QCOMPARE(covered, columns);
    }
  }

  void doseLine_data() {
    QTest::addColumn<QString>("batches");
    QTest::addColumn<QString>("expected");
    // Batches as "minute:dose", "minute:-" for one without a Доза; levels as
    // "from-to:kg", from minute 0 (the start) to minute 60 (now).
    QTest::newRow("no batches") << ""
                                << "";
    QTest::newRow("batches without a Доза") << "10:- 20:-"
                                            << "";
    QTest::newRow("one Доза from the start to now") << "10:12 20:12 30:12"
                                                    << "0-60:12";
    // The batch at 20 ran from 10 to 20 and filled to 15, so the level changes at minute 10, where
    // its cycle began, not at 20.
    QTest::newRow("a batch's Доза is the one its cycle filled to") << "10:12 20:15 30:15"
                                                                   << "0-10:12 10-60:15";
    QTest::newRow("a batch without a Доза does not break the line") << "10:12 20:- 30:12"
                                                                    << "0-60:12";
  }
  void doseLine() {
    QFETCH(QString, batches);
    QFETCH(QString, expected);
    std::vector<TrendBatch> list;
    // Skipping empty parts keeps an empty list from becoming one blank batch, for which p[1] would
    // not exist.
    for (const QString& b : batches.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QStringList p = b.split(QLatin1Char(':'));
      TrendBatch batch{kNow + p[0].toLongLong() * kMin, 10.0};
      batch.hasDose = p[1] != QLatin1String("-");
      // "-" converts to 0, so only hasDose tells a missing Доза from a number.
      batch.doseKg = p[1].toDouble();
      list.push_back(batch);
    }
    QStringList levels;
    for (const DoseLevel& l : DoseLevels(list, kNow, kNow + 60 * kMin)) {
      levels << QStringLiteral("%1-%2:%3")
                    .arg((l.fromMs - kNow) / kMin)
                    .arg((l.toMs - kNow) / kMin)
                    .arg(l.kg);
    }
    QCOMPARE(levels.join(QLatin1Char(' ')), expected);
  }
};

// No application object is created; these tests only calculate and need neither widgets nor an
// event loop.
QTEST_APPLESS_MAIN(TstTrendWindow)
#include "tst_trendwindow.moc"
