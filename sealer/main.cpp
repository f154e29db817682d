// ormik-sealer: signs the console journals' heads for any local client and logs every seal.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SealLog.h"
#include "SealerOptions.h"
#include "SealerServer.h"
#include "SealerState.h"

namespace {

using namespace ormik;

int g_stopWrite = -1;

void OnStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_stopWrite, &byte, 1);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "ormik-sealer: %s\n", message.c_str());
  return 1;
}

// Binds the listening socket at `path`: a socket left there by a sealer that is gone is
// replaced; a path where a sealer answers, or that is not a socket, is left alone.
int Listen(const std::string& path, ino_t& inode, std::string& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) {
      error = "по пути сокета " + path + " лежит не сокет: файл оставлен как есть";
      return -1;
    }
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answered =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    if (answered) {
      error = "по сокету " + path + " уже отвечает служба печати";
      return -1;
    }
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      // Any local user's console may ask: the socket is for everyone, its folder is ours.
      ::chmod(path.c_str(), 0666) != 0 || ::listen(fd, 16) != 0 ||
      ::lstat(path.c_str(), &info) != 0) {
    error = "сокет " + path + " не открыть: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  inode = info.st_ino;
  return fd;
}

int Serve(const SealerOptions& options) {
  SealerState state;
  std::string error;
  if (!state.Open(options.state, true, error) || !state.Lock(error)) return Fail(error);
  bool made = false;
  auto key = state.LoadOrMakeKey(made, error);
  if (!key) return Fail(error);
  if (made)
    std::fprintf(stderr, "ormik-sealer: ключ печати создан, открытый ключ %s\n",
                 key->publicHex.c_str());
  SealLog log;
  if (!log.Open(state.logPath(), error)) return Fail(error);

  int stop[2];
  if (::pipe2(stop, O_CLOEXEC | O_NONBLOCK) != 0) return Fail(std::strerror(errno));
  g_stopWrite = stop[1];
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  ino_t inode = 0;
  const int listenFd = Listen(options.socket, inode, error);
  if (listenFd < 0) return Fail(error);
  std::fprintf(stderr, "ormik-sealer: служба печати слушает %s, ключ %s\n", options.socket.c_str(),
               key->publicHex.c_str());

  SealerServer server(listenFd, key->publicHex, [&](const SealAsk& ask, std::int64_t uid) {
    SealGrant grant{ask.stream,   ask.seq,        ask.hash,      UtcNowMs(), uid,
                    log.nextNo(), key->publicHex, std::string(), key->change};
    grant.signature = key->key.Sign(SealBytes(grant));
    std::string why;
    if (grant.signature.empty() || !log.AppendSeal(grant, why)) {
      std::fprintf(stderr, "ormik-sealer: печать не дана: %s\n",
                   why.empty() ? "подпись не сделана" : why.c_str());
      return SealReply{SealRefusal{seal_error::kInternal}};
    }
    return SealReply{grant};
  });
  server.Run(stop[0]);
  ::close(listenFd);
  // Only our own socket: another sealer may have taken the path meanwhile.
  struct stat info {};
  if (::lstat(options.socket.c_str(), &info) == 0 && info.st_ino == inode) {
    ::unlink(options.socket.c_str());
  }
  std::fprintf(stderr, "ormik-sealer: служба печати остановлена\n");
  return 0;
}

int PrintPublicKey(const SealerOptions& options) {
  SealerState state;
  std::string error;
  if (!state.Open(options.state, false, error)) return Fail(error);
  const auto key = state.PublicKey(error);
  if (!key) return Fail(error);
  std::printf("%s\n", key->c_str());
  return 0;
}

int RotateKey(const SealerOptions& options) {
  SealerState state;
  std::string error;
  if (!state.Open(options.state, false, error) || !state.Lock(error)) return Fail(error);
  const auto key = state.RotateKey(state.logPath(), error);
  if (!key) return Fail(error);
  std::printf("ключ сменён: прежний %s, новый %s\n", key->change->previousKey.c_str(),
              key->publicHex.c_str());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
#ifdef __linux__
  // Every mode but --help and --version reads the private key: no core file holds it in the
  // clear, and no other process of this user may read it from this one's memory.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
  const SealerOptions options = ParseSealerOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.mode) {
    case SealerOptions::Mode::Help:
      std::fputs(SealerUsage().c_str(), stdout);
      return 0;
    case SealerOptions::Mode::Version:
      std::printf("ormik-sealer %s\n", ORMIK_VERSION);
      return 0;
    case SealerOptions::Mode::Error:
      std::fprintf(stderr, "ormik-sealer: %s\nПодробнее: ormik-sealer --help\n",
                   options.message.c_str());
      return 2;
    case SealerOptions::Mode::PublicKey:
      return PrintPublicKey(options);
    case SealerOptions::Mode::RotateKey:
      return RotateKey(options);
    case SealerOptions::Mode::Serve:
      break;
  }
  return Serve(options);
}
