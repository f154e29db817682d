#include "JournalRules.h"

#include <algorithm>
#include <utility>

#include "DecimalText.h"
#include "JournalKinds.h"
#include "JournalTime.h"
#include "SumReading.h"
#include "TextTrim.h"

namespace ormik {
namespace {

// Events held while the journal opens: well over the ten seconds an open may take.
constexpr std::size_t kMaxHeldEvents = 2000;

// A parameter's text as shown, when it has been read.
JournalValue ShownText(const std::optional<std::string>& shown) {
  if (!shown) return {};
  return Trimmed(*shown);
}

// A parameter's text as a number when it reads as one ("   10,000", "000,10", "10.00").
JournalValue ShownKg(const std::optional<std::string>& shown) {
  if (!shown) return {};
  const std::optional<double> number = ShownNumber(*shown);
  if (!number) return {};
  return *number;
}

const char* CauseName(AlarmCause cause) {
  switch (cause) {
    case AlarmCause::Reply:
      return "reply";
    case AlarmCause::Timeout:
      return "timeout";
    case AlarmCause::WriteFailure:
      return "write";
    case AlarmCause::None:
      break;
  }
  return "";
}

struct ActionNames {
  const char* id;
  const char* name;
};

// What a command, a parameter's write or a refused click names.
ActionNames ActionNamesOf(const ConsoleEvent& event) {
  if (event.command) return {MeaningOf(*event.command).id, MeaningOf(*event.command).name};
  if (event.param) return {MeaningOf(*event.param).id, MeaningOf(*event.param).name};
  return {"", ""};
}

// A parameter write's numbers, so that every reader shows "Доза: 100,00 → 0,50 кг" and not
// the raw field.
void AppendParamNumbers(const ConsoleEvent& event, std::vector<JournalField>& fields) {
  fields.push_back(
      {"before_value", event.valueBefore ? JournalValue(*event.valueBefore) : JournalValue()});
  fields.push_back({"value", event.value});
  fields.push_back({"decimals", std::int64_t{event.decimals}});
  fields.push_back({"unit", std::string(event.param ? MeaningOf(*event.param).unit : "кг")});
}

// Nobody: for rules built without a desktop session.
class NoOperator : public OperatorIdentitySource {
 public:
  OperatorIdentity Current() const override { return {}; }
};

const NoOperator kNoOperator;

}  // namespace

JournalRules::JournalRules(JournalSink& sink, WallClock& clock,
                           const OperatorIdentitySource& identity)
    : sink_(sink), clock_(clock), identity_(identity) {}

JournalRules::JournalRules(JournalSink& sink, WallClock& clock)
    : JournalRules(sink, clock, kNoOperator) {}

void JournalRules::ProgramStarted(const ProgramInfo& info,
                                  const std::optional<UncleanEnd>& previous) {
  Resume resume;
  resume.unclean = previous;
  ProgramStarted(info, resume);
}

void JournalRules::ProgramStarted(const ProgramInfo& info, const Resume& resume,
                                  const PortSwitch* portSwitch) {
  ResetRun();
  port_ = info.port;
  lastSum_ = resume.lastSum;
  for (JournalRecord& record : ResumeRecords(resume, clock_.Now())) {
    sink_.Append(std::move(record));
  }
  EmitStart(info, portSwitch);
}

void JournalRules::ProgramStarting(const ProgramInfo& info, const PortSwitch* portSwitch) {
  ResetRun();
  port_ = info.port;
  awaitingResume_ = true;
  EmitStart(info, portSwitch);
}

void JournalRules::Resumed(std::optional<double> lastSum) {
  if (!awaitingResume_) return;
  lastSum_ = lastSum;
  TakeHeldEvents();
}

void JournalRules::ResumedWithoutLastSum() {
  if (!awaitingResume_) return;
  lastSumUnknown_ = true;
  TakeHeldEvents();
}

void JournalRules::TakeHeldEvents() {
  awaitingResume_ = false;
  std::vector<ConsoleEvent> held;
  held.swap(heldEvents_);
  for (const ConsoleEvent& event : held) Report(event);
}

void JournalRules::StopAwaiting() {
  if (awaitingResume_) ResumedWithoutLastSum();
}

void JournalRules::EmitStart(const ProgramInfo& info, const PortSwitch* portSwitch) {
  if (portSwitch != nullptr) {
    EmitAction(kind::kPortSwitch, {{"from", portSwitch->from}, {"to", portSwitch->to}});
  }
  EmitAction(kind::kProgramStart,
             {{"version", info.version}, {"port", info.port}, {"journal", info.journal}}, true);
}

std::vector<JournalRecord> JournalRules::ResumeRecords(const Resume& resume, WallTime at) {
  std::vector<JournalRecord> records;
  // Every reader then sees the episode ended, where the run that had it ended.
  for (const OpenEpisode& open : resume.openEpisodes) {
    JournalRecord record;
    record.at = open.end;
    record.kind = kind::kAlarm;
    record.fields = {{"code", open.code},
                     {"text", open.text},
                     {"cause", open.cause},
                     {"begin", LocalIsoText(open.begin)},
                     {"end", LocalIsoText(open.end)},
                     {"duration_s", static_cast<double>(MsBetween(open.begin, open.end)) / 1000.0},
                     {"count", JournalValue{}},
                     {"ended_by", std::string("program_end")}};
    if (open.beginSeq > 0) record.fields.push_back({"begin_seq", open.beginSeq});
    records.push_back(std::move(record));
  }
  if (resume.unclean) records.push_back(UncleanStopRecord(*resume.unclean, at));
  return records;
}

JournalRecord JournalRules::UncleanStopRecord(const UncleanEnd& previous, WallTime at) {
  JournalRecord record;
  record.at = at;
  record.kind = kind::kUncleanStop;
  record.fields = {{"last_seq", previous.lastSeq}, {"last_at", LocalIsoText(previous.lastAt)}};
  return record;
}

void JournalRules::ProgramStopped() {
  StopAwaiting();
  FlushBatch();
  episodes_.End();
  EndEpisode("program_stop");
  EmitAction(kind::kProgramStop, {{"port", port_}}, true);
}

void JournalRules::PortSwitchedAway(const PortSwitch& portSwitch) {
  StopAwaiting();
  FlushBatch();
  episodes_.End();
  EndEpisode("port_switch");
  EmitAction(kind::kPortSwitch, {{"from", portSwitch.from}, {"to", portSwitch.to}});
  EmitAction(kind::kProgramStop, {{"port", port_}}, true);
  ResetRun();
}

void JournalRules::ResetRun() {
  awaitingResume_ = false;
  heldEvents_.clear();
  heldBatch_.reset();
  episodes_.End();
  episode_.reset();
  lastSum_.reset();
  lastSumUnknown_ = false;
  firstReading_ = true;
  dosing_.reset();
  batchesWhileDosing_ = 0;
  dosedKg_ = 0.0;
  dosedPlaces_.reset();
  stopPending_ = false;
  stopSumSeen_ = false;
  gapSinceSum_ = false;
  readDose_.reset();
  readResidual_.reset();
}

void JournalRules::LinkChanged(const std::string& state, const std::string& text) {
  if (state != "open") gapSinceSum_ = true;
  Emit(kind::kLink, {{"state", state}, {"text", text}});
}

void JournalRules::AlarmAcknowledged(std::int64_t code, const std::string& text, bool standing) {
  EmitAction(kind::kAlarmAck, {{"code", code}, {"text", text}, {"standing", standing}});
}

void JournalRules::OperatorAction(const char* kind, std::vector<JournalField> fields) {
  EmitAction(kind, std::move(fields));
}

void JournalRules::ActionRefused(const std::string& what, const std::string& name, Role needed) {
  EmitAction(kind::kRefused, {{"what", what},
                              {"name", name},
                              {"reason", std::string("role")},
                              {"role", std::string(MeaningOf(needed).id)}});
}

void JournalRules::Report(const ConsoleEvent& event) {
  if (awaitingResume_) {
    if (heldEvents_.size() < kMaxHeldEvents) {
      heldEvents_.push_back(event);
      return;
    }
    StopAwaiting();  // the journal is slow to open: measure from the first reading instead
  }
  switch (event.kind) {
    case ConsoleEventKind::SumRead:
      OnSum(event);
      break;
    case ConsoleEventKind::WeightRead:
      OnWeight(event);
      break;
    case ConsoleEventKind::TotalRead:
      if (heldBatch_) {
        heldBatch_->SetAfter("sum_after_kg", "total_t", event.value);
        FlushBatch();
      }
      break;
    case ConsoleEventKind::ReplyAccepted:
      if (episodes_.Take(event).ended) EndEpisode("reply");
      break;
    case ConsoleEventKind::AlarmRaised:
      OnAlarm(event);
      break;
    case ConsoleEventKind::CommandSent: {
      const ActionNames names = ActionNamesOf(event);
      JournalValue totalBefore;
      if (event.command == Command::ZeroTotal) totalBefore = Trimmed(event.shownTotal);
      EmitAction(kind::kCommand, {{"command", std::string(names.id)},
                                  {"name", std::string(names.name)},
                                  {"total_before", totalBefore}});
      break;
    }
    case ConsoleEventKind::ParamWriteSent: {
      const ActionNames names = ActionNamesOf(event);
      std::vector<JournalField> fields{{"param", std::string(names.id)},
                                       {"name", std::string(names.name)},
                                       {"before", Trimmed(event.before)},
                                       {"field", event.text}};
      if (event.decimals >= 0) AppendParamNumbers(event, fields);
      EmitAction(kind::kParamWrite, std::move(fields));
      break;
    }
    case ConsoleEventKind::ClickRefused: {
      const ActionNames names = ActionNamesOf(event);
      if (event.roleNeeded) {
        ActionRefused(names.id, names.name, *event.roleNeeded);
        break;
      }
      EmitAction(kind::kRefused, {{"what", std::string(names.id)},
                                  {"name", std::string(names.name)},
                                  {"reason", std::string("dosing")}});
      break;
    }
    case ConsoleEventKind::ParamRead:
      OnParam(event);
      break;
    case ConsoleEventKind::ValuesConfirmed:
      break;
  }
}

void JournalRules::OnSum(const ConsoleEvent& event) {
  FlushBatch();  // no total came between two sums
  const double sum = event.value;
  const bool first = firstReading_;
  firstReading_ = false;
  JournalRecord reading = ReadingRecord(event, first);
  if (first && lastSumUnknown_) {
    // Measured by the writer, from the file's last sum, once the file has told it.
    reading.kind = kUnsettledReading;
    heldBatch_ = std::move(reading);
  } else {
    for (JournalRecord& record : MeasureSumReading(std::move(reading), lastSum_)) {
      if (record.kind != kind::kBatch) {
        sink_.Append(std::move(record));
        continue;
      }
      if (dosing_.value_or(false) || stopPending_) {
        ++batchesWhileDosing_;
        dosedKg_ += record.Number("net_kg").value_or(0.0);
        if (const auto places = record.Integer("decimals")) {
          dosedPlaces_ = std::max(dosedPlaces_.value_or(0), static_cast<int>(*places));
        }
      }
      heldBatch_ = std::move(record);  // waits for the total read after it
    }
  }
  lastSum_ = sum;
  gapSinceSum_ = false;
  if (stopPending_) {
    stopSumSeen_ = true;
    if (!heldBatch_) WriteDosingStop();
  }
}

// Only what this run read from its own controller: after a port switch the panels still show
// the other scale's values until they are read again. A batch seen before its scale's value
// was read takes the one read while it waits for its total (the read that follows growth):
// no new value is written while dosing, so it is the one the batch was dosed with.
void JournalRules::OnParam(const ConsoleEvent& event) {
  std::optional<std::string>* read = nullptr;
  const char* key = nullptr;
  if (event.param == Param::Dose) {
    read = &readDose_;
  } else if (event.param == Param::Residual) {
    read = &readResidual_;
  } else {
    return;
  }
  // A batch keeps the parameter's text under its id ("dose", "residual").
  key = MeaningOf(*event.param).id;
  *read = event.text;
  const JournalValue* held = heldBatch_ ? heldBatch_->Find(key) : nullptr;
  if (held != nullptr && std::holds_alternative<std::monostate>(*held)) {
    heldBatch_->Set(key, ShownText(*read));
    heldBatch_->Set(std::string(key) + "_kg", ShownKg(*read));
  }
}

JournalRecord JournalRules::ReadingRecord(const ConsoleEvent& event, bool first) const {
  const double sum = event.value;
  JournalRecord record;
  record.at = clock_.Now();
  record.kind = kind::kBatch;
  record.fields = {{"net_kg", JournalValue{}},
                   {"sum_before_kg", JournalValue{}},
                   {"sum_after_kg", sum},
                   {"dose", ShownText(readDose_)},
                   {"dose_kg", ShownKg(readDose_)},
                   {"residual", ShownText(readResidual_)},
                   {"residual_kg", ShownKg(readResidual_)},
                   {"after_gap", !first && gapSinceSum_},
                   {"unobserved", first}};
  // The places of the sum's reply: every weight of the batch shows as many.
  if (event.decimals >= 0) record.fields.push_back({"decimals", std::int64_t{event.decimals}});
  return record;
}

void JournalRules::FlushBatch() {
  if (heldBatch_) {
    JournalRecord batch = std::move(*heldBatch_);
    heldBatch_.reset();
    sink_.Append(std::move(batch));
  }
  if (stopPending_ && stopSumSeen_) WriteDosingStop();
}

void JournalRules::WriteDosingStop() {
  stopPending_ = false;
  stopSumSeen_ = false;
  std::vector<JournalField> fields{{"batches", batchesWhileDosing_}};
  if (dosedPlaces_) {
    fields.push_back({"dosed_kg", RoundedKg(dosedKg_, *dosedPlaces_)});
    fields.push_back({"decimals", std::int64_t{*dosedPlaces_}});
  } else {
    fields.push_back({"dosed_kg", ToGrams(dosedKg_)});
  }
  Append(kind::kDosingStop, std::move(fields));
}

void JournalRules::OnWeight(const ConsoleEvent& event) {
  const bool was = dosing_.value_or(false);
  dosing_ = event.dosing;
  if (event.dosing == was) return;
  if (event.dosing) {
    Emit(kind::kDosingStart, {});  // after the summary of a period still waiting for it
    batchesWhileDosing_ = 0;
    dosedKg_ = 0.0;
    dosedPlaces_.reset();
  } else {
    // The summary waits for the sum read after the stop: the last batch, ended as the
    // controller stopped (at its limit), shows only there.
    stopPending_ = true;
    stopSumSeen_ = false;
  }
}

// One episode per standing alarm, as AlarmEpisodeCutter cuts them: repeats of its code count
// into it. While it stands the sum is not read: growth seen after it may be several batches.
void JournalRules::OnAlarm(const ConsoleEvent& event) {
  gapSinceSum_ = true;
  const AlarmEpisodeCut cut = episodes_.Take(event);
  if (cut.repeated && episode_) {
    ++episode_->count;
    return;
  }
  if (cut.ended) EndEpisode("other_alarm");
  if (!cut.begun) return;
  Episode episode;
  episode.code = event.code;
  episode.text = event.text;
  episode.cause = CauseName(event.cause);
  episode.begin = clock_.Now();
  episode.count = 1;
  episode_ = std::move(episode);
  Emit(kind::kAlarmBegin,
       {{"code", std::int64_t{event.code}}, {"text", episode_->text}, {"cause", episode_->cause}});
}

void JournalRules::EndEpisode(const char* endedBy) {
  if (!episode_) return;
  const Episode episode = std::move(*episode_);
  episode_.reset();
  const WallTime end = clock_.Now();
  Emit(kind::kAlarm, {{"code", std::int64_t{episode.code}},
                      {"text", episode.text},
                      {"cause", episode.cause},
                      {"begin", LocalIsoText(episode.begin)},
                      {"end", LocalIsoText(end)},
                      {"duration_s", static_cast<double>(MsBetween(episode.begin, end)) / 1000.0},
                      {"count", episode.count},
                      {"ended_by", std::string(endedBy)}});
}

void JournalRules::EmitAction(const char* kind, std::vector<JournalField> fields, bool withHost) {
  OperatorIdentity who = identity_.Current();
  fields.push_back({"user", std::move(who.login)});
  fields.push_back({"full_name", std::move(who.fullName)});
  if (withHost) fields.push_back({"host", std::move(who.host)});
  Emit(kind, std::move(fields));
}

// A batch waiting for its total goes first, and a dosing period's summary still waiting for
// the sum after its stop: the records stay in the order things happened.
void JournalRules::Emit(const char* kind, std::vector<JournalField> fields) {
  FlushBatch();
  if (stopPending_) WriteDosingStop();
  Append(kind, std::move(fields));
}

void JournalRules::Append(const char* kind, std::vector<JournalField> fields) {
  JournalRecord record;
  record.at = clock_.Now();
  record.kind = kind;
  record.fields = std::move(fields);
  sink_.Append(std::move(record));
}

}  // namespace ormik
