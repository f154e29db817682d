#pragma once

#include <memory>

#include "CommandLine.h"
#include "ConsoleProgram.h"
#include "JournalService.h"
#include "JournalStatusView.h"
#include "JournalViews.h"
#include "ModbusService.h"
#include "NetworkService.h"
#include "OrdersService.h"
#include "OrdersStatusView.h"
#include "PlantDbService.h"
#include "QtSerialLink.h"
#include "RoleGuard.h"
#include "SoftwareService.h"

namespace ormik {

class OperatorPanel;

// The whole ormik-console: the console program on the serial link the options name, with
// the journal, its views (the trend, the journal's tabs, the shift report), the port
// chooser and, with --mqtt, the plant network's publisher around it.
class ConsoleApplication {
 public:
  // The person's roles are this system's (SystemRoleGrant).
  explicit ConsoleApplication(const ConsoleOptions& options);
  // With the roles given, for tests.
  ConsoleApplication(const ConsoleOptions& options, RoleGrant roles);
  ~ConsoleApplication();
  ConsoleApplication(const ConsoleApplication&) = delete;
  ConsoleApplication& operator=(const ConsoleApplication&) = delete;

  // Shows the window maximised and starts polling; a roles file not taken is said in a box
  // that blocks nothing.
  void Show();

  MainWindow& window() { return program_.window(); }
  Console& console() { return program_.console(); }
  AlarmBoard& alarms() { return program_.alarms(); }
  QtSerialLink& link() { return link_; }
  JournalService& journal() { return journal_; }
  JournalStatusView& journalView() { return journalView_; }
  JournalViews& views() { return views_; }
  // Null without --mqtt.
  NetworkService* network() { return network_.get(); }
  // Null without --modbus.
  ModbusService* modbus() { return modbus_.get(); }
  // Null without --plant-db.
  PlantDbService* plantDb() { return plantDb_.get(); }
  // Null when no journal is kept: an order lives in the journal's records.
  OrdersService* orders() { return orders_.get(); }
  // What the orders' and recipes' folders cannot do; null with no orders.
  OrdersStatusView* ordersView() { return ordersView_.get(); }
  OperatorPanel& panel() { return *panel_; }
  // Who may do what: the gate of every action (RoleGuard::Permits).
  const RoleGuard& roles() const { return roles_; }
  // The version and the sums of the program's files, once hashed.
  SoftwareService& software() { return software_; }

 private:
  QtSerialLink link_;
  JournalService journal_;    // outlives the console, which reports to it
  SoftwareService software_;  // outlives the window's "О программе", which shows it
  RoleGuard roles_;           // outlives the console, which asks it
  ConsoleProgram program_;
  JournalStatusView journalView_;
  JournalViews views_;  // taken down before the program, which reports nothing meanwhile
  std::unique_ptr<NetworkService> network_;  // likewise
  std::unique_ptr<ModbusService> modbus_;    // likewise
  std::unique_ptr<PlantDbService> plantDb_;  // likewise
  std::unique_ptr<OrdersService> orders_;    // likewise
  std::unique_ptr<OrdersStatusView> ordersView_;
  OperatorPanel* panel_ = nullptr;  // a child of the window
  QMetaObject::Connection lastWindowClosed_;
};

}  // namespace ormik
