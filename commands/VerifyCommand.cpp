/*
 * Checks the journal's hash chain and, when keys are given, the seals in it, then prints one
 * verdict. The keys are read first because the seal walk is built on them; the sealer's log, if
 * named, must be loaded into that walk before the chain check runs. The check then passes over the
 * journal with the walk attached, and a last comparison with the log can still turn an intact
 * result into a broken one. Success goes to standard output, each failure to standard error.
 */
#include "VerifyCommand.h"

#include <QFile>
#include <cstdio>

#include "JournalChainCheck.h"
#include "JournalFormat.h"
#include "JournalPath.h"
#include "JournalReader.h"
#include "SealCheck.h"
#include "SealKeys.h"
#include "SealLogText.h"
#include "SealProtocol.h"

namespace ormik {

namespace {

// A key file larger than this holds no list of keys.
constexpr qint64 kMaxKeyFile = 64 * 1024;
// A line of the sealer's log is under 500 bytes.
constexpr qint64 kMaxLogLine = 1024;

// The keys --key names: each the hex key itself or a file of keys. Nothing, with the
// reason, when one cannot be read.
std::optional<std::vector<std::string>> SealKeys(const std::vector<std::string>& given,
                                                 QString& error) {
  // Keys from all arguments gather in one list, in the order given. The first argument that cannot
  // be used ends the reading, so a caller never gets a partial list. No arguments give an empty
  // list, which is not an error and means that seals are not checked.
  std::vector<std::string> keys;
  for (const std::string& each : given) {
    std::string reason;
    const QString lower = QString::fromStdString(each).toLower();
    // Tried before the file system, so 64 hex digits are taken as a key even if a file has that
    // name. Lowering the case first lets a key typed in capitals pass; the file name below keeps
    // its own case.
    if (IsLowerHex(lower.toStdString(), 64)) {
      keys.push_back(lower.toStdString());
      continue;
    }
    QFile file(QString::fromStdString(each));
    if (!file.open(QIODevice::ReadOnly)) {
      error = QStringLiteral(
                  "--key: «%1» — не открытый ключ (64 шестнадцатеричные цифры) и не "
                  "файл, который можно прочесть: %2")
                  .arg(QString::fromStdString(each), file.errorString());
      return std::nullopt;
    }
    // One byte past the limit tells a file that is too large from one that just fits: a file of
    // 70000 bytes gives 65537, over 65536, and is refused without being read whole.
    const QByteArray text = file.read(kMaxKeyFile + 1);
    const auto read =
        text.size() > kMaxKeyFile
            ? std::nullopt
            : ReadSealPublicKeys(
                  std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                  reason);
    if (!read) {
      error = QStringLiteral("--key: в файле %1 %2")
                  .arg(QString::fromStdString(each),
                       text.size() > kMaxKeyFile ? QStringLiteral("не ключи: он слишком велик")
                                                 : QString::fromStdString(reason));
      return std::nullopt;
    }
    keys.insert(keys.end(), read->begin(), read->end());
  }
  return keys;
}

// Reads the sealer's log, keeping the seals it gave the journal of `stream`. False, with the
// reason, when it cannot be read or does not hold.
bool ReadSealLog(const QString& path, const std::string& stream, SealWalk& seals, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error =
        QStringLiteral("журнал службы печати %1 не открывается: %2").arg(path, file.errorString());
    return false;
  }
  SealLogReader reader(stream, Sha256Hex);
  while (!file.atEnd()) {
    // The extra byte leaves room for the newline: a line of 1024 bytes arrives as 1025 and is
    // chopped back to 1024, while 1025 bytes with no newline at the end are over the limit.
    QByteArray line = file.readLine(kMaxLogLine + 1);
    if (line.endsWith('\n')) line.chop(1);
    if (line.size() > kMaxLogLine) line.clear();  // no line of the log is that long
    if (!reader.Line(std::string_view(line.constData(), static_cast<std::size_t>(line.size())))) {
      error = QString::fromStdString(reader.problem());
      return false;
    }
  }
  // Handed over only after the whole log has been accepted, so a log that fails halfway leaves the
  // walk without expectations.
  seals.ExpectLogged(reader.TakeSeals());
  return true;
}

// Text added below the chain's verdict, so it is meant for a walk that has already finished.
// Having no seals is stated outright, while announced keys, unsealed records and matched log seals
// get a line only when there are some.
QString SealSummary(const SealWalk& walk) {
  const SealVerdict& seals = walk.verdict();
  QString text;
  if (seals.seals == 0) {
    text = QStringLiteral("\nпечатей нет");
  } else {
    text = QStringLiteral(
               "\nпечати сходятся: %1, последняя — запись №%2 от %3, опечатаны записи по №%4")
               .arg(seals.seals)
               .arg(seals.lastSealSeq)
               .arg(QString::fromStdString(
                   DateTimeText(WallTime{seals.lastSealUtcMs, seals.lastSealOffsetS})))
               .arg(seals.lastSealedSeq);
  }
  for (const std::string& key : seals.announcedKeys) {
    text +=
        QStringLiteral("\nновый ключ %1 объявлен прежним ключом").arg(QString::fromStdString(key));
  }
  if (seals.unsealed > 0) text += QStringLiteral("\nне опечатаны: %1 записей").arg(seals.unsealed);
  if (walk.loggedSeals() > 0) {
    text += QStringLiteral("\nпечати этого журнала в журнале службы печати сходятся: %1")
                .arg(walk.loggedSeals());
  }
  return text;
}

}  // namespace

