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

// The scale's name when none is given: the host's name and the port's base name, so that
// two consoles on one PC (two scales) have names, topics and client ids of their own:
// "vm" and "/dev/ttyUSB0" give "vm-ttyUSB0", "CONTROL" and "COM3" give "CONTROL-COM3".
std::string DefaultScaleName(const std::string& host, const std::string& port);

}  // namespace ormik
