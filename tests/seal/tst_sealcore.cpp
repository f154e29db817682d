// Sealing's pure core: the wire protocol as tables of lines, when the console asks for a
// seal (simulated time), the seal record, and the seals' walk over stored records with
// real Ed25519 keys.
#include <QTest>

#include "JournalJson.h"
#include "JournalKinds.h"
#include "RecordText.h"
#include "SealCheck.h"
#include "SealKeys.h"
#include "SealLogText.h"
#include "SealRecord.h"
#include "SealSchedule.h"

using namespace ormik;

namespace {

const std::string kStream = "0123456789abcdef0123456789abcdef";
const std::string kOtherStream = "fedcba9876543210fedcba9876543210";

std::string Hash(int n) {
  std::string hash = Sha256Hex(std::to_string(n));
  return hash;
}

// A seal of record `seq` (hash Hash(seq)) by `key`.
SealGrant Grant(const SealSigningKey& key, std::int64_t seq, const std::string& stream = kStream) {
  SealGrant grant{stream,
                  seq,
                  Hash(static_cast<int>(seq)),
                  1765774805100 + seq,
                  1000,
                  seq,
                  key.PublicHex(),
                  {},
                  std::nullopt};
  grant.signature = key.Sign(SealBytes(grant));
  return grant;
}

// Stored rows as the chain's walk hands them over: a batch is record n with hash Hash(n).
struct Rows {
  std::vector<std::pair<std::string, std::string>> kindAndFields;
  std::vector<std::string> hashes;
  void Batch() {
    kindAndFields.push_back({kind::kBatch, "{\"net_kg\":1.5}"});
    hashes.push_back(Hash(static_cast<int>(hashes.size() + 1)));
  }
  void Seal(const SealGrant& grant, bool withChange = true) {
    kindAndFields.push_back({kind::kSeal, FieldsToJson(SealRecord(grant, {}, withChange).fields)});
    hashes.push_back(Hash(static_cast<int>(hashes.size() + 1)));
  }
  std::int64_t next() const { return static_cast<std::int64_t>(hashes.size()) + 1; }
  SealVerdict Walk(std::vector<std::string> keys) const {
    SealWalk walk(std::move(keys), SealSignatureValid);
    walk.Begin(kStream);
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      ChainRow row;
      row.seq = static_cast<std::int64_t>(i) + 1;
      row.utcOffsetS = 10800;
      row.kind = kindAndFields[i].first;
      row.fields = kindAndFields[i].second;
      row.hash = hashes[i];
      if (!walk.Row(row)) break;
    }
    return walk.verdict();
  }
};

}  // namespace

class TstSealCore : public QObject {
  Q_OBJECT

  std::optional<SealSigningKey> key_ = SealSigningKey::Generate();
  std::optional<SealSigningKey> nextKey_ = SealSigningKey::Generate();

 private slots:
  void initTestCase() { QVERIFY(key_ && nextKey_); }

