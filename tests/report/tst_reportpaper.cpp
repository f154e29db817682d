// The shift report on paper: its kilograms carry the places of the batches they sum up.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "PaperPrinter.h"
#include "ShiftReportPrinter.h"
#include "ShiftTimes.h"

using namespace ormik;

namespace {

using namespace ormik::test;

// Negative places leave the decimals field out, as opposed to storing -1. The dose is held twice:
// as text, which heads the line in the table, and as a number, against which the deviation is
// expected.
JournalRecord Batch(std::int64_t ms, double net, int places) {
  JournalRecord batch{0,
                      {ms, kMoscow},
                      "batch",
                      {{"net_kg", net}, {"dose", std::string("10,00")}, {"dose_kg", 10.0}},
                      {}};
  if (places >= 0) batch.Set("decimals", std::int64_t{places});
  return batch;
}

// The closing "-" makes pdftotext write to standard output instead of a file, and -layout keeps a
// table row's cells on one line. The tests look for the program first and skip without it.
QString PdfText(const QString& pdf) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  text.waitForFinished(30000);
  return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace

class TstReportPaper : public QObject {
  Q_OBJECT

 private slots:
  void kilogramsWithTheBatchesPlaces_data() {
    QTest::addColumn<QList<int>>("places");  // per batch; -1: a record without them
    // The line has to begin with a dose of five characters and a space, because the check of the
    // total line cuts off exactly six with mid(6).
    QTest::addColumn<QString>("doseLine");   // Доза, count, total, mean, min, max, deviation
    QTest::addColumn<QString>("totalLine");
    QTest::newRow("two places") << QList<int>{2, 2}
                                << "10,00 2 20,40 10,20 10,10 10,30 +0,20 (+2,00 %)"
                                << "Всего за период: 20,40 кг (0,020 т)";
    QTest::newRow("one place") << QList<int>{1, 1} << "10,00 2 20,4 10,2 10,1 10,3 +0,2 (+2,00 %)"
                               << "Всего за период: 20,4 кг (0,020 т)";
    QTest::newRow("three places") << QList<int>{3, 3}
                                  << "10,00 2 20,400 10,200 10,100 10,300 +0,200 (+2,00 %)"
                                  << "Всего за период: 20,400 кг (0,020 т)";
    QTest::newRow("older records")
        << QList<int>{-1, -1} << "10,00 2 20,400 10,200 10,100 10,300 +0,200 (+2,00 %)"
        << "Всего за период: 20,400 кг (0,020 т)";
    // One record without places is enough to bring the whole paper back to three, even though the
    // other has two. Tonnes keep three places in each row: 20.4 kg is 0.0204 t, printed as 0,020.
    QTest::newRow("an older record among them")
        << QList<int>{2, -1} << "10,00 2 20,400 10,200 10,100 10,300 +0,200 (+2,00 %)"
        << "Всего за период: 20,400 кг (0,020 т)";
  }
  void kilogramsWithTheBatchesPlaces() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      QSKIP("pdftotext (poppler-utils) is not installed");
    }
    QFETCH(QList<int>, places);
    QFETCH(QString, doseLine);
    QFETCH(QString, totalLine);
    // The sums behind the expected lines: 10.1 + 10.3 = 20.4, the mean is 10.2, and against the
    // dose of 10.0 that is +0.2 or +2.00 %. Only the number of places differs from row to row.
    const std::vector<JournalRecord> records = {Batch(kShiftStart + kMinute, 10.1, places[0]),
                                                Batch(kShiftStart + 2 * kMinute, 10.3, places[1])};
    const ShiftReport report = BuildShiftReport(records, kShiftStart, kShiftEnd, kShiftEnd);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("shift.pdf"));
    QString error;
    QVERIFY2(WriteShiftReportPdf(report,
                                 {QStringLiteral("ОРМИК"), QStringLiteral("15.12.2026"),
                                  QStringLiteral("15.12.2026 20:00")},
                                 pdf, &error),
             qPrintable(error));
    // Runs of spaces and line breaks become one space, so the expected lines need not know the
    // column widths.
    const QString flat = PdfText(pdf).simplified();
    QVERIFY2(flat.contains(doseLine), qPrintable(flat));
    // The total line: the same batches, without the Доза in front.
    QVERIFY2(flat.contains(QStringLiteral("Итого ") + doseLine.mid(6)), qPrintable(flat));
    QVERIFY2(flat.contains(totalLine), qPrintable(flat));
  }

  // What a paper prints of a hash or an id reads back from the PDF letter for letter: no
  // "ff" or "fi" set as one glyph, which would make a copied hash differ from the journal's.
  void hashesReadBackLetterForLetter() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      QSKIP("pdftotext (poppler-utils) is not installed");
    }
    // Not a true hex string: the letters i and l are put in so that "ffi" and "fl" occur next to
    // the plain "ff".
    const std::string hash = "78f3826d71b04cff8416bf8061ef928effi0fl5f94e5e16688f5f5dd2011ec";
    // Static, since the row is given the address of the columns and not the columns themselves.
    static const PaperColumns columns = {{0.15, false}, {0.85, false}};
    PaperLines paper;
    paper.title = "Талон";
    paper.Text("Хеш SHA-256 " + hash);
    paper.Add(PaperLine::Kind::Row, {"Хеш", hash}, &columns);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("hash.pdf"));
    QString error;
    QVERIFY2(WritePaperPdf(paper, pdf, &error), qPrintable(error));
    const QString text = PdfText(pdf);
    // Once from the text line and once from the table row. The text is not simplified here, so a
    // hash broken over two lines would not be counted either.
    QCOMPARE(text.count(QString::fromStdString(hash)), 2);
  }
};

// The PDF is drawn in this very process and fonts need a GUI application, so the guiless main
// would not do.
QTEST_MAIN(TstReportPaper)
#include "tst_reportpaper.moc"
