/*
 * Turns the command line into a SealerOptions, starting from the defaults and reading the
 * arguments left to right. A bad argument ends the reading at once, and the result then has
 * Mode::Error and a message, so the caller must look at mode before using the paths. Rules that
 * span several options, and the checks on the paths' form, come after the loop and so hold
 * whatever the order of the arguments.
 */
#include "SealerOptions.h"

#include <sys/un.h>

namespace ormik {

namespace {

// Starts from fresh options: an error result holds the default paths, not those read so far.
SealerOptions Error(std::string message) {
  SealerOptions options;
  options.mode = SealerOptions::Mode::Error;
  options.message = std::move(message);
  return options;
}

}  // namespace

SealerOptions ParseSealerOptions(const std::vector<std::string>& args) {
  SealerOptions options;
  bool socketGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    // Splits at the first '=', so "--state=/a=b" gives the name --state and the value /a=b.
    if (const std::size_t equals = name.find('=');
        name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      hasValue = true;
    }
    // Uses the value after '=' if there was one, else consumes the next argument by advancing i,
    // whatever it looks like: "--state --help" takes --help as the folder, not as a mode. False
    // when no argument is left.
    const auto takeValue = [&](std::string& into) {
      if (!hasValue) {
        if (i + 1 >= args.size()) return false;
        value = args[++i];
      }
      into = value;
      return true;
    };
    if (name == "--state") {
      if (!takeValue(options.state) || options.state.empty()) return Error("--state требует папку");
    } else if (name == "--socket") {
      if (!takeValue(options.socket) || options.socket.empty())
        return Error("--socket требует путь");
      socketGiven = true;
    } else if (hasValue) {
      return Error(name + " не принимает значения");
    } else if (name == "--public-key" || name == "--rotate-key" || name == "--help" ||
               name == "--version") {
      const SealerOptions::Mode mode = name == "--public-key"   ? SealerOptions::Mode::PublicKey
                                       : name == "--rotate-key" ? SealerOptions::Mode::RotateKey
                                       : name == "--help"       ? SealerOptions::Mode::Help
                                                                : SealerOptions::Mode::Version;
      // Serve stands for no mode chosen yet. Repeating the same option is accepted; --help with
      // --version is not.
      if (options.mode != SealerOptions::Mode::Serve && options.mode != mode) {
        return Error("--public-key, --rotate-key, --help и --version вместе не задают");
      }
      options.mode = mode;
    } else {
      return Error("неизвестный параметр «" + name + "»");
    }
  }
  // Tests the flag and not the path, so the default path given explicitly is refused too.
  if (socketGiven && options.mode != SealerOptions::Mode::Serve) {
    return Error("--socket задают только для работы службы");
  }
  // sun_path must also hold the ending zero byte: with Linux's 108 bytes, a path of 107 passes and
  // one of 108 is refused.
  if (options.socket.size() >= sizeof(sockaddr_un{}.sun_path)) {
    return Error("путь сокета длиннее " + std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) +
                 " байт");
  }
  if (options.socket[0] != '/' || options.state[0] != '/') {
    // Relative paths would follow whatever folder the service happened to start in.
    return Error("--state и --socket принимают только полные пути (от /)");
  }
  return options;
}

std::string SealerUsage() {
  return "Использование:\n"
         "  ormik-sealer [--state DIR] [--socket PATH]\n"
         "  ormik-sealer --public-key [--state DIR]\n"
         "  ormik-sealer --rotate-key [--state DIR]\n"
         "Служба печати журналов консоли ОРМИК: подписывает (Ed25519) голову журнала\n"
         "каждому местному клиенту и ведёт свой журнал печатей.\n"
         "\n"
         "  --state DIR     папка ключа и журнала печатей (по умолчанию " +
         std::string(kDefaultSealerState) +
         ")\n"
         "  --socket PATH   сокет службы (по умолчанию " +
         std::string(kDefaultSealerSocket) +
         ")\n"
         "  --public-key    напечатать открытый ключ для аудиторов и выйти\n"
         "  --rotate-key    сменить ключ (служба остановлена): новый ключ начинает новую\n"
         "                  эпоху, смену подписывает прежний ключ, который новый заменяет\n"
         "  --version       версия программы\n"
         "  --help          эта справка\n";
}

}  // namespace ormik
