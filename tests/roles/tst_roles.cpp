/*
 * Checks who may do what, from the bare grant through the roles file to the console and its
 * journal. One table of permissions, kActionRows, supplies the expected answers both for the grant
 * alone and for clicks on a console built of fakes, so the two cannot drift apart. GrantOf turns a
 * kind of person into a grant, the console is given that grant before start-up, and the frames
 * sent on the following ticks show whether a click got through. Reading the roles file and judging
 * it are separate steps, so owners and modes can be tried from made-up facts without being root.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "JournalRules.h"
#include "RoleGrant.h"
#include "RolePeople.h"
#include "ScriptedController.h"
#include "SystemRoles.h"

using namespace ormik;
using namespace ormik::testkit;
using namespace ormik::test;
using fakes::ConsoleRig;
using fakes::FakeElement;

namespace {

// Each action, and who may do it: one letter per Who, in its order (Y may, - may not).
struct ActionRow {
  Action action;
  // Doubles as the test row's label and as the expected name of the action, compared with what
  // MeaningOf gives.
  const char* name;
  // Indexed by the number of a Who, so it needs kWhoCount letters, and a new Who means a new
  // letter in each row.
  const char* permitted;
};
// The rows stand in the order of the Action enum, because the tests index this table by the
// action's number. For example, Доза is "Y-Y-YY-Y": letter 1, the operator, is refused, letter 2,
// the master, may, and letter 3, the administrator, is refused. Being an administrator thus does
// not include being a master.
const ActionRow kActionRows[] = {
    //                                         no  op  ms  ad  ma  rt  rf  rr
    {Action::Start, "Пуск", "YYYYYYYY"},
    {Action::Stop, "Стоп", "YYYYYYYY"},
    {Action::AcknowledgeAlarms, "Квитировать", "YYYYYYYY"},
    {Action::StartOrder, "Начать заказ", "YYYYYYYY"},
    {Action::WriteResidual, "Остаток", "Y-Y-YY-Y"},
    {Action::WriteDose, "Доза", "Y-Y-YY-Y"},
    {Action::WriteLimit, "Предел", "Y-Y-YY-Y"},
    {Action::Zero, "Обнулить", "Y-Y-YY-Y"},
    {Action::ZeroTotal, "Обнулить Итог", "Y-Y-YY-Y"},
    {Action::CloseOrder, "Закрыть заказ досрочно", "Y-Y-YY-Y"},
    {Action::CancelOrder, "Отменить заказ", "Y-Y-YY-Y"},
    {Action::EditRecipe, "Изменить рецепт", "Y-Y-YY-Y"},
    {Action::ChoosePort, "Выбор порта", "Y--YYY-Y"},
    {Action::ChangeSettings, "Настройки", "Y--YYY-Y"},
};

// The console's panels: how each is clicked, the frame its action sends, and its panel.
struct ConsoleAction {
  // The same id that MeaningOf gives for the command or parameter; a refusal event is traced back
  // to its panel by it.
  const char* id;
  void (TFrmMainWght::*click)();
  // A pointer to a member, not to an object, so the table can be constant while each test row
  // builds a rig of its own.
  FakeElement ConsoleRig::*panel;
  const char* frame;
  bool entry;  // a parameter: the click opens its entry, Enter writes it
};
// The order matters twice: the data function pairs these entries with its own list by index, and
// the confirmation check knows the two zeroing panels as 2 and 3.
const ConsoleAction kConsoleActions[] = {
    {"start", &TFrmMainWght::WghtParamDesignedInPanelClick, &ConsoleRig::WghtParamDesignedInPanel,
     "T0H", false},
    {"stop", &TFrmMainWght::WghtParamDesignedOutPanelClick, &ConsoleRig::WghtParamDesignedOutPanel,
     "T0G", false},
    {"zero", &TFrmMainWght::WghtParamDesignedCleanPanelClick,
     &ConsoleRig::WghtParamDesignedCleanPanel, "T0O", false},
    {"zero_total", &TFrmMainWght::WghtParamDesignedCleanSsPanelClick,
     &ConsoleRig::WghtParamDesignedCleanSsPanel, "T0B", false},
    {"residual", &TFrmMainWght::WghtParamDesignedMinPanelClick,
     &ConsoleRig::WghtParamDesignedMinPanel, "T0K", true},
    {"dose", &TFrmMainWght::WghtParamDesignedDozaPanelClick,
     &ConsoleRig::WghtParamDesignedDozaPanel, "T0L", true},
    {"limit", &TFrmMainWght::WghtParamDesignedMaxPanelClick, &ConsoleRig::WghtParamDesignedMaxPanel,
     "T0I", true},
};

// A real roles.conf in a temporary folder, for the checks that need owners and modes from the file
// system. The folder is removed together with this object.
struct WithRoles {
  QTemporaryDir dir;
  // A folder of its own inside the temporary one, since its mode is judged too and Write changes
  // it.
  QString folder() const { return dir.path() + "/ormik"; }
  QString file() const { return folder() + "/roles.conf"; }
  // Sets both modes on each call, so a call without folderMode also undoes an earlier loose
  // folder. Rewriting truncates the existing file and leaves its owner as it was.
  void Write(const QByteArray& text, mode_t mode, mode_t folderMode = 0755) {
    QDir().mkpath(folder());
    QFile f(file());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    // The mode is set by chmod after writing because the umask would trim it at creation: with
    // umask 022 a wanted 0664 would come out as 0644 and the test would prove nothing.
    QCOMPARE(::chmod(QFile::encodeName(file()).constData(), mode), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder()).constData(), folderMode), 0);
  }
  // Reads the disk anew on each call, so it sees whatever the last Write, chown or rename left.
  RolesFileVerdict Judge() const {
    return JudgeRolesFile(ReadRootFileFacts(QFile::encodeName(file()).toStdString()));
  }
};

}  // namespace

// The slots share no members: each builds its own grant, folder or rig, so they can be run singly
// and in any order.
class TestRoles : public QObject {
  Q_OBJECT

 private slots:
  // Every action against every kind of person: the table the issue gives, whoever asks.
  void everyActionEveryRole_data() {
    // Enums travel through the data table as int, which spares registering them as Qt metatypes;
    // the test casts them back.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("who");
    QTest::addColumn<bool>("permitted");
    // Fourteen actions by eight kinds of person make 112 rows.
    for (const ActionRow& row : kActionRows) {
      for (int who = 0; who < kWhoCount; ++who) {
        QTest::addRow("%s, %s", row.name, kWhoNames[who])
            << int(row.action) << who << (row.permitted[who] == 'Y');
      }
    }
  }
  void everyActionEveryRole() {
    QFETCH(int, action);
    QFETCH(int, who);
    QFETCH(bool, permitted);
    const RoleGrant grant = GrantOf(Who(who));
    const Action a = Action(action);
    QCOMPARE(grant.Permits(a), permitted);
    // Permits and MissingFor are two views of one decision and have to agree: a role is missing
    // exactly when the action is not permitted.
    const std::optional<Role> missing = grant.MissingFor(a);
    QCOMPARE(missing.has_value(), !permitted);
    // The role named is the one the action calls for, whatever other groups the person is in.
    if (missing) QCOMPARE(*missing, MeaningOf(a).role);
    // Also guards the order of kActionRows: a row out of place would meet another action's name
    // here.
    QCOMPARE(QString::fromUtf8(MeaningOf(a).name), QString::fromUtf8(kActionRows[action].name));
  }

  // What the status bar and О программе say of the roles.
  void statusText_data() {
    QTest::addColumn<int>("who");
    QTest::addColumn<QString>("text");
    // NoFile is in both role groups, yet no role is listed: without a roles file membership counts
    // for nothing and no action is held back.
    QTest::newRow("no file") << int(Who::NoFile) << "права не настроены";
    QTest::newRow("operator") << int(Who::Operator) << "права: Оператор";
    QTest::newRow("master") << int(Who::Master) << "права: Оператор, Мастер";
    QTest::newRow("both") << int(Who::MasterAndAdmin) << "права: Оператор, Мастер, Администратор";
    QTest::newRow("root") << int(Who::Root) << "права: все (root)";
    // The same person in the same groups as "both", but a refused file leaves only the operator's
    // role.
    QTest::newRow("refused file") << int(Who::RefusedFile)
                                  << "права: только Оператор (файл ролей не принят)";
    QTest::newRow("root, refused file") << int(Who::RootRefusedFile) << "права: все (root)";
  }
  void statusText() {
    QFETCH(int, who);
    QFETCH(QString, text);
    const RoleGrant grant = GrantOf(Who(who));
    QCOMPARE(QString::fromStdString(grant.StatusText()), text);
    // Root keeps all rights when the file is refused, but the refusal is still there to be told,
    // although the status text does not mention it.
    QCOMPARE(grant.refusal().empty(),
             who != int(Who::RefusedFile) && who != int(Who::RootRefusedFile));
  }

  // The file is judged before a word of it is believed.
  void judgeRolesFile_data() {
    QTest::addColumn<int>("presence");
    QTest::addColumn<bool>("regular");
    QTest::addColumn<uint>("owner");
    // Permission bits as the system gives them, written in octal in the rows.
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("folderOwner");
    QTest::addColumn<uint>("folderMode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reason");  // part of it; for Taken: "masters|admins"
    using P = RootFileFacts::Presence;
    using S = RolesFileVerdict::State;
    const QString defaults = "# masters = ormik-masters\n# admins = ormik-admins\n";
    QTest::newRow("missing") << int(P::Missing) << true << 0u << 0u << 0u << 0u << ""
                             << int(S::Missing) << "";
    // Both keys are commented out, so the group names expected here are the built-in defaults, not
    // values from the text.
    QTest::newRow("root's, 0644, defaults commented")
        << int(P::Present) << true << 0u << 0644u << 0u << 0755u << defaults << int(S::Taken)
        << "ormik-masters|ormik-admins";
    // A key that is not given keeps its default: only masters is set, and admins stays
    // ormik-admins.
    QTest::newRow("root's, 0600") << int(P::Present) << true << 0u << 0600u << 0u << 0755u
                                  << "masters = shift\n"
                                  << int(S::Taken) << "shift|ormik-admins";
    QTest::newRow("wrong owner") << int(P::Present) << true << 1000u << 0644u << 0u << 0755u
                                 << defaults << int(S::Refused)
                                 << "файл принадлежит не root (uid 1000)";
    // 0664 differs from the accepted 0644 by the group's write bit, 0020; the next row does the
    // same for others with 0002.
    QTest::newRow("group may write")
        << int(P::Present) << true << 0u << 0664u << 0u << 0755u << defaults << int(S::Refused)
        << "файл может изменить не только root (права 0664)";
    QTest::newRow("anyone may write") << int(P::Present) << true << 0u << 0646u << 0u << 0755u
                                      << defaults << int(S::Refused) << "(права 0646)";
    QTest::newRow("folder not root's")
        << int(P::Present) << true << 0u << 0644u << 1000u << 0755u << defaults << int(S::Refused)
        << "его папка принадлежит не root";
    // The sticky bit in 01777 does not help: others can still write to the folder, so it is
    // refused.
    QTest::newRow("folder anyone's")
        << int(P::Present) << true << 0u << 0644u << 0u << 01777u << defaults << int(S::Refused)
        << "его папка может изменить не только root";
    // A link commonly shows mode 0777, which would be refused for its write bits as well. The
    // expected reason is the kind of file, so that has to be judged first.
    QTest::newRow("a symbolic link") << int(P::Present) << false << 0u << 0777u << 0u << 0755u << ""
                                     << int(S::Refused) << "не обычный файл";
    QTest::newRow("unreadable") << int(P::Unreadable) << true << 0u << 0600u << 0u << 0755u << ""
                                << int(S::Refused) << "не читается";
    // One bad line refuses the whole file, the good line before it included. Lines are counted
    // from 1.
    QTest::newRow("unknown key") << int(P::Present) << true << 0u << 0644u << 0u << 0755u
                                 << "masters = a\noperators = everyone\n"
                                 << int(S::Refused) << "строка 2: неизвестный ключ «operators»";
    QTest::newRow("no equals sign")
        << int(P::Present) << true << 0u << 0644u << 0u << 0755u << "masters ormik-masters\n"
        << int(S::Refused) << "строка 1: нет знака «=»";
    QTest::newRow("two groups in one")
        << int(P::Present) << true << 0u << 0644u << 0u << 0755u << "admins = wheel users\n"
        << int(S::Refused) << "«wheel users» не имя группы";
    // An empty value is an error and does not fall back to the default, unlike a key left out.
    QTest::newRow("empty group") << int(P::Present) << true << 0u << 0644u << 0u << 0755u
                                 << "masters =\n"
                                 << int(S::Refused) << "не имя группы";
    // Tabs around key and value are trimmed, the carriage return does not end up in the group
    // name, and blank lines are passed over. Mode 0444 shows that the owner's own write bit is not
    // required.
    QTest::newRow("tabs, CRLF, comments")
        << int(P::Present) << true << 0u << 0444u << 0u << 0755u
        << "# roles\r\n\tmasters\t=\tsmena\r\n\r\nadmins=it-dept\r\n"
        << int(S::Taken) << "smena|it-dept";
  }
  void judgeRolesFile() {
    QFETCH(int, presence);
    QFETCH(bool, regular);
    QFETCH(uint, owner);
    QFETCH(uint, mode);
    QFETCH(uint, folderOwner);
    QFETCH(uint, folderMode);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(QString, reason);
    // Filled in by hand with no file behind it, so foreign owners can be tried without the rights
    // to create them.
    RootFileFacts facts;
    facts.presence = RootFileFacts::Presence(presence);
    // Set for all rows, also where reading succeeded; a taken file must still come out with an
    // empty reason.
    facts.readError = "Permission denied";
    facts.regularFile = regular;
    facts.ownerUid = owner;
    facts.mode = mode;
    facts.folderOwnerUid = folderOwner;
    facts.folderMode = folderMode;
    facts.text = text.toStdString();
    const RolesFileVerdict verdict = JudgeRolesFile(facts);
    QCOMPARE(int(verdict.state), state);
    // For a missing file neither branch applies and the state compared above is the whole check.
    if (verdict.state == RolesFileVerdict::State::Taken) {
      QCOMPARE(
          QString::fromStdString(verdict.config.mastersGroup + "|" + verdict.config.adminsGroup),
          reason);
      QVERIFY(verdict.reason.empty());
    } else if (verdict.state == RolesFileVerdict::State::Refused) {
      const QString said = QString::fromStdString(verdict.reason);
      // The message names the installed path although these facts come from no file at all.
      QVERIFY2(said.startsWith("/etc/ormik/roles.conf не принят: "), qPrintable(said));
      QVERIFY2(said.contains(reason), qPrintable(said));
    }
  }

  // The file on disk: owner, mode and kind as the system gives them. A file this test
  // makes is the test user's: wrong owner unless the test runs as root, where root's own
  // file with a wrong mode, and one given to another user, are refused too.
  void rolesFileOnDisk() {
    WithRoles roles;
    roles.Write("masters = ormik-masters\n", 0644);
    RolesFileVerdict verdict = roles.Judge();
    // An ordinary user can only make files of their own, so one refusal is checked and the rest is
    // skipped. What follows relies on chown and on files owned by root.
    if (::geteuid() != 0) {
      QCOMPARE(verdict.state, RolesFileVerdict::State::Refused);
      QVERIFY(QString::fromStdString(verdict.reason).contains("принадлежит не root"));
      QSKIP("root's own file, modes and owners: needs root (CI runs as root)");
    }
    QCOMPARE(verdict.state, RolesFileVerdict::State::Taken);
    roles.Write("masters = ormik-masters\n", 0664);
    verdict = roles.Judge();
    QCOMPARE(verdict.state, RolesFileVerdict::State::Refused);
    QVERIFY(QString::fromStdString(verdict.reason).contains("(права 0664)"));
    // The file itself is good again here; only the folder's group write bit is left to refuse it.
    roles.Write("masters = ormik-masters\n", 0644, 0775);
    QCOMPARE(roles.Judge().state, RolesFileVerdict::State::Refused);
    // Restores the folder to 0755 before the owner is changed, so that the owner is the one thing
    // wrong.
    roles.Write("masters = ormik-masters\n", 0644);
    QCOMPARE(::chown(QFile::encodeName(roles.file()).constData(), 65534, 65534), 0);
    verdict = roles.Judge();
    QCOMPARE(verdict.state, RolesFileVerdict::State::Refused);
    QVERIFY2(QString::fromStdString(verdict.reason).contains("(uid 65534)"),
             verdict.reason.c_str());
    // A symbolic link is not followed, even to root's own good file.
    QCOMPARE(::chown(QFile::encodeName(roles.file()).constData(), 0, 0), 0);
    // By now the file is root's again with mode 0644, so once it is moved aside and linked to,
    // only the link itself can be the cause of refusal.
    QVERIFY(QFile::rename(roles.file(), roles.folder() + "/real.conf"));
    QVERIFY(QFile::link(roles.folder() + "/real.conf", roles.file()));
    verdict = roles.Judge();
    QCOMPARE(verdict.state, RolesFileVerdict::State::Refused);
    QVERIFY(QString::fromStdString(verdict.reason).contains("не обычный файл"));
  }

  // The folder is absent as well as the file, and that still counts as missing, not as unreadable.
  // The difference matters: a missing file restricts nobody, while an unreadable one is refused.
  void missingFileOnDisk() {
    QTemporaryDir dir;
    const RootFileFacts facts =
        ReadRootFileFacts(QFile::encodeName(dir.path() + "/none/roles.conf").toStdString());
    QCOMPARE(facts.presence, RootFileFacts::Presence::Missing);
    QCOMPARE(JudgeRolesFile(facts).state, RolesFileVerdict::State::Missing);
  }

  // A file larger than any roles file is not read at all.
  void oversizedFileOnDisk() {
    WithRoles roles;
    // One byte over the limit. The text is a single long comment, so nothing but its size stands
    // against it.
    roles.Write(QByteArray(int(kMaxRootFileBytes) + 1, '#'), 0644);
    const RootFileFacts facts = ReadRootFileFacts(QFile::encodeName(roles.file()).toStdString());
    // Unreadable rather than missing, so that an overlong file is not taken for a console without
    // roles.
    QCOMPARE(facts.presence, RootFileFacts::Presence::Unreadable);
    QVERIFY(facts.text.empty());
  }

  // The process's own groups, by name, its effective group among them.
  void currentUserFacts() {
    const UserFacts user = CurrentUserFacts();
    // The effective user id is expected, not the real one; the two differ in a program started
    // with setuid.
    QCOMPARE(user.uid, std::uint32_t(::geteuid()));
    QVERIFY(!user.groups.empty());
  }

  // On the console's fakes: a refused click sends nothing, says which role it needs at the
  // clicked panel, and is told with that role; a permitted one goes out as before.
  void consoleRefusesWithoutRole_data() {
    // Here action is an index into kConsoleActions, not the number of an Action as in
    // everyActionEveryRole.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("who");
    QTest::addColumn<bool>("permitted");
    const struct {
      const char* id;
      Action action;
    } ids[] = {{"start", Action::Start},
               {"stop", Action::Stop},
               {"zero", Action::Zero},
               {"zero_total", Action::ZeroTotal},
               {"residual", Action::WriteResidual},
               {"dose", Action::WriteDose},
               {"limit", Action::WriteLimit}};
    for (int i = 0; i < int(std::size(kConsoleActions)); ++i) {
      // Stops if the two lists fall out of step, since the rows below pair them by index alone.
      QCOMPARE(QString(ids[i].id), QString(kConsoleActions[i].id));
      for (const Who who : {Who::Operator, Who::Master, Who::Admin, Who::NoFile}) {
        // The expectation comes from the same table as the bare grant's. For "dose, admin" letter
        // 3 of "Y-Y-YY-Y" is a dash, so the click has to be refused.
        const char* permitted = kActionRows[int(ids[i].action)].permitted;
        QTest::addRow("%s, %s", kConsoleActions[i].id, kWhoNames[int(who)])
            << i << int(who) << (permitted[int(who)] == 'Y');
      }
    }
  }
  void consoleRefusesWithoutRole() {
    QFETCH(int, action);
    QFETCH(int, who);
    QFETCH(bool, permitted);
    const ConsoleAction& a = kConsoleActions[action];
    ConsoleRig rig;
    fakes::FakeConfirmation confirmation;
    rig.console->SetConfirmation(&confirmation);
    // A named local, because the console is handed its address and consults it on the clicks that
    // follow.
    const RoleGrant grant = GrantOf(Who(who));
    rig.console->SetPermission(&grant);
    ScriptedController controller;
    RunStartUp(rig, controller);
    TickAndAnswer(rig, controller);
    // Throws away the events of the start-up, so those taken after the click belong to the click.
    rig.events.Take();
    FakeElement& panel = rig.*a.panel;
    // Checked before the click: the panel already shows whether it can be used.
    QCOMPARE(panel.looksAvailable, permitted);

    (rig.console.get()->*a.click)();
    // For a parameter the click alone sends nothing, so a value is typed and Enter pressed. A
    // refused person goes through the same keys, which still must neither write nor add a second
    // refusal.
    if (a.entry) {
      rig.WghtParamEdit.caption = "12";
      rig.console->WghtParamEditKeyUp(kKeyEnter);
    }
    QStringList sent;
    // The frame takes its turn among the poll's reads, so several ticks are collected instead of
    // expecting it on the first.
    for (int i = 0; i < 8; ++i) sent << TickAndAnswer(rig, controller);
    QCOMPARE(sent.contains(a.frame), permitted);
    // Only the poll's own reads went out: nothing the click asked for.
    if (!permitted) {
      for (const QString& frame : sent) {
        // Looks the frame up in one string of all the panels' frames. An empty frame would be
        // found at position 0 and fail as well, so each tick has to send something.
        QVERIFY2(QString("T0K T0L T0I T0G T0H T0O T0B").indexOf(frame) < 0, qPrintable(frame));
      }
    }
    QCOMPARE(panel.passingHints, permitted ? std::vector<std::string>{}
                                           : std::vector<std::string>{"Нужна роль «Мастер»"});
    // Only a permitted zeroing asks for confirmation. With zero_total, index 3, a master leaves
    // questions behind, while an operator is turned away before any is asked.
    QCOMPARE(confirmation.questions.empty(), !permitted || (action != 2 && action != 3));
    // After a refusal the entry must not be left open; for a permitted click this line checks
    // nothing.
    QCOMPARE(rig.WghtParamEdit.visible && !permitted, false);
    std::vector<ConsoleEvent> refusals;
    for (const ConsoleEvent& e : rig.events.Take()) {
      if (e.kind == ConsoleEventKind::ClickRefused) refusals.push_back(e);
    }
    QCOMPARE(int(refusals.size()), permitted ? 0 : 1);
    if (!permitted) {
      QCOMPARE(refusals[0].roleNeeded, std::optional<Role>(Role::Master));
      // A refusal carries either a command or a parameter. The parameter is read only when there
      // is no command, so one of the two has to be set.
      const std::string id = refusals[0].command ? MeaningOf(*refusals[0].command).id
                                                 : MeaningOf(*refusals[0].param).id;
      QCOMPARE(QString::fromStdString(id), QString(a.id));
    }
  }

  // The zeroing panels look unavailable while dosing and to whoever lacks the role; with
  // the role they come back once dosing ends.
  void zeroingLooksUnavailable() {
    for (const Who who : {Who::Operator, Who::Master}) {
      ConsoleRig rig;
      const RoleGrant grant = GrantOf(who);
      rig.console->SetPermission(&grant);
      ScriptedController controller;
      RunStartUp(rig, controller);
      // The decimal sign carries the state: with a dot the scales are dosing, with a comma they
      // are not, while the digits stay the same.
      controller.weight = "012.345";  // dosing
      // Gives the poll time to come round to the weight, as the panels change only after it is
      // read.
      for (int i = 0; i < 4; ++i) TickAndAnswer(rig, controller);
      // Holds for the master too: during dosing the role makes no difference.
      QVERIFY(!rig.WghtParamDesignedCleanSsPanel.looksAvailable);
      controller.weight = "012,345";
      for (int i = 0; i < 4; ++i) TickAndAnswer(rig, controller);
      QCOMPARE(rig.WghtParamDesignedCleanSsPanel.looksAvailable, who == Who::Master);
      QCOMPARE(rig.WghtParamDesignedCleanPanel.looksAvailable, who == Who::Master);
      QCOMPARE(rig.WghtParamDesignedDozaPanel.looksAvailable, who == Who::Master);
      // Start needs no role beyond the operator's, so it stays available to both.
      QVERIFY(rig.WghtParamDesignedInPanel.looksAvailable);
    }
  }

  // An order's Доза is the order's, not an operator's entry: written for an operator too,
  // while an Enter on the edit after it writes nothing for them.
  void anOrdersDoseIsNotTheOperatorsEntry() {
    ConsoleRig rig;
    const RoleGrant grant = GrantOf(Who::Operator);
    rig.console->SetPermission(&grant);
    ScriptedController controller;
    RunStartUp(rig, controller);
    // Taken means accepted, not yet sent: the frame is looked for on the ticks after it.
    QCOMPARE(rig.console->WriteDoseField("00500"), TFrmMainWght::DoseWrite::Taken);
    QStringList sent;
    for (int i = 0; i < 6; ++i) sent << TickAndAnswer(rig, controller);
    QVERIFY2(sent.contains("T0L"), qPrintable(sent.join(' ')));
    rig.WghtParamEdit.caption = "700";
    rig.console->WghtParamEditKeyUp(kKeyEnter);
    // Drops the order's own T0L, which would otherwise pass for one caused by the Enter.
    sent.clear();
    for (int i = 0; i < 6; ++i) sent << TickAndAnswer(rig, controller);
    QVERIFY2(!sent.contains("T0L"), qPrintable(sent.join(' ')));
    // The hint appears at the edit field, where the key was pressed, not at the Доза panel.
    QCOMPARE(rig.WghtParamEdit.passingHints, std::vector<std::string>{"Нужна роль «Мастер»"});
  }

  // The journal's record of a refusal for want of a role: who, what and the role.
  void refusalIsJournaled() {
    // There is no start-up and no controller: a refusal is decided at the click and needs no link
    // to the scales.
    ConsoleRig rig;
    fakes::FakeWallClock wall(rig.clock);
    struct Sink : JournalSink {
      std::vector<JournalRecord> records;
      void Append(JournalRecord r) override { records.push_back(std::move(r)); }
    } sink;
    struct Identity : OperatorIdentitySource {
      OperatorIdentity Current() const override { return {"petrov", "Петров Иван", "w1"}; }
    } identity;
    JournalRules rules(sink, wall, identity);
    // The journal's rules take the place of the rig's own event list as receiver of what the
    // console tells.
    rig.console->SetEvents(&rules);
    // An administrator who is not a master, so zeroing the total is refused despite the other
    // role.
    const RoleGrant grant = GrantOf(Who::Admin);
    rig.console->SetPermission(&grant);
    rig.console->WghtParamDesignedCleanSsPanelClick();
    // Closing an order has no panel among those clicked here, so its refusal is reported to the
    // rules directly.
    rules.ActionRefused(MeaningOf(Action::CloseOrder).id, MeaningOf(Action::CloseOrder).name,
                        Role::Master);
    // One record per refusal; a click journaled twice would show here.
    QCOMPARE(int(sink.records.size()), 2);
    const JournalRecord& r = sink.records[0];
    QCOMPARE(QString::fromStdString(r.kind), QString("refused"));
    QCOMPARE(QString::fromStdString(r.Text("what")), QString("zero_total"));
    QCOMPARE(QString::fromStdString(r.Text("reason")), QString("role"));
    QCOMPARE(QString::fromStdString(r.Text("role")), QString("master"));
    QCOMPARE(QString::fromStdString(r.Text("user")), QString("petrov"));
    QCOMPARE(QString::fromStdString(sink.records[1].Text("what")), QString("order_close"));
    QCOMPARE(QString::fromStdString(sink.records[1].Text("role")), QString("master"));
  }
};

// The console runs on fakes, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestRoles)
#include "tst_roles.moc"
