#pragma once

#include <QLockFile>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "AlarmEpisodes.h"
#include "JournalConnection.h"
#include "JournalStorage.h"

namespace ormik {

// The journal in an SQLite file, through Qt SQL. Open takes the lock file next to the
// journal's real file (symbolic links resolved) and a lock on the file itself (a hard
// link is the same file), so a second console on the same file, by any name, is told it
// is busy; it moves a file that is not a database or fails quick_check aside under a new
// name, and brings the schema up to date (a file it cannot bring up is moved aside too, and
// a new journal begun); the file runs in WAL mode with synchronous=FULL,
// so a committed record survives a power cut. Open also reads what the rules resume from:
// the last sum recorded for `port` and episodes left open. Use from one thread only.
class JournalStore : public JournalStorage {
 public:
  explicit JournalStore(QString path, QString connectionName = QStringLiteral("ormik-journal"),
                        QString port = QString());
  ~JournalStore() override;
  JournalStore(const JournalStore&) = delete;
  JournalStore& operator=(const JournalStore&) = delete;

  JournalOpened Open() override;
  bool Append(std::vector<JournalRecord>& records, JournalFault& fault) override;
  bool AppendSamples(const std::vector<TrendSample>& samples, std::int64_t keepFromMs,
                     JournalFault& fault) override;
  void Close() override;

  // Off only to measure what the hash chain costs (bench/JournalBench): records written
  // so have no hash and break the chain.
  void SetChained(bool on) { chained_ = on; }

  QString path() const { return path_; }
  // The file written: the path with its links resolved, once opened.
  QString filePath() const { return file_; }
  std::int64_t lastSeq() const { return lastSeq_; }
  // The event counter as of the last commit (EventCount.h).
  std::int64_t eventCount() const { return eventCount_; }

 private:
  bool TakeLock(JournalFault& fault);
  // Locks the file itself, making it when it does not exist yet.
  bool LockTheFile(JournalFault& fault);
  void ReleaseTheFile();
  // Opens the writer's connection (WAL, synchronous=FULL); false with the fault when it cannot.
  bool Connect(JournalFault& fault);
  // The open connection's database; an invalid one when closed.
  QSqlDatabase db() const;
  // Checks an existing file; a damaged one is moved aside (reason in `why`).
  bool CheckOrSetAside(JournalOpened& opened);
  // Moves the file (with its write-ahead log) aside under a new name; false when it cannot.
  bool SetAside(JournalOpened& opened, const QString& why);
  // Brings the schema up to date and reads the last record.
  bool Prepare(JournalOpened& opened);
  bool ReadLast(JournalOpened& opened);
  bool ReadLastSum(JournalOpened& opened);
  // After a failed commit: how many of `records`, from the front, are in the file after
  // all, proven by their content; -1 when the file cannot be read.
  std::int64_t StoredOwnRecords(const std::vector<JournalRecord>& records);
  // The highest seq in the file; -1 when it cannot be read.
  std::int64_t MaxSeq();
  // The chain hash stored with record `seq` (empty when unchained); none when unreadable.
  std::optional<std::string> HashAt(std::int64_t seq);
  // The alarm episodes open in the last run, so that an end stored now names its beginning,
  // and after an unclean end those its runs left open (opened.openEpisodes).
  bool ResumeEpisodes(JournalOpened& opened);
  bool ResumeOrder(JournalOpened& opened);
  // The last program_start (the last run's software) and the event counter.
  bool ReadLastStart(JournalOpened& opened);

  QString path_;
  QString file_;  // the real file: path_ with symbolic links resolved
  QString port_;
  QString connectionName_;
  int fileLock_ = -1;  // a descriptor of the file holding its lock; -1: none
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<JournalConnection> connection_;  // the writer's, while open
  bool uncertain_ = false;  // a commit failed: the file may hold more than lastSeq_
  std::int64_t lastSeq_ = 0;
  std::int64_t eventCount_ = 0;
  std::string lastHash_;  // the chain's last link: the next record's previous hash
  bool chained_ = true;
  std::string stream_;      // the file's stream id, which the chain's first record names
  EpisodeLinker episodes_;  // as of the last commit
};

// The fault that an SQLite error stands for.
JournalFault JournalFaultFromSql(int sqliteCode, const QString& text);

}  // namespace ormik
