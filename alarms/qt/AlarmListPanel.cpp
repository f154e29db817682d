/*
 * Draws the alarm board as a four-column table with a summary title and an acknowledge button. The
 * panel keeps no alarm data: each refresh rebuilds the rows from the board, and a click only calls
 * onAcknowledge. Board changes arrive through boardChanged, which gathers a burst into one redraw
 * from the event loop. The button is enabled only while some row still waits for acknowledgement.
 */
#include "AlarmListPanel.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "DayTime.h"

namespace ormik {

namespace {

// The order must match the header labels and the strings given to each row; kColumns stays last,
// so it equals the number of columns.
enum Column { kCode, kText, kSince, kState, kColumns };

// Rows shown without scrolling: more than one alarm at a time is rare on one scale.
constexpr int kVisibleRows = 3;

const QColor kStandingUnacknowledged(200, 0, 0);
const QColor kStandingAcknowledged(120, 0, 0);
const QColor kCleared(90, 90, 90);

}  // namespace

// Whole days count from 30 December 1899 and the fraction is the time of day: 2.25 is 1 January
// 1900 plus a quarter of a day. floor, unlike a cast, keeps the fraction from 0 up to 1 for
// negative values too: -0.25 splits into day -1 and 0.75.
QDateTime AlarmListPanel::ToDateTime(DateTime at) {
  const double days = std::floor(at);
  const auto msOfDay = static_cast<int>(DayTimeMs(at - days));
  return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)),
                   QTime(0, 0).addMSecs(msOfDay));
}

// The caller passes today's date, so the rows of one refresh are judged against the same day even
// around midnight.
QString AlarmListPanel::SinceText(DateTime at, const QDate& today) {
  const QDateTime t = ToDateTime(at);
  return t.toString(t.date() == today ? QStringLiteral("HH:mm:ss")
                                      : QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

AlarmListPanel::AlarmListPanel(const AlarmBoard& board, QWidget* parent)
    : QWidget(parent),
      board_(board),
      title_(new QLabel(this)),
      list_(new QTreeWidget(this)),
      acknowledge_(new QPushButton(QStringLiteral("Квитировать"), this)) {
  setObjectName(QStringLiteral("AlarmListPanel"));
  list_->setObjectName(QStringLiteral("AlarmList"));
  acknowledge_->setObjectName(QStringLiteral("AcknowledgeButton"));
  acknowledge_->setToolTip(
      QStringLiteral("Подтвердить, что аварии замечены: звук этой аварии смолкает, "
                     "снятые аварии уходят из списка"));
  list_->setColumnCount(kColumns);
  list_->setHeaderLabels({QStringLiteral("Код"), QStringLiteral("Авария"), QStringLiteral("С"),
                          QStringLiteral("Состояние")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setWordWrap(false);
  // Spare width goes to the alarm text, not to the last column; the other columns fit their
  // contents.
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(kCode, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(kText, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(kSince, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(kState, QHeaderView::ResizeToContents);
  // With a font 14 pixels high a row counts as 20, so the three visible rows take 60 besides the
  // header and the frame. Further rows are reached by scrolling.
  const int row = list_->fontMetrics().height() + 6;
  list_->setFixedHeight(list_->header()->sizeHint().height() + kVisibleRows * row +
                        2 * list_->frameWidth());
  connect(acknowledge_, &QPushButton::clicked, this, [this] {
    if (onAcknowledge) onAcknowledge();
  });

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(title_, 1);
  bar->addWidget(acknowledge_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(list_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  refresh();
}

// The first change queues a redraw and later ones return at once until it runs. The timer is tied
// to this panel, so a redraw still queued when the panel is destroyed never runs.
void AlarmListPanel::boardChanged() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the redraw, so a change reported while it runs queues another one.
    refreshQueued_ = false;
    refresh();
  });
}

void AlarmListPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Bold rows carry their own copy of the list's font, taken when they were built, so they have to
  // be built again.
  if (event->type() == QEvent::FontChange) refresh();
}

void AlarmListPanel::refresh() {
  const QDate today = QDate::currentDate();
  list_->clear();
  int unacknowledged = 0;
  for (const AlarmEntry& e : board_.entries()) {
    const QString text = e.text.empty() ? QStringLiteral("Авария с кодом %1").arg(e.code)
                                        : QString::fromStdString(e.text);
    QString state;
    QColor colour;
    switch (e.state) {
      case AlarmState::Unacknowledged:
        state = QStringLiteral("не квитирована");
        colour = kStandingUnacknowledged;
        ++unacknowledged;
        break;
      case AlarmState::Acknowledged:
        state = QStringLiteral("квитирована");
        colour = kStandingAcknowledged;
        break;
      case AlarmState::ClearedUnacknowledged:
        state = QStringLiteral("снята в %1, не квитирована").arg(SinceText(e.clearedAt, today));
        colour = kCleared;
        // A cleared row still waits for the operator: it counts here and keeps the button enabled,
        // though it is drawn grey and not bold.
        ++unacknowledged;
        break;
    }
    // The console's own fault has no controller code.
    auto* item =
        new QTreeWidgetItem(list_, {e.console ? QStringLiteral("—") : QString::number(e.code), text,
                                    SinceText(e.since, today), state});
    item->setTextAlignment(kCode, Qt::AlignRight | Qt::AlignVCenter);
    for (int c = 0; c < kColumns; ++c) {
      item->setForeground(c, colour);
      item->setToolTip(c, item->text(c));
    }
    // The view's own font, as in the journal's tabs; bold marks the unacknowledged.
    if (e.state == AlarmState::Unacknowledged) {
      QFont bold = list_->font();
      bold.setBold(true);
      for (int c = 0; c < kColumns; ++c) item->setFont(c, bold);
    }
  }
  const auto count = board_.entries().size();
  // Three forms: no alarms, a plain count, or a count with the unacknowledged part. Two rows with
  // one acknowledged read as 2 and 1.
  title_->setText(
      count == 0 ? QStringLiteral("Аварии: нет")
      : unacknowledged == 0
          ? QStringLiteral("Аварии: %1").arg(count)
          : QStringLiteral("Аварии: %1, не квитировано %2").arg(count).arg(unacknowledged));
  acknowledge_->setEnabled(unacknowledged > 0);
}

}  // namespace ormik
