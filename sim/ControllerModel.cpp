/*
 * Simulates a batch dosing scale at the far end of a serial line. Receive cuts incoming bytes into
 * requests; each one for this address is first carried out and then answered, so a reply shows the
 * state its own command left. Advance separately moves weight and phase through filling, settling
 * and emptying, and adds each finished batch to the sums. Both paths share the phase, weight,
 * parameters and sums, so a start or a changed dose shows its effect on the process at the next
 * Advance.
 */
#include "ControllerModel.h"

#include "SimNumber.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ormik::sim {

namespace {

constexpr char kFrameStart = 'T';
constexpr std::size_t kRequestSize = 3;
constexpr std::size_t kParamFieldSize = 10;  // five characters and five spaces
constexpr std::size_t kShortReply = 7;
constexpr std::size_t kLongReply = 10;
constexpr double kMaxWeightKg = 999.999;

bool IsParamWrite(char letter) {
  return letter == 'K' || letter == 'L' || letter == 'I';
}
bool IsKnownLetter(char letter) {
  return std::string("MJNPFDKLIGHOBW").find(letter) != std::string::npos;
}

}  // namespace

ControllerModel::ControllerModel(const Settings& settings, const Params& params)
    : settings_(settings), params_(params) {}

std::size_t ControllerModel::ReplyLength(char letter) {
  return (letter == 'P' || letter == 'F' || letter == 'D') ? kLongReply : kShortReply;
}

// Requests may arrive in pieces: an incomplete one stays in input_ for the next call, and one call
// may complete several.
std::vector<std::string> ControllerModel::Receive(const std::string& bytes) {
  std::vector<std::string> replies;
  input_ += bytes;
  for (;;) {
    const auto start = input_.find(kFrameStart);
    if (start == std::string::npos) {
      input_.clear();
      break;
    }
    input_.erase(0, start);
    if (input_.size() < kRequestSize) break;
    const char address = input_[1];
    const char letter = input_[2];
    if (!IsKnownLetter(letter)) {
      // Only the start character goes, because the real start may be among the bytes after it:
      // "TT0M" loses one T and then reads as "T0M".
      input_.erase(0, 1);  // not a request after all: look for the next frame start
      continue;
    }
    std::string field;
    std::size_t used = kRequestSize;
    if (IsParamWrite(letter)) {
      if (input_.size() < kRequestSize + kParamFieldSize) break;
      field = input_.substr(kRequestSize, kParamFieldSize / 2);
      used += kParamFieldSize;
    }
    // The request is removed whole before the address test, so a parameter field meant for another
    // address is not searched for a frame start.
    input_.erase(0, used);
    if (address != static_cast<char>('0' + settings_.address)) continue;  // someone else's
    requestLog_ += letter;
    Execute(letter, field);
    replies.push_back(ReplyFor(letter));
  }
  return replies;
}

void ControllerModel::Execute(char letter, const std::string& field) {
  switch (letter) {
    case 'G':
      Stop();
      break;
    case 'H':
      Start();
      break;
    case 'O':
      Zero();
      break;
    case 'B':
      ZeroTotal();
      break;
    case 'K':
    case 'L':
    case 'I':
      WriteParam(letter, field);
      break;
    default:
      break;
  }
}

void ControllerModel::WriteParam(char letter, const std::string& field) {
  if (readOnly_ || field.empty() ||
      !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return;  // the controller keeps its value when the field is not a number
  }
  const int number = std::stoi(field);
  if (letter == 'K') params_.residualKg = number / 100.0;
  if (letter == 'L') params_.doseKg = number / 100.0;
  if (letter == 'I') params_.limitKg = number;
}

std::string ControllerModel::ReplyFor(char letter) {
  const std::size_t length = ReplyLength(letter);
  // A one-time alarm takes precedence over the standing one and is cleared by being read, so a
  // direct call to ReplyFor uses it up too. In Receive the command has already run by now; the
  // alarm replaces only its answer.
  const int alarm = onceAlarm_ != 0 ? std::exchange(onceAlarm_, 0) : standingAlarm_;
  if (alarm != 0) {
    lastAlarm_ = alarm;
    return AlarmReply(alarm, length);
  }
  if (badValues_ && letter != 'D') return length == kLongReply ? "9999999999" : "01,2,34";
  switch (letter) {
    case 'M':
      return ZeroPaddedFixed(params_.residualKg, 7, 3, ',');
    case 'N':
      return ZeroPaddedFixed(params_.doseKg, 7, 3, ',');
    case 'J':
      return ZeroPaddedFixed(params_.limitKg, 7, 0, ',');
    case 'P':
      return ZeroPaddedFixed(std::round(totalKg_), 10, 0, ',');
    case 'F':
      return ZeroPaddedFixed(sumKg_, 10, 2, ',');
    case 'D':
      return InfField();
    default:
      return WeightField();  // weight, and the answer to writes and commands
  }
}

