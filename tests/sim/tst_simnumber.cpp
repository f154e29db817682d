/*
 * Checks ZeroPaddedFixed, ParseNonNegative and FixedText, which must not take their decimal
 * separator from the process locale. initTestCase switches the locale once, ahead of the other
 * slots, so they all run under whatever it managed to set.
 */
#include <QtTest>
#include <clocale>

#include "SimNumber.h"

using namespace ormik::sim;

// The simulator's numbers read and write the same under a Russian locale, whose decimal
// separator is a comma, as under C.
class TestSimNumber : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // A failed setlocale changes nothing, so the locale that QCoreApplication took from the
    // environment stays in force and the rows still run.
    if (std::setlocale(LC_ALL, "ru_RU.UTF-8") == nullptr) {
      qInfo("ru_RU.UTF-8 is not installed; checking under the environment's locale");
    }
  }

  void zeroPadded_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QString>("text");
    QTest::newRow("dosing weight") << 37.88 << 7 << 3 << '.' << "037.880";
    QTest::newRow("stopped weight") << 37.88 << 7 << 3 << ',' << "037,880";
    QTest::newRow("sum") << 12.5 << 10 << 2 << ',' << "0000012,50";
    QTest::newRow("total, no decimals") << 12345.0 << 10 << 0 << ',' << "0000012345";
    // The sign counts towards the width and the zeros go after it: '-' and "01,500" make seven
    // characters.
    QTest::newRow("below zero") << -1.5 << 7 << 3 << ',' << "-01,500";
    // The width is a minimum: nine characters come out whole rather than losing digits to fit
    // seven.
    QTest::newRow("wider than the field") << 12345.678 << 7 << 3 << ',' << "12345,678";
  }
  void zeroPadded() {
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(char, separator);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ZeroPaddedFixed(value, width, decimals, separator)), text);
  }

  void parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "12.5" << true << 12.5;
    QTest::newRow("comma") << "12,5" << true << 12.5;
    QTest::newRow("whole") << "100" << true << 100.0;
    QTest::newRow("negative") << "-1" << false << 0.0;
    QTest::newRow("plus") << "+1" << false << 0.0;
    QTest::newRow("trailing text") << "12kg" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("infinite") << "inf" << false << 0.0;
  }
  void parse() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // No row expects -1, so a parse that reports success without storing its result fails the
    // comparison below.
    double parsed = -1.0;
    QCOMPARE(ParseNonNegative(text.toStdString(), parsed), ok);
    if (ok) QCOMPARE(parsed, value);
  }

  void statusLine() { QCOMPARE(QString::fromStdString(FixedText(1.5, 2)), QString("1.50")); }
};

QTEST_GUILESS_MAIN(TestSimNumber)
#include "tst_simnumber.moc"
