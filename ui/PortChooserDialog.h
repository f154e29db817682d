#pragma once

#include <QDialog>
#include <functional>

#include "SerialPortList.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ormik {

class QtSerialLink;

// Lets the operator choose the controller's serial port: the ports of this computer with
// their makers, serial numbers, USB ids and stable names, and a field for any path.
// "Проверить" opens the named device and closes it again, and says what happened; the
// device the console already has open is not touched, its state is told instead. OK emits
// portChosen with the field's text; for a device that does not exist it asks first.
class PortChooserDialog : public QDialog {
  Q_OBJECT

 public:
  using PortLister = std::function<QList<SerialPortEntry>()>;

  explicit PortChooserDialog(
      const QtSerialLink& link, QWidget* parent = nullptr,
      PortLister lister = [] { return ListSerialPorts(); });

  QString chosenPort() const;

 public slots:
  // Lists the ports again, keeping the field as it is.
  void refresh();
  // Tries the device in the field and shows the result.
  void testPort();

 signals:
  void portChosen(const QString& port);

 private:
  void showResult(const QString& text);
  void choose();
  void askForMissingDevice();

  const QtSerialLink& link_;
  PortLister lister_;
  QTreeWidget* ports_;
  QLineEdit* path_;
  QLabel* result_;
  QPushButton* ok_;
};

}  // namespace ormik
