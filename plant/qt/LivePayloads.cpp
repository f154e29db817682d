/*
 * Turns message payloads into typed updates, or into nothing when a payload lacks what its reader
 * requires. The link, state and event readers parse the bytes as one JSON object and take members
 * out through small helpers: a missing or mistyped number comes back as nothing, a missing text as
 * empty. The reader then decides which members it cannot do without and which get a default. An
 * event's fields go another way: they are cut out of the raw bytes and not taken from the parsed
 * object. No state is kept between calls.
 */
#include "LivePayloads.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

#include "JournalJson.h"
#include "JournalTime.h"

namespace ormik {

namespace {

// Texts from outside are kept short: a tile shows a line of each.
constexpr qsizetype kLongestText = 512;

// Valid JSON whose top level is an array gives nothing too, so callers can look up members without
// another check.
std::optional<QJsonObject> ObjectOf(const QByteArray& payload) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

// A number written as text, such as "12.5" in quotes, gives nothing, and a real 0 stays distinct
// from a missing value.
std::optional<double> NumberOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

// A whole number; nothing for a fraction, a text, or one past 64 bits, which a cast from
// the double would make undefined.
std::optional<std::int64_t> WholeOf(const QJsonObject& object, const char* key) {
  // The lowest 64-bit value marks "not whole": 3.0 gives 3, while 2.5 gives this mark and so
  // nothing. A payload holding exactly that lowest value reads as nothing too.
  constexpr qint64 kNotWhole = std::numeric_limits<qint64>::min();
  const qint64 whole = object.value(QLatin1String(key)).toInteger(kNotWhole);
  if (whole == kNotWhole) return std::nullopt;
  return whole;
}

// A missing member and one that is not a string both give an empty text, so callers test required
// texts with empty(). The cut counts UTF-16 units before the conversion: 512 Cyrillic letters
// become 1024 bytes.
std::string TextOf(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toString().left(kLongestText).toStdString();
}

std::optional<OrderSnapshot> OrderOf(const QJsonObject& order) {
  OrderSnapshot snapshot;
  snapshot.id = TextOf(order, "id");
  // Without an id there is no order at all; the other members fall back to empty or 0.
  // batchesPlanned stays optional, so an absent plan is not mistaken for a plan of 0.
  if (snapshot.id.empty()) return std::nullopt;
  snapshot.product = TextOf(order, "product");
  snapshot.lot = TextOf(order, "lot");
  snapshot.batchesDone = WholeOf(order, "batches_done").value_or(0);
  snapshot.batchesPlanned = WholeOf(order, "batches_planned");
  snapshot.kgDone = NumberOf(order, "kg_done").value_or(0.0);
  snapshot.kgPlanned = NumberOf(order, "kg_planned").value_or(0.0);
  snapshot.outOfTolerance = WholeOf(order, "out_of_tolerance").value_or(0);
  return snapshot;
}

// The end of the JSON string that starts at `quote` (one past its closing quote).
qsizetype StringEnd(const QByteArray& json, qsizetype quote) {
  for (qsizetype i = quote + 1; i < json.size(); ++i) {
    if (json[i] == '\\') {
      // The character after a backslash is skipped, so an escaped quote does not end the string:
      // for "a\"b" starting at 0 the result is 6.
      ++i;
    } else if (json[i] == '"') {
      return i + 1;
    }
  }
  return json.size();
}

// The text of the object that is the value of `key` in the top-level object of `json`
// (already checked to be valid JSON), as it stands there: the journal's own text of a
// record's fields, keys in their order.
std::optional<std::string> TopLevelObjectText(const QByteArray& json, const QByteArray& key) {
  // Counts open objects and arrays alike; 1 means directly inside the outer object. In
  // {"a":{"fields":1},"fields":{}} the first "fields" is met at depth 2 and passed over.
  int depth = 0;
  for (qsizetype i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') {
      const qsizetype end = StringEnd(json, i);
      // The length leaves out both quotes: for "fields" at i = 10, end is 18 and 6 bytes are
      // compared.
      const bool isKey = depth == 1 && json.mid(i + 1, end - i - 2) == key;
      // The loop's ++i then lands on the first byte after the string, so brackets inside strings
      // never change the depth.
      i = end - 1;
      if (!isKey) continue;
      qsizetype at = end;
      while (at < json.size() && (json[at] == ' ' || json[at] == ':' || json[at] == '\n' ||
                                  json[at] == '\t' || json[at] == '\r')) {
        ++at;
      }
      if (at >= json.size() || json[at] != '{') return std::nullopt;
      // Goes up and down with both kinds of bracket; the copy ends where it returns to 0. For
      // {"a":[1]} it runs 1, 2, 1, 0.
      int inner = 0;
      for (qsizetype j = at; j < json.size(); ++j) {
        if (json[j] == '"') {
          j = StringEnd(json, j) - 1;
        } else if (json[j] == '{' || json[j] == '[') {
          ++inner;
        } else if ((json[j] == '}' || json[j] == ']') && --inner == 0) {
          return json.mid(at, j - at + 1).toStdString();
        }
      }
      return std::nullopt;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
  }
  return std::nullopt;
}

}  // namespace

std::optional<bool> ReadStatusPayload(const QByteArray& payload) {
  if (payload == "online") return true;
  if (payload == "offline") return false;
  return std::nullopt;
}

std::optional<LinkUpdate> ReadLinkPayload(const QByteArray& payload) {
  const std::optional<QJsonObject> object = ObjectOf(payload);
  if (!object || !object->value(QLatin1String("state")).isString()) return std::nullopt;
  return LinkUpdate{TextOf(*object, "state"), TextOf(*object, "text")};
}

std::optional<StateUpdate> ReadStatePayload(const QByteArray& payload) {
  const std::optional<QJsonObject> object = ObjectOf(payload);
  // A boolean "confirmed" is what makes an object a state; the measured values may be missing and
  // then stay empty.
  if (!object || !object->value(QLatin1String("confirmed")).isBool()) return std::nullopt;
  StateUpdate update;
  ScaleState& s = update.state;
  s.weightKg = NumberOf(*object, "weight_kg");
  s.sumKg = NumberOf(*object, "sum_kg");
  s.totalT = NumberOf(*object, "total_t");
  s.residual = NumberOf(*object, "residual");
  s.dose = NumberOf(*object, "dose");
  s.limit = NumberOf(*object, "limit");
  s.dosing = object->value(QLatin1String("dosing")).toBool();
  s.confirmed = object->value(QLatin1String("confirmed")).toBool();
  const QJsonValue alarm = object->value(QLatin1String("alarm"));
  if (alarm.isObject()) {
    const QJsonObject a = alarm.toObject();
    std::int64_t code = WholeOf(a, "code").value_or(0);
    // A code that does not fit an int becomes 0 before the cast, but the alarm and its text are
    // kept.
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) code = 0;
    s.alarm = ScaleState::Alarm{static_cast<int>(code), TextOf(a, "text")};
  }
  const QJsonValue order = object->value(QLatin1String("order"));
  if (order.isObject()) update.order = OrderOf(order.toObject());
  update.at = ParseLocalIsoText(TextOf(*object, "at"));
  return update;
}

