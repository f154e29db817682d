/*
 * Puts the publisher's state into the one line the operator reads, and decides whether credentials
 * would travel in clear text.
 */
#include "PublisherStatus.h"

namespace ormik {

std::string PublisherStatusText(const PublisherStatus& status) {
  // Without a default, a compiler can warn when a new fault has no text; the plain "MQTT" after
  // the switch serves a value outside the enum.
  switch (status.fault) {
    case PublisherFault::None:
      return (status.connected ? "MQTT: подключено к " : "MQTT: подключение к ") + status.endpoint;
    case PublisherFault::NoConnection:
      // At zero the wait is over and an attempt is running, so the text says that and not "retry
      // in 0 s".
      if (status.retryInS <= 0) return "MQTT: нет связи, подключение к " + status.endpoint;
      return "MQTT: нет связи, повтор через " + std::to_string(status.retryInS) + " с";
    case PublisherFault::BadCredentials:
      return "MQTT: неверный пароль";
    case PublisherFault::NotAuthorised:
      return "MQTT: брокер отказал в подключении";
    case PublisherFault::Tls:
      return "MQTT: ошибка TLS: " + status.detail;
    case PublisherFault::UnknownHost:
      return "MQTT: неизвестный узел " + status.host;
    case PublisherFault::CredentialsRefused:
      return "MQTT: " + status.detail;
  }
  return "MQTT";
}

std::string PlainCredentialsWarning(const MqttEndpoint& endpoint, bool withCredentials) {
  if (!withCredentials || endpoint.tls || IsLoopbackHost(endpoint.host)) return {};
  return "MQTT: пользователь и пароль идут к " + EndpointText(endpoint) +
         " открытым текстом (mqtt:// без TLS); для защиты задайте mqtts://";
}

}  // namespace ormik
