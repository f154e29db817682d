#include "JournalChainCheck.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <thread>
#include <vector>

#include "ChainHash.h"
#include "JournalConnection.h"
#include "JournalSchema.h"

namespace ormik {

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

QString IntactText(const ChainVerdict& verdict) {
  QString text = QStringLiteral("цепочка цела: %1 записей, последняя №%2, хеш %3")
                     .arg(verdict.records)
                     .arg(verdict.lastSeq)
                     .arg(verdict.lastHash.empty() ? QStringLiteral("—") : Text(verdict.lastHash));
  if (verdict.unchained > 0) {
    text += QStringLiteral("\nзаписи №1–%1 сделаны до начала цепочки и ею не защищены")
                .arg(verdict.unchained);
  }
  return text;
}

// A row as read, owning its bytes, so that another thread can hash it.
struct ReadRow {
  qint64 seq = 0;
  qint64 utcMs = 0;
  qint64 utcOffsetS = 0;
  QByteArray kind;
  QByteArray fields;
  QByteArray hash;
  bool hasHash = false;
  bool matches = false;

  ChainRow View() const {
    ChainRow row;
    row.seq = seq;
    row.utcMs = utcMs;
    row.utcOffsetS = utcOffsetS;
    row.kind = std::string_view(kind.constData(), static_cast<std::size_t>(kind.size()));
    row.fields = std::string_view(fields.constData(), static_cast<std::size_t>(fields.size()));
    if (hasHash) {
      row.hash = std::string_view(hash.constData(), static_cast<std::size_t>(hash.size()));
    }
    return row;
  }
};

// Rows read and hashed a chunk at a time: one thread reads the next chunk while another
// hashes this one, so a million records take the longer of the two, not their sum.
constexpr std::size_t kChunkRows = 8192;

// Hashes the chunk's rows, each over the stored hash of the row before it.
void HashChunk(std::vector<ReadRow>& rows, QByteArray previous) {
  std::string scratch;
  for (ReadRow& row : rows) {
    const std::string_view before(previous.constData(), static_cast<std::size_t>(previous.size()));
    row.matches = row.hasHash && ChainRowMatches(row.View(), before, ChainSha256, scratch);
    previous = row.hasHash ? row.hash : QByteArray();
  }
}

// Walks the records of an open journal.
void Walk(QSqlDatabase& db, const std::optional<ChainAnchor>& anchor, ChainCheck& check) {
  const bool hasHash = JournalSchemaVersion(db) >= kChainSchemaVersion;
  QSqlQuery query(db);
  query.setForwardOnly(true);
  // Texts read as their stored bytes: the UTF-8 that was hashed, with no conversion.
  const QString hashColumn =
      hasHash ? QStringLiteral("CAST(hash AS BLOB)") : QStringLiteral("NULL");
  if (!query.exec(QStringLiteral("SELECT seq, utc_ms, utc_offset_s, CAST(kind AS BLOB), "
                                 "CAST(fields AS BLOB), %1 FROM records ORDER BY seq")
                      .arg(hashColumn))) {
    check.text = QStringLiteral("журнал не читается: %1").arg(query.lastError().text());
    return;
  }
  ChainWalk walk(ChainSha256);
  if (anchor) walk.Remember(anchor->seq);
  QByteArray lastStored;  // the stored hash of the last row read (empty: none)
  const auto readChunk = [&](std::vector<ReadRow>& rows) {
    rows.clear();
    while (rows.size() < kChunkRows && query.next()) {
      ReadRow row;
      row.seq = query.value(0).toLongLong();
      row.utcMs = query.value(1).toLongLong();
      row.utcOffsetS = query.value(2).toLongLong();
      row.kind = query.value(3).toByteArray();
      row.fields = query.value(4).toByteArray();
      const QVariant stored = query.value(5);
      row.hasHash = !stored.isNull();
      if (row.hasHash) row.hash = stored.toByteArray();
      rows.push_back(std::move(row));
    }
  };
  std::vector<ReadRow> current;
  std::vector<ReadRow> next;
  readChunk(current);
  bool going = true;
  while (going && !current.empty()) {
    const QByteArray before = lastStored;
    lastStored = current.back().hasHash ? current.back().hash : QByteArray();
    std::thread hasher(HashChunk, std::ref(current), before);
    readChunk(next);
    hasher.join();
    for (const ReadRow& row : current) {
      ChainRow view = row.View();
      view.matches = row.matches;
      if (!walk.Add(view)) {
        going = false;
        break;
      }
    }
    std::swap(current, next);
  }
  if (query.lastError().isValid()) {
    check.text = QStringLiteral("журнал не читается: %1").arg(query.lastError().text());
    return;
  }
  check.verdict = walk.Finish();
  if (!check.verdict.intact) {
    check.outcome = ChainCheck::Outcome::Broken;
    check.text = Text(check.verdict.problem);
    if (!hasHash) {
      check.text += QStringLiteral(" (журнал ещё не открывался программой, которая его ведёт)");
    }
    return;
  }
  if (anchor) {
    if (const auto problem =
            AnchorProblem(check.verdict, anchor->seq, anchor->hash, walk.remembered())) {
      check.outcome = ChainCheck::Outcome::Broken;
      check.text = Text(*problem);
      return;
    }
  }
  check.outcome = ChainCheck::Outcome::Intact;
  check.text = IntactText(check.verdict);
  if (anchor) {
    check.text += QStringLiteral("\nзапись №%1 совпадает с опорой").arg(anchor->seq);
  }
}

}  // namespace

ChainCheck CheckJournalChain(const QString& path, const std::optional<ChainAnchor>& anchor) {
  ChainCheck check;
  if (!QFileInfo(path).isFile()) {
    check.text = QStringLiteral("журнал %1 не найден").arg(path);
    return check;
  }
  // A read-only connection of the journal's own kind; one read transaction, so that the
  // walk sees one moment of the file.
  JournalConnection connection(path, JournalConnection::Mode::ReadOnly, "verify");
  QString error;
  if (!connection.open(&error)) {
    check.text = QStringLiteral("журнал %1 не открывается: %2").arg(path, error);
    return check;
  }
  QSqlDatabase db = connection.database();
  {
    JournalTransaction moment(db);
    Walk(db, anchor, check);
  }
  return check;
}

}  // namespace ormik
