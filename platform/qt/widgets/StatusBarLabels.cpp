#include "StatusBarLabels.h"

namespace ormik {

void StatusBarLabels::SetPanelText(int index, const std::string& text) {
  if (index < 0 || index >= int(panels_.size())) return;
  panels_[std::size_t(index)]->setText(QString::fromStdString(text));
}

}  // namespace ormik
