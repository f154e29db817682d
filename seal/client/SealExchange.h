#pragma once

#include <string>

namespace ormik {

// One exchange with the sealer over its Unix socket: the request line out, one reply line
// back, within `timeoutMs` in all (connecting, sending, waiting, reading), never longer.
// Blocks the calling thread, so it never runs on the thread that polls.
struct SealExchangeResult {
  enum class Outcome {
    Replied,   // `reply` holds the line, without its LF
    NoSocket,  // nothing at the path: no sealer runs there
    Refused,   // a socket, but nobody listens (a sealer that stopped)
    NoAccess,  // the socket may not be used by this user
    TimedOut,  // no whole reply within the time
    TooLong,   // the reply is longer than any of the protocol's
    Failed,    // anything else; `error` is errno
  } outcome = Outcome::Failed;
  std::string reply;
  int error = 0;
};

SealExchangeResult ExchangeWithSealer(const std::string& socketPath, const std::string& request,
                                      int timeoutMs);

// What went wrong, in the operator's words ("служба печати не запущена (нет сокета …)").
std::string SealExchangeProblem(const SealExchangeResult& result, const std::string& socketPath,
                                int timeoutMs);

}  // namespace ormik
