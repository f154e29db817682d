#pragma once

#include <optional>
#include <string>

namespace ormik {

// Where the broker is: mqtt://host[:port] (plain, port 1883 by default) or
// mqtts://host[:port] (TLS, 8883). An IPv6 address goes in brackets: mqtt://[::1]:1883.
struct MqttEndpoint {
  std::string host;
  int port = 0;
  bool tls = false;
};

// The endpoint, or nothing with the reason in `error`. An address with a user or a
// password in it ("mqtt://user:pass@host") is refused: they go in the credentials file.
// The error never repeats what stood before an "@".
std::optional<MqttEndpoint> ParseMqttUrl(const std::string& url, std::string& error);

// The address as it may be shown: whatever stands between the scheme and the last "@"
// (a user and a password) as "***"; an address without "@" as it is.
std::string UrlWithoutSecrets(const std::string& url);

// True for a host on this machine: localhost, 127.0.0.0/8, ::1.
bool IsLoopbackHost(const std::string& host);

// "host:port" (IPv6 in brackets), as the operator is told.
std::string EndpointText(const MqttEndpoint& endpoint);

}  // namespace ormik
