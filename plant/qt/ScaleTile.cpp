/*
 * Draws one scale as a fixed column of labels built once in the constructor; setView then writes
 * the texts and colours for each new state. The words, the verdict and the health arrive ready in
 * the view, and the tile does no more than map them to colours. The view is kept, because the name
 * sent with activated is read from it. Mouse and keyboard lead to that same signal, and the owner
 * decides what opens.
 */
#include "ScaleTile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "FittedLabel.h"
#include "LayoutFont.h"
#include "PanelColours.h"

namespace ormik {

namespace {

constexpr int kNamePx = 18;
constexpr int kStatePx = 20;
constexpr int kWeightPx = 40;
constexpr int kUnitPx = 20;
constexpr int kLinePx = 13;
constexpr int kMargin = 8;

// Text colours on the white ground, picked in paintHealth; the unknown state uses the panel's grey
// instead.
const QColor kHealthGood(0, 120, 0);
const QColor kHealthWarning(170, 100, 0);
const QColor kHealthBad(200, 0, 0);

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

ScaleTile::ScaleTile(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ScaleTile"));
  setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  setLineWidth(1);
  // A child widget doesn't fill its background from its own palette unless told to, and the parent
  // would show through.
  setAutoFillBackground(true);
  PaintPanelColours(this, kPanelWhite, kPanelNavy);
  setCursor(Qt::PointingHandCursor);
  // A plain QFrame takes no focus, and without focus keyPressEvent would not be reached. This
  // policy accepts both Tab and a click.
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(QStringLiteral("Щелчок — партии, аварии и действия весов из базы завода"));
  setMinimumWidth(kMinWidth);
  // As tall as its lines: rows of tiles stand at the top, not stretched down the window.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  column->setSpacing(2);
  // The labels become children of the tile here, but their places are set by the order of the
  // addWidget calls further down.
  name_ = line(kNamePx, true);
  name_->setObjectName(QStringLiteral("TileName"));
  place_ = line(kLinePx, false);
  PaintPanelColours(place_, kPanelWhite, kPanelGrey);
  state_ = line(kStatePx, true);
  state_->setObjectName(QStringLiteral("TileState"));
  state_->setAlignment(Qt::AlignCenter);
  state_->setAutoFillBackground(true);
  alarm_ = line(kLinePx, true);
  alarm_->setObjectName(QStringLiteral("TileAlarm"));
  alarm_->setAlignment(Qt::AlignCenter);
  PaintPanelColours(alarm_, kPanelWhite, kPanelOutOfTolerance);

  auto* weightRow = new QHBoxLayout;
  weightRow->setSpacing(4);
  weight_ = new QLabel(this);
  weight_->setObjectName(QStringLiteral("TileWeight"));
  weight_->setFont(layoutFont(kWeightPx, true));
  weight_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The width of the text is ignored, so a long figure can't widen the tile and with it the whole
  // grid column. The height is fixed from the font below.
  weight_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  weight_->setFixedHeight(weight_->fontMetrics().height());
  unit_ = new QLabel(QStringLiteral("кг"), this);
  unit_->setFont(layoutFont(kUnitPx, true));
  unit_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  // The width is measured from the unit's text with 8 pixels to spare. The weight has the row's
  // stretch and takes the rest.
  unit_->setFixedSize(unit_->fontMetrics().horizontalAdvance(unit_->text()) + 8,
                      weight_->fontMetrics().height() - weight_->fontMetrics().descent());
  weightRow->addWidget(weight_, 1);
  weightRow->addWidget(unit_, 0, Qt::AlignBottom);

  orderTitle_ = line(kLinePx, true);
  orderTitle_->setObjectName(QStringLiteral("TileOrder"));
  orderText_ = line(kLinePx, false);
  progress_ = line(kLinePx, false);
  lastBatch_ = line(kLinePx, false);
  lastBatch_->setObjectName(QStringLiteral("TileLastBatch"));
  verdict_ = line(kLinePx, true);
  verdict_->setObjectName(QStringLiteral("TileVerdict"));
  link_ = line(kLinePx, false);
  link_->setObjectName(QStringLiteral("TileLink"));
  mqtt_ = line(kLinePx, false);
  mqtt_->setObjectName(QStringLiteral("TileMqtt"));
  db_ = line(kLinePx, false);
  db_->setObjectName(QStringLiteral("TileDb"));

  column->addWidget(name_);
  column->addWidget(place_);
  column->addWidget(state_);
  column->addWidget(alarm_);
  column->addLayout(weightRow);
  column->addSpacing(4);
  for (FittedLabel* label : {orderTitle_, orderText_, progress_}) column->addWidget(label);
  column->addSpacing(4);
  column->addWidget(lastBatch_);
  column->addWidget(verdict_);
  column->addSpacing(4);
  for (FittedLabel* label : {link_, mqtt_, db_}) column->addWidget(label);
}

// Makes a label whose height comes from its font plus 2 pixels, not from its text. An empty line,
// such as the alarm when there is none, keeps its place, and the lines below don't jump when a
// text comes or goes. The caller must still add the label to a layout.
FittedLabel* ScaleTile::line(int pixelSize, bool bold) {
  auto* label = new FittedLabel(this);
  label->setFont(layoutFont(pixelSize, bold));
  label->setFixedHeight(label->fontMetrics().height() + 2);
  return label;
}

// The weight and its unit are left out: they are plain QLabels, not fitted ones.
QList<FittedLabel*> ScaleTile::texts() const {
  return {name_,     place_,     state_,   alarm_, orderTitle_, orderText_,
          progress_, lastBatch_, verdict_, link_,  mqtt_,       db_};
}

void ScaleTile::paintHealth(FittedLabel* label, const HealthLine& line) {
  // A coloured mark before the words: the colour tells the state across the room.
  label->setFullText(QStringLiteral("● ") + Q(line.text));
  // There is no default branch: a value added to Health needs its own case here, or the label
  // would keep the colour of the state before.
  switch (line.health) {
    case Health::Good:
      PaintPanelColours(label, kPanelWhite, kHealthGood);
      break;
    case Health::Warning:
      PaintPanelColours(label, kPanelWhite, kHealthWarning);
      break;
    case Health::Bad:
      PaintPanelColours(label, kPanelWhite, kHealthBad);
      break;
    case Health::Unknown:
      PaintPanelColours(label, kPanelWhite, kPanelGrey);
      break;
  }
}

void ScaleTile::setView(const PlantTileView& view) {
  // Stored whole, so that scale() and view() answer with what is on screen. Before the first call
  // the name is whatever a default view holds.
  view_ = view;
  name_->setFullText(Q(view.name));
  place_->setFullText(Q(view.place));
  state_->setFullText(Q(view.stateText));
  // The word is optional. Without one the state line gets a neutral light grey ground in place of
  // a state colour.
  if (view.word) {
    PaintScaleWord(state_, *view.word);
  } else {
    PaintPanelColours(state_, QColor(224, 224, 224), kPanelGrey);
  }
  // Just the text changes; this line's colours were set once in the constructor.
  alarm_->setFullText(Q(view.alarmText));
  weight_->setText(Q(view.weightText));
  // A weight that isn't fresh stays readable but turns grey together with its unit.
  const QColor value = view.fresh ? kPanelNavy : kPanelGrey;
  PaintPanelColours(weight_, kPanelWhite, value);
  PaintPanelColours(unit_, kPanelWhite, value);
  orderTitle_->setFullText(Q(view.orderTitle));
  orderText_->setFullText(Q(view.orderText));
  progress_->setFullText(Q(view.progressText));
  lastBatch_->setFullText(Q(view.lastBatchText));
  verdict_->setFullText(Q(view.verdictText));
  // Three cases: no verdict yet is navy like ordinary text, In gets the in-tolerance colour, and
  // every other verdict gets the out-of-tolerance one.
  PaintPanelColours(verdict_, kPanelWhite,
                    !view.verdict                       ? kPanelNavy
                    : *view.verdict == BatchVerdict::In ? kPanelInTolerance
                                                        : kPanelOutOfTolerance);
  paintHealth(link_, view.link);
  paintHealth(mqtt_, view.mqtt);
  paintHealth(db_, view.db);
}

void ScaleTile::mouseReleaseEvent(QMouseEvent* event) {
  // The widget pressed also receives the release when the pointer has left it. Testing the
  // position lets the user drag off the tile to call the click off.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit activated(scale());
    return;
  }
  // Other buttons go to the base class, which leaves them for the parent.
  QFrame::mouseReleaseEvent(event);
}

void ScaleTile::keyPressEvent(QKeyEvent* event) {
  // Return is the key of the main keyboard, Enter the one of the numeric keypad.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    emit activated(scale());
    return;
  }
  // Keys not used here pass on through the base class, so the widgets around the tile can still
  // act on them.
  QFrame::keyPressEvent(event);
}

}  // namespace ormik
