#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PublisherJournal.h"

class QThread;

namespace ormik {

// The publisher's reads of the journal's file and its commits of the acknowledged seq, on a
// thread of their own, so that no SQLite call (a page of records, a commit) ever holds up the
// GUI thread, which polls the controller. Qt's SQL connections belong to the thread that
// opens them: the file's PublisherJournal is made, used and dropped there.
//
// Calls are carried out in the order made. Each answer comes back on the owner's thread
// through its callback, unless Open was called again since (the answer was about a file left
// behind) or this object is gone.
class PublisherJournalThread {
 public:
  using Factory = std::function<std::unique_ptr<PublisherJournal>(const QString& path,
                                                                  const QString& consumer)>;

  // Where the last run got to: `acked` and `lastSeq` are nothing when they cannot be read.
  struct Beginning {
    std::optional<std::int64_t> acked;
    std::optional<std::int64_t> lastSeq;
    std::string stream;
    QString error;
  };

  // `factory` (called on the thread) opens a file; the journal's own by default.
  explicit PublisherJournalThread(Factory factory = {});
  // Carries out what was asked (at most kFinishWaitMs), then ends the thread.
  ~PublisherJournalThread();
  PublisherJournalThread(const PublisherJournalThread&) = delete;
  PublisherJournalThread& operator=(const PublisherJournalThread&) = delete;

  static constexpr int kFinishWaitMs = 3000;

  // Reads `path` from now on, keeping the acknowledged seq under `consumer`.
  void Open(const QString& path, const QString& consumer);
  void Begin(std::function<void(const Beginning&)> done);
  void Read(std::int64_t afterSeq, std::size_t max,
            std::function<void(std::vector<StoredEvent>)> done);
  void Save(std::int64_t ackedSeq, std::function<void(bool saved)> done);
  void FollowOrder(const OrderFollower::Read& read,
                   std::function<void(std::optional<OrderFollower::Found>)> done);

 private:
  struct Worker;
  struct Answers;

  // Runs `work` on the thread with the open file (null before Open), then `answer` here.
  template <typename Result>
  void Post(std::function<Result(PublisherJournal*)> work, std::function<void(Result)> answer);

  std::unique_ptr<QThread> thread_;
  Worker* worker_ = nullptr;          // lives on thread_, deleted there
  std::unique_ptr<Answers> answers_;  // where the thread sends its answers
};

}  // namespace ormik
