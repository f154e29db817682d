#pragma once
// The console window: every control of the layout, bound to the console's elements.

#include <QMainWindow>
#include <QString>
#include <memory>

#include "WghtElements.h"

class QLabel;

namespace ormik {

class TFrmMainWght;
using Console = TFrmMainWght;  // console/WghtMain.h
class BevelPanel;
class GroupFrame;
class ParamLineEdit;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The controls the console drives, under their layout names.
  WghtElements& elements();
  // Routes panel clicks and the parameter edit's events to the console's handlers.
  void bindConsole(Console& console);
  // Status-bar panel 0: the link's state in plain words.
  void setLinkStatus(const QString& text);
  // Panel 0's tooltip adds this to how the port is chosen: e.g. how to get access to it.
  void setLinkHint(const QString& hint);
  // It also tells the journal's state.
  void setJournalStatus(const QString& text);
  // And the plant network publisher's state, when it runs.
  void setNetworkStatus(const QString& text);
  // The Modbus TCP server's state, a line of its own in status panel 0's tooltip.
  void setModbusStatus(const QString& text);
  // Replication into the plant database: its state and lag, a line of its own there too;
  // while the plant's copy falls `behind`, also after the clock in status panel 1.
  void setPlantDbStatus(const QString& text, bool behind);
  // What the orders' and recipes' folders cannot do, a line each there; empty when they work.
  void setOrdersStatus(const QString& text);
  // The person's rights after the clock in status panel 1, `detail` in its tooltip.
  void setRolesStatus(const QString& text, const QString& detail);
  // Choosing the port is refused (`refusal` says why; empty: it is not): panel 0 then
  // offers no chooser, while a click on it still asks, so that it can say why.
  void setPortChoiceRefusal(const QString& refusal);
  // Status panel 0, where the port chooser opens.
  QWidget& linkStatusPanel();

 signals:
  // The operator clicked status panel 0 or pressed Ctrl+P: choose another port.
  void portChooserRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Controls;
  struct Adapters;

  // The form and the status bar, built in named steps.
  void buildLayout();
  QWidget* buildForm();  // the scrolling area, the form and its head
  void buildWeightFrame(QWidget* form);
  void buildCommandFrame(QWidget* form);
  void buildParameterFrame(QWidget* form);
  void buildStatusBar();
  void updateClockNote();
  void updatePanel0ToolTip();

  QString linkHint_;
  QString journalStatus_;
  QString networkStatus_;
  QString modbusStatus_;
  QString plantDbStatus_;
  QString ordersStatus_;
  bool plantDbBehind_ = false;
  QString rolesStatus_;
  QString rolesDetail_;
  QString portChoiceRefusal_;
  std::unique_ptr<Controls> controls_;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<QObject> binding_;
};

}  // namespace ormik
