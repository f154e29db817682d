// ormik-sealer as a plain process in a temporary folder: its key (made at the first start,
// 0600 whatever the umask, never printed), seals checked by openssl outside the program,
// its chained log across a kill, hostile clients of its socket, the state it refuses, and
// the key's rotation.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "SealKeys.h"
#include "SealProtocol.h"
#include "SealerRig.h"

using namespace ormik;
using namespace ormik::test;

namespace {

const QByteArray kStream = "0123456789abcdef0123456789abcdef";
const QByteArray kHash(64, 'a');

unsigned ModeOf(const QString& path) {
  struct stat info {};
  return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

// Runs ormik-sealer to its end (the key commands); its exit status, output and errors.
struct Ran {
  int exitCode = -1;
  QString out;
  QString err;
};
Ran RunSealer(const QStringList& args, const QString& shellPrefix = QString()) {
  QProcess process;
  if (shellPrefix.isEmpty()) {
    process.start(QStringLiteral(ORMIK_SEALER_PATH), args);
  } else {
    QStringList quoted;
    for (const QString& a : args) quoted << "'" + a + "'";
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", shellPrefix + " exec '" ORMIK_SEALER_PATH "' " + quoted.join(' ')});
  }
  process.waitForFinished(20000);
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// The reply's fields after "ORMIK-SEAL/1 SEALED".
QList<QByteArray> Sealed(const QByteArray& reply) {
  const QList<QByteArray> f = reply.trimmed().split(' ');
  return f.size() >= 10 && f[1] == "SEALED" ? f.mid(2) : QList<QByteArray>();
}

// Whether openssl, outside this program, finds `signatureHex` to be `keyHex`'s Ed25519
// signature of `message`.
bool OpensslVerifies(const QString& dir, const QByteArray& keyHex, const QByteArray& message,
                     const QByteArray& signatureHex) {
  // An Ed25519 SubjectPublicKeyInfo is this prefix and the 32 key bytes.
  const QByteArray der =
      QByteArray::fromHex("302a300506032b6570032100") + QByteArray::fromHex(keyHex);
  QFile pem(dir + "/pub.pem"), msg(dir + "/msg"), sig(dir + "/sig");
  if (!pem.open(QIODevice::WriteOnly) || !msg.open(QIODevice::WriteOnly) ||
      !sig.open(QIODevice::WriteOnly)) {
    return false;
  }
  pem.write("-----BEGIN PUBLIC KEY-----\n" + der.toBase64() + "\n-----END PUBLIC KEY-----\n");
  msg.write(message);
  sig.write(QByteArray::fromHex(signatureHex));
  pem.close();
  msg.close();
  sig.close();
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"pkeyutl", "-verify", "-pubin", "-inkey", pem.fileName(), "-rawin", "-in",
                 msg.fileName(), "-sigfile", sig.fileName()});
  return openssl.waitForFinished(20000) && openssl.exitCode() == 0;
}

}  // namespace

