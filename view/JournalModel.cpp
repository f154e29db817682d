#include "JournalModel.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QLocale>

namespace ormik {

namespace {

const QStringList kBatchKinds = {QStringLiteral("batch")};
const QStringList kAlarmKinds = {QStringLiteral("alarm"), QStringLiteral("alarm_begin")};
const QStringList kActionKinds = {
    QStringLiteral("command"),       QStringLiteral("param_write"),
    QStringLiteral("refused"),       QStringLiteral("link"),
    QStringLiteral("program_start"), QStringLiteral("program_stop"),
    QStringLiteral("unclean_stop"),  QStringLiteral("dosing_start"),
    QStringLiteral("dosing_stop"),   QStringLiteral("records_dropped"),
    QStringLiteral("alarm_ack"),     QStringLiteral("port_switch")};

QString Str(const JournalRow& row, const char* key) {
  const QJsonValue v = row.fields.value(QLatin1String(key));
  if (v.isDouble()) return KgText(v.toDouble());
  return v.toString();
}

double Num(const JournalRow& row, const char* key) {
  return row.fields.value(QLatin1String(key)).toDouble();
}

// "2026-12-15T08:00:05.100+03:00" as the journal shows times.
QString IsoAsShown(const QString& iso) {
  const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
  return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : iso;
}

}  // namespace

QString JournalTimeText(qint64 utcMs, int utcOffsetS) {
  return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, utcOffsetS)
      .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString KgText(double kg) {
  QString text = QLocale::c().toString(kg, 'f', 3);
  return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString DurationText(double seconds) {
  const qint64 s = static_cast<qint64>(seconds + 0.5);
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600)
      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString RecordDescription(const JournalRow& row) {
  const QString& k = row.kind;
  if (k == QLatin1String("command")) return QStringLiteral("Команда «%1»").arg(Str(row, "name"));
  if (k == QLatin1String("param_write")) {
    return QStringLiteral("%1: %2 → %3")
        .arg(Str(row, "name"), Str(row, "before"), Str(row, "field").trimmed());
  }
  if (k == QLatin1String("refused")) {
    return QStringLiteral("«%1» не выполнено: идёт дозирование").arg(Str(row, "name"));
  }
  if (k == QLatin1String("link")) return QStringLiteral("Связь: %1").arg(Str(row, "text"));
  if (k == QLatin1String("program_start")) {
    return QStringLiteral("Программа запущена (%1, %2)").arg(Str(row, "port"), Str(row, "user"));
  }
  if (k == QLatin1String("program_stop")) return QStringLiteral("Программа закрыта");
  if (k == QLatin1String("unclean_stop")) {
    return QStringLiteral("Прошлая работа прервана после %1").arg(IsoAsShown(Str(row, "last_at")));
  }
  if (k == QLatin1String("dosing_start")) return QStringLiteral("Пуск дозирования");
  if (k == QLatin1String("dosing_stop")) {
    return QStringLiteral("Дозирование остановлено: партий %1, %2 кг")
        .arg(static_cast<qint64>(Num(row, "batches")))
        .arg(KgText(Num(row, "dosed_kg")));
  }
  if (k == QLatin1String("records_dropped")) {
    return QStringLiteral("Потеряно записей журнала: %1")
        .arg(static_cast<qint64>(Num(row, "count")));
  }
  if (k == QLatin1String("alarm_ack")) {
    return QStringLiteral("Авария %1 квитирована (%2)")
        .arg(static_cast<qint64>(Num(row, "code")))
        .arg(Str(row, "user"));
  }
  if (k == QLatin1String("port_switch")) {
    return QStringLiteral("Порт сменён: %1 → %2 (%3)")
        .arg(Str(row, "from"), Str(row, "to"), Str(row, "user"));
  }
  if (k == QLatin1String("batch"))
    return QStringLiteral("Партия %1 кг").arg(KgText(Num(row, "net_kg")));
  if (k == QLatin1String("alarm") || k == QLatin1String("alarm_begin")) {
    return QStringLiteral("Авария %1: %2")
        .arg(static_cast<qint64>(Num(row, "code")))
        .arg(Str(row, "text"));
  }
  return k;
}

JournalModel::JournalModel(Tab tab, std::shared_ptr<JournalFile> file, QObject* parent)
    : QAbstractTableModel(parent), tab_(tab), file_(std::move(file)) {
  reload();
}

QStringList JournalModel::kinds() const {
  switch (tab_) {
    case Tab::Batches:
      return kBatchKinds;
    case Tab::Alarms:
      return kAlarmKinds;
    case Tab::Actions:
      break;
  }
  return kActionKinds;
}

void JournalModel::setDays(const QDate& from, const QDate& to) {
  from_ = from;
  to_ = to;
  reload();
}

void JournalModel::reload() {
  beginResetModel();
  rows_.clear();
  exhausted_ = false;
  endSeenWithoutBegin_ = false;
  minSeq_ = 0;
  maxSeqExcl_ = 0;
  if (!file_->open()) {
    exhausted_ = true;
    oldestRead_ = newestRead_ = 0;
    endResetModel();
    return;
  }
  const qint64 last = file_->lastSeq();
  if (from_.isValid()) minSeq_ = file_->firstSeqFrom(from_.startOfDay().toMSecsSinceEpoch());
  toMsExcl_ = to_.isValid() ? to_.addDays(1).startOfDay().toMSecsSinceEpoch() : 0;
  if (toMsExcl_ != 0) maxSeqExcl_ = file_->firstSeqFrom(toMsExcl_);
  oldestRead_ = maxSeqExcl_ > 0 ? maxSeqExcl_ : last + 1;
  newestRead_ = oldestRead_ - 1;
  endResetModel();
  fetchMore({});
}

bool JournalModel::accept(const JournalRow& row) {
  if (tab_ != Tab::Alarms) return true;
  if (row.kind == QLatin1String("alarm")) {
    endSeenWithoutBegin_ = true;
    return true;
  }
  if (endSeenWithoutBegin_) {  // the beginning of the episode just read
    endSeenWithoutBegin_ = false;
    return false;
  }
  return true;
}

bool JournalModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !exhausted_;
}

void JournalModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || exhausted_) return;
  std::vector<JournalRow> page = file_->pageBefore(kinds(), oldestRead_, minSeq_, kPageSize);
  if (page.size() < static_cast<std::size_t>(kPageSize)) exhausted_ = true;
  if (page.empty()) return;
  oldestRead_ = page.back().seq;
  std::vector<JournalRow> shown;
  shown.reserve(page.size());
  for (JournalRow& row : page) {
    if (accept(row)) shown.push_back(std::move(row));
  }
  if (shown.empty()) return;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(shown.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(shown.begin()),
               std::make_move_iterator(shown.end()));
  endInsertRows();
}

