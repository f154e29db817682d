#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include "PlantTile.h"

class QLabel;

namespace ormik {

class FittedLabel;

// One scale of the plant overview, drawn as the operator's panel draws it: its name and
// place, the state word in the panel's colours, a standing alarm in red, the weight (grey
// while not live), the running order and its progress, the last batch with its verdict,
// and the health of the link, MQTT and the plant database, each with its colour. Every text
// fits its line: a longer one is shortened with "…" and given whole in its tooltip. A click,
// or Enter when it has the focus, opens the scale's journal.
class ScaleTile : public QFrame {
  Q_OBJECT

 public:
  explicit ScaleTile(QWidget* parent = nullptr);

  void setView(const PlantTileView& view);
  const PlantTileView& view() const { return view_; }
  QString scale() const { return QString::fromStdString(view_.name); }
  // The labels with their texts, for checking that every one fits.
  QList<FittedLabel*> texts() const;
  QLabel& weight() { return *weight_; }
  FittedLabel& state() { return *state_; }

  static constexpr int kMinWidth = 380;

 signals:
  void activated(const QString& scale);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FittedLabel* line(int pixelSize, bool bold);
  void paintHealth(FittedLabel* label, const HealthLine& line);

  PlantTileView view_;
  FittedLabel* name_;
  FittedLabel* place_;
  FittedLabel* state_;
  FittedLabel* alarm_;
  QLabel* weight_;
  QLabel* unit_;
  FittedLabel* orderTitle_;
  FittedLabel* orderText_;
  FittedLabel* progress_;
  FittedLabel* lastBatch_;
  FittedLabel* verdict_;
  FittedLabel* link_;
  FittedLabel* mqtt_;
  FittedLabel* db_;
};

}  // namespace ormik
