/*
 * Turns the text of a listening address into an address and a port, and back into text. The parser
 * splits the text at one colon, checks the address by its form alone, with no lookup, and then
 * checks the port; the first part that fails fills the error and ends the parse. The brackets of
 * an IPv6 address are stripped before it is stored, and the formatter puts them back when it sees
 * a colon.
 */
#include "ModbusEndpoint.h"

#include <charconv>

namespace ormik {
namespace {

// Digits only, so signs and spaces are refused, while leading zeros pass: "00502" reads as 502.
// Five digits at most keeps the value under 100000 before it is compared with the maximum.
bool ParseNumber(const std::string& text, unsigned max, unsigned& value) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size() && value <= max;
}

bool IsIpv4(const std::string& text) {
  std::size_t from = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.', from);
    // The first three parts must end at a dot and the fourth must not, so "1.2.3" and "1.2.3.4.5"
    // both fail here.
    if ((part < 3) != (dot != std::string::npos)) return false;
    const std::string octet = text.substr(from, dot == std::string::npos ? dot : dot - from);
    unsigned value = 0;
    if (octet.size() > 3 || !ParseNumber(octet, 255, value)) return false;
    from = dot + 1;
  }
  return true;
}

bool IsIpv6InBrackets(const std::string& text) {
  if (text.size() < 4 || text.front() != '[' || text.back() != ']') return false;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
  }
  return text.find(':') != std::string::npos;
}

}  // namespace

std::optional<ModbusEndpoint> ParseModbusEndpoint(const std::string& text, std::string& error) {
  ModbusEndpoint endpoint;
  // The last colon is the separator because an IPv6 address has its own: "[::1]:5020" gives
  // "[::1]" and "5020". Without a colon the whole text is the port and the default address stays.
  const std::size_t colon = text.rfind(':');
  std::string portText = text;
  if (colon != std::string::npos) {
    std::string address = text.substr(0, colon);
    portText = text.substr(colon + 1);
    if (IsIpv6InBrackets(address)) {
      address = address.substr(1, address.size() - 2);
    } else if (!IsIpv4(address)) {
      error = "«" + address + "» не адрес IPv4 и не адрес IPv6 в квадратных скобках";
      return std::nullopt;
    }
    endpoint.address = address;
  }
  unsigned port = 0;
  if (!ParseNumber(portText, 65535, port) || port == 0) {
    error = "порт от 1 до 65535, а не «" + portText + "»";
    return std::nullopt;
  }
  endpoint.port = static_cast<std::uint16_t>(port);
  return endpoint;
}

std::string ModbusEndpointText(const ModbusEndpoint& endpoint) {
  const bool v6 = endpoint.address.find(':') != std::string::npos;
  return (v6 ? "[" + endpoint.address + "]" : endpoint.address) + ":" +
         std::to_string(endpoint.port);
}

}  // namespace ormik
