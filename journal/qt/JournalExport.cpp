#include "JournalExport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QVariant>
#include <atomic>
#include <limits>

#include "CsvText.h"
#include "JournalSchema.h"

namespace ormik {

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
constexpr int kFlushBytes = 1 << 16;

// A moment as its wall clock read where the record was made: milliseconds since
// 1970-01-01 00:00 local. Kept as a number: QDateTime per row would cost more than the
// rest of the export.
struct LocalTime {
  qint64 ms = 0;

  static LocalTime FromUtc(qint64 utcMs, int offsetS) { return {utcMs + offsetS * 1000LL}; }
  static LocalTime From(const QDateTime& at) {
    return {at.toMSecsSinceEpoch() + at.offsetFromUtc() * 1000LL};
  }
  qint64 Day() const { return ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs; }
  QDate Date() const { return QDate::fromJulianDay(Day() + kJulianDayOf1970); }

  static constexpr qint64 kJulianDayOf1970 = 2440588;
};

struct Row {
  qint64 seq = 0;
  LocalTime at;
  QString kind;
  QJsonObject fields;
};

QString DateText(const LocalTime& at) {
  // Records come in order: most share the day of the one before.
  static thread_local qint64 cachedDay = std::numeric_limits<qint64>::min();
  static thread_local QString cachedText;
  if (at.Day() != cachedDay) {
    cachedDay = at.Day();
    cachedText = at.Date().toString(QStringLiteral("dd.MM.yyyy"));
  }
  return cachedText;
}

QString TimeText(const LocalTime& at) {
  const qint64 seconds = (at.ms - at.Day() * kDayMs) / 1000;
  const char text[] = {char('0' + seconds / 36000),      char('0' + seconds / 3600 % 10), ':',
                       char('0' + seconds % 3600 / 600), char('0' + seconds / 60 % 10),   ':',
                       char('0' + seconds % 60 / 10),    char('0' + seconds % 10)};
  return QString::fromLatin1(text, sizeof text);
}

QDateTime FieldTime(const QJsonObject& fields, const char* key) {
  return QDateTime::fromString(fields.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
}

QString Text(const QJsonObject& fields, const char* key) {
  const QJsonValue value = fields.value(QLatin1String(key));
  if (value.isString()) return value.toString().trimmed();
  if (value.isBool()) return value.toBool() ? QStringLiteral("да") : QStringLiteral("нет");
  if (value.isDouble()) {
    const double d = value.toDouble();
    return QString::number(d, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
  }
  return QString();
}

QString Number(const QJsonObject& fields, const char* key, int decimals) {
  const QJsonValue value = fields.value(QLatin1String(key));
  return value.isDouble() ? DecimalComma(value.toDouble(), decimals) : QString();
}

QString CauseText(const QString& cause) {
  if (cause == QLatin1String("reply")) return QStringLiteral("ответ контроллера");
  if (cause == QLatin1String("timeout")) return QStringLiteral("нет ответа");
  if (cause == QLatin1String("write")) return QStringLiteral("ошибка передачи");
  return cause;
}

QString EndedByText(const QString& endedBy) {
  if (endedBy == QLatin1String("reply")) return QStringLiteral("ответом без аварии");
  if (endedBy == QLatin1String("other_alarm")) return QStringLiteral("другой аварией");
  if (endedBy == QLatin1String("program_stop")) return QStringLiteral("остановкой программы");
  return endedBy;
}

QString KindText(const QString& kind) {
  static const QHash<QString, QString> names{
      {QStringLiteral("program_start"), QStringLiteral("Запуск программы")},
      {QStringLiteral("unclean_stop"), QStringLiteral("Прежний запуск не завершён")},
      {QStringLiteral("program_stop"), QStringLiteral("Остановка программы")},
      {QStringLiteral("batch"), QStringLiteral("Доза")},
      {QStringLiteral("dosing_start"), QStringLiteral("Дозирование начато")},
      {QStringLiteral("dosing_stop"), QStringLiteral("Дозирование остановлено")},
      {QStringLiteral("alarm_begin"), QStringLiteral("Начало аварии")},
      {QStringLiteral("alarm"), QStringLiteral("Авария")},
      {QStringLiteral("command"), QStringLiteral("Команда")},
      {QStringLiteral("param_write"), QStringLiteral("Запись параметра")},
      {QStringLiteral("refused"), QStringLiteral("Отказ")},
      {QStringLiteral("link"), QStringLiteral("Связь")},
      {QStringLiteral("records_dropped"), QStringLiteral("Записи потеряны")},
      {QStringLiteral("port_switch"), QStringLiteral("Смена порта")},
      {QStringLiteral("alarm_ack"), QStringLiteral("Квитирование аварии")},
      {QStringLiteral("chain_start"), QStringLiteral("Начало цепочки")},
  };
  return names.value(kind, kind);
}

QString MomentText(const QJsonObject& fields, const char* key) {
  const QDateTime at = FieldTime(fields, key);
  if (!at.isValid()) return Text(fields, key);
  const LocalTime local = LocalTime::From(at);
  return DateText(local) + QLatin1Char(' ') + TimeText(local);
}

// Who did an operator action: "Иванов Пётр (ivanov)", the login alone when the system has
// no full name, empty for what the controller or the link did.
QString WhoText(const QJsonObject& f) {
  if (!f.contains(QLatin1String("full_name"))) return {};
  const QString login = Text(f, "user");
  const QString name = Text(f, "full_name");
  if (name.isEmpty()) return login;
  return login.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, login);
}

// The record's fields in a few Russian words.
QString Details(const Row& row) {
  const QJsonObject& f = row.fields;
  const QString& kind = row.kind;
  auto join = [](QStringList parts) {
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
  };
  if (kind == QLatin1String("program_start")) {
    return join({QStringLiteral("версия ") + Text(f, "version"),
                 QStringLiteral("порт ") + Text(f, "port"),
                 QStringLiteral("журнал ") + Text(f, "journal"),
                 f.contains(QLatin1String("host")) ? QStringLiteral("компьютер ") + Text(f, "host")
                                                   : QString(),
                 // Older records named the login here; newer ones in the column «Кто».
                 f.contains(QLatin1String("full_name"))
                     ? QString()
                     : QStringLiteral("пользователь ") + Text(f, "user")});
  }
  if (kind == QLatin1String("program_stop") && f.contains(QLatin1String("host"))) {
    return QStringLiteral("компьютер ") + Text(f, "host");
  }
  if (kind == QLatin1String("port_switch")) {
    return QStringLiteral("%1 → %2").arg(Text(f, "from"), Text(f, "to"));
  }
  if (kind == QLatin1String("alarm_ack")) {
    return QStringLiteral("код %1: %2").arg(Text(f, "code"), Text(f, "text"));
  }
  if (kind == QLatin1String("chain_start")) {
    return QStringLiteral("записи до № %1 сделаны до начала цепочки")
        .arg(Text(f, "last_unchained_seq"));
  }
  if (kind == QLatin1String("unclean_stop")) {
    return QStringLiteral("последняя запись № %1 от %2")
        .arg(Text(f, "last_seq"), MomentText(f, "last_at"));
  }
  if (kind == QLatin1String("batch")) {
    return join({QStringLiteral("нетто %1 кг").arg(Number(f, "net_kg", 2)),
                 QStringLiteral("сумма %1 кг").arg(Number(f, "sum_after_kg", 2)),
                 QStringLiteral("итог %1 т").arg(Number(f, "total_t", 3))});
  }
  if (kind == QLatin1String("dosing_stop")) {
    return QStringLiteral("доз %1, %2 кг").arg(Text(f, "batches"), Number(f, "dosed_kg", 2));
  }
  if (kind == QLatin1String("alarm_begin") || kind == QLatin1String("alarm")) {
    QString text = QStringLiteral("код %1: %2 (%3)")
                       .arg(Text(f, "code"), Text(f, "text"), CauseText(Text(f, "cause")));
    if (kind == QLatin1String("alarm")) {
      text += QStringLiteral(", с %1 по %2, ответов %3, завершена %4")
                  .arg(MomentText(f, "begin"), MomentText(f, "end"), Text(f, "count"),
                       EndedByText(Text(f, "ended_by")));
    }
    return text;
  }
  if (kind == QLatin1String("command")) {
    const QString before = Text(f, "total_before");
    return before.isEmpty() ? Text(f, "name")
                            : QStringLiteral("%1, итог до: %2").arg(Text(f, "name"), before);
  }
  if (kind == QLatin1String("param_write")) {
    return QStringLiteral("%1: %2 (было %3)")
        .arg(Text(f, "name"), Text(f, "field"), Text(f, "before"));
  }
  if (kind == QLatin1String("refused")) {
    const QString reason = Text(f, "reason") == QLatin1String("dosing")
                               ? QStringLiteral("идёт дозирование")
                               : Text(f, "reason");
    return QStringLiteral("%1: %2").arg(Text(f, "name"), reason);
  }
  if (kind == QLatin1String("link")) return Text(f, "text");
  if (kind == QLatin1String("records_dropped")) {
    return QStringLiteral("%1 записей, с %2 по %3")
        .arg(Text(f, "count"), MomentText(f, "first_at"), MomentText(f, "last_at"));
  }
  QStringList parts;
  for (auto it = f.begin(); it != f.end(); ++it) {
    parts << it.key() + QLatin1Char('=') + Text(f, it.key().toUtf8().constData());
  }
  return parts.join(QStringLiteral(", "));
}

// Reads the journal read-only through a connection of its own.
class JournalSource {
 public:
  JournalSource() {
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("ormik-export-%1").arg(++counter);
  }
  ~JournalSource() {
    if (QSqlDatabase::contains(name_)) {
      {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
      }
      QSqlDatabase::removeDatabase(name_);
    }
  }

  bool Open(const QString& path, QString& error) {
    if (!QFileInfo(path).isFile()) {
      error = QStringLiteral("журнал не найден: %1").arg(path);
      return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    const QString notJournal = QStringLiteral("%1 не журнал консоли").arg(path);
    if (!db.open()) {
      error = QStringLiteral("журнал не открывается: %1 (%2)").arg(path, db.lastError().text());
      return false;
    }
    const int version = JournalSchemaVersion(db);
    QSqlQuery query(db);
    if (version < 1 ||
        !query.exec(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'records'")) ||
        !query.next() || query.value(0).toInt() != 1) {
      error = notJournal;
      return false;
    }
    if (version > kJournalSchemaVersion) {
      error = QStringLiteral("журнал %1 записан более новой версией программы").arg(path);
      return false;
    }
    return true;
  }

  // Calls `take` for each record of the given kinds (all when empty) from `fromMs` on,
  // before `toMs` when it is given, in sequence order.
  template <typename Take>
  bool Read(const QStringList& kinds, qint64 fromMs, std::optional<qint64> toMs, Take take,
            QString& error) {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QString sql = QStringLiteral(
        "SELECT seq, utc_ms, utc_offset_s, kind, fields FROM records WHERE utc_ms >= ?");
    if (toMs) sql += QStringLiteral(" AND utc_ms < ?");
    if (!kinds.isEmpty()) {
      QStringList marks;
      for (int i = 0; i < kinds.size(); ++i) marks << QStringLiteral("?");
      sql += QStringLiteral(" AND kind IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    sql += QStringLiteral(" ORDER BY seq");
    if (!query.prepare(sql)) {
      error = query.lastError().text();
      return false;
    }
    query.addBindValue(fromMs);
    if (toMs) query.addBindValue(*toMs);
    for (const QString& kind : kinds) query.addBindValue(kind);
    if (!query.exec()) {
      error = query.lastError().text();
      return false;
    }
    Row row;
    while (query.next()) {
      row.seq = query.value(0).toLongLong();
      row.at = LocalTime::FromUtc(query.value(1).toLongLong(), query.value(2).toInt());
      row.kind = query.value(3).toString();
      row.fields = QJsonDocument::fromJson(query.value(4).toByteArray()).object();
      take(row);
    }
    if (query.lastError().isValid()) {
      error = query.lastError().text();
      return false;
    }
    return true;
  }

 private:
  QString name_;
};

class CsvOut {
 public:
  explicit CsvOut(QIODevice& out) : out_(out) { buffer_.reserve(kFlushBytes * 2); }
  void Bom() { buffer_ += kCsvBom; }
  void Line(const QStringList& fields) {
    AppendCsvLine(buffer_, fields);
    if (buffer_.size() >= kFlushBytes) Flush();
  }
  bool Flush() {
    const bool ok = out_.write(buffer_) == buffer_.size();
    buffer_.clear();
    ok_ = ok_ && ok;
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  QIODevice& out_;
  QByteArray buffer_;
  bool ok_ = true;
};

bool InDays(const LocalTime& at, const ExportRequest& request) {
  const QDate day = at.Date();
  return day >= request.from && day <= request.to;
}

const QStringList& ActionKinds() {
  static const QStringList kinds{QStringLiteral("program_start"), QStringLiteral("unclean_stop"),
                                 QStringLiteral("program_stop"),  QStringLiteral("command"),
                                 QStringLiteral("param_write"),   QStringLiteral("refused"),
                                 QStringLiteral("link"),          QStringLiteral("port_switch"),
                                 QStringLiteral("alarm_ack")};
  return kinds;
}

struct Episode {
  Row begin;
  bool runEnded = false;
};

}  // namespace

std::optional<ExportKind> ExportKindFromName(const QString& name) {
  if (name == QLatin1String("batches")) return ExportKind::Batches;
  if (name == QLatin1String("alarms")) return ExportKind::Alarms;
  if (name == QLatin1String("actions")) return ExportKind::Actions;
  if (name == QLatin1String("all")) return ExportKind::All;
  return std::nullopt;
}

ExportResult ExportJournal(const QString& journalPath, const ExportRequest& request,
                           QIODevice& out) {
  ExportResult result;
  JournalSource source;
  if (!source.Open(journalPath, result.error)) return result;

  // Records carry the offset of where they were made; the query takes a day more on each
  // side and each record is then judged by its own local day.
  const qint64 fromMs = request.from.startOfDay().toMSecsSinceEpoch() - kDayMs;
  const qint64 toMs = request.to.addDays(1).startOfDay().toMSecsSinceEpoch() + kDayMs;
  CsvOut csv(out);
  csv.Bom();
  bool read = false;
  QString error;

  switch (request.kind) {
    case ExportKind::Batches:
      csv.Line({QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Время"),
                QStringLiteral("Нетто, кг"), QStringLiteral("Сумма до, кг"),
                QStringLiteral("Сумма после, кг"), QStringLiteral("Итог, т"),
                QStringLiteral("Доза, кг"), QStringLiteral("Остаток, кг"),
                QStringLiteral("После перерыва связи")});
      read = source.Read(
          {QStringLiteral("batch")}, fromMs, toMs,
          [&](const Row& row) {
            if (!InDays(row.at, request)) return;
            const QJsonObject& f = row.fields;
            const QString dose = Number(f, "dose_kg", 3);
            const QString residual = Number(f, "residual_kg", 3);
            csv.Line(
                {QString::number(row.seq), DateText(row.at), TimeText(row.at),
                 Number(f, "net_kg", 2), Number(f, "sum_before_kg", 2),
                 Number(f, "sum_after_kg", 2), Number(f, "total_t", 3),
                 dose.isEmpty() ? Text(f, "dose") : dose,
                 residual.isEmpty() ? Text(f, "residual") : residual,
                 f.value(QLatin1String("after_gap")).toBool() ? QStringLiteral("да") : QString()});
            ++result.rows;
          },
          error);
      break;

    case ExportKind::Alarms: {
      csv.Line({QStringLiteral("№"), QStringLiteral("Начало: дата"),
                QStringLiteral("Начало: время"), QStringLiteral("Конец: дата"),
                QStringLiteral("Конец: время"), QStringLiteral("Длительность, с"),
                QStringLiteral("Код"), QStringLiteral("Авария"), QStringLiteral("Причина"),
                QStringLiteral("Ответов с аварией"), QStringLiteral("Завершена"),
                QStringLiteral("Состояние")});
      // An episode is one `alarm` record, written when it ends; an `alarm_begin` that no
      // `alarm` follows is still open, or was cut short by the end of its run.
      std::optional<Episode> open;
      auto writeOpen = [&] {
        if (!open || !InDays(open->begin.at, request)) return;
        const QJsonObject& f = open->begin.fields;
        csv.Line({QString::number(open->begin.seq), DateText(open->begin.at),
                  TimeText(open->begin.at), QString(), QString(), QString(), Text(f, "code"),
                  Text(f, "text"), CauseText(Text(f, "cause")), QString(), QString(),
                  open->runEnded ? QStringLiteral("не завершена") : QStringLiteral("открыта")});
        ++result.rows;
      };
      read = source.Read(
          {QStringLiteral("alarm_begin"), QStringLiteral("alarm"), QStringLiteral("program_start")},
          fromMs, std::nullopt,
          [&](const Row& row) {
            if (row.kind == QLatin1String("program_start")) {
              if (open) open->runEnded = true;
              return;
            }
            if (row.kind == QLatin1String("alarm_begin")) {
              writeOpen();
              open = Episode{row, false};
              return;
            }
            const QJsonObject& f = row.fields;
            const QDateTime beginAt = FieldTime(f, "begin");
            const QDateTime endAt = FieldTime(f, "end");
            const LocalTime begin = LocalTime::From(beginAt);
            const LocalTime end = LocalTime::From(endAt);
            open.reset();
            if (!InDays(beginAt.isValid() ? begin : row.at, request)) return;
            csv.Line(
                {QString::number(row.seq), beginAt.isValid() ? DateText(begin) : Text(f, "begin"),
                 beginAt.isValid() ? TimeText(begin) : QString(),
                 endAt.isValid() ? DateText(end) : Text(f, "end"),
                 endAt.isValid() ? TimeText(end) : QString(), Number(f, "duration_s", 1),
                 Text(f, "code"), Text(f, "text"), CauseText(Text(f, "cause")), Text(f, "count"),
                 EndedByText(Text(f, "ended_by")), QStringLiteral("завершена")});
            ++result.rows;
          },
          error);
      if (read) writeOpen();
      break;
    }

    case ExportKind::Actions:
    case ExportKind::All:
      csv.Line({QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Время"),
                request.kind == ExportKind::Actions ? QStringLiteral("Действие")
                                                    : QStringLiteral("Запись"),
                QStringLiteral("Подробности"), QStringLiteral("Кто")});
      read = source.Read(
          request.kind == ExportKind::Actions ? ActionKinds() : QStringList{}, fromMs, toMs,
          [&](const Row& row) {
            if (!InDays(row.at, request)) return;
            csv.Line({QString::number(row.seq), DateText(row.at), TimeText(row.at),
                      KindText(row.kind), Details(row), WhoText(row.fields)});
            ++result.rows;
          },
          error);
      break;
  }

  if (!read) {
    result.error = QStringLiteral("журнал %1 не читается: %2").arg(journalPath, error);
    return result;
  }
  if (!csv.Flush()) {
    result.error = QStringLiteral("не удалось записать CSV: %1").arg(out.errorString());
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace ormik
