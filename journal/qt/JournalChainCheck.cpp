#include "JournalChainCheck.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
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

QString IntactText(const ChainVerdict& verdict, const std::string& metaStream) {
  QString text = QStringLiteral("цепочка цела: %1 записей, последняя №%2, хеш %3")
                     .arg(verdict.records)
                     .arg(verdict.lastSeq)
                     .arg(verdict.lastHash.empty() ? QStringLiteral("—") : Text(verdict.lastHash));
  if (!verdict.stream.empty()) {
    text += QStringLiteral("\nпоток %1 (назван в начале цепочки)").arg(Text(verdict.stream));
  } else if (!metaStream.empty()) {
    text += QStringLiteral(
                "\nпоток %1 (записан вне цепочки: цепочка начата до того, как её "
                "начало стало называть поток)")
                .arg(Text(metaStream));
  }
  if (verdict.unchained > 0) {
    text += QStringLiteral("\nзаписи №1–%1 сделаны до начала цепочки и ею не защищены")
                .arg(verdict.unchained);
  }
  return text;
}

// The columns as selected, and the storage class the writer gives each (hash: text, or
// NULL before the chain).
constexpr const char* kColumns[] = {"seq", "utc_ms", "utc_offset_s", "kind", "fields", "hash"};
constexpr int kClasses[] = {SQLITE_INTEGER, SQLITE_INTEGER, SQLITE_INTEGER,
                            SQLITE_TEXT,    SQLITE_TEXT,    SQLITE_TEXT};

const char* ClassName(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "integer";
    case SQLITE_FLOAT:
      return "real";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "blob";
    default:
      return "null";
  }
}

// The first column of the current row whose storage class is not the writer's, or -1.
// Read before any value is: sqlite3_column_type tells the class only until a value has
// been converted.
int MisstoredColumn(sqlite3_stmt* row, int& storedAs) {
  for (int column = 0; column < 6; ++column) {
    const int type = sqlite3_column_type(row, column);
    if (type == kClasses[column] || (column == 5 && type == SQLITE_NULL)) continue;
    storedAs = type;
    return column;
  }
  return -1;
}

// A chunk of rows as read, their texts in one buffer, so that other threads can hash them
// while the next chunk is read.
struct Chunk {
  struct Row {
    std::int64_t seq = 0;
    std::int64_t utcMs = 0;
    std::int64_t utcOffsetS = 0;
    std::size_t kindAt = 0, kindSize = 0;
    std::size_t fieldsAt = 0, fieldsSize = 0;
    std::size_t hashAt = 0, hashSize = 0;
    bool hasHash = false;
    bool matches = false;
    int misstored = -1;  // the column stored in another class than the writer's; -1: none
    int misstoredAs = 0;
  };
  std::vector<Row> rows;
  std::string bytes;
  std::string before;  // the stored hash of the row before the first (empty: none)

  std::string_view Text(std::size_t at, std::size_t size) const {
    return std::string_view(bytes).substr(at, size);
  }
  ChainRow View(const Row& row) const {
    ChainRow view;
    view.seq = row.seq;
    view.utcMs = row.utcMs;
    view.utcOffsetS = row.utcOffsetS;
    view.kind = Text(row.kindAt, row.kindSize);
    view.fields = Text(row.fieldsAt, row.fieldsSize);
    if (row.hasHash) view.hash = Text(row.hashAt, row.hashSize);
    if (row.misstored >= 0) {
      view.misstoredColumn = kColumns[row.misstored];
      view.misstoredAs = ClassName(row.misstoredAs);
    }
    return view;
  }
  std::string_view StoredBefore(std::size_t i) const {
    if (i == 0) return before;
    const Row& row = rows[i - 1];
    return row.hasHash ? Text(row.hashAt, row.hashSize) : std::string_view();
  }
  std::string LastStored() const {
    return rows.empty() ? before : std::string(StoredBefore(rows.size()));
  }
};

constexpr std::size_t kChunkRows = 8192;
constexpr std::size_t kSliceRows = 256;

// Hashes the chunk's rows, a slice at a time from `next`, each over the stored hash of the
// row before it: any number of threads can share one chunk.
void HashSlices(Chunk& chunk, std::atomic<std::size_t>& next) {
  std::string scratch;
  for (;;) {
    const std::size_t from = next.fetch_add(kSliceRows);
    if (from >= chunk.rows.size()) return;
    const std::size_t to = std::min(from + kSliceRows, chunk.rows.size());
    for (std::size_t i = from; i < to; ++i) {
      Chunk::Row& row = chunk.rows[i];
      row.matches = row.hasHash &&
                    ChainRowMatches(chunk.View(row), chunk.StoredBefore(i), ChainSha256, scratch);
    }
  }
}

