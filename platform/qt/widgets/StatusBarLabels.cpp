#include "StatusBarLabels.h"

#include <QFontMetrics>
#include <algorithm>

namespace ormik {

void StatusBarLabels::SetPanelText(int index, const std::string& text) {
  if (index < 0 || index >= int(panels_.size())) return;
  if (index == 0) {
    SetLinkText(QString::fromStdString(text));
    return;
  }
  clockText_ = QString::fromStdString(text);
  ShowPanel1();
}

void StatusBarLabels::SetClockNote(const QString& text) {
  clockNote_ = text;
  ShowPanel1();
}

void StatusBarLabels::ShowPanel1() {
  QLabel& panel = *panels_[1];
  if (clockNote_.isEmpty()) {
    panel.setText(clockText_);
    return;
  }
  const QString before = clockText_ + QStringLiteral("    ");
  // A panel not on the screen has no width of its own yet: fitted once it is shown.
  if (!panel.isVisible()) {
    panel.setText(before + clockNote_);
    return;
  }
  const QFontMetrics metrics(panel.font());
  // The label's own frame and margins, and a pixel of the text's overhang.
  const int room =
      panel.contentsRect().width() - 2 * panel.margin() - 2 - metrics.horizontalAdvance(before);
  panel.setText(before + metrics.elidedText(clockNote_, Qt::ElideRight, std::max(room, 0)));
}

void StatusBarLabels::SetLinkNote(const std::string& text) {
  linkNote_ = QString::fromStdString(text);
  ShowPanel0();
}

void StatusBarLabels::SetLinkText(const QString& text) {
  linkText_ = text;
  ShowPanel0();
}

void StatusBarLabels::ShowPanel0() {
  if (linkNote_.isEmpty()) {
    panels_[0]->setText(linkText_);
  } else if (linkText_.isEmpty()) {
    panels_[0]->setText(linkNote_);
  } else {
    panels_[0]->setText(linkNote_ + QStringLiteral(" · ") + linkText_);
  }
}

}  // namespace ormik
