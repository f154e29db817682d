#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ormik {

// Where the Modbus TCP server listens.
struct ModbusEndpoint {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;
};

// Reads "[ADDRESS:]PORT": PORT 1 to 65535; ADDRESS an IPv4 address (0.0.0.0 for every
// interface) or an IPv6 one in brackets ([::1]); 127.0.0.1 when left out. Host names are
// not taken: a server listens on an address. None, with `error` said, for anything else.
std::optional<ModbusEndpoint> ParseModbusEndpoint(const std::string& text, std::string& error);

// "127.0.0.1:5020", "[::1]:5020".
std::string ModbusEndpointText(const ModbusEndpoint& endpoint);

}  // namespace ormik
