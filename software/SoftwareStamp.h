#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "JournalSink.h"
#include "SoftwareIdentity.h"

namespace ormik {

// Stands before the journal's writer: every program_start passing it carries the sums of
// the program's files. The files are hashed on a worker at the start, so that polling
// begins at once; from Hold() until their sums are Known(), records are held in order (at
// most kMaxHeld, then passed on as they are, rather than be lost or grow without bound).
class SoftwareStamp : public JournalSink {
 public:
  static constexpr std::size_t kMaxHeld = 10000;

  explicit SoftwareStamp(JournalSink& next) : next_(next) {}

  void Append(JournalRecord record) override;

  // Holds what comes until Known() or Release().
  void Hold() { holding_ = !identity_; }

  // The sums are known: the held records pass, stamped.
  void Known(const SoftwareIdentity& identity);
  // No sums are to come (the program ends before they did): the held records pass as they are.
  void Release();

  const std::optional<SoftwareIdentity>& identity() const { return identity_; }

 private:
  void Pass(JournalRecord record);

  JournalSink& next_;
  std::optional<SoftwareIdentity> identity_;
  bool holding_ = false;
  std::deque<JournalRecord> held_;
};

}  // namespace ormik
