// Room on the journal's disk: the thresholds as a table; on a small tmpfs of its own (root,
// as CI runs), the journal's status warning how much is left and the console's own alarm
// when nearly nothing is; and a disk that fills up: records wait in memory, nothing
// committed is lost, the operator is told, and all of it is written once there is room.
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "ConsoleApplication.h"
#include "JournalRoom.h"
#include "JournalStore.h"
#include "JournalWriter.h"
#include "QtWallClock.h"
#include "SmallDisk.h"
#include "StorageRoom.h"
#include "StoredJournal.h"

using ormik::RoomLevel;
using ormik::StorageRoom;
using ormik::test::SmallDisk;

namespace {

constexpr std::uint64_t kMB = 1024ull * 1024;
constexpr std::uint64_t kGB = 1024 * kMB;

QString Panel0Tip(ormik::ConsoleApplication& program) {
  const auto labels =
      program.window().statusBar()->findChildren<QLabel*>(QStringLiteral("StatusPanel0"));
  return labels.isEmpty() ? QString() : labels.first()->toolTip();
}

QStringList ConsoleAlarms(ormik::ConsoleApplication& program) {
  QStringList texts;
  for (const ormik::AlarmEntry& e : program.alarms().entries()) {
    if (e.console) texts << QString::fromStdString(e.text);
  }
  return texts;
}

ormik::JournalRecord Record(int n) {
  ormik::JournalRecord r;
  r.at = {1797292800000 + n, 3 * 3600};
  r.kind = "link";
  r.fields = {{"state", std::string("open")}, {"text", std::string(200, 'x') + std::to_string(n)}};
  return r;
}

}  // namespace

