/*
 * Backs the journal's tables for batches, alarms and actions: it holds a window of records, newest
 * first, and turns them into cells, colours and tooltips. reload() empties the window and sets two
 * marks, oldestRead_ and newestRead_; fetchMore() pages downward from the first, while refresh()
 * and fetchNewer() read upward from the second through readNewer(). Each direction trims the
 * opposite end at kMaxRows and moves that end's mark, so that trimmed rows can be read again. On
 * the alarms tab both directions also pair ends with beginnings, to show a finished episode as one
 * row.
 */
#include "JournalModel.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <algorithm>
#include <set>

#include "BatchNumbers.h"
#include "BatchTexts.h"
#include "JournalFormat.h"
#include "OrderRecords.h"
#include "RecordText.h"

namespace ormik {

namespace {

// The Партии tab's column of an order's verdict.
constexpr int kVerdictColumn = 12;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Kilograms with their thousands grouped, as a person reads them in a table, with the
// record's places.
QString Kg(const JournalRecord& row, const char* key) {
  // A record without the number gives an empty cell, not a zero that would read as a weighed
  // value.
  const auto kg = row.Number(key);
  return kg ? Q(GroupedText(*kg, KgPlaces(row))) : QString();
}

// A field as the tab shows it: a number with a decimal comma, a text trimmed.
QString Shown(const JournalRecord& row, const char* key) {
  const JournalValue* v = row.Find(key);
  return v ? Q(ValueText(*v)).trimmed() : QString();
}

}  // namespace

JournalModel::JournalModel(JournalTab tab, std::shared_ptr<JournalReader> reader, QObject* parent)
    : JournalModel(tab, std::make_shared<ReaderRowSource>(std::move(reader)), parent) {}

// Reads the first page at once through reload(), which uses the source unchecked: it must not be
// null.
JournalModel::JournalModel(JournalTab tab, std::shared_ptr<JournalRowSource> source,
                           QObject* parent)
    : QAbstractTableModel(parent), tab_(tab), source_(std::move(source)) {
  reload();
}

// The kinds to read, which on the alarms tab are more than the kinds to show: shows() and accept()
// take the extra ones out again.
std::vector<std::string> JournalModel::kinds() const {
  std::vector<std::string> kinds =
      filter_.kind.empty() ? KindsOf(tab_) : std::vector<std::string>{filter_.kind};
  if (tab_ == JournalTab::Alarms) {
    // The beginnings alone: the ends are read to leave out the episodes that ended.
    if (filter_.kind == kind::kAlarmBegin) kinds.emplace_back(kind::kAlarm);
    // Program starts are read for the bookkeeping: they move lastProgramStart_ and make
    // closedBeginnings() forget the beginnings of the run before.
    kinds.emplace_back(kind::kProgramStart);
  }
  return kinds;
}

// With no kind chosen this is true for program starts too, so the alarms tab has to leave those
// out by itself.
bool JournalModel::shows(const std::string& kind) const {
  return filter_.kind.empty() || kind == filter_.kind;
}

RecordFilter JournalModel::recordFilter() const {
  RecordFilter records;
  if (tab_ == JournalTab::Alarms) {
    records.alarmCode = filter_.alarmCode;
    // Program starts are listed as exempt because the pairing needs them whichever alarm code is
    // chosen.
    records.exempt = {kind::kProgramStart};
  }
  records.text = filter_.text;
  return records;
}

// Rows held under the old filter cannot be reused, since the records it passed over were not kept:
// everything is read again.
void JournalModel::setFilter(const TabFilter& filter) {
  filter_ = filter;
  reload();
}

// The checks run from the most particular reason to the most general: a search that was cut short
// must be told before the plain "nothing by this filter", which would claim that the whole journal
// was searched.
QString JournalModel::emptyText() const {
  if (!rows_.empty()) return {};
  if (!source_->isOpen()) return QStringLiteral("Журнала пока нет: записей нет");
  if (!filter_.text.empty() && source_->searchCut()) {
    return QStringLiteral("Среди последних %1 записей не найдено: сузьте дни, чтобы искать раньше")
        .arg(QLocale(QLocale::Russian).toString(JournalReader::kSearchedRowsAtMost));
  }
  if (filter_.active()) return QStringLiteral("Нет записей по этому фильтру");
  if (from_.isValid() || to_.isValid()) return QStringLiteral("Нет записей за выбранные дни");
  return QStringLiteral("Записей пока нет");
}

// Both days are inclusive, and an invalid date leaves its side open.
void JournalModel::setDays(const QDate& from, const QDate& to) {
  from_ = from;
  to_ = to;
  reload();
}

// Every mark and cache is cleared between beginResetModel() and endResetModel(), so that no
// pairing, acknowledgement or bound from the earlier filter or days outlives its rows.
void JournalModel::reload() {
  beginResetModel();
  rows_.clear();
  exhausted_ = false;
  topDropped_ = false;
  newerUnread_ = false;
  pairing_ = NewestFirstPairing();
  acknowledgements_.clear();
  minSeq_ = 0;
  maxSeqExcl_ = 0;
  const auto last = source_->lastSeq();
  const auto lastStart = source_->lastSeqOf(kind::kProgramStart);
  // The bound is the start of the day after the last one: for 31 January it is 1 February 00:00,
  // exclusive. It is kept as a time as well as a seq, because readNewer() meets records that had
  // no seq yet when the bound was looked up. Zero means no bound.
  toMsExcl_ = to_.isValid() ? to_.addDays(1).startOfDay().toMSecsSinceEpoch() : 0;
  const auto minSeq = from_.isValid()
                          ? source_->firstSeqFrom(from_.startOfDay().toMSecsSinceEpoch())
                          : std::optional<std::int64_t>(0);
  const auto maxSeq =
      toMsExcl_ != 0 ? source_->firstSeqFrom(toMsExcl_) : std::optional<std::int64_t>(0);
  if (!last || !lastStart || !minSeq || !maxSeq) {  // not there yet, or not readable
    // Marking the model exhausted stops the view from asking for pages, and loaded_ = false makes
    // the next refresh() try the whole reload again.
    exhausted_ = true;
    loaded_ = false;
    oldestRead_ = newestRead_ = 0;
    endResetModel();
    return;
  }
  loaded_ = true;
  lastProgramStart_ = *lastStart;
  minSeq_ = *minSeq;
  maxSeqExcl_ = *maxSeq;
  // oldestRead_ is exclusive and newestRead_ inclusive. With a last seq of 500 and no end day they
  // become 501 and 500: the first page takes seqs below 501, and readNewer() those above 500. With
  // an end bound of 301 they become 301 and 300.
  oldestRead_ = maxSeqExcl_ > 0 ? maxSeqExcl_ : *last + 1;
  newestRead_ = oldestRead_ - 1;
  endResetModel();
  // Called after endResetModel(), because fetchMore() announces inserted rows of its own and that
  // must not happen inside a reset.
  fetchMore({});
}

// Expects records newest first, so that an end comes by before the beginning it closes. The
// pairing is asked ahead of the other tests so that it sees each record, also those that are not
// shown.
bool JournalModel::accept(const JournalRecord& row) {
  if (tab_ != JournalTab::Alarms) return true;
  if (pairing_.Ended(row)) return false;  // shown as the ended episode read before
  return row.kind != kind::kProgramStart && shows(row.kind);
}

bool JournalModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && !exhausted_;
}

void JournalModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || exhausted_) return;
  std::vector<JournalRow> shown;
  // A page may show nothing (alarm ends read only to leave out their beginnings): the
  // view asks for more only when rows came in, so read on until some do.
  while (shown.empty() && !exhausted_) {
    std::vector<JournalRecord> page =
        source_->pageBefore(kinds(), oldestRead_, minSeq_, kPageSize, recordFilter())
            .value_or(std::vector<JournalRecord>{});
    // A page shorter than asked for means that nothing older is left. A failed read arrives here
    // as an empty page and stops the fetching too, until reload() or dropOldest() clears the flag.
    if (page.size() < static_cast<std::size_t>(kPageSize)) exhausted_ = true;
    if (page.empty()) return;
    // The mark follows the last record read, not the last one shown; otherwise a page of hidden
    // records would be read over and over.
    oldestRead_ = page.back().seq;
    shown.reserve(page.size());
    for (JournalRecord& row : page) {
      if (accept(row)) shown.emplace_back(std::move(row));
    }
  }
  if (shown.empty()) return;
  // The page is newest first, while numberBatches() counts upward from the oldest. It gets no
  // older row, as the batch before this page has not been read yet.
  std::reverse(shown.begin(), shown.end());
  numberBatches(shown, nullptr);
  std::reverse(shown.begin(), shown.end());
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(shown.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(shown.begin()),
               std::make_move_iterator(shown.end()));
  endInsertRows();
  dropNewest();
}

