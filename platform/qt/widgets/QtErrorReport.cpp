#include "QtErrorReport.h"

namespace ormik {

QtErrorReport::QtErrorReport(QWidget* parent) : parent_(parent) {}

QtErrorReport::~QtErrorReport() {
  delete box_.data();
}

QMessageBox* QtErrorReport::openBox() const {
  // A closed box lingers until its deferred deletion; it no longer counts as open.
  return box_ && box_->isVisible() ? box_.data() : nullptr;
}

void QtErrorReport::ShowError(const std::string& message) {
  const QString text = QString::fromStdString(message);
  if (QMessageBox* box = openBox()) {
    box->setText(text);
    return;
  }
  const QString title = parent_ ? parent_->window()->windowTitle() : QString();
  box_ = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, parent_);
  box_->setAttribute(Qt::WA_DeleteOnClose);
  // Not modal: the operator must still be able to press Стоп while the box is up.
  box_->setWindowModality(Qt::NonModal);
  box_->show();
}

}  // namespace ormik
