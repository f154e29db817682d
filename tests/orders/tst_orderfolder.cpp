// The orders folder on a real file system: files renamed into the inbox are taken, bad ones
// moved to rejected/ with their reason beside them, names still being written, links and
// pipes left alone, and an ended order's result written whole into done/.
#include <sys/stat.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "OrderFolder.h"
#include "OrderResultCsv.h"
#include "SmallDisk.h"

using namespace ormik;

namespace {

// Only the id varies between the texts this makes, so two files with one id differ in nothing but
// their names. The id goes in unescaped: a quote or backslash in it would break the JSON.
QByteArray OrderText(const QString& id) {
  return QStringLiteral(
             R"({"id":"%1","product":"p","lot":"l","dose_kg":12,"batches":3,"tolerance_kg":0.05})")
      .arg(id)
      .toUtf8();
}

// Written as ERP is told to: under a temporary name, then renamed.
void Drop(const QString& dir, const QString& name, const QByteArray& text) {
  // QVERIFY leaves a function by a plain return, so Drop has to stay void.
  const QString inbox = InboxDir(dir);
  // The leading dot and the .tmp ending both keep a look that comes too early from taking the
  // half-written file for an order.
  QFile temp(inbox + "/." + name + ".tmp");
  QVERIFY(temp.open(QIODevice::WriteOnly));
  temp.write(text);
  // Closing flushes QFile's buffer, so all the bytes are in the file before it gets its real name.
  temp.close();
  // QFile::rename does not overwrite: the name must be free in the inbox, as bad.json is again
  // once the first one has been moved out.
  QVERIFY(QFile::rename(temp.fileName(), inbox + "/" + name));
}

QStringList WaitingFiles(const OrderFolder& folder) {
  QStringList files;
  for (const WaitingOrder& order : folder.waiting()) files << order.file;
  return files;
}

// A missing file reads as an empty string, so a check against expected text fails in the ordinary
// way.
QString Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TstOrderFolder : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void ordersAreTakenAndBadFilesRejectedWithTheirReason() {
    const QString dir = dir_.filePath(QStringLiteral("a"));
    OrderFolder folder(dir);
    QSignalSpy rejected(&folder, &OrderFolder::rejected);
    folder.Start();
    QTRY_VERIFY(QFileInfo::exists(InboxDir(dir)) && QFileInfo::exists(DoneDir(dir)));
    Drop(dir, QStringLiteral("o1.json"), OrderText(QStringLiteral("O-1")));
    Drop(dir, QStringLiteral("bad.json"), "{ not json");
    Drop(dir, QStringLiteral("twin.json"), OrderText(QStringLiteral("O-1")));
    QFile writing(InboxDir(dir) + "/still.json.part");  // being written: never read
    QVERIFY(writing.open(QIODevice::WriteOnly));
    writing.write("{");
    writing.flush();
    QVERIFY(QFile::link(InboxDir(dir) + "/o1.json", InboxDir(dir) + "/link.json"));
    QVERIFY(::mkfifo(qPrintable(InboxDir(dir) + "/pipe.json"), 0600) == 0);
    folder.LookNow();

    QTRY_COMPARE(WaitingFiles(folder), QStringList{QStringLiteral("o1.json")});
    QTRY_COMPARE(rejected.count(), 2);
    const WaitingOrder& waiting = folder.waiting().front();
    QCOMPARE(waiting.order.id, std::string("O-1"));
    QVERIFY(!QFileInfo::exists(InboxDir(dir) + "/bad.json"));
    QVERIFY(Read(RejectedDir(dir) + "/bad.json").startsWith("{ not json"));
    QVERIFY(Read(RejectedDir(dir) + "/bad.json.error.txt").startsWith("файл не является JSON"));
    QCOMPARE(Read(RejectedDir(dir) + "/twin.json.error.txt").trimmed(),
             QStringLiteral("заказ «O-1» уже есть у этих весов"));
    QVERIFY(QFileInfo::exists(InboxDir(dir) + "/still.json.part"));
    QVERIFY(QFileInfo::exists(InboxDir(dir) + "/pipe.json"));
    QVERIFY(QFileInfo(InboxDir(dir) + "/link.json").isSymLink());

    // A second file of the same name is rejected beside the first, not over it.
    Drop(dir, QStringLiteral("bad.json"), "[]");
    folder.LookNow();
    QTRY_COMPARE(rejected.count(), 3);
    QVERIFY(QFileInfo::exists(RejectedDir(dir) + "/bad-2.json.error.txt"));
    QVERIFY(Read(RejectedDir(dir) + "/bad.json").startsWith("{ not json"));
  }

