/*
 * Turns the journal's state and faults into the Russian lines shown to the operator.
 * JournalStateText picks the sentence by state and, for the two states where records wait, has
 * Reason word the fault inside it. The other two functions build separate notices. Nothing is
 * stored or read from disk here.
 */
#include "JournalStateText.h"

#include <QDir>
#include <QFileInfo>

namespace ormik {

namespace {

// Returns a fragment without a closing stop, since the caller goes on with a comma and the waiting
// count.
QString Reason(const JournalFault& fault, const QString& path) {
  const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
  switch (fault.problem) {
    case JournalProblem::DiskFull:
      return QStringLiteral("диск заполнен");
    case JournalProblem::ReadOnly:
      return QStringLiteral("нет прав на запись в %1").arg(folder);
    case JournalProblem::NoFolder:
      return QStringLiteral("нельзя создать папку %1").arg(folder);
    case JournalProblem::FileGone:
      return QStringLiteral("файл журнала пропал");
    case JournalProblem::NewerVersion:
      return QStringLiteral("файл записан более новой версией программы");
    case JournalProblem::Busy:
      return QStringLiteral("его ведёт другая консоль");
    case JournalProblem::NoAccess:
      // Here the detail is a file path, which may differ from `path` when that is a symbolic link.
      return QStringLiteral("нет прав на запись в файл %1 (он другого пользователя)")
          .arg(QDir::toNativeSeparators(fault.detail));
    case JournalProblem::Refused:
      return fault.detail;
    case JournalProblem::None:
    case JournalProblem::Other:
      break;
  }
  // With no detail there is nothing to put in the brackets, so a general phrase stands in.
  return fault.detail.isEmpty() ? QStringLiteral("ошибка записи")
                                : QStringLiteral("ошибка (%1)").arg(fault.detail);
}

}  // namespace

QString JournalStateText(JournalState state, const JournalFault& fault, const QString& path,
                         std::size_t waiting) {
  const QString file = QDir::toNativeSeparators(path);
  const QString wait = QStringLiteral("записи ждут в памяти (%1)").arg(waiting);
  switch (state) {
    case JournalState::Ok:
      return QStringLiteral("Журнал: %1").arg(file);
    // One arg call fills all three places in a single pass, so a "%1" within a path stays literal.
    case JournalState::CannotOpen:
      return QStringLiteral("Журнал: не открывается %1: %2, %3")
          .arg(file, Reason(fault, path), wait);
    case JournalState::CannotWrite:
      return QStringLiteral("Журнал: %1, %2").arg(Reason(fault, path), wait);
    case JournalState::Busy:
      return QStringLiteral("Журнал %1 уже ведёт другая консоль: эта работает без журнала")
          .arg(file);
    case JournalState::Off:
      break;
  }
  return QStringLiteral("Журнал не ведётся");
}

// `reason` must be a predicate that follows the file name, such as "не прошёл проверку
// целостности".
QString JournalSetAsideText(const QString& path, const QString& reason, const QString& aside) {
  return QStringLiteral("Журнал %1 %2; он перенесён в %3, начат новый журнал")
      .arg(QDir::toNativeSeparators(path), reason, QDir::toNativeSeparators(aside));
}

// The count comes after a colon, so the wording fits 1, 2 or 5 alike; zero is not special-cased.
QString MisstoredRecordsText(std::int64_t count) {
  return QStringLiteral(
             "В журнале записей, изменённых вне программы (тип значения не тот, что пишет "
             "программа), и потому не показанных в списках, выгрузке и отчёте: %1. Проверьте "
             "журнал: ormik-console --verify-journal")
      .arg(count);
}

}  // namespace ormik
