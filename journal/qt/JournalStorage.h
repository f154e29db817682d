#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"
#include "JournalRules.h"
#include "TrendSample.h"

namespace ormik {

// Why the journal cannot be opened or written, in terms the operator can act on.
enum class JournalProblem {
  None,
  Busy,          // another running console keeps this journal
  NoFolder,      // its folder does not exist and cannot be made
  ReadOnly,      // the file or its folder may not be written
  DiskFull,      // no space left
  FileGone,      // the file was removed while open
  NewerVersion,  // written by a newer program: left untouched
  NoAccess,      // the file is there but this user may not write it (another user's)
  Refused,       // not to be written or moved: the detail says why, in the operator's words
  Other,         // anything else; the detail says what
};

struct JournalFault {
  JournalProblem problem = JournalProblem::None;
  QString detail;  // the database's or the system's own words
};

// More batches than an order ever has; a bound on what an open reads back.
inline constexpr std::int64_t kMaxOrderRecords = 200000;

struct JournalOpened {
  bool ok = false;
  JournalFault fault;
  // Set when a damaged file was moved aside and a fresh journal begun.
  QString setAsidePath;
  QString setAsideReason;
  // The last record, when it is not a clean stop: the previous run ended uncleanly.
  std::optional<JournalRules::UncleanEnd> uncleanEnd;
  std::int64_t lastSeq = 0;
  // The file's stream id (journal_meta), which its seals name.
  std::string stream;
  // Records whose kind or time is stored in another class than the writer's: changed
  // outside the program, and passed over by whatever selects by kind or time.
  std::int64_t misstored = 0;
  // The last sum recorded for the scale's port (the one the storage was made for).
  std::optional<double> lastSum;
  // Alarm episodes begun and never ended: their runs ended uncleanly.
  std::vector<JournalRules::OpenEpisode> openEpisodes;
  // The last production order's start and what followed it of orders and batches, oldest
  // first (at most kMaxOrderRecords): the order still running, if it did not end.
  std::vector<JournalRecord> orderRecords;
  // The last program_start stored (what software the last run was); none in a new file.
  std::optional<JournalRecord> lastStart;
  // The event counter after the last record (EventCount.h).
  std::int64_t eventCount = 0;

  JournalRules::Resume resume() const { return {uncleanEnd, lastSum, openEpisodes}; }
};

// Where the writer keeps records. Used from the writer's thread only: a database
// connection belongs to the thread that made it. The seam lets tests inject faults.
class JournalStorage {
 public:
  virtual ~JournalStorage() = default;
  virtual JournalOpened Open() = 0;
  // Stores the records in one transaction and gives them their sequence numbers, or
  // stores none of them and says why.
  virtual bool Append(std::vector<JournalRecord>& records, JournalFault& fault) = 0;
  // Stores the trend's seconds in one transaction and forgets those before `keepFromMs`.
  // A storage without a trend keeps none.
  virtual bool AppendSamples(const std::vector<TrendSample>& /*samples*/,
                             std::int64_t /*keepFromMs*/, JournalFault& /*fault*/) {
    return true;
  }
  virtual void Close() = 0;
};

}  // namespace ormik
