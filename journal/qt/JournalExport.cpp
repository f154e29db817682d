#include "JournalExport.h"

#include <algorithm>

#include "AlarmEpisodes.h"
#include "BatchNumbers.h"
#include "BatchTexts.h"
#include "CsvText.h"
#include "JournalFormat.h"
#include "JournalKinds.h"
#include "JournalReader.h"
#include "OrderRecords.h"
#include "RecordText.h"

namespace ormik {

namespace {

constexpr std::int64_t kJulianDayOf1970 = 2440588;
constexpr int kFlushBytes = 1 << 16;
constexpr int kProgressEveryRecords = 4096;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The local day the moment falls on where it was recorded, as a Julian day.
std::int64_t LocalDay(const WallTime& at) {
  return RecordedLocalDay(at) + kJulianDayOf1970;
}

// A text that came in an order's file: a spreadsheet shows it and never runs it.
QString Outside(const std::string& text) {
  return InertCsvText(Q(text));
}

QString Number(const JournalRecord& r, const char* key, int decimals) {
  const auto value = r.Number(key);
  return value ? Q(DecimalText(*value, decimals)) : QString();
}

class CsvOut {
 public:
  explicit CsvOut(QIODevice& out) : out_(out) { buffer_.reserve(kFlushBytes * 2); }
  void Bom() { buffer_ += kCsvBom; }
  void Line(const QStringList& fields) {
    AppendCsvLine(buffer_, fields);
    if (buffer_.size() >= kFlushBytes) Flush();
  }
  bool Flush() {
    const bool ok = out_.write(buffer_) == buffer_.size();
    buffer_.clear();
    ok_ = ok_ && ok;
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  QIODevice& out_;
  QByteArray buffer_;
  bool ok_ = true;
};

// Tells `progress` how far the records read have got through [firstSeq, lastSeq].
class ProgressBySeq {
 public:
  ProgressBySeq(const ExportProgress& progress, std::int64_t firstSeq, std::int64_t lastSeq)
      : progress_(progress), first_(firstSeq), last_(lastSeq) {}
  // False when the export is to stop.
  bool At(std::int64_t seq) {
    if (!progress_ || ++count_ % kProgressEveryRecords != 0) return true;
    const double span = static_cast<double>(std::max<std::int64_t>(last_ - first_, 1));
    stopped_ = !progress_(std::clamp(static_cast<double>(seq - first_) / span, 0.0, 1.0));
    return !stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  const ExportProgress& progress_;
  std::int64_t first_;
  std::int64_t last_;
  std::int64_t count_ = 0;
  bool stopped_ = false;
};

// What the export of every kind shares: the reader, the records' span, the days asked for,
// the progress, the CSV and the rows counted.
struct ExportRun {
  JournalReader& reader;
  JournalReader::Range range;
  std::int64_t fromDay = 0;
  std::int64_t toDay = 0;
  ProgressBySeq& told;
  CsvOut& csv;
  int rows = 0;

