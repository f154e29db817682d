#include "MqttUrl.h"

#include <charconv>

namespace ormik {

namespace {

constexpr int kPlainPort = 1883;
constexpr int kTlsPort = 8883;

bool ParsePort(const std::string& text, int& port) {
  if (text.empty() || text.size() > 5) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
  return ec == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string UrlWithoutSecrets(const std::string& url) {
  const auto at = url.rfind('@');
  if (at == std::string::npos) return url;
  const auto scheme = url.find("://");
  const std::size_t from = scheme != std::string::npos && scheme < at ? scheme + 3 : 0;
  return url.substr(0, from) + "***" + url.substr(at);
}

std::optional<MqttEndpoint> ParseMqttUrl(const std::string& rawUrl, std::string& error) {
  // Every message below quotes the address with whatever precedes an "@" hidden: it may
  // be a password, and messages go to the terminal, the trace and the journal.
  const std::string url = UrlWithoutSecrets(rawUrl);
  if (url != rawUrl) {
    error = "пользователя и пароль в адресе брокера «" + url +
            "» не задают (адрес виден всем в списке процессов): их задают в файле "
            "--mqtt-credentials";
    return std::nullopt;
  }
  MqttEndpoint endpoint;
  std::string rest;
  if (url.rfind("mqtt://", 0) == 0) {
    rest = url.substr(7);
    endpoint.port = kPlainPort;
  } else if (url.rfind("mqtts://", 0) == 0) {
    rest = url.substr(8);
    endpoint.port = kTlsPort;
    endpoint.tls = true;
  } else {
    error = "адрес брокера начинается с mqtt:// или mqtts://, а не «" + url + "»";
    return std::nullopt;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string portText;
  bool hasPort = false;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string::npos) {
      error = "незакрытая «[» в «" + url + "»";
      return std::nullopt;
    }
    endpoint.host = rest.substr(1, close - 1);
    const std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "лишний текст после «]» в «" + url + "»";
        return std::nullopt;
      }
      portText = after.substr(1);
      hasPort = true;
    }
    for (const char c : endpoint.host) {
      if (!(c == ':' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
            (c >= 'A' && c <= 'F'))) {
        error = "не адрес IPv6 в «" + url + "»";
        return std::nullopt;
      }
    }
  } else {
    const auto colon = rest.find(':');
    endpoint.host = rest.substr(0, colon);
    if (colon != std::string::npos) {
      portText = rest.substr(colon + 1);
      hasPort = true;
    }
    for (const char c : endpoint.host) {
      if (!IsHostChar(c)) {
        error = "в имени узла «" + url + "» недопустимый знак";
        return std::nullopt;
      }
    }
  }
  if (endpoint.host.empty()) {
    error = "нет узла в «" + url + "»";
    return std::nullopt;
  }
  if (hasPort && !ParsePort(portText, endpoint.port)) {
    error = "порт в «" + url + "» — от 1 до 65535";
    return std::nullopt;
  }
  return endpoint;
}

std::string EndpointText(const MqttEndpoint& endpoint) {
  const bool v6 = endpoint.host.find(':') != std::string::npos;
  return (v6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8 as digits and dots: "127.example.com" is some other machine.
  return host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace ormik