// Reads one page upward from newestRead_ and puts what is to be shown on top. Returns the number
// of rows added, or -1 when the source could not be read; 0 can also mean that the records read
// were all hidden.
int JournalModel::readNewer() {
  // An acknowledgement may have been stored since: rows without one look again.
  for (auto it = acknowledgements_.begin(); it != acknowledgements_.end();) {
    it = it->second.found ? std::next(it) : acknowledgements_.erase(it);
  }
  // One record more than a page: an alarm_begin at the page's end is shown only when no
  // end follows it.
  const auto read = source_->after(kinds(), newestRead_, kPageSize + 1, recordFilter());
  if (!read) return -1;
  std::vector<JournalRecord> raw = *read;
  // Getting no more than a page, though one record more was asked for, shows that the journal's
  // newest record has been reached.
  bool atHead = raw.size() <= static_cast<std::size_t>(kPageSize);
  if (toMsExcl_ != 0) {  // nothing past the filter's last day
    const auto past = std::find_if(
        raw.begin(), raw.end(), [this](const JournalRecord& r) { return r.at.utcMs >= toMsExcl_; });
    if (past != raw.end()) {
      raw.erase(past, raw.end());
      atHead = true;
    }
  }
  // The extra record serves the pairing alone. It is not counted into newestRead_, so the next
  // call reads it again as its first. The subtraction cannot go below zero, since away from the
  // head raw holds more than a page.
  const std::size_t count = atHead ? raw.size() : raw.size() - 1;
  // The beginnings the ends read here close, held or read with them: they are shown as
  // the finished episodes.
  const std::map<std::int64_t, std::int64_t> closes = closedBeginnings(raw);
  std::set<std::int64_t> ended;
  for (const auto& link : closes) ended.insert(link.second);
  std::vector<JournalRow> shown;  // oldest first
  for (std::size_t i = 0; i < count; ++i) {
    JournalRecord& row = raw[i];
    // Moved for hidden records too, so that they are not read again and the loop in refresh()
    // comes to an end.
    newestRead_ = std::max<qint64>(newestRead_, row.seq);
    if (row.kind == kind::kProgramStart) {
      lastProgramStart_ = row.seq;
      // The state and colour of the open episodes are worked out from lastProgramStart_, so a new
      // start can change rows already on the screen.
      if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
      if (tab_ == JournalTab::Alarms) continue;
    }
    if (tab_ == JournalTab::Alarms) {
      if (row.kind == kind::kAlarmBegin && ended.count(row.seq) != 0) continue;
      if (const auto closed = closes.find(row.seq); closed != closes.end()) {
        // The episode shown as open has ended: the finished one takes its place.
        for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
          const JournalRow& held = rows_[static_cast<std::size_t>(r)];
          if (held.kind != kind::kAlarmBegin || held.seq != closed->second) continue;
          beginRemoveRows({}, r, r);
          rows_.erase(rows_.begin() + r);
          endRemoveRows();
          break;
        }
      }
    }
    // When the beginnings alone are chosen, an end has by now removed its beginning from the rows
    // and is itself dropped here.
    if (!shows(row.kind)) continue;
    shown.emplace_back(std::move(row));
  }
  if (atHead) {
    topDropped_ = false;
    newerUnread_ = false;
  }
  if (!shown.empty()) {
    // Must come before the insertion: the pointer to the front row would not survive a change of
    // rows_.
    numberBatches(shown, rows_.empty() ? nullptr : &rows_.front());
    beginInsertRows({}, 0, static_cast<int>(shown.size()) - 1);
    // The new rows are oldest first and the table newest first, hence the reverse iterators.
    rows_.insert(rows_.begin(), std::make_move_iterator(shown.rbegin()),
                 std::make_move_iterator(shown.rend()));
    endInsertRows();
    dropOldest();
  }
  return static_cast<int>(shown.size());
}

