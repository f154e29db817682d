/*
 * Checks how a reply's bytes become display text and what its separator says about dosing. A row
 * puts a reply in a zeroed buffer, sets the length, request code and dosing state on a fresh
 * console, and compares both the returned text and DozaRun, since one call settles both. Under the
 * weight request a point past the first byte sets DozaRun to 1 and a comma to 0. Further tests cut
 * a reply short and convert single hex digits.
 */
#include <QtTest>

#include "ScriptedController.h"

using namespace ormik;
using ormik::testkit::Q;

class TestExtraction : public QObject {
  Q_OBJECT

 private slots:
  void convrtStr_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("allowComma");
    QTest::addColumn<int>("reqCode");
    QTest::addColumn<int>("dozaBefore");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("dozaAfter");
    // reply, allowComma, ReqCode, DozaRun before, result, DozaRun after
    QTest::newRow("point while dosing") << "012.345" << 1 << 14 << 0 << "12,345" << 1;
    QTest::newRow("comma when stopped") << "000,500" << 1 << 14 << 1 << "0,500" << 0;
    QTest::newRow("all zeros") << "0000000" << 1 << 14 << 1 << "0" << 1;
    // allowComma 0 drops the separator from the text, but the point still sets DozaRun to 1.
    QTest::newRow("digits only") << "000.125" << 0 << 14 << 0 << "125" << 1;
    // Under code 4 the point leaves DozaRun alone.
    QTest::newRow("point for total") << "000.125" << 0 << 4 << 0 << "125" << 0;
    QTest::newRow("point for other code") << "001.500" << 1 << 1 << 0 << "1,500" << 0;
    QTest::newRow("comma dropped") << "000,500" << 0 << 14 << 1 << "500" << 0;
    QTest::newRow("no separator") << "0001234" << 1 << 14 << 1 << "1234" << 1;
    // Leading zeros go, except the one right before the separator: 00.0000 gives 0,0000.
    QTest::newRow("zero before separator") << "00.0000" << 1 << 14 << 0 << "0,0000" << 1;
    QTest::newRow("non-digit before separator") << "000 ,50" << 1 << 14 << 1 << ",50" << 0;
    // A separator in the first place is skipped: no comma appears, and DozaRun stays 0 although it
    // is a point.
    QTest::newRow("separator first") << ".012345" << 1 << 14 << 0 << "12345" << 0;
    QTest::newRow("several separators, last decides")
        << "1.2,345" << 1 << 14 << 0 << "1,2,345" << 0;
    QTest::newRow("several points") << "1.2.3.4" << 1 << 14 << 0 << "1,2,3,4" << 1;
    QTest::newRow("letter starts uncopied") << "00A12,5" << 1 << 14 << 0 << "12,5" << 0;
    QTest::newRow("spaces") << "   12.5" << 1 << 14 << 0 << "12,5" << 1;
    QTest::newRow("minus kept") << "-01.234" << 1 << 14 << 0 << "-1,234" << 1;
    QTest::newRow("minus, digits only") << "-012345" << 0 << 4 << 0 << "-12345" << 0;
    // With no digit but zero, the minus is dropped along with the zeros.
    QTest::newRow("minus on zeros") << "-000000" << 1 << 14 << 0 << "0" << 0;
    QTest::newRow("minus on zero with comma") << "-00,000" << 1 << 14 << 1 << "0,000" << 0;
    QTest::newRow("minus after start ignored") << "01-2,34" << 1 << 14 << 1 << "12,34" << 0;
    QTest::newRow("long sum") << "0000123.45" << 1 << 5 << 0 << "123,45" << 0;
  }
  void convrtStr() {
    QFETCH(QString, reply);
    QFETCH(int, allowComma);
    QFETCH(int, reqCode);
    QFETCH(int, dozaBefore);
    QFETCH(QString, result);
    QFETCH(int, dozaAfter);
    fakes::ConsoleRig rig;
    auto& c = *rig.console;
    WorkBuffer buffer{};
    const QByteArray bytes = reply.toLatin1();
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    c.AnswerSize = bytes.size();
    c.ReqCode = std::uint8_t(reqCode);
    c.DozaRun = std::uint8_t(dozaBefore);
    QCOMPARE(Q(c.ConvrtStr(buffer, std::uint8_t(allowComma))), result);
    QCOMPARE(int(c.DozaRun), dozaAfter);
  }

  // Only the reply's own bytes count, whatever lies behind them in the buffer.
  void convrtStrStopsAtAnswerSize() {
    fakes::ConsoleRig rig;
    WorkBuffer buffer{};
    const std::string bytes = "0000012.5";
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    // Seven bytes of the nine: the point is the eighth, so the text is 12 and DozaRun stays 0.
    rig.console->AnswerSize = 7;
    rig.console->ReqCode = ReadWeight;
    QCOMPARE(Q(rig.console->ConvrtStr(buffer, 1)), QString("12"));
    QCOMPARE(int(rig.console->DozaRun), 0);
  }

  void convrt16() {
    const QString expected = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v) {
      QCOMPARE(Q(TFrmMainWght::Convrt16(std::uint8_t(v))), QString(expected[v]));
    }
    // Values past 15 have no hex digit and give an empty string.
    QCOMPARE(Q(TFrmMainWght::Convrt16(16)), QString());
    QCOMPARE(Q(TFrmMainWght::Convrt16(255)), QString());
  }
};

QTEST_APPLESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
