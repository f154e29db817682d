#include "JournalModel.h"

#include <QBrush>
#include <QColor>

#include "JournalFormat.h"
#include "RecordText.h"

namespace ormik {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

QString Kg(const JournalRecord& row, const char* key) {
  const auto kg = row.Number(key);
  return kg ? Q(KgText(*kg)) : QString();
}

// A field as the tab shows it: a number with a decimal comma, a text trimmed.
QString Shown(const JournalRecord& row, const char* key) {
  const JournalValue* v = row.Find(key);
  return v ? Q(ValueText(*v)).trimmed() : QString();
}

}  // namespace

JournalTab TabOf(JournalModel::Tab tab) {
  switch (tab) {
    case JournalModel::Tab::Batches:
      return JournalTab::Batches;
    case JournalModel::Tab::Alarms:
      return JournalTab::Alarms;
    case JournalModel::Tab::Actions:
      break;
  }
  return JournalTab::Actions;
}

JournalModel::JournalModel(Tab tab, std::shared_ptr<JournalReader> reader, QObject* parent)
    : QAbstractTableModel(parent), tab_(tab), reader_(std::move(reader)) {
  reload();
}

std::vector<std::string> JournalModel::kinds() const {
  std::vector<std::string> kinds = KindsOf(TabOf(tab_));
  if (tab_ == Tab::Alarms) kinds.emplace_back(kind::kProgramStart);
  return kinds;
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
  pairing_ = NewestFirstPairing();
  minSeq_ = 0;
  maxSeqExcl_ = 0;
  const auto last = reader_->lastSeq();
  const auto lastStart = reader_->lastSeqOf(kind::kProgramStart);
  toMsExcl_ = to_.isValid() ? to_.addDays(1).startOfDay().toMSecsSinceEpoch() : 0;
  const auto minSeq = from_.isValid()
                          ? reader_->firstSeqFrom(from_.startOfDay().toMSecsSinceEpoch())
                          : std::optional<std::int64_t>(0);
  const auto maxSeq =
      toMsExcl_ != 0 ? reader_->firstSeqFrom(toMsExcl_) : std::optional<std::int64_t>(0);
  if (!last || !lastStart || !minSeq || !maxSeq) {  // not there yet, or not readable
    exhausted_ = true;
    oldestRead_ = newestRead_ = 0;
    endResetModel();
    return;
  }
  lastProgramStart_ = *lastStart;
  minSeq_ = *minSeq;
  maxSeqExcl_ = *maxSeq;
  oldestRead_ = maxSeqExcl_ > 0 ? maxSeqExcl_ : *last + 1;
  newestRead_ = oldestRead_ - 1;
  endResetModel();
  fetchMore({});
}

bool JournalModel::accept(const JournalRecord& row) {
  if (tab_ != Tab::Alarms) return true;
  if (pairing_.Ended(row)) return false;  // shown as the ended episode read before
  return row.kind != kind::kProgramStart;
}

bool JournalModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !exhausted_;
}

void JournalModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || exhausted_) return;
  std::vector<JournalRecord> page = reader_->pageBefore(kinds(), oldestRead_, minSeq_, kPageSize)
                                        .value_or(std::vector<JournalRecord>{});
  if (page.size() < static_cast<std::size_t>(kPageSize)) exhausted_ = true;
  if (page.empty()) return;
  oldestRead_ = page.back().seq;
  std::vector<JournalRecord> shown;
  shown.reserve(page.size());
  for (JournalRecord& row : page) {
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
  if (!reader_->isOpen()) {
    reload();
    return;
  }
  // Refreshed after every commit: a few records. More than a page came meanwhile (the window
  // was busy): read afresh, a page at a time, rather than a long read here.
  const auto fresh = reader_->after(kinds(), newestRead_, kPageSize);
  if (!fresh) return;
  if (fresh->size() >= static_cast<std::size_t>(kPageSize)) {
    reload();
    return;
  }
  for (const JournalRecord& row : *fresh) {
    newestRead_ = std::max<qint64>(newestRead_, row.seq);
    if (toMsExcl_ != 0 && row.at.utcMs >= toMsExcl_) continue;  // past the filter's last day
    if (row.kind == kind::kProgramStart) {
      lastProgramStart_ = row.seq;
      if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
      continue;
    }
    if (tab_ == Tab::Alarms && row.kind == kind::kAlarm) {
      // The episode has ended: its beginning's row gives way to the finished one.
      for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const JournalRecord& shown = rows_[static_cast<std::size_t>(i)];
        if (shown.kind != kind::kAlarmBegin) continue;
        const auto named = BeginSeqOf(row);
        const bool endsIt = named ? *named == shown.seq : isOpenEpisode(i);
        if (!endsIt) continue;
        beginRemoveRows({}, i, i);
        rows_.erase(rows_.begin() + i);
        endRemoveRows();
        break;
      }
    }
    beginInsertRows({}, 0, 0);
    rows_.insert(rows_.begin(), row);
    endInsertRows();
  }
}

bool JournalModel::isOpenEpisode(int index) const {
  const JournalRecord& row = rows_[static_cast<std::size_t>(index)];
  return row.kind == kind::kAlarmBegin &&
         UnendedState(row.seq, lastProgramStart_) == EpisodeState::Standing;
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
  return 3;
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QStringList batches = {QStringLiteral("Время"), QStringLiteral("Нетто, кг"),
                                      QStringLiteral("Сумма, кг"), QStringLiteral("Доза"),
                                      QStringLiteral("Остаток")};
  static const QStringList alarms = {QStringLiteral("Начало"),       QStringLiteral("Конец"),
                                     QStringLiteral("Код"),          QStringLiteral("Авария"),
                                     QStringLiteral("Длительность"), QStringLiteral("Повторов")};
  static const QStringList actions = {QStringLiteral("Время"), QStringLiteral("Событие"),
                                      QStringLiteral("Кто")};
  const QStringList& names = tab_ == Tab::Batches  ? batches
                             : tab_ == Tab::Alarms ? alarms
                                                   : actions;
  return names.value(section);
}

QString JournalModel::cell(const JournalRecord& row, int column) const {
  const QString time = Q(DateTimeText(row.at));
  switch (tab_) {
    case Tab::Batches:
      switch (column) {
        case 0:
          return time;
        case 1:
          return Kg(row, "net_kg");
        case 2:
          return Kg(row, "sum_after_kg");
        case 3:
          return Shown(row, "dose");
        default:
          return Shown(row, "residual");
      }
    case Tab::Alarms: {
      const bool begun = row.kind == kind::kAlarmBegin;
      switch (column) {
        case 0:
          return begun ? time : Q(IsoFieldText(row.Text("begin")));
        case 1:
          if (!begun) return Q(IsoFieldText(row.Text("end")));
          return Q(EpisodeStateText(UnendedState(row.seq, lastProgramStart_)));
        case 2:
          return Shown(row, "code");
        case 3:
          return Shown(row, "text");
        case 4:
          return begun ? QString() : Q(DurationText(row.Number("duration_s").value_or(0.0)));
        default:
          return begun ? QString() : Shown(row, "count");
      }
    }
    case Tab::Actions:
      break;
  }
  if (column == 0) return time;
  return column == 1 ? Q(RecordText(row)) : Q(WhoText(row));
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const JournalRecord& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return cell(row, index.column());
  if (role == Qt::ForegroundRole && tab_ == Tab::Alarms && isOpenEpisode(index.row())) {
    return QBrush(QColor(255, 0, 0));
  }
  if (role == Qt::UserRole) return QVariant::fromValue<qlonglong>(row.seq);
  return {};
}

}  // namespace ormik
