#include "SideArea.h"

#include <QApplication>
#include <QDateTime>
#include <QFutureWatcher>
#include <QSplitter>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "JournalFormat.h"
#include "JournalKinds.h"
#include "JournalTime.h"
#include "LongWorkPool.h"

namespace ormik {

namespace {

// The widest span the trend shows: what it reads back at start and all it holds.
constexpr qint64 kHistoryMs = 8LL * 3600 * 1000;
// The trend around a double-clicked batch, either side of it.
constexpr qint64 kAroundBatchMs = 30 * 60 * 1000;
// The most events one commit's read takes.
constexpr int kEventsPerRead = 100000;

const std::vector<std::string> kEventKinds = {kind::kBatch, kind::kAlarmBegin, kind::kAlarm};

// On a worker: the seconds and the events of [fromMs, toMs), and the file's last record.
SideArea::TrendRead ReadSpan(const QString& path, qint64 fromMs, qint64 toMs) {
  SideArea::TrendRead read;
  JournalReader reader(path, "trend");
  if (!reader.open()) return read;
  read.opened = true;
  read.samples = reader.samples(fromMs, toMs).value_or(std::vector<TrendSample>{});
  JournalReader::Range range;
  range.kinds = kEventKinds;
  range.fromMs = fromMs;
  range.toMs = toMs;
  read.events = reader.read(range).value_or(std::vector<JournalRecord>{});
  read.lastSeq = reader.lastSeq().value_or(0);
  return read;
}

// On a worker: the events after `afterSeq`.
SideArea::TrendRead ReadEventsAfter(const QString& path, qint64 afterSeq) {
  SideArea::TrendRead read;
  JournalReader reader(path, "trend");
  if (!reader.open()) return read;
  read.opened = true;
  read.events =
      reader.after(kEventKinds, afterSeq, kEventsPerRead).value_or(std::vector<JournalRecord>{});
  return read;
}

}  // namespace

SideArea::SideArea(const QString& journalPath, QWidget* parent)
    : QWidget(parent),
      path_(journalPath),
      reader_(std::make_shared<JournalReader>(journalPath, "view")) {
  setObjectName(QStringLiteral("SideArea"));
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter_ = splitter;
  trend_ = new TrendPanel(splitter);
  splitter->addWidget(trend_);
  makeJournalPanel(splitter);
  splitter->setStretchFactor(0, 2);
  splitter->setStretchFactor(1, 3);
  splitter->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
  // Beside the form it sits on the teal viewport; it keeps the desktop's own colours.
  QPalette own = palette();
  for (const auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                          QPalette::Button, QPalette::ButtonText}) {
    own.setColor(role, QApplication::palette().color(role));
  }
  setPalette(own);
  setAutoFillBackground(true);

  trend_->chart().data().KeepOnly(kHistoryMs);
  readNext();
}

void SideArea::makeJournalPanel(QSplitter* splitter) {
  journal_ = new JournalPanel(reader_, splitter);
  splitter->insertWidget(1, journal_);
  connect(journal_, &JournalPanel::batchActivated, this, &SideArea::showBatch);
  connect(journal_, &JournalPanel::reportRequested, this, &SideArea::reportRequested);
  connect(journal_, &JournalPanel::ticketRequested, this, &SideArea::ticketRequested);
}

void SideArea::followJournal(const QString& journalPath) {
  path_ = journalPath;
  reader_ = std::make_shared<JournalReader>(journalPath, "view");
  const QList<int> sizes = splitter_->sizes();
  delete journal_;
  makeJournalPanel(splitter_);
  splitter_->setSizes(sizes);
  // The seconds read back from the new file show the places last known.
  const int places = trend_->chart().data().weightPlaces;
  trend_->chart().data() = TrendData();
  trend_->chart().data().weightPlaces = places;
  trend_->chart().data().KeepOnly(kHistoryMs);
  trend_->chart().dataChanged();
  // What was being read belongs to the old file.
  ++generation_;
  reading_ = false;
  batchReading_ = false;
  historyWanted_ = true;
  historyRead_ = false;
  eventsReadTo_ = 0;
  wantedSeq_ = 0;
  readNext();
}

void SideArea::setAlarmList(QWidget* list) {
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, list);
}

template <typename Read, typename Apply>
void SideArea::runRead(Read read, Apply apply) {
  auto* watcher = new QFutureWatcher<TrendRead>(this);
  connect(watcher, &QFutureWatcherBase::finished, this,
          [this, watcher, generation = generation_, apply = std::move(apply)] {
            watcher->deleteLater();
            if (generation == generation_) apply(watcher->result());
          });
  watcher->setFuture(QtConcurrent::run(&LongWorkPool(), std::move(read)));
}

