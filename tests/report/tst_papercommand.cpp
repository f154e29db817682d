// ormik-console --ticket and --report-order as the shift master runs them: arguments, exit
// status, and the PDFs of an order kept in a fixture journal read back as text.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "JournalReader.h"
#include "OrderJournalFixture.h"
#include "ProgramRun.h"

using namespace ormik;
using namespace ormik::test;

// Runs the console program as a separate process against one journal written at the start, then
// judges it by exit status, error text and the PDF it leaves. The journal and the record numbers
// taken from it are shared by the tests, which do not change them, so the tests do not depend on
// each other's order. PDFs are turned back into text with pdftotext; where that tool is missing,
// the two content tests stop after the header check and report a skip. The remaining tests cover
// refusals: exit 1 for a paper that cannot be made, exit 2 for bad arguments.
class TstPaperCommand : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Set in initTestCase and only read afterwards. Run does not add this path, so a test that needs
  // the fixture journal passes --journal itself.
  QString journal_;
  std::int64_t overSeq_ = 0;   // the order's second batch, over its tolerance
  std::int64_t startSeq_ = 0;  // its order_start: no batch
  std::int64_t endSeq_ = 0;

  // The child gets a home directory inside dir_, so what it keeps there goes away with the
  // temporary directory.
  ProgramRun Run(const QStringList& args) {
    return RunHeadless(QStringLiteral(ORMIK_CONSOLE_PATH), args,
                       dir_.filePath(QStringLiteral("home")));
  }

  static bool HasPdfToText() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
  }

  // The PDF's text with one space between words; checked to be a PDF first.
  static QString PdfText(const QString& pdf) {
    // An empty result means the file could not be opened or does not start with the PDF signature.
    // Callers test for that before they ask for pdftotext, so a missing PDF fails even on a
    // machine without the tool.
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly) || !file.read(5).startsWith("%PDF-")) return {};
    // A non-empty placeholder: the header was right but the text cannot be read. Callers must skip
    // before comparing words with it.
    if (!HasPdfToText()) return QStringLiteral("%PDF");
    QProcess text;
    // -layout keeps the cells of a table row on one line, which the row checks of the order report
    // rely on; the last "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    // simplified() folds line breaks and column padding into single spaces, so the expected
    // phrases can be written as "Лот L-5" whatever the gap on the page.
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // The file name carries ttyUSB0, which the ticket is expected to show in its "Весы" line
    // although the command is given no port.
    journal_ = dir_.filePath(QStringLiteral("journal-ttyUSB0.sqlite"));
    OrderJournal kept;
    QVERIFY(WriteOrderJournal(journal_, kept));
    startSeq_ = kept.startSeq;
    overSeq_ = kept.overSeq;
    endSeq_ = kept.endSeq;
    // Pins the fixture's layout: with a start at 10, the second batch is 14 and the end 16. A
    // failure here stops the whole run, since Qt Test runs no test function after a failed
    // initTestCase.
    QVERIFY(overSeq_ == startSeq_ + 4 && endSeq_ == overSeq_ + 2);
  }

  void aBatchsTicket() {
    const QString pdf = dir_.filePath(QStringLiteral("ticket.pdf"));
    const auto console =
        Run({"--ticket", QString::number(overSeq_), "--pdf", pdf, "--journal", journal_});
    QCOMPARE(console.exitCode, 0);
    const QString text = PdfText(pdf);
    QVERIFY2(!text.isEmpty(), "not a PDF");
    if (!HasPdfToText())
      QSKIP("pdftotext (poppler-utils) is not installed: only the header checked");
    // The ticket prints the record number as stream:seq. The stream id is read from the journal
    // itself, and checked before it is dereferenced below.
    JournalReader reader(journal_);
    QVERIFY(reader.open());
    const auto stream = reader.streamId();
    QVERIFY(stream && !stream->empty());
    // The verdict follows from the numbers: 12,100 against a dose of 12,00 is 0,100 over, beyond
    // the tolerance of 0,05, hence "перевес".
    for (const QString& words :
         {QStringLiteral("Талон партии"), QStringLiteral("Весы: ОРМИК, ttyUSB0"),
          QStringLiteral("Заказ З-17"), QStringLiteral("Продукт Смесь А"),
          QStringLiteral("Лот L-5"), QStringLiteral("Номер в заказе 2 из 3"),
          QStringLiteral("Время 15.12.2026 21:04:00"), QStringLiteral("Нетто 12,100 кг"),
          QStringLiteral("Доза 12,00 кг"), QStringLiteral("Допуск ± 0,05 кг"),
          QStringLiteral("Вердикт перевес"),
          QStringLiteral("Номер записи %1:%2").arg(QString::fromStdString(*stream)).arg(overSeq_),
          QStringLiteral("Хеш SHA-256"), QStringLiteral("Оператор:")}) {
      QVERIFY2(text.contains(words), qPrintable(words + QStringLiteral("\n") + text));
    }
    // The software of the fixture's start (an older program's: no sums), and the event
    // counter after the one Доза written before.
    for (const QString& words : {QStringLiteral("ПО: 1.0, контрольная сумма не записана"),
                                 QStringLiteral("Счётчик событий: 1")}) {
      QVERIFY2(text.contains(words), qPrintable(words + QStringLiteral("\n") + text));
    }
  }

  void anOrdersReport() {
    const QString pdf = dir_.filePath(QStringLiteral("order.pdf"));
    const auto console = Run({"--report-order", "З-17", "--pdf", pdf, "--journal", journal_});
    QCOMPARE(console.exitCode, 0);
    const QString text = PdfText(pdf);
    QVERIFY2(!text.isEmpty(), "not a PDF");
    if (!HasPdfToText())
      QSKIP("pdftotext (poppler-utils) is not installed: only the header checked");
    // The figures agree with each other: 12,020 + 12,100 + 11,990 = 36,110; the deviations +0,020
    // and -0,010 are within 0,05 and +0,100 is not, which gives two batches in tolerance and one
    // over. The alarm from 21:02 to 21:03 lasts 0:01:00.
    for (const QString& words :
         {QStringLiteral("Отчёт по заказу"), QStringLiteral("Заказ: З-17"),
          QStringLiteral("Заказчик: ООО «Ромашка»"),
          QStringLiteral("Доза: 12,00 кг, допуск ± 0,05 кг"), QStringLiteral("План: 3 партии"),
          QStringLiteral("Начат: 15.12.2026 21:00:00, Иванов Пётр (ivanov)"),
          QStringLiteral("Петров Иван (petrov) — выполнен"),
          QStringLiteral("1 из 3 15.12.2026 21:01:00 12,020 в допуске"),
          QStringLiteral("2 из 3 15.12.2026 21:04:00 12,100 перевес"),
          QStringLiteral("3 из 3 15.12.2026 21:05:00 11,990 в допуске"),
          QStringLiteral("Итого 3 партии 36,110"),
          QStringLiteral("В допуске: 2; вне допуска: 1 (недовес 0, перевес 1)"),
          QStringLiteral("2 из 3 15.12.2026 21:04:00 12,100 +0,100 перевес"),
          QStringLiteral("15.12.2026 21:02:00 15.12.2026 21:03:00 3 Авария 3 0:01:00"),
          QStringLiteral("Последняя запись журнала по заказу: №%1").arg(endSeq_),
          QStringLiteral("Цепочка записей журнала проверена при составлении: цела"),
          QStringLiteral("Оператор:"), QStringLiteral("Проверил:"),
          QStringLiteral("Не является документом для коммерческого учёта")}) {
      // On failure the text is printed from "Итоги" on to keep the message short; without that
      // word indexOf gives -1 and mid returns the whole text.
      QVERIFY2(text.contains(words), qPrintable(words + QStringLiteral("\n") +
                                                text.mid(text.indexOf(QStringLiteral("Итоги")))));
    }
    // The software of the fixture's start (an older program's: no sums), and the event
    // counter after the one Доза written before.
    for (const QString& words : {QStringLiteral("ПО: 1.0, контрольная сумма не записана"),
                                 QStringLiteral("Счётчик событий: 1")}) {
      QVERIFY2(text.contains(words), qPrintable(words + QStringLiteral("\n") + text));
    }
    // The day shift's alarms, long before the order, are not its.
    QVERIFY(!text.contains(QStringLiteral("ОШИБКА при ПРИЕМЕ")));
  }

  // What cannot be made is said in Russian, exits with 1 and leaves no file.
  void whatCannotBeMade_data() {
    // START and NONE in the arguments are placeholders that the test replaces with the order_start
    // number and the path of a journal that does not exist.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("not a batch") << QStringList{"--ticket", "START"}
                                 << "— не партия, а «Заказ начат»";
    QTest::newRow("no such record")
        << QStringList{"--ticket", "999999"} << "записи №999999 в журнале нет";
    QTest::newRow("no such order")
        << QStringList{"--report-order", "З-99"} << "заказа «З-99» в журнале нет";
    QTest::newRow("no journal") << QStringList{"--ticket", "1", "--journal", "NONE"} << "";
    QTest::newRow("no journal for the order")
        << QStringList{"--report-order", "З-17", "--journal", "NONE"} << "";
  }
  void whatCannotBeMade() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const QString pdf = dir_.filePath(QStringLiteral("none.pdf"));
    args.replaceInStrings(QStringLiteral("START"), QString::number(startSeq_));
    args.replaceInStrings(QStringLiteral("NONE"), dir_.filePath(QStringLiteral("none.sqlite")));
    // Rows that name their own journal keep it; the others are run on the fixture, so their
    // refusal comes from the record or order asked for.
    if (!args.contains(QStringLiteral("--journal"))) args << "--journal" << journal_;
    const auto console = Run(args + QStringList{"--pdf", pdf});
    QCOMPARE(console.exitCode, 1);
    QVERIFY2(console.errText().contains(QStringLiteral("ormik-console: ")),
             qPrintable(console.errText()));
    QVERIFY2(console.errText().contains(says), qPrintable(console.errText()));
    // The rows share one file name, so a PDF left behind by one would also fail the rows after it.
    QVERIFY(!QFile::exists(pdf));
  }

  // A usage error exits with 2 before anything is read.
  void aBadSeqIsAUsageError() {
    // The PDF path is well formed, so the complaint has to be about the number.
    const auto console = Run({"--ticket", "abc", "--pdf", dir_.filePath("x.pdf")});
    QCOMPARE(console.exitCode, 2);
    QVERIFY2(console.errText().contains(QStringLiteral("--ticket принимает номер записи журнала")),
             qPrintable(console.errText()));
  }
};

// No GUI application is needed in this process: the printing happens in the child.
QTEST_GUILESS_MAIN(TstPaperCommand)
#include "tst_papercommand.moc"
