/*
 * Joins the warnings into one text, printed at construction and kept for a message box shown
 * later.
 */
#include "IgnoredSettings.h"

#include <QMessageBox>
#include <cstdio>

namespace ormik {

IgnoredSettings::IgnoredSettings(const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings) text_ += w + '\n';
  std::fputs(text_.c_str(), stderr);
}

void IgnoredSettings::ShowOver(QWidget& window) const {
  if (text_.empty()) return;
  auto* box = new QMessageBox(QMessageBox::Warning, window.windowTitle(),
                              QStringLiteral("Настройки не приняты:\n") +
                                  QString::fromStdString(text_),
                              QMessageBox::Ok, &window);
  // open() returns at once, so the box is on the heap and deletes itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace ormik
