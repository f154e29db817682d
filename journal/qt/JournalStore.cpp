#include "JournalStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cerrno>
#include <mutex>
#include <vector>

#include "ChainHash.h"
#include "EventCount.h"
#include "JournalChain.h"
#include "JournalEventCount.h"
#include "JournalFileKind.h"
#include "JournalFileMode.h"
#include "JournalJson.h"
#include "JournalKinds.h"
#include "JournalPathSafety.h"
#include "JournalSchema.h"
#include "JournalTime.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace ormik {

namespace {

// A row of "seq, utc_ms, utc_offset_s, kind, fields" as a record.
JournalRecord RecordOfRow(const QSqlQuery& query) {
  JournalRecord r;
  r.seq = query.value(0).toLongLong();
  r.at = {query.value(1).toLongLong(), query.value(2).toInt()};
  r.kind = query.value(3).toString().toStdString();
  FieldsFromJson(query.value(4).toString().toStdString(), r.fields);
  return r;
}

// Binds the kinds to a prepared statement's places, in order.
void BindKinds(QSqlQuery& query, std::initializer_list<const char*> kinds) {
  int place = 0;
  for (const char* kind : kinds) query.bindValue(place++, QString::fromLatin1(kind));
}

// SQLite's primary result codes that mean something to the operator.
constexpr int kSqlitePerm = 3;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

int SqliteCode(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok ? (code & 0xFF) : -1;
}

JournalFault FaultOf(const QSqlError& error) {
  return JournalFaultFromSql(SqliteCode(error), error.text());
}

bool IsDamage(const QSqlError& error) {
  const int code = SqliteCode(error);
  return code == kSqliteNotADb || code == kSqliteCorrupt;
}

// A free name for a damaged file beside it: journal.sqlite.damaged-20261215-080005[-2].
QString SetAsideName(const QString& path) {
  const QString base = path + QStringLiteral(".damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = base;
  for (int n = 2; QFileInfo::exists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
  return name;
}

// The journal's real file: symbolic links resolved, also for a file not made yet.
QString RealFile(const QString& path) {
  const QFileInfo info(path);
  if (info.exists()) return info.canonicalFilePath();
  if (info.isSymLink()) return RealFile(info.symLinkTarget());
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

#ifdef Q_OS_UNIX
// Closing any descriptor of a file drops every POSIX lock this process holds on it,
// SQLite's own included, so a descriptor that held the journal's lock is only unlocked
// and kept until the program ends.
void ParkDescriptor(int fd) {
  static std::mutex mutex;
  static std::vector<int> parked;
  std::lock_guard<std::mutex> lock(mutex);
  parked.push_back(fd);
}
#endif

}  // namespace

JournalFault JournalFaultFromSql(int sqliteCode, const QString& text) {
  switch (sqliteCode) {
    case kSqliteFull:
      return {JournalProblem::DiskFull, text};
    case kSqliteReadOnly:
    case kSqlitePerm:
      return {JournalProblem::ReadOnly, text};
    case kSqliteCantOpen:
      return {JournalProblem::ReadOnly, text};
    default:
      break;
  }
  if (text.contains(QLatin1String("database or disk is full"))) {
    return {JournalProblem::DiskFull, text};
  }
  return {JournalProblem::Other, text};
}

JournalStore::JournalStore(QString path, QString connectionName, QString port)
    : path_(std::move(path)), port_(std::move(port)), connectionName_(std::move(connectionName)) {}

JournalStore::~JournalStore() {
  Close();
  ReleaseTheFile();
  lock_.reset();
}

bool JournalStore::TakeLock(JournalFault& fault) {
  if (lock_ && lock_->isLocked()) return true;
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder)) {
    fault = {JournalProblem::NoFolder, folder};
    return false;
  }
  // Named after the real file: two names for one journal share one lock.
  file_ = RealFile(path_);
  lock_ = std::make_unique<QLockFile>(file_ + QStringLiteral(".lock"));
  // Never stale by age: a console may keep its journal for months. A lock whose process
  // is gone (killed, crashed) is recognised as stale all the same.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return true;
  switch (lock_->error()) {
    case QLockFile::LockFailedError:
      fault = {JournalProblem::Busy, path_};
      break;
    case QLockFile::PermissionError:
      fault = {JournalProblem::ReadOnly, folder};
      break;
    default:
      fault = {JournalProblem::Other, QStringLiteral("lock file %1.lock").arg(file_)};
  }
  lock_.reset();
  return false;
}

bool JournalStore::LockTheFile(JournalFault& fault) {
#ifdef Q_OS_UNIX
  ReleaseTheFile();
  const QByteArray name = QFile::encodeName(file_);
  const unsigned mode = JournalFileMode(QFileInfo(file_).absolutePath());
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  if (fd < 0) {
    const bool someoneElses = errno == EACCES && QFileInfo::exists(file_);
    fault = {someoneElses ? JournalProblem::NoAccess : JournalProblem::ReadOnly, file_};
    return false;
  }
  // The process's umask may have taken the group's bits; a file of an older version may
  // still be readable by all. The log and its index are set now, before SQLite opens them.
  RestrictJournalFile(fd, mode);
  for (const char* suffix : {"-wal", "-shm"})
    RestrictJournalFile(file_ + QLatin1String(suffix), mode);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Another console writes this file under another name (a hard link).
    ParkDescriptor(fd);
    fault = {JournalProblem::Busy, path_};
    return false;
  }
  fileLock_ = fd;
#else
  Q_UNUSED(fault);
#endif
  return true;
}

