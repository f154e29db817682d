#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "ConsoleEvents.h"
#include "OperatorPanelState.h"
#include "OperatorPanelView.h"

class QGridLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace ormik {

class DoseBar;
class FittedLabel;

// The operator's panel under the form, to be read from across the room: the state in
// words, the weight large (grey while the controller has not confirmed it), the weight
// against Доза while dosing, the running order and the last batch with its verdict. It
// observes the console as the trend does and never changes what the console sends or
// shows; what it shows is decided by PanelViewOf, the widget only lays it out. Events come
// ten times a second: the widget is refreshed once after a burst, and only when what it
// shows changed.
class OperatorPanel : public QWidget, public ConsoleEvents {
  Q_OBJECT

 public:
  explicit OperatorPanel(QWidget* parent = nullptr);

  // The console's events (on the GUI thread, inside the console's handlers).
  void Report(const ConsoleEvent& event) override;
  // The port's state: up when it reports no fault.
  void linkChanged(bool up);
  // The running order (none when none runs), the last batch counted toward an order, and
  // what a recipe order's sequence does.
  void setOrder(const std::optional<OrderProgress>& running,
                const std::optional<OrderBatch>& lastBatch, const std::string& recipeState = {});

  // What the panel shows now (after the refresh that follows a change).
  const OperatorPanelView& view() const { return view_; }
  // The height under which the panel cannot show all it has, at its present size.
  int neededHeight() const;
  // Sizes the panel to show all it has within `height`: its full size where that fits,
  // smaller in steps down to 0,7 of it where not (the weight's digits still over 48 pixels).
  // False when even that does not fit.
  bool fitHeight(int height);
  // The panel's size against its full size: 1 where it has its room.
  double sizeScale() const { return sizeScale_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void changed();
  void refresh();
  void showWeight();
  FittedLabel* text(int pixelSize, bool bold, Qt::Alignment alignment, int extraHeight = 0);
  void setScale(double scale);

  // A text's size at the panel's full size, scaled with it.
  struct ScaledText {
    FittedLabel* label;
    int pixelSize;
    bool bold;
    int extraHeight;
  };

  OperatorPanelState scale_;
  std::optional<OrderProgress> running_;
  std::optional<OrderBatch> lastBatch_;
  std::string recipeState_;
  OperatorPanelView view_;
  bool refreshPosted_ = false;
  double sizeScale_ = 0.0;
  std::vector<ScaledText> texts_;
  QVBoxLayout* column_;
  QSpacerItem* barGap_;
  QWidget* last_;

  FittedLabel* state_;
  FittedLabel* alarm_;
  QLabel* weight_;
  QLabel* unit_;
  DoseBar* bar_;
  FittedLabel* barText_;
  FittedLabel* orderTitle_;
  QGridLayout* orderGrid_;
  std::vector<FittedLabel*> lineNames_;
  std::vector<FittedLabel*> lineValues_;
  FittedLabel* lastBatchName_;
  FittedLabel* lastBatchValue_;
  FittedLabel* verdict_;
};

}  // namespace ormik