// Maps the seq of each end to the seq of the beginning it closes: an episode held open from seq 10
// and an end read at seq 25 give {25: 10}. Empty on the other tabs.
std::map<std::int64_t, std::int64_t> JournalModel::closedBeginnings(
    const std::vector<JournalRecord>& oldestFirst) const {
  std::map<std::int64_t, std::int64_t> closes;
  if (tab_ != JournalTab::Alarms) return closes;
  EpisodeLinker linker;
  // Walks from the bottom row up, so that the linker gets the held beginnings oldest first, in the
  // same order as the records that follow.
  for (int r = static_cast<int>(rows_.size()) - 1; r >= 0; --r) {
    if (!isOpenEpisode(r)) continue;
    JournalRecord begin = rows_[static_cast<std::size_t>(r)];
    linker.Take(begin);
  }
  for (const JournalRecord& row : oldestFirst) {
    // An end that names no beginning never closes one of an earlier run.
    if (row.kind == kind::kProgramStart) linker = EpisodeLinker();
    JournalRecord taken = row;
    if (const auto begin = linker.Take(taken)) closes[row.seq] = *begin;
  }
  return closes;
}

// Sets each batch's number within its recorded local day. The rows must be oldest first; `older`
// is the row just before them, or null when it is not held.
void JournalModel::numberBatches(std::vector<JournalRow>& oldestFirst, const JournalRow* older) {
  if (tab_ != JournalTab::Batches || oldestFirst.empty()) return;
  if (!filter_.text.empty()) {
    // The filter passed over batches between the rows: each is counted from the row before
    // it, along the seqs, or from its day's start.
    const JournalRow* previous = older;
    for (JournalRow& row : oldestFirst) {
      std::int64_t before = 0;
      if (previous && RecordedLocalDay(previous->at) == RecordedLocalDay(row.at)) {
        // If the previous row is number 7 of the day and the search passed over 2 batches since,
        // before is 9 and this row gets 10.
        before = previous->numberInDay +
                 source_->countBetween(kind::kBatch, previous->seq, row.seq).value_or(0);
      } else {
        before =
            source_->countBefore(kind::kBatch, RecordedDayStartUtcMs(row.at), row.at.utcMs, row.seq)
                .value_or(0);
      }
      row.numberInDay = static_cast<int>(before) + 1;
      previous = &row;
    }
    return;
  }
  std::vector<WallTime> times;
  times.reserve(oldestFirst.size());
  for (const JournalRow& row : oldestFirst) times.push_back(row.at);
  const JournalRow& first = oldestFirst.front();
  int before = 0;
  if (older && RecordedLocalDay(older->at) == RecordedLocalDay(first.at)) {
    // On the same day the numbering goes on from the row before without asking the journal;
    // otherwise the day's earlier batches are counted there. A failed count is taken as 0.
    before = older->numberInDay;
  } else {
    before = static_cast<int>(
        source_
            ->countBefore(kind::kBatch, RecordedDayStartUtcMs(first.at), first.at.utcMs, first.seq)
            .value_or(0));
  }
  const std::vector<int> numbers = NumbersInDay(times, before);
  for (std::size_t i = 0; i < oldestFirst.size(); ++i) oldestFirst[i].numberInDay = numbers[i];
}

// A failed read gives 0 here, so the caller cannot tell it from nothing new.
int JournalModel::fetchNewer() {
  if (!canFetchNewer()) return 0;
  return std::max(0, readNewer());
}

void JournalModel::refresh() {
  // Read whole once the file is there: another tab's reading may have opened the source
  // they share, and this tab still says there was no journal.
  if (!loaded_) {
    reload();
    return;
  }
  newerUnread_ = true;
  // Read when the view goes back to the top, not under the operator's eyes.
  if (!following_ || topDropped_) return;
  while (newerUnread_) {
    if (readNewer() < 0) return;  // not readable now: tried again on the next commit
  }
}

