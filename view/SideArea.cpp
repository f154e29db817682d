#include "SideArea.h"

#include <QApplication>
#include <QDateTime>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "JournalFormat.h"
#include "JournalKinds.h"
#include "JournalTime.h"

namespace ormik {

namespace {

// The widest span the trend shows: what it reads back at start and all it holds.
constexpr qint64 kHistoryMs = 8LL * 3600 * 1000;

const std::vector<std::string> kEventKinds = {kind::kBatch, kind::kAlarmBegin, kind::kAlarm};

std::vector<JournalRecord> Between(JournalReader& reader, qint64 fromMs, qint64 toMs) {
  JournalReader::Range range;
  range.kinds = kEventKinds;
  range.fromMs = fromMs;
  range.toMs = toMs;
  return reader.read(range).value_or(std::vector<JournalRecord>{});
}

}  // namespace

SideArea::SideArea(const QString& journalPath, QWidget* parent)
    : QWidget(parent), reader_(std::make_shared<JournalReader>(journalPath, "view")) {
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
  loadHistory();
}

void SideArea::makeJournalPanel(QSplitter* splitter) {
  journal_ = new JournalPanel(reader_, splitter);
  splitter->insertWidget(1, journal_);
  journal_->onBatchActivated = [this](qint64 utcMs) { showBatch(utcMs); };
  journal_->onReportRequested = [this] {
    if (onReportRequested) onReportRequested();
  };
}

void SideArea::followJournal(const QString& journalPath) {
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
  eventsReadTo_ = 0;
  loadHistory();
  trend_->chart().dataChanged();
}

void SideArea::setAlarmList(QWidget* list) {
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, list);
}

void SideArea::loadHistory() {
  if (!reader_->open()) return;
  bands_ = Bands();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  TrendData& data = trend_->chart().data();
  for (const TrendSample& s :
       reader_->samples(now - kHistoryMs, now + 1).value_or(std::vector<TrendSample>{})) {
    data.AddSample(s);
  }
  takeEvents(Between(*reader_, now - kHistoryMs, now + 1));
  eventsReadTo_ = reader_->lastSeq().value_or(0);
  trend_->chart().dataChanged();
}

void SideArea::showBatch(qint64 utcMs) {
  // Read afresh from the journal: the live trend holds only the last eight hours.
  constexpr qint64 kAround = 30 * 60 * 1000;
  TrendData past;
  for (const TrendSample& s :
       reader_->samples(utcMs - kAround, utcMs + kAround).value_or(std::vector<TrendSample>{})) {
    past.AddSample(s);
  }
  Bands bands;
  takeEvents(Between(*reader_, utcMs - kAround, utcMs + kAround), past, bands);
  trend_->setSpanMinutes(10);
  trend_->chart().showPast(std::move(past), utcMs);
}

void SideArea::takeEvents(const std::vector<JournalRecord>& rows) {
  takeEvents(rows, trend_->chart().data(), bands_);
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
  if (!reader_->isOpen()) {
    if (!reader_->open()) return;
    journal_->refresh();
    loadHistory();
    return;
  }
  journal_->refresh();
  if (lastSeq > eventsReadTo_) {
    const std::vector<JournalRecord> rows =
        reader_->after(kEventKinds, eventsReadTo_, 100000).value_or(std::vector<JournalRecord>{});
    takeEvents(rows);
    eventsReadTo_ = rows.empty() ? lastSeq : std::max<qint64>(lastSeq, rows.back().seq);
    if (!rows.empty()) trend_->chart().dataChanged(true);
  }
}

}  // namespace ormik
