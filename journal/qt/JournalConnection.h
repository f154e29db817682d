#pragma once

#include <QSqlDatabase>
#include <QString>

namespace ormik {

// A connection of its own to the journal's file, for anyone but the journal's writer: a
// reader (the tabs, the export, the report, the publisher) or the small read-write store of
// the publishers' progress. Each has a unique name and removes itself when destroyed; use it
// on the thread that made it (a Qt SQL connection belongs to its thread).
//
// None of them checkpoints (wal_autocheckpoint=0): copying the write-ahead log into the file
// is left to the writer, whose connection syncs (synchronous=FULL). A reader also runs with
// query_only, so no statement through it can change the file.
class JournalConnection {
 public:
  enum class Mode { ReadOnly, ReadWrite };

  // `role` names the connection in its unique name ("view", "export", "acks", ...).
  JournalConnection(QString path, Mode mode, const char* role, int busyTimeoutMs = 200);
  ~JournalConnection();
  JournalConnection(const JournalConnection&) = delete;
  JournalConnection& operator=(const JournalConnection&) = delete;

  // Opens the file (never creates it) and sets the pragmas; false with the reason in `error`.
  bool open(QString* error);
  bool isOpen() const;
  void close();
  QSqlDatabase database() const;
  const QString& name() const { return name_; }
  const QString& path() const { return path_; }

 private:
  QString path_;
  Mode mode_;
  QString name_;
  int busyTimeoutMs_;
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
  QString error() const { return error_; }

 private:
  QSqlDatabase db_;
  bool begun_ = false;
  bool done_ = false;
  QString error_;
};

}  // namespace ormik
