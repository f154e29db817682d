// The software's identity: what a program_start carries and when a start is a change of
// the software, the stamp that holds records until the sums are known, and the sums
// themselves against sha256sum.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "FileSha256.h"
#include "JournalKinds.h"
#include "SoftwareIdentity.h"
#include "SoftwareRecords.h"
#include "SoftwareStamp.h"

using namespace ormik;

namespace {

const std::string kA(64, 'a');
const std::string kB(64, 'b');
const std::string kC(64, 'c');

JournalRecord Start(std::vector<JournalField> fields) {
  JournalRecord r;
  r.kind = kind::kProgramStart;
  r.fields = std::move(fields);
  return r;
}

// An empty JournalValue stands for a file that was not found: the key stays in the record with a
// null value.
std::vector<JournalField> Sums(JournalValue program, JournalValue mqtt, JournalValue modbus) {
  return {{"sha256", program}, {"mqtt_sha256", mqtt}, {"modbus_sha256", modbus}};
}

// Keeps what the stamp passes on in order of arrival, so a test can tell held records from passed
// ones by the count.
struct Sink : JournalSink {
  std::vector<JournalRecord> records;
  void Append(JournalRecord r) override { records.push_back(std::move(r)); }
};

// The keys in stored order, so comparing them checks the place of each field and not just its
// presence.
QStringList Keys(const JournalRecord& r) {
  QStringList keys;
  for (const JournalField& f : r.fields) keys << QString::fromStdString(f.key);
  return keys;
}

// The tool prints the sum, spaces and the path; the part before the first space is the sum. The
// result is empty when the tool does not start or does not finish in 30 s.
QString Sha256sum(const QString& path) {
  QProcess run;
  run.start(QStringLiteral("sha256sum"), {path});
  if (!run.waitForFinished(30000)) return {};
  return QString::fromUtf8(run.readAllStandardOutput()).section(u' ', 0, 0);
}

// The Modbus module has a reason in place of a path and sum, so SumLines() leaves it out and
// Fields() gives null for it.
SoftwareIdentity Identity() {
  SoftwareIdentity s;
  s.version = "1.0.0";
  s.files = {
      {"sha256", "ormik-console", "/usr/bin/ormik-console", kA, "", true},
      {"mqtt_sha256", "libormik-mqtt.so", "/usr/lib/ormik-console/libormik-mqtt.so", kB, "", false},
      {"modbus_sha256", "libormik-modbus.so", "", "", "не найден", false}};
  return s;
}

}  // namespace

class TstSoftware : public QObject {
  Q_OBJECT