void JournalStore::ReleaseTheFile() {
#ifdef Q_OS_UNIX
  if (fileLock_ < 0) return;
  ::flock(fileLock_, LOCK_UN);
  ParkDescriptor(fileLock_);
  fileLock_ = -1;
#endif
}

bool JournalStore::Connect(JournalFault& fault) {
  connection_ =
      std::make_unique<JournalConnection>(file_, JournalConnection::Mode::Writer, connectionName_);
  if (connection_->open(nullptr)) return true;
  // A file that will not run in WAL mode without saying why is on a medium that cannot
  // hold the log beside it.
  const QSqlError& error = connection_->lastError();
  fault = error.isValid() ? FaultOf(error) : JournalFault{JournalProblem::ReadOnly, file_};
  return false;
}

bool JournalStore::CheckOrSetAside(JournalOpened& opened) {
  // Read through the lock's descriptor when there is one: opening and closing the file
  // again would drop the locks of this process's other connections to it.
  const JournalFileKind kind =
      fileLock_ >= 0 ? JournalFileKindOf(fileLock_) : JournalFileKindAt(file_);
  switch (kind) {
    case JournalFileKind::Absent:
    case JournalFileKind::Empty:
      return true;
    case JournalFileKind::Other:
      // Only a database is ever moved aside: whatever else stands here is someone's file.
      opened.fault = {JournalProblem::Refused,
                      QStringLiteral("%1 — не журнал консоли и не база данных: файл оставлен "
                                     "как есть, укажите другой путь журнала")
                          .arg(QDir::toNativeSeparators(file_))};
      return false;
    case JournalFileKind::Database:
      break;
  }
  QString why;
  bool foreign = false;
  {
    JournalConnection inspect(file_, JournalConnection::Mode::Inspect, connectionName_);
    const bool isOpen = inspect.open(nullptr);
    QSqlDatabase db = inspect.database();
    QSqlQuery query(db);
    if (!isOpen) {
      opened.fault = FaultOf(inspect.lastError());
    } else if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
      if (IsDamage(query.lastError())) {
        why = QStringLiteral("не является базой данных");
      } else {
        opened.fault = FaultOf(query.lastError());
      }
    } else {
      QStringList problems;
      while (query.next()) problems << query.value(0).toString();
      if (problems != QStringList{QStringLiteral("ok")}) {
        why = QStringLiteral("не прошёл проверку целостности");
      } else {
        foreign = IsAnotherProgramsDatabase(db);
      }
    }
  }
  Close();
  if (foreign) {
    opened.fault = {JournalProblem::Refused,
                    QStringLiteral("%1 — база данных другой программы, не журнал консоли: файл "
                                   "оставлен как есть, укажите другой путь журнала")
                        .arg(QDir::toNativeSeparators(file_))};
  }
  if (opened.fault.problem != JournalProblem::None) return false;
  if (why.isEmpty()) return true;
  return SetAside(opened, why);
}

