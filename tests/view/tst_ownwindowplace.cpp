// Where F2's own window goes: inside the screen, never over the form the operator sees.
#include <QtTest>

#include "OwnWindowPlace.h"

using namespace ormik;

// Each row pairs a form, a screen and a saved place with the exact rectangle expected for a
// preferred size of 900 x 640.
class TstOwnWindowPlace : public QObject {
  Q_OBJECT

 private slots:
  void place_data() {
    QTest::addColumn<QRect>("form");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("placed");
    const QRect screen1280(0, 0, 1280, 1024);
    // The restored console at 224, 80 shows 562 of the form's 604 pixels.
    const QRect restored(224, 80, 562, 443);
    // The form ends at x = 224 + 562 = 786, which leaves 1280 - 786 = 494 of the 900 wanted; the
    // left strip has only 224.
    QTest::newRow("right of the restored form, as wide as there is room")
        << restored << screen1280 << QRect() << QRect(786, 80, 494, 640);
    QTest::newRow("a form at the right edge: to its left")
        << QRect(700, 100, 580, 443) << screen1280 << QRect() << QRect(0, 100, 700, 640);
    QTest::newRow("a form as wide as the screen: below it")
        << QRect(0, 0, 1280, 443) << screen1280 << QRect() << QRect(0, 443, 900, 581);
    // Level with the form it would end at 700 + 640 = 1340, so the top moves up to 1080 - 640 =
    // 440.
    QTest::newRow("a form low on a wide screen: beside it, inside the screen")
        << QRect(0, 700, 604, 443) << QRect(0, 0, 1920, 1080) << QRect()
        << QRect(604, 440, 900, 640);
    QTest::newRow("the saved place kept while it leaves the form free")
        << restored << screen1280 << QRect(800, 300, 400, 300) << QRect(800, 300, 400, 300);
    // The saved size goes too: the height is the preferred 640, not 500.
    QTest::newRow("a saved place over the form: moved beside it")
        << restored << screen1280 << QRect(100, 50, 700, 500) << QRect(786, 80, 494, 640);
    // Pushed inside it would start at 380, 384 and still overlap the form, which reaches 786, 523.
    QTest::newRow("a saved place off the screen: brought in, beside the form")
        << restored << screen1280 << QRect(3000, 2000, 900, 640) << QRect(786, 80, 494, 640);
    QTest::newRow("a saved place off the screen that lands clear of the form is kept there")
        << QRect(0, 0, 300, 300) << screen1280 << QRect(3000, 2000, 900, 640)
        << QRect(380, 384, 900, 640);
    // All four strips are 200 deep; above and below both allow 900 x 200, and below is expected.
    QTest::newRow("no strip holds the least: the largest")
        << QRect(200, 200, 880, 624) << screen1280 << QRect() << QRect(200, 824, 900, 200);
    QTest::newRow("a form filling the screen: centred, the one case it must cover it")
        << screen1280 << screen1280 << QRect() << QRect(190, 192, 900, 640);
    QTest::newRow("no form on the screen (window hidden): at the screen's corner")
        << QRect() << screen1280 << QRect() << QRect(0, 0, 900, 640);
  }
  // The overlap check is skipped for a null form, which is not valid, and for one that fills the
  // screen.
  void place() {
    QFETCH(QRect, form);
    QFETCH(QRect, screen);
    QFETCH(QRect, saved);
    QFETCH(QRect, placed);
    const QRect got = OwnWindowPlace(form, screen, QSize(900, 640), saved);
    QCOMPARE(got, placed);
    QVERIFY(screen.contains(got));
    if (form.isValid() && form != screen) QVERIFY(!got.intersects(form));
  }
};

QTEST_MAIN(TstOwnWindowPlace)
#include "tst_ownwindowplace.moc"
