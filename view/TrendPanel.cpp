#include "TrendPanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ormik {

TrendPanel::TrendPanel(QWidget* parent)
    : QWidget(parent), chart_(new TrendChart(this)), spans_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("TrendPanel"));
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("Вес и сумма, кг"), this);
  bar->addWidget(title);
  bar->addStretch(1);
  const struct {
    const char* text;
    int minutes;
  } spans[] = {{"10 мин", 10}, {"1 ч", 60}, {"8 ч", 480}};
  for (const auto& span : spans) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromUtf8(span.text));
    button->setCheckable(true);
    button->setAutoRaise(true);
    spans_->addButton(button, span.minutes);
    bar->addWidget(button);
  }
  auto* live = new QToolButton(this);
  live->setObjectName(QStringLiteral("TrendLiveButton"));
  live->setText(QStringLiteral("Сейчас"));
  live->setToolTip(QStringLiteral("Вернуть график к текущему времени"));
  live->setAutoRaise(true);
  bar->addWidget(live);
  // An hour by default: a few batches in view.
  spans_->button(60)->setChecked(true);
  connect(spans_, &QButtonGroup::idClicked, this, [this](int minutes) {
    setSpanMinutes(minutes);
    chart_->followNow();
  });
  connect(live, &QToolButton::clicked, chart_, [this] { chart_->followNow(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(chart_, 1);
}

void TrendPanel::setSpanMinutes(int minutes) {
  if (QAbstractButton* button = spans_->button(minutes)) button->setChecked(true);
  chart_->setSpanMs(static_cast<std::int64_t>(minutes) * 60 * 1000);
}

}  // namespace ormik