bool JournalStore::SetAside(JournalOpened& opened, const QString& why) {
  const QString aside = SetAsideName(file_);
  if (!QFile::rename(file_, aside)) {
    opened.fault = {JournalProblem::ReadOnly, QFileInfo(file_).absolutePath()};
    return false;
  }
  // The write-ahead log and its index belong to the old file and go with it.
  for (const char* suffix : {"-wal", "-shm"}) {
    const QString companion = file_ + QLatin1String(suffix);
    if (QFileInfo::exists(companion)) QFile::rename(companion, aside + QLatin1String(suffix));
  }
  opened.setAsidePath = aside;
  opened.setAsideReason = why;
  return true;
}

bool JournalStore::ReadLast(JournalOpened& opened) {
  QSqlDatabase db = this->db();
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT seq, hash FROM records ORDER BY seq DESC LIMIT 1"))) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  lastSeq_ = 0;
  lastHash_ = ChainGenesis();
  if (query.next()) {
    lastSeq_ = query.value(0).toLongLong();
    if (!query.value(1).isNull()) lastHash_ = query.value(1).toString().toStdString();
  }
  // How the last run ended: the last record but a seal (which may come after the stop) and
  // a chain_start added by the migration, which say nothing about it.
  query.prepare(
      QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind FROM records "
                     "WHERE kind NOT IN (?, ?) ORDER BY seq DESC LIMIT 1"));
  query.bindValue(0, QString::fromLatin1(kind::kSeal));
  query.bindValue(1, QString::fromLatin1(kind::kChainStart));
  if (!query.exec()) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  while (query.next()) {
    const QString recordKind = query.value(3).toString();
    if (recordKind != QLatin1String(kind::kProgramStop)) {
      JournalRules::UncleanEnd end;
      end.lastSeq = query.value(0).toLongLong();
      end.lastAt.utcMs = query.value(1).toLongLong();
      end.lastAt.utcOffsetS = query.value(2).toInt();
      opened.uncleanEnd = end;
    }
    break;
  }
  opened.lastSeq = lastSeq_;
  return ResumeEpisodes(opened) && ResumeOrder(opened) && ReadLastStart(opened);
}

bool JournalStore::ReadLastStart(JournalOpened& opened) {
  QSqlQuery query(db());
  query.setForwardOnly(true);
  query.prepare(
      QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, fields FROM records WHERE "
                     "kind = ? ORDER BY seq DESC LIMIT 1"));
  BindKinds(query, {kind::kProgramStart});
  if (!query.exec()) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  if (query.next()) opened.lastStart = RecordOfRow(query);
  query.finish();
  QSqlError error;
  const std::optional<std::int64_t> count = StoredEventCount(db(), lastSeq_, &error);
  if (!count) {
    opened.fault = FaultOf(error);
    return false;
  }
  eventCount_ = *count;
  opened.eventCount = eventCount_;
  return true;
}

