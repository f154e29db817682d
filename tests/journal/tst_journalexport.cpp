// The export: CSV that a Russian Excel opens by double-click, and the command around it.
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "JournalExport.h"
#include "JournalStore.h"

using namespace ormik;

namespace {

// Checks the journal export byte for byte: records built in memory are appended to a fresh SQLite
// journal, exported over a range of days into a buffer, and compared with the expected text. The
// small builders below make the records, csv_data pairs them with expected lines, and csv runs
// each pair. The remaining tests cover refused files and an export stopped through its progress
// callback. The tests share one journal path, so each that needs a journal must call Write before
// exporting. The constant is Moscow's offset from UTC in seconds, 10800, and is the default for
// records built here.
constexpr int kMoscow = 3 * 3600;

// A record at a local moment ("2025-12-15 08:00:05") with the given offset.
JournalRecord At(const char* local, const std::string& kind, std::vector<JournalField> fields,
                 int offset = kMoscow) {
  // The format is matched whole, so the text must carry milliseconds, as in "2025-12-15
  // 08:00:05.100"; without them the result is an invalid date.
  const QDateTime at =
      QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  // The parsed value is in the machine's own zone, so only its date and time are taken and placed
  // at the given offset. That keeps the expected lines the same wherever the tests run:
  // 08:00:05.100 at 10800 s is 05:00:05.100 UTC.
  QDateTime placed(at.date(), at.time(), QTimeZone(offset));
  JournalRecord record;
  // The moment goes in as UTC milliseconds with the offset beside it. Both are needed, as the
  // local day and hour of the record can't be told from the milliseconds alone.
  record.at = {placed.toMSecsSinceEpoch(), offset};
  record.kind = kind;
  record.fields = std::move(fields);
  return record;
}

// Builds a complete batch. The caller keeps the numbers consistent, before + net = after, with the
// total in tonnes: 8.5 + 4.25 = 12.75 kg, given as 0.013 t. Nothing here checks that.
JournalRecord Batch(const char* local, double net, double before, double after, double total,
                    bool afterGap = false) {
  // Dose and residual are stored twice, as padded text and as a number. The expected CSV has
  // "4,000" and "0,500", the texts without their leading spaces. No "decimals" field is set, which
  // the rows below expect to mean three places for kilograms.
  return At(local, "batch",
            {{"net_kg", net},
             {"sum_before_kg", before},
             {"sum_after_kg", after},
             {"total_t", total},
             {"dose", std::string("    4,000")},
             {"dose_kg", 4.0},
             {"residual", std::string("    0,500")},
             {"residual_kg", 0.5},
             {"after_gap", afterGap}});
}

// A batch made with the controller's places kept.
JournalRecord WithPlaces(JournalRecord batch, int places) {
  // The batch is taken by value, so the caller's record keeps its fields. The places go in as
  // std::int64_t, like the other whole-number fields in these records.
  batch.Set("decimals", std::int64_t{places});
  return batch;
}

// The UTF-8 byte order mark. Without it Excel reads a double-clicked CSV in the system's legacy
// code page and the Cyrillic headings turn to garbage.
const QByteArray kBom("\xEF\xBB\xBF");

}  // namespace

// Lets std::vector<JournalRecord> be a column of test data, since Qt derives the vector's metatype
// from its element's. The macro specializes a Qt template, so it has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ormik::JournalRecord)

