/*
 * Builds what one scale's tile shows from two sources that may each be missing, the broker's live
 * state and the plant database. TileOf leads: it picks the newer last batch first, since that
 * batch's decimal places format the order's kilograms and guide the weight's, then decides whether
 * the state is live, which settles the state's word and where the order comes from. The three
 * health lines are worked out separately, each returning at the first condition that fits. Nothing
 * is kept between calls.
 */
#include "PlantTile.h"

#include "DecimalText.h"
#include "JournalFormat.h"
#include "OrderFollow.h"
#include "OrderTexts.h"
#include "RecordText.h"
#include "ReplicationStatus.h"
#include "WghtMain.h"

namespace ormik {

namespace {

constexpr char kNone[] = "—";

// An empty state counts as open, so a link not yet told of does not turn the tile into "no link".
// LinkLine tests for the empty state itself first and shows it as Unknown, not Good.
bool LinkOpen(const LiveScale& live) {
  return live.linkState.empty() || live.linkState == "open";
}

// The word the operator's panel would show: the console's own link alarms are no link.
ScaleWord WordOf(const LiveScale& live) {
  // The link comes before the alarm and the alarm before dosing: a scale with a closed link and a
  // standing alarm reads NoLink, and one that doses under some other alarm reads Alarm.
  if (!LinkOpen(live)) return ScaleWord::NoLink;
  if (live.state.alarm) {
    const int code = live.state.alarm->code;
    return code == kAlarmReceive || code == kAlarmTransmit ? ScaleWord::NoLink : ScaleWord::Alarm;
  }
  return live.state.dosing ? ScaleWord::Dosing : ScaleWord::Idle;
}

// The newer of the batches the events and the database tell.
const JournalRecord* LastBatch(const LiveScale* live, const DbScale* db) {
  // The result points into `live` or `db`, so it is valid only as long as they are.
  const JournalRecord* fromLive = live && live->lastBatch ? &*live->lastBatch : nullptr;
  const JournalRecord* fromDb = db && db->lastBatch ? &*db->lastBatch : nullptr;
  if (!fromLive) return fromDb;
  if (!fromDb) return fromLive;
  // On equal times, as when both sources tell of the same batch, the live record wins.
  return fromLive->at.utcMs >= fromDb->at.utcMs ? fromLive : fromDb;
}

// Without an order only the title is set; the order and progress texts stay empty.
void ShowOrder(PlantTileView& view, const std::optional<OrderSnapshot>& order, int places) {
  if (!order) {
    view.orderTitle = "Заказ не идёт";
    return;
  }
  view.orderTitle = "Заказ «" + order->id + "»";
  view.orderText = order->product.empty() ? std::string(kNone) : order->product;
  if (!order->lot.empty()) view.orderText += ", партия продукта " + order->lot;
  // The planned count is optional: 2 done of 3 planned reads "Партий 2 из 3", and without a plan
  // just "Партий 2".
  const std::string done = std::to_string(order->batchesDone);
  view.progressText =
      "Партий " +
      (order->batchesPlanned ? done + " из " + std::to_string(*order->batchesPlanned) : done) +
      " · " + DecimalText(order->kgDone, places) + " из " + DecimalText(order->kgPlanned, places) +
      " кг · вне допуска " + std::to_string(order->outOfTolerance);
}

// `knownNone`: the database has the scale and no batch of it.
void ShowLastBatch(PlantTileView& view, const JournalRecord* batch, bool knownNone) {
  if (!batch) {
    view.lastBatchText = knownNone ? "Партий ещё не было" : "Последняя партия: нет данных";
    return;
  }
  view.lastBatchText = "Последняя партия " +
                       DecimalText(batch->Number("net_kg").value_or(0.0), KgPlaces(*batch)) +
                       " кг, " + DateTimeText(batch->at);
  // Flags take precedence over the verdict. Here and for a batch outside an order `view.verdict`
  // stays unset, so the tile has words to show but no verdict to go with them.
  if (const std::string flags = BatchFlagsText(*batch); !flags.empty()) {
    view.verdictText = flags;
  } else if (batch->Find("order") != nullptr) {
    view.verdict = BatchVerdictOf(*batch);
    view.verdictText = VerdictText(batch->Text("verdict"));
  } else {
    view.verdictText = "вне заказа";
  }
}

HealthLine LinkLine(const LiveScale* live, const PlantSources& sources) {
  if (!sources.mqttGiven) return {"Связь: нет данных без MQTT", Health::Unknown};
  if (!live || live->linkState.empty()) return {"Связь: нет данных", Health::Unknown};
  // The last known link text is still shown, in brackets, but without the broker or the console
  // nothing confirms it now, so it is rated neither good nor bad.
  if (!sources.mqttConnected || live->presence == LiveScale::Presence::Offline) {
    return {"Связь: неизвестна (" + live->linkText + ")", Health::Unknown};
  }
  return {"Связь: " + live->linkText, LinkOpen(*live) ? Health::Good : Health::Bad};
}

HealthLine MqttLine(const LiveScale* live, const PlantSources& sources) {
  if (!sources.mqttGiven) return {"MQTT не задан", Health::Unknown};
  // The overview's own lost connection says nothing about this scale, hence Unknown and not Bad.
  if (!sources.mqttConnected) return {"MQTT: нет связи с брокером", Health::Unknown};
  if (!live) return {"MQTT: весы не публикуют", Health::Warning};
  switch (live->presence) {
    case LiveScale::Presence::Online:
      return {"MQTT: в сети", Health::Good};
    case LiveScale::Presence::Offline:
      return {"MQTT: консоль не в сети" +
                  (live->stateAt ? ", данные от " + DateTimeText(*live->stateAt) : std::string()),
              Health::Bad};
    // No return here: the case leaves the switch for the warning below it.
    case LiveScale::Presence::Unknown:
      break;
  }
  return {"MQTT: статус консоли не получен", Health::Warning};
}

// Goes from the outside in: is there a database, did it answer, does it have the scale, is the
// stream in trouble, is it silent, is it behind. The first that applies is the line's text, so a
// silent console hides its backlog.
HealthLine DbLine(const DbScale* db, const PlantSources& sources, std::int64_t dbNowMs,
                  const std::optional<ReplicationBacklog>& backlog) {
  if (!sources.dbGiven) return {"База завода не задана", Health::Unknown};
  if (!sources.dbRead) return {"База завода: нет связи с базой", Health::Unknown};
  if (!db || db->streams.empty()) return {"База завода: весов нет в базе", Health::Warning};
  // The front stream stands for the scale, here and for the place in TileOf; the check for empty
  // streams above must stay ahead of it.
  const DbStream& latest = db->streams.front();
  if (!latest.problem.empty()) return {"База завода: " + latest.problem, Health::Bad};
  // Measured against the database's clock, not this PC's, so a wrong clock here does not make a
  // console look silent.
  const std::int64_t silentMs = dbNowMs - latest.lastSeenMs;
  if (silentMs > kReplicationSilentMs) {
    return {"База завода: консоль не передаёт " + AgeText(silentMs), Health::Warning};
  }
  if (backlog && backlog->records > 0) {
    return {"База завода: " + LagText(backlog->records, backlog->ageMs), Health::Warning};
  }
  if (latest.headSeq == 0) return {"База завода: записей ещё нет", Health::Good};
  return {"База завода: передано по запись №" + GroupedText(static_cast<double>(latest.headSeq), 0),
          Health::Good};
}

}  // namespace

PlantTileView TileOf(const std::string& name, const LiveScale* live, const DbScale* db,
                     const PlantSources& sources, std::int64_t dbNowMs,
                     const std::optional<ReplicationBacklog>& backlog) {
  PlantTileView view;
  view.name = name;
  if (db && !db->streams.empty()) {
    view.place = db->streams.front().host + ", " + db->streams.front().port;
  }
  const JournalRecord* lastBatch = LastBatch(live, db);
  // With no batch from either source there is no record to take the places from, so the default
  // applies.
  const int places = lastBatch ? KgPlaces(*lastBatch) : kDefaultKgPlaces;

  // The state is live while the broker answers and the console is on it.
  const bool online = live && live->presence != LiveScale::Presence::Offline;
  // Presence Unknown passes as online: a state already received is shown live even while the MQTT
  // line still warns that the console's status has not come.
  const bool liveNow = sources.mqttConnected && live && live->hasState && online;
  if (liveNow) {
    view.word = WordOf(*live);
    view.stateText = ScaleWordText(*view.word);
    // Filled for link alarms too, so the reason stays readable when the word is NoLink.
    if (live->state.alarm) view.alarmText = live->state.alarm->text;
  } else if (!sources.mqttGiven) {
    view.stateText = "Нет данных MQTT";
  } else if (live && live->presence == LiveScale::Presence::Offline) {
    view.stateText = "Не в сети";
  } else {
    view.stateText = "Нет данных";
  }
  // Stricter than `liveNow`: the state must also be confirmed and the link open, else the word is
  // shown but the weight is grey.
  view.fresh = liveNow && live->state.confirmed && LinkOpen(*live);
  // The last weight stays on the tile after the state stops being live; `fresh` is false by then,
  // which marks it as old.
  const std::optional<double> weight = live && live->hasState ? live->state.weightKg : std::nullopt;
  view.weightText = weight ? DecimalText(*weight, PlacesShowing(*weight, places)) : kNone;

  // The console's word on its order while it is on the broker; else the database's.
  if (liveNow) {
    // A live console without an order gives "Заказ не идёт", even if the database still holds one.
    ShowOrder(view, live->order, places);
  } else if (db && db->orderKnown) {
    ShowOrder(view, db->order, places);
  } else if (live && live->hasState) {
    // A state that is no longer live is the last resort, used when the database does not know the
    // order.
    ShowOrder(view, live->order, places);
  } else {
    view.orderTitle = "Заказ: нет данных";
  }
  ShowLastBatch(view, lastBatch, db && sources.dbRead);

  view.link = LinkLine(live, sources);
  view.mqtt = MqttLine(live, sources);
  view.db = DbLine(db, sources, dbNowMs, backlog);
  return view;
}

std::string EmptyOverviewText(const PlantSources& sources) {
  if (!sources.mqttGiven && !sources.dbGiven) {
    return "Не заданы ни брокер MQTT (--mqtt), ни база завода (--plant-db): показывать нечего";
  }
  // A source that was not given counts as silent, so one broken source with the other not
  // configured gets the "no connection" text.
  const bool mqttSilent = !sources.mqttGiven || !sources.mqttConnected;
  const bool dbSilent = !sources.dbGiven || !sources.dbRead;
  if (mqttSilent && dbSilent)
    return "Нет связи ни с брокером MQTT, ни с базой завода: весов не видно";
  // MQTT must be answering here, since both sources being silent has already returned.
  if (!sources.dbRead && sources.dbGiven)
    return "Весы пока не публикуют в MQTT, база завода не отвечает";
  return "Весов пока нет: ни одна консоль не публикует в MQTT и не передаёт журнал в базу завода";
}

std::string MqttSourceText(const PlantSources& sources, const std::string& clientStatus) {
  if (!sources.mqttGiven) {
    return "MQTT не задан (--mqtt): вес, состояние и связь весов не показываются";
  }
  return clientStatus;
}

std::string DbSourceText(const PlantSources& sources, const std::string& dbStatus) {
  if (!sources.dbGiven) {
    return "База завода не задана (--plant-db): весы только из MQTT, без журналов и отчётов";
  }
  return dbStatus;
}

}  // namespace ormik
