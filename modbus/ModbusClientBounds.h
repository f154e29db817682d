#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ormik {

// What the server allows each client and all of them together.
struct ModbusClientLimits {
  // Connections served at once; the next one is closed as soon as it is accepted.
  std::size_t maxClients = 32;
  // Answers waiting to be sent to one client; above it the client is not read until what
  // waits falls to half of it.
  std::size_t maxPendingBytes = 64 * 1024;
  // A client whose answers wait this long without any of them being taken is dropped.
  std::int64_t stalledMs = 10000;
  // A client that sends nothing this long is closed.
  std::int64_t silentMs = 60000;
  // A client that leaves a request begun and unfinished this long is closed.
  std::int64_t halfFrameMs = 10000;
};

enum class ModbusCloseReason {
  Stalled,    // its answers were not taken
  Silent,     // it sent nothing
  HalfFrame,  // it left a request unfinished
};

// The server's decisions about its clients, time given from outside (milliseconds on a
// steady clock): whether a new connection may stay, whether a client is read, and which
// clients are closed and why. The socket side tells it what happened and acts on what it
// says. Clients are named by any number the socket side chooses.
class ModbusClientBounds {
 public:
  using ClientId = std::uint64_t;

  struct Closing {
    ClientId client;
    ModbusCloseReason reason;
  };

  struct Counts {
    std::size_t clients = 0;      // served now
    std::uint64_t refused = 0;    // closed at once, over maxClients
    std::uint64_t stalled = 0;    // dropped, their answers not taken
    std::uint64_t silent = 0;     // closed, silent
    std::uint64_t halfFrame = 0;  // closed, a request left unfinished
  };

  explicit ModbusClientBounds(ModbusClientLimits limits = {});

  // A new connection: true when it is served, false when it is to be closed at once
  // (counted as refused).
  bool Accept(ClientId client, std::int64_t nowMs);
  // The client went, whatever the reason; its place is free.
  void Gone(ClientId client);

  // The client's bytes were read and framed: `complete` bytes of whole requests taken,
  // `unfinished` bytes of the next one still waiting for the rest.
  void Read(ClientId client, std::int64_t nowMs, std::size_t complete, std::size_t unfinished);
  // What waits to be sent to the client now (after answers were queued, or some were sent).
  void Pending(ClientId client, std::int64_t nowMs, std::size_t bytes);
  // The client may be read: what waits for it is not over the cap, or has drained to half.
  bool MayRead(ClientId client) const;

  // The clients to close at `nowMs`, each once; they count as gone.
  std::vector<Closing> Expired(std::int64_t nowMs);

  const Counts& counts() const { return counts_; }
  const ModbusClientLimits& limits() const { return limits_; }

 private:
  struct Client {
    std::int64_t heardMs = 0;        // the last bytes read, or when reading resumed
    std::int64_t unfinishedMs = -1;  // when the request still arriving began; -1 none
    std::size_t pending = 0;
    std::int64_t progressMs = 0;  // when what waits last fell, or began to wait
    bool paused = false;
  };

  ModbusClientLimits limits_;
  std::unordered_map<ClientId, Client> clients_;
  Counts counts_;
};

}  // namespace ormik
