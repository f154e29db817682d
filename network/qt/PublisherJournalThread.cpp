#include "PublisherJournalThread.h"

#include <QThread>

#include "JournalEventSource.h"
#include "NetworkTrace.h"

namespace ormik {

struct PublisherJournalThread::Worker : QObject {
  explicit Worker(Factory make) : factory(std::move(make)) {}
  Factory factory;
  std::unique_ptr<PublisherJournal> journal;
};

// Lives on the owner's thread. The worker only ever posts to it while it exists: the owner
// waits for the thread to end before it goes, or else leaves this behind, marked.
struct PublisherJournalThread::Answers : QObject {
  bool ownerGone = false;
  std::uint64_t generation = 0;
};

PublisherJournalThread::PublisherJournalThread(Factory factory)
    : thread_(std::make_unique<QThread>()), answers_(std::make_unique<Answers>()) {
  if (!factory) {
    factory = [](const QString& path, const QString& consumer) {
      return std::make_unique<JournalEventSource>(path, consumer);
    };
  }
  worker_ = new Worker(std::move(factory));
  thread_->setObjectName(QStringLiteral("ormik-mqtt-journal"));
  worker_->moveToThread(thread_.get());
  QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
  thread_->start();
}

PublisherJournalThread::~PublisherJournalThread() {
  // Last in the queue: the file is closed on its own thread after every save asked for.
  QMetaObject::invokeMethod(
      worker_,
      [worker = worker_] {
        worker->journal.reset();
        QThread::currentThread()->quit();
      },
      Qt::QueuedConnection);
  if (!thread_->wait(kFinishWaitMs)) {
    // A file that does not answer (a hung disk) must not hang the program's exit; the thread
    // is left to the end of the process rather than destroyed while it runs.
    qCWarning(lcNetwork) << "journal thread still busy at exit";
    (void)thread_.release();
    answers_->ownerGone = true;
    (void)answers_.release();
  }
}

template <typename Result>
void PublisherJournalThread::Post(std::function<Result(PublisherJournal*)> work,
                                  std::function<void(Result)> answer) {
  QMetaObject::invokeMethod(
      worker_,
      [answers = answers_.get(), generation = answers_->generation, worker = worker_,
       work = std::move(work), answer = std::move(answer)]() mutable {
        Result result = work(worker->journal.get());
        QMetaObject::invokeMethod(
            answers,
            [answers, generation, answer = std::move(answer),
             result = std::move(result)]() mutable {
              if (!answers->ownerGone && answers->generation == generation) {
                answer(std::move(result));
              }
            },
            Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void PublisherJournalThread::Open(const QString& path, const QString& consumer) {
  ++answers_->generation;
  QMetaObject::invokeMethod(
      worker_,
      [worker = worker_, path, consumer] {
        worker->journal.reset();  // the old file's connections close before the new opens
        worker->journal = worker->factory(path, consumer);
      },
      Qt::QueuedConnection);
}

void PublisherJournalThread::Begin(std::function<void(const Beginning&)> done) {
  Post<Beginning>(
      [](PublisherJournal* journal) {
        Beginning beginning;
        if (journal == nullptr) return beginning;
        beginning.acked = journal->Load();
        if (beginning.acked) beginning.lastSeq = journal->LastSeq();
        if (beginning.lastSeq) beginning.stream = journal->Stream();
        beginning.error = journal->error();
        return beginning;
      },
      [done = std::move(done)](Beginning beginning) { done(beginning); });
}

void PublisherJournalThread::Read(std::int64_t afterSeq, std::size_t max,
                                  std::function<void(std::vector<StoredEvent>)> done) {
  Post<std::vector<StoredEvent>>(
      [afterSeq, max](PublisherJournal* journal) {
        return journal != nullptr ? journal->ReadAfter(afterSeq, max) : std::vector<StoredEvent>();
      },
      std::move(done));
}

void PublisherJournalThread::Save(std::int64_t ackedSeq, std::function<void(bool saved)> done) {
  Post<bool>(
      [ackedSeq](PublisherJournal* journal) {
        return journal != nullptr && journal->Save(ackedSeq);
      },
      std::move(done));
}

void PublisherJournalThread::FollowOrder(
    const OrderFollower::Read& read,
    std::function<void(std::optional<OrderFollower::Found>)> done) {
  Post<std::optional<OrderFollower::Found>>(
      [read](PublisherJournal* journal) {
        return journal != nullptr ? journal->FollowOrder(read)
                                  : std::optional<OrderFollower::Found>();
      },
      std::move(done));
}

}  // namespace ormik