 private slots:
  // A start is a change of the software when its version or any file's sum differs from the
  // journal's last start, a module found or gone included; a last start without sums
  // (an older program) is never taken for the same software.
  void whatIsAChange_data() {
    // lastStart and now are indexes into the list of sums in whatIsAChange(): 0 is the program
    // with MQTT, 1 the program rebuilt, 2 Modbus added, 3 no sums at all.
    QTest::addColumn<int>("lastStart");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("now");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("text");
    QTest::newRow("the same") << 0 << "1.0.0" << 0 << false << "";
    // The version alone makes a change; with equal sums the text names no file.
    QTest::newRow("another version, the same files")
        << 0 << "1.1.0" << 0 << true << "ПО изменено: версия 1.0.0 → 1.1.0";
    QTest::newRow("the program rebuilt") << 0 << "1.0.0" << 1 << true
                                         << "ПО изменено: версия 1.0.0 → 1.0.0; программа "
                                            "aaaaaaaaaaaaaaaa… → cccccccccccccccc…";
    // A sum that was null before reads "нет", and a known one is cut to its first 16 characters.
    QTest::newRow("a module installed") << 0 << "1.0.0" << 2 << true
                                        << "ПО изменено: версия 1.0.0 → 1.0.0; модуль Modbus TCP "
                                           "нет → cccccccccccccccc…";
    // The version is the same, yet this is a change: nothing in the last start shows that the
    // files were the same.
    QTest::newRow("a start of an older program, no sums")
        << 3 << "1.0.0" << 0 << true
        << "ПО изменено: версия 1.0.0 → 1.0.0; программа нет → aaaaaaaaaaaaaaaa…; модуль MQTT "
           "нет → bbbbbbbbbbbbbbbb…";
  }
  void whatIsAChange() {
    QFETCH(int, lastStart);
    QFETCH(QString, version);
    QFETCH(int, now);
    QFETCH(bool, changed);
    QFETCH(QString, text);
    // The last entry has no sum fields, as an older program left it, unlike a null sum, whose key
    // is there.
    const std::vector<std::vector<JournalField>> sums = {
        Sums(kA, kB, {}), Sums(kC, kB, {}), Sums(kA, kB, kC), {}};
    // The last start is version 1.0.0 in each row. The port is there to show that fields other
    // than the version and the sums stay out of the change record.
    std::vector<JournalField> last{{"version", std::string("1.0.0")}, {"port", std::string("p")}};
    for (const JournalField& f : sums[std::size_t(lastStart)]) last.push_back(f);
    const auto fields =
        SoftwareChangeFields(Start(last), version.toStdString(), sums[std::size_t(now)]);
    QCOMPARE(fields.has_value(), changed);
    // The same software gives no fields, so there is no record to look at.
    if (!fields) return;
    JournalRecord record;
    record.kind = kind::kSoftwareChanged;
    record.fields = *fields;
    // Each file has its before and after pair even when unchanged or absent from both starts, as
    // plantdb is here, so the set of keys does not depend on the case.
    QCOMPARE(Keys(record),
             QStringList({"version_before", "version", "sha256_before", "sha256",
                          "mqtt_sha256_before", "mqtt_sha256", "modbus_sha256_before",
                          "modbus_sha256", "plantdb_sha256_before", "plantdb_sha256"}));
    QCOMPARE(QString::fromStdString(SoftwareChangeText(record)), text);
  }

  void identityTexts() {
    const SoftwareIdentity s = Identity();
    QCOMPARE(QString::fromStdString(s.Line()),
             QStringLiteral("ПО: 1.0.0, контрольная сумма aaaaaaaaaaaaaaaa"));
    // The layout of sha256sum, two spaces between sum and path, with a line only for files that
    // have a sum.
    QCOMPARE(QString::fromStdString(s.SumLines()),
             QString::fromStdString(kA + "  /usr/bin/ormik-console\n" + kB +
                                    "  /usr/lib/ormik-console/libormik-mqtt.so\n"));
    const std::vector<JournalField> fields = s.Fields();
    // Four fields from three files: the fourth is plantdb_sha256, for which Identity() has no
    // entry.
    QCOMPARE(int(fields.size()), 4);
    QCOMPARE(std::get<std::string>(fields[1].value), kB);
    QVERIFY(std::holds_alternative<std::monostate>(fields[2].value));  // not found: null
    QVERIFY(std::holds_alternative<std::monostate>(fields[3].value));  // not known: null
    QCOMPARE(QString::fromStdString(SoftwareLine("1.0.0", "")),
             QStringLiteral("ПО: 1.0.0, контрольная сумма не записана"));
  }