bool JournalStore::ResumeOrder(JournalOpened& opened) {
  QSqlQuery query(db());
  query.setForwardOnly(true);
  query.prepare(QStringLiteral("SELECT coalesce(max(seq), 0) FROM records WHERE kind = ?"));
  BindKinds(query, {kind::kOrderStart});
  if (!query.exec() || !query.next()) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  const std::int64_t lastStart = query.value(0).toLongLong();
  query.finish();
  if (lastStart == 0) return true;
  // The last order's records, so that one still running is taken up with its batches.
  const std::vector<std::string>& kinds = RunningOrderKinds();
  QStringList places;
  for (std::size_t i = 0; i < kinds.size(); ++i) places << QStringLiteral("?");
  query.prepare(QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, fields FROM records WHERE "
                               "kind IN (%1) AND seq >= ? ORDER BY seq LIMIT ?")
                    .arg(places.join(QLatin1Char(','))));
  int place = 0;
  for (const std::string& k : kinds) query.bindValue(place++, QString::fromStdString(k));
  query.bindValue(place++, QVariant::fromValue<qlonglong>(lastStart));
  query.bindValue(place, QVariant::fromValue<qlonglong>(kMaxOrderRecords));
  if (!query.exec()) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  // Nothing after the order's own end moves it: an order ended long ago costs its own
  // records, not every batch and write since.
  std::string orderId;
  while (query.next()) {
    opened.orderRecords.push_back(RecordOfRow(query));
    const JournalRecord& record = opened.orderRecords.back();
    if (record.kind == kind::kOrderStart) orderId = record.Text("id");
    if (record.kind == kind::kOrderEnd && record.Text("id") == orderId) break;
  }
  return true;
}

bool JournalStore::ResumeEpisodes(JournalOpened& opened) {
  episodes_ = EpisodeLinker();
  QSqlQuery query(db());
  query.setForwardOnly(true);
  query.prepare(
      QStringLiteral("SELECT (SELECT coalesce(max(seq), 0) FROM records WHERE kind = ?), "
                     "(SELECT coalesce(max(seq), 0) FROM records WHERE kind = ?)"));
  BindKinds(query, {kind::kProgramStart, kind::kProgramStop});
  if (!query.exec() || !query.next()) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  // The writer links this run's ends from the last start on. After an unclean end, the
  // episodes since the last clean stop (which ends every episode) that no end closed are
  // those its runs left open.
  const std::int64_t lastStart = query.value(0).toLongLong();
  const std::int64_t lastStop = query.value(1).toLongLong();
  const std::int64_t from = opened.uncleanEnd ? std::min(lastStart, lastStop) : lastStart;
  query.finish();
  query.prepare(
      QStringLiteral("SELECT seq, utc_ms, utc_offset_s, kind, fields FROM records WHERE "
                     "kind IN (?, ?, ?) AND seq > ? ORDER BY seq"));
  BindKinds(query, {kind::kAlarmBegin, kind::kAlarm, kind::kUncleanStop});
  query.bindValue(3, QVariant::fromValue<qlonglong>(from));
  if (!query.exec()) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  EpisodeLinker leftOpen;
  // An unclean_stop ends what an older run left open: when that run's last record was made.
  const auto endLeftOpen = [&](WallTime end) {
    for (const JournalRecord& begin : leftOpen.TakeOpen()) {
      JournalRules::OpenEpisode episode;
      episode.code = begin.Integer("code").value_or(0);
      episode.text = begin.Text("text");
      episode.cause = begin.Text("cause");
      episode.begin = begin.at;
      episode.beginSeq = begin.seq;
      episode.end = end;
      opened.openEpisodes.push_back(std::move(episode));
    }
  };
  while (query.next()) {
    JournalRecord r = RecordOfRow(query);
    if (opened.uncleanEnd && r.seq > lastStop) {
      if (r.kind == kind::kUncleanStop) {
        endLeftOpen(ParseLocalIsoText(r.Text("last_at")).value_or(r.at));
      } else {
        JournalRecord copy = r;
        leftOpen.Take(copy);
      }
    }
    if (r.seq > lastStart) episodes_.Take(r);
  }
  if (opened.uncleanEnd) endLeftOpen(opened.uncleanEnd->lastAt);
  return true;
}

