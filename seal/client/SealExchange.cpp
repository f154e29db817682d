/*
 * Sends one request line over a Unix stream socket, reads one reply line, and words a failure for
 * the operator. The socket is non-blocking, and one deadline fixed at the start is shared by
 * connecting, sending and receiving, so a slow step leaves less time for the next. Failures come
 * back as an outcome, with an errno where there is one, which SealExchangeProblem turns into text.
 * On Windows no exchange is made and the outcome is NoSocket.
 */
#include "SealExchange.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "SealProtocol.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "OwnedFd.h"
#endif

namespace ormik {

#ifndef _WIN32

namespace {

using Steady = std::chrono::steady_clock;

int MsLeft(Steady::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  // Not negative: poll takes a negative timeout as no limit, while a deadline already past has to
  // mean 0, look once and return.
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits until `fd` is ready for `events` or the deadline; false at the deadline.
bool WaitFor(int fd, short events, Steady::time_point deadline) {
  for (;;) {
    pollfd one{fd, events, 0};
    const int ready = ::poll(&one, 1, MsLeft(deadline));
    // Also reached when poll reports an error or hang-up; the caller's next socket call then gets
    // the actual error.
    if (ready > 0) return true;
    if (ready == 0) return false;
    // A signal is no answer, so the loop polls again with what is left: interrupted 300 ms into a
    // 1000 ms limit, it waits about 700 more.
    if (errno != EINTR) return false;
  }
}

SealExchangeResult Fail(SealExchangeResult::Outcome outcome, int error = 0) {
  SealExchangeResult result;
  result.outcome = outcome;
  result.error = error;
  return result;
}

// Takes the errno of connect itself or the error a pending connect ended with. EAGAIN falls to the
// default, and SealExchangeProblem picks it out again by its number.
SealExchangeResult ConnectFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Fail(SealExchangeResult::Outcome::NoSocket, error);
    case ECONNREFUSED:
      return Fail(SealExchangeResult::Outcome::Refused, error);
    case EACCES:
    case EPERM:
      return Fail(SealExchangeResult::Outcome::NoAccess, error);
    default:
      return Fail(SealExchangeResult::Outcome::Failed, error);
  }
}

}  // namespace

SealExchangeResult ExchangeWithSealer(const std::string& socketPath, const std::string& request,
                                      int timeoutMs) {
  using Outcome = SealExchangeResult::Outcome;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its closing NUL, which the copy below includes: with the 108-byte
  // sun_path of Linux, 107 characters fit and 108 do not.
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
    return Fail(Outcome::Failed, ENAMETOOLONG);
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return Fail(Outcome::Failed, errno);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A listener whose queue is full answers EAGAIN at once: nothing to wait for.
    if (errno != EINPROGRESS) return ConnectFailure(errno);
    if (!WaitFor(socket.get(), POLLOUT, deadline)) return Fail(Outcome::TimedOut);
    // Becoming writable only means that the connect has ended; SO_ERROR tells how.
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) return ConnectFailure(error);
  }
  std::size_t sent = 0;
  while (sent < request.size()) {
    // MSG_NOSIGNAL makes a peer that has closed show up as EPIPE here, not as a SIGPIPE that by
    // default ends the process. After a short send the loop sends the rest.
    const ssize_t n =
        ::send(socket.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(socket.get(), POLLOUT, deadline)) return Fail(Outcome::TimedOut);
    } else {
      return Fail(Outcome::Failed, errno);
    }
  }
  std::string reply;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (n > 0) {
      reply.append(buffer, static_cast<std::size_t>(n));
      const std::size_t end = reply.find('\n');
      if (end != std::string::npos) {
        SealExchangeResult result;
        // The limit counts the LF: kMaxSealReply - 1 characters plus the LF pass, one character
        // more is TooLong. Bytes after the LF are dropped.
        result.outcome = end + 1 > kMaxSealReply ? Outcome::TooLong : Outcome::Replied;
        reply.resize(end);
        result.reply = std::move(reply);
        return result;
      }
      // With this much read and no LF yet, the whole line must exceed the limit.
      if (reply.size() >= kMaxSealReply) return Fail(Outcome::TooLong);
    } else if (n == 0) {
      return Fail(Outcome::Failed, ECONNRESET);  // closed before a whole line
    } else if (errno == EAGAIN || errno == EINTR) {
      if (!WaitFor(socket.get(), POLLIN, deadline)) return Fail(Outcome::TimedOut);
    } else {
      return Fail(Outcome::Failed, errno);
    }
  }
}

#else

SealExchangeResult ExchangeWithSealer(const std::string&, const std::string&, int) {
  SealExchangeResult result;
  result.outcome = SealExchangeResult::Outcome::NoSocket;
  return result;
}

#endif

std::string SealExchangeProblem(const SealExchangeResult& result, const std::string& socketPath,
                                int timeoutMs) {
  using Outcome = SealExchangeResult::Outcome;
  switch (result.outcome) {
    case Outcome::NoSocket:
      return "служба печати не запущена (нет сокета " + socketPath + ")";
    case Outcome::Refused:
      return "служба печати не принимает соединений (" + socketPath + ")";
    case Outcome::NoAccess:
      return "нет прав на сокет службы печати " + socketPath;
    case Outcome::TimedOut:
      return "служба печати не ответила за " + std::to_string(timeoutMs) + " мс";
    case Outcome::TooLong:
      return "служба печати ответила не по протоколу (слишком длинный ответ)";
    case Outcome::Replied:
      return {};
    case Outcome::Failed:
      if (result.error == EAGAIN) return "служба печати занята: очередь соединений полна";
      break;
  }
  return "служба печати недоступна: " + std::string(std::strerror(result.error));
}

}  // namespace ormik
