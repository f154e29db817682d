// The program's software identity and event counter over restarts, offscreen on a
// pseudo-terminal: a journal of an older program gets a software_changed record with the
// next count, each start carries the sums of the program and its modules, a Доза written
// counts on, a second start of the same software records no change, and О программе (F1)
// says the version, the sums and the counter.
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "AboutDialog.h"
#include "BevelPanel.h"
#include "ConsoleApplication.h"
#include "ConsoleTicks.h"
#include "FileSha256.h"
#include "JournalReader.h"
#include "JournalStore.h"
#include "OlderJournal.h"
#include "PeerProgram.h"
#include "StoredJournal.h"

using ormik::e2e::ScriptedPeer;
using ormik::test::ReadJournal;
using ormik::test::StoredRecord;

namespace {

ormik::RoleGrant Master() {
  ormik::RolesFileVerdict file;
  file.state = ormik::RolesFileVerdict::State::Taken;
  return ormik::RoleGrant::Of(file, {1000, {"ormik-masters"}});
}

QString Sum(const QString& path) {
  return QString::fromStdString(ormik::FileSha256(path));
}

std::vector<StoredRecord> OfKind(const std::vector<StoredRecord>& records, const char* kind) {
  std::vector<StoredRecord> out;
  for (const StoredRecord& r : records) {
    if (r.kind == QLatin1String(kind)) out.push_back(r);
  }
  return out;
}

}  // namespace