// The newest batch or baseline within a run of this port: a run starts with program_start.
bool JournalStore::ReadLastSum(JournalOpened& opened) {
  QSqlDatabase db = this->db();
  QSqlQuery query(db);
  query.setForwardOnly(true);
  query.prepare(
      QStringLiteral("SELECT kind, fields FROM records WHERE kind IN (?, ?, ?) ORDER BY seq DESC"));
  BindKinds(query, {kind::kBatch, kind::kSumBaseline, kind::kProgramStart});
  if (!query.exec()) {
    opened.fault = FaultOf(query.lastError());
    return false;
  }
  std::optional<double> newest;
  while (query.next()) {
    const QString recordKind = query.value(0).toString();
    const QJsonObject fields = QJsonDocument::fromJson(query.value(1).toByteArray()).object();
    if (recordKind == QLatin1String(kind::kProgramStart)) {
      if (newest && (port_.isEmpty() || fields.value(QLatin1String("port")).toString() == port_)) {
        opened.lastSum = newest;
        return true;
      }
      newest.reset();  // another port's sums
      continue;
    }
    if (newest) continue;
    const QJsonValue sum = fields.value(
        QLatin1String(recordKind == QLatin1String(kind::kBatch) ? "sum_after_kg" : "sum_kg"));
    if (sum.isDouble()) newest = sum.toDouble();
  }
  return true;
}

JournalOpened JournalStore::Open() {
  JournalOpened opened;
  Close();
  if (const QString unsafe = UnsafeJournalPathReason(path_); !unsafe.isEmpty()) {
    opened.fault = {JournalProblem::Refused, unsafe};
    return opened;
  }
  if (!TakeLock(opened.fault)) return opened;
  const bool existed = QFileInfo::exists(file_);
  if (existed && !LockTheFile(opened.fault)) return opened;
  if (!CheckOrSetAside(opened)) return opened;
  // A fresh file (none yet, or the damaged one moved aside) is locked as it is made.
  if ((!existed || !opened.setAsidePath.isEmpty()) && !LockTheFile(opened.fault)) return opened;
  if (Connect(opened.fault) && Prepare(opened)) {
    uncertain_ = false;
    opened.ok = true;
  } else {
    Close();
  }
  return opened;
}

bool JournalStore::Prepare(JournalOpened& opened) {
  QString error;
  Migration migration = Migration::Failed;
  {
    QSqlDatabase db = this->db();
    const int version = JournalSchemaVersion(db);
    if (version > kJournalSchemaVersion) {
      opened.fault = {JournalProblem::NewerVersion, QString::number(version)};
      return false;
    }
    migration = MigrateJournalSchema(db, &error);
    if (migration != Migration::Done && migration != Migration::Unmigratable) {
      opened.fault = FaultOf(db.lastError());
      if (opened.fault.detail.trimmed().isEmpty()) opened.fault.detail = error;
      return false;
    }
  }
  if (migration == Migration::Unmigratable) {
    if (!opened.setAsidePath.isEmpty()) {
      opened.fault = {JournalProblem::Other, error};
      return false;
    }
    // Its tables are not what its version says (the version set back, a column missing):
    // kept aside as it is, like a damaged file, and a new journal begun, so that records
    // never wait for a file this program cannot write.
    Close();
    if (!SetAside(
            opened,
            QStringLiteral("не приводится к журналу этой версии программы (%1)").arg(error))) {
      return false;
    }
    return LockTheFile(opened.fault) && Connect(opened.fault) && Prepare(opened);
  }
  {
    QSqlDatabase db = this->db();
    opened.misstored = CountMisstoredRecords(db).value_or(0);
    stream_ = JournalStreamId(db);
  }
  opened.stream = stream_;
  return ReadLast(opened) && ReadLastSum(opened);
}

void JournalStore::Close() {
  connection_.reset();
}

QSqlDatabase JournalStore::db() const {
  return connection_ ? connection_->database() : QSqlDatabase();
}

std::optional<std::string> JournalStore::HashAt(std::int64_t seq) {
  QSqlDatabase db = this->db();
  QSqlQuery query(db);
  query.prepare(QStringLiteral("SELECT hash FROM records WHERE seq = ?"));
  query.bindValue(0, QVariant::fromValue<qlonglong>(seq));
  if (!query.exec() || !query.next()) return std::nullopt;
  return query.value(0).toString().toStdString();
}

std::int64_t JournalStore::MaxSeq() {
  QSqlDatabase db = this->db();
  QSqlQuery query(db);
  if (!query.exec(QStringLiteral("SELECT coalesce(max(seq), 0) FROM records")) || !query.next())
    return -1;
  return query.value(0).toLongLong();
}