int RunVerify(const ConsoleOptions& options, const VerifyOptions& verifyOptions) {
  const QString journal = options.journalPath.empty()
                              ? DefaultJournalPath(QString::fromStdString(options.port))
                              : QString::fromStdString(options.journalPath);
  std::optional<ChainAnchor> anchor;
  if (!verifyOptions.head.empty()) {
    ChainAnchor parsed;
    if (ParseChainAnchor(verifyOptions.head, parsed)) anchor = parsed;
  }
  QString keyError;
  const auto keys = SealKeys(verifyOptions.keys, keyError);
  if (!keys) {
    std::fprintf(stderr, "ormik-console: %s\n", keyError.toLocal8Bit().constData());
    // Status 2 sets keys that cannot be used apart from status 1, which is returned for the log,
    // the chain and the journal.
    return 2;
  }
  SealWalk seals(*keys, SealSignatureValid);
  if (!verifyOptions.sealLog.empty()) {
    QString logError;
    // The stream id picks this journal's seals out of the log. The temporary reader is gone at the
    // end of this statement, before the chain check starts.
    const std::string stream = JournalReader(journal, "verify-stream").streamId().value_or("");
    if (!ReadSealLog(QString::fromStdString(verifyOptions.sealLog), stream, seals, logError)) {
      std::fprintf(stderr, "ormik-console: %s\n", logError.toLocal8Bit().constData());
      return 1;
    }
  }
  // Without keys the walk is not attached, so the check covers the chain and the anchor alone.
  ChainCheck check = CheckJournalChain(journal, anchor, keys->empty() ? nullptr : &seals);
  if (check.outcome == ChainCheck::Outcome::Intact) {
    // Seals the sealer's log has for records the journal no longer holds.
    if (const std::string beyond = seals.LoggedBeyond(check.verdict.lastSeq); !beyond.empty()) {
      check.outcome = ChainCheck::Outcome::Broken;
      check.text = QString::fromStdString(beyond);
    }
  }
  if (check.outcome == ChainCheck::Outcome::Intact) {
    const QString text = keys->empty() ? check.text : check.text + SealSummary(seals);
    std::printf("%s\n", text.toLocal8Bit().constData());
    return 0;
  }
  // Only a broken chain gets the prefix; other outcomes print their own text, since they do not
  // say that the chain was found broken.
  const QString text = check.outcome == ChainCheck::Outcome::Broken
                           ? QStringLiteral("цепочка нарушена: %1").arg(check.text)
                           : check.text;
  std::fprintf(stderr, "ormik-console: %s\n", text.toLocal8Bit().constData());
  return 1;
}

}  // namespace ormik
