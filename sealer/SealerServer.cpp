/*
 * Runs a single-threaded poll loop that takes one request line from a connection, sends one reply
 * and closes it. Accept puts a connection in clients_ with its uid and deadline; Read gathers
 * bytes until a line is whole, gets the reply from Answer and goes straight on to Write. Read and
 * Write return whether the connection stays, and Run closes it if not. Answer calls grant_ on this
 * same thread, so a slow grant holds up the other clients.
 */
#include "SealerServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ormik {

namespace {

// Connections taken from the queue in one turn, so that a flood of them cannot starve the
// clients already in.
constexpr int kAcceptsPerTurn = 32;

// The kernel records these credentials when the peer connects. -1 means unknown, and Accept turns
// such a connection away.
std::int64_t PeerUid(int fd) {
#ifdef SO_PEERCRED
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof credentials) {
    return -1;
  }
  return credentials.uid;
#else
  (void)fd;
  return -1;
#endif
}

// Best effort, never blocking: for a client that is turned away.
void Tell(int fd, const char* code) {
  const std::string line = SealReplyLine(SealRefusal{code});
  [[maybe_unused]] const ssize_t sent =
      ::send(fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace

SealerServer::SealerServer(int listenFd, std::string publicKey, Grant grant, SealerLimits limits)
    : listenFd_(listenFd),
      publicKey_(std::move(publicKey)),
      grant_(std::move(grant)),
      limits_(limits) {}

// A token bucket for each uid. With the default limits a new user can get 20 seals at once; after
// that a token comes back every 0.1 s.
bool SealerServer::TakeToken(std::int64_t uid, Steady::time_point now) {
  auto found = buckets_.find(uid);
  if (found == buckets_.end()) {
    // Forget the users least in debt first: a full one is as good as forgotten.
    if (buckets_.size() >= limits_.maxUsers) {
      auto fullest = std::max_element(buckets_.begin(), buckets_.end(), [](auto& a, auto& b) {
        return a.second.tokens < b.second.tokens;
      });
      buckets_.erase(fullest);
    }
    found = buckets_.emplace(uid, Bucket{limits_.sealBurst, now}).first;
  }
  Bucket& bucket = found->second;
  const double seconds = std::chrono::duration<double>(now - bucket.at).count();
  bucket.tokens = std::min(limits_.sealBurst, bucket.tokens + seconds * limits_.sealsPerSecond);
  bucket.at = now;
  // The refill is already stored, so a refused try loses nothing: 0.5 tokens now become 1 after
  // another 0.05 s.
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

std::string SealerServer::Answer(const std::string& line, std::int64_t uid) {
  bool otherVersion = false;
  const auto request = ParseSealRequest(line, &otherVersion);
  if (!request) {
    return SealReplyLine(SealRefusal{otherVersion ? seal_error::kVersion : seal_error::kMalformed});
  }
  if (std::holds_alternative<KeyAsk>(*request)) return SealReplyLine(KeyReply{publicKey_});
  // Key asks and lines that do not parse have returned by now and cost no token. A seal ask costs
  // one even if grant_ then refuses.
  if (!TakeToken(uid, Steady::now())) return SealReplyLine(SealRefusal{seal_error::kRate});
  return SealReplyLine(grant_(std::get<SealAsk>(*request), uid));
}

void SealerServer::Accept(Steady::time_point now) {
  for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
    // The listening socket must be non-blocking itself, or this call would hang the whole loop
    // once the queue is empty.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN: none waiting; anything else: try at the next turn
    const std::int64_t uid = PeerUid(fd);
    if (clients_.size() >= limits_.maxClients || uid < 0) {
      Tell(fd, seal_error::kBusy);
      ::close(fd);
      continue;
    }
    Client client;
    client.fd = fd;
    client.uid = uid;
    // Set once and never extended, so sending bytes slowly gains a client no time.
    client.deadline = now + std::chrono::milliseconds(limits_.clientMs);
    clients_.push_back(std::move(client));
  }
}

bool SealerServer::Read(Client& client) {
  char buffer[kMaxSealRequest];
  // Never 0: a buffer that fills up gets its reply below and is not read again. With no room, recv
  // would return 0 and look like a closed connection.
  const std::size_t room = kMaxSealRequest - client.in.size();
  const ssize_t n = ::recv(client.fd, buffer, room, 0);
  if (n == 0) return false;  // gone without a whole line
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  client.in.append(buffer, static_cast<std::size_t>(n));
  const std::size_t end = client.in.find('\n');
  if (end != std::string::npos) {
    // Anything after the first line end is dropped.
    client.out = Answer(client.in.substr(0, end), client.uid);
  } else if (client.in.size() >= kMaxSealRequest) {
    client.out = SealReplyLine(SealRefusal{seal_error::kTooLong});
  } else {
    return true;
  }
  client.replied = true;
  client.in.clear();
  // Tries to send at once; if the socket cannot take it all, replied makes Run wait for POLLOUT.
  return Write(client);
}

bool SealerServer::Write(Client& client) {
  while (!client.out.empty()) {
    const ssize_t n = ::send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    client.out.erase(0, static_cast<std::size_t>(n));
  }
  return false;  // all sent: one request a connection
}

void SealerServer::Run(int stopFd) {
  std::vector<pollfd> polled;
  for (;;) {
    polled.clear();
    polled.push_back({stopFd, POLLIN, 0});
    polled.push_back({listenFd_, POLLIN, 0});
    for (const Client& client : clients_) {
      polled.push_back({client.fd, static_cast<short>(client.replied ? POLLOUT : POLLIN), 0});
    }
    int timeoutMs = -1;
    const Steady::time_point before = Steady::now();
    for (const Client& client : clients_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(client.deadline - before).count();
      // The cast drops the fraction, so 1 is added: with 0.4 ms left poll waits 1 ms instead of
      // spinning on 0. A deadline already past gives 0.
      const int ms = static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
      timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
    }
    // After EINTR the revents are all 0, so this turn only checks deadlines.
    if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) return;
    if (polled[0].revents != 0) return;
    const Steady::time_point now = Steady::now();
    // The clients first, by their place in `polled`; then those that came.
    std::vector<Client> kept;
    kept.reserve(clients_.size());
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      Client& client = clients_[i];
      // Places 0 and 1 are stopFd and listenFd_, so client i is at i + 2. This holds because
      // clients_ does not change between filling polled and this loop.
      const short events = polled[i + 2].revents;
      bool keep = true;
      if (events != 0) keep = client.replied ? Write(client) : Read(client);
      if (keep && now >= client.deadline) {
        if (!client.replied) Tell(client.fd, seal_error::kTimeout);
        keep = false;
      }
      if (keep) {
        kept.push_back(std::move(client));
      } else {
        ::close(client.fd);
      }
    }
    clients_ = std::move(kept);
    // Accept appends to clients_, so it must wait until the loop above is done with the places in
    // polled.
    if (polled[1].revents != 0) Accept(now);
  }
}

}  // namespace ormik
