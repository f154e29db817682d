// The trend widget: what the cursor tells, how it follows the clock whatever arrives or
// stands in history, and how it is drawn at any width, span and screen scale.
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QtTest>

#include "TrendChart.h"
#include "TrendPanel.h"

using namespace ormik;

namespace {

constexpr std::int64_t kStart = 1797310800000;  // a whole minute

// Ten minutes: 2 kg at first, 8 kg from minute 5, the sum 100 kg, then 110 kg at minute 5;
// an alarm from minute 2 to minute 3; no link for 10 s at minute 7; a batch of 10 kg at
// Доза 10 kg at minute 5. The seconds as read back from the journal's file (their places
// not kept), the last one as just read from the controller with `places` (-1: none yet).
TrendData TenMinutes(int places = -1) {
  TrendData data;
  for (int s = 0; s < 600; ++s) {
    TrendSample t;
    t.utcMs = kStart + s * 1000LL;
    t.min = t.max = t.last = s < 300 ? 2.0 : 8.0;
    t.sum = s < 300 ? 100.0 : 110.0;
    t.hasSum = true;
    t.linkUp = t.hasWeight = !(s >= 420 && s < 430);
    if (s == 599) t.decimals = places;
    data.AddSample(t);
  }
  data.EndAlarm({kStart + 120000, kStart + 180000, false, 3, "Не открыта ВЫПУСКНАЯ заслонка"});
  data.AddBatch({kStart + 300000, 10.0, true, 10.0, places < 0 ? 3 : places});
  return data;
}

// A window that counts its paints: asked to repaint after another was, it paints after it.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class TstTrendChart : public QObject {
  Q_OBJECT

  // Moves the mouse to the moment `ms` and returns the cursor's readout.
  QString HoverAt(TrendChart& chart, std::int64_t ms) {
    const QRect plot = chart.plotArea();
    const int x = plot.left() + static_cast<int>((ms - kStart) * plot.width() / 600000);
    QMouseEvent move(QEvent::MouseMove, QPointF(x, plot.center().y()),
                     chart.mapToGlobal(QPointF(x, plot.center().y())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
    return chart.readout();
  }

  // Whether most of the plot's column at `x` shows an alarm's band.
  static bool BandIn(const QImage& image, int x, const QRect& plot) {
    int band = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
      band += image.pixelColor(x, y) == QColor(255, 186, 186) ? 1 : 0;
    }
    return band > plot.height() / 2;
  }

  static void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  }

