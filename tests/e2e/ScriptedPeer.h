#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "LineFaults.h"
#include "PtyLine.h"
#include "ReplySender.h"

namespace ormik::e2e {

// A controller at rest, as a script: limits 1,500 and 500, a dose of 10 kg, a total and a
// sum of zero (the start-up read cycle is one round) and a weight of 12,345 kg. A test
// changes what its case is about (`replies['W'] = ...`).
inline std::map<char, std::string> ControllerAtRest() {
  return {{'M', "001,500"},    {'J', "0000500"},    {'N', "010,000"},
          {'P', "0000000000"}, {'F', "0000000,00"}, {'D', std::string(10, '\0')},
          {'W', "012,345"}};
}

// The controller's end of a pseudo-terminal, answering from a script: one reply per
// request letter, with the line faults of the moment. Records each request with its time.
class ScriptedPeer : public QObject {
 public:
  struct Request {
    std::string bytes;
    qint64 atMs;
  };

  explicit ScriptedPeer(const QString& linkPath = {}) : line_(linkPath), sender_(&line_) {
    clock_.start();
    QObject::connect(&line_, &sim::PtyLine::received, this,
                     [this](const std::string& bytes) { onReceived(bytes); });
  }

  bool Plug(QString* error = nullptr) { return line_.Plug(error); }
  void Unplug() { line_.Unplug(); }
  QString DeviceName() const { return line_.DeviceName(); }

  std::map<char, std::string> replies;  // by request letter; a letter not here gets nothing
  std::string nextReplyOverride;        // when set, answers the next request instead
  int repliesLeft = -1;                 // when not negative, how many more replies are sent
  sim::LineFaults faults;
  std::vector<Request> requests;

  std::vector<std::string> RequestBytes() const {
    std::vector<std::string> out;
    for (const Request& r : requests) out.push_back(r.bytes);
    return out;
  }
  qint64 NowMs() const { return clock_.elapsed(); }

 private:
  void onReceived(const std::string& bytes) {
    input_ += bytes;
    while (input_.size() >= 3) {
      const std::string request = input_.substr(0, 3);
      input_.erase(0, 3);
      requests.push_back({request, clock_.elapsed()});
      std::string reply;
      if (!nextReplyOverride.empty()) {
        reply = std::exchange(nextReplyOverride, {});
      } else if (const auto it = replies.find(request[2]); it != replies.end()) {
        reply = it->second;
      } else {
        continue;
      }
      if (repliesLeft == 0) continue;
      if (repliesLeft > 0) --repliesLeft;
      sender_.Send(sim::ShapeReply(reply, faults, random_));
    }
  }

  sim::PtyLine line_;
  sim::ReplySender sender_;
  QElapsedTimer clock_;
  std::mt19937 random_{1};
  std::string input_;
};

}  // namespace ormik::e2e
