// Roles in the real program, offscreen, on a pseudo-terminal with a scripted controller: a
// click refused for want of a role writes nothing to the line, says which role it needs at
// the clicked control and is journaled with the login and the role; what is permitted goes
// out as before; without a roles file, everything is permitted.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "BevelPanel.h"
#include "ConsoleApplication.h"
#include "ConsoleTicks.h"
#include "OrderDrop.h"
#include "OrdersDialog.h"
#include "OrdersService.h"
#include "PeerProgram.h"
#include "PortChooserDialog.h"
#include "RecipesDialog.h"
#include "RecipesService.h"
#include "StoredJournal.h"
#include "SystemOperatorIdentity.h"

using ormik::e2e::ScriptedPeer;

namespace {

// The verdict is filled in by hand, with state Taken and the rest at its defaults, so the groups
// passed in decide the role and no roles file on the machine does. The tests below rely on "users"
// giving an Оператор and on "ormik-masters" and "ormik-admins" matching the default group names.
ormik::RoleGrant Grant(std::vector<std::string> groups) {
  ormik::RolesFileVerdict file;
  file.state = ormik::RolesFileVerdict::State::Taken;
  return ormik::RoleGrant::Of(file, {1000, std::move(groups)});
}

// Joins what follows the first two bytes of each request, in the order the peer received them, so
// a test can ask whether a command letter ever reached the line. A request must hold at least two
// bytes, since substr(2) throws on a shorter one.
std::string Letters(const ScriptedPeer& peer) {
  std::string letters;
  for (const auto& request : peer.requests) letters += request.bytes.substr(2);
  return letters;
}

}  // namespace

