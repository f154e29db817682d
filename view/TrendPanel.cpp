/*
 * Puts a bar with a title, a history label, a live button and span buttons above the chart. The
 * buttons only pass a span or a return to live on to the chart and keep no state of their own
 * about the view. In the other direction, the bar's look is worked out from the chart's span,
 * right edge and live flag.
 */
#include "TrendPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ormik {

// The chart, the group, the label and the button are children of the panel, so Qt deletes them
// with it.
TrendPanel::TrendPanel(QWidget* parent)
    : QWidget(parent),
      chart_(new TrendChart(this)),
      spans_(new QButtonGroup(this)),
      history_(new QLabel(this)),
      live_(new QToolButton(this)) {
  setObjectName(QStringLiteral("TrendPanel"));
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Вес и сумма, кг"), this);
  title->setToolTip(
      QStringLiteral("Колесо мыши над графиком — масштаб по времени,\n"
                     "перетаскивание — сдвиг по времени"));
  bar->addWidget(title);
  bar->addStretch(1);
  history_->setObjectName(QStringLiteral("TrendHistoryLabel"));
  // The same yellow as a paused view in any trend tool: this is not the live weight.
  history_->setStyleSheet(
      QStringLiteral("QLabel { background: #fff3b0; color: #5a4500; padding: 1px 6px; }"));
  history_->hide();
  bar->addWidget(history_);
  live_->setObjectName(QStringLiteral("TrendLiveButton"));
  live_->setText(QStringLiteral("К текущему"));
  live_->setToolTip(QStringLiteral("Вернуть график к текущему времени"));
  live_->hide();
  bar->addWidget(live_);
  const struct {
    const char* text;
    int minutes;
  } spans[] = {{"10 мин", 10}, {"1 ч", 60}, {"8 ч", 480}};
  for (const auto& span : spans) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromUtf8(span.text));
    button->setCheckable(true);
    button->setAutoRaise(true);
    // The button's id is its span in minutes, so a click hands over the value itself and
    // showWindow can find the button by it.
    spans_->addButton(button, span.minutes);
    bar->addWidget(button);
  }
  // An hour by default: a few batches in view.
  setSpanMinutes(60);
  // A span button keeps the view live or in history, whichever it is.
  connect(spans_, &QButtonGroup::idClicked, this, [this](int minutes) { setSpanMinutes(minutes); });
  connect(live_, &QToolButton::clicked, chart_, [this] { chart_->followNow(); });
  connect(chart_, &TrendChart::windowChanged, this, &TrendPanel::showWindow);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(chart_, 1);
  // Brings the bar in line with the initial state: the one-hour button checked, the history label
  // and live button hidden.
  showWindow();
}

void TrendPanel::setSpanMinutes(int minutes) {
  // Widened before multiplying, as an int would overflow above 35791 minutes.
  chart_->setSpanMs(static_cast<std::int64_t>(minutes) * 60 * 1000);
}

void TrendPanel::showWindow() {
  // The span's button, or none for a span the wheel made.
  const std::int64_t span = chart_->spanMs();
  // Only whole minutes can match: without the remainder test 10.5 minutes would be cut to 10 and
  // check that button. An id with no button, such as 30, gives null.
  QAbstractButton* match =
      span % 60000 == 0 ? spans_->button(static_cast<int>(span / 60000)) : nullptr;
  if (match) {
    // Checking a button from code does not emit idClicked, so this does not set the span again.
    match->setChecked(true);
  } else if (QAbstractButton* checked = spans_->checkedButton()) {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for a
    // moment.
    spans_->setExclusive(false);
    checked->setChecked(false);
    spans_->setExclusive(true);
  }
  const bool past = !chart_->following();
  if (past) {
    const QDateTime from = QDateTime::fromMSecsSinceEpoch(chart_->viewEndMs() - span);
    const QDateTime to = QDateTime::fromMSecsSinceEpoch(chart_->viewEndMs());
    const QString format = QStringLiteral("dd.MM.yyyy HH:mm");
    history_->setText(
        QStringLiteral("История: %1 – %2")
            .arg(from.toString(format),
                 to.toString(from.date() == to.date() ? QStringLiteral("HH:mm") : format)));
  }
  history_->setVisible(past);
  live_->setVisible(past);
}

}  // namespace ormik
