#include "ConsoleApplication.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "AboutDialog.h"

#include "OperatorPanel.h"
#include "OperatorPanelPlacement.h"
#include "OrdersDialog.h"
#include "PortChoice.h"
#include "SystemOperatorIdentity.h"
#include "SystemRoles.h"

namespace ormik {

namespace {

// The hashing is given this long to end at the program's end.
constexpr int kSoftwareAtEndMs = 3000;

}  // namespace

ConsoleApplication::ConsoleApplication(const ConsoleOptions& options)
    : ConsoleApplication(options, SystemRoleGrant()) {}

ConsoleApplication::ConsoleApplication(const ConsoleOptions& options, RoleGrant roles)
    : link_(QString::fromStdString(options.port), options.frameGapMs),
      journal_(options),
      roles_(std::move(roles)),
      program_(link_),
      journalView_(journal_, program_.window(), program_.alarms()),
      views_(journal_, program_.window(), program_.alarms()) {
  roles_.SetRecord([this](Action action, Role needed) { journal_.ActionRefused(action, needed); });
  program_.console().SetPermission(&roles_.grant());
  program_.window().setRolesStatus(QString::fromStdString(roles_.grant().StatusText()),
                                   QString::fromStdString(roles_.grant().DetailText()));
  if (ConsoleEvents* events = journal_.events()) program_.AddObserver(*events);
  if (ConsoleEvents* sampler = views_.sampler()) program_.AddObserver(*sampler);
  QObject::connect(
      &link_, &QtSerialLink::faultChanged, &journal_,
      [this](LinkFault fault, const QString& text) { journal_.LinkChanged(fault, text); });
  journal_.AwaitSoftware();  // every start is recorded with the sums of the files
  journal_.Start();
  QObject::connect(&link_, &QtSerialLink::portNameChanged, &journal_,
                   [this](const QString& port) { journal_.SwitchPort(port); });
  if (!options.mqttUrl.empty()) {
    network_ = std::make_unique<NetworkService>(options, program_.window(), link_, journal_);
    if (ConsoleEvents* events = network_->events()) program_.AddObserver(*events);
    // Closing the window ends the run: "offline" goes out before the event loop ends.
    lastWindowClosed_ = QObject::connect(qApp, &QGuiApplication::lastWindowClosed,
                                         &program_.window(), [this] { network_->Stop(); });
  }
  if (!options.modbus.empty()) {
    modbus_ = std::make_unique<ModbusService>(options, program_, link_, journal_);
    if (ConsoleEvents* events = modbus_->events()) program_.AddObserver(*events);
  }
  if (!options.plantDb.empty()) {
    plantDb_ = std::make_unique<PlantDbService>(options, program_.window(), program_.alarms(),
                                                link_, journal_);
  }
  // The operator's panel under the form, beside the side area: the console's state, the
  // link's, and the running order's.
  panel_ = new OperatorPanel;
  new OperatorPanelPlacement(program_.window(), *panel_);
  program_.AddObserver(*panel_);
  QObject::connect(&link_, &QtSerialLink::faultChanged, panel_,
                   [this](LinkFault fault) { panel_->linkChanged(fault == LinkFault::None); });
  if (journal_.enabled()) {
    const QString dir = options.ordersDir.empty() ? OrdersService::DefaultDir(journal_.path())
                                                  : QString::fromStdString(options.ordersDir);
    orders_ = std::make_unique<OrdersService>(dir, journal_, program_.console(),
                                              program_.window().elements(), program_.alarms());
    QObject::connect(&link_, &QtSerialLink::faultChanged, orders_.get(),
                     [this](LinkFault fault, const QString&) {
                       orders_->LinkChanged(fault == LinkFault::None);
                     });
    // After the journal: the sequence acts on batches and writes the journal has taken.
    program_.AddObserver(orders_->runner());
    program_.AddObserver(orders_->doseCheck());
    const auto showOrder = [this] {
      panel_->setOrder(orders_->running(), orders_->lastBatch(),
                       orders_->runner().stateText().toStdString());
    };
    QObject::connect(orders_.get(), &OrdersService::changed, panel_, showOrder);
    showOrder();
    ordersView_ =
        std::make_unique<OrdersStatusView>(*orders_, program_.window(), program_.alarms());
    orders_->Start();
    AttachOrdersDialog(program_.window(), *orders_, &roles_);
  }
  AttachPortChoice(program_.window(), link_, SavePortToUserSettings, {}, &roles_);
  // The modules are open now: the files are hashed on a worker while polling starts. A
  // console keeping no journal has no start to record them in: О программе hashes them
  // when it is first opened.
  QObject::connect(&software_, &SoftwareService::known, &journal_,
                   [this] { journal_.SoftwareKnown(*software_.identity()); });
  if (journal_.enabled()) software_.Start();
  AttachAboutDialog(program_.window(), software_, roles_.grant(), journal_);
}

void ConsoleApplication::Show() {
  program_.Show();
  if (roles_.grant().refusal().empty()) return;
  auto* box = new QMessageBox(QMessageBox::Warning, program_.window().windowTitle(),
                              QString::fromStdString(roles_.grant().DetailText()), QMessageBox::Ok,
                              &program_.window());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

ConsoleApplication::~ConsoleApplication() {
  software_.Finish(kSoftwareAtEndMs);  // so that this run's start is recorded with its sums
  QObject::disconnect(lastWindowClosed_);
}

}  // namespace ormik
