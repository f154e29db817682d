#pragma once

#include <QLockFile>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <string>

#include "AlarmEpisodes.h"
#include "JournalStorage.h"

namespace ormik {

// The journal in an SQLite file, through Qt SQL. Open takes the lock file next to the
// journal (a second console on the same file is told it is busy), moves a file that is
// not a database or fails quick_check aside under a new name, and brings the schema up
// to date; the file runs in WAL mode with synchronous=FULL, so a committed record
// survives a power cut. Use from one thread only.
class JournalStore : public JournalStorage {
 public:
  explicit JournalStore(QString path, QString connectionName = QStringLiteral("ormik-journal"));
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
  std::int64_t lastSeq() const { return lastSeq_; }

 private:
  bool TakeLock(JournalFault& fault);
  // Opens the connection and sets the pragmas; false with the fault when it cannot.
  bool Connect(JournalFault& fault);
  // Checks an existing file; a damaged one is moved aside (reason in `why`).
  bool CheckOrSetAside(JournalOpened& opened);
  // Brings the schema up to date and reads the last record.
  bool Prepare(JournalOpened& opened);
  bool ReadLast(JournalOpened& opened);
  // The alarm episodes the last run left open, so that an end stored now names its beginning.
  bool ResumeEpisodes(JournalOpened& opened);
  // After a failed commit: counts how many of `records` are in the file after all, and
  // gives the hash of the last of them.
  std::int64_t StoredSince(std::int64_t seq, std::string& lastHash);

  QString path_;
  QString connectionName_;
  std::unique_ptr<QLockFile> lock_;
  bool connected_ = false;
  bool uncertain_ = false;  // a commit failed: the file may hold more than lastSeq_
  std::int64_t lastSeq_ = 0;
  std::string lastHash_;  // the chain's last link: the next record's previous hash
  bool chained_ = true;
  EpisodeLinker episodes_;  // as of the last commit
};

// The fault that an SQLite error stands for.
JournalFault JournalFaultFromSql(int sqliteCode, const QString& text);

}  // namespace ormik
