/*
 * Offers the serial ports by row or by typed path and reports the choice with a signal, without
 * touching the link itself. The path field is the single source of the choice: a list row only
 * fills it, and the test, the missing-device question and OK read it through chosenPort(). The
 * dialog accepts only by way of choose(), once the field is not empty and the device exists or the
 * operator insists. The link is held by reference, so it must outlive the dialog.
 */
#include "PortChooserDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "DeviceAccess.h"
#include "LinkStatus.h"
#include "PortProbe.h"
#include "QtSerialLink.h"

namespace ormik {

namespace {

// The order must match the header labels in the constructor and the strings refresh() gives each
// row; kColumns is the count and stays last.
enum Column { kDevice, kDescription, kMaker, kSerial, kUsbIds, kStablePath, kColumns };

// The name a row puts into the field: the stable one when the adapter has one.
constexpr int kPathRole = Qt::UserRole;

QString LinkStateText(const QtSerialLink& link) {
  const QString hint = link.StatusHint();
  return hint.isEmpty() ? link.StatusText() : link.StatusText() + u'\n' + hint;
}

}  // namespace

PortChooserDialog::PortChooserDialog(const QtSerialLink& link, QWidget* parent, PortLister lister)
    : QDialog(parent), link_(link), lister_(std::move(lister)) {
  setObjectName(QStringLiteral("PortChooserDialog"));
  setWindowTitle(QStringLiteral("Порт контроллера"));

  auto* listCaption = new QLabel(QStringLiteral("&Порты компьютера:"), this);
  ports_ = new QTreeWidget(this);
  ports_->setObjectName(QStringLiteral("PortList"));
  ports_->setRootIsDecorated(false);
  ports_->setColumnCount(kColumns);
  ports_->setHeaderLabels({QStringLiteral("Устройство"), QStringLiteral("Описание"),
                           QStringLiteral("Изготовитель"), QStringLiteral("Серийный номер"),
                           QStringLiteral("VID:PID"), QStringLiteral("Постоянный путь")});
  ports_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  listCaption->setBuddy(ports_);

  auto* pathCaption = new QLabel(QStringLiteral("П&уть к устройству:"), this);
  path_ = new QLineEdit(link.PortName(), this);
  path_->setObjectName(QStringLiteral("PortPath"));
  pathCaption->setBuddy(path_);

  auto* refreshButton = new QPushButton(QStringLiteral("&Обновить"), this);
  refreshButton->setObjectName(QStringLiteral("RefreshButton"));
  // Push buttons in a QDialog are auto-default, so with the focus on one Enter would press it.
  // Turning that off here and for the test button leaves Enter to OK.
  refreshButton->setAutoDefault(false);
  auto* testButton = new QPushButton(QStringLiteral("Про&верить"), this);
  testButton->setObjectName(QStringLiteral("TestButton"));
  testButton->setAutoDefault(false);

  result_ = new QLabel(this);
  result_->setObjectName(QStringLiteral("TestResult"));
  result_->setWordWrap(true);
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the usermod line can be copied
  showResult(QStringLiteral("Сейчас: ") + LinkStateText(link_));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  // Qt's own button texts are English unless its translations are installed and loaded.
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(listCaption, 0, 0, 1, 3);
  grid->addWidget(ports_, 1, 0, 1, 3);
  grid->addWidget(pathCaption, 2, 0);
  grid->addWidget(path_, 2, 1);
  grid->addWidget(testButton, 2, 2);
  grid->addWidget(refreshButton, 3, 2);
  grid->addWidget(result_, 3, 0, 1, 2);
  grid->addWidget(buttons, 4, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  setTabOrder(ports_, path_);
  setTabOrder(path_, testButton);

  connect(refreshButton, &QPushButton::clicked, this, &PortChooserDialog::refresh);
  connect(testButton, &QPushButton::clicked, this, &PortChooserDialog::testPort);
  // The item is null when the list loses its current row, as when refresh() clears it; the field
  // then keeps its text.
  connect(ports_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) path_->setText(item->data(kDevice, kPathRole).toString());
  });
  // Activating a row goes through the OK button, so it meets the same checks; a disabled OK
  // ignores the click.
  connect(ports_, &QTreeWidget::itemActivated, this, [this] { ok_->click(); });
  connect(path_, &QLineEdit::textChanged, this,
          [this](const QString& text) { ok_->setEnabled(!text.trimmed().isEmpty()); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The field's first text was set before textChanged was connected, so OK can be enabled over
    // an empty field; this check covers that case.
    if (chosenPort().isEmpty()) return;
    if (!DeviceExists(chosenPort())) {
      askForMissingDevice();
      return;
    }
    choose();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  refresh();
  path_->setFocus();
  resize(760, 320);
}

void PortChooserDialog::choose() {
  emit portChosen(chosenPort());
  accept();
}

// Asks without blocking: open() returns at once and the answer arrives in the finished handler,
// which is why the port is copied into it. The box deletes itself on closing. Declining leaves the
// chooser open.
void PortChooserDialog::askForMissingDevice() {
  const QString port = chosenPort();
  auto* box = new QMessageBox(
      QMessageBox::Question, windowTitle(),
      QStringLiteral("Устройства %1 сейчас нет.\nВсё равно перевести консоль на него и "
                     "запомнить его для следующих запусков?")
          .arg(port),
      QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("MissingDeviceQuestion"));
  QPushButton* yes = box->addButton(QStringLiteral("Перевести"), QMessageBox::AcceptRole);
  box->addButton(QStringLiteral("Не переводить"), QMessageBox::RejectRole);
  // Refusing is the default answer, so a stray Enter does not move the console.
  box->setDefaultButton(qobject_cast<QPushButton*>(box->buttons().last()));
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [this, box, yes, port] {
    // The field may have changed meanwhile: what was asked about is what is chosen.
    if (box->clickedButton() == yes && chosenPort() == port) choose();
  });
  box->open();
}

QString PortChooserDialog::chosenPort() const {
  return path_->text().trimmed();
}

void PortChooserDialog::refresh() {
  const QString field = path_->text();
  ports_->clear();
  for (const SerialPortEntry& port : lister_()) {
    auto* item = new QTreeWidgetItem(ports_, {port.device, port.description, port.manufacturer,
                                              port.serialNumber, port.usbIds, port.stablePath});
    // A device ttyUSB0 with a stable path offers that path; without one the row offers ttyUSB0
    // itself.
    item->setData(kDevice, kPathRole, port.stablePath.isEmpty() ? port.device : port.stablePath);
    // The link may be open under the stable path a row offered, so comparing the names as text
    // could miss it. The mark changes only the shown text; the path under kPathRole stays usable.
    if (SameDevice(port.device, link_.PortName())) {
      item->setText(kDevice, port.device + QStringLiteral(" (сейчас)"));
    }
  }
  path_->setText(field);  // choosing a row is the operator's act, not the list's
}

void PortChooserDialog::testPort() {
  const QString port = chosenPort();
  if (port.isEmpty()) {
    showResult(QStringLiteral("Укажите устройство."));
    return;
  }
  // Opening the console's own open port again would take it from under the console.
  if (link_.IsOpen() && SameDevice(port, link_.PortName())) {
    showResult(QStringLiteral("Порт %1 уже открыт этой программой: ").arg(port) +
               LinkStateText(link_));
    return;
  }
  // The probe is a direct call, so the window does not respond until it returns.
  const PortProbeResult probe = ProbePort(port);
  if (probe.opened) {
    showResult(QStringLiteral("Порт %1 открывается: устройство доступно.").arg(port));
    return;
  }
  QString text = LinkStatusText(port, probe.fault, probe.detail);
  // Only a refused permission gets a second line of advice, and only when AccessHint() has some;
  // other faults show their text alone.
  if (probe.fault == LinkFault::NoPermission) {
    const QString hint = AccessHint(port);
    if (!hint.isEmpty()) text += u'\n' + hint;
  }
  showResult(text);
}

void PortChooserDialog::showResult(const QString& text) {
  result_->setText(text);
}

}  // namespace ormik
