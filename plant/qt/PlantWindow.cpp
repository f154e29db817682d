/*
 * Keeps one tile per scale name in step with the overview object and lays the tiles out in a grid
 * whose column count follows the window's width. The constructor and a timer call refreshAll,
 * which reuses or creates tiles, drops those whose names are gone, and calls relayout when the set
 * of tiles changed. refreshScale updates a tile that exists already and falls back to refreshAll
 * otherwise. A resize goes straight to relayout, which returns early while the column count and
 * the number of tiles laid out still agree.
 */
#include "PlantWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "FittedLabel.h"
#include "LayoutFont.h"
#include "PlantClock.h"
#include "ScaleTile.h"

namespace ormik {

namespace {

// Also enters the column arithmetic in relayout, so the gap drawn and the gap counted stay the
// same.
constexpr int kSpacing = 8;
// Ages and lags move on without a message: the tiles are read again every second.
constexpr int kTickMs = 1000;

}  // namespace

PlantWindow::PlantWindow(PlantOverview& overview, QWidget* parent)
    : QMainWindow(parent), overview_(overview) {
  setObjectName(QStringLiteral("PlantWindow"));
  setWindowTitle(QStringLiteral("ОРМИК — весы завода"));
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(kSpacing, kSpacing, kSpacing, 0);
  column->setSpacing(kSpacing);

  auto* bar = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Весы завода"), central);
  title->setFont(layoutFont(20, true));
  auto* refresh = new QPushButton(QStringLiteral("Обновить"), central);
  refresh->setObjectName(QStringLiteral("RefreshButton"));
  refresh->setToolTip(QStringLiteral("Прочитать базу завода сейчас (F5)"));
  refresh->setShortcut(QKeySequence(Qt::Key_F5));
  connect(refresh, &QPushButton::clicked, this, &PlantWindow::refreshRequested);
  auto* report = new QPushButton(QStringLiteral("Отчёт по заводу…"), central);
  report->setObjectName(QStringLiteral("PlantReportButton"));
  report->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
  connect(report, &QPushButton::clicked, this, &PlantWindow::reportRequested);
  bar->addWidget(title);
  bar->addStretch(1);
  bar->addWidget(refresh);
  bar->addWidget(report);
  column->addLayout(bar);

  empty_ = new QLabel(central);
  empty_->setObjectName(QStringLiteral("EmptyNote"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  column->addWidget(empty_);

  scroll_ = new QScrollArea(central);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFrameShape(QFrame::NoFrame);
  grid_ = new QWidget(scroll_);
  layout_ = new QGridLayout(grid_);
  layout_->setContentsMargins(0, 0, 0, kSpacing);
  layout_->setSpacing(kSpacing);
  layout_->setAlignment(Qt::AlignTop);
  scroll_->setWidget(grid_);
  column->addWidget(scroll_, 1);
  setCentralWidget(central);

  mqttStatus_ = new FittedLabel(this);
  mqttStatus_->setObjectName(QStringLiteral("MqttStatus"));
  dbStatus_ = new FittedLabel(this);
  dbStatus_->setObjectName(QStringLiteral("DbStatus"));
  statusBar()->addWidget(mqttStatus_, 1);
  statusBar()->addWidget(dbStatus_, 1);

  tick_ = new QTimer(this);
  tick_->setInterval(kTickMs);
  connect(tick_, &QTimer::timeout, this, &PlantWindow::refreshAll);
  tick_->start();
  // Comes last because it uses the scroll area, the grid and the empty note made above. It fills
  // the window without waiting for the first tick.
  refreshAll();
}

void PlantWindow::setMqttStatus(const QString& text) {
  mqttStatus_->setFullText(text);
}

void PlantWindow::setDbStatus(const QString& text) {
  dbStatus_->setFullText(text);
}

ScaleTile* PlantWindow::tile(const QString& scale) const {
  const auto found = tiles_.find(scale);
  return found != tiles_.end() ? found->second : nullptr;
}

QList<ScaleTile*> PlantWindow::tiles() const {
  QList<ScaleTile*> out;
  for (const auto& [name, tile] : tiles_) out << tile;
  return out;
}

void PlantWindow::refreshScale(const QString& scale) {
  ScaleTile* shown = tile(scale);
  if (!shown) {
    refreshAll();  // a scale new to the window
    return;
  }
  shown->setView(overview_.Tile(scale.toStdString(), PlantSteadyMs()));
}

void PlantWindow::refreshAll() {
  // One clock reading serves the whole pass, so the ages on all tiles are counted from the same
  // moment.
  const std::int64_t now = PlantSteadyMs();
  bool changed = false;
  std::map<QString, ScaleTile*> kept;
  for (const std::string& name : overview_.Names()) {
    const QString key = QString::fromStdString(name);
    ScaleTile* shown = tile(key);
    if (!shown) {
      shown = new ScaleTile(grid_);
      connect(shown, &ScaleTile::activated, this, &PlantWindow::scaleActivated);
      changed = true;
    }
    shown->setView(overview_.Tile(name, now));
    kept[key] = shown;
  }
  for (auto& [name, shown] : tiles_) {
    if (kept.count(name) == 0) {
      // Deletion waits for the event loop. Until then the tile is still in the layout, and the
      // relayout below takes it out.
      shown->deleteLater();
      changed = true;
    }
  }
  tiles_ = std::move(kept);
  empty_->setText(tiles_.empty() ? QString::fromStdString(EmptyOverviewText(overview_.sources()))
                                 : QString());
  empty_->setVisible(tiles_.empty());
  if (changed) {
    // A computed count is at least 1, so 0 keeps relayout from returning early. It matters when
    // one scale goes as another comes: the number of tiles and columns is then unchanged, yet the
    // new tile has no place in the grid.
    columns_ = 0;
    relayout();
  }
}

void PlantWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  relayout();
}

void PlantWindow::relayout() {
  const int room = scroll_->viewport()->width() - scroll_->verticalScrollBar()->sizeHint().width();
  // n tiles need n * 380 + (n - 1) * 8 pixels, so one gap is added to the room before dividing by
  // tile plus gap. A room of 1156 gives 1164 / 388 = 3 columns, 1155 gives 2. A narrower room than
  // one tile still gets one column, which also keeps the divisions below from dividing by zero.
  const int columns = std::max(1, (room + kSpacing) / (ScaleTile::kMinWidth + kSpacing));
  if (columns == columns_ && layout_->count() == static_cast<int>(tiles_.size())) return;
  // Emptying the layout deletes its items, not the tiles, which belong to grid_ and are added
  // again in the order of their names.
  columns_ = columns;
  while (layout_->count() > 0) delete layout_->takeAt(0);
  int index = 0;
  for (const auto& [name, shown] : tiles_) {
    // Filled row by row: with three columns, index 4 goes to row 1, column 1.
    layout_->addWidget(shown, index / columns, index % columns);
    ++index;
  }
  // QGridLayout keeps its column count after items are taken out. Going from four columns to
  // three, column 3 must get stretch 0, or it would go on taking a share of the width while empty.
  for (int c = 0; c < std::max(columns, layout_->columnCount()); ++c) {
    layout_->setColumnStretch(c, c < columns ? 1 : 0);
  }
}

}  // namespace ormik