std::int64_t JournalStore::StoredOwnRecords(const std::vector<JournalRecord>& records) {
  QSqlDatabase db = this->db();
  QSqlQuery query(db);
  query.setForwardOnly(true);
  query.prepare(
      QStringLiteral("SELECT utc_ms, utc_offset_s, kind, fields FROM records WHERE "
                     "seq > ? ORDER BY seq LIMIT ?"));
  query.bindValue(0, QVariant::fromValue<qlonglong>(lastSeq_));
  query.bindValue(1, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(records.size())));
  if (!query.exec()) return -1;
  std::int64_t own = 0;
  while (query.next()) {
    const JournalRecord& record = records[static_cast<std::size_t>(own)];
    const bool same =
        query.value(0).toLongLong() == record.at.utcMs &&
        query.value(1).toInt() == record.at.utcOffsetS &&
        query.value(2).toString() == QString::fromStdString(record.kind) &&
        query.value(3).toString() == QString::fromStdString(FieldsToJson(record.fields));
    if (!same) break;
    ++own;
  }
  return own;
}

bool JournalStore::Append(std::vector<JournalRecord>& records, JournalFault& fault) {
  if (!connection_) {
    fault = {JournalProblem::Other, QStringLiteral("not open")};
    return false;
  }
  // SQLite goes on writing into a removed file; nobody could ever read that.
  if (!QFileInfo::exists(file_)) {
    fault = {JournalProblem::FileGone, path_};
    Close();
    return false;
  }
  QSqlDatabase db = this->db();
  JournalTransaction transaction(db, true);
  if (!transaction.begun()) {
    fault = FaultOf(transaction.sqlError());
    return false;
  }
  // The transaction rolls back as it goes out of scope uncommitted.
  auto fail = [&](const QSqlError& error) {
    fault = FaultOf(error);
    if (fault.detail.trimmed().isEmpty()) fault.detail = db.lastError().text();
    for (JournalRecord& record : records) {
      record.seq = 0;
      record.hash.clear();
    }
    uncertain_ = true;
    return false;
  };
  std::size_t first = 0;
  std::int64_t seq = lastSeq_;
  std::int64_t events = eventCount_;
  if (uncertain_) {
    // A commit reported as failed may still have reached the disk: those records are the
    // front of this batch, since the writer puts a failed batch back in front. Only rows
    // that are these records, field for field, are taken as written.
    const std::int64_t already = StoredOwnRecords(records);
    if (already < 0) return fail({});
    first = static_cast<std::size_t>(already);
    for (std::size_t i = 0; i < first; ++i) {
      records[i].seq = ++seq;
      if (CountsAsAdjustment(records[i])) {
        events = records[i].Integer(kEventCountField).value_or(events + 1);
      }
    }
  }
  // Numbered after the last row in the file, whoever wrote it.
  const std::int64_t maxSeq = MaxSeq();
  if (maxSeq < 0) return fail({});
  QSqlQuery insert(db);
  if (!insert.prepare(QStringLiteral("INSERT INTO records (seq, utc_ms, utc_offset_s, kind, "
                                     "fields, hash) VALUES (?, ?, ?, ?, ?, ?)"))) {
    return fail(insert.lastError());
  }
  seq = std::max(seq, maxSeq);
  // Kept only when the commit succeeds: a batch that fails is stored again as it was.
  EpisodeLinker episodes = episodes_;
  for (std::size_t i = 0; i < first; ++i) episodes.Take(records[i]);
  // The chain's links are made here, on the writer's thread, as the records are numbered
  // and linked to their episodes: the hash covers the fields as stored.
  std::string hash = lastHash_;
  if (seq != lastSeq_) {
    // Rows already in the file (a commit that did land): the chain goes on from the last.
    const std::optional<std::string> stored = HashAt(seq);
    if (!stored) return fail({});
    hash = *stored;
  }
  std::string bytes;
  for (std::size_t i = first; i < records.size(); ++i) {
    JournalRecord& record = records[i];
    record.seq = ++seq;
    episodes.Take(record);
    // The chain's first record names the file's stream, so that the chain itself says whose
    // records these are: the stream id in journal_meta is outside it. Set on the record
    // kept for a retry too, so that a commit tried again stores the same fields.
    if (chained_ && record.seq == 1 && !stream_.empty()) record.Set("stream", stream_);
    // Counted as it is numbered, and set on the record kept for a retry too.
    if (CountsAsAdjustment(record)) record.Set(kEventCountField, ++events);
    // Hashed as stored: text that is not valid UTF-8 is mended on its way into the file.
    const QString fields = QString::fromStdString(FieldsToJson(record.fields));
    const QByteArray storedFields = fields.toUtf8();
    if (chained_) {
      ChainBytes(bytes, hash, record.seq, record.at.utcMs, record.at.utcOffsetS, record.kind,
                 std::string_view(storedFields.constData(),
                                  static_cast<std::size_t>(storedFields.size())));
      hash = ChainSha256(bytes);
    }
    insert.bindValue(0, QVariant::fromValue<qlonglong>(record.seq));
    insert.bindValue(1, QVariant::fromValue<qlonglong>(record.at.utcMs));
    insert.bindValue(2, record.at.utcOffsetS);
    insert.bindValue(3, QString::fromStdString(record.kind));
    insert.bindValue(4, fields);
    insert.bindValue(5, chained_ ? QVariant(QString::fromLatin1(
                                       hash.data(), static_cast<qsizetype>(hash.size())))
                                 : QVariant());
    if (!insert.exec()) return fail(insert.lastError());
    if (chained_) record.hash = hash;
  }
  insert.finish();
  if (!transaction.commit()) return fail(transaction.sqlError());
  // The head, also when every record was in the file already (a commit that did land).
  if (chained_ && !records.empty()) records.back().hash = hash;
  lastSeq_ = seq;
  eventCount_ = events;
  uncertain_ = false;
  lastHash_ = hash;
  episodes_ = std::move(episodes);
  return true;
}

