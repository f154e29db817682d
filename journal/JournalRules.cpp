#include "JournalRules.h"

#include <utility>

#include "JournalTime.h"
#include "TextConvert.h"
#include "WghtMain.h"

namespace ormik {
namespace {

// The same growth that makes the console read its values again.
constexpr double kBatchGrowthKg = 0.01;

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A panel's text as a number when it reads as one ("   10,000", "000,10", "10.00").
JournalValue ShownNumber(const std::string& shown) {
  std::string text = Trimmed(shown);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  try {
    return StrToFloat(text);
  } catch (const ConvertError&) {
    return {};
  }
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

ActionNames CommandNames(std::uint8_t code) {
  switch (code) {
    case CmdStop:
      return {"stop", "Стоп"};
    case CmdStart:
      return {"start", "Пуск"};
    case CmdZero:
      return {"zero", "Обнулить"};
    case CmdZeroTotal:
      return {"zero_total", "Обнулить Итог"};
    case WriteMin:
      return {"residual", "Остаток"};
    case WriteDoza:
      return {"dose", "Доза"};
    case WriteMax:
      return {"limit", "Предел"};
    default:
      return {"", ""};
  }
}

bool IsLinkFault(std::uint8_t code) {
  return code == kAlarmReceive || code == kAlarmTransmit;
}

}  // namespace

JournalRules::JournalRules(JournalSink& sink, WallClock& clock) : sink_(sink), clock_(clock) {}

void JournalRules::ProgramStarted(const ProgramInfo& info,
                                  const std::optional<UncleanEnd>& previous) {
  if (previous) sink_.Append(UncleanStopRecord(*previous, clock_.Now()));
  Emit("program_start", {{"version", info.version},
                         {"port", info.port},
                         {"journal", info.journal},
                         {"user", info.user}});
}

JournalRecord JournalRules::UncleanStopRecord(const UncleanEnd& previous, WallTime at) {
  JournalRecord record;
  record.at = at;
  record.kind = "unclean_stop";
  record.fields = {{"last_seq", previous.lastSeq}, {"last_at", LocalIsoText(previous.lastAt)}};
  return record;
}

void JournalRules::ProgramStopped() {
  EndEpisode("program_stop");
  Emit("program_stop", {});
}

void JournalRules::LinkChanged(const std::string& state, const std::string& text) {
  Emit("link", {{"state", state}, {"text", text}});
}

void JournalRules::PortSwitched(const std::string& from, const std::string& to,
                                const std::string& user) {
  Emit("port_switch", {{"from", from}, {"to", to}, {"user", user}});
}

void JournalRules::AlarmAcknowledged(std::uint8_t code, const std::string& text, bool standing,
                                     const std::string& user) {
  Emit("alarm_ack",
       {{"code", std::int64_t{code}}, {"text", text}, {"standing", standing}, {"user", user}});
}

void JournalRules::Report(const ConsoleEvent& event) {
  switch (event.kind) {
    case ConsoleEventKind::SumRead:
      OnSum(event);
      break;
    case ConsoleEventKind::WeightRead:
      OnWeight(event);
      break;
    case ConsoleEventKind::TotalRead:
      lastTotal_ = event.value;
      break;
    case ConsoleEventKind::ReplyAccepted:
      EndEpisode("reply");
      break;
    case ConsoleEventKind::AlarmRaised:
      OnAlarm(event);
      break;
    case ConsoleEventKind::CommandSent: {
      const ActionNames names = CommandNames(event.code);
      JournalValue totalBefore;
      if (event.code == CmdZeroTotal) totalBefore = Trimmed(event.shownTotal);
      Emit("command", {{"command", std::string(names.id)},
                       {"name", std::string(names.name)},
                       {"total_before", totalBefore}});
      break;
    }
    case ConsoleEventKind::ParamWriteSent: {
      const ActionNames names = CommandNames(event.code);
      Emit("param_write", {{"param", std::string(names.id)},
                           {"name", std::string(names.name)},
                           {"before", Trimmed(event.before)},
                           {"field", event.text}});
      break;
    }
    case ConsoleEventKind::ClickRefused: {
      const ActionNames names = CommandNames(event.code);
      Emit("refused", {{"what", std::string(names.id)},
                       {"name", std::string(names.name)},
                       {"reason", std::string("dosing")}});
      break;
    }
    case ConsoleEventKind::ParamRead:
      break;
  }
}

// The first reading after start, and the first after the sum fell, only set the baseline.
void JournalRules::OnSum(const ConsoleEvent& event) {
  const double sum = event.value;
  if (lastSum_ && sum - *lastSum_ >= kBatchGrowthKg) {
    JournalValue total;
    if (lastTotal_) total = *lastTotal_;
    Emit("batch", {{"net_kg", sum - *lastSum_},
                   {"sum_before_kg", *lastSum_},
                   {"sum_after_kg", sum},
                   {"total_t", total},
                   {"dose", Trimmed(event.shownDose)},
                   {"dose_kg", ShownNumber(event.shownDose)},
                   {"residual", Trimmed(event.shownResidual)},
                   {"residual_kg", ShownNumber(event.shownResidual)},
                   {"after_gap", linkGapSinceSum_}});
    if (dosing_.value_or(false)) {
      ++batchesWhileDosing_;
      dosedKg_ += sum - *lastSum_;
    }
  }
  lastSum_ = sum;
  linkGapSinceSum_ = false;
}

void JournalRules::OnWeight(const ConsoleEvent& event) {
  if (event.dosing == dosing_.value_or(false)) {
    dosing_ = event.dosing;
    return;
  }
  dosing_ = event.dosing;
  if (event.dosing) {
    batchesWhileDosing_ = 0;
    dosedKg_ = 0.0;
    Emit("dosing_start", {});
  } else {
    Emit("dosing_stop", {{"batches", batchesWhileDosing_}, {"dosed_kg", dosedKg_}});
  }
}

// One episode per standing alarm: repeats of its code count into it, another code ends it.
void JournalRules::OnAlarm(const ConsoleEvent& event) {
  if (IsLinkFault(event.code)) linkGapSinceSum_ = true;
  if (episode_ && episode_->code == event.code) {
    ++episode_->count;
    return;
  }
  EndEpisode("other_alarm");
  Episode episode;
  episode.code = event.code;
  episode.text = event.text;
  episode.cause = CauseName(event.cause);
  episode.begin = clock_.Now();
  episode.count = 1;
  episode_ = std::move(episode);
  Emit("alarm_begin",
       {{"code", std::int64_t{event.code}}, {"text", episode_->text}, {"cause", episode_->cause}});
}

void JournalRules::EndEpisode(const char* endedBy) {
  if (!episode_) return;
  const Episode episode = std::move(*episode_);
  episode_.reset();
  const WallTime end = clock_.Now();
  Emit("alarm", {{"code", std::int64_t{episode.code}},
                 {"text", episode.text},
                 {"cause", episode.cause},
                 {"begin", LocalIsoText(episode.begin)},
                 {"end", LocalIsoText(end)},
                 {"duration_s", static_cast<double>(MsBetween(episode.begin, end)) / 1000.0},
                 {"count", episode.count},
                 {"ended_by", std::string(endedBy)}});
}

void JournalRules::Emit(const char* kind, std::vector<JournalField> fields) {
  JournalRecord record;
  record.at = clock_.Now();
  record.kind = kind;
  record.fields = std::move(fields);
  sink_.Append(std::move(record));
}

}  // namespace ormik
