/*
 * Gathers the kind, alarm code and search text for one journal tab into a TabFilter and announces
 * changes by a signal. The controls hold the state: filter() reads them afresh when asked, and
 * changed() sends out the same reading. Choices in the lists go out at once, typing only after a
 * pause.
 */
#include "JournalFilterBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "AlarmCodes.h"
#include "JournalKinds.h"

namespace ormik {

namespace {

constexpr int kTypingPauseMs = 400;

}  // namespace

JournalFilterBar::JournalFilterBar(JournalTab tab, QWidget* parent)
    : QWidget(parent),
      kinds_(new QComboBox(this)),
      search_(new QLineEdit(this)),
      typingPause_(new QTimer(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  kinds_->setObjectName(QStringLiteral("KindFilter"));
  kinds_->addItem(QStringLiteral("Все"), QString());
  for (const std::string& kind : KindsOf(tab)) {
    // KindsOf() must give only kinds that MeaningOf() knows, as the result is used directly.
    kinds_->addItem(QString::fromUtf8(MeaningOf(kind)->title), QString::fromStdString(kind));
  }
  // Connected after filling, because the first item added becomes current and would emit a change
  // during construction.
  connect(kinds_, &QComboBox::currentIndexChanged, this, [this] { changed(); });
  layout->addWidget(new QLabel(QStringLiteral("Вид:"), this));
  layout->addWidget(kinds_);

  if (tab == JournalTab::Alarms) {
    codes_ = new QComboBox(this);
    codes_->setObjectName(QStringLiteral("CodeFilter"));
    // An invalid QVariant marks that no code is chosen; filter() tests for it and then does not
    // set alarmCode.
    codes_->addItem(QStringLiteral("Все"), QVariant());
    for (int code = kFirstAlarmCode; code <= kLastAlarmCode; ++code) {
      codes_->addItem(
          QStringLiteral("%1: %2").arg(code).arg(QString::fromUtf8(AlarmCodeText(code))), code);
    }
    connect(codes_, &QComboBox::currentIndexChanged, this, [this] { changed(); });
    layout->addWidget(new QLabel(QStringLiteral("Код:"), this));
    layout->addWidget(codes_);
  }

  search_->setObjectName(QStringLiteral("TextFilter"));
  search_->setPlaceholderText(QStringLiteral("текст в записи"));
  search_->setClearButtonEnabled(true);
  typingPause_->setSingleShot(true);
  typingPause_->setInterval(kTypingPauseMs);
  connect(typingPause_, &QTimer::timeout, this, [this] { changed(); });
  // Each edit restarts the pause: keys at 0 and 300 ms give one signal at 700 ms, not two.
  connect(search_, &QLineEdit::textEdited, typingPause_, qOverload<>(&QTimer::start));
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    // Enter sends the filter now; without the stop a running timer would send it a second time.
    typingPause_->stop();
    changed();
  });
  layout->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
  layout->addWidget(search_, 1);
}

TabFilter JournalFilterBar::filter() const {
  TabFilter filter;
  filter.kind = kinds_->currentData().toString().toStdString();
  if (codes_ && codes_->currentData().isValid()) filter.alarmCode = codes_->currentData().toInt();
  // Spaces around the text are dropped, so a field of spaces alone filters like an empty one.
  filter.text = search_->text().trimmed().toStdString();
  return filter;
}

void JournalFilterBar::changed() {
  emit filterChanged(filter());
}

}  // namespace ormik
