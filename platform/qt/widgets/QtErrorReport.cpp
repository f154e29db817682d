#include "QtErrorReport.h"

namespace ormik {

QtErrorReport::QtErrorReport(QWidget* parent) : parent_(parent) {
  // Built once, up front: showing an error costs no allocation while the line is running.
  const QString title = parent_ ? parent_->window()->windowTitle() : QString();
  box_ = new QMessageBox(QMessageBox::Critical, title, QString(), QMessageBox::Ok, parent_);
  // Not modal: the operator must still be able to press Стоп while the box is up.
  box_->setWindowModality(Qt::NonModal);
  box_->ensurePolished();
}

QtErrorReport::~QtErrorReport() {
  delete box_.data();
}

QMessageBox* QtErrorReport::openBox() const {
  return box_ && box_->isVisible() ? box_.data() : nullptr;
}

void QtErrorReport::ShowError(const std::string& message) {
  if (!box_) return;
  box_->setText(QString::fromStdString(message));
  if (box_->isVisible()) return;
  if (parent_) box_->setWindowTitle(parent_->window()->windowTitle());
  box_->show();
}

}  // namespace ormik