void JournalModel::refresh() {
  if (!file_->isOpen()) {
    reload();
    return;
  }
  const std::vector<JournalRow> fresh = file_->after(kinds(), newestRead_, 100000);
  for (const JournalRow& row : fresh) {
    newestRead_ = std::max(newestRead_, row.seq);
    if (toMsExcl_ != 0 && row.utcMs >= toMsExcl_) continue;  // past the filter's last day
    if (tab_ == Tab::Alarms && row.kind == QLatin1String("alarm")) {
      // The episode has ended: its open row gives way to the finished one.
      for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (isOpenEpisode(i)) {
          beginRemoveRows({}, i, i);
          rows_.erase(rows_.begin() + i);
          endRemoveRows();
          break;
        }
      }
    }
    beginInsertRows({}, 0, 0);
    rows_.insert(rows_.begin(), row);
    endInsertRows();
  }
}

bool JournalModel::isOpenEpisode(int index) const {
  if (rows_[static_cast<std::size_t>(index)].kind != QLatin1String("alarm_begin")) return false;
  // Only the newest episode can still stand; an older beginning without an end was cut
  // short by the program's stop.
  for (int i = 0; i < index; ++i) {
    const QString& k = rows_[static_cast<std::size_t>(i)].kind;
    if (k == QLatin1String("alarm") || k == QLatin1String("alarm_begin")) return false;
  }
  return true;
}

int JournalModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  switch (tab_) {
    case Tab::Batches:
      return 5;
    case Tab::Alarms:
      return 6;
    case Tab::Actions:
      break;
  }
  return 2;
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QStringList batches = {QStringLiteral("Время"), QStringLiteral("Нетто, кг"),
                                      QStringLiteral("Сумма, кг"), QStringLiteral("Доза"),
                                      QStringLiteral("Остаток")};
  static const QStringList alarms = {QStringLiteral("Начало"),       QStringLiteral("Конец"),
                                     QStringLiteral("Код"),          QStringLiteral("Авария"),
                                     QStringLiteral("Длительность"), QStringLiteral("Повторов")};
  static const QStringList actions = {QStringLiteral("Время"), QStringLiteral("Событие")};
  const QStringList& names = tab_ == Tab::Batches  ? batches
                             : tab_ == Tab::Alarms ? alarms
                                                   : actions;
  return names.value(section);
}

QString JournalModel::cell(const JournalRow& row, int column) const {
  const QString time = JournalTimeText(row.utcMs, row.utcOffsetS);
  switch (tab_) {
    case Tab::Batches:
      switch (column) {
        case 0:
          return time;
        case 1:
          return KgText(Num(row, "net_kg"));
        case 2:
          return KgText(Num(row, "sum_after_kg"));
        case 3:
          return Str(row, "dose");
        default:
          return Str(row, "residual");
      }
    case Tab::Alarms: {
      const bool begun = row.kind == QLatin1String("alarm_begin");
      switch (column) {
        case 0:
          return begun ? time : IsoAsShown(Str(row, "begin"));
        case 1:
          if (!begun) return IsoAsShown(Str(row, "end"));
          return isOpenEpisode(static_cast<int>(&row - rows_.data()))
                     ? QStringLiteral("идёт")
                     : QStringLiteral("не завершена");
        case 2:
          return QString::number(static_cast<qint64>(Num(row, "code")));
        case 3:
          return Str(row, "text");
        case 4:
          return begun ? QString() : DurationText(Num(row, "duration_s"));
        default:
          return begun ? QString() : QString::number(static_cast<qint64>(Num(row, "count")));
      }
    }
    case Tab::Actions:
      break;
  }
  return column == 0 ? time : RecordDescription(row);
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const JournalRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return cell(row, index.column());
  if (role == Qt::ForegroundRole && tab_ == Tab::Alarms && isOpenEpisode(index.row())) {
    return QBrush(QColor(255, 0, 0));
  }
  if (role == Qt::UserRole) return row.seq;
  return {};
}

}  // namespace ormik