 private slots:
  // Weights and sums with the places of the latest weight read (three before any), a batch
  // with its record's, the Доза with its field's.
  void hoverTellsTimeValuesAndAlarm_data() {
    QTest::addColumn<int>("places");
    QTest::addColumn<QStringList>("texts");  // weight and sum early, batch, dose, weight late
    QTest::newRow("before any weight")
        << -1
        << QStringList{"Вес 2,000 кг", "Сумма 100,000 кг", "Партия 10,000 кг", "Доза 10,00 кг",
                       "Вес 8,000 кг"};
    QTest::newRow("three places") << 3
                                  << QStringList{"Вес 2,000 кг", "Сумма 100,000 кг",
                                                 "Партия 10,000 кг", "Доза 10,00 кг",
                                                 "Вес 8,000 кг"};
    QTest::newRow("two places") << 2
                                << QStringList{"Вес 2,00 кг", "Сумма 100,00 кг", "Партия 10,00 кг",
                                               "Доза 10,000 кг", "Вес 8,00 кг"};
    QTest::newRow("one place") << 1
                               << QStringList{"Вес 2,0 кг", "Сумма 100,0 кг", "Партия 10,0 кг",
                                              "Доза 10,0000 кг", "Вес 8,0 кг"};
  }
  void hoverTellsTimeValuesAndAlarm() {
    QFETCH(int, places);
    QFETCH(QStringList, texts);
    TrendChart chart;
    chart.data() = TenMinutes(places);
    chart.setSpanMs(600000);
    chart.setNowForTest(kStart + 600000);
    chart.resize(700, 260);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.repaint();

    const QString early = HoverAt(chart, kStart + 90000);
    QVERIFY2(early.contains(texts[0] + '\n'), qPrintable(early));
    QVERIFY2(early.contains(texts[1]), qPrintable(early));
    QVERIFY2(early.contains(QDateTime::fromMSecsSinceEpoch(kStart + 90000)
                                .toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
             qPrintable(early));
    QVERIFY(!early.contains(QStringLiteral("Авария")));

    const QString alarm = HoverAt(chart, kStart + 150000);
    QVERIFY2(alarm.contains(QStringLiteral("Авария 3: Не открыта ВЫПУСКНАЯ заслонка")),
             qPrintable(alarm));

    const QString batch = HoverAt(chart, kStart + 300000);
    QVERIFY2(batch.contains(texts[2]), qPrintable(batch));
    QVERIFY2(batch.contains(texts[3]), qPrintable(batch));

    const QString late = HoverAt(chart, kStart + 360500);
    QVERIFY2(late.contains(texts[4] + '\n'), qPrintable(late));
    QVERIFY2(
        late.contains(QString(texts[1]).replace(QStringLiteral("100,"), QStringLiteral("110,"))),
        qPrintable(late));

    const QString gap = HoverAt(chart, kStart + 425000);
    QVERIFY2(gap.contains(QStringLiteral("Нет данных о весе")), qPrintable(gap));
  }

  void theGapIsNotDrawnAcross() {
    TrendChart chart;
    chart.data() = TenMinutes();
    chart.setSpanMs(600000);
    chart.setNowForTest(kStart + 600000);
    chart.resize(700, 260);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    chart.paintChart(painter, image.rect());
    painter.end();
    // Columns of the link's ten seconds hold no weight, and the first after them is not
    // joined to the last before.
    const auto& columns = chart.columns();
    const int width = static_cast<int>(columns.size());
    const int gapFrom = 420 * width / 600 + 1;
    const int gapTo = 430 * width / 600 - 1;
    for (int x = gapFrom; x <= gapTo; ++x) QVERIFY(!columns[x].hasWeight);
    int after = gapTo + 1;
    while (!columns[after].hasWeight) ++after;
    QVERIFY(!columns[after].joinsPrevious);
  }

  // Seen: during an 80 s alarm the time axis stood still and no red band grew. Live, the
  // chart moves with the clock with nothing arriving: the time is a gap, the band grows.
  void movesWithTheClockWhileNothingArrives() {
    std::int64_t now = kStart + 600000;
    TrendChart chart;
    chart.setClock([&now] { return now; });
    chart.data() = TenMinutes();
    chart.data().BeginAlarm({kStart + 590000, kStart + 590000, true, 3, "Не открыта ВЫПУСКНАЯ"});
    chart.setSpanMs(600000);
    chart.resize(700, 260);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_COMPARE(chart.paintedEndMs(), now);
    const QRect plot = chart.plotArea();
    const auto xOf = [&](std::int64_t ms) {
      return plot.left() + static_cast<int>((ms - (now - 600000)) * plot.width() / 600000);
    };
    const QImage before = chart.grab().toImage();
    QVERIFY(BandIn(before, xOf(kStart + 595000), plot));
    QVERIFY(!BandIn(before, xOf(kStart + 560000), plot));

    now += 80000;  // 80 s: no sample, no record, only the clock
    chart.clockTick();
    QTRY_COMPARE(chart.paintedEndMs(), now);
    const QImage after = chart.grab().toImage();
    // The band reaches the right edge; the weight's last 80 s are a gap.
    QVERIFY(BandIn(after, plot.right() - 2, plot));
    QVERIFY(BandIn(after, xOf(kStart + 640000), plot));
    const auto& columns = chart.columns();
    const int width = static_cast<int>(columns.size());
    for (int x = width * 520 / 600; x < width; ++x) QVERIFY(!columns[x].hasWeight);
    QVERIFY(columns[width * 518 / 600].hasWeight);

    // Nothing is repainted while the view has not moved by a column: a window asked to
    // repaint after the tick has painted, and the chart still shows the earlier end.
    PaintCounter later;
    later.resize(20, 20);
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QTRY_VERIFY(later.paints > 0);
    const int paints = later.paints;
    now += 100;
    chart.clockTick();
    later.update();
    QTRY_VERIFY(later.paints > paints);
    QCOMPARE(chart.paintedEndMs(), now - 100);
  }

  // After a look into the past (a double-click on a batch, a drag), the panel says so and
  // "К текущему" takes the chart back to the clock.
  void historyIsAVisibleModeWithAWayBack() {
    std::int64_t now = kStart + 3600000;
    TrendPanel panel;
    TrendChart& chart = panel.chart();
    chart.setClock([&now] { return now; });
    chart.data() = TenMinutes();
    panel.resize(760, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* history = panel.findChild<QLabel*>(QStringLiteral("TrendHistoryLabel"));
    auto* live = panel.findChild<QToolButton*>(QStringLiteral("TrendLiveButton"));
    QVERIFY(history && live);
    QVERIFY(chart.following());
    QVERIFY(!history->isVisible() && !live->isVisible());
    QCOMPARE(live->text(), QStringLiteral("К текущему"));

    chart.showPast(TenMinutes(), kStart + 300000);
    QVERIFY(!chart.following());
    QVERIFY(history->isVisible() && live->isVisible());
    QVERIFY2(history->text().startsWith(QStringLiteral("История: ")), qPrintable(history->text()));
    // A span button keeps the view in history, around the same moment.
    auto* tenMinutes = panel.findChildren<QToolButton*>().at(1);
    QCOMPARE(tenMinutes->text(), QStringLiteral("10 мин"));
    QTest::mouseClick(tenMinutes, Qt::LeftButton);
    QVERIFY(!chart.following());
    QCOMPARE(chart.viewEndMs(), kStart + 600000);
    QTest::mouseClick(live, Qt::LeftButton);
    QVERIFY(chart.following());
    QCOMPARE(chart.viewEndMs(), now);
    QVERIFY(!history->isVisible() && !live->isVisible());

    // Dragging the live view to the right shows the past; dragging it back is live again.
    chart.repaint();
    const QRect plot = chart.plotArea();
    const QPoint from(plot.center());
    Mouse(chart, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(chart, QEvent::MouseMove, from + QPoint(plot.width() / 2, 0), Qt::NoButton,
          Qt::LeftButton);
    QVERIFY(!chart.following());
    QVERIFY(history->isVisible());
    QVERIFY(std::abs(chart.viewEndMs() - (now - 5 * 60000)) <= 600000 / plot.width());
    Mouse(chart, QEvent::MouseMove, from - QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(chart, QEvent::MouseButtonRelease, from - QPoint(10, 0), Qt::LeftButton, Qt::NoButton);
    QVERIFY(chart.following());
    QVERIFY(!history->isVisible());

    // The wheel zooms in time: a notch up is a shorter span, and no span button is checked.
    QWheelEvent wheel(QPointF(plot.center()), chart.mapToGlobal(QPointF(plot.center())), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    QCOMPARE(chart.spanMs(), 480000);
    QVERIFY(chart.following());
    for (QToolButton* b : panel.findChildren<QToolButton*>()) {
      if (b != live) QVERIFY2(!b->isChecked(), qPrintable(b->text()));
    }
  }

  // Seen: white stripes in the dosing shade and a broken weight line at some widths. At any
  // width, span and screen scale, every device column of a dosing stretch is shaded and
  // holds the weight's line.
  void noStripesAtAnyWidthSpanOrScale_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<double>("scale");
    for (const double scale : {1.0, 1.25, 1.5}) {
      for (const int width : {420, 1317, 1917}) {
        for (const int minutes : {10, 60, 480}) {
          QTest::addRow("%d px, %d min, x%.2f", width, minutes, scale) << width << minutes << scale;
        }
      }
    }
  }
  void noStripesAtAnyWidthSpanOrScale() {
    QFETCH(int, width);
    QFETCH(int, minutes);
    QFETCH(double, scale);
    TrendChart chart;
    TrendData& data = chart.data();
    const int seconds = minutes * 60;
    for (int s = 0; s < seconds; ++s) {
      TrendSample t;
      t.utcMs = kStart + s * 1000LL;
      const int phase = s % 120;
      t.min = t.max = t.last = phase < 80 ? phase * 0.125 : (120 - phase) * 0.25;
      t.dosing = true;
      data.AddSample(t);
    }
    chart.setSpanMs(seconds * 1000LL);
    chart.setNowForTest(kStart + seconds * 1000LL);
    chart.resize(width, 300);
    QImage image(QSize(width, 300) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    chart.paintChart(painter, chart.rect());
    painter.end();
    const QRect plot = chart.plotArea();
    const int left = static_cast<int>(std::lround(plot.left() * scale));
    const int columns = static_cast<int>(chart.columns().size());
    QCOMPARE(columns, static_cast<int>(std::lround(plot.width() * scale)));
    const int top = static_cast<int>(std::lround(plot.top() * scale)) + 1;
    const int bottom = static_cast<int>(std::lround(plot.bottom() * scale)) - 1;
    const QRgb white = qRgb(255, 255, 255);
    const QRgb weight = qRgb(0, 0, 128);
    // Inside the frame, a logical pixel wide: up to three device columns on each side; up to
    // the last second's column.
    const int frame = static_cast<int>(std::ceil(scale)) + 1;
    const int end = std::min(columns - frame, (seconds - 1) * columns / seconds + 1);
    std::vector<bool> line(static_cast<std::size_t>(columns), false);
    for (int y = top; y <= bottom; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int c = frame; c < end; ++c) {
        const QRgb p = row[left + c] | 0xff000000;
        QVERIFY2(p != white, qPrintable(QStringLiteral("white at %1,%2").arg(c).arg(y)));
        if (p == weight) line[static_cast<std::size_t>(c)] = true;
      }
    }
    for (int c = frame; c < end; ++c) {
      QVERIFY2(line[static_cast<std::size_t>(c)],
               qPrintable(QStringLiteral("no weight in column %1").arg(c)));
    }
  }

  void standsStillAroundAMomentUntilToldToFollow() {
    TrendChart chart;
    chart.setSpanMs(600000);
    chart.setNowForTest(kStart + 3600000);
    QVERIFY(chart.following());
    QCOMPARE(chart.viewEndMs(), kStart + 3600000);
    TrendData past = TenMinutes();
    chart.showPast(past, kStart + 300000);
    QVERIFY(!chart.following());
    QCOMPARE(chart.viewEndMs(), kStart + 600000);
    chart.followNow();
    QCOMPARE(chart.viewEndMs(), kStart + 3600000);
  }
};

QTEST_MAIN(TstTrendChart)
#include "tst_trendchart.moc"
