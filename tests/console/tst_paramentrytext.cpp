/*
 * Table-driven checks of the plain text functions behind parameter entry: placing the comma in a
 * five-digit field, turning typed text into digits, turning digits back into text and a number,
 * and wording the zeroing questions. A slot ending in _data fills the rows, and Qt Test then runs
 * the slot of the same name once per row, so column names and types must match the QFETCH lines.
 * No console is built and no state passes between slots. Missing results are folded into -1, which
 * no valid row yields.
 */
#include <QtTest>

#include "CommandQuestions.h"
#include "DecimalText.h"
#include "ParamEntryText.h"
#include "ScriptedController.h"

using namespace ormik;
using ormik::testkit::Q;

// Lets QVariant carry the verdict, which the addColumn and QFETCH calls below need. The macro
// specializes a Qt template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(ormik::EntryVerdict)

class TestParamEntryText : public QObject {
  Q_OBJECT

 private slots:
  // Where the field's comma stands, as the value panel places it.
  void fieldDecimals_data() {
    QTest::addColumn<int>("decScale");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("decimals");  // -1: not known
    QTest::newRow("no weight read") << 0 << false << -1;
    QTest::newRow("whole weight") << 1 << false << 0;
    // The field has five digits, and the weight's decimal places are taken from them: 10 is one
    // place, leaving 5 - 1 = 4; 1000 leaves 5 - 3 = 2. A scale of 1 is the exception and gives 0,
    // not 5.
    QTest::newRow("one place") << 10 << false << 4;
    QTest::newRow("two places") << 100 << false << 3;
    QTest::newRow("three places") << 1000 << false << 2;
    QTest::newRow("five places") << 100000 << false << 0;
    // Six places would leave 5 - 6 = -1, so there is no position at all.
    QTest::newRow("six places") << 1000000 << false << -1;
    // A whole value ignores the scale, even one that was never read.
    QTest::newRow("limit") << 1000 << true << 0;
    QTest::newRow("limit, no weight read") << 0 << true << 0;
  }
  void fieldDecimals() {
    QFETCH(int, decScale);
    QFETCH(bool, whole);
    QFETCH(int, decimals);
    QCOMPARE(ParamFieldDecimals(decScale, whole).value_or(-1), decimals);
  }