class TstJournalRoom : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() { QVERIFY(dir_.isValid()); }

  void levels_data() {
    QTest::addColumn<quint64>("freeBytes");
    QTest::addColumn<quint64>("totalBytes");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("alarm");
    QTest::newRow("plenty") << quint64(10 * kGB) << quint64(20 * kGB) << int(RoomLevel::Enough)
                            << ""
                            << "";
    QTest::newRow("under 1 GB") << quint64(812 * kMB) << quint64(20 * kGB) << int(RoomLevel::Low)
                                << "Мало места на диске журнала: свободно 812 МБ из 20 ГБ (3 %)"
                                << "";
    QTest::newRow("1 GB exactly, half the disk")
        << quint64(kGB) << quint64(2 * kGB) << int(RoomLevel::Enough) << ""
        << "";
    QTest::newRow("under 5 % of a large disk")
        << quint64(49 * kGB) << quint64(1000 * kGB) << int(RoomLevel::Low)
        << "Мало места на диске журнала: свободно 49 ГБ из 1000 ГБ (4 %)"
        << "";
    QTest::newRow("5 % exactly") << quint64(50 * kGB) << quint64(1000 * kGB)
                                 << int(RoomLevel::Enough) << ""
                                 << "";
    QTest::newRow("a small disk, mostly free")
        << quint64(3 * kGB / 2) << quint64(2 * kGB) << int(RoomLevel::Enough) << ""
        << "";
    QTest::newRow("under 100 MB") << quint64(99 * kMB) << quint64(kGB) << int(RoomLevel::Critical)
                                  << "Мало места на диске журнала: свободно 99 МБ из 1,0 ГБ (9 %)"
                                  << "Диск журнала почти заполнен: свободно 99 МБ из 1,0 ГБ (9 %)";
    QTest::newRow("nothing") << quint64(0) << quint64(512 * kMB) << int(RoomLevel::Critical)
                             << "Мало места на диске журнала: свободно 0 МБ из 512 МБ (0 %)"
                             << "Диск журнала почти заполнен: свободно 0 МБ из 512 МБ (0 %)";
  }
  void levels() {
    QFETCH(quint64, freeBytes);
    QFETCH(quint64, totalBytes);
    QFETCH(int, level);
    QFETCH(QString, warning);
    QFETCH(QString, alarm);
    const StorageRoom room{freeBytes, totalBytes};
    QCOMPARE(int(ormik::LevelOf(room)), level);
    QCOMPARE(QString::fromStdString(ormik::RoomWarning(room)), warning);
    QCOMPARE(QString::fromStdString(ormik::RoomAlarm(room)), alarm);
  }

  // The program on a disk of 300 MB: the status says how much is left, no alarm; on one of
  // 50 MB, the alarm stands too. tmpfs takes memory only for what is written.
  void theStatusWarnsAndTheAlarmStands_data() {
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<bool>("alarm");
    QTest::newRow("300 MB") << 300 << false;
    QTest::newRow("50 MB") << 50 << true;
  }
  void theStatusWarnsAndTheAlarmStands() {
    QFETCH(int, megabytes);
    QFETCH(bool, alarm);
    const QString folder = dir_.filePath(QStringLiteral("disk-%1").arg(megabytes));
    SmallDisk disk(folder);
    QString why;
    if (!disk.Mount(megabytes * 1024, &why)) QSKIP(qPrintable(why));
    const std::optional<StorageRoom> room = ormik::RoomOfJournal(folder + "/journal.sqlite");
    QVERIFY(room);
    QCOMPARE(room->totalBytes, quint64(megabytes) * kMB);
    QVERIFY(room->freeBytes <= room->totalBytes && room->freeBytes > room->totalBytes - kMB);

    ormik::ConsoleOptions options;
    options.port = dir_.filePath(QStringLiteral("ttyNone")).toStdString();
    options.keepJournal = true;
    options.journalPath = (folder + "/journal.sqlite").toStdString();
    ormik::ConsoleApplication program(options);
    program.Show();
    // How much is left: the disk less what the journal took so far.
    const QRegularExpression warning(
        QStringLiteral("Мало места на диске журнала: свободно (\\d+) МБ из %1 МБ \\(\\d+ %\\)")
            .arg(megabytes));
    QTRY_VERIFY2(warning.match(Panel0Tip(program)).hasMatch(), qPrintable(Panel0Tip(program)));
    const int left = warning.match(Panel0Tip(program)).captured(1).toInt();
    QVERIFY2(left >= megabytes - 2 && left <= megabytes, qPrintable(Panel0Tip(program)));
    // The journal's own line is as it was (with what sealing adds): the warning is a line of
    // its own.
    QTRY_VERIFY2(Panel0Tip(program).split(u'\n').contains(QRegularExpression(
                     QStringLiteral("^Журнал: %1(;.*)?$")
                         .arg(QRegularExpression::escape(folder + "/journal.sqlite")))),
                 qPrintable(Panel0Tip(program)));
    if (alarm) {
      QTRY_COMPARE(ConsoleAlarms(program).size(), 1);
      QVERIFY2(ConsoleAlarms(program).first().startsWith("Диск журнала почти заполнен: свободно "),
               qPrintable(ConsoleAlarms(program).first()));
    } else {
      QVERIFY(ConsoleAlarms(program).isEmpty());
    }
  }

  // Today's rule for a full disk: what the writer cannot store waits in memory, in order;
  // what was committed before stays; the state says so; with room again all of it is
  // written, once, without a gap.
  void aFullDiskKeepsRecordsWaiting() {
    const QString folder = dir_.filePath(QStringLiteral("full"));
    SmallDisk disk(folder);
    QString why;
    if (!disk.Mount(1024, &why)) QSKIP(qPrintable(why));
    const QString path = folder + "/journal.sqlite";
    ormik::QtWallClock wall;
    ormik::JournalWriter::Settings settings;
    settings.retryMs = 50;
    ormik::JournalWriter writer(std::make_unique<ormik::JournalStore>(path, "room-writer", ""),
                                path, wall, settings);
    QVERIFY(writer.Start().ok);
    for (int n = 1; n <= 20; ++n) writer.Append(Record(n));
    QTRY_COMPARE(writer.lastCommittedSeq(), 20);
    QFile filler(folder + "/filler");
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    for (int n = 21; n <= 400; ++n) writer.Append(Record(n));
    QTRY_COMPARE_WITH_TIMEOUT(writer.state(), ormik::JournalState::CannotWrite, 10000);
    QVERIFY2(writer.stateText().startsWith("Журнал: диск заполнен, записи ждут в памяти ("),
             qPrintable(writer.stateText()));
    QVERIFY(writer.waiting() > 0);
    const qint64 committed = writer.lastCommittedSeq();
    QVERIFY(committed >= 20 && committed < 400);
    QVERIFY(filler.remove());
    QTRY_COMPARE_WITH_TIMEOUT(writer.lastCommittedSeq(), 400, 10000);
    QCOMPARE(writer.state(), ormik::JournalState::Ok);
    QCOMPARE(writer.Stop(), std::size_t(0));
    const auto records = ormik::test::ReadJournal(path, "room-check");
    QVERIFY(ormik::test::SeqWithoutGaps(records));
    QCOMPARE(int(records.size()), 400);
    for (int n = 0; n < 400; ++n) {
      QVERIFY(
          records[std::size_t(n)].fields.value("text").toString().endsWith(QString::number(n + 1)));
    }
  }
};

QTEST_MAIN(TstJournalRoom)
#include "tst_journalroom.moc"
