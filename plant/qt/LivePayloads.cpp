#include "LivePayloads.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "JournalJson.h"
#include "JournalTime.h"

namespace ormik {

namespace {

// Texts from outside are kept short: a tile shows a line of each.
constexpr qsizetype kLongestText = 512;

std::optional<QJsonObject> ObjectOf(const QByteArray& payload) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

std::optional<double> NumberOf(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

std::string TextOf(const QJsonObject& object, const char* key) {
  return object.value(QLatin1String(key)).toString().left(kLongestText).toStdString();
}

std::optional<OrderSnapshot> OrderOf(const QJsonObject& order) {
  OrderSnapshot snapshot;
  snapshot.id = TextOf(order, "id");
  if (snapshot.id.empty()) return std::nullopt;
  snapshot.product = TextOf(order, "product");
  snapshot.lot = TextOf(order, "lot");
  snapshot.batchesDone = static_cast<std::int64_t>(NumberOf(order, "batches_done").value_or(0));
  if (const auto planned = NumberOf(order, "batches_planned")) {
    snapshot.batchesPlanned = static_cast<std::int64_t>(*planned);
  }
  snapshot.kgDone = NumberOf(order, "kg_done").value_or(0.0);
  snapshot.kgPlanned = NumberOf(order, "kg_planned").value_or(0.0);
  snapshot.outOfTolerance =
      static_cast<std::int64_t>(NumberOf(order, "out_of_tolerance").value_or(0));
  return snapshot;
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
    s.alarm =
        ScaleState::Alarm{static_cast<int>(NumberOf(a, "code").value_or(0)), TextOf(a, "text")};
  }
  const QJsonValue order = object->value(QLatin1String("order"));
  if (order.isObject()) update.order = OrderOf(order.toObject());
  update.at = ParseLocalIsoText(TextOf(*object, "at"));
  return update;
}

std::optional<EventUpdate> ReadEventPayload(const QByteArray& payload) {
  const std::optional<QJsonObject> object = ObjectOf(payload);
  if (!object) return std::nullopt;
  const QJsonValue fields = object->value(QLatin1String("fields"));
  const std::optional<double> seq = NumberOf(*object, "seq");
  const std::optional<double> utcMs = NumberOf(*object, "utc_ms");
  const std::optional<WallTime> at = ParseLocalIsoText(TextOf(*object, "at"));
  EventUpdate update;
  update.stream = TextOf(*object, "stream");
  update.record.kind = TextOf(*object, "kind");
  if (update.stream.empty() || update.record.kind.empty() || !seq || *seq < 1 || !utcMs || !at ||
      !fields.isObject()) {
    return std::nullopt;
  }
  // The fields as the journal reads its own text, so that its meaning applies unchanged.
  if (!FieldsFromJson(QJsonDocument(fields.toObject()).toJson(QJsonDocument::Compact).toStdString(),
                      update.record.fields)) {
    return std::nullopt;
  }
  update.record.seq = static_cast<std::int64_t>(*seq);
  update.record.at = WallTime{static_cast<std::int64_t>(*utcMs), at->utcOffsetS};
  update.record.hash = TextOf(*object, "hash");
  return update;
}

}  // namespace ormik