  // On a local day asked for, where it was recorded.
  bool InDays(const WallTime& at) const {
    const std::int64_t day = LocalDay(at);
    return day >= fromDay && day <= toDay;
  }
};

// Партии, numbered as the batches tab numbers them. False when the journal could not be
// read.
bool ExportBatches(ExportRun& run) {
  run.csv.Line({QStringLiteral("№"), QStringLiteral("№ за сутки"), QStringLiteral("Дата"),
                QStringLiteral("Время"), QStringLiteral("Нетто, кг"),
                QStringLiteral("Сумма до, кг"), QStringLiteral("Сумма после, кг"),
                QStringLiteral("Итог, т"), QStringLiteral("Доза, кг"),
                QStringLiteral("Остаток, кг"), QStringLiteral("Отметка"), QStringLiteral("Заказ"),
                QStringLiteral("Продукт"), QStringLiteral("Лот"), QStringLiteral("№ в заказе"),
                QStringLiteral("Компонент"), QStringLiteral("Вердикт")});
  run.range.kinds = KindsOf(JournalTab::Batches);
  std::optional<DayNumbering> numbering;
  bool countFailed = false;
  const bool read = run.reader.forEach(run.range, [&](const JournalRecord& r) {
    if (!run.told.At(r.seq)) return false;
    // The first batch read counts on from the batches of its day before it, the rest follow
    // one by one.
    if (!numbering) {
      const auto before =
          run.reader.countBefore(kind::kBatch, RecordedDayStartUtcMs(r.at), r.at.utcMs, r.seq);
      if (!before) {
        countFailed = true;
        return false;
      }
      numbering.emplace(static_cast<int>(*before));
    }
    const int numberInDay = numbering->Next(r.at);
    if (!run.InDays(r.at)) return true;
    const int places = KgPlaces(r);
    // Доза and Остаток with the places of the controller's own text.
    const QString dose = Number(r, "dose_kg", ParamPlaces(r, "dose"));
    const QString residual = Number(r, "residual_kg", ParamPlaces(r, "residual"));
    run.csv.Line({QString::number(r.seq), QString::number(numberInDay), Q(DateText(r.at)),
                  Q(TimeOfDayText(r.at)), Number(r, "net_kg", places),
                  Number(r, "sum_before_kg", places), Number(r, "sum_after_kg", places),
                  Number(r, "total_t", 3), dose.isEmpty() ? Q(r.Text("dose")).trimmed() : dose,
                  residual.isEmpty() ? Q(r.Text("residual")).trimmed() : residual,
                  Q(BatchFlagsText(r)), Outside(BatchOrderId(r)), Outside(r.Text("product")),
                  Outside(r.Text("lot")), Q(BatchNumberText(r)),
                  Outside(BatchComponentText(r, std::nullopt)), Q(BatchVerdictCell(r))});
    ++run.rows;
    return true;
  });
  return read && !countFailed;
}

// Аварии, a row an episode. False when the journal could not be read.
bool ExportAlarms(ExportRun& run) {
  run.csv.Line({QStringLiteral("№"), QStringLiteral("Начало: дата"),
                QStringLiteral("Начало: время"), QStringLiteral("Конец: дата"),
                QStringLiteral("Конец: время"), QStringLiteral("Длительность, с"),
                QStringLiteral("Код"), QStringLiteral("Авария"), QStringLiteral("Причина"),
                QStringLiteral("Ответов с аварией"), QStringLiteral("Завершена"),
                QStringLiteral("Состояние")});
  // An episode that begins in the days may end after them.
  run.range.kinds = EpisodeKinds();
  run.range.toMs = INT64_MAX;
  AlarmEpisodePairing pairing;
  const bool read = run.reader.forEach(run.range, [&](const JournalRecord& r) {
    if (!run.told.At(r.seq)) return false;
    pairing.Add(r);
    return true;
  });
  if (!read || run.told.stopped()) return read;
  for (const AlarmEpisode& e : pairing.Finish()) {
    if (!run.InDays(e.begin)) continue;
    const bool ended = e.state == EpisodeState::Ended;
    run.csv.Line({QString::number(ended ? e.endSeq : e.beginSeq), Q(DateText(e.begin)),
                  Q(TimeOfDayText(e.begin)), ended ? Q(DateText(*e.end)) : QString(),
                  ended ? Q(TimeOfDayText(*e.end)) : QString(),
                  ended ? Q(DecimalText(e.durationS, 1)) : QString(), QString::number(e.code),
                  Q(e.text), Q(AlarmCauseText(e.cause)),
                  ended ? QString::number(e.count) : QString(),
                  ended ? Q(EndedByText(e.endedBy)) : QString(), Q(EpisodeStateText(e.state))});
    ++run.rows;
  }
  return true;
}

// Действия (`actionsOnly`) or every record. False when the journal could not be read.
bool ExportRecords(ExportRun& run, bool actionsOnly) {
  run.csv.Line({QStringLiteral("№"), QStringLiteral("Дата"), QStringLiteral("Время"),
                actionsOnly ? QStringLiteral("Действие") : QStringLiteral("Запись"),
                QStringLiteral("Подробности"), QStringLiteral("Кто")});
  if (actionsOnly) run.range.kinds = KindsOf(JournalTab::Actions);
  return run.reader.forEach(run.range, [&](const JournalRecord& r) {
    if (!run.told.At(r.seq)) return false;
    if (!run.InDays(r.at)) return true;
    run.csv.Line({QString::number(r.seq), Q(DateText(r.at)), Q(TimeOfDayText(r.at)),
                  Q(KindTitle(r.kind)), Q(RecordText(r)), Q(WhoText(r))});
    ++run.rows;
    return true;
  });
}

bool ExportKindOf(ExportRun& run, ExportKind kind) {
  switch (kind) {
    case ExportKind::Batches:
      return ExportBatches(run);
    case ExportKind::Alarms:
      return ExportAlarms(run);
    case ExportKind::Actions:
      return ExportRecords(run, true);
    case ExportKind::All:
      break;
  }
  return ExportRecords(run, false);
}

}  // namespace

std::optional<ExportKind> ExportKindFromName(const QString& name) {
  if (name == QLatin1String("batches")) return ExportKind::Batches;
  if (name == QLatin1String("alarms")) return ExportKind::Alarms;
  if (name == QLatin1String("actions")) return ExportKind::Actions;
  if (name == QLatin1String("all")) return ExportKind::All;
  return std::nullopt;
}

ExportResult ExportJournal(const QString& journalPath, const ExportRequest& request, QIODevice& out,
                           const ExportProgress& progress) {
  ExportResult result;
  JournalReader reader(journalPath, "export");
  if (!reader.open()) {
    result.error = reader.error();
    return result;
  }
  // Records carry the offset of where they were made; the query takes a day more on each
  // side and each record is then judged by its own local day.
  JournalReader::Range range;
  range.fromMs = request.from.startOfDay().toMSecsSinceEpoch() - kMsPerDay;
  range.toMs = request.to.addDays(1).startOfDay().toMSecsSinceEpoch() + kMsPerDay;
  const auto firstSeq = reader.firstSeqFrom(range.fromMs);
  const auto lastSeq = reader.lastSeq();
  const auto misstored = reader.misstoredRecords();
  if (!firstSeq || !lastSeq || !misstored) {
    result.error = reader.error();
    return result;
  }
  result.misstored = *misstored;
  ProgressBySeq told(progress, *firstSeq, *lastSeq);
  CsvOut csv(out);
  csv.Bom();
  ExportRun run{reader, range, request.from.toJulianDay(), request.to.toJulianDay(), told, csv};
  const bool read = ExportKindOf(run, request.kind);
  result.rows = run.rows;

  if (!read) {
    result.error = reader.error();
    return result;
  }
  if (told.stopped()) {
    result.error = QStringLiteral("экспорт прерван");
    return result;
  }
  if (!csv.Flush()) {
    result.error = QStringLiteral("не удалось записать CSV: %1").arg(out.errorString());
    return result;
  }
  if (progress) progress(1.0);
  result.ok = true;
  return result;
}

}  // namespace ormik
