#include "SideArea.h"

#include <QApplication>
#include <QDateTime>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace ormik {

namespace {

constexpr qint64 kHistoryMs = 8LL * 3600 * 1000;
// Kept a little beyond the widest span, trimmed once a minute.
constexpr qint64 kKeepMs = kHistoryMs + 10 * 60 * 1000;
constexpr int kTrimEverySamples = 60;

const QStringList kEventKinds = {QStringLiteral("batch"), QStringLiteral("alarm_begin"),
                                 QStringLiteral("alarm")};

qint64 IsoMs(const QJsonValue& v) {
  return QDateTime::fromString(v.toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

}  // namespace

SideArea::SideArea(const QString& journalPath, QWidget* parent)
    : QWidget(parent), file_(std::make_shared<JournalFile>(journalPath)) {
  setObjectName(QStringLiteral("SideArea"));
  auto* splitter = new QSplitter(Qt::Vertical, this);
  trend_ = new TrendPanel(splitter);
  journal_ = new JournalPanel(file_, splitter);
  splitter->addWidget(trend_);
  splitter->addWidget(journal_);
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

  journal_->onBatchActivated = [this](qint64 utcMs) { showBatch(utcMs); };
  journal_->onReportRequested = [this] {
    if (onReportRequested) onReportRequested();
  };
  loadHistory();
}

void SideArea::setAlarmList(QWidget* list) {
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, list);
}

void SideArea::loadHistory() {
  if (!file_->open()) return;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  TrendData& data = trend_->chart().data();
  for (const TrendSample& s : file_->samples(now - kHistoryMs, now + 1)) data.AddSample(s);
  takeEvents(file_->between(kEventKinds, now - kHistoryMs, now + 1));
  eventsReadTo_ = file_->lastSeq();
  trend_->chart().dataChanged();
}

void SideArea::showBatch(qint64 utcMs) {
  // Read afresh from the journal: the live trend holds only the last eight hours.
  constexpr qint64 kAround = 30 * 60 * 1000;
  TrendData past;
  for (const TrendSample& s : file_->samples(utcMs - kAround, utcMs + kAround)) {
    past.AddSample(s);
  }
  takeEvents(file_->between(kEventKinds, utcMs - kAround, utcMs + kAround), past);
  trend_->setSpanMinutes(10);
  trend_->chart().showPast(std::move(past), utcMs);
}

void SideArea::takeEvents(const std::vector<JournalRow>& rows) {
  takeEvents(rows, trend_->chart().data());
}

void SideArea::takeEvents(const std::vector<JournalRow>& rows, TrendData& data) {
  for (const JournalRow& row : rows) {
    if (row.kind == QLatin1String("batch")) {
      TrendBatch batch{row.utcMs, row.fields.value(QLatin1String("net_kg")).toDouble()};
      const QJsonValue dose = row.fields.value(QLatin1String("dose_kg"));
      batch.hasDose = dose.isDouble();
      batch.doseKg = dose.toDouble();
      data.AddBatch(batch);
      continue;
    }
    TrendAlarm alarm;
    alarm.code = row.fields.value(QLatin1String("code")).toInt();
    alarm.text = row.fields.value(QLatin1String("text")).toString().toStdString();
    if (row.kind == QLatin1String("alarm_begin")) {
      alarm.beginMs = alarm.endMs = row.utcMs;
      data.BeginAlarm(alarm);
    } else {
      alarm.beginMs = IsoMs(row.fields.value(QLatin1String("begin")));
      alarm.endMs = row.utcMs;
      // The begin record's time may differ from the episode's by a millisecond.
      for (const TrendAlarm& a : data.alarms) {
        if (a.open && a.code == alarm.code && std::llabs(a.beginMs - alarm.beginMs) < 1000) {
          alarm.beginMs = a.beginMs;
        }
      }
      data.EndAlarm(alarm);
    }
  }
}

void SideArea::Store(const TrendSample& sample) {
  TrendData& data = trend_->chart().data();
  data.AddSample(sample);
  if (++storedSinceTrim_ >= kTrimEverySamples) {
    storedSinceTrim_ = 0;
    data.DropBefore(sample.utcMs - kKeepMs);
  }
  trend_->chart().dataChanged();
}

void SideArea::committed(qint64 lastSeq) {
  if (!file_->isOpen()) {
    if (!file_->open()) return;
    journal_->refresh();
    loadHistory();
    return;
  }
  journal_->refresh();
  if (lastSeq > eventsReadTo_) {
    const std::vector<JournalRow> rows = file_->after(kEventKinds, eventsReadTo_, 100000);
    takeEvents(rows);
    eventsReadTo_ = rows.empty() ? lastSeq : std::max(lastSeq, rows.back().seq);
    if (!rows.empty()) trend_->chart().dataChanged(true);
  }
}

}  // namespace ormik
