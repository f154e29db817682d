#pragma once
// A PostgreSQL server of the test's own: made with initdb in a temporary folder, run with
// pg_ctl on 127.0.0.1 at a free port, stopped at the end whatever happened (and, should the
// test process die first, by a watchdog that outlives it). initdb refuses root, and CI runs
// as root: the server then runs as `nobody`, in a folder of its own.
//
// The superuser `postgres` comes in from 127.0.0.1 without a password; every other role
// needs its password (scram-sha-256), as on a plant's server.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ServerTools.h"

namespace ormik::test {

class PostgresServer {
 public:
  PostgresServer() { dir_.setAutoRemove(true); }
  ~PostgresServer() { Stop(); }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // Debian's server programs (package postgresql): the newest version installed.
  static QString BinDir() {
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : found) {
      const QString bin = versions.filePath(version + QStringLiteral("/bin"));
      if (QFile::exists(bin + QStringLiteral("/initdb"))) return bin;
    }
    return {};
  }
  // True when a server can be made here; otherwise `why` says what is missing.
  static bool Available(QString& why) {
    if (BinDir().isEmpty()) {
      why = QStringLiteral("initdb is not installed (Debian package postgresql)");
      return false;
    }
    if (FindTool(QStringLiteral("psql")).isEmpty()) {
      why = QStringLiteral("psql is not installed (Debian package postgresql-client)");
      return false;
    }
    if (geteuid() == 0 && (getpwnam("nobody") == nullptr || FindTool("setpriv").isEmpty())) {
      why = QStringLiteral("running as root without the user nobody or setpriv");
      return false;
    }
    return true;
  }

  // Writes to disk as a plant's server does (fsync); the tests need not.
  bool durable = false;

