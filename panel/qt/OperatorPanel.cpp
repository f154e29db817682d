/*
 * Builds the panel's widgets once and afterwards changes only their texts, colours and sizes.
 * Report, linkChanged and setOrder store what they are told and call changed, which queues a
 * single refresh; refresh asks PanelViewOf for a new view_ and copies it into the widgets. Sizes
 * take a separate path: fitHeight tries one scale after another through setScale, which sets the
 * fonts and fixed heights. Both paths call showWeight, which reads view_ and sizeScale_, so these
 * must be set before it runs.
 */
#include "OperatorPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

#include "DoseBar.h"
#include "FittedLabel.h"
#include "LayoutFont.h"
#include "PanelColours.h"

namespace ormik {

namespace {

// Read from across the room: the weight's digits stand over 70 pixels tall.
constexpr int kWeightPx = 100;
// The floor for a weight too wide for its place; unlike the sizes below it is not scaled with the
// panel.
constexpr int kMinWeightPx = 48;
constexpr int kUnitPx = 40;
constexpr int kStatePx = 44;
constexpr int kAlarmPx = 20;
constexpr int kTitlePx = 26;
constexpr int kLinePx = 22;
constexpr int kBarHeight = 36;
constexpr int kBarTextWidth = 230;
constexpr int kMargin = 10;
constexpr int kSpacing = 4;
constexpr int kBarGap = 6;
// How far the panel shrinks where a window manager's title bar and the desktop's own bars
// leave less room under the form: at 0,7 the weight's digits still stand over 48 pixels.
constexpr double kSmallestScale = 0.7;
constexpr double kScaleStep = 0.05;

// Rounds to the nearest pixel and never gives less than 1: 44 at 0.7 is 30.8 and becomes 31.
int Scaled(int px, double scale) {
  return std::max(1, static_cast<int>(px * scale + 0.5));
}

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

OperatorPanel::OperatorPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OperatorPanel"));
  setAutoFillBackground(true);
  PaintPanelColours(this, kPanelWhite, kPanelNavy);

  column_ = new QVBoxLayout(this);
  QVBoxLayout* column = column_;

  state_ = text(kStatePx, true, Qt::AlignCenter, 6);
  state_->setObjectName(QStringLiteral("PanelState"));
  // Without this the label would not paint its own background, and the state's colour would not
  // show.
  state_->setAutoFillBackground(true);
  column->addWidget(state_);
  alarm_ = text(kAlarmPx, true, Qt::AlignCenter);
  alarm_->setObjectName(QStringLiteral("PanelAlarm"));
  PaintPanelColours(alarm_, kPanelWhite, QColor(200, 0, 0));
  column->addWidget(alarm_);

  auto* weightRow = new QHBoxLayout;
  weight_ = new QLabel(this);
  weight_->setObjectName(QStringLiteral("PanelWeight"));
  weight_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The text's width is ignored, so a long weight cannot widen the panel; showWeight draws it
  // smaller instead.
  weight_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  unit_ = new QLabel(QStringLiteral("кг"), this);
  unit_->setObjectName(QStringLiteral("PanelUnit"));
  unit_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  weightRow->addWidget(weight_, 1);
  weightRow->addWidget(unit_, 0, Qt::AlignBottom);
  column->addLayout(weightRow);

