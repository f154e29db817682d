#pragma once

#include <QString>
#include <string>

#include "JournalRules.h"
#include "MqttUrl.h"

namespace ormik {

// What the publisher is told at start.
struct MqttPublisherSettings {
  MqttEndpoint endpoint;
  std::string name;  // already fit for a topic
  std::string caFile;
  QString credentialsPath;  // empty: no credentials
  int keepAliveS = 30;
  QString journalPath;                // empty: no journal, records from memory
  JournalRules::ProgramInfo program;  // for the records made without a journal
};

}  // namespace ormik
