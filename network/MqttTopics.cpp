#include "MqttTopics.h"

namespace ormik {

MqttTopics TopicsFor(const std::string& name) {
  const std::string base = "ormik/" + name + "/";
  return {base + "status", base + "link", base + "state", base + "event"};
}

std::string DefaultScaleName(const std::string& host, const std::string& port) {
  const auto slash = port.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? port : port.substr(slash + 1);
  if (base.empty()) return SanitiseTopicName(host);
  return SanitiseTopicName(host.empty() ? base : host + "-" + base);
}

std::string SanitiseTopicName(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const auto u = static_cast<unsigned char>(c);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
    if (keep) {
      out += c;
    } else if (u >= 0xC0) {
      // One '_' per UTF-8 character, not per byte.
      out += '_';
      while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
    } else {
      out += '_';
    }
  }
  return out.empty() ? "scale" : out;
}

}  // namespace ormik
