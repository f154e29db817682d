#pragma once

#include <QMainWindow>
#include <QString>
#include <map>

#include "PlantOverview.h"

class QGridLayout;
class QLabel;
class QScrollArea;
class QTimer;

namespace ormik {

class FittedLabel;
class ScaleTile;

// The shift master's window: a tile per scale, as many columns as the screen holds (three
// at 1280 pixels, four at 1920), scrolled when there are more; "Обновить" and "Отчёт по
// заводу…" above them; what the broker and the database say of themselves in the status
// bar. It shows what the overview holds and asks nothing of the network itself.
class PlantWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit PlantWindow(PlantOverview& overview, QWidget* parent = nullptr);

  // The scale's tile again, after the broker said something of it.
  void refreshScale(const QString& scale);
  // Every tile again, adding and removing tiles as the scales came and went.
  void refreshAll();
  ScaleTile* tile(const QString& scale) const;
  QList<ScaleTile*> tiles() const;
  int columns() const { return columns_; }
  void setMqttStatus(const QString& text);
  void setDbStatus(const QString& text);
  FittedLabel& mqttStatus() { return *mqttStatus_; }
  FittedLabel& dbStatus() { return *dbStatus_; }
  // Says why there are no tiles; hidden while there are.
  QLabel& emptyNote() { return *empty_; }

 signals:
  void scaleActivated(const QString& scale);
  void reportRequested();
  void refreshRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  PlantOverview& overview_;
  QScrollArea* scroll_;
  QWidget* grid_;
  QGridLayout* layout_;
  std::map<QString, ScaleTile*> tiles_;
  int columns_ = 0;
  QLabel* empty_;
  FittedLabel* mqttStatus_;
  FittedLabel* dbStatus_;
  QTimer* tick_;
};

}  // namespace ormik
