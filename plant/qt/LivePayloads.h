#pragma once

#include <QByteArray>
#include <optional>

#include "LiveScale.h"

namespace ormik {

// The consoles' payloads read back (docs/mqtt.md): nothing for a payload that is not what
// a console publishes, so that a stray or hostile publisher changes no tile.

// "online" or "offline".
std::optional<bool> ReadStatusPayload(const QByteArray& payload);
// {"state":"open","text":"Порт /dev/ttyUSB0"}
std::optional<LinkUpdate> ReadLinkPayload(const QByteArray& payload);
// The scale's values, its alarm, its order and the time it was published.
std::optional<StateUpdate> ReadStatePayload(const QByteArray& payload);
// One journal record with its stream: its seq, time, kind and fields as the journal's.
std::optional<EventUpdate> ReadEventPayload(const QByteArray& payload);

}  // namespace ormik
