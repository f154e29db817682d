/*
 * Checks the question asked before zeroing with a real modal box. Asking blocks the test until the
 * box closes, so the answer is put on a timer before the click or call that opens it. The timer's
 * callback runs in the box's own event loop, tries again until the box is active, then presses a
 * key or destroys the window. Only then does the test go on and compare the outcome.
 */
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "QtConfirmation.h"
#include "WindowRig.h"

using namespace ormik;
using namespace ormik::testkit;

namespace {

// Answers the next modal box with a key once it is open, keeping what it showed.
struct BoxAnswer {
  QString text;
  QStringList buttons;
  QString defaultButton;
  bool modal = false;

  // Call this before the box opens. The timer keeps this pointer, so the object must live until
  // the answer is given.
  void AnswerWith(Qt::Key key) {
    QTimer::singleShot(0, [this, key] { Answer(key); });
  }

 private:
  void Answer(Qt::Key key) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, [this, key] { Answer(key); });
      return;
    }
    text = box->text();
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    // Button order differs between platforms; sorted, Да comes before Нет.
    buttons.sort();
    defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
    modal = box->isModal();
    // The key closes the box, so everything must be recorded before it.
    QTest::keyClick(box, key);
  }
};

}  // namespace

class TestConfirmation : public QObject {
  Q_OBJECT

 private slots:
  // The real box over the real window: Enter answers Да, Esc answers Нет.
  void zeroingAsksInABox_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("pendCmd");
    QTest::newRow("Обнулить Итог, Enter") << "WghtParamDesignedCleanSsPanel" << int(Qt::Key_Return)
                                          << "Обнулить итог 12,345 т?" << int(CmdZeroTotal);
    QTest::newRow("Обнулить Итог, Esc")
        << "WghtParamDesignedCleanSsPanel" << int(Qt::Key_Escape) << "Обнулить итог 12,345 т?" << 0;
    QTest::newRow("Обнулить, Enter") << "WghtParamDesignedCleanPanel" << int(Qt::Key_Return)
                                     << "Обнулить вес 12,345 кг?" << int(CmdZero);
    QTest::newRow("Обнулить, Esc")
        << "WghtParamDesignedCleanPanel" << int(Qt::Key_Escape) << "Обнулить вес 12,345 кг?" << 0;
  }
  void zeroingAsksInABox() {
    QFETCH(QString, panel);
    QFETCH(int, key);
    QFETCH(QString, question);
    QFETCH(int, pendCmd);
    WindowRig rig;
    QtConfirmation confirmation(&rig.window);
    rig.console.SetConfirmation(&confirmation);
    QVERIFY(rig.showAndActivate());
    // The questions quote these captions without their padding, as in "12,345 т".
    rig.panel(QStringLiteral("WeightSsPanel"))->setCaption(QStringLiteral("    12,345т"));
    rig.panel(QStringLiteral("WeightWPanel"))->setCaption(QStringLiteral(" 12,345кГ"));
    BoxAnswer answer;
    answer.AnswerWith(Qt::Key(key));
    QTest::mouseClick(rig.panel(panel), Qt::LeftButton);
    QCOMPARE(answer.text, question);
    QCOMPARE(answer.buttons, QStringList({"Да", "Нет"}));
    QCOMPARE(answer.defaultButton, QStringLiteral("Да"));
    QVERIFY(answer.modal);
    QCOMPARE(int(rig.console.PendCmd), pendCmd);
    QVERIFY(!QApplication::activeModalWidget());
    // The command is only queued; nothing has gone to the port yet.
    QVERIFY(rig.port.writes.empty());
  }

  // The window closing while the box is open answers Нет and leaves nothing behind.
  void windowClosedWhileAsking() {
    auto window = std::make_unique<MainWindow>();
    QtConfirmation confirmation(window.get());
    window->show();
    std::function<void()> closeWhenAsked = [&] {
      if (QApplication::activeModalWidget()) {
        // Destroys the window while Confirm() is still running on a box over it.
        window.reset();
      } else {
        QTimer::singleShot(10, closeWhenAsked);
      }
    };
    QTimer::singleShot(0, closeWhenAsked);
    QVERIFY(!confirmation.Confirm("Обнулить итог?"));
    QVERIFY(!QApplication::activeModalWidget());
  }
};

QTEST_MAIN(TestConfirmation)
#include "tst_confirmation.moc"