std::string ControllerModel::WeightField() const {
  // The clamp keeps the text at seven characters. The separator carries the dosing state: 12.5 kg
  // reads "012.500" while dosing and "012,500" when stopped.
  const double shown = std::clamp(weightKg_, 0.0, kMaxWeightKg);
  return ZeroPaddedFixed(shown, 7, 3, Dosing() ? '.' : ',');
}

std::string ControllerModel::AlarmReply(int code, std::size_t length) const {
  std::string reply(length, '0');
  reply[0] = 'A';
  // Codes above 9 run on past the digits in ASCII, so 11 is sent as ';'.
  reply[1] = static_cast<char>('0' + code);
  return reply;
}

// Auxiliary bytes: phase, inlet, outlet, last alarm code, batch count (high, low byte).
std::string ControllerModel::InfField() const {
  // These are raw bytes, zeros included, so the reply must be handled by its length. A count of
  // 300 batches goes out as 1 and 44.
  std::string inf(kLongReply, '\0');
  inf[0] = static_cast<char>(phase_);
  inf[1] = static_cast<char>(InletOpen() ? 1 : 0);
  inf[2] = static_cast<char>(OutletOpen() ? 1 : 0);
  inf[3] = static_cast<char>(lastAlarm_);
  inf[4] = static_cast<char>((batches_ >> 8) & 0xFF);
  inf[5] = static_cast<char>(batches_ & 0xFF);
  return inf;
}

void ControllerModel::Start() {
  if (Dosing()) return;
  if (params_.limitKg > 0 && sumKg_ >= params_.limitKg) return;
  phase_ = Phase::Filling;
}

void ControllerModel::Stop() {
  // The weight stays on the scale. A later Start resumes with filling, whichever phase was
  // interrupted, and a batch stopped while emptying is not added to the sums.
  phase_ = Phase::Stopped;
}

void ControllerModel::Zero() {
  if (!Dosing()) weightKg_ = 0.0;
}

void ControllerModel::ZeroTotal() {
  totalKg_ = 0.0;
  sumKg_ = 0.0;
}

// With the default settings and an empty scale, a 5000 ms step closes the inlet at 98.5 kg after
// 4.925 s; the remaining 0.075 s of settling brings the weight to 98.725 kg.
void ControllerModel::Advance(int ms) {
  double seconds = ms / 1000.0;
  // Phases can end inside one step; carry the rest of the step into the next phase.
  while (seconds > 0.0 && Dosing()) {
    switch (phase_) {
      case Phase::Filling: {
        const double closeAt = std::max(0.0, params_.doseKg - params_.residualKg);
        const double need = closeAt - weightKg_;
        const double can = settings_.fillRateKgPerS * seconds;
        if (need > can) {
          weightKg_ += can;
          seconds = 0.0;
        } else {
          weightKg_ = std::max(weightKg_, closeAt);
          // The need is negative when the scale already holds more than the closing weight; the
          // max stops that from adding time to the step.
          seconds -= std::max(0.0, need) / settings_.fillRateKgPerS;
          phase_ = Phase::Settling;
          settleLeftMs_ = settings_.settleMs;
        }
        break;
      }
      case Phase::Settling: {
        // The material in flight when the inlet closed lands during the settle time.
        const double landsAt = queuedBatchKg_.empty() ? params_.doseKg : queuedBatchKg_.front();
        // Settling never lowers the weight, even when the queued batch is lighter than what is
        // already on the scale.
        const double target = std::max(weightKg_, landsAt);
        const double leftS = settleLeftMs_ / 1000.0;
        if (seconds < leftS) {
          // Covers the share of the remaining distance that matches the share of the remaining
          // time, so many small steps follow the same straight line as one large step.
          weightKg_ += (target - weightKg_) * (seconds / leftS);
          settleLeftMs_ -= static_cast<int>(std::lround(seconds * 1000.0));
          seconds = 0.0;
        } else {
          weightKg_ = target;
          seconds -= leftS;
          batchKg_ = weightKg_;
          if (!queuedBatchKg_.empty()) queuedBatchKg_.pop_front();
          phase_ = Phase::Emptying;
        }
        break;
      }
      case Phase::Emptying: {
        const double can = settings_.emptyRateKgPerS * seconds;
        if (weightKg_ > can) {
          weightKg_ -= can;
          seconds = 0.0;
        } else {
          seconds -= weightKg_ / settings_.emptyRateKgPerS;
          weightKg_ = 0.0;
          FinishBatch();
        }
        break;
      }
      case Phase::Stopped:
        break;
    }
  }
}

void ControllerModel::FinishBatch() {
  sumKg_ += batchKg_;
  totalKg_ += batchKg_;
  ++batches_;
  batchKg_ = 0.0;
  // The limit is tested only after a whole batch, so the sum can pass it: with a limit of 250 kg,
  // batches of 100 kg stop at 300.
  const bool limitReached = params_.limitKg > 0 && sumKg_ >= params_.limitKg;
  phase_ = limitReached ? Phase::Stopped : Phase::Filling;
}

}  // namespace ormik::sim
