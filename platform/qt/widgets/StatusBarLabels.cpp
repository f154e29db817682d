#include "StatusBarLabels.h"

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
  panels_[1]->setText(clockNote_.isEmpty() ? clockText_
                                           : clockText_ + QStringLiteral("    ") + clockNote_);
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
