// The programs' command lines: an option's lines in the usage (a column for the options,
// a long option alone on its line, the description's further lines under its first), and
// the parser's complaints in Russian.
#include <QTest>

#include "OptionTable.h"

using namespace ormik;

// Each expected usage line is an indent of two spaces, the label padded to the width, then the
// description, which therefore starts after width + 2 characters.
class TstOptionTable : public QObject {
  Q_OBJECT

 private slots:
  void optionLinesKeepTheColumn_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short: on one line") << "--port DEVICE"
                                        << "порт" << 18 << "  --port DEVICE     порт\n";
    // The label has 17 characters, so padding to 18 leaves the single space that still separates
    // it from the description.
    QTest::newRow("one short of the column") << "--scale-name NAME"
                                             << "имя" << 18 << "  --scale-name NAME имя\n";
    // At 18 characters the label leaves no space before the description, which moves to the next
    // line behind 2 + 18 = 20 spaces.
    QTest::newRow("as wide as the column: alone on its line")
        << "--modbus-clients N"
        << "сколько" << 18 << "  --modbus-clients N\n                    сколько\n";
    // A line break inside the description must bring the same 20 spaces, or the second line would
    // start at the left edge.
    QTest::newRow("further lines under the first")
        << "--out FILE"
        << "куда\nи как" << 18 << "  --out FILE        куда\n                    и как\n";
    QTest::newRow("another width") << "--link PATH"
                                   << "ссылка" << 19 << "  --link PATH        ссылка\n";
  }

  void optionLinesKeepTheColumn() {
    QFETCH(QString, label);
    QFETCH(QString, description);
    QFETCH(int, width);
    QFETCH(QString, expected);
    // Both conversions go through UTF-8, so the Cyrillic text is compared unchanged.
    QCOMPARE(
        QString::fromStdString(OptionHelp(label.toStdString(), description.toStdString(), width)),
        expected);
  }

  void complaintsAreRussian_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    // An empty expected error marks the row that must parse; its values are checked as well.
    QTest::newRow("fine") << QStringList{"--port", "x", "-h"} << QString();
    QTest::newRow("unknown long") << QStringList{"--colour"} << "неизвестный параметр --colour";
    QTest::newRow("unknown short") << QStringList{"-q"} << "неизвестный параметр -q";
    QTest::newRow("no value") << QStringList{"--port"} << "у параметра --port нет значения";
    QTest::newRow("a switch with a value")
        << QStringList{"--help=yes"} << "параметр --help не принимает значения";
  }

  void complaintsAreRussian() {
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    // Holds the options alone, with no program name in front.
    std::vector<std::string> arguments;
    for (const QString& a : args) arguments.push_back(a.toStdString());
    QCommandLineParser parser;
    // The second string names the option's value; left empty, as for help, it makes the option a
    // switch, so `--help=yes` is refused.
    const auto complaint = ParseOptions(parser, {{"port", "DEVICE"}, {"help", ""}}, arguments);
    QCOMPARE(complaint ? QString::fromStdString(*complaint) : QString(), error);
    if (error.isEmpty()) {
      QCOMPARE(parser.value(QStringLiteral("port")), QStringLiteral("x"));
      QVERIFY(parser.isSet(QStringLiteral("help")));  // -h is --help
    }
  }
};

QTEST_APPLESS_MAIN(TstOptionTable)

#include "tst_optiontable.moc"