std::optional<EventUpdate> ReadEventPayload(const QByteArray& payload) {
  const std::optional<QJsonObject> object = ObjectOf(payload);
  if (!object) return std::nullopt;
  const std::optional<std::int64_t> seq = WholeOf(*object, "seq");
  const std::optional<std::int64_t> utcMs = WholeOf(*object, "utc_ms");
  const std::optional<WallTime> at = ParseLocalIsoText(TextOf(*object, "at"));
  EventUpdate update;
  update.stream = TextOf(*object, "stream");
  update.record.kind = TextOf(*object, "kind");
  // The test for a missing seq must stand before *seq, which may not be read when empty.
  if (update.stream.empty() || update.record.kind.empty() || !seq || *seq < 1 || !utcMs || !at) {
    return std::nullopt;
  }
  // The fields' own text, read as the journal reads it, so that its meaning applies
  // unchanged.
  const std::optional<std::string> fields = TopLevelObjectText(payload, "fields");
  if (!fields || !FieldsFromJson(*fields, update.record.fields)) return std::nullopt;
  update.record.seq = *seq;
  // The instant comes from "utc_ms"; "at" supplies only the offset from UTC.
  update.record.at = WallTime{*utcMs, at->utcOffsetS};
  update.record.hash = TextOf(*object, "hash");
  return update;
}

}  // namespace ormik
