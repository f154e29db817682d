// The cheapest Modbus TCP server this machine can run, the floor the console's server is
// measured against (tools/modbus-floor-bench.sh): one thread, plain POSIX sockets and
// epoll, no library; it answers reads (03, 04) from a fixed array of the map's 26
// registers, each request in the wake-up that read it, with one send. Other functions get
// exception 01, reads outside the array 02. It answers until SIGTERM or SIGINT, then
// prints the requests answered.
//
//   ormik-bare-modbus PORT      (listens on 127.0.0.1 only)

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr std::size_t kRegisters = 26;
constexpr std::size_t kHeader = 7;
constexpr std::size_t kMaxLength = 254;

volatile std::sig_atomic_t stop = 0;
void Stop(int) {
  stop = 1;
}

unsigned Word(const std::uint8_t* at) {
  return static_cast<unsigned>(at[0]) << 8 | at[1];
}

// Appends the answer to the request `frame` (whose length field is `length`) to `out`.
void Answer(const std::uint8_t* frame, unsigned length, const std::uint16_t* words,
            std::vector<std::uint8_t>& out) {
  const std::uint8_t function = frame[7];
  std::uint8_t exception = 0;
  unsigned start = 0;
  unsigned count = 0;
  if (function != 3 && function != 4) {
    exception = 1;
  } else if (length != 6) {
    exception = 3;
  } else {
    start = Word(frame + 8);
    count = Word(frame + 10);
    if (count < 1 || count > 125) {
      exception = 3;
    } else if (start + count > kRegisters) {
      exception = 2;
    }
  }
  const unsigned pduLength = exception ? 2 : 2 + 2 * count;
  const std::uint8_t head[] = {frame[0],
                               frame[1],
                               0,
                               0,
                               static_cast<std::uint8_t>((pduLength + 1) >> 8),
                               static_cast<std::uint8_t>((pduLength + 1) & 0xFF),
                               frame[6],
                               static_cast<std::uint8_t>(exception ? function | 0x80 : function)};
  out.insert(out.end(), head, head + sizeof head);
  if (exception) {
    out.push_back(exception);
    return;
  }
  out.push_back(static_cast<std::uint8_t>(2 * count));
  for (unsigned i = start; i < start + count; ++i) {
    out.push_back(static_cast<std::uint8_t>(words[i] >> 8));
    out.push_back(static_cast<std::uint8_t>(words[i] & 0xFF));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: ormik-bare-modbus PORT\n", stderr);
    return 2;
  }
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);

  std::uint16_t words[kRegisters];
  for (std::size_t i = 0; i < kRegisters; ++i) words[i] = static_cast<std::uint16_t>(i * 257);

  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 16) != 0) {
    std::perror("ormik-bare-modbus: listen");
    return 1;
  }
  const int poller = epoll_create1(0);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listener;
  epoll_ctl(poller, EPOLL_CTL_ADD, listener, &event);

  std::map<int, std::vector<std::uint8_t>> pending;  // per client, a request begun
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[4096];
  unsigned long long answered = 0;
  epoll_event ready[16];
  while (!stop) {
    const int n = epoll_wait(poller, ready, 16, -1);
    for (int i = 0; i < n; ++i) {
      const int fd = ready[i].data.fd;
      if (fd == listener) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (client < 0) continue;
        event.data.fd = client;
        epoll_ctl(poller, EPOLL_CTL_ADD, client, &event);
        pending[client];
        continue;
      }
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      std::vector<std::uint8_t>& bytes = pending[fd];
      if (got <= 0) {
        close(fd);  // also leaves the epoll set
        pending.erase(fd);
        continue;
      }
      bytes.insert(bytes.end(), chunk, chunk + got);
      out.clear();
      std::size_t used = 0;
      bool bad = false;
      while (bytes.size() - used >= kHeader) {
        const std::uint8_t* frame = bytes.data() + used;
        const unsigned length = Word(frame + 4);
        if (Word(frame + 2) != 0 || length < 2 || length > kMaxLength) {
          bad = true;
          break;
        }
        if (bytes.size() - used < 6 + length) break;
        Answer(frame, length, words, out);
        used += 6 + length;
        ++answered;
      }
      if (!out.empty()) send(fd, out.data(), out.size(), MSG_NOSIGNAL);
      if (bad) {
        close(fd);
        pending.erase(fd);
        continue;
      }
      bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(used));
    }
  }
  std::printf("answered %llu requests\n", answered);
  return 0;
}
