// The plant overview's window, offscreen, maximised on the screen this test's main sets up
// (1280 x 1024, or ORMIK_PLANT_SCREEN, e.g. 1920x1080): as many columns of tiles as fit,
// every text whole in its line (or shortened with "…" and given whole in its tooltip),
// every tile inside the window; grey where the state is not live; a click or Enter opens a
// scale; an empty window says what is missing.
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "OffscreenScreen.h"

#include "FittedLabel.h"
#include "PanelColours.h"
#include "PlantClock.h"
#include "PlantOverview.h"
#include "PlantWindow.h"
#include "ScaleJournalWindow.h"
#include "ScaleTile.h"

using namespace ormik;

namespace {

// Used by main to set the screen up and by the tests to check against it, so both work from the
// same size.
QSize ScreenSize() {
  return ormik::test::AskedScreenSize("ORMIK_PLANT_SCREEN");
}

constexpr std::int64_t kMorningMs = 1797310805000;
const WallTime kAt{kMorningMs, 3 * 3600};

// Three decimals here, so kilograms on the tiles are expected in three places: 12.02 as 12,020 and
// the order's 1200 as 1200,000.
JournalRecord Batch(std::int64_t seq, double net, const char* verdictName) {
  return {seq,
          kAt,
          "batch",
          {{"net_kg", net},
           {"decimals", std::int64_t{3}},
           {"order", std::string("З-2026-0417")},
           {"product", std::string("Цемент М500")},
           {"verdict", std::string(verdictName)}},
          {}};
}

// A plant of six scales: dosing, idle, in alarm, without a link, gone from the broker, and
// one the broker never named.
void FillPlant(PlantOverview& plant) {
  const char* names[] = {"line1-scale1", "line1-scale2", "line2-scale1",
                         "line2-scale2", "line3-scale1", "line3-scale2"};
  DbLook look;
  look.dbNowMs = kMorningMs;
  // The index decides the scale's part: 0 is dosing, 2 in alarm, 3 without its device, 4 offline
  // and 5 known to the database alone. The tests find them by the names above, so the order of the
  // names matters.
  for (int i = 0; i < 6; ++i) {
    const std::string name = names[i];
    DbScale db;
    db.name = name;
    DbStream stream;
    stream.stream = "5f0c2e9a41b7c3d8e6f1a2b3c4d5e6f" + std::to_string(i);
    stream.host = "PC-CEH2-" + std::to_string(i + 1);
    stream.port = "/dev/ttyUSB0";
    // Five seconds before the look's own time, recent enough for the database line to be good.
    stream.lastSeenMs = kMorningMs - 5000;
    stream.headSeq = 123456 + i;
    db.streams.push_back(stream);
    db.lastBatch = Batch(stream.headSeq, 12.02 + i / 100.0, i % 2 == 0 ? "in" : "over");
    db.orderKnown = true;
    OrderSnapshot order;
    order.id = "З-2026-0417";
    order.product = "Цемент М500";
    order.lot = "П-2026-041";
    order.batchesDone = 28;
    order.batchesPlanned = 100;
    order.kgDone = 337.12;
    order.kgPlanned = 1200;
    order.outOfTolerance = 2;
    db.order = order;
    look.scales.push_back(db);
    // The sixth scale is already in the look but gets no state, link or presence, so its tile must
    // say that it does not publish.
    if (i == 5) continue;
    StateUpdate state;
    state.state.weightKg = 1234.567;
    state.state.confirmed = i != 3;
    state.state.dosing = i == 0;
    if (i == 2) state.state.alarm = ScaleState::Alarm{7, "Не закрыты ОБЕ заслонки"};
    state.order = order;
    state.at = kAt;
    plant.State(name, state);
    plant.Link(name, i == 3 ? LinkUpdate{"no_device", "Нет устройства /dev/ttyUSB0"}
                            : LinkUpdate{"open", "Порт /dev/ttyUSB0"});
    // Scale 4 goes offline after its state has come, so its last weight remains and must be drawn
    // grey.
    plant.Presence(name, i != 4);
  }
  // One look carries all six scales. A look replaces the one before it, so giving them one at a
  // time would leave the last alone in the database's part.
  plant.Database(look, PlantSteadyMs());
}

// An exposed window may not have its full size yet, so the width is waited for too, with 80 pixels
// allowed for the frame: at least 1200 on a 1280 screen. False means that one of the waits ran
// out.
bool ShowMaximised(QMainWindow& window) {
  window.showMaximized();
  const QSize screen = ScreenSize();
  return QTest::qWaitForWindowExposed(&window) &&
         QTest::qWaitFor([&] { return window.width() >= screen.width() - 80; });
}

}  // namespace

class TstPlantWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The expected columns and text widths depend on the screen's size. On a platform with another
    // screen the tests would fail for no fault of the window, and a skip here skips them all.
    if (QGuiApplication::primaryScreen()->geometry().size() != ScreenSize()) {
      QSKIP("needs the offscreen screen this test's main sets up");
    }
  }

  void theTilesFitTheScreen() {
    PlantOverview plant({true, true, true, true});
    FillPlant(plant);
    PlantWindow window(plant);
    window.setMqttStatus(QStringLiteral("MQTT: подключено к broker.plant:1883"));
    window.setDbStatus(QStringLiteral("База завода: db.plant:5432/plant, прочитана в 08:00:05"));
    window.refreshAll();
    QVERIFY(ShowMaximised(window));
    // The number of tiles and columns is retried, since the layout follows the window's resizing
    // through the event loop.
    QTRY_COMPARE(window.tiles().size(), 6);
    // Three columns at 1280 pixels, four at 1920.
    QTRY_COMPARE(window.columns(), ScreenSize().width() >= 1920 ? 4 : 3);
    QVERIFY(window.emptyNote().isHidden());
    QTest::qWait(50);  // the layout settles
    // Saves a picture to the path in this variable, for looking at by eye; no check depends on it.
    if (!qEnvironmentVariableIsEmpty("ORMIK_PLANT_PICTURE")) {
      window.grab().save(qEnvironmentVariable("ORMIK_PLANT_PICTURE"));
    };

    const QRect inWindow = window.rect();
    for (ScaleTile* tile : window.tiles()) {
      // The tile's corner is mapped into the window's coordinates, because its own position is
      // relative to its parent.
      const QRect r(tile->mapTo(&window, QPoint(0, 0)), tile->size());
      QVERIFY2(r.right() <= inWindow.right() && r.left() >= 0, qPrintable(tile->scale()));
      QVERIFY(tile->width() >= ScaleTile::kMinWidth);
      for (const FittedLabel* label : tile->texts()) {
        const QString full = label->fullText();
        // Three things are needed for a text to be whole: it is not shortened, its label lies
        // within the tile, and the label is as high as the font. The last catches letters cut at
        // the top or bottom, which elided does not tell.
        QVERIFY2(!label->elided(), qPrintable(tile->scale() + QStringLiteral(": ") + full));
        QVERIFY2(tile->rect().contains(QRect(label->mapTo(tile, QPoint(0, 0)), label->size())),
                 qPrintable(full));
        QVERIFY2(label->fontMetrics().height() <= label->contentsRect().height(), qPrintable(full));
      }
      // The weight is a plain QLabel, which cuts a long text silently, so its width is measured
      // against the room inside the label.
      QLabel& weight = tile->weight();
      QVERIFY(weight.fontMetrics().horizontalAdvance(weight.text()) <=
              weight.contentsRect().width());
    }
    for (const FittedLabel* status : {&window.mqttStatus(), &window.dbStatus()}) {
      QVERIFY2(!status->elided(), qPrintable(status->fullText()));
    }

    // What a person reads there.
    ScaleTile* dosing = window.tile(QStringLiteral("line1-scale1"));
    QCOMPARE(dosing->state().text(), QStringLiteral("Дозирование"));
    QCOMPARE(dosing->weight().text(), QStringLiteral("1234,567"));
    QCOMPARE(dosing->weight().palette().color(QPalette::WindowText), kPanelNavy);
    ScaleTile* alarm = window.tile(QStringLiteral("line2-scale1"));
    QCOMPARE(alarm->state().text(), QStringLiteral("Авария"));
    QCOMPARE(alarm->state().palette().color(QPalette::Window), QColor(220, 0, 0));
    // Not live: grey, and says why.
    ScaleTile* noLink = window.tile(QStringLiteral("line2-scale2"));
    QCOMPARE(noLink->state().text(), QStringLiteral("Нет связи"));
    QCOMPARE(noLink->weight().palette().color(QPalette::WindowText), kPanelGrey);
    ScaleTile* gone = window.tile(QStringLiteral("line3-scale1"));
    QCOMPARE(gone->state().text(), QStringLiteral("Не в сети"));
    QCOMPARE(gone->weight().palette().color(QPalette::WindowText), kPanelGrey);
    ScaleTile* dbOnly = window.tile(QStringLiteral("line3-scale2"));
    // The broker never gave this scale a weight, so a dash stands in its place, not a zero.
    QCOMPARE(dbOnly->weight().text(), QStringLiteral("—"));
    QCOMPARE(QString::fromStdString(dbOnly->view().mqtt.text),
             QStringLiteral("MQTT: весы не публикуют"));
    QStringList texts;
    // Gathers what is drawn on the tile, so the expected lines are looked for wherever they stand.
    // They follow from index 0 in FillPlant, for example the head 123456.
    for (const FittedLabel* label : dosing->texts()) texts << label->text();
    for (const char* expected : {"line1-scale1", "PC-CEH2-1, /dev/ttyUSB0", "Заказ «З-2026-0417»",
                                 "Цемент М500, партия продукта П-2026-041",
                                 "Партий 28 из 100 · 337,120 из 1200,000 кг · вне допуска 2",
                                 "Последняя партия 12,020 кг, 15.12.2026 08:00:05", "в допуске",
                                 "● Связь: Порт /dev/ttyUSB0", "● MQTT: в сети",
                                 "● База завода: передано по запись №123\u00a0456"}) {
      QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    }
  }

  // A text longer than its line is shortened, never cut, and given whole in its tooltip.
  void aLongTextIsShortenedNotCut() {
    PlantOverview plant({true, true, true, true});
    FillPlant(plant);
    DbLook look;
    look.dbNowMs = kMorningMs;
    // Copied out of the overview so that the problem can be added, then handed back in a new look.
    DbScale db = *plant.Db("line1-scale1");
    db.streams[0].problem =
        "передача журнала остановлена: расхождение журнала с базой завода, запись №17";
    look.scales.push_back(db);
    plant.Database(look, PlantSteadyMs());
    PlantWindow window(plant);
    window.refreshAll();
    QVERIFY(ShowMaximised(window));
    ScaleTile* tile = nullptr;
    // The assignment is part of the retried condition: the tile is looked up again until it is
    // there or the time runs out, and the pointer is kept for the steps below.
    QTRY_VERIFY((tile = window.tile(QStringLiteral("line1-scale1"))));
    const QString full =
        QStringLiteral("● База завода: ") + QString::fromStdString(db.streams[0].problem);
    FittedLabel* line = nullptr;
    QTRY_VERIFY((line = [&]() -> FittedLabel* {
      for (FittedLabel* l : tile->texts()) {
        // Compared by the full text, as the drawn one may already be shortened and would not
        // match.
        if (l->fullText() == full) return l;
      }
      return nullptr;
    }()));
    // On a wide screen the line may fit whole, so the ellipsis and the tooltip are checked when it
    // was shortened. The width check after this holds in both cases.
    if (line->elided()) {
      QVERIFY(line->text().endsWith(QChar(0x2026)));
      QCOMPARE(line->toolTip(), full);
    }
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());
  }

  // Every click answered: a tile opens its scale, by the mouse or by Enter.
  void aTileOpensItsScale() {
    PlantOverview plant({true, true, true, true});
    FillPlant(plant);
    PlantWindow window(plant);
    window.refreshAll();
    QVERIFY(ShowMaximised(window));
    // Connected before the click, since a spy records just the signals sent after it was made.
    QSignalSpy opened(&window, &PlantWindow::scaleActivated);
    ScaleTile* tile = window.tile(QStringLiteral("line2-scale1"));
    QVERIFY(tile);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("line2-scale1"));
    // The same tile gets the key, so the second signal comes from Enter and the count goes from 1
    // to 2.
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Return);
    QCOMPARE(opened.size(), 2);
  }

  // Without a folder for the copy (the temporary one could not be made) nothing is copied
  // into the current folder: the window says why.
  void aJournalWithoutAFolderIsNotCopied() {
    const QString here = QDir::currentPath();
    QTemporaryDir cwd;
    QVERIFY(cwd.isValid());
    QVERIFY(QDir::setCurrent(cwd.path()));
    // A failed QVERIFY returns from the test at once, so the folder is restored by a guard. Being
    // declared after cwd, the guard runs first, and the temporary folder is no longer the current
    // one when it is removed.
    const auto restore = qScopeGuard([here] { QDir::setCurrent(here); });
    PlantDbAccess access;
    access.place = "127.0.0.1:1/plant";
    ScaleJournalWindow journal(QStringLiteral("line1-scale1"), access, QString());
    // The spy has to exist before setStreams, which reports the failure before it returns: the
    // count is checked right after, with no waiting.
    QSignalSpy copied(&journal, &ScaleJournalWindow::copied);
    DbStream stream;
    stream.stream = "5f0c2e9a41b7c3d8e6f1a2b3c4d5e6f0";
    journal.setStreams({stream});
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.front().front().toBool(), false);
    QVERIFY(!journal.copying());
    QVERIFY(journal.statusLine().text().contains(QStringLiteral("временная папка")));
    // The current folder is a fresh temporary one, so a single file in it would mean that the copy
    // went there.
    QVERIFY(QDir(cwd.path()).entryList(QDir::Files).isEmpty());
  }

  void anEmptyPlantSaysWhatIsMissing() {
    PlantOverview plant({false, false, false, false});
    PlantWindow window(plant);
    // The window must be shown before the note is checked, because isVisible is false for a child
    // of a hidden window.
    QVERIFY(ShowMaximised(window));
    QVERIFY(window.tiles().isEmpty());
    QVERIFY(window.emptyNote().isVisible());
    QCOMPARE(window.emptyNote().text(),
             QStringLiteral("Не заданы ни брокер MQTT (--mqtt), ни база завода (--plant-db): "
                            "показывать нечего"));
    // A scale that comes takes the note away.
    plant.Presence("a", true);
    // The window reads the plant it was built on, so a refresh is enough to pick up the scale
    // added above; the plant has to outlive the window.
    window.refreshAll();
    QVERIFY(window.emptyNote().isHidden());
    QCOMPARE(window.tiles().size(), 1);
  }
};

int main(int argc, char* argv[]) {
  // The screen asked for, unless the caller chose a platform of its own.
  QTemporaryDir configDir;
  // Must come before QApplication, which loads its platform as it is constructed. The temporary
  // folder is declared in main so that it lasts until the tests are over.
  ormik::test::UseOffscreenScreen(ScreenSize(), configDir);
  QApplication app(argc, argv);
  // Sends the standard paths to Qt's test locations, away from the user's own settings and data.
  QStandardPaths::setTestModeEnabled(true);
  TstPlantWindow test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_plantwindow.moc"
