#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SealProtocol.h"

namespace ormik {

// How much any client may take of the sealer: it treats every client as hostile.
struct SealerLimits {
  std::size_t maxClients = 16;  // connections served at once; the next is told "busy"
  int clientMs = 2000;          // from connecting to the reply sent, at most
  double sealsPerSecond = 10;   // per user (uid), on average
  double sealBurst = 20;        // per user, at once
  std::size_t maxUsers = 1024;  // users whose rate is remembered
};

// The sealer's socket server: one thread, poll(), non-blocking sockets. Each connection
// gets one request line (at most kMaxSealRequest bytes) and one reply, then is closed; a
// client that sends too much, sends garbage, sends nothing or does not read its reply in
// time costs at most its slot for clientMs. The client's uid comes from the kernel
// (SO_PEERCRED), never from what it sends.
class SealerServer {
 public:
  // Signs and logs a seal for `uid`; a SealRefusal when it cannot (the log not written).
  using Grant = std::function<SealReply(const SealAsk& ask, std::int64_t uid)>;

  SealerServer(int listenFd, std::string publicKey, Grant grant, SealerLimits limits = {});

  // Serves until `stopFd` becomes readable (a signal's pipe).
  void Run(int stopFd);

 private:
  using Steady = std::chrono::steady_clock;
  struct Client {
    int fd = -1;
    std::int64_t uid = -1;
    std::string in;
    std::string out;
    bool replied = false;
    Steady::time_point deadline;
  };
  struct Bucket {
    double tokens = 0;
    Steady::time_point at;
  };

  void Accept(Steady::time_point now);
  // Reads what the client sent; false when it is to be closed.
  bool Read(Client& client);
  // Sends what is left of the reply; false when done or failed (to be closed).
  bool Write(Client& client);
  std::string Answer(const std::string& line, std::int64_t uid);
  bool TakeToken(std::int64_t uid, Steady::time_point now);

  int listenFd_;
  std::string publicKey_;
  Grant grant_;
  SealerLimits limits_;
  std::vector<Client> clients_;
  std::map<std::int64_t, Bucket> buckets_;
};

}  // namespace ormik
