#pragma once

#include <string>

namespace ormik {

// The scale's topics under ormik/NAME/.
struct MqttTopics {
  std::string status;  // "online" / "offline", retained; the last will
  std::string link;    // the controller link's state, retained
  std::string state;   // the scale's values, retained
  std::string event;   // every journal record, QoS 1, not retained
};

MqttTopics TopicsFor(const std::string& name);

// A name fit for one topic level: letters, digits, '-', '_' and '.' kept, anything else
// ('/', '+', '#', spaces, other scripts) becomes '_'; an empty name becomes "scale".
std::string SanitiseTopicName(const std::string& name);

}  // namespace ormik
