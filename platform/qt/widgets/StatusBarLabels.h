#pragma once

#include <QLabel>
#include <array>

#include "DisplayElement.h"

namespace ormik {

// The two text panels of the window's status bar.
class StatusBarLabels : public StatusBar {
 public:
  StatusBarLabels(QLabel& panel0, QLabel& panel1) : panels_{&panel0, &panel1} {}

  void SetPanelText(int index, const std::string& text) override;

 private:
  std::array<QLabel*, 2> panels_;
};

}  // namespace ormik