  // Whatever is wrong with a file, it leaves the inbox whole for rejected/, its reason in
  // Russian beside it, and nothing of it waits.
  void eachBadFileIsRejectedWithItsReason_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    const auto order = [](const QByteArray& change) {
      return QByteArray(R"({"product":"p","lot":"l","tolerance_kg":0.05,)") + change + "}";
    };
    QTest::newRow("not JSON") << QByteArray("{ not json") << "файл не является JSON-объектом";
    QTest::newRow("unknown key") << order(R"("id":"a","dose_kg":1,"batches":1,"colour":"red")")
                                 << "неизвестное поле «colour»";
    QTest::newRow("id a path") << order(R"("id":"../x","dose_kg":1,"batches":1)")
                               << "поле «id» может содержать только";
    QTest::newRow("no dose") << order(R"("id":"a","batches":1)") << "нет поля «dose_kg»";
    QTest::newRow("batches and total") << order(R"("id":"a","dose_kg":1,"batches":1,"total_kg":5)")
                                       << "нужно ровно одно из полей «batches» и «total_kg»";
    QTest::newRow("over 64 kB") << order("\"id\":\"a\",\"dose_kg\":1,\"batches\":1,\"note\":\"" +
                                         QByteArray(64 * 1024, 'x') + "\"")
                                << "файл больше 64 КБ";
  }
  void eachBadFileIsRejectedWithItsReason() {
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    const QString dir = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
    OrderFolder folder(dir);
    QSignalSpy rejected(&folder, &OrderFolder::rejected);
    folder.Start();
    QTRY_VERIFY(QFileInfo::exists(InboxDir(dir)));
    Drop(dir, QStringLiteral("order.json"), text);
    folder.LookNow();
    QTRY_COMPARE(rejected.count(), 1);
    QVERIFY(folder.waiting().empty());
    QVERIFY(!QFileInfo::exists(InboxDir(dir) + "/order.json"));
    QCOMPARE(Read(RejectedDir(dir) + "/order.json").toUtf8(), text);
    const QString error = Read(RejectedDir(dir) + "/order.json.error.txt");
    QVERIFY2(error.startsWith(reason), qPrintable(error));
  }

  // An order withdrawn from the inbox stops waiting.
  void aWithdrawnOrderStopsWaiting() {
    const QString dir = dir_.filePath(QStringLiteral("b"));
    OrderFolder folder(dir);
    folder.Start();
    QTRY_VERIFY(QFileInfo::exists(InboxDir(dir)));
    Drop(dir, QStringLiteral("o2.json"), OrderText(QStringLiteral("O-2")));
    folder.LookNow();
    QTRY_COMPARE(WaitingFiles(folder).size(), 1);
    QVERIFY(QFile::remove(InboxDir(dir) + "/o2.json"));
    folder.LookNow();
    QTRY_VERIFY(folder.waiting().empty());
  }

  // The result goes to done/ whole; the order's file leaves the inbox; the id is never taken
  // again, also by a folder opened later (a restart).
  void anEndedOrderIsWrittenToDone() {
    const QString dir = dir_.filePath(QStringLiteral("c"));
    {
      OrderFolder folder(dir);
      QSignalSpy finished(&folder, &OrderFolder::finished);
      folder.Start();
      QTRY_VERIFY(QFileInfo::exists(InboxDir(dir)));
      Drop(dir, QStringLiteral("o3.json"), OrderText(QStringLiteral("O-3")));
      folder.LookNow();
      QTRY_COMPARE(WaitingFiles(folder).size(), 1);
      // Started (running, or ended with its result not yet written): no longer waiting,
      // and its file is left in the inbox, not taken for a second order of the same id.
      QSignalSpy rejected(&folder, &OrderFolder::rejected);
      folder.Keep("O-3", QStringLiteral("o3.json"));
      QVERIFY(folder.waiting().empty());
      Drop(dir, QStringLiteral("o4.json"), OrderText(QStringLiteral("O-4")));
      folder.LookNow();  // the next look takes O-4 and still leaves O-3 alone
      QTRY_COMPARE(WaitingFiles(folder), QStringList{QStringLiteral("o4.json")});
      QVERIFY(QFileInfo::exists(InboxDir(dir) + "/o3.json"));
      QCOMPARE(rejected.count(), 0);
      folder.Finish(QStringLiteral("o3.json"), "O-3", R"({"id":"O-3","status":"completed"})",
                    "\xEF\xBB\xBF№;Нетто, кг\r\n");
      QTRY_COMPARE(finished.count(), 1);
      QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("O-3"));
    }
    QVERIFY(!QFileInfo::exists(InboxDir(dir) + "/o3.json"));
    const QJsonObject done =
        QJsonDocument::fromJson(Read(DoneDir(dir) + "/O-3.json").toUtf8()).object();
    QCOMPARE(done.value("status").toString(), QStringLiteral("completed"));
    QVERIFY(Read(DoneDir(dir) + "/O-3.csv").contains(QStringLiteral("Нетто, кг")));

    OrderFolder later(dir);
    QSignalSpy rejected(&later, &OrderFolder::rejected);
    later.Start();
    Drop(dir, QStringLiteral("again.json"), OrderText(QStringLiteral("O-3")));
    later.LookNow();
    QTRY_COMPARE(rejected.count(), 1);
    QCOMPARE(WaitingFiles(later), QStringList{QStringLiteral("o4.json")});
  }

  // A result that cannot be written is said (the orders' program shows it) and tried again
  // at each look, and written once done/ can be written; the order's file waits meanwhile.
  void aResultNotWrittenIsToldUntilItIsWritten_data() {
    QTest::addColumn<bool>("readOnly");  // else a file where done/ should be
    QTest::addColumn<QString>("said");
    QTest::newRow("a file where done/ should be") << false << "Заказы: не создаётся папка";
    QTest::newRow("done/ on a read-only file system") << true << "Заказы: не записывается";
  }
  void aResultNotWrittenIsToldUntilItIsWritten() {
    QFETCH(bool, readOnly);
    const QString dir = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()));
    OrderFolder folder(dir);
    QSignalSpy problem(&folder, &OrderFolder::problemChanged);
    QSignalSpy finished(&folder, &OrderFolder::finished);
    folder.Start();
    QTRY_VERIFY(QFileInfo::exists(DoneDir(dir)));
    Drop(dir, QStringLiteral("o5.json"), OrderText(QStringLiteral("O-5")));
    folder.LookNow();
    QTRY_COMPARE(WaitingFiles(folder).size(), 1);
    folder.Keep("O-5", QStringLiteral("o5.json"));

    ormik::test::SmallDisk disk(DoneDir(dir));
    if (readOnly) {
      QString why;
      if (!disk.Mount(64, &why)) QSKIP(qPrintable(why));
      QVERIFY(disk.SetReadOnly(true));
    } else {
      QVERIFY(QDir(DoneDir(dir)).removeRecursively());
      QFile blocker(DoneDir(dir));
      QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    folder.Finish(QStringLiteral("o5.json"), "O-5", R"({"id":"O-5"})", "csv");
    QTRY_COMPARE(problem.count(), 1);
    QFETCH(QString, said);
    const QString told = problem.at(0).at(0).toString();
    QVERIFY2(told.startsWith(said) && told.contains(QStringLiteral("done")), qPrintable(told));
    QVERIFY2(!told.contains(QStringLiteral("Заказы: \n")), qPrintable(told));
    folder.LookNow();  // tried again, still in vain: nothing new to tell
    QTest::qWait(200);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(problem.count(), 1);
    QVERIFY(QFileInfo::exists(InboxDir(dir) + "/o5.json"));

    if (readOnly) {
      QVERIFY(disk.SetReadOnly(false));
    } else {
      QVERIFY(QFile::remove(DoneDir(dir)));
    }
    folder.LookNow();
    QTRY_COMPARE(finished.count(), 1);
    QTRY_COMPARE(problem.count(), 2);
    QCOMPARE(problem.at(1).at(0).toString(), QString());
    QCOMPARE(Read(DoneDir(dir) + "/O-5.json"), QStringLiteral(R"({"id":"O-5"})"));
    QVERIFY(!QFileInfo::exists(InboxDir(dir) + "/o5.json"));
  }

  // The CSV as Russian Excel reads it; an order file's text cannot become a formula.
  void theResultAsCsv() {
    OrderResult result;
    result.order.id = "O-5";
    result.order.product = "=HYPERLINK(\"http://x\";\"смесь\")";
    result.order.lot = "L;1";
    result.order.doseKg = 12.0;
    result.order.batches = 2;
    result.order.tolerance = {Tolerance::Unit::Kg, 0.05};
    result.status = OrderEnd::Closed;
    result.startDose.state = StartDose::Unconfirmed;
    result.startDose.reason = "контроллер не принял Дозу 12,00 кг: прочитано 4,00 кг";
    result.started = "2026-12-16T08:00:00.000+03:00";
    result.ended = "2026-12-16T08:30:00.000+03:00";
    result.startedBy = "ivanov";
    result.stream = "s-1";
    result.batches = {
        {7, "2026-12-16T08:05:00.000+03:00", 12.02, 2, BatchVerdict::In, false, false, "ab"},
        {9, "2026-12-16T08:09:00.000+03:00", 24.5, 2, std::nullopt, true, false, "cd"}};
    const QByteArray csv = OrderResultCsv(result);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines[0], QStringLiteral("Заказ;O-5"));
    QCOMPARE(lines[1], QStringLiteral("Продукт;\"'=HYPERLINK(\"\"http://x\"\";\"\"смесь\"\")\""));
    QCOMPARE(lines[2], QStringLiteral("Партия продукта;\"L;1\""));
    QVERIFY(lines.contains(QStringLiteral("Статус;закрыт досрочно")));
    QVERIFY(lines.contains(QStringLiteral(
        "Доза подтверждена;нет;контроллер не принял Дозу 12,00 кг: прочитано 4,00 кг")));
    QVERIFY(lines.contains(QStringLiteral("Начат;16.12.2026 08:00:00;ivanov")));
    QVERIFY(lines.contains(QStringLiteral("Итого, кг;36,52")));
    QVERIFY(lines.contains(QStringLiteral("В допуске;1")));
    QVERIFY(lines.contains(QStringLiteral("Вне допуска;0")));
    const int header =
        int(lines.indexOf(QStringLiteral("№;Время;Нетто, кг;Вердикт;Отметки;Запись;Хэш")));
    QVERIFY(header > 0);
    QCOMPARE(lines[header + 1], QStringLiteral("1;16.12.2026 08:05:00;12,02;в допуске;;7;ab"));
    QCOMPARE(lines[header + 2],
             QStringLiteral("2;16.12.2026 08:09:00;24,50;—;после перерыва;9;cd"));
  }

  // A folder that cannot be made is said so, in Russian.
  void aFolderThatCannotBeMadeIsReported() {
    QFile blocker(dir_.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    OrderFolder folder(blocker.fileName() + "/orders");
    QSignalSpy problem(&folder, &OrderFolder::problemChanged);
    folder.Start();
    QTRY_COMPARE(problem.count(), 1);
    QVERIFY(
        problem.at(0).at(0).toString().startsWith(QStringLiteral("Заказы: не создаётся папка")));
  }
};

// The QTRY waits and the signals need an event loop, but no GUI.
QTEST_GUILESS_MAIN(TstOrderFolder)
#include "tst_orderfolder.moc"
