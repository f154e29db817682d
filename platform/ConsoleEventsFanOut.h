#pragma once

#include <vector>

#include "ConsoleEvents.h"

namespace ormik {

// Hands every event the console reports to each observer in turn (the journal, the network).
class ConsoleEventsFanOut : public ConsoleEvents {
 public:
  void Add(ConsoleEvents& observer) { observers_.push_back(&observer); }
  void Report(const ConsoleEvent& event) override {
    for (ConsoleEvents* observer : observers_) observer->Report(event);
  }

 private:
  std::vector<ConsoleEvents*> observers_;
};

}  // namespace ormik
