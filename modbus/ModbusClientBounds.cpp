/*
 * Tracks backlog and timing per client to decide who is admitted, read from or closed. The caller
 * supplies the clock and reports events; Accept must come first, as the other calls ignore unknown
 * clients. Expired forgets the clients it returns, so each closing is reported once.
 */
#include "ModbusClientBounds.h"

#include <iterator>

namespace ormik {

ModbusClientBounds::ModbusClientBounds(ModbusClientLimits limits) : limits_(limits) {}

bool ModbusClientBounds::Accept(ClientId client, std::int64_t nowMs) {
  // A known client passes even at the limit, and its entry starts afresh.
  if (clients_.count(client) == 0 && clients_.size() >= limits_.maxClients) {
    ++counts_.refused;
    return false;
  }
  Client& entry = clients_[client];
  entry = Client{};
  entry.heardMs = nowMs;
  entry.progressMs = nowMs;
  counts_.clients = clients_.size();
  return true;
}

void ModbusClientBounds::Gone(ClientId client) {
  clients_.erase(client);
  counts_.clients = clients_.size();
}

void ModbusClientBounds::Read(ClientId client, std::int64_t nowMs, std::size_t complete,
                              std::size_t unfinished) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  Client& entry = found->second;
  entry.heardMs = nowMs;
  // More bytes of the same unfinished request do not restart its timer: begun at 1000 and fed at
  // 1500, it still counts from 1000.
  if (unfinished == 0) {
    entry.unfinishedMs = -1;
  } else if (complete > 0 || entry.unfinishedMs < 0) {
    // The bytes left over begin a request of their own.
    entry.unfinishedMs = nowMs;
  }
}

void ModbusClientBounds::Pending(ClientId client, std::int64_t nowMs, std::size_t bytes) {
  const auto found = clients_.find(client);
  if (found == clients_.end()) return;
  Client& entry = found->second;
  // A growing backlog is no progress; only shrinking, or starting from empty, resets the stall
  // timer.
  if (bytes < entry.pending || (entry.pending == 0 && bytes > 0)) entry.progressMs = nowMs;
  entry.pending = bytes;
  // The gap between the two thresholds prevents rapid switching: with a limit of 1000, reading
  // pauses at 1001 and resumes at 500.
  if (!entry.paused && bytes > limits_.maxPendingBytes) {
    entry.paused = true;
  } else if (entry.paused && bytes <= limits_.maxPendingBytes / 2) {
    entry.paused = false;
    // While it was not read, neither its silence nor its unfinished request was its own.
    entry.heardMs = nowMs;
    if (entry.unfinishedMs >= 0) entry.unfinishedMs = nowMs;
  }
}

bool ModbusClientBounds::MayRead(ClientId client) const {
  const auto found = clients_.find(client);
  return found != clients_.end() && !found->second.paused;
}

std::vector<ModbusClientBounds::Closing> ModbusClientBounds::Expired(std::int64_t nowMs) {
  std::vector<Closing> closing;
  for (auto it = clients_.begin(); it != clients_.end();) {
    const Client& entry = it->second;
    bool close = true;
    // Tested first and for paused clients too, since a pause suspends the other two timeouts.
    if (entry.pending > 0 && nowMs - entry.progressMs >= limits_.stalledMs) {
      closing.push_back({it->first, ModbusCloseReason::Stalled});
      ++counts_.stalled;
    } else if (!entry.paused && entry.unfinishedMs >= 0 &&
               nowMs - entry.unfinishedMs >= limits_.halfFrameMs) {
      closing.push_back({it->first, ModbusCloseReason::HalfFrame});
      ++counts_.halfFrame;
    } else if (!entry.paused && nowMs - entry.heardMs >= limits_.silentMs) {
      closing.push_back({it->first, ModbusCloseReason::Silent});
      ++counts_.silent;
    } else {
      close = false;
    }
    it = close ? clients_.erase(it) : std::next(it);
  }
  counts_.clients = clients_.size();
  return closing;
}

}  // namespace ormik