// Trims the bottom after rows came in on top. The fetching downward has to be opened again, or the
// rows dropped here could not be scrolled back to.
void JournalModel::dropOldest() {
  const int excess = static_cast<int>(rows_.size()) - kMaxRows;
  if (excess <= 0) return;
  const int size = static_cast<int>(rows_.size());
  beginRemoveRows({}, size - excess, size - 1);
  rows_.erase(rows_.end() - excess, rows_.end());
  endRemoveRows();
  // Read again from the new bottom row when scrolled to; the ends held claim their
  // beginnings below them again.
  exhausted_ = false;
  // The mark is exclusive, so the next page begins just below the row that is now last.
  oldestRead_ = rows_.back().seq;
  pairing_ = NewestFirstPairing();
  // rows_ runs newest first, the order the pairing needs.
  for (const JournalRow& row : rows_) pairing_.Ended(row);
}

// Trims the top after rows came in at the bottom. topDropped_ then keeps refresh() from adding
// rows over the gap until readNewer() has reached the head again.
void JournalModel::dropNewest() {
  const int excess = static_cast<int>(rows_.size()) - kMaxRows;
  if (excess <= 0) return;
  beginRemoveRows({}, 0, excess - 1);
  rows_.erase(rows_.begin(), rows_.begin() + excess);
  endRemoveRows();
  topDropped_ = true;
  // Moved back to the top row still held, so that readNewer() starts with the first row dropped.
  newestRead_ = rows_.front().seq;
}

// Finds when and by whom an episode was acknowledged, keeping the answer by the row's seq. An
// entry not found yet is looked up again at each call, as the acknowledgement may still come. The
// reference points into the cache, which reload() and readNewer() clear, so it is for use at once.
const JournalModel::Acknowledgement& JournalModel::acknowledgementOf(const JournalRow& row) const {
  Acknowledgement& known = acknowledgements_[row.seq];
  if (known.found) return known;
  const bool begun = row.kind == kind::kAlarmBegin;
  // An ended episode's row carries the seq of its beginning, and the search must start from there:
  // the acknowledgement may have come before the end. Zero stands for no known beginning and
  // leaves the cells empty.
  const std::int64_t beginSeq = begun ? row.seq : BeginSeqOf(row).value_or(0);
  const auto code = row.Integer("code");
  if (beginSeq == 0 || !code) return known;
  // A few acknowledgements of the code after the beginning: one click makes one per
  // episode it finds, so the one sought is among the first.
  constexpr int kAcksLooked = 16;
  RecordFilter byCode;
  byCode.alarmCode = static_cast<int>(*code);
  const auto acks = source_->after({kind::kAlarmAck}, beginSeq, kAcksLooked, byCode);
  if (!acks) return known;
  if (const JournalRecord* ack = AcknowledgementOf(begun ? 0 : row.seq, *acks)) {
    known.found = true;
    known.at = Q(DateTimeText(ack->at));
    known.who = Q(WhoText(*ack));
  }
  return known;
}

// The index must be that of a held row; it is not checked here.
bool JournalModel::isOpenEpisode(int index) const {
  const JournalRow& row = rows_[static_cast<std::size_t>(index)];
  return row.kind == kind::kAlarmBegin &&
         UnendedState(row.seq, lastProgramStart_) == EpisodeState::Standing;
}

int JournalModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// The counts must agree with the headers in headerData() and the cases in cell(), and the
// verdict's position with kVerdictColumn.
int JournalModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  switch (tab_) {
    case JournalTab::Batches:
      return 14;
    case JournalTab::Alarms:
      return 8;
    case JournalTab::Actions:
      break;
  }
  return 3;
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const QStringList batches = {
      QStringLiteral("Время"),    QStringLiteral("Нетто, кг"),  QStringLiteral("Сумма, кг"),
      QStringLiteral("Доза"),     QStringLiteral("Остаток"),    QStringLiteral("№ за сутки"),
      QStringLiteral("№ записи"), QStringLiteral("Заказ"),      QStringLiteral("Продукт"),
      QStringLiteral("Лот"),      QStringLiteral("№ в заказе"), QStringLiteral("Компонент"),
      QStringLiteral("Вердикт"),  QStringLiteral("Отметки")};
  static const QStringList alarms = {QStringLiteral("Начало"),       QStringLiteral("Конец"),
                                     QStringLiteral("Код"),          QStringLiteral("Авария"),
                                     QStringLiteral("Длительность"), QStringLiteral("Повторов"),
                                     QStringLiteral("Квитирована"),  QStringLiteral("Кем")};
  static const QStringList actions = {QStringLiteral("Время"), QStringLiteral("Событие"),
                                      QStringLiteral("Кто")};
  const QStringList& names = tab_ == JournalTab::Batches  ? batches
                             : tab_ == JournalTab::Alarms ? alarms
                                                          : actions;
  // value() gives an empty text for a section past the list instead of failing.
  return names.value(section);
}

// The last column of each tab is the default branch, so a column added at the end needs a case of
// its own before it.
QString JournalModel::cell(const JournalRow& row, int column) const {
  const QString time = Q(DateTimeText(row.at));
  switch (tab_) {
    case JournalTab::Batches:
      switch (column) {
        case 0:
          return time;
        case 1:
          return Kg(row, "net_kg");
        case 2:
          return Kg(row, "sum_after_kg");
        case 3:
          return Shown(row, "dose");
        case 4:
          return Shown(row, "residual");
        case 5:
          return QString::number(row.numberInDay);
        case 6:
          return QString::number(row.seq);
        case 7:
          return Q(BatchOrderId(row));
        case 8:
          return Shown(row, "product");
        case 9:
          return Shown(row, "lot");
        case 10:
          return Q(BatchNumberText(row));
        case 11:
          return Q(BatchComponentText(row, std::nullopt));
        case kVerdictColumn:
          return Q(BatchVerdictCell(row));
        default:
          return Q(BatchFlagsText(row));
      }
    case JournalTab::Alarms: {
      // A beginning has no end, duration or count yet: its end column tells the episode's state
      // instead, and the other two stay empty.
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
        case 5:
          return begun ? QString() : Shown(row, "count");
        case 6:
          return acknowledgementOf(row).at;
        default:
          return acknowledgementOf(row).who;
      }
    }
    case JournalTab::Actions:
      break;
  }
  if (column == 0) return time;
  return column == 1 ? Q(RecordText(row)) : Q(WhoText(row));
}

// Decides the alignment by position, so it has to follow when columns are moved.
bool JournalModel::isNumberColumn(int column) const {
  switch (tab_) {
    case JournalTab::Batches:
      return column >= 1 && column <= 6;
    case JournalTab::Alarms:
      return column == 2 || column == 4 || column == 5;
    case JournalTab::Actions:
      break;
  }
  return false;
}

// Roles that are not handled get an empty value, which leaves the view to its defaults.
QVariant JournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const JournalRow& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) return cell(row, index.column());
  if (role == Qt::ToolTipRole) {
    // A code alone tells little: its tooltip names the alarm.
    if (tab_ == JournalTab::Alarms && index.column() == 2) {
      return cell(row, 2) + QStringLiteral(": ") + cell(row, 3);
    }
    // The tooltip repeats the cell's text, so that it can be read whole in a narrow column.
    return cell(row, index.column());
  }
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(Qt::AlignVCenter |
                               (isNumberColumn(index.column()) ? Qt::AlignRight : Qt::AlignLeft));
  }
  if (role == Qt::ForegroundRole && tab_ == JournalTab::Alarms && isOpenEpisode(index.row())) {
    return QBrush(QColor(255, 0, 0));
  }
  // A batch out of its order's tolerance stands out as its alarm did.
  if (role == Qt::ForegroundRole && tab_ == JournalTab::Batches &&
      index.column() == kVerdictColumn && BatchOutOfTolerance(row)) {
    return QBrush(QColor(255, 0, 0));
  }
  // Gives the record's seq for any column, so a row can be identified without parsing its text.
  if (role == Qt::UserRole) return QVariant::fromValue<qlonglong>(row.seq);
  return {};
}

}  // namespace ormik