bool JournalStore::AppendSamples(const std::vector<TrendSample>& samples, std::int64_t keepFromMs,
                                 JournalFault& fault) {
  if (!connection_) {
    fault = {JournalProblem::Other, QStringLiteral("not open")};
    return false;
  }
  QSqlDatabase db = this->db();
  JournalTransaction transaction(db, true);
  if (!transaction.begun()) {
    fault = FaultOf(transaction.sqlError());
    return false;
  }
  // The transaction rolls back as it goes out of scope uncommitted.
  auto fail = [&](const QSqlError& error) {
    fault = FaultOf(error);
    return false;
  };
  QSqlQuery insert(db);
  // A second stored twice (a retry after a commit that did reach the disk) is replaced.
  if (!insert.prepare(QStringLiteral("INSERT OR REPLACE INTO samples (utc_ms, min, max, last, "
                                     "sum, dosing, link_up) VALUES (?, ?, ?, ?, ?, ?, ?)"))) {
    return fail(insert.lastError());
  }
  const QVariant null;
  for (const TrendSample& s : samples) {
    insert.bindValue(0, QVariant::fromValue<qlonglong>(s.utcMs));
    insert.bindValue(1, s.hasWeight ? QVariant(s.min) : null);
    insert.bindValue(2, s.hasWeight ? QVariant(s.max) : null);
    insert.bindValue(3, s.hasWeight ? QVariant(s.last) : null);
    insert.bindValue(4, s.hasSum ? QVariant(s.sum) : null);
    insert.bindValue(5, s.dosing ? 1 : 0);
    insert.bindValue(6, s.linkUp ? 1 : 0);
    if (!insert.exec()) return fail(insert.lastError());
  }
  insert.finish();
  QSqlQuery prune(db);
  prune.prepare(QStringLiteral("DELETE FROM samples WHERE utc_ms < ?"));
  prune.bindValue(0, QVariant::fromValue<qlonglong>(keepFromMs));
  if (!prune.exec()) return fail(prune.lastError());
  if (!transaction.commit()) return fail(transaction.sqlError());
  return true;
}

}  // namespace ormik