  // Makes the cluster the first time, then starts the server; true once it takes
  // connections.
  bool Start() {
    if (!made_ && !Make()) return false;
    const QString options =
        QStringLiteral(
            "-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 "
            "-c fsync=%3 -c max_connections=200")
            .arg(port_)
            .arg(home())
            .arg(durable ? QStringLiteral("on") : QStringLiteral("off"));
    if (!RunAsServer({pgCtl(), QStringLiteral("-D"), data(), QStringLiteral("-l"), log(),
                      QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"),
                      QStringLiteral("30"), QStringLiteral("start")})) {
      return false;
    }
    running_ = true;
    return true;
  }
  // Stops it as a service stop does (fast: sessions are ended, the rest is kept).
  bool Stop() {
    if (!running_) return true;
    running_ = false;
    return RunAsServer({pgCtl(), QStringLiteral("-D"), data(), QStringLiteral("-m"),
                        QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
  }

  int port() const { return port_; }
  bool running() const { return running_; }
  // postgresql://ROLE@127.0.0.1:PORT/DB (with more of the URI after it when given).
  QString Url(const QString& role, const QString& db, const QString& query = {}) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3%4")
        .arg(role)
        .arg(port_)
        .arg(db, query.isEmpty() ? QString() : QStringLiteral("?") + query);
  }
  // Runs `sql` (statements separated by ";") as the superuser in `db`, stopping at the first
  // error; its rows as psql -At prints them, fields separated by "|". `ok` says whether it
  // all ran; the server's words go to `error`.
  QString Sql(const QString& sql, const QString& db = QStringLiteral("postgres"),
              bool* ok = nullptr, QString* error = nullptr) const {
    QProcess psql;
    psql.start(FindTool(QStringLiteral("psql")),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_),
                QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), db,
                QStringLiteral("-f"), QStringLiteral("-")});
    psql.write(sql.toUtf8());
    psql.closeWriteChannel();
    const bool ran = psql.waitForFinished(60000) && psql.exitStatus() == QProcess::NormalExit &&
                     psql.exitCode() == 0;
    if (ok != nullptr) *ok = ran;
    if (error != nullptr) *error = QString::fromUtf8(psql.readAllStandardError());
    return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
  }
  // A fresh database, owned by the superuser, in UTF-8.
  bool MakeDatabase(const QString& name) const {
    bool ok = false;
    Sql(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name),
        QStringLiteral("postgres"), &ok);
    return ok;
  }
  // A role that logs in with `password` (and `extra`, e.g. NOLOGIN's opposite rights), its
  // line added to `passFile`, a password file in ~/.pgpass's form (made 0600 when missing).
  bool MakeRole(const QString& role, const QString& password, const QString& passFile,
                const QString& extra = {}) const {
    bool ok = false;
    Sql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' %3").arg(role, password, extra),
        QStringLiteral("postgres"), &ok);
    QFile file(passFile);
    if (!ok || !file.open(QIODevice::Append)) return false;
    file.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(port_).arg(role, password).toUtf8());
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  // A database in the simple set-up: schema ormik belongs to `role`, whose console makes
  // the rest.
  bool MakeSimpleDatabase(const QString& name, const QString& role) const {
    bool ok = false;
    if (MakeDatabase(name)) {
      Sql(QStringLiteral("CREATE SCHEMA ormik AUTHORIZATION %1").arg(role), name, &ok);
    }
    return ok;
  }
  // Serves TLS from now on with `certificate` and `key` (copied where the server's user reads
  // them), or, `on` false, plain connections only again. Takes effect once the server has
  // read its configuration again, a moment later.
  bool UseTls(bool on, const QString& certificate = {}, const QString& key = {}) const {
    bool ok = false;
    if (!on) {
      Sql(QStringLiteral("ALTER SYSTEM RESET ssl;\nSELECT pg_reload_conf();"),
          QStringLiteral("postgres"), &ok);
      return ok;
    }
    const QString cert = home() + QStringLiteral("/server.crt");
    const QString keyCopy = home() + QStringLiteral("/server.key");
    QFile::remove(cert);
    QFile::remove(keyCopy);
    if (!QFile::copy(certificate, cert) || !QFile::copy(key, keyCopy)) return false;
    ::chmod(QFile::encodeName(keyCopy).constData(), 0600);
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      for (const QString& file : {cert, keyCopy}) {
        if (nobody == nullptr ||
            ::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
          return false;
        }
      }
    }
    Sql(QStringLiteral("ALTER SYSTEM SET ssl_cert_file = '%1';\nALTER SYSTEM SET ssl_key_file = "
                       "'%2';\nALTER SYSTEM SET ssl = on;\nSELECT pg_reload_conf();")
            .arg(cert, keyCopy),
        QStringLiteral("postgres"), &ok);
    return ok;
  }
  // The folder the test may keep files in beside the server (readable by the server's user).
  QString folder() const { return dir_.path(); }
  QString log() const { return home() + QStringLiteral("/server.log"); }

 private:
  QString home() const { return dir_.path() + QStringLiteral("/pg"); }
  QString data() const { return home() + QStringLiteral("/data"); }
  QString pgCtl() const { return BinDir() + QStringLiteral("/pg_ctl"); }

  // Runs a server program as the server's user: `nobody` when the test runs as root.
  bool RunAsServer(QStringList command) const {
    if (geteuid() == 0) {
      command = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                command;
      command.prepend(FindTool(QStringLiteral("setpriv")));
    }
    QProcess process;
    process.setWorkingDirectory(home());
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = command.takeFirst();
    process.start(program, command);
    const bool ran = process.waitForFinished(60000) &&
                     process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ran) qWarning("%s: %s", qPrintable(program), process.readAll().constData());
    return ran;
  }

  bool Make() {
    if (!dir_.isValid()) return false;
    port_ = FreePort();
    if (!QDir().mkpath(home())) return false;
    if (geteuid() == 0) {
      // The server's user passes through the test's folder into its own.
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr || ::chmod(QFile::encodeName(dir_.path()).constData(), 0711) != 0 ||
          ::chown(QFile::encodeName(home()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
        return false;
      }
    }
    ::chmod(QFile::encodeName(home()).constData(), 0700);
    if (!RunAsServer({BinDir() + QStringLiteral("/initdb"), QStringLiteral("-D"), data(),
                      QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                      QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                      QStringLiteral("--no-sync"), QStringLiteral("-A"),
                      QStringLiteral("trust")})) {
      return false;
    }
    QFile hba(data() + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    hba.write(
        "local all all trust\n"
        "host all postgres 127.0.0.1/32 trust\n"
        "host all all 127.0.0.1/32 scram-sha-256\n");
    hba.close();
    Watch();
    made_ = true;
    return true;
  }

  // Stops the server should this process end without doing so (a crash, a time-out's kill).
  void Watch() const {
    QStringList stop;
    if (geteuid() == 0) {
      stop << FindTool(QStringLiteral("setpriv")) << QStringLiteral("--reuid=nobody")
           << QStringLiteral("--regid=nogroup") << QStringLiteral("--clear-groups")
           << QStringLiteral("--");
    }
    stop << pgCtl() << QStringLiteral("-D") << data() << QStringLiteral("-m")
         << QStringLiteral("immediate") << QStringLiteral("stop");
    const QStringList watch =
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                   "[ -f '%2/postmaster.pid' ] && exec \"$@\" >/dev/null 2>&1")
                        .arg(QCoreApplication::applicationPid())
                        .arg(data()),
                    QStringLiteral("watch")} +
        stop;
    QProcess::startDetached(QStringLiteral("/bin/sh"), watch);
  }

  QTemporaryDir dir_;
  int port_ = 0;
  bool made_ = false;
  bool running_ = false;
};

}  // namespace ormik::test