  // Held from Hold() until the sums are known, in order; each program_start gets them after
  // its journal; without a Hold() nothing waits.
  void theStampHoldsUntilTheSumsAreKnown() {
    // The stamp writes into the sink it is given, so the sink is declared first and outlives it.
    Sink sink;
    SoftwareStamp stamp(sink);
    JournalRecord link;
    link.kind = kind::kLink;
    stamp.Append(link);
    QCOMPARE(int(sink.records.size()), 1);  // not holding
    stamp.Hold();
    // The user field comes after journal to show that the sums go in between and not at the end.
    stamp.Append(Start({{"version", std::string("1.0.0")},
                        {"port", std::string("p")},
                        {"journal", std::string("j")},
                        {"user", std::string("u")}}));
    stamp.Append(link);
    QCOMPARE(int(sink.records.size()), 1);
    stamp.Known(Identity());
    // Known() passes on both held records, the start before the link, behind the one that was
    // never held.
    QCOMPARE(int(sink.records.size()), 3);
    QCOMPARE(Keys(sink.records[1]),
             QStringList({"version", "port", "journal", "sha256", "mqtt_sha256", "modbus_sha256",
                          "plantdb_sha256", "user"}));
    QCOMPARE(sink.records[1].Text("sha256"), kA);
    QCOMPARE(QString::fromStdString(sink.records[2].kind), QStringLiteral("link"));
    // A later start (a port switch) is stamped as it passes.
    stamp.Append(Start({{"journal", std::string("j2")}}));
    QCOMPARE(sink.records.back().Text("mqtt_sha256"), kB);
  }

  void releasedWithoutSums() {
    Sink sink;
    SoftwareStamp stamp(sink);
    stamp.Hold();
    stamp.Append(Start({{"journal", std::string("j")}}));
    stamp.Release();
    QCOMPARE(int(sink.records.size()), 1);
    // Released without an identity, the start has no sum key at all, which differs from the null
    // of a file not found.
    QVERIFY(!sink.records[0].Find("sha256"));
  }

  void heldAtMostABound() {
    Sink sink;
    SoftwareStamp stamp(sink);
    stamp.Hold();
    // Five more than the stamp holds. Each one over the bound pushes the oldest out to the sink,
    // so records 0 to 4 arrive early and none is dropped.
    for (std::size_t n = 0; n < SoftwareStamp::kMaxHeld + 5; ++n) {
      JournalRecord r;
      r.kind = kind::kLink;
      // Numbered so that the order can be checked on both sides of Release().
      r.seq = std::int64_t(n);
      stamp.Append(r);
    }
    QCOMPARE(int(sink.records.size()), 5);  // the oldest, in order
    QCOMPARE(sink.records[4].seq, std::int64_t{4});
    stamp.Release();
    QCOMPARE(sink.records.size(), SoftwareStamp::kMaxHeld + 5);
    QCOMPARE(sink.records.back().seq, std::int64_t(SoftwareStamp::kMaxHeld + 4));
  }

  // The sums of the built files as sha256sum gives them; a file not there says why.
  void sumsAgreeWithSha256sum() {
    QTemporaryDir dir;
    const QString small = dir.filePath("small");
    QFile file(small);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'x'));
    // Closed before hashing, as bytes still in the buffer would be missing from what FileSha256()
    // and sha256sum read.
    file.close();
    for (const QString& path :
         {small, QStringLiteral(ORMIK_MQTT_MODULE_PATH), QStringLiteral(ORMIK_MODBUS_MODULE_PATH),
          QStringLiteral(ORMIK_CONSOLE_PATH)}) {
      const QString expected = Sha256sum(path);
      // Checked first because FileSha256() also gives an empty text on failure: two failures would
      // otherwise compare as equal.
      QCOMPARE(expected.size(), 64);
      QCOMPARE(QString::fromStdString(FileSha256(path)), expected);
    }
    QString error;
    QVERIFY(FileSha256(dir.filePath("none"), &error).empty());
    QVERIFY2(error.startsWith(QStringLiteral("не читается")), qPrintable(error));
    QString shown;
    // The path to read and the path to show may differ in form, but both have to lead to the same
    // bytes.
    const QString self = ExecutableToHash(&shown);
    QCOMPARE(QString::fromStdString(FileSha256(self)), Sha256sum(shown));
  }
};

// A core application without a GUI is enough for the files and the sha256sum process used here.
QTEST_GUILESS_MAIN(TstSoftware)
#include "tst_software.moc"
