/*
 * Runs the simulator's text commands and command-line options and checks what they change.
 * RunCommand() takes a line and acts on the controller or on the line faults it is given; the
 * tests then read the fault fields or send requests to the controller to see the effect. What
 * concerns the simulator as a whole, such as quitting, comes back as an action in the result.
 * ParseSimOptions() is tested apart from these and touches neither object.
 */
#include <QTest>

#include "SimCommand.h"
#include "SimOptions.h"

using namespace ormik::sim;

class TstSimCommand : public QObject {
  Q_OBJECT

  ControllerModel controller_{ControllerModel::Settings{}, ControllerModel::Params{}};
  LineFaults faults_;

 private slots:
  // Qt Test calls this before each test function and each data row, so an alarm or fault left by
  // one does not reach the next.
  void init() {
    controller_ = ControllerModel(ControllerModel::Settings{}, ControllerModel::Params{});
    faults_ = LineFaults{};
  }

  void lineFaultCommandsSetTheFaults() {
    QVERIFY(RunCommand("silence on", controller_, faults_).ok);
    QVERIFY(RunCommand("split 16", controller_, faults_).ok);
    QVERIFY(RunCommand("garbage on", controller_, faults_).ok);
    QVERIFY(RunCommand("pace on", controller_, faults_).ok);
    QVERIFY(faults_.silent && faults_.garbage && faults_.paced);
    QCOMPARE(faults_.splitMs, 16);
    // One command takes back all four faults, the split time included, which returns to 0.
    QVERIFY(RunCommand("clear", controller_, faults_).ok);
    QVERIFY(!faults_.silent && !faults_.garbage && !faults_.paced && faults_.splitMs == 0);
  }

  void alarmCommandsTurnRepliesIntoAlarms() {
    QVERIFY(RunCommand("alarm 10", controller_, faults_).ok);
    // Code 10 gives '0' + 10 = ':', and zeros fill the reply up to the seven characters of a
    // weight.
    QCOMPARE(controller_.Receive("T0W").front(), std::string("A:00000"));
    // The standing alarm has to go first, or the last T0W below would still get it after the
    // one-time alarm is used up.
    QVERIFY(RunCommand("alarm 0", controller_, faults_).ok);
    QVERIFY(RunCommand("alarm-once 11", controller_, faults_).ok);
    QCOMPARE(controller_.Receive("T0W").front(), std::string("A;00000"));
    QCOMPARE(controller_.Receive("T0W").front(), std::string("000,000"));
  }

  // Values that do not convert, in the reply lengths the console accepts.
  void badValueRepliesKeepTheirLength() {
    QVERIFY(RunCommand("badvalue on", controller_, faults_).ok);
    // Two commas in seven characters: the length of a weight, but no number.
    QCOMPARE(controller_.Receive("T0W").front(), std::string("01,2,34"));
    QCOMPARE(controller_.Receive("T0M").front(), std::string("01,2,34"));
    // Ten digits as T0P expects, but more than 32 bits can hold.
    QCOMPARE(controller_.Receive("T0P").front(), std::string("9999999999"));
    QCOMPARE(controller_.Receive("T0D").front().size(), std::size_t(10));
    // Bad values are a state of the controller, not a field of the faults checked above, and clear
    // resets them as well.
    QVERIFY(RunCommand("clear", controller_, faults_).ok);
    QCOMPARE(controller_.Receive("T0W").front(), std::string("000,000"));
    QVERIFY(!RunCommand("badvalue maybe", controller_, faults_).ok);
  }

  // A locked keypad: the write is answered as usual, the read-back shows the old Доза.
  void readOnlyAnswersWritesButKeepsTheParameters() {
    QVERIFY(RunCommand("dose 12", controller_, faults_).ok);
    QVERIFY(RunCommand("readonly on", controller_, faults_).ok);
    // The length of a weight, as for a write that is taken: the reply alone does not show that
    // 8.50 was dropped.
    QCOMPARE(controller_.Receive("T0L00850     ").front().size(), std::size_t(7));
    QCOMPARE(controller_.Receive("T0N").front(), std::string("012,000"));
    QVERIFY(RunCommand("readonly off", controller_, faults_).ok);
    // The same write as before, now taken: 00850 in hundredths reads back as 008,500.
    controller_.Receive("T0L00850     ");
    QCOMPARE(controller_.Receive("T0N").front(), std::string("008,500"));
    QVERIFY(!RunCommand("readonly maybe", controller_, faults_).ok);
  }