// A statement on SQLite's own interface, finalised when it goes.
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// The handle under Qt's connection: rows read through SQLite's own interface cost a third
// of what they cost through Qt's, which copies every value into a QVariant.
sqlite3* SqliteHandle(QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

std::size_t Append(std::string& bytes, sqlite3_stmt* statement, int column) {
  // A text read as a blob: its stored bytes, the UTF-8 that was hashed, with no conversion.
  const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
  if (size > 0) bytes.append(data, size);
  return size;
}

// Walks the records of an open journal.
void Walk(QSqlDatabase& db, const std::optional<ChainAnchor>& anchor, ChainRowWatcher* watcher,
          ChainCheck& check) {
  // What the file holds, not what its user_version says: anyone can set that back.
  JournalShape shape;
  if (!ReadJournalShape(db, shape) || !shape.records) {
    check.text = QStringLiteral("журнал не читается: в файле нет таблицы записей журнала");
    return;
  }
  const bool hasHash = shape.hash;
  const std::string metaStream = shape.meta ? JournalStreamId(db) : std::string();
  sqlite3* const handle = SqliteHandle(db);
  if (handle == nullptr) {
    check.text = QStringLiteral("журнал не читается: нет соединения SQLite");
    return;
  }
  const QByteArray sql = QStringLiteral(
                             "SELECT seq, utc_ms, utc_offset_s, kind, fields, %1 "
                             "FROM records ORDER BY seq")
                             .arg(hasHash ? QStringLiteral("hash") : QStringLiteral("NULL"))
                             .toUtf8();
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(handle, sql.constData(), -1, &prepared, nullptr) != SQLITE_OK) {
    check.text = QStringLiteral("журнал не читается: %1").arg(sqlite3_errmsg(handle));
    return;
  }
  const Statement statement(prepared, &sqlite3_finalize);
  int stepped = SQLITE_ROW;
  const auto readChunk = [&](Chunk& chunk) {
    chunk.rows.clear();
    chunk.bytes.clear();
    // Never stepped again after the end: SQLite would start the statement over.
    while (stepped == SQLITE_ROW && chunk.rows.size() < kChunkRows &&
           (stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
      sqlite3_stmt* const row = statement.get();
      Chunk::Row read;
      read.misstored = MisstoredColumn(row, read.misstoredAs);
      read.seq = sqlite3_column_int64(row, 0);
      read.utcMs = sqlite3_column_int64(row, 1);
      read.utcOffsetS = sqlite3_column_int64(row, 2);
      read.kindAt = chunk.bytes.size();
      read.kindSize = Append(chunk.bytes, row, 3);
      read.fieldsAt = chunk.bytes.size();
      read.fieldsSize = Append(chunk.bytes, row, 4);
      read.hasHash = sqlite3_column_type(row, 5) != SQLITE_NULL;
      read.hashAt = chunk.bytes.size();
      if (read.hasHash) read.hashSize = Append(chunk.bytes, row, 5);
      chunk.rows.push_back(read);
    }
  };
  ChainWalk walk(ChainSha256);
  if (anchor) walk.Remember(anchor->seq);
  if (watcher) watcher->Begin(metaStream);
  bool watcherBroke = false;
  Chunk current;
  Chunk next;
  readChunk(current);
  bool going = true;
  while (going && !current.rows.empty()) {
    // One thread hashes this chunk while this one reads the next, then helps it finish.
    std::atomic<std::size_t> slices{0};
    std::thread hasher(HashSlices, std::ref(current), std::ref(slices));
    next.before = current.LastStored();
    readChunk(next);
    HashSlices(current, slices);
    hasher.join();
    for (const Chunk::Row& row : current.rows) {
      ChainRow view = current.View(row);
      view.matches = row.matches;
      if (!walk.Add(view)) {
        going = false;
        break;
      }
      if (watcher && !watcher->Row(view)) {
        going = false;
        watcherBroke = true;
        break;
      }
    }
    std::swap(current, next);
  }
  if (going && stepped != SQLITE_DONE) {
    check.text = QStringLiteral("журнал не читается: %1").arg(sqlite3_errmsg(handle));
    return;
  }
  check.verdict = walk.Finish();
  if (watcherBroke) {
    check.outcome = ChainCheck::Outcome::Broken;
    check.text = Text(watcher->problem());
    return;
  }
  if (!check.verdict.intact) {
    check.outcome = ChainCheck::Outcome::Broken;
    check.text = Text(check.verdict.problem);
    if (!hasHash) {
      check.text += QStringLiteral(" (журнал ещё не открывался программой, которая его ведёт)");
    }
    return;
  }
  // The file's stream, which its events carry, is the one its chain begins with.
  if (!check.verdict.stream.empty() && check.verdict.stream != metaStream) {
    check.outcome = ChainCheck::Outcome::Broken;
    check.text = QStringLiteral(
                     "поток журнала изменён: в начале цепочки поток %1, а в "
                     "journal_meta %2")
                     .arg(Text(check.verdict.stream),
                          metaStream.empty() ? QStringLiteral("—") : Text(metaStream));
    return;
  }
  if (anchor) {
    const std::string& stream = check.verdict.stream.empty() ? metaStream : check.verdict.stream;
    if (const auto problem = AnchorProblem(check.verdict, *anchor, stream, walk.remembered())) {
      check.outcome = ChainCheck::Outcome::Broken;
      check.text = Text(*problem);
      return;
    }
  }
  check.outcome = ChainCheck::Outcome::Intact;
  check.text = IntactText(check.verdict, metaStream);
  if (anchor) {
    check.text += QStringLiteral("\nзапись №%1 совпадает с опорой").arg(anchor->seq);
  }
}

}  // namespace

ChainCheck CheckJournalChain(const QString& path, const std::optional<ChainAnchor>& anchor,
                             ChainRowWatcher* watcher) {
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
    Walk(db, anchor, watcher, check);
  }
  return check;
}

}  // namespace ormik
