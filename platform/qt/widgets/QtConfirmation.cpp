#include "QtConfirmation.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace ormik {

bool QtConfirmation::Confirm(const std::string& question) {
  const QString title = parent_ ? parent_->window()->windowTitle() : QString();
  // On the heap and watched: the window may close, and take the box with it, while the
  // question is open.
  QPointer<QMessageBox> box =
      new QMessageBox(QMessageBox::Question, title, QString::fromStdString(question),
                      QMessageBox::NoButton, parent_);
  QPushButton* yes = box->addButton(QStringLiteral("Да"), QMessageBox::YesRole);
  QPushButton* no = box->addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
  box->setDefaultButton(yes);
  box->setEscapeButton(no);
  box->exec();
  if (!box) return false;
  const bool confirmed = box->clickedButton() == yes;
  delete box.data();
  return confirmed;
}

}  // namespace ormik