class TstSealer : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  SealerPlace place_;

  QString Path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    place_ = SealerPlaceOf(dir_);
  }

  // The key is made at the first start, its user's alone even under umask 000, and never
  // shown: only its public half is printed, and --public-key reads that folder's key.
  void theFirstStartMakesAKeyOnlyItsUserReads() {
    const Ran none = RunSealer({"--public-key", "--state", place_.state});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains("служба печати ещё не запускалась"), qPrintable(none.err));
    QVERIFY(!QFileInfo::exists(place_.state));  // asking made nothing

    QProcess sealer;
    sealer.start(QStringLiteral("/bin/sh"),
                 {"-c", "umask 000; exec '" ORMIK_SEALER_PATH "' --state '" + place_.state +
                            "' --socket '" + place_.socket + "'"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(place_.socket), 15000);
    const QByteArray key = Talk(place_.socket, "ORMIK-SEAL/1 KEY\n").trimmed().mid(17);
    QVERIFY(IsLowerHex(key.toStdString(), 64));
    QCOMPARE(ModeOf(place_.state + "/seal-key.pem"), 0600u);
    QCOMPARE(ModeOf(place_.state + "/seal-key.pub"), 0644u);
    QCOMPARE(ModeOf(place_.socket), 0666u);  // any local user's console may ask
    QVERIFY(QDir(place_.state).entryList({".*.new"}, QDir::Hidden | QDir::Files).isEmpty());

    const Ran printed = RunSealer({"--public-key", "--state", place_.state});
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.out, QString::fromLatin1(key + '\n'));
    sealer.terminate();
    QVERIFY(sealer.waitForFinished(10000));
    QFile pem(place_.state + "/seal-key.pem");
    QVERIFY(pem.open(QIODevice::ReadOnly));
    const QByteArray secret = pem.readAll();
    QVERIFY(secret.startsWith("-----BEGIN PRIVATE KEY-----"));
    const QByteArray body = secret.split('\n').value(1);
    const QByteArray said = sealer.readAllStandardOutput() + sealer.readAllStandardError() +
                            printed.out.toUtf8() + printed.err.toUtf8();
    QVERIFY(said.contains(key));  // the public key is told once made
    QVERIFY(!said.contains("PRIVATE"));
    QVERIFY(!said.contains(body));
    QVERIFY(!QFileInfo::exists(place_.socket));  // a stopped sealer takes its socket away
  }

  // A seal signs (stream, seq, hash, the sealer's time, the client's uid) as openssl reads
  // Ed25519 outside this program; each is logged, chained, and the log goes on across a
  // kill with its numbers and chain unbroken.
  void sealsAreSignedForTheCallerAndLoggedInAChain() {
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    const QByteArray key = rig.Key();
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QList<QByteArray> seal = Sealed(Talk(place_.socket, SealLine(kStream, 41, kHash)));
    QCOMPARE(seal.size(), 8);
    QCOMPARE(seal[0], kStream);
    QCOMPARE(seal[1], QByteArray("41"));
    QCOMPARE(seal[2], kHash);
    QVERIFY(qAbs(seal[3].toLongLong() - before) < 60000);
    QCOMPARE(seal[4].toLongLong(), static_cast<qint64>(::getuid()));  // SO_PEERCRED
    QCOMPARE(seal[5], QByteArray("1"));
    QCOMPARE(seal[6], key);
    const QByteArray signedBytes =
        "ormik-seal/1\n" + kStream + "\n41\n" + kHash + '\n' + seal[3] + '\n' + seal[4];
    QVERIFY(OpensslVerifies(dir_.path(), key, signedBytes, seal[7]));
    QVERIFY(!OpensslVerifies(dir_.path(), key, signedBytes + "1", seal[7]));

    rig.Kill();  // no clean stop: the socket stays, and is taken over at the next start
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    QCOMPARE(rig.Key(), key);
    seal = Sealed(Talk(place_.socket, SealLine(kStream, 42, kHash)));
    QCOMPARE(seal.value(5), QByteArray("2"));
    int lines = 0;
    QCOMPARE(LogProblem(place_.state + "/seals.log", &lines), QString());
    QCOMPARE(lines, 2);
    // A line torn by a kill mid-write (its seal never left) is cut off at the next start.
    rig.Stop();
    {
      QFile log(place_.state + "/seals.log");
      QVERIFY(log.open(QIODevice::Append));
      log.write("3 seal 17000");
    }
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    QCOMPARE(Sealed(Talk(place_.socket, SealLine(kStream, 43, kHash))).value(5), QByteArray("3"));
    QCOMPARE(LogProblem(place_.state + "/seals.log", &lines), QString());
    QCOMPARE(lines, 3);
  }

  // Whatever a client sends, the sealer answers in the protocol's words, closes that
  // connection and goes on sealing for the others.
  void hostileRequestsAreRefusedAndTheSealerGoesOn_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray request = SealLine(kStream, 7, kHash);
    QTest::newRow("longer than a request, no LF")
        << QByteArray(300, 'A') << QByteArray("ORMIK-SEAL/1 ERROR too-long\n");
    QTest::newRow("a megabyte") << QByteArray(1 << 20, 'x')
                                << QByteArray("ORMIK-SEAL/1 ERROR too-long\n");
    QTest::newRow("garbage") << QByteArray("hello\n")
                             << QByteArray("ORMIK-SEAL/1 ERROR malformed\n");
    QTest::newRow("bytes with NUL")
        << QByteArray("ORMIK-SEAL/1 \0SEAL\n", 19) << QByteArray("ORMIK-SEAL/1 ERROR malformed\n");
    QTest::newRow("CR LF") << QByteArray(request).replace('\n', "\r\n")
                           << QByteArray("ORMIK-SEAL/1 ERROR malformed\n");
    QTest::newRow("another version")
        << QByteArray(request).replace("/1", "/2") << QByteArray("ORMIK-SEAL/1 ERROR version\n");
    QTest::newRow("a path for a stream") << SealLine("../../../../etc/passwd", 7, kHash)
                                         << QByteArray("ORMIK-SEAL/1 ERROR malformed\n");
    QTest::newRow("seq 0") << SealLine(kStream, 0, kHash)
                           << QByteArray("ORMIK-SEAL/1 ERROR malformed\n");
    QTest::newRow("seq beyond 64 bits")
        << QByteArray("ORMIK-SEAL/1 SEAL " + kStream + " 99999999999999999999 " + kHash + '\n')
        << QByteArray("ORMIK-SEAL/1 ERROR malformed\n");
    QTest::newRow("upper-case hash") << SealLine(kStream, 7, QByteArray(64, 'A'))
                                     << QByteArray("ORMIK-SEAL/1 ERROR malformed\n");
    QTest::newRow("nothing, closed") << QByteArray() << QByteArray();
  }
  void hostileRequestsAreRefusedAndTheSealerGoesOn() {
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    const int fd = ConnectTo(place_.socket);
    QVERIFY(fd >= 0);
    SendAll(fd, sent);  // may stop early: the sealer closes after its answer
    if (sent.isEmpty()) ::shutdown(fd, SHUT_WR);
    bool closed = false;
    QCOMPARE(ReadUntilClosed(fd, 10000, &closed), reply);
    QVERIFY(closed);
    ::close(fd);
    QCOMPARE(Sealed(Talk(place_.socket, SealLine(kStream, 8, kHash))).value(1), QByteArray("8"));
    QCOMPARE(rig.process.state(), QProcess::Running);
  }

  // A request sent a byte at a time is one request; clients that send nothing hold their
  // place two seconds at most, one beyond the sixteenth is turned away at once, and the
  // sealer seals for the next client after them.
  void slowAndSilentClientsAreBounded() {
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    {
      const int fd = ConnectTo(place_.socket);
      for (const char c : SealLine(kStream, 9, kHash)) {
        QVERIFY(SendAll(fd, QByteArray(1, c)));
        QThread::msleep(2);
      }
      QCOMPARE(Sealed(ReadUntilClosed(fd, 10000)).value(1), QByteArray("9"));
      ::close(fd);
    }
    std::vector<int> silent;
    for (int i = 0; i < 16; ++i) silent.push_back(ConnectTo(place_.socket));
    QThread::msleep(200);  // all taken in before the next comes
    QCOMPARE(Talk(place_.socket, SealLine(kStream, 10, kHash)),
             QByteArray("ORMIK-SEAL/1 ERROR busy\n"));
    for (const int fd : silent) {
      bool closed = false;
      QCOMPARE(ReadUntilClosed(fd, 15000, &closed), QByteArray("ORMIK-SEAL/1 ERROR timeout\n"));
      QVERIFY(closed);
      ::close(fd);
    }
    QCOMPARE(Sealed(Talk(place_.socket, SealLine(kStream, 11, kHash))).value(1), QByteArray("11"));
  }

  // One user cannot fill the sealer's log: beyond a burst of 20, seals come at 10 a second.
  void aUserAskingTooOftenIsRefused() {
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    int sealed = 0;
    int refused = 0;
    for (int i = 1; i <= 40; ++i) {
      const QByteArray reply = Talk(place_.socket, SealLine(kStream, i, kHash));
      if (!Sealed(reply).isEmpty()) ++sealed;
      if (reply == "ORMIK-SEAL/1 ERROR rate\n") ++refused;
    }
    QVERIFY2(sealed >= 20 && refused > 0 && sealed + refused == 40,
             qPrintable(QStringLiteral("%1 sealed, %2 refused").arg(sealed).arg(refused)));
  }

  // A state that another user could change, a second sealer on the same state, and a path
  // for the socket that holds someone's file: the sealer does not start, says why, and
  // leaves the file as it was.
  void unsafeOrBusyStateIsRefused() {
    SealerRig first(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(first.Start(), qPrintable(first.errText()));
    Ran second = RunSealer({"--state", place_.state, "--socket", Path("other.sock")});
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains("уже работает служба печати"), qPrintable(second.err));
    second = RunSealer({"--state", Path("other-state"), "--socket", place_.socket});
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains("уже отвечает служба печати"), qPrintable(second.err));
    const Ran rotateWhileRunning = RunSealer({"--rotate-key", "--state", place_.state});
    QCOMPARE(rotateWhileRunning.exitCode, 1);
    first.Stop();

    QVERIFY(QFile::setPermissions(place_.state + "/seal-key.pem",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    Ran refused = RunSealer({"--state", place_.state, "--socket", place_.socket});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("доступен не только пользователю службы") &&
                 refused.err.contains("0604"),
             qPrintable(refused.err));
    QVERIFY(QFile::setPermissions(place_.state + "/seal-key.pem",
                                  QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(::chmod(place_.state.toLocal8Bit().constData(), 0777) == 0);
    refused = RunSealer({"--state", place_.state, "--socket", place_.socket});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("может писать не только её владелец"), qPrintable(refused.err));
    QVERIFY(::chmod(place_.state.toLocal8Bit().constData(), 0755) == 0);

    QFile someones(place_.socket);
    QVERIFY(someones.open(QIODevice::WriteOnly));
    someones.write("not a socket");
    someones.close();
    refused = RunSealer({"--state", place_.state, "--socket", place_.socket});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("лежит не сокет"), qPrintable(refused.err));
    QVERIFY(someones.open(QIODevice::ReadOnly));
    QCOMPARE(someones.readAll(), QByteArray("not a socket"));
    QCOMPARE(RunSealer({"--socket", "relative.sock"}).exitCode, 2);
  }

  // A state folder of another user (neither the service's nor root's): its owner could
  // delete or replace the key and the log, so the sealer neither serves nor rotates there.
  void aStateFolderOfAnotherUserIsRefused() {
    if (::geteuid() != 0) QSKIP("only root can give a folder to another user");
    const QString state = Path("someones-state");
    QVERIFY(QDir().mkpath(state));
    QVERIFY(::chmod(state.toLocal8Bit().constData(), 0755) == 0);
    QVERIFY(::chown(state.toLocal8Bit().constData(), 65534, 65534) == 0);
    for (const QStringList& args : {QStringList{"--state", state, "--socket", place_.socket},
                                    QStringList{"--rotate-key", "--state", state}}) {
      const Ran refused = RunSealer(args);
      QCOMPARE(refused.exitCode, 1);
      QVERIFY2(refused.err.contains("принадлежит другому пользователю (uid 65534)"),
               qPrintable(refused.err));
    }
    QVERIFY(!QFile::exists(state + "/seal-key.pem"));
    QVERIFY(!QFile::exists(place_.socket));
  }

  // A new key starts a new epoch: the old key signs the change, the seals after it carry
  // that change, the log records it, and --public-key prints the new key.
  void aRotatedKeyIsAnnouncedByTheOldOne() {
    SealerRig rig(QStringLiteral(ORMIK_SEALER_PATH), place_.state, place_.socket);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    const QByteArray oldKey = rig.Key();
    QCOMPARE(Sealed(Talk(place_.socket, SealLine(kStream, 1, kHash))).size(), 8);  // no change yet
    rig.Stop();
    const Ran rotated = RunSealer({"--rotate-key", "--state", place_.state});
    QCOMPARE(rotated.exitCode, 0);
    const QByteArray newKey =
        RunSealer({"--public-key", "--state", place_.state}).out.trimmed().toLatin1();
    QVERIFY(newKey != oldKey && IsLowerHex(newKey.toStdString(), 64));
    QCOMPARE(rotated.out, QStringLiteral("ключ сменён: прежний %1, новый %2\n")
                              .arg(QString::fromLatin1(oldKey), QString::fromLatin1(newKey)));
    QCOMPARE(ModeOf(place_.state + "/seal-key.pem"), 0600u);
    QVERIFY2(rig.Start(), qPrintable(rig.errText()));
    const QList<QByteArray> seal = Sealed(Talk(place_.socket, SealLine(kStream, 2, kHash)));
    QCOMPARE(seal.size(), 11);
    QCOMPARE(seal[6], newKey);
    QCOMPARE(seal[8], oldKey);
    QVERIFY(OpensslVerifies(dir_.path(), oldKey,
                            "ormik-seal-key/1\n" + oldKey + '\n' + newKey + '\n' + seal[9],
                            seal[10]));
    int lines = 0;
    QCOMPARE(LogProblem(place_.state + "/seals.log", &lines), QString());
    QCOMPARE(lines, 3);  // seal, key change, seal
    QFile log(place_.state + "/seals.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().split('\n').value(1).startsWith("2 key "));
  }
};

QTEST_GUILESS_MAIN(TstSealer)
#include "tst_sealer.moc"