class TstSoftwareProgram : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<ScriptedPeer> peer_;

  // A journal an older program kept: a start without sums, a Доза written, the total
  // zeroed, no counter anywhere.
  static bool OlderJournal(const QString& path) {
    return ormik::test::OlderJournal(
        path, {"1, 1765774805100, 10800, 'program_start', '{\"version\":\"0.9.0\"}'",
               "2, 1765774806100, 10800, 'param_write', '{\"param\":\"dose\"}'",
               "3, 1765774807100, 10800, 'command', '{\"command\":\"zero_total\"}'",
               "4, 1765774808100, 10800, 'program_stop', '{}'"});
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    ormik::e2e::UseOwnSettings(dir_);
  }
  void init() {
    QString error;
    peer_ = ormik::e2e::ControllerOnPty(&error);
    if (!peer_) QSKIP(qPrintable("no pseudo-terminal here: " + error));
  }
  void cleanup() { peer_.reset(); }

  void aChangeOfSoftwareIsRecordedOnceAndCounted() {
    const QString journal = dir_.filePath(QStringLiteral("journal.sqlite"));
    QVERIFY(OlderJournal(journal));
    const ormik::ConsoleOptions options = ormik::e2e::OnPeer(*peer_, journal);
    QString self;
    ormik::ExecutableToHash(&self);
    const QString line = QStringLiteral("ПО: %1, контрольная сумма %2")
                             .arg(QStringLiteral(ORMIK_VERSION), Sum(self).left(16));
    {
      ormik::ConsoleApplication program(options, Master());
      program.Show();
      QTRY_VERIFY_WITH_TIMEOUT(!OfKind(ReadJournal(journal), "software_changed").empty(), 10000);
      // О программе: the version, the sums, the counter as the journal has it.
      program.window().activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&program.window()));
      QTest::keyClick(&program.window(), Qt::Key_F1);
      ormik::AboutDialog* about = nullptr;
      QTRY_VERIFY((about = program.window().findChild<ormik::AboutDialog*>()));
      QTRY_VERIFY2(about->text().contains(QStringLiteral("Счётчик событий: 3")),
                   qPrintable(about->text()));
      QVERIFY2(about->text().contains(line), qPrintable(about->text()));
      QVERIFY(about->text().contains(QStringLiteral("SHA-256 ") + Sum(self)));
      QVERIFY(about->text().contains(QStringLiteral("модуль MQTT, не загружен): SHA-256 ") +
                                     Sum(QStringLiteral(ORMIK_MQTT_MODULE_PATH))));
      QVERIFY(about->text().contains(QStringLiteral("права: Оператор, Мастер")));
      about->close();
      // A Доза written counts on.
      QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 8, 5000);
      QTest::mouseClick(program.window().findChild<ormik::BevelPanel*>(
                            QStringLiteral("WghtParamDesignedDozaPanel")),
                        Qt::LeftButton);
      auto* edit = program.window().findChild<QLineEdit*>(QStringLiteral("WghtParamEdit"));
      QTest::keyClicks(edit, "12");
      QTest::keyClick(edit, Qt::Key_Return);
      QVERIFY(ormik::test::WaitTicks(program.console(), 10));
    }
    auto records = ReadJournal(journal);
    const auto starts = OfKind(records, "program_start");
    QCOMPARE(int(starts.size()), 2);
    const QJsonObject& start = starts[1].fields;
    QCOMPARE(start.value("version").toString(), QStringLiteral(ORMIK_VERSION));
    QCOMPARE(start.value("sha256").toString(), Sum(self));
    QCOMPARE(start.value("mqtt_sha256").toString(), Sum(QStringLiteral(ORMIK_MQTT_MODULE_PATH)));
    QCOMPARE(start.value("modbus_sha256").toString(),
             Sum(QStringLiteral(ORMIK_MODBUS_MODULE_PATH)));
    const auto changes = OfKind(records, "software_changed");
    QCOMPARE(int(changes.size()), 1);
    QVERIFY(changes[0].seq > starts[1].seq);
    QCOMPARE(changes[0].fields.value("version_before").toString(), QStringLiteral("0.9.0"));
    QVERIFY(changes[0].fields.value("sha256_before").isNull());
    QCOMPARE(changes[0].fields.value("sha256").toString(), Sum(self));
    QCOMPARE(changes[0].fields.value("event_count").toInt(), 3);
    const auto writes = OfKind(records, "param_write");
    QCOMPARE(int(writes.size()), 2);
    QCOMPARE(writes[1].fields.value("event_count").toInt(), 4);

    // The same software again: no change recorded, the counter where it was.
    {
      ormik::ConsoleApplication program(options, Master());
      program.Show();
      // Held until its sums are known: once on disk, the start has them.
      QTRY_VERIFY_WITH_TIMEOUT(OfKind(ReadJournal(journal), "program_start").size() == 3, 10000);
    }
    records = ReadJournal(journal);
    QCOMPARE(int(OfKind(records, "software_changed").size()), 1);
    QCOMPARE(OfKind(records, "program_start")[2].fields.value("sha256").toString(), Sum(self));
    ormik::JournalReader reader(journal, "software-count");
    QCOMPARE(reader.eventCount(), std::optional<std::int64_t>(4));
  }

  // Without a journal nothing records the start: the files are hashed only when О программе
  // is first opened, and it says so of the counter.
  void withoutAJournalTheSumsWaitForAboutDialog() {
    ormik::ConsoleApplication program(ormik::e2e::OnPeer(*peer_, {}), Master());
    program.Show();
    QTRY_VERIFY_WITH_TIMEOUT(peer_->requests.size() >= 8, 5000);
    QVERIFY(!program.software().identity());
    program.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&program.window()));
    QTest::keyClick(&program.window(), Qt::Key_F1);
    ormik::AboutDialog* about = nullptr;
    QTRY_VERIFY((about = program.window().findChild<ormik::AboutDialog*>()));
    QString self;
    ormik::ExecutableToHash(&self);
    QTRY_VERIFY2(about->text().contains(QStringLiteral("SHA-256 ") + Sum(self)),
                 qPrintable(about->text()));
    QVERIFY(about->text().contains(QStringLiteral("Счётчик событий: журнал не ведётся")));
  }
};

QTEST_MAIN(TstSoftwareProgram)
#include "tst_softwareprogram.moc"
