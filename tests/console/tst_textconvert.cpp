/*
 * Checks conversions between numbers and text with a decimal comma: text to double, text to 32-bit
 * integer, double to padded text, and the digits after the comma. Apart from the rounding case,
 * each test is a pair: the slot ending in _data fills a table, and QtTest runs its partner once
 * per row. Both parsers report bad text by throwing ConvertError, whose message must quote that
 * text.
 */
#include <QtTest>

#include "DecimalText.h"
#include "ScriptedController.h"

using namespace ormik;
using ormik::testkit::Q;

class TestTextConvert : public QObject {
  Q_OBJECT

 private slots:
  // Digits may be missing on one side of the comma but not on both: ",50" is 0.5 and "12," is 12,
  // while a comma alone is rejected.
  void realAccepted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << "12,345" << 12.345;
    QTest::newRow("whole") << "500" << 500.0;
    QTest::newRow("leading comma") << ",50" << 0.5;
    QTest::newRow("trailing comma") << "12," << 12.0;
    QTest::newRow("minus") << "-1,234" << -1.234;
    QTest::newRow("spaces around") << "  1,5 " << 1.5;
    QTest::newRow("exponent") << "1,5E3" << 1500.0;
    QTest::newRow("zero") << "0" << 0.0;
  }
  void realAccepted() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(StrToFloat(text.toStdString()), value);
  }

  void realRejected_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("two separators") << "1,2,3";
    QTest::newRow("point") << "1.5";
    QTest::newRow("comma alone") << ",";
    QTest::newRow("letters") << "12a";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("bare exponent") << "1E";
  }
  void realRejected() {
    QFETCH(QString, text);
    try {
      StrToFloat(text.toStdString());
      QFAIL("converted");
    } catch (const ConvertError& error) {
      QVERIFY2(QString::fromUtf8(error.what()).contains("'" + text + "'"), error.what());
    }
  }

  // The sum's growth rule compares doubles, so the text must round to the nearest double.
  void realIsCorrectlyRounded() {
    // Neighbouring doubles near 123 lie about 1.4e-14 apart. QCOMPARE allows a relative error of
    // about 1e-12, which would hide one such step in 123.46 itself; against a difference of 0.01
    // the step is about 1.4e-12 and shows.
    QCOMPARE(StrToFloat("123,46") - StrToFloat("123,45"), 123.46 - 123.45);
    QCOMPARE(StrToFloat("100,01"), 100.01);
  }

  void integer_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12345" << true << 12345;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("above largest") << "2147483648" << false << 0;
    QTest::newRow("ten digits") << "9999999999" << false << 0;
    // 2147483648 does not fit a 32-bit int, so the smallest value is built by a subtraction that
    // stays within int.
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("below smallest") << "-2147483649" << false << 0;
    QTest::newRow("many leading zeros") << "000000000000500" << true << 500;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("comma") << "001,5" << false << 0;
    QTest::newRow("letter") << "12a" << false << 0;
  }
  void integer() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    try {
      const auto converted = StrToInt(text.toStdString());
      // Rows with ok false hold 0 only as filler: should such a text convert, this check ends the
      // slot before the values are compared.
      QVERIFY2(ok, "converted a text that is no 32-bit integer");
      QCOMPARE(converted, value);
    } catch (const ConvertError& error) {
      QVERIFY2(!ok, error.what());
      QVERIFY(QString::fromUtf8(error.what()).contains("'" + text + "'"));
    }
  }

  void fixed_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("weight") << 12.345 << 8 << 3 << "  12,345";
    QTest::newRow("negative") << -1.234 << 8 << 3 << "  -1,234";
    // The width is a minimum: this text takes 11 characters in a field of 8 and is written whole.
    QTest::newRow("wider than field") << 1234567.891 << 8 << 3 << "1234567,891";
    QTest::newRow("sum") << 0.0 << 8 << 2 << "    0,00";
    QTest::newRow("total") << 12.345 << 10 << 3 << "    12,345";
    QTest::newRow("rounds") << 2.675 << 8 << 2 << "    2,67";  // 2.675 is below the half
  }
  void fixed() {
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Q(FormatFixed(value, width, decimals)), text);
  }

  // Digits count as written, trailing zeros included, so "100,00" has two places.
  void placesAfterComma_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::newRow("three") << "12,345" << 3;
    QTest::newRow("two") << "100,00" << 2;
    QTest::newRow("one") << "-0,5" << 1;
    QTest::newRow("comma last") << "12," << 0;
    QTest::newRow("whole") << "1234" << 0;
    QTest::newRow("zero") << "0" << 0;
  }
  void placesAfterComma() {
    QFETCH(QString, text);
    QFETCH(int, places);
    QCOMPARE(PlacesAfterComma(text.toStdString()), places);
  }
};

QTEST_APPLESS_MAIN(TestTextConvert)
#include "tst_textconvert.moc"
