// The trend widget: what hovering tells, and how it follows the clock or stands still.
#include <QPainter>
#include <QToolTip>
#include <QtTest>

#include "TrendChart.h"

using namespace ormik;

namespace {

constexpr std::int64_t kStart = 1797310800000;  // a whole minute

// Ten minutes: 2 kg at first, 8 kg from minute 5, the sum 100 kg, then 110 kg at minute 5;
// an alarm from minute 2 to minute 3; no link for 10 s at minute 7.
TrendData TenMinutes() {
  TrendData data;
  for (int s = 0; s < 600; ++s) {
    TrendSample t;
    t.utcMs = kStart + s * 1000LL;
    t.min = t.max = t.last = s < 300 ? 2.0 : 8.0;
    t.sum = s < 300 ? 100.0 : 110.0;
    t.hasSum = true;
    t.linkUp = t.hasWeight = !(s >= 420 && s < 430);
    data.AddSample(t);
  }
  data.EndAlarm({kStart + 120000, kStart + 180000, false, 3, "Не открыта ВЫПУСКНАЯ заслонка"});
  data.AddBatch({kStart + 300000, 10.0});
  return data;
}

}  // namespace

class TstTrendChart : public QObject {
  Q_OBJECT

  // Moves the mouse to the moment `ms` and returns the tooltip's text.
  QString HoverAt(TrendChart& chart, std::int64_t ms) {
    const QRect plot = chart.rect().adjusted(46, 8, -52, -16);  // the chart's margins
    const int x = plot.left() + static_cast<int>((ms - kStart) * plot.width() / 600000);
    QMouseEvent move(QEvent::MouseMove, QPointF(x, plot.center().y()),
                     chart.mapToGlobal(QPointF(x, plot.center().y())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

 private slots:
  void hoverTellsTimeValuesAndAlarm() {
    TrendChart chart;
    chart.data() = TenMinutes();
    chart.setSpanMs(600000);
    chart.setNowForTest(kStart + 600000);
    chart.resize(700, 260);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.repaint();

    const QString early = HoverAt(chart, kStart + 90000);
    QVERIFY2(early.contains(QStringLiteral("Вес 2,00 кг")), qPrintable(early));
    QVERIFY(early.contains(QStringLiteral("Сумма 100,00 кг")));
    QVERIFY2(early.contains(QDateTime::fromMSecsSinceEpoch(kStart + 90000)
                                .toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
             qPrintable(early));
    QVERIFY(!early.contains(QStringLiteral("Авария")));

    const QString alarm = HoverAt(chart, kStart + 150000);
    QVERIFY2(alarm.contains(QStringLiteral("Авария 3: Не открыта ВЫПУСКНАЯ заслонка")),
             qPrintable(alarm));

    const QString batch = HoverAt(chart, kStart + 300000);
    QVERIFY2(batch.contains(QStringLiteral("Партия 10,00 кг")), qPrintable(batch));

    const QString late = HoverAt(chart, kStart + 360500);
    QVERIFY(late.contains(QStringLiteral("Вес 8,00 кг")));
    QVERIFY(late.contains(QStringLiteral("Сумма 110,00 кг")));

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
