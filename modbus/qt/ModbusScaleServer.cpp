/*
 * Joins the register map, the TCP server and the journal readers. Console events go straight to
 * registers_ on the GUI thread. Journal reads take a round trip: Count and Follow post a read to
 * countContext_ on the counter_ thread, and the answer is posted back to answers_ on the GUI
 * thread, where the followers and the registers are touched. An answer may name a next read, which
 * goes the same way until none is left. Without a journal path there is no thread, and
 * countContext_ stays null.
 */
#include "ModbusScaleServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <algorithm>
#include <utility>

#include "JournalBatchCount.h"
#include "JournalOrderRead.h"
#include "JournalReader.h"
#include "ModbusServerStatus.h"

namespace ormik {

namespace {

ModbusClientLimits Limits(const ModbusServerSettings& settings) {
  ModbusClientLimits limits;
  // At least one client: a negative setting cast directly to size_t would become an enormous
  // limit.
  limits.maxClients = static_cast<std::size_t>(std::max(1, settings.maxClients));
  return limits;
}

}  // namespace

// Members are built in the order the header declares them, which matters here: registers_ reads
// clock_ in its constructor, and server_ is given the map of registers_. Listening begins only in
// Start.
ModbusScaleServer::ModbusScaleServer(const ModbusServerSettings& settings, StatusHandler onStatus)
    : settings_(settings),
      onStatus_(std::move(onStatus)),
      registers_(clock_,
                 settings.journalPath.isEmpty() ? BatchSource::OwnRules : BatchSource::Journal),
      server_(registers_.map(), clock_, Limits(settings)) {
  // Brackets keep the colons of an IPv6 address apart from the one before the port: ::1 with port
  // 5020 gives [::1]:5020.
  const bool v6 = settings_.address.contains(QLatin1Char(':'));
  endpoint_ = (v6 ? QStringLiteral("[%1]").arg(settings_.address) : settings_.address) +
              QStringLiteral(":%1").arg(settings_.port);
  QObject::connect(&server_, &ReadOnlyModbusServer::countsChanged, &server_,
                   [this] { ReportClients(); });
  if (!settings_.journalPath.isEmpty()) {
    counter_ = std::make_unique<QThread>();
    counter_->setObjectName(QStringLiteral("ormik-modbus-count"));
    answers_ = std::make_unique<Answers>();
    // Has no parent, since Qt does not move an object with a parent to another thread. It is
    // deleted through `finished`, on the thread it lives on.
    countContext_ = new QObject;
    countContext_->moveToThread(counter_.get());
    QObject::connect(counter_.get(), &QThread::finished, countContext_, &QObject::deleteLater);
    counter_->start();
  }
}

ModbusScaleServer::~ModbusScaleServer() {
  if (counter_) {
    // quit() ends only the event loop; a read already under way has to return first, hence the
    // wait with a limit.
    counter_->quit();
    if (!counter_->wait(kCounterStopMs)) {
      // The program's exit must not hang on a file that does not answer: the thread is left
      // to the end of the process rather than destroyed while it runs, and what it answers
      // later finds the server gone.
      qWarning(
          "Modbus: подсчёт партий журнала не закончился за %d с; программа выходит, не "
          "дожидаясь его",
          kCounterStopMs / 1000);
      (void)counter_.release();
      // Answers is left allocated because the running read still holds a plain pointer to it and
      // will post to it.
      answers_->serverGone = true;
      (void)answers_.release();
    }
  }
  server_.disconnectDevice();
}

// Failure goes both to the caller, as false, and to onStatus_, with its second argument true;
// ordinary status texts pass false there.
bool ModbusScaleServer::Start() {
  server_.setConnectionParameter(QModbusDevice::NetworkAddressParameter, settings_.address);
  server_.setConnectionParameter(QModbusDevice::NetworkPortParameter, settings_.port);
  if (!server_.connectDevice()) {
    // Qt's server says only its listener's English text; the listener says why.
    const auto* listener = server_.findChild<QTcpServer*>();
    // With no listener found, the unknown error leads ModbusListenFailure to its general text,
    // which quotes the server's own error string.
    onStatus_(ModbusListenFailure(
                  endpoint_, settings_.port,
                  listener ? listener->serverError() : QAbstractSocket::UnknownSocketError,
                  server_.errorString()),
              true);
    return false;
  }
  onStatus_(ModbusListening(endpoint_), false);
  return true;
}

void ModbusScaleServer::ReportClients() {
  onStatus_(ModbusServing(endpoint_, server_.counts(), server_.limits().maxClients), false);
}

// The seq passed in is not used: each follower keeps its own place and says what to read next, if
// anything.
void ModbusScaleServer::JournalCommitted(qint64) {
  if (countContext_ == nullptr) return;
  Count(follower_.Committed());
  Follow(orders_.Committed());
}

void ModbusScaleServer::JournalMoved(const QString& path) {
  if (countContext_ == nullptr) return;
  // Set before Count and Follow, which copy the path when they post a read.
  settings_.journalPath = path;
  // Cleared at once, as the order is below, so that the old journal's figures are not served while
  // the new file is being read.
  registers_.JournalBatchesKnown(JournalBatches{});
  Count(follower_.Moved());
  registers_.JournalOrderKnown(std::nullopt);
  Follow(orders_.Moved());
}

// The worker's part uses only its copies of the read and the path; `this` is merely carried along
// for the answer, so a slow read can outlast the server.
void ModbusScaleServer::Count(const std::optional<JournalBatchFollower::Read>& read) {
  if (!read) return;
  QMetaObject::invokeMethod(
      countContext_,
      [this, answers = answers_.get(), read = *read, path = settings_.journalPath] {
        const std::optional<JournalBatchFollower::Found> found =
            CountJournalBatches(path, read.afterSeq);
        // Handed to the GUI thread; dropped there if the server is gone by then.
        QMetaObject::invokeMethod(
            answers,
            [this, answers, read, found] {
              // Must stay ahead of any use of `this`, which no longer exists once the flag is set.
              if (answers->serverGone) return;
              // The follower also hears of a failed read, as an empty `found`, and decides whether
              // another is due.
              const std::optional<JournalBatchFollower::Read> next =
                  follower_.Answered(read, found);
              registers_.JournalBatchesKnown(follower_.batches());
              Count(next);
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

// Shares countContext_ with Count, so order reads and batch counts run one after the other on the
// same thread, never at once.
void ModbusScaleServer::Follow(const std::optional<OrderFollower::Read>& read) {
  if (!read) return;
  QMetaObject::invokeMethod(
      countContext_,
      [this, answers = answers_.get(), read = *read, path = settings_.journalPath] {
        JournalReader reader(path, "modbus-order");
        const std::optional<OrderFollower::Found> found = ReadJournalOrder(reader, read);
        // Handed to the GUI thread; dropped there if the server is gone by then.
        QMetaObject::invokeMethod(
            answers,
            [this, answers, read, found] {
              if (answers->serverGone) return;
              bool changed = false;
              const std::optional<OrderFollower::Read> next =
                  orders_.Answered(read, found, &changed);
              // The registers are rewritten only on a change, but the next read is followed either
              // way.
              if (changed) registers_.JournalOrderKnown(orders_.running());
              Follow(next);
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

}  // namespace ormik