  auto* barRow = new QHBoxLayout;
  bar_ = new DoseBar(this);
  bar_->setObjectName(QStringLiteral("PanelDoseBar"));
  barText_ = text(kLinePx, true, Qt::AlignRight | Qt::AlignVCenter);
  barText_->setObjectName(QStringLiteral("PanelDose"));
  // Replaces the policy FittedLabel sets: the width is fixed in setScale, so the bar keeps its
  // length whatever the text says.
  barText_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  barRow->addWidget(bar_, 1);
  barRow->addWidget(barText_);
  column->addLayout(barRow);
  barGap_ = new QSpacerItem(0, kBarGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
  column->addSpacerItem(barGap_);

  orderTitle_ = text(kTitlePx, true, Qt::AlignLeft | Qt::AlignVCenter);
  orderTitle_->setObjectName(QStringLiteral("PanelOrder"));
  column->addWidget(orderTitle_);
  orderGrid_ = new QGridLayout;
  orderGrid_->setHorizontalSpacing(12);
  orderGrid_->setVerticalSpacing(2);
  orderGrid_->setColumnStretch(1, 1);
  column->addLayout(orderGrid_);
  const auto addRow = [this](int row, FittedLabel* name, QWidget* value) {
    orderGrid_->addWidget(name, row, 0);
    orderGrid_->addWidget(value, row, 1);
  };
  // Rows for the longest order are made once, here. A plain order fills six of the seven, and the
  // last batch always stands in the row after them.
  const int rows = int(kMaxOrderLines);
  for (int row = 0; row < rows; ++row) {
    lineNames_.push_back(text(kLinePx, false, Qt::AlignLeft | Qt::AlignVCenter));
    lineValues_.push_back(text(kLinePx, true, Qt::AlignLeft | Qt::AlignVCenter));
    addRow(row, lineNames_.back(), lineValues_.back());
  }
  lastBatchName_ = text(kLinePx, false, Qt::AlignLeft | Qt::AlignVCenter);
  lastBatchName_->setFullText(QStringLiteral("Последняя партия"));
  // One grid cell takes one widget, so the batch's weight and its verdict share this one, half the
  // width each.
  last_ = new QWidget(this);
  QWidget* last = last_;
  auto* lastRow = new QHBoxLayout(last);
  lastRow->setContentsMargins(0, 0, 0, 0);
  lastBatchValue_ = text(kLinePx, true, Qt::AlignLeft | Qt::AlignVCenter);
  verdict_ = text(kLinePx, true, Qt::AlignLeft | Qt::AlignVCenter);
  verdict_->setObjectName(QStringLiteral("PanelVerdict"));
  lastRow->addWidget(lastBatchValue_, 1);
  lastRow->addWidget(verdict_, 1);
  addRow(rows, lastBatchName_, last);
  // Takes up any spare height, so the rows stay together at the top.
  column->addStretch(1);

  // Must come after all the widgets are made: setScale goes through texts_ and uses the other
  // widget pointers. The first refresh is called directly, not queued, so the panel has its texts
  // from the start.
  setScale(1.0);
  refresh();
}

// Labels made here are entered in texts_, which is how setScale finds them. Font and height are
// not set until setScale runs.
FittedLabel* OperatorPanel::text(int pixelSize, bool bold, Qt::Alignment alignment,
                                 int extraHeight) {
  auto* label = new FittedLabel(this);
  label->setAlignment(alignment);
  texts_.push_back({label, pixelSize, bold, extraHeight});
  return label;
}

// Each size is worked out from its full-size value, not from the present one, so repeated changes
// do not add up rounding errors.
void OperatorPanel::setScale(double scale) {
  sizeScale_ = scale;
  const auto px = [scale](int base) { return Scaled(base, scale); };
  column_->setContentsMargins(px(kMargin), px(kMargin), px(kMargin), px(kMargin));
  column_->setSpacing(px(kSpacing));
  for (const ScaledText& t : texts_) {
    t.label->setFont(layoutFont(px(t.pixelSize), t.bold));
    t.label->setFixedHeight(t.label->fontMetrics().height() + 2 + t.extraHeight);
  }
  const QFont weightFont = layoutFont(px(kWeightPx), true);
  weight_->setFont(weightFont);
  const QFontMetrics weightMetrics(weightFont);
  // The height is that of the full weight font, so the rows below do not move when showWeight
  // picks a smaller one.
  weight_->setFixedHeight(weightMetrics.height());
  unit_->setFont(layoutFont(px(kUnitPx), true));
  unit_->setFixedSize(unit_->fontMetrics().horizontalAdvance(unit_->text()) + px(12),
                      weightMetrics.height() - weightMetrics.descent());
  bar_->setFixedHeight(px(kBarHeight));
  barText_->setFixedWidth(px(kBarTextWidth));
  barGap_->changeSize(0, px(kBarGap), QSizePolicy::Minimum, QSizePolicy::Fixed);
  // Reads a height the loop over texts_ has just set, so it must stay after that loop.
  last_->setFixedHeight(lastBatchValue_->height());
  // The names' column as wide as its longest name.
  int nameWidth = lastBatchName_->fontMetrics().horizontalAdvance(lastBatchName_->fullText());
  // Without an order PanelViewOf still gives the plain order's line names, which serve here for
  // measuring. The labels ask for no width of their own, so the column has to be given one.
  for (const PanelLine& line : PanelViewOf(scale_, std::nullopt, std::nullopt).orderLines) {
    nameWidth =
        std::max(nameWidth, lineNames_.front()->fontMetrics().horizontalAdvance(Q(line.name)));
  }
  orderGrid_->setColumnMinimumWidth(0, nameWidth + 2);
  orderGrid_->setHorizontalSpacing(px(12));
  // A spacer resized by changeSize takes effect only once its layout is invalidated, and fitHeight
  // reads the layout's minimum height straight after this.
  layout()->invalidate();
  // The weight was given its full font above; this fits it to its width again.
  showWeight();
}

bool OperatorPanel::fitHeight(int height) {
  // Starts from full size on each call, so the panel grows back when room returns. The steps run
  // 1, 0.95 and so on to 0.7; the small margin keeps the last step from being lost to rounding. If
  // none fits, the panel is left at the smallest size.
  for (double scale = 1.0; scale >= kSmallestScale - 1e-9; scale -= kScaleStep) {
    if (scale != sizeScale_) setScale(scale);
    if (neededHeight() <= height) return true;
  }
  return false;
}

void OperatorPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  showWeight();
}

// The rows have fixed heights, empty ones included, so this depends on the scale and not on the
// texts shown.
int OperatorPanel::neededHeight() const {
  return layout()->minimumSize().height();
}

void OperatorPanel::Report(const ConsoleEvent& event) {
  if (scale_.Apply(event)) changed();
}

void OperatorPanel::linkChanged(bool up) {
  if (scale_.LinkChanged(up)) changed();
}

void OperatorPanel::setOrder(const std::optional<OrderProgress>& running,
                             const std::optional<OrderBatch>& lastBatch,
                             const std::string& recipeState) {
  // Kept as members because the queued refresh reads them after this call has returned.
  running_ = running;
  lastBatch_ = lastBatch;
  recipeState_ = recipeState;
  changed();
}

// Called inside the console's handlers: the widget is refreshed once the handler is done,
// once for all the events of one reply.
void OperatorPanel::changed() {
  if (refreshPosted_) return;
  refreshPosted_ = true;
  // With the panel as the context object, Qt drops the queued call if the panel is destroyed
  // first.
  QMetaObject::invokeMethod(
      this, [this] { refresh(); }, Qt::QueuedConnection);
}

void OperatorPanel::refresh() {
  // Cleared first, so that a change reported from here on queues a refresh of its own.
  refreshPosted_ = false;
  view_ = PanelViewOf(scale_, running_, lastBatch_, recipeState_);

  state_->setFullText(Q(view_.stateText));
  PaintScaleWord(state_, view_.word);
  alarm_->setFullText(Q(view_.alarmText));

  showWeight();

  bar_->setFraction(view_.barShown ? std::optional<double>(view_.barFraction) : std::nullopt);
  barText_->setFullText(Q(view_.barText));

  orderTitle_->setFullText(Q(view_.orderTitle));
  // Rows the order does not use stay, empty: the rows below keep their places.
  for (std::size_t i = 0; i < lineNames_.size(); ++i) {
    const bool used = i < view_.orderLines.size();
    lineNames_[i]->setFullText(used ? Q(view_.orderLines[i].name) : QString());
    lineValues_[i]->setFullText(used ? Q(view_.orderLines[i].value) : QString());
    // A recipe that waits for the operator, or has stopped, says so in red; so does a Доза
    // the controller did not confirm. A Доза it does not hold (yet) is grey, as the form's.
    const bool dose = used && view_.doseLine == i;
    // The sequence's state is the last line in use, index 6 of a recipe's seven. Red is chosen
    // before grey, so an unconfirmed dose is red although it is also marked grey.
    const bool alert = used && ((view_.recipeAlert && i + 1 == view_.orderLines.size()) ||
                                (dose && view_.doseAlert));
    PaintPanelColours(lineValues_[i], kPanelWhite,
                      alert                    ? kPanelOutOfTolerance
                      : dose && view_.doseGrey ? kPanelGrey
                                               : kPanelNavy);
  }
  lastBatchValue_->setFullText(Q(view_.lastBatchText));
  verdict_->setFullText(Q(view_.verdictText));
  const bool in = view_.verdict && *view_.verdict == BatchVerdict::In;
  // A batch without a verdict stays in the plain value colour; every verdict other than In is red.
  PaintPanelColours(verdict_, kPanelWhite,
                    !view_.verdict ? kPanelNavy
                    : in           ? kPanelInTolerance
                                   : kPanelOutOfTolerance);
}

// A weight is never shortened: a text wider than its place is drawn smaller instead.
void OperatorPanel::showWeight() {
  const QString text = Q(view_.weightText);
  PaintPanelColours(weight_, kPanelWhite, view_.weightGrey ? kPanelGrey : kPanelNavy);
  PaintPanelColours(unit_, kPanelWhite, view_.weightGrey ? kPanelGrey : kPanelNavy);
  const int full = Scaled(kWeightPx, sizeScale_);
  QFont font = layoutFont(full, true);
  const int room = weight_->contentsRect().width();
  const int wide = QFontMetrics(font).horizontalAdvance(text);
  // With 100 pixel digits, a room of 300 and a text 400 wide, the font becomes 75. A room of 150
  // would give 37 and is raised to kMinWeightPx.
  if (room > 0 && wide > room) {
    font.setPixelSize(std::max(kMinWeightPx, full * room / wide));
  }
  // Font and text are set only when they differ, which spares the layout needless work at each
  // refresh.
  if (font != weight_->font()) weight_->setFont(font);
  if (text != weight_->text()) weight_->setText(text);
}

}  // namespace ormik