// Each test starts the program with an explicit grant against a fresh scripted peer, acts on its
// widgets, and then reads the journal. The program lives in an inner block so that it is gone
// before its journal is opened. The last test passes no grant and reads no journal.
class TstRolesWindow : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Made anew by init() for each test and dereferenced by Options(), so no options can be built
  // before init() has succeeded.
  std::unique_ptr<ScriptedPeer> peer_;

  // The folder is shared by all tests, so each needs a journal name of its own: the exact lists of
  // refusals would otherwise include entries of an earlier test.
  ormik::ConsoleOptions Options(const char* journal) {
    return ormik::e2e::OnPeer(*peer_, dir_.filePath(QLatin1String(journal)));
  }

  // findChild gives null for an unknown name and the callers dereference the result at once, so
  // the name must match the panel's object name exactly.
  static ormik::BevelPanel* Panel(ormik::ConsoleApplication& program, const char* name) {
    return program.window().findChild<ormik::BevelPanel*>(QLatin1String(name));
  }

  // Clicks the panel and gives the console a second of polling.
  static void Click(ormik::ConsoleApplication& program, const char* name) {
    // The click is delivered before this returns, so a refusal's tooltip can be read on the next
    // line. What goes to the controller needs WaitTicks afterwards.
    QTest::mouseClick(Panel(program, name), Qt::LeftButton);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    ormik::e2e::UseOwnSettings(dir_);
  }
  void init() {
    QString error;
    peer_ = ormik::e2e::ControllerOnPty(&error);
    // QSKIP inside init() skips the test about to run, so a machine without pseudo-terminals
    // reports skips and not failures.
    if (!peer_) QSKIP(qPrintable("no pseudo-terminal here: " + error));
    peer_->replies['H'] = "012,345";  // Пуск answered as a weight
  }
  void cleanup() { peer_.reset(); }

  void anOperatorIsRefusedWhatNeedsAMaster() {
    const ormik::ConsoleOptions options = Options("operator.sqlite");
    {
      ormik::ConsoleApplication program(options, Grant({"users"}));
      program.Show();
      // Polling must be under way before the clicks, or a missing letter would prove nothing about
      // the refusal.
      QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 8, 5000);
      auto* panel1 = program.window().findChild<QLabel*>(QStringLiteral("StatusPanel1"));
      QVERIFY2(panel1->text().contains("права: Оператор"), qPrintable(panel1->text()));
      QVERIFY(!Panel(program, "WghtParamDesignedCleanSsPanel")->looksAvailable());
      QVERIFY(!Panel(program, "WghtParamDesignedDozaPanel")->looksAvailable());
      QVERIFY(Panel(program, "WghtParamDesignedInPanel")->looksAvailable());

      Click(program, "WghtParamDesignedCleanSsPanel");
      // QToolTip::text() is the tooltip showing now, one for the whole application, so it is read
      // before the next click can replace it.
      QCOMPARE(QToolTip::text(), QStringLiteral("Нужна роль «Мастер»"));
      Click(program, "WghtParamDesignedCleanPanel");
      Click(program, "WghtParamDesignedDozaPanel");
      // This is the editor that a permitted click on Доза opens, as the master's test shows;
      // hidden, it means the refusal came before any input.
      QVERIFY(program.window().findChild<QWidget*>(QStringLiteral("WghtParamEdit"))->isHidden());
      // The port chooser is the Администратор's: nothing opens, panel 0 says why.
      QTest::keyClick(&program.window(), Qt::Key_P, Qt::ControlModifier);
      QCOMPARE(QToolTip::text(), QStringLiteral("Нужна роль «Администратор»"));
      QVERIFY(!program.window().findChild<ormik::PortChooserDialog*>());
      QVERIFY(program.window().linkStatusPanel().toolTip().contains(
          "Выбор порта: Нужна роль «Администратор»"));
      // Пуск is everybody's and goes out.
      Click(program, "WghtParamDesignedInPanel");
      // The wait serves both checks: it lets 'H' go out and gives a refused command time to show
      // up, were one sent.
      QVERIFY(ormik::test::WaitTicks(program.console(), 10));
      const std::string letters = Letters(*peer_);
      QVERIFY2(letters.find('H') != std::string::npos, letters.c_str());
      for (const char refused : {'B', 'O', 'L'}) {
        QVERIFY2(letters.find(refused) == std::string::npos, letters.c_str());
      }
    }
    // The grant carries only groups, so the login expected in the journal is that of the account
    // running the test.
    const QString login = QString::fromStdString(ormik::SystemOperatorIdentity().Current().login);
    QStringList refused;
    for (const auto& r : ormik::test::ReadJournal(QString::fromStdString(options.journalPath))) {
      if (r.kind != "refused") continue;
      QCOMPARE(r.fields.value("reason").toString(), QStringLiteral("role"));
      QCOMPARE(r.fields.value("user").toString(), login);
      refused << r.fields.value("what").toString() + "/" + r.fields.value("role").toString();
    }
    // The list is compared whole and in click order, so a doubled, missing or reordered refusal
    // fails. Пуск was permitted and adds nothing.
    QCOMPARE(refused,
             QStringList({"zero_total/master", "zero/master", "dose/master", "port/admin"}));
  }

  // A master writes Доза from the window as before; no refusal is journaled.
  void aMasterWritesTheDose() {
    const ormik::ConsoleOptions options = Options("master.sqlite");
    {
      ormik::ConsoleApplication program(options, Grant({"ormik-masters"}));
      program.Show();
      QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 8, 5000);
      Click(program, "WghtParamDesignedDozaPanel");
      auto* edit = program.window().findChild<QLineEdit*>(QStringLiteral("WghtParamEdit"));
      QVERIFY(edit && edit->isVisible());
      QTest::keyClicks(edit, "12");
      QTest::keyClick(edit, Qt::Key_Return);
      QVERIFY(ormik::test::WaitTicks(program.console(), 10));
      QVERIFY2(Letters(*peer_).find('L') != std::string::npos, Letters(*peer_).c_str());
    }
    for (const auto& r : ormik::test::ReadJournal(QString::fromStdString(options.journalPath))) {
      QVERIFY(r.kind != "refused");
    }
  }

  // Starting a waiting order is the operator's; closing or cancelling it the master's.
  void anOperatorStartsAnOrderAndCannotEndIt() {
    ormik::ConsoleOptions options = Options("orders.sqlite");
    const QString orders = dir_.filePath(QStringLiteral("orders"));
    options.ordersDir = orders.toStdString();
    {
      // An admin is no master here: the same grant starts the order and is refused its closing and
      // cancelling, so the roles do not contain one another.
      ormik::ConsoleApplication program(options, Grant({"ormik-admins"}));
      program.Show();
      QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 8, 5000);
      // The program creates the inbox itself, so the order can be dropped only once the folder
      // exists.
      QTRY_VERIFY(QFileInfo::exists(orders + "/inbox"));
      QVERIFY(ormik::test::DropOrder(
          orders, "o.json",
          R"({"id":"O-7","product":"Смесь","lot":"L-7","dose_kg":10,"batches":2,)"
          R"("tolerance_kg":0.05,"autostart":false})"));
      // Declared after the program, so it is destroyed first; it refers to the program's orders
      // and roles.
      ormik::OrdersDialog dialog(*program.orders());
      dialog.setRoles(&program.roles());
      QTRY_COMPARE_WITH_TIMEOUT(dialog.waitingTable().rowCount(), 1, 15000);
      QTRY_VERIFY(program.journal().ordersReady());
      dialog.waitingTable().selectRow(0);
      dialog.startButton().click();
      QCOMPARE(dialog.answerLine().text(), QStringLiteral("Заказ начат."));
      // The button stays enabled although the role is missing: click() on a disabled button does
      // nothing, and the refusal would be neither shown nor journaled.
      QVERIFY(dialog.closeButton().isEnabled());
      QCOMPARE(dialog.closeButton().toolTip(), QStringLiteral("Нужна роль «Мастер»"));
      dialog.closeButton().click();
      QCOMPARE(dialog.answerLine().text(), QStringLiteral("Нужна роль «Мастер»"));
      dialog.cancelButton().click();
      QVERIFY(program.journal().runningOrder());
    }
    QStringList refused;
    for (const auto& r : ormik::test::ReadJournal(QString::fromStdString(options.journalPath))) {
      QVERIFY(r.kind != "order_end");
      if (r.kind == "refused") {
        refused << r.fields.value("what").toString() + "/" + r.fields.value("role").toString();
      }
    }
    QCOMPARE(refused, QStringList({"order_close/master", "order_cancel/master"}));
  }

  // Recipes are a Мастер's to save and delete: an Оператор's click writes no file and is
  // journaled as refused; a Мастер's saves it.
  void recipesAreEditedByAMasterOnly_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("permitted");
    QTest::newRow("operator") << QString() << false;
    QTest::newRow("master") << QStringLiteral("ormik-masters") << true;
  }
  void recipesAreEditedByAMasterOnly() {
    QFETCH(QString, group);
    QFETCH(bool, permitted);
    // The row's tag keeps the two runs apart, for example "recipes-operator.sqlite" and the folder
    // "recipes-operator", so the file saved by the master cannot be taken for the operator's.
    const QString name = QStringLiteral("recipes-%1").arg(QTest::currentDataTag());
    ormik::ConsoleOptions options = Options(qPrintable(name + ".sqlite"));
    const QString orders = dir_.filePath(name);
    options.ordersDir = orders.toStdString();
    const QString file = ormik::RecipesService::DirOf(orders) + QStringLiteral("/Р-1.json");
    {
      std::vector<std::string> groups;
      // The operator row has an empty group, which becomes no groups at all and not a group with
      // an empty name.
      if (!group.isEmpty()) groups.push_back(group.toStdString());
      ormik::ConsoleApplication program(options, Grant(groups));
      program.Show();
      QTRY_VERIFY(program.journal().ordersReady());
      ormik::RecipesDialog dialog(program.orders()->recipes());
      dialog.setRoles(&program.roles());
      dialog.show();
      QCOMPARE(dialog.saveButton().toolTip().isEmpty(), permitted);
      dialog.idEdit().setText(QStringLiteral("Р-1"));
      dialog.nameEdit().setText(QStringLiteral("Бетон"));
      dialog.addComponent(QStringLiteral("Цемент"), QStringLiteral("120"), QStringLiteral("0,5"),
                          false);
      dialog.saveButton().click();
      // A save may be answered later, so its text is awaited; a refusal is expected as soon as
      // click() returns.
      if (permitted) {
        QTRY_COMPARE(dialog.answerLine().text(), QStringLiteral("Рецепт сохранён."));
      } else {
        QCOMPARE(dialog.answerLine().text(), QStringLiteral("Нужна роль «Мастер»"));
        dialog.deleteButton().click();
        QCOMPARE(dialog.answerLine().text(), QStringLiteral("Нужна роль «Мастер»"));
      }
    }
    QCOMPARE(QFileInfo::exists(file), permitted);
    QStringList refused;
    int edits = 0;
    for (const auto& r : ormik::test::ReadJournal(QString::fromStdString(options.journalPath))) {
      if (r.kind == "recipe_edit") ++edits;
      if (r.kind == "refused") {
        refused << r.fields.value("what").toString() + "/" + r.fields.value("role").toString();
      }
    }
    QCOMPARE(edits, permitted ? 1 : 0);
    // Saving and deleting are journaled under the same "recipe_edit", so the operator's two clicks
    // give two equal entries. The master only saves, hence one edit and no refusal.
    QCOMPARE(refused,
             permitted ? QStringList() : QStringList({"recipe_edit/master", "recipe_edit/master"}));
  }

  // This machine's own roles: without a roles file, as before roles existed.
  void withoutARolesFileEverythingIsPermitted() {
    // The program below is built without a grant and so depends on this machine's roles; an
    // existing file would make the expectations wrong.
    if (QFile::exists(QStringLiteral("/etc/ormik/roles.conf"))) {
      QSKIP("this machine has /etc/ormik/roles.conf");
    }
    ormik::ConsoleApplication program(Options("system.sqlite"));
    auto* panel1 = program.window().findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    QVERIFY2(panel1->text().endsWith("права не настроены"), qPrintable(panel1->text()));
    // The sample spans both restricted roles: zeroing the total and closing an order need a
    // master, choosing the port an admin.
    for (const ormik::Action action :
         {ormik::Action::ZeroTotal, ormik::Action::ChoosePort, ormik::Action::CloseOrder}) {
      QVERIFY(program.roles().grant().Permits(action));
    }
    QVERIFY(Panel(program, "WghtParamDesignedCleanSsPanel")->looksAvailable());
    QVERIFY(Panel(program, "WghtParamDesignedMaxPanel")->looksAvailable());
  }
};

// QTEST_MAIN creates the QApplication that the widgets need before the test object is built.
QTEST_MAIN(TstRolesWindow)
#include "tst_roleswindow.moc"