  // Lines in, requests out: only a well-formed line of this version is a request.
  void requestLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("read");  // "seal S", "key", "none", "version"
    const QByteArray hash(64, 'b');
    const QByteArray stream = QByteArray::fromStdString(kStream);
    QTest::newRow("seal") << "ORMIK-SEAL/1 SEAL " + stream + " 12 " + hash << "seal 12";
    QTest::newRow("key") << QByteArray("ORMIK-SEAL/1 KEY") << "key";
    QTest::newRow("other version") << "ORMIK-SEAL/7 SEAL " + stream + " 12 " + hash << "version";
    QTest::newRow("no version") << "SEAL " + stream + " 12 " + hash << "none";
    QTest::newRow("two spaces") << "ORMIK-SEAL/1 SEAL  " + stream + " 12 " + hash << "none";
    QTest::newRow("space at the end") << QByteArray("ORMIK-SEAL/1 KEY ") << "none";
    QTest::newRow("leading zero") << "ORMIK-SEAL/1 SEAL " + stream + " 012 " + hash << "none";
    QTest::newRow("sign") << "ORMIK-SEAL/1 SEAL " + stream + " +12 " + hash << "none";
    QTest::newRow("seq 0") << "ORMIK-SEAL/1 SEAL " + stream + " 0 " + hash << "none";
    QTest::newRow("short stream") << "ORMIK-SEAL/1 SEAL " + stream.left(31) + " 12 " + hash
                                  << "none";
    QTest::newRow("upper hex") << "ORMIK-SEAL/1 SEAL " + stream.toUpper() + " 12 " + hash << "none";
    QTest::newRow("extra field") << "ORMIK-SEAL/1 SEAL " + stream + " 12 " + hash + " x"
                                 << "none";
    QTest::newRow("many fields") << QByteArray("ORMIK-SEAL/1") + QByteArray(" a").repeated(40)
                                 << "none";
    QTest::newRow("empty") << QByteArray() << "none";
  }
  void requestLines() {
    QFETCH(QByteArray, line);
    QFETCH(QString, read);
    bool otherVersion = false;
    const auto request = ParseSealRequest(line.toStdString(), &otherVersion);
    QString got = otherVersion ? "version" : "none";
    if (request && std::holds_alternative<KeyAsk>(*request)) got = "key";
    if (request && std::holds_alternative<SealAsk>(*request)) {
      got = "seal " + QString::number(std::get<SealAsk>(*request).seq);
      // What is read is what is written back.
      QCOMPARE(QByteArray::fromStdString(SealRequestLine(*request)), line + '\n');
    }
    QCOMPARE(got, read);
  }

  // A grant goes out and comes back field for field, with and without a key change; a
  // reply cut short or with a field too long is none.
  void replyLines() {
    SealGrant grant = Grant(*key_, 77);
    for (const bool change : {false, true}) {
      if (change) grant.keyChange = SealKeyChange{nextKey_->PublicHex(), 5, std::string(128, 'c')};
      std::string line = SealReplyLine(grant);
      QCOMPARE(line.back(), '\n');
      line.pop_back();
      QVERIFY(line.size() < kMaxSealReply);
      const auto read = ParseSealReply(line);
      QVERIFY(read && std::holds_alternative<SealGrant>(*read));
      QCOMPARE(SealReplyLine(*read), SealReplyLine(grant));
      QVERIFY(!ParseSealReply(line.substr(0, line.size() - 1)));
      QVERIFY(!ParseSealReply(line + "0"));
    }
    QVERIFY(std::holds_alternative<SealRefusal>(*ParseSealReply("ORMIK-SEAL/1 ERROR busy")));
    QVERIFY(!ParseSealReply("ORMIK-SEAL/1 ERROR Busy!"));
    QVERIFY(!ParseSealReply("ORMIK-SEAL/1 KEY " + std::string(63, 'a')));
  }

  // The record keeps what was signed: read back, it is the same seal, and its text says
  // what it covers; a field changed or missing makes it no seal.
  void aSealRecordHoldsTheSeal() {
    SealGrant grant = Grant(*key_, 9);
    grant.keyChange = SealKeyChange{nextKey_->PublicHex(), 5, std::string(128, 'c')};
    JournalRecord record = SealRecord(grant, {1765774805100, 10800}, true);
    JournalRecord stored;
    stored.kind = record.kind;
    QVERIFY(FieldsFromJson(FieldsToJson(record.fields), stored.fields));
    const auto read = SealOfRecord(stored);
    QVERIFY(read);
    QCOMPARE(SealReplyLine(*read), SealReplyLine(grant));
    QCOMPARE(QString::fromStdString(RecordText(stored)),
             QStringLiteral("Опечатано службой печати: записи по № 9 (ключ %1…, сменил ключ %2…)")
                 .arg(QString::fromStdString(grant.key.substr(0, 16)),
                      QString::fromStdString(nextKey_->PublicHex().substr(0, 16))));
    QVERIFY(!SealRecord(grant, {}, false).Find("previous_key"));
    stored.Set("sealed_seq", std::string("9"));  // text, not a number
    QVERIFY(!SealOfRecord(stored));
  }

  // After a batch at once, other records once the oldest is a minute old; the first commit
  // in a file at once; a failure waits for the next try and says since when records wait;
  // seals themselves ask for nothing; a move to another file starts afresh.
  void theScheduleAsksWhenSealsAreDue() {
    SealSchedule schedule({60000, 5000});
    const auto commit = [&](std::int64_t seq, std::int64_t records, bool batch, std::int64_t at,
                            const std::string& stream = kStream) {
      schedule.Committed({{stream, seq, Hash(static_cast<int>(seq))}, records, batch, {at, 0}}, at);
    };
    commit(1, 1, false, 1000);  // the file's first commit
    QCOMPARE(schedule.Due(1000)->seq, 1);
    commit(2, 0, false, 1010);  // the seal
    schedule.Sealed(kStream);
    QVERIFY(!schedule.Due(1020));
    commit(3, 1, false, 2000);  // a link record
    QVERIFY(!schedule.Due(61999));
    QCOMPARE(*schedule.NextDueMs(), 62000);
    commit(4, 1, false, 30000);
    QCOMPARE(schedule.Due(62000)->seq, 4);  // the head covers both
    QVERIFY(!schedule.Due(62000));          // one at a time
    schedule.Failed(kStream, 62000);
    QCOMPARE(schedule.unsealedSince()->utcMs, 2000);  // the oldest waiting
    QVERIFY(!schedule.Due(66999));
    QCOMPARE(schedule.Due(67000)->seq, 4);  // tried again
    commit(5, 1, true, 67100);              // a batch meanwhile
    schedule.Failed(kStream, 67200);
    QCOMPARE(schedule.unsealedSince()->utcMs, 2000);
    QVERIFY(!schedule.Due(72199));
    QCOMPARE(schedule.Due(72200)->seq, 5);
    schedule.Sealed(kStream);
    QVERIFY(!schedule.unsealedSince());
    QVERIFY(!schedule.NextDueMs());
    commit(7, 1, true, 80000);
    QCOMPARE(schedule.Due(80000)->seq, 7);
    // A move to another file: the old one's result is moot, the new file's first commit due.
    commit(3, 2, false, 80100, kOtherStream);
    schedule.Failed(kStream, 80200);
    QVERIFY(!schedule.unsealedSince());
    QCOMPARE(schedule.Due(80200)->stream, kOtherStream);
    schedule.Sealed(kOtherStream);
    // A clock set back an hour stretches no wait.
    commit(5, 1, false, 90000, kOtherStream);
    QVERIFY(!schedule.Due(90000 - 3600000));
    QCOMPARE(*schedule.NextDueMs(), 90000 - 3600000 + 60000);
  }

  // Seals by the auditor's key over the stored hashes hold; records after the last seal
  // are counted, not failed.
  void sealsByTheKeyHold() {
    Rows rows;
    rows.Batch();
    rows.Batch();
    rows.Seal(Grant(*key_, 2));
    rows.Batch();
    rows.Seal(Grant(*key_, 4));
    rows.Batch();
    rows.Batch();
    const SealVerdict verdict = rows.Walk({key_->PublicHex()});
    QVERIFY2(verdict.intact, verdict.problem.c_str());
    QCOMPARE(verdict.seals, 2);
    QCOMPARE(verdict.lastSealSeq, 5);
    QCOMPARE(verdict.lastSealedSeq, 4);
    QCOMPARE(verdict.unsealed, 2);
  }

  // Each way a seal can fail, with the words the check says.
  void aSealThatDoesNotHoldIsFound_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("problem");
    const QString key = QString::fromStdString(key_->PublicHex().substr(0, 16));
    const QString next = QString::fromStdString(nextKey_->PublicHex().substr(0, 16));
    QTest::newRow("record changed, chain recomputed")
        << 0 << "запись №2 изменена после записи: печать №3 не сходится";
    QTest::newRow("another key")
        << 1
        << "печать №3 подписана ключом " + next +
               "…, которого нет среди данных ключей (--key) и который они не объявляли";
    QTest::newRow("signature changed")
        << 2 << "печать №3 подделана: подпись не сходится с ключом " + key + "…";
    QTest::newRow("another journal's seal")
        << 3
        << "печать №3 — от журнала другого потока (" + QString::fromStdString(kOtherStream) + ")";
    QTest::newRow("names a later record") << 4 << "печать №3 называет запись №3, не раньше себя";
    QTest::newRow("fields broken")
        << 5 << "печать №3 повреждена: её поля не те, что даёт служба печати";
    QTest::newRow("key change not by the old key")
        << 6 << "печать №3: смена ключа на " + next + "… не подписана ключом " + key + "…";
  }
  void aSealThatDoesNotHoldIsFound() {
    QFETCH(int, fault);
    QFETCH(QString, problem);
    Rows rows;
    rows.Batch();
    rows.Batch();
    SealGrant grant =
        Grant(fault == 1 || fault == 6 ? *nextKey_ : *key_, 2, fault == 3 ? kOtherStream : kStream);
    if (fault == 2) grant.signature[0] = grant.signature[0] == '0' ? '1' : '0';
    if (fault == 4) {
      grant.seq = 3;
      grant.signature = key_->Sign(SealBytes(grant));
    }
    if (fault == 6) {
      // Announced, but the change is signed by the new key itself.
      grant.keyChange = SealKeyChange{
          key_->PublicHex(), 9,
          nextKey_->Sign(KeyChangeBytes(key_->PublicHex(), nextKey_->PublicHex(), 9))};
    }
    rows.Seal(grant);
    if (fault == 0) rows.hashes[1] = Hash(222);  // the edit, the chain made whole again
    if (fault == 5) rows.kindAndFields[2].second = "{\"stream\":\"x\"}";
    rows.Batch();
    const SealVerdict verdict = rows.Walk({key_->PublicHex()});
    QVERIFY(!verdict.intact);
    QCOMPARE(QString::fromStdString(verdict.problem), problem);
  }

  // A new key's epoch, announced in a seal by the old key, is taken from that seal on; an
  // auditor holding both keys needs no announcement.
  void aKeyAnnouncedByTheOldKeyIsTaken() {
    Rows rows;
    rows.Batch();
    rows.Seal(Grant(*key_, 1));
    rows.Batch();
    SealGrant next = Grant(*nextKey_, 3);
    next.keyChange =
        SealKeyChange{key_->PublicHex(), 9,
                      key_->Sign(KeyChangeBytes(key_->PublicHex(), nextKey_->PublicHex(), 9))};
    rows.Seal(next);
    rows.Batch();
    rows.Seal(Grant(*nextKey_, 5));  // later seals carry no announcement
    SealVerdict verdict = rows.Walk({key_->PublicHex()});
    QVERIFY2(verdict.intact, verdict.problem.c_str());
    QCOMPARE(verdict.seals, 3);
    QCOMPARE(verdict.announcedKeys, std::vector<std::string>{nextKey_->PublicHex()});
    verdict = rows.Walk({nextKey_->PublicHex()});  // the old epoch unknown to this auditor
    QVERIFY(!verdict.intact);
    QVERIFY(verdict.problem.find("печать №2 подписана ключом") == 0);
    rows.kindAndFields[3].second = FieldsToJson(SealRecord(Grant(*nextKey_, 3), {}, false).fields);
    QVERIFY(rows.Walk({key_->PublicHex(), nextKey_->PublicHex()}).intact);
  }

  // The sealer's log read back: the lines chained and numbered in turn, the key changes
  // passed over, one stream's seals kept in the order of their records; a line changed,
  // taken out or of a kind unknown breaks it there.
  void theSealersLogIsReadAndChecked() {
    std::vector<std::string> lines;
    std::string previous(64, '0');
    const auto add = [&](const std::string& body) {
      previous = Sha256Hex(previous + '\n' + body);
      lines.push_back(body + ' ' + previous);
    };
    add(SealLogSealBody(1, Grant(*key_, 9)));
    add(SealLogSealBody(2, Grant(*key_, 4, kOtherStream)));
    add(SealLogKeyBody(3, SealKeyChange{key_->PublicHex(), 7, std::string(128, 'd')},
                       nextKey_->PublicHex()));
    add(SealLogSealBody(4, Grant(*nextKey_, 5)));
    const auto read = [&](const std::vector<std::string>& log) {
      SealLogReader reader(kStream, Sha256Hex);
      for (const std::string& line : log) {
        if (!reader.Line(line)) break;
      }
      return reader;
    };
    SealLogReader whole = read(lines);
    QCOMPARE(whole.problem(), std::string());
    const std::vector<LoggedSeal> seals = whole.TakeSeals();
    QCOMPARE(seals.size(), std::size_t{2});
    QCOMPARE(seals[0].seq, 5);
    QCOMPARE(seals[0].no, 4);
    QCOMPARE(seals[1].hash, Hash(9));
    std::vector<std::string> changed = lines;
    changed[1][changed[1].find(" 4 ")] = '\t';
    QCOMPARE(read(changed).problem(),
             std::string("журнал службы печати нарушен: строка 2 изменена или вставлена (её хеш не "
                         "сходится с цепочкой)"));
    std::vector<std::string> removed = lines;
    removed.erase(removed.begin() + 1);
    QVERIFY(read(removed).problem().find("строка 2 изменена") != std::string::npos);
  }

  // Keys as auditors keep them: the hex lines --public-key prints (with notes), or PEM.
  void publicKeysAreReadFromTheirFile() {
    std::string error;
    const std::string a = key_->PublicHex();
    const std::string b = nextKey_->PublicHex();
    auto keys =
        ReadSealPublicKeys("# plant 3\n" + a + "  since 2026-01-01\n\n" + b + "\r\n", error);
    QVERIFY(keys);
    QCOMPARE(*keys, (std::vector<std::string>{a, b}));
    QVERIFY(!ReadSealPublicKeys(a.substr(1) + "\n", error));
    QVERIFY(error.find("строка 1") == 0);
    QVERIFY(!ReadSealPublicKeys("# nothing\n", error));
    const std::string pem =
        "-----BEGIN PUBLIC KEY-----\n" +
        QByteArray::fromHex(QByteArray("302a300506032b6570032100") + QByteArray::fromStdString(a))
            .toBase64()
            .toStdString() +
        "\n-----END PUBLIC KEY-----\n";
    keys = ReadSealPublicKeys(pem, error);
    QVERIFY(keys);
    QCOMPARE(*keys, std::vector<std::string>{a});
  }
};

QTEST_APPLESS_MAIN(TstSealCore)
#include "tst_sealcore.moc"