class TstJournalExport : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  // Set once in initTestCase and used by both Write and Export, so an export sees the records of
  // the latest Write.
  QString path_;

  // Replaces the journal with just these records. The store is local, so it is destroyed before
  // the caller exports or opens the file itself. A QVERIFY that fails here returns from Write
  // alone; the calling test runs on with the failure already noted.
  void Write(std::vector<JournalRecord> records) {
    // A fresh file makes the numbering start at 1, so a record's place in the vector is the number
    // expected in its CSV line. The result is ignored because the first call finds nothing to
    // remove.
    QFile::remove(path_);
    JournalStore store(path_, QStringLiteral("fixture"));
    QVERIFY(store.Open().ok);
    JournalFault fault;
    // The records go in with one call and in the vector's order, which need not be the order of
    // their times; one row below relies on that.
    QVERIFY(store.Append(records, fault));
  }

  // Returns whatever reached the buffer, even after a failure. The error is only logged, so that a
  // mismatch in the comparison comes with its reason.
  QByteArray Export(ExportKind kind, const QDate& from, const QDate& to) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const ExportResult result = ExportJournal(path_, {kind, from, to}, out);
    if (!result.ok) qWarning() << result.error;
    return out.data();
  }

  static QByteArray Lines(const QStringList& lines) {
    // The separator goes between lines and once more after the last, so the header alone still
    // ends in CRLF. A bare \n inside a quoted field is left as it is.
    return kBom + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
  }

 private slots:
  // Qt Test runs this once before the other tests, so path_ is set by the time any of them calls
  // Write.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("journal-ttyUSB0.sqlite"));
  }

  // Qt Test calls this before csv and runs csv once for each row. A row gives the records to
  // store, what to export, the first and last day, and the expected lines without mark or line
  // ends.
  void csv_data() {
    QTest::addColumn<std::vector<JournalRecord>>("records");
    // The kind travels as an int, so ExportKind needs no metatype of its own; csv casts it back.
    // Column names and types must match the QFETCH lines there.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("lines");
    const QDate d15(2025, 12, 15);
    const QDate d16(2025, 12, 16);
    // Seventeen columns. A plain batch fills the first ten, so its expected line ends in seven
    // semicolons, one for each empty column after the residual. A new column changes the header
    // and the batch lines alike.
    const QString batchHeader = QStringLiteral(
        "№;№ за сутки;Дата;Время;Нетто, кг;Сумма до, кг;Сумма после, кг;Итог, т;Доза, кг;"
        "Остаток, кг;Отметка;Заказ;Продукт;Лот;№ в заказе;Компонент;Вердикт");
    // Twelve columns. An episode that hasn't ended leaves the end date, end time, duration, reply
    // count and the way it ended empty.
    const QString alarmHeader = QStringLiteral(
        "№;Начало: дата;Начало: время;Конец: дата;Конец: время;Длительность, с;Код;Авария;"
        "Причина;Ответов с аварией;Завершена;Состояние");

    // The time is cut to whole seconds, 08:00:05.100 to 08:00:05, and with no "decimals" field
    // 4.25 comes out as 4,250.
    QTest::newRow("a batch: decimal comma, day and time, the header")
        << std::vector<JournalRecord>{Batch("2025-12-15 08:00:05.100", 4.25, 8.5, 12.75, 0.013)}
        << int(ExportKind::Batches) << d15 << d15
        << QStringList{batchHeader,
                       "1;1;15.12.2025;08:00:05;4,250;8,500;12,750;0,013;4,000;0,500;;;;;;;"};

    // Kilograms with the places of the sum's reply; the total in tonnes and the parameters
    // keep theirs.
    QTest::newRow("a batch of a controller with two places")
        << std::vector<JournalRecord>{WithPlaces(
               Batch("2025-12-15 08:00:05.100", 12.1, 12.02, 24.12, 0.013), 2)}
        << int(ExportKind::Batches) << d15 << d15
        << QStringList{batchHeader,
                       "1;1;15.12.2025;08:00:05;12,10;12,02;24,12;0,013;4,000;0,500;;;;;;;"};
    // One place applies to the net and both sums, 50,1, 700,3 and 750,4, while the total stays
    // 0,013 and the dose 4,000.
    QTest::newRow("a batch of a controller with one place")
        << std::vector<JournalRecord>{WithPlaces(
               Batch("2025-12-15 08:00:05.100", 50.1, 700.3, 750.4, 0.013), 1)}
        << int(ExportKind::Batches) << d15 << d15
        << QStringList{batchHeader,
                       "1;1;15.12.2025;08:00:05;50,1;700,3;750,4;0,013;4,000;0,500;;;;;;;"};
    // Three places given outright must look the same as the default: 2.75 becomes 2,750.
    QTest::newRow("a batch of a controller with three places")
        << std::vector<JournalRecord>{WithPlaces(
               Batch("2025-12-15 08:00:05.100", 2.75, 12.5, 15.25, 0.013), 3)}
        << int(ExportKind::Batches) << d15 << d15
        << QStringList{batchHeader,
                       "1;1;15.12.2025;08:00:05;2,750;12,500;15,250;0,013;4,000;0,500;;;;;;;"};

    // Доза and Остаток with the places of the controller's own texts.
    JournalRecord twoPlaceParams = Batch("2025-12-15 08:00:05.100", 4.25, 8.5, 12.75, 0.013);
    // Set replaces the value Batch gave. The number 100.0 can't tell how many places the
    // controller showed, so the expected 100,00 can come only from the text; likewise 1,5 below
    // has one place though the sums have three.
    twoPlaceParams.Set("dose", std::string("  100,00"));
    twoPlaceParams.Set("dose_kg", 100.0);
    twoPlaceParams.Set("residual", std::string("    1,5"));
    twoPlaceParams.Set("residual_kg", 1.5);
    QTest::newRow("parameters read with two and with one place")
        << std::vector<JournalRecord>{twoPlaceParams} << int(ExportKind::Batches) << d15 << d15
        << QStringList{batchHeader,
                       "1;1;15.12.2025;08:00:05;4,250;8,500;12,750;0,013;100,00;1,5;;;;;;;"};

    // The first and fourth batches lie just outside the range, at 23:59:59.999 on the 14th and
    // midnight on the 17th. The fifth is 01:30 on the 16th at +5 hours, which is 23:30 on the 15th
    // in Moscow, yet it belongs to the 16th. Its number in the day is 1, not 2, because the batch
    // of the 17th stands before it in the journal and the count starts over when the day changes.
    // Its missing fields leave empty columns.
    QTest::newRow("both days inclusive, by the record's own local day")
        << std::vector<JournalRecord>{Batch("2025-12-14 23:59:59.999", 1, 0, 1, 0.001),
                                      Batch("2025-12-15 00:00:00.000", 2, 1, 3, 0.003),
                                      Batch("2025-12-16 23:59:59.000", 3, 3, 6, 0.006, true),
                                      Batch("2025-12-17 00:00:00.000", 4, 6, 10, 0.010),
                                      At("2025-12-16 01:30:00.000", "batch", {{"net_kg", 5.0}},
                                         5 * 3600)}
        << int(ExportKind::Batches) << d15 << d16
        << QStringList{
               batchHeader, "2;1;15.12.2025;00:00:00;2,000;1,000;3,000;0,003;4,000;0,500;;;;;;;",
               "3;1;16.12.2025;23:59:59;3,000;3,000;6,000;0,006;4,000;0,500;после перерыва;;;;;;",
               // Numbered in the journal's order, as the tab numbers it.
               "5;1;16.12.2025;01:30:00;5,000;;;;;;;;;;;;"};

    // The journal's own numbers skip the other records; the day's numbers do not, and
    // count the day's batches before the days exported.
    const std::vector<JournalRecord> twoDays = {
        Batch("2025-12-14 23:50:00.000", 1, 0, 1, 0.001),
        At("2025-12-15 07:00:00.000", "link", {{"text", std::string("x")}}),
        Batch("2025-12-15 08:00:00.000", 2, 1, 3, 0.003),
        At("2025-12-15 08:00:01.000", "command", {{"name", std::string("Пуск")}}),
        Batch("2025-12-15 08:10:00.000", 3, 3, 6, 0.006),
        Batch("2025-12-16 00:05:00.000", 4, 6, 10, 0.010),
        At("2025-12-16 00:06:00.000", "link", {{"text", std::string("x")}}),
        Batch("2025-12-16 00:07:00.000", 5, 10, 15, 0.015)};
    // The link and command records take numbers 2, 4 and 7, so the batches keep 1, 3, 5, 6 and 8.
    // Number 1 is left out by its day, and the 15th gives 3;1 and 5;2 before the 16th starts again
    // with 6;1.
    QTest::newRow("a batch's number in its day next to the journal's")
        << twoDays << int(ExportKind::Batches) << d15 << d16
        << QStringList{batchHeader,
                       "3;1;15.12.2025;08:00:00;2,000;1,000;3,000;0,003;4,000;0,500;;;;;;;",
                       "5;2;15.12.2025;08:10:00;3,000;3,000;6,000;0,006;4,000;0,500;;;;;;;",
                       "6;1;16.12.2025;00:05:00;4,000;6,000;10,000;0,010;4,000;0,500;;;;;;;",
                       "8;2;16.12.2025;00:07:00;5,000;10,000;15,000;0,015;4,000;0,500;;;;;;;"};
    // Narrowing the range must not renumber: both columns read 6;1 and 8;2, exactly as in the
    // two-day export.
    QTest::newRow("the second day alone: still its second batch is 2")
        << twoDays << int(ExportKind::Batches) << d16 << d16
        << QStringList{batchHeader,
                       "6;1;16.12.2025;00:05:00;4,000;6,000;10,000;0,010;4,000;0,500;;;;;;;",
                       "8;2;16.12.2025;00:07:00;5,000;10,000;15,000;0,015;4,000;0,500;;;;;;;"};

    // A batch made for an order says which, in what words the tab uses; the texts that came
    // in the order's file never run as a formula.
    JournalRecord stamped = Batch("2025-12-15 09:00:00.000", 12.1, 24.0, 36.1, 0.036);
    stamped.Set("order", std::string("З-17"));
    // Two rules meet in this text. An apostrophe goes in front so a spreadsheet shows it as text
    // and doesn't run it, and since it holds quotes the field is quoted with them doubled:
    // "'=HYPERLINK(""x"")". The order and the lot have neither trait and pass unchanged.
    stamped.Set("product", std::string("=HYPERLINK(\"x\")"));
    stamped.Set("lot", std::string("L-0103"));
    // Together with order_batches this gives "3 из 10".
    stamped.Set("order_batch", std::int64_t{3});
    stamped.Set("order_batches", std::int64_t{10});
    // The stored code is turned into words: "over" is expected as "перевес", and "in" further down
    // as "в допуске".
    stamped.Set("verdict", std::string("over"));
    // After a gap there is no verdict field, and the column says so with its reason, "нет: после
    // перерыва". The mark column carries the gap as well. Product and lot are absent and stay
    // empty.
    JournalRecord gapped = Batch("2025-12-15 09:01:00.000", 12.0, 36.1, 48.1, 0.048, true);
    gapped.Set("order", std::string("З-17"));
    gapped.Set("order_batch", std::int64_t{4});
    gapped.Set("order_batches", std::int64_t{10});
    // A batch of a recipe's component. It has no order_batches, so its number in the order is a
    // bare 5, and name, number and correction join into one column as "B: 2, коррекция".
    JournalRecord component = Batch("2025-12-15 09:02:00.000", 0.5, 48.1, 48.6, 0.049);
    component.Set("order", std::string("З-18"));
    component.Set("order_batch", std::int64_t{5});
    component.Set("recipe_run", std::int64_t{1});
    component.Set("component_no", std::int64_t{2});
    component.Set("component", std::string("B"));
    component.Set("correction", true);
    component.Set("verdict", std::string("in"));
    QTest::newRow("batches of orders: the order, its product and lot, number and verdict")
        << std::vector<JournalRecord>{stamped, gapped, component} << int(ExportKind::Batches) << d15
        << d15
        << QStringList{batchHeader,
                       "1;1;15.12.2025;09:00:00;12,100;24,000;36,100;0,036;4,000;0,500;;З-17;"
                       "\"'=HYPERLINK(\"\"x\"\")\";L-0103;3 из 10;;перевес",
                       "2;2;15.12.2025;09:01:00;12,000;36,100;48,100;0,048;4,000;0,500;"
                       "после перерыва;З-17;;;4 из 10;;нет: после перерыва",
                       "3;3;15.12.2025;09:02:00;0,500;48,100;48,600;0,049;4,000;0,500;;З-18;;;5;"
                       "B: 2, коррекция;в допуске"};

    // The first text holds both a semicolon and quotes, the second only a line break, and either
    // is enough to quote the field. The break inside stays \n while the CSV lines end in CRLF.
    // With no user in the record the last column is empty.
    QTest::newRow("quoted where a field holds ; quotes or a line break")
        << std::vector<JournalRecord>{At("2025-12-15 09:00:00.000", "link",
                                         {{"state", std::string("error")},
                                          {"text", std::string("Порт COM1: ошибка (\"x\"; y)")}}),
                                      At("2025-12-15 09:00:01.000", "link",
                                         {{"state", std::string("error")},
                                          {"text", std::string("две\nстроки")}})}
        << int(ExportKind::Actions) << d15 << d15
        << QStringList{"№;Дата;Время;Действие;Подробности;Кто",
                       "1;15.12.2025;09:00:00;Связь;\"Связь: Порт COM1: ошибка (\"\"x\"\"; y)\";",
                       "2;15.12.2025;09:00:01;Связь;\"Связь: две\nстроки\";"};

    // The batch, number 3, is left out and the numbers go from 2 to 4. Padding is trimmed from the
    // old values, "    4,000" to 4,000, but the typed "05,00" keeps its leading zero. The start
    // record here has a user without full name or host, so the user is named in the details and
    // the last column stays empty.
    QTest::newRow("actions: commands, writes, refusals, link, start and stop only")
        << std::vector<JournalRecord>{At("2025-12-15 08:00:00.000", "program_start",
                                         {{"version", std::string("1.0")},
                                          {"port", std::string("/dev/ttyUSB0")},
                                          {"journal", std::string("/j.sqlite")},
                                          {"user", std::string("oper")}}),
                                      At("2025-12-15 08:00:01.000", "command",
                                         {{"command", std::string("start")},
                                          {"name", std::string("Пуск")}}),
                                      Batch("2025-12-15 08:00:09.000", 4, 0, 4, 0.004),
                                      At("2025-12-15 08:00:10.000", "refused",
                                         {{"what", std::string("zero")},
                                          {"name", std::string("Обнулить")},
                                          {"reason", std::string("dosing")}}),
                                      At("2025-12-15 08:00:11.000", "param_write",
                                         {{"param", std::string("dose")},
                                          {"name", std::string("Доза")},
                                          {"before", std::string("    4,000")},
                                          {"field", std::string("05,00")}}),
                                      At("2025-12-15 08:00:12.000", "command",
                                         {{"command", std::string("zero_total")},
                                          {"name", std::string("Обнулить Итог")},
                                          {"total_before", std::string("     0,004т")}}),
                                      At("2025-12-15 08:00:13.000", "program_stop", {})}
        << int(ExportKind::Actions) << d15 << d15
        << QStringList{
               "№;Дата;Время;Действие;Подробности;Кто",
               "1;15.12.2025;08:00:00;Запуск программы;Программа запущена (версия 1.0, порт "
               "/dev/ttyUSB0, пользователь oper);",
               "2;15.12.2025;08:00:01;Команда;Команда «Пуск»;",
               "4;15.12.2025;08:00:10;Отказ;«Обнулить» не выполнено: идёт дозирование;",
               "5;15.12.2025;08:00:11;Запись параметра;Доза: 4,000 → 05,00;",
               "6;15.12.2025;08:00:12;Команда;Команда «Обнулить Итог», итог до: 0,004т;",
               "7;15.12.2025;08:00:13;Остановка программы;Программа закрыта;"};

    // With a full name the last column reads "Иванов Пётр (ivanov)"; with an empty one the login
    // stands alone, as for petrov. The user then no longer appears in the details of the start,
    // where the host takes that place.
    QTest::newRow("actions name who did them; the start and stop name the host")
        << std::vector<JournalRecord>{At("2025-12-15 08:00:00.000", "program_start",
                                         {{"version", std::string("1.0")},
                                          {"port", std::string("/dev/ttyUSB0")},
                                          {"journal", std::string("/j.sqlite")},
                                          {"user", std::string("ivanov")},
                                          {"full_name", std::string("Иванов Пётр")},
                                          {"host", std::string("weigh-2")}}),
                                      At("2025-12-15 08:00:01.000", "port_switch",
                                         {{"from", std::string("/dev/ttyUSB0")},
                                          {"to", std::string("/dev/ttyUSB1")},
                                          {"user", std::string("petrov")},
                                          {"full_name", std::string("")}}),
                                      At("2025-12-15 08:00:02.000", "alarm_ack",
                                         {{"code", std::int64_t{5}},
                                          {"text", std::string("Перегруз")},
                                          {"user", std::string("ivanov")},
                                          {"full_name", std::string("Иванов Пётр")}}),
                                      At("2025-12-15 08:00:03.000", "program_stop",
                                         {{"user", std::string("ivanov")},
                                          {"full_name", std::string("Иванов Пётр")},
                                          {"host", std::string("weigh-2")}})}
        << int(ExportKind::Actions) << d15 << d15
        << QStringList{
               "№;Дата;Время;Действие;Подробности;Кто",
               "1;15.12.2025;08:00:00;Запуск программы;Программа запущена (версия 1.0, порт "
               "/dev/ttyUSB0, компьютер weigh-2);Иванов Пётр (ivanov)",
               "2;15.12.2025;08:00:01;Смена порта;Порт: /dev/ttyUSB0 → /dev/ttyUSB1;petrov",
               "3;15.12.2025;08:00:02;Квитирование аварии;Авария 5 квитирована: Перегруз;Иванов "
               "Пётр (ivanov)",
               "4;15.12.2025;08:00:03;Остановка программы;Программа закрыта (компьютер "
               "weigh-2);Иванов Пётр (ivanov)"};

    // Records 1 and 2 are one episode and give one line, numbered 2 after the record that closed
    // it. Two begins have no closing record: number 3 is followed by a new program start, so it is
    // "не завершена", while number 5 has none after it and is "идёт".
    QTest::newRow("alarms: one line per episode, open ones marked")
        << std::vector<JournalRecord>{At("2025-12-15 08:00:00.000", "alarm_begin",
                                         {{"code", std::int64_t{3}},
                                          {"text", std::string("Просыпание")},
                                          {"cause", std::string("reply")}}),
                                      At("2025-12-15 08:00:12.500", "alarm",
                                         {{"code", std::int64_t{3}},
                                          {"text", std::string("Просыпание")},
                                          {"cause", std::string("reply")},
                                          {"begin", std::string("2025-12-15T08:00:00.000+03:00")},
                                          {"end", std::string("2025-12-15T08:00:12.500+03:00")},
                                          {"duration_s", 12.5},
                                          {"count", std::int64_t{125}},
                                          {"ended_by", std::string("reply")}}),
                                      At("2025-12-15 09:00:00.000", "alarm_begin",
                                         {{"code", std::int64_t{8}},
                                          {"text", std::string("Нет ответа")},
                                          {"cause", std::string("timeout")}}),
                                      At("2025-12-15 09:30:00.000", "program_start", {}),
                                      At("2025-12-15 10:00:00.000", "alarm_begin",
                                         {{"code", std::int64_t{5}},
                                          {"text", std::string("Перегруз")},
                                          {"cause", std::string("reply")}})}
        << int(ExportKind::Alarms) << d15 << d15
        << QStringList{alarmHeader,
                       "2;15.12.2025;08:00:00;15.12.2025;08:00:12;12,5;3;Просыпание;ответ "
                       "контроллера;125;ответом без аварии;завершена",
                       "3;15.12.2025;09:00:00;;;;8;Нет ответа;нет ответа;;;не завершена",
                       "5;15.12.2025;10:00:00;;;;5;Перегруз;ответ контроллера;;;идёт"};

    // A stop without "decimals" shows its kilograms with three places. The lost records' times are
    // stored as ISO text with an offset and come out in the CSV's own form, without milliseconds.
    QTest::newRow("all: every record, in order")
        << std::vector<JournalRecord>{At("2025-12-15 08:00:00.000", "dosing_start", {}),
                                      Batch("2025-12-15 08:00:09.000", 4, 0, 4, 0.004),
                                      At("2025-12-15 08:00:20.000", "dosing_stop",
                                         {{"batches", std::int64_t{1}}, {"dosed_kg", 4.0}}),
                                      At("2025-12-15 08:00:21.000", "records_dropped",
                                         {{"count", std::int64_t{15}},
                                          {"first_at",
                                           std::string("2025-12-15T07:00:00.000+03:00")},
                                          {"last_at",
                                           std::string("2025-12-15T07:10:00.000+03:00")}})}
        << int(ExportKind::All) << d15 << d15
        << QStringList{"№;Дата;Время;Запись;Подробности;Кто",
                       "1;15.12.2025;08:00:00;Дозирование начато;Пуск дозирования;",
                       "2;15.12.2025;08:00:09;Партия;Партия 4,000 кг, сумма 4,000 кг, итог "
                       "0,004 т;",
                       "3;15.12.2025;08:00:20;Дозирование остановлено;Дозирование остановлено: "
                       "партий 1, 4,000 кг;",
                       "4;15.12.2025;08:00:21;Записи потеряны;Потеряно записей журнала: 15, с "
                       "15.12.2025 07:00:00 по 15.12.2025 07:10:00;"};

    // Each record follows its own "decimals": the batch has two places, 4,00 кг, and the stop has
    // one, 4,0 кг. The total in tonnes keeps three, 0,004 т.
    QTest::newRow("all: the records' own places")
        << std::vector<JournalRecord>{WithPlaces(Batch("2025-12-15 08:00:09.000", 4, 0, 4, 0.004),
                                                 2),
                                      At("2025-12-15 08:00:20.000", "dosing_stop",
                                         {{"batches", std::int64_t{1}},
                                          {"dosed_kg", 4.0},
                                          {"decimals", std::int64_t{1}}})}
        << int(ExportKind::All) << d15 << d15
        << QStringList{"№;Дата;Время;Запись;Подробности;Кто",
                       "1;15.12.2025;08:00:09;Партия;Партия 4,00 кг, сумма 4,00 кг, итог "
                       "0,004 т;",
                       "2;15.12.2025;08:00:20;Дозирование остановлено;Дозирование остановлено: "
                       "партий 1, 4,0 кг;"};

    // Seven records give five lines: the batch, number 3, and the alarm's begin, number 7, are
    // left out. The start has no fields at all, and its details shrink to the bare phrase without
    // empty brackets.
    QTest::newRow("actions: every kind the Действия tab shows, nothing else")
        << std::vector<JournalRecord>{At("2025-12-15 08:00:00.000", "program_start", {}),
                                      At("2025-12-15 08:00:01.000", "dosing_start", {}),
                                      Batch("2025-12-15 08:00:09.000", 4, 0, 4, 0.004),
                                      At("2025-12-15 08:00:20.000", "dosing_stop",
                                         {{"batches", std::int64_t{1}}, {"dosed_kg", 4.0}}),
                                      At("2025-12-15 08:00:21.000", "records_dropped",
                                         {{"count", std::int64_t{2}},
                                          {"first_at",
                                           std::string("2025-12-15T08:00:10.000+03:00")},
                                          {"last_at",
                                           std::string("2025-12-15T08:00:11.000+03:00")}}),
                                      At("2025-12-15 08:00:22.000", "unclean_stop",
                                         {{"last_seq", std::int64_t{5}},
                                          {"last_at",
                                           std::string("2025-12-15T08:00:21.000+03:00")}}),
                                      At("2025-12-15 08:00:23.000", "alarm_begin",
                                         {{"code", std::int64_t{3}}})}
        << int(ExportKind::Actions) << d15 << d15
        << QStringList{"№;Дата;Время;Действие;Подробности;Кто",
                       "1;15.12.2025;08:00:00;Запуск программы;Программа запущена;",
                       "2;15.12.2025;08:00:01;Дозирование начато;Пуск дозирования;",
                       "4;15.12.2025;08:00:20;Дозирование остановлено;Дозирование остановлено: "
                       "партий 1, 4,000 кг;",
                       "5;15.12.2025;08:00:21;Записи потеряны;Потеряно записей журнала: 2, с "
                       "15.12.2025 08:00:10 по 15.12.2025 08:00:11;",
                       "6;15.12.2025;08:00:22;Прежний запуск не завершён;Прошлая работа прервана "
                       "после записи № 5 от 15.12.2025 08:00:21;"};

    // The only batch is on the 15th and the export asks for the 16th. An empty range is still a
    // success, with the mark and the header written.
    QTest::newRow("no records in the days: the header alone")
        << std::vector<JournalRecord>{Batch("2025-12-15 08:00:05.100", 4, 0, 4, 0.004)}
        << int(ExportKind::Batches) << d16 << d16 << QStringList{batchHeader};
  }
  void csv() {
    QFETCH(std::vector<JournalRecord>, records);
    QFETCH(int, kind);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, lines);
    // Must come before Export, which reads the file this leaves at path_.
    Write(records);
    const QByteArray csv = Export(static_cast<ExportKind>(kind), from, to);
    // Compared as QString so that a failure prints readable Cyrillic, not escaped bytes.
    QCOMPARE(QString::fromUtf8(csv), QString::fromUtf8(Lines(lines)));
    // Checked on the raw bytes because QString::fromUtf8 drops a leading byte order mark, so the
    // comparison above would pass without it.
    QVERIFY(csv.startsWith(kBom));
  }

  void aMissingFileOrOneThatIsNoJournalIsRefused() {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const QDate day(2025, 12, 15);
    ExportResult result = ExportJournal(dir_.filePath(QStringLiteral("none.sqlite")),
                                        {ExportKind::All, day, day}, out);
    QVERIFY(!result.ok);
    QVERIFY(result.error.startsWith(QStringLiteral("журнал не найден")));
    // SQLite creates a missing database when it opens one for writing, so a mistyped path could
    // leave an empty journal behind.
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("none.sqlite"))));  // not created

    QFile garbage(dir_.filePath(QStringLiteral("garbage.sqlite")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // Eight kilobytes without SQLite's header, so the file exists but can't be read as a database.
    garbage.write(QByteArray(8192, 'x'));
    // Closed first, so the bytes are on disk and not in QFile's buffer when the export opens the
    // file.
    garbage.close();
    result = ExportJournal(garbage.fileName(), {ExportKind::All, day, day}, out);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("не журнал")), qPrintable(result.error));
  }

  void aJournalOfANewerVersionIsRefused() {
    Write({Batch("2025-12-15 08:00:05.100", 4, 0, 4, 0.004)});
    {
      // The inner block destroys the connection object before removeDatabase is called; Qt warns
      // that the connection is still in use if a copy of it is alive.
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
      db.setDatabaseName(path_);
      QVERIFY(db.open());
      // user_version is a number SQLite keeps in the file for the application's own use. Raising
      // it to 99 makes an otherwise ordinary journal look like one from a later program.
      QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99")));
    }
    QSqlDatabase::removeDatabase("newer");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const QDate day(2025, 12, 15);
    const ExportResult result = ExportJournal(path_, {ExportKind::All, day, day}, out);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("более новой версией программы")),
             qPrintable(result.error));
    // Not even the mark and the header may come out, so the version has to be checked before the
    // first write.
    QCOMPARE(out.data().size(), 0);  // nothing written as if it were known
  }

  void stoppedByItsProgressItFails() {
    std::vector<JournalRecord> many;
    // Enough rows for progress to be told at least twice before the halfway point, which the
    // checks below depend on. A much shorter journal could be finished first.
    for (int i = 0; i < 20000; ++i) many.push_back(Batch("2025-12-15 08:00:05.100", 4, 0, 4, 0));
    Write(many);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const QDate day(2025, 12, 15);
    // Starts below any real share, so a callback that never ran can't pass for progress.
    double lastTold = -1;
    int told = 0;
    const ExportResult result =
        ExportJournal(path_, {ExportKind::Batches, day, day}, out, [&](double done) {
          lastTold = done;
          // The first call gives 1 < 2 and lets the export go on; the second gives 2 < 2, false,
          // and stops it.
          return ++told < 2;
        });
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("экспорт прерван"));
    // Exactly two: after the callback has returned false it must not be called again.
    QCOMPARE(told, 2);
    QVERIFY(lastTold > 0.0 && lastTold < 0.5);

    // Not stopped: told up to the whole.
    QBuffer all;
    all.open(QIODevice::WriteOnly);
    const ExportResult done =
        ExportJournal(path_, {ExportKind::Batches, day, day}, all, [&](double share) {
          // lastTold still holds a share below 0.5 from the stopped run, so the 1.0 checked at the
          // end can only come from this one.
          lastTold = share;
          return true;
        });
    QVERIFY(done.ok);
    // Counts the data rows without the header, one for each batch written above.
    QCOMPARE(done.rows, 20000);
    QCOMPARE(lastTold, 1.0);
  }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TstJournalExport)
#include "tst_journalexport.moc"
