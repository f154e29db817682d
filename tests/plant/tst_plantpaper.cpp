// The plant report on A4: a plant's year in its tables without a word wider than its
// column, and the journals' hashes read back from the PDF as printed.
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "PaperPrinter.h"
#include "PlantReportFiles.h"
#include "PlantReportLines.h"

using namespace ormik;

namespace {

constexpr std::int64_t kFromMs = 1767214800000;  // 01.01.2026 Moscow
constexpr std::int64_t kToMs = kFromMs + 365LL * 86400000;

// A plant's busiest year: 20 scales, each a batch a minute around the clock (525 600 of
// about 12 kg), five products and those outside orders, long alarms, three operators, a
// journal each.
PlantReport AYear() {
  PlantReportInput input;
  input.fromMs = kFromMs;
  input.toMs = kToMs;
  input.nowMs = kToMs;
  const char* products[] = {"Цемент М500", "Смесь М200", "Песок строительный", "Щебень 5-20",
                            "Известь гашёная"};
  for (int s = 0; s < 20; ++s) {
    const std::string scale =
        "line" + std::to_string(s / 4 + 1) + "-scale" + std::to_string(s % 4 + 1);
    input.scales.push_back(scale);
    for (const char* product : products) {
      for (const char* verdictName : {"in", "under", "over"}) {
        input.batches.push_back(
            {scale, product, verdictName, false, false, 2, 32850, 394198.65, 11.92, 12.08});
      }
      input.batches.push_back({scale, product, "", true, false, 2, 73, 875.22, 4.0, 30.0});
    }
    input.batches.push_back({scale, "", "", false, false, 2, 32850, 394198.65, 11.92, 12.08});
    input.alarms[scale] = {AlarmGroup{1, "Не закрыта ВЫПУСКНАЯ заслонка.", 272, 1426748.0, 1},
                           AlarmGroup{8, "ОШИБКА при ПРИЕМЕ", 262, 16597.0, 0}};
    for (const char* who : {"ivanov", "petrova", "sidorov"}) {
      input.operators.push_back({scale, who, "Константинопольская Анна Ивановна", kFromMs});
    }
    ChainHead head{scale,
                   "5f0c2e9a0000001141b7c3d800020ddf",
                   "PC-CEH-18",
                   "/dev/ttyUSB0",
                   100010,
                   "ff0f3c389ef5df1673443232d7b80c1c12e537b143a33c27dc46deadbd0ca1ffb4",
                   {kToMs - 4 * 3600000, 3 * 3600},
                   ""};
    input.heads.push_back(head);
  }
  input.heads.back().problem =
      "передача журнала остановлена: расхождение журнала с базой завода, запись №17";
  return BuildPlantReport(input);
}

}  // namespace

class TstPlantPaper : public QObject {
  Q_OBJECT

 private slots:
  void aYearFitsItsColumns() {
    const PlantReport report = AYear();
    QCOMPARE(report.scales[0].batches.count, std::int64_t{525600});
    QVERIFY(report.total.totalKg > 100e6);
    const PaperLines paper =
        PlantReportLines(report, {"01.01.2026 — 31.12.2026", "01.01.2027 08:00"});
    const QStringList overflows = PaperOverflows(paper);
    QVERIFY2(overflows.isEmpty(), qPrintable(overflows.join(QStringLiteral(" | "))));
  }

  void theHashesReadBackAsPrinted() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      QSKIP("pdftotext is not installed (Debian package poppler-utils)");
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("plant.pdf"));
    QString error;
    QVERIFY2(
        WritePlantReportPdf(AYear(), {"01.01.2026 — 31.12.2026", "01.01.2027 08:00"}, pdf, &error),
        qPrintable(error));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    // The words as a person reads them, whatever line the page put them on.
    const QString read = QString::fromUtf8(text.readAllStandardOutput())
                             .replace(QLatin1Char('\n'), QLatin1Char(' '));
    QVERIFY(read.contains(
        QStringLiteral("ff0f3c389ef5df1673443232d7b80c1c12e537b143a33c27dc46deadbd0ca1ffb4")));
    QVERIFY(read.contains(QStringLiteral("Сводный отчёт по весам завода")));
    QVERIFY(read.contains(QStringLiteral("расхождение журнала с базой завода, запись №17")));
  }
};

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);  // the PDF's fonts
  TstPlantPaper test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_plantpaper.moc"
