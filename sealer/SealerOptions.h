#pragma once

#include <string>
#include <vector>

#include "SealProtocol.h"

namespace ormik {

inline constexpr char kDefaultSealerState[] = "/var/lib/ormik-sealer";

struct SealerOptions {
  enum class Mode { Serve, PublicKey, RotateKey, Help, Version, Error } mode = Mode::Serve;
  std::string state = kDefaultSealerState;
  std::string socket = kDefaultSealerSocket;
  std::string message;  // what was wrong, for Error
};

// Reads ormik-sealer's arguments (without the program name): --state DIR, --socket PATH,
// --public-key, --rotate-key, --help, --version; "--name VALUE" or "--name=VALUE".
SealerOptions ParseSealerOptions(const std::vector<std::string>& args);
std::string SealerUsage();

}  // namespace ormik
