#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace ormik {

// A connection of its own to the journal's file: a reader (the tabs, the export, the report,
// the publisher), the small read-write store of the publishers' progress, or the journal's
// writer. Each has a unique name and removes itself when destroyed; use it on the thread
// that made it (a Qt SQL connection belongs to its thread).
//
// Readers and the progress store never checkpoint (wal_autocheckpoint=0): copying the
// write-ahead log into the file is left to the writer, whose connection runs the file in WAL
// mode and syncs every commit (synchronous=FULL). A reader also runs with query_only, so no
// statement through it can change the file.
class JournalConnection {
 public:
  enum class Mode {
    ReadOnly,
    ReadWrite,
    // The journal's writer (JournalStore): the file in WAL mode, synchronous=FULL, SQLite's
    // own checkpoints and busy time-out. Its file is made by whoever locked it.
    Writer,
    // The writer's look at a file before it takes it: opened as it is and nothing set, so
    // that a file that is no database tells it on the first statement.
    Inspect,
  };

  // `role` names the connection in its unique name ("view", "export", "acks", ...).
  JournalConnection(QString path, Mode mode, const char* role, int busyTimeoutMs = 200);
  // Under the name given (Writer and Inspect: the journal store's own connection name).
  JournalConnection(QString path, Mode mode, QString name);
  ~JournalConnection();
  JournalConnection(const JournalConnection&) = delete;
  JournalConnection& operator=(const JournalConnection&) = delete;

  // Opens the file (a reader never creates it) and sets the pragmas; false with the reason
  // in `error` and the database's own in lastError().
  bool open(QString* error);
  bool isOpen() const;
  void close();
  QSqlDatabase database() const;
  const QString& name() const { return name_; }
  const QString& path() const { return path_; }
  // The database's error behind the last failed open; none when a pragma gave an
  // unexpected answer without one (WAL refused on a read-only medium).
  const QSqlError& lastError() const { return lastError_; }

 private:
  // Writer: WAL mode, synchronous=FULL; the others: no checkpoints, a reader query_only.
  bool setPragmas(QSqlDatabase& db, QString* why);

  QString path_;
  Mode mode_;
  QString name_;
  int busyTimeoutMs_ = 0;
  QSqlError lastError_;
};

// A transaction on a connection: begun when made, rolled back when destroyed without a
// successful commit(). `immediate` takes the write lock at once (for a write that must not
// fail half-way on a busy file).
class JournalTransaction {
 public:
  explicit JournalTransaction(const QSqlDatabase& db, bool immediate = false);
  ~JournalTransaction();
  JournalTransaction(const JournalTransaction&) = delete;
  JournalTransaction& operator=(const JournalTransaction&) = delete;

  bool begun() const { return begun_; }
  bool commit();
  // The database's words for why begin or commit failed.
  QString error() const { return sqlError_.text(); }
  // The database's error itself (its code tells a full disk from a read-only file).
  const QSqlError& sqlError() const { return sqlError_; }

 private:
  QSqlDatabase db_;
  bool begun_ = false;
  bool done_ = false;
  QSqlError sqlError_;
};

}  // namespace ormik