void SideArea::readNext() {
  if (reading_) return;
  if (historyWanted_) {
    historyWanted_ = false;
    reading_ = true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    runRead([path = path_, now] { return ReadSpan(path, now - kHistoryMs, now + 1); },
            [this](const TrendRead& history) { historyArrived(history); });
  } else if (historyRead_ && wantedSeq_ > eventsReadTo_) {
    reading_ = true;
    runRead(
        [path = path_, after = eventsReadTo_] { return ReadEventsAfter(path, after); },
        [this, wanted = wantedSeq_](const TrendRead& events) { eventsArrived(events, wanted); });
  }
}

void SideArea::historyArrived(const TrendRead& history) {
  reading_ = false;
  // A file not made yet is read when the writer first commits to it.
  if (history.opened) {
    TrendData& live = trend_->chart().data();
    TrendData data;
    data.weightPlaces = live.weightPlaces;
    data.KeepOnly(kHistoryMs);
    for (const TrendSample& s : history.samples) data.AddSample(s);
    bands_ = Bands();
    takeEvents(history.events, data, bands_);
    // The seconds that came live during the read follow those read back.
    for (const TrendSample& s : live.samples) data.AddSample(s);
    live = std::move(data);
    historyRead_ = true;
    eventsReadTo_ = history.lastSeq;
    trend_->chart().dataChanged();
  }
  readNext();
  emit trendRead();
}

void SideArea::eventsArrived(const TrendRead& events, qint64 wantedSeq) {
  reading_ = false;
  takeEvents(events.events, trend_->chart().data(), bands_);
  eventsReadTo_ =
      events.events.empty() ? wantedSeq : std::max<qint64>(wantedSeq, events.events.back().seq);
  if (!events.events.empty()) trend_->chart().dataChanged(true);
  readNext();
  emit trendRead();
}

void SideArea::showBatch(qint64 utcMs) {
  // Read afresh from the journal: the live trend holds only the last eight hours.
  const int asked = ++batchAsked_;
  batchReading_ = true;
  runRead([path = path_,
           utcMs] { return ReadSpan(path, utcMs - kAroundBatchMs, utcMs + kAroundBatchMs); },
          [this, asked, utcMs](TrendRead past) {
            if (asked != batchAsked_) return;  // a later double-click's trend is coming
            batchArrived(std::move(past), utcMs);
          });
}

void SideArea::batchArrived(TrendRead read, qint64 utcMs) {
  batchReading_ = false;
  TrendData past;
  for (const TrendSample& s : read.samples) past.AddSample(s);
  Bands bands;
  takeEvents(read.events, past, bands);
  trend_->setSpanMinutes(10);
  trend_->chart().showPast(std::move(past), utcMs);
  emit trendRead();
}

void SideArea::takeEvents(const std::vector<JournalRecord>& rows, TrendData& data, Bands& bands) {
  for (const JournalRecord& row : rows) {
    if (row.kind == kind::kBatch) {
      TrendBatch batch{row.at.utcMs, row.Number("net_kg").value_or(0.0)};
      batch.places = KgPlaces(row);
      const auto dose = row.Number("dose_kg");
      batch.hasDose = dose.has_value();
      batch.doseKg = dose.value_or(0.0);
      data.AddBatch(batch);
      continue;
    }
    TrendAlarm alarm;
    alarm.code = static_cast<int>(row.Integer("code").value_or(0));
    alarm.text = row.Text("text");
    JournalRecord taken = row;
    const auto closes = bands.episodes.Take(taken);
    if (row.kind == kind::kAlarmBegin) {
      alarm.beginMs = alarm.endMs = row.at.utcMs;
      bands.beginMsBySeq[row.seq] = row.at.utcMs;
      data.BeginAlarm(alarm);
      continue;
    }
    // The band begins where its beginning's band was drawn; without one, where the record
    // says the episode began.
    const auto drawn = closes ? bands.beginMsBySeq.find(*closes) : bands.beginMsBySeq.end();
    const auto begin = ParseLocalIsoText(row.Text("begin"));
    alarm.beginMs = drawn != bands.beginMsBySeq.end() ? drawn->second
                    : begin                           ? begin->utcMs
                                                      : row.at.utcMs;
    if (drawn != bands.beginMsBySeq.end()) bands.beginMsBySeq.erase(drawn);
    alarm.endMs = row.at.utcMs;
    data.EndAlarm(alarm);
  }
}

void SideArea::Store(const TrendSample& sample) {
  trend_->chart().data().AddSample(sample);
  trend_->chart().dataChanged();
}

void SideArea::committed(qint64 lastSeq) {
  // The tabs read a page on this thread; the trend's reads go to the pool.
  if (!reader_->isOpen() && !reader_->open()) return;
  journal_->refresh();
  wantedSeq_ = std::max(wantedSeq_, lastSeq);
  if (!historyRead_) historyWanted_ = true;
  readNext();
}

}  // namespace ormik
