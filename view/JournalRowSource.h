#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JournalReader.h"
#include "JournalRecord.h"
#include "RecordFilter.h"

namespace ormik {

// What a journal tab reads: pages of records by sequence number, newest first going back
// and oldest first going forward. The journal's reader is one (ReaderRowSource); the tests
// give a week of records made up on demand. Every query gives nothing on a read error.
class JournalRowSource {
 public:
  virtual ~JournalRowSource() = default;

  // Opens the journal if it is not open yet (it may not exist before the writer made it).
  virtual bool open() = 0;
  virtual bool isOpen() const = 0;
  // Up to `limit` records of the kinds with minSeq <= seq < beforeSeq that the filter
  // keeps, newest first.
  virtual std::optional<std::vector<JournalRecord>> pageBefore(
      const std::vector<std::string>& kinds, std::int64_t beforeSeq, std::int64_t minSeq, int limit,
      const RecordFilter& filter) = 0;
  // Up to `limit` records of the kinds with seq > afterSeq that the filter keeps, oldest
  // first.
  virtual std::optional<std::vector<JournalRecord>> after(const std::vector<std::string>& kinds,
                                                          std::int64_t afterSeq, int limit,
                                                          const RecordFilter& filter) = 0;
  // The first sequence number at or after fromMs; one past the last when there is none.
  virtual std::optional<std::int64_t> firstSeqFrom(std::int64_t fromMs) = 0;
  virtual std::optional<std::int64_t> lastSeq() = 0;
  virtual std::optional<std::int64_t> lastSeqOf(const std::string& kind) = 0;
  // How many records of the kind lie in [fromMs, toMs] with seq < beforeSeq (a batch's
  // place in its day).
  virtual std::optional<std::int64_t> countBefore(const std::string& kind, std::int64_t fromMs,
                                                  std::int64_t toMs, std::int64_t beforeSeq) = 0;
  // How many records of the kind lie strictly between the two seqs.
  virtual std::optional<std::int64_t> countBetween(const std::string& kind, std::int64_t afterSeq,
                                                   std::int64_t beforeSeq) = 0;
  // The last pageBefore's text search stopped before the start of the journal (it looks
  // back only so far), so older matches may exist.
  virtual bool searchCut() const { return false; }
};

// The journal's reader as a tab's source.
class ReaderRowSource : public JournalRowSource {
 public:
  explicit ReaderRowSource(std::shared_ptr<JournalReader> reader) : reader_(std::move(reader)) {}

  bool open() override { return reader_->open(); }
  bool isOpen() const override { return reader_->isOpen(); }
  bool searchCut() const override { return reader_->searchCut(); }
  std::optional<std::vector<JournalRecord>> pageBefore(const std::vector<std::string>& kinds,
                                                       std::int64_t beforeSeq, std::int64_t minSeq,
                                                       int limit,
                                                       const RecordFilter& filter) override {
    return reader_->pageBefore(kinds, beforeSeq, minSeq, limit, filter);
  }
  std::optional<std::vector<JournalRecord>> after(const std::vector<std::string>& kinds,
                                                  std::int64_t afterSeq, int limit,
                                                  const RecordFilter& filter) override {
    return reader_->after(kinds, afterSeq, limit, filter);
  }
  std::optional<std::int64_t> firstSeqFrom(std::int64_t fromMs) override {
    return reader_->firstSeqFrom(fromMs);
  }
  std::optional<std::int64_t> lastSeq() override { return reader_->lastSeq(); }
  std::optional<std::int64_t> lastSeqOf(const std::string& kind) override {
    return reader_->lastSeqOf(kind);
  }
  std::optional<std::int64_t> countBefore(const std::string& kind, std::int64_t fromMs,
                                          std::int64_t toMs, std::int64_t beforeSeq) override {
    return reader_->countBefore(kind, fromMs, toMs, beforeSeq);
  }
  std::optional<std::int64_t> countBetween(const std::string& kind, std::int64_t afterSeq,
                                           std::int64_t beforeSeq) override {
    return reader_->countBetween(kind, afterSeq, beforeSeq);
  }

 private:
  std::shared_ptr<JournalReader> reader_;
};

}  // namespace ormik
