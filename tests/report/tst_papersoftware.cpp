// What a paper says of the software that made its records and of the event counter.
#include <QtTest>

#include "JournalKinds.h"
#include "PaperSoftware.h"

using namespace ormik;

namespace {

// An empty sum leaves the sha256 field out altogether rather than storing an empty one, which is
// how a start without a recorded checksum is made.
JournalRecord Start(const char* version, const std::string& sum, std::int64_t atMs) {
  JournalRecord r;
  r.kind = kind::kProgramStart;
  // The second value is the offset from UTC in seconds, 3 * 3600 = 10800, and the paper's times
  // are expected in that local time.
  r.at = {atMs, 3 * 3600};
  r.fields = {{"version", std::string(version)}, {"port", std::string("/dev/ttyUSB0")}};
  if (!sum.empty()) r.fields.push_back({"sha256", sum});
  return r;
}

constexpr std::int64_t k0800 = 1797310800000;  // 15.12.2026 08:00 at +03:00
// Sixteen distinct digits and 48 of filler make the 64 hex digits of a SHA-256. The expected lines
// end after the first 16, so a sum printed in full would fail the comparison.
const std::string kSumA = "3f2a5b6c7d8e9f01" + std::string(48, '1');
const std::string kSumB = "9b1c2d3e4f506172" + std::string(48, '2');

}  // namespace

class TstPaperSoftware : public QObject {
  Q_OBJECT

 private slots:
  void lines_data() {
    QTest::addColumn<int>("starts");  // of the ones below, from the first
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one start") << 1
                               << QStringList{"ПО: 1.0.0, контрольная сумма 3f2a5b6c7d8e9f01",
                                              "Счётчик событий: 7"};
    QTest::newRow("the same software started again")
        << 2 << QStringList{"ПО: 1.0.0, контрольная сумма 3f2a5b6c7d8e9f01", "Счётчик событий: 7"};
    // The third start is four hours after 08:00, hence 12:00:00. Only the changed software carries
    // a "с" time; the first line has none.
    QTest::newRow("a change within")
        << 3
        << QStringList{"ПО: 1.0.0, контрольная сумма 3f2a5b6c7d8e9f01",
                       "ПО: 1.1.0, контрольная сумма 9b1c2d3e4f506172, с 15.12.2026 12:00:00",
                       "Счётчик событий: 7"};
    QTest::newRow("no start at all") << 0 << QStringList{"Счётчик событий: 7"};
  }
  void lines() {
    QFETCH(int, starts);
    QFETCH(QStringList, lines);
    const std::vector<JournalRecord> all = {Start("1.0.0", kSumA, k0800),
                                            Start("1.0.0", kSumA, k0800 + 3600000),
                                            Start("1.1.0", kSumB, k0800 + 4 * 3600000)};
    // Takes the first starts records, so 0 gives an empty vector and the value may not exceed the
    // three above.
    const PaperSoftware software =
        SoftwareOfStarts(std::vector<JournalRecord>(all.begin(), all.begin() + starts), 7);
    QStringList said;
    for (const std::string& line : SoftwareLines(software)) said << QString::fromStdString(line);
    QCOMPARE(said, lines);
  }

  // Without a counter its line is left out, not printed as zero, while a missing checksum is said
  // in words.
  void anOlderStartAndNoCounter() {
    const PaperSoftware software = SoftwareOfStarts({Start("0.9", "", k0800)}, std::nullopt);
    QCOMPARE(SoftwareLines(software),
             std::vector<std::string>{"ПО: 0.9, контрольная сумма не записана"});
  }
};

QTEST_GUILESS_MAIN(TstPaperSoftware)
#include "tst_papersoftware.moc"
