/*
 * Lets the operator pick the serial port from the main window and stores the choice in the user
 * settings. A request from the window passes the role check and opens the chooser; the chosen port
 * goes to the link first, then to the `switched` callback, and is saved last.
 */
#include "PortChoice.h"

#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "MainWindow.h"
#include "PortChooserDialog.h"
#include "QtSerialLink.h"
#include "RoleGuard.h"
#include "SettingsFiles.h"

namespace ormik {

bool SavePortToUserSettings(const QString& port, QString* error) {
  return SaveUserSetting(QStringLiteral("port"), port, error);
}

void AttachPortChoice(MainWindow& window, QtSerialLink& link, PortSaver save, PortSwitched switched,
                      const RoleGuard* roles) {
  if (roles) {
    // Sets the refusal text once, when attaching; the permission itself is asked for again at each
    // request.
    if (const std::optional<Role> missing = roles->grant().MissingFor(Action::ChoosePort)) {
      window.setPortChoiceRefusal(QString::fromStdString(RoleRefusalText(*missing)));
    }
  }
  window.setLinkHint(link.StatusHint());
  QObject::connect(&link, &QtSerialLink::statusChanged, &window,
                   [&window, &link] { window.setLinkHint(link.StatusHint()); });

  // One chooser at a time; a second request brings the open one forward.
  auto open = std::make_shared<QPointer<PortChooserDialog>>();
  QObject::connect(
      &window, &MainWindow::portChooserRequested, &window,
      [&window, &link, save, switched, open, roles] {
        if (roles && !roles->Permits(Action::ChoosePort, &window.linkStatusPanel())) return;
        // The dialog deletes itself on close, which empties the QPointer, so the next request
        // builds a new one.
        if (*open) {
          (*open)->raise();
          (*open)->activateWindow();
          return;
        }
        auto* dialog = new PortChooserDialog(link, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        *open = dialog;
        QObject::connect(
            dialog, &PortChooserDialog::portChosen, &window,
            [&window, &link, save, switched](const QString& port) {
              // Read before SetPortName replaces it, since `switched` needs both the old and the
              // new name.
              const QString from = link.PortName();
              link.SetPortName(port);
              if (switched) switched(from, port);
              QString error;
              // A failed save does not undo the switch: the link keeps the new port and the user
              // is told the reason.
              if (save(port, &error)) return;
              // Polling goes on behind the box: it only tells.
              auto* box = new QMessageBox(
                  QMessageBox::Warning, window.windowTitle(),
                  QStringLiteral("Порт %1 выбран, но не сохранён: %2").arg(port, error),
                  QMessageBox::Ok, &window);
              box->setAttribute(Qt::WA_DeleteOnClose);
              box->open();
            });
        dialog->open();
      });
}

}  // namespace ormik
