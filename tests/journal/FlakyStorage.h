#pragma once
// The real journal file behind switches that make it fail the way a disk does.

#include <atomic>
#include <chrono>
#include <thread>

#include "JournalStore.h"

namespace ormik::test {

class FlakyStorage : public JournalStorage {
 public:
  explicit FlakyStorage(const QString& path) : store_(path, QStringLiteral("flaky")) {}

  // While set, Open or Append fails with this problem and stores nothing.
  std::atomic<JournalProblem> openFails{JournalProblem::None};
  std::atomic<JournalProblem> appendFails{JournalProblem::None};
  std::atomic<int> appendDelayMs{0};
  std::atomic<bool> holdOpen{false};  // Open waits while set, as on a slow disk
  std::atomic<int> opens{0};
  std::atomic<int> appends{0};
  std::atomic<int> failedAppends{0};

  JournalOpened Open() override {
    ++opens;
    while (holdOpen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (openFails != JournalProblem::None) {
      JournalOpened opened;
      opened.fault = {openFails.load(), QStringLiteral("injected")};
      return opened;
    }
    return store_.Open();
  }
  bool Append(std::vector<JournalRecord>& records, JournalFault& fault) override {
    ++appends;
    if (appendDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(appendDelayMs));
    if (appendFails != JournalProblem::None) {
      ++failedAppends;
      fault = {appendFails.load(), QStringLiteral("injected")};
      return false;
    }
    return store_.Append(records, fault);
  }
  void Close() override { store_.Close(); }

 private:
  JournalStore store_;
};

}  // namespace ormik::test