  void entries_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("decimals");  // -1: not known
    QTest::addColumn<EntryVerdict>("verdict");
    // Its meaning depends on the verdict: the field's digits when accepted, the good text before
    // the offending character for BadCharacter, otherwise empty.
    QTest::addColumn<QString>("digits");
    const auto ok = EntryVerdict::Accepted;
    QTest::newRow("1.5") << "1.5" << 2 << ok << "150";
    // A typed comma fixes the scale, so the fraction is padded: 100 and 5 become 100 and 50.
    // Without a comma the digits stay as typed.
    QTest::newRow("100,5") << "100,5" << 2 << ok << "10050";
    QTest::newRow("100,000: a zero dropped") << "100,000" << 2 << ok << "10000";
    QTest::newRow("100,005: a digit lost") << "100,005" << 2 << EntryVerdict::LostDigit << "";
    QTest::newRow("digits only") << "150" << 2 << ok << "150";
    // Seven characters pass because zeros in front don't count towards the five-digit limit; they
    // are still returned.
    QTest::newRow("zeros in front") << "0010000" << 2 << ok << "0010000";
    QTest::newRow("six digits") << "123456" << 2 << EntryVerdict::TooLong << "";
    // Padding counts towards the length: 1000 and 50 make six digits.
    QTest::newRow("too large with a comma") << "1000,5" << 2 << EntryVerdict::TooLong << "";
    QTest::newRow("comma first") << ",5" << 2 << ok << "50";
    QTest::newRow("comma last") << "7," << 2 << ok << "700";
    QTest::newRow("spaces") << " 1 2,5 " << 2 << ok << "1250";
    QTest::newRow("three places") << "1,5" << 3 << ok << "1500";
    QTest::newRow("whole, zeros after") << "12345,00" << 0 << ok << "12345";
    QTest::newRow("whole, a digit after") << "1,5" << 0 << EntryVerdict::LostDigit << "";
    // With no known position, separators are dropped without padding, and a second one is no
    // error.
    QTest::newRow("not known: skipped") << "1,25" << -1 << ok << "125";
    QTest::newRow("not known: points") << "1.2.3" << -1 << ok << "123";
    QTest::newRow("two separators") << "1,2,3" << 2 << EntryVerdict::BadCharacter << "1,2";
    QTest::newRow("a letter") << "1 2a4" << 2 << EntryVerdict::BadCharacter << "12";
    QTest::newRow("a letter after a comma") << "1,2x" << 2 << EntryVerdict::BadCharacter << "1,2";
    QTest::newRow("a sign") << "-5" << 2 << EntryVerdict::BadCharacter << "";
    QTest::newRow("empty") << "" << 2 << EntryVerdict::Empty << "";
    QTest::newRow("spaces only") << "   " << 2 << EntryVerdict::Empty << "";
    QTest::newRow("a comma alone") << "," << 2 << EntryVerdict::Empty << "";
    QTest::newRow("a comma alone, not known") << "," << -1 << EntryVerdict::Empty << "";
    QTest::newRow("zero") << "0" << 2 << ok << "0";
  }
  void entries() {
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(EntryVerdict, verdict);
    QFETCH(QString, digits);
    const ParamEntry entry = ReadParamEntry(
        typed.toStdString(), decimals < 0 ? std::nullopt : std::optional<int>(decimals));
    // The verdict is compared first, since a failed QCOMPARE leaves the function and the digits
    // mean little under the wrong verdict.
    QCOMPARE(int(entry.verdict), int(verdict));
    QCOMPARE(Q(entry.digits), digits);
  }

  void fieldNumbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("1,50") << "00150" << 2 << "1,50" << 1.5;
    QTest::newRow("0,05") << "00005" << 2 << "0,05" << 0.05;
    QTest::newRow("100,05") << "10005" << 2 << "100,05" << 100.05;
    QTest::newRow("zero") << "00000" << 2 << "0,00" << 0.0;
    // The last four digits, 0125, form the fraction and the remaining 0 stands before the comma.
    QTest::newRow("four places") << "00125" << 4 << "0,0125" << 0.0125;
    QTest::newRow("whole") << "00500" << 0 << "500" << 500.0;
    QTest::newRow("whole zero") << "00000" << 0 << "0" << 0.0;
  }
  void fieldNumbers() {
    QFETCH(QString, field);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(Q(FieldNumberText(field.toStdString(), decimals)), text);
    // QCOMPARE allows doubles a relative tolerance, so the zero rows match only an exact 0.
    QCOMPARE(FieldValue(field.toStdString(), decimals).value_or(-1.0), value);
  }

  void notAField() {
    QVERIFY(!FieldValue("1234", 2));
    // Five characters long, but a separator is not a digit.
    QVERIFY(!FieldValue("01.50", 2));
  }

  void shownValues_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");  // -1: none
    QTest::newRow("read") << "   10,000" << 10.0;
    QTest::newRow("start caption") << "1.50" << 1.5;
    QTest::newRow("committed") << "100,00" << 100.0;
    QTest::newRow("limit") << "500" << 500.0;
    // Two separators side by side give no number rather than a partial one.
    QTest::newRow("broken") << "01.,50" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
  }
  void shownValues() {
    QFETCH(QString, shown);
    QFETCH(double, value);
    QCOMPARE(ShownNumber(shown.toStdString()).value_or(-1.0), value);
  }

  // The question before zeroing names the count the panel shows, in "т" and "кг".
  void zeroingQuestions_data() {
    QTest::addColumn<bool>("total");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("question");
    QTest::newRow("total read") << true << "    12,345т"
                                << "Обнулить итог 12,345 т?";
    QTest::newRow("total at start") << true << "000"
                                    << "Обнулить итог 000 т?";
    QTest::newRow("weight read") << false << " 12,345кГ"
                                 << "Обнулить вес 12,345 кг?";
    QTest::newRow("weight at start") << false << "0.000"
                                     << "Обнулить вес 0,000 кг?";
    // Text without a number is left out, so the question never quotes the alarm word as a weight.
    QTest::newRow("weight shows no number") << false << "АВАРИЯ"
                                            << "Обнулить вес?";
    QTest::newRow("total empty") << true << ""
                                 << "Обнулить итог?";
  }
  void zeroingQuestions() {
    QFETCH(bool, total);
    QFETCH(QString, shown);
    QFETCH(QString, question);
    const std::string text = shown.toStdString();
    QCOMPARE(Q(total ? ZeroTotalQuestion(text) : ZeroWeightQuestion(text)), question);
  }
};

QTEST_APPLESS_MAIN(TestParamEntryText)
#include "tst_paramentrytext.moc"