  void processCommandsActOnTheController() {
    QVERIFY(RunCommand("dose 5", controller_, faults_).ok);
    QVERIFY(RunCommand("start", controller_, faults_).ok);
    QVERIFY(controller_.Dosing());
    QVERIFY(RunCommand("stop", controller_, faults_).ok);
    QVERIFY(!controller_.Dosing());
    // Given after stop, so the weight reads with a comma.
    QVERIFY(RunCommand("weight 12.5", controller_, faults_).ok);
    QCOMPARE(controller_.Receive("T0W").front(), std::string("012,500"));
    QVERIFY(RunCommand("next 12.02", controller_, faults_).ok);
    QCOMPARE(RunCommand("unplug", controller_, faults_).action, SimAction::Unplug);
    QCOMPARE(RunCommand("quit", controller_, faults_).action, SimAction::Quit);
  }

  void badCommandsAreRefused_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("unknown") << "explode";
    // One past 11, the highest code the controller tests use.
    QTest::newRow("alarm out of range") << "alarm 12";
    QTest::newRow("alarm without code") << "alarm";
    QTest::newRow("on/off expected") << "silence maybe";
    QTest::newRow("negative split") << "split -5";
    QTest::newRow("extra word") << "start now please";
    // 1000 needs four digits before the comma, and the T0N reply has three.
    QTest::newRow("dose too big") << "dose 1000";
    QTest::newRow("next batch of nothing") << "next 0";
    QTest::newRow("next batch without weight") << "next";
  }
  void badCommandsAreRefused() {
    QFETCH(QString, line);
    const CommandResult result = RunCommand(line.toStdString(), controller_, faults_);
    QVERIFY(!result.ok);
    QVERIFY(!result.reply.empty());
    // A plain zero weight shows that the refused line set no alarm and started no dosing, which
    // would put a point in the reply.
    QCOMPARE(controller_.Receive("T0W").front(), std::string("000,000"));
  }

  void optionsAreParsed() {
    // A value may follow its option after '=' or as the next argument. --do may be repeated; each
    // takes a whole command as one argument, and the order is kept.
    const auto r = ParseSimOptions({"--link", "/tmp/x", "--dose=5", "--fill-rate", "50", "--do",
                                    "split 16", "--do", "alarm-once 3", "--verbose"});
    QCOMPARE(r.outcome, SimOptionsResult::Outcome::Run);
    QCOMPARE(r.options.linkPath, std::string("/tmp/x"));
    QCOMPARE(r.options.params.doseKg, 5.0);
    QCOMPARE(r.options.settings.fillRateKgPerS, 50.0);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(r.options.commands, (std::vector<std::string>{"split 16", "alarm-once 3"}));
    QVERIFY(r.options.verbose);
  }

  void badOptionsAreErrors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown") << QStringList{"--frobnicate"};
    QTest::newRow("missing value") << QStringList{"--dose"};
    QTest::newRow("not a number") << QStringList{"--dose", "lots"};
    QTest::newRow("zero rate") << QStringList{"--fill-rate", "0"};
    // Each option is valid alone; the error is naming two lines at once.
    QTest::newRow("both lines") << QStringList{"--link", "/tmp/x", "--device", "/dev/ttyS1"};
  }
  void badOptionsAreErrors() {
    QFETCH(QStringList, args);
    std::vector<std::string> list;
    for (const QString& a : args) list.push_back(a.toStdString());
    const auto r = ParseSimOptions(list);
    QCOMPARE(r.outcome, SimOptionsResult::Outcome::Error);
    QVERIFY(!r.message.empty());
  }
};

QTEST_APPLESS_MAIN(TstSimCommand)
#include "tst_simcommand.moc"
