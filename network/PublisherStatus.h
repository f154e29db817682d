#pragma once

#include <cstdint>
#include <string>

#include "MqttUrl.h"

namespace ormik {

// The publisher's state, as the operator is told in the window and the trace.
enum class PublisherFault : std::uint8_t {
  None,                // connecting or connected
  NoConnection,        // the broker cannot be reached or went away; retried
  BadCredentials,      // the broker refused the user or the password
  NotAuthorised,       // the broker refused the connection for another reason
  Tls,                 // the TLS handshake or the certificates failed
  UnknownHost,         // the broker's name does not resolve
  CredentialsRefused,  // the credentials file is unusable (others may read it, unreadable)
};

struct PublisherStatus {
  PublisherFault fault = PublisherFault::None;
  bool connected = false;
  std::string endpoint;  // host:port
  std::string host;
  std::string detail;         // the TLS error, the credentials file's problem
  std::int64_t retryInS = 0;  // NoConnection: seconds to the next attempt (0: trying now)
};

// "MQTT: подключено к host:port", "MQTT: нет связи, повтор через 8 с", "MQTT: неверный
// пароль", "MQTT: ошибка TLS: ...", "MQTT: неизвестный узел host", ...
std::string PublisherStatusText(const PublisherStatus& status);

// What the operator is told once when the user and password go to a broker on another
// machine without TLS, where anyone on the way can read them; empty when they do not (TLS,
// no credentials, or the broker on this machine).
std::string PlainCredentialsWarning(const MqttEndpoint& endpoint, bool withCredentials);

}  // namespace ormik
