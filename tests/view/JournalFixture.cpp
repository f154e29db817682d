/*
 * Builds one shift's records and a weight sample per second in memory, then appends both to a
 * journal. Builder stamps each record from an offset to the shift's start and carries a running
 * sum across batches, so batches must be added in time order while other records need not be. The
 * records are cut, then sorted, and only then walked beside the sample clock, which makes the
 * trend's sum step at its batch. The weight curve and the link's down time repeat the records'
 * offsets as literals, so both must change together.
 */
#include "JournalFixture.h"

#include <QDateTime>
#include <algorithm>
#include <vector>

#include "JournalStore.h"
#include "JournalTime.h"

namespace ormik::test {

namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;

class Builder {
 public:
  explicit Builder(const ShiftFixture& shift) : shift_(shift) {}

  // The offset may be negative, for what happened before the shift. One UTC offset serves every
  // record, so a shift is taken not to cross a clock change.
  WallTime At(std::int64_t fromStartMs) const {
    return {shift_.startMs + fromStartMs, shift_.offsetS};
  }
  void Add(std::int64_t fromStartMs, const char* kind, std::vector<JournalField> fields) {
    JournalRecord r;
    r.at = At(fromStartMs);
    r.kind = kind;
    r.fields = std::move(fields);
    records.push_back(std::move(r));
  }
  // The sum is advanced first and the one before it is got by subtraction: after the 10.00 of
  // 07:50, a batch of 10.02 stores 10.00 before, 20.02 after and 0.02002 t.
  void Batch(std::int64_t fromStartMs, double net, const std::string& dose, double doseKg) {
    sum_ += net;
    Add(fromStartMs, "batch",
        {{"net_kg", net},
         {"sum_before_kg", sum_ - net},
         {"sum_after_kg", sum_},
         {"total_t", sum_ / 1000.0},
         {"dose", dose},
         {"dose_kg", doseKg},
         {"residual", std::string("1.50")},
         {"residual_kg", 1.5},
         {"after_gap", false}});
  }
  // Writes two records, one stamped at each end, so a cut between them leaves only the beginning.
  // The count is one per 500 ms: 4 minutes give 240.0 s and 480.
  void Alarm(std::int64_t beginMs, std::int64_t endMs, int code, const std::string& text,
             const char* cause) {
    Add(beginMs, "alarm_begin",
        {{"code", std::int64_t{code}}, {"text", text}, {"cause", std::string(cause)}});
    Add(endMs, "alarm",
        {{"code", std::int64_t{code}},
         {"text", text},
         {"cause", std::string(cause)},
         {"begin", LocalIsoText(At(beginMs))},
         {"end", LocalIsoText(At(endMs))},
         {"duration_s", static_cast<double>(endMs - beginMs) / 1000.0},
         {"count", std::int64_t{(endMs - beginMs) / 500}},
         {"ended_by", std::string("reply")}});
  }

  std::vector<JournalRecord> records;

 private:
  ShiftFixture shift_;
  double sum_ = 0.0;
};

}  // namespace

ShiftFixture DefaultShift() {
  const QDateTime start(QDate(2026, 12, 15), QTime(8, 0));
  // The offset is the machine's own at that moment, so the fixture's hours hold in any time zone;
  // the last 0 lets the samples run to 20:05.
  return {start.toMSecsSinceEpoch(), start.offsetFromUtc(), 0};
}

bool WriteShiftJournal(const QString& path, const ShiftFixture& shift) {
  Builder b(shift);
  const std::string dose10 = "10.00";
  const std::string dose12 = "12.00";
  b.Batch(-10 * kMinute, 10.0, dose10, 10.0);
  b.Add(-5 * kMinute, "program_start",
        {{"version", std::string("1.0")},
         {"port", std::string("/dev/ttyUSB0")},
         {"journal", path.toStdString()},
         {"user", std::string("operator")},
         {"full_name", std::string("Иванов Пётр Сергеевич")},
         {"host", std::string("weigh-1")}});
  b.Add(5 * kMinute, "command",
        {{"command", std::string("start")},
         {"name", std::string("Пуск")},
         {"total_before", {}},
         {"user", std::string("operator")},
         {"full_name", std::string("Иванов Пётр Сергеевич")}});
  b.Add(5 * kMinute + 300, "dosing_start", {});
  const double nets10[] = {10.02, 9.98, 10.05, 9.97};
  // i = 0 lands at 08:20 and i = 23 at 16:00. Four nets make 40.02 kg, six rounds of them 240.12.
  for (int i = 0; i < 24; ++i) b.Batch(20 * kMinute * (i + 1), nets10[i % 4], dose10, 10.0);
  b.Alarm(2 * kHour, 2 * kHour + 4 * kMinute, 3, "Не открыта ВЫПУСКНАЯ заслонка", "reply");
  b.Add(4 * kHour, "refused",
        {{"what", std::string("zero")},
         {"name", std::string("Обнулить")},
         {"reason", std::string("dosing")},
         {"user", std::string("operator")},
         {"full_name", std::string("Иванов Пётр Сергеевич")}});
  b.Alarm(5 * kHour, 5 * kHour + 90 * kSecond, 3, "Не открыта ВЫПУСКНАЯ заслонка", "reply");
  b.Alarm(6 * kHour, 6 * kHour + 45 * kSecond, 8, "ОШИБКА при ПРИЕМЕ", "timeout");
  b.Add(8 * kHour + 10 * kMinute, "param_write",
        {{"param", std::string("dose")},
         {"name", std::string("Доза")},
         {"before", dose10},
         {"field", std::string("      1200")},
         {"user", std::string("operator")},
         {"full_name", std::string("Иванов Пётр Сергеевич")}});
  const double nets12[] = {12.10, 11.90, 12.06, 12.02};
  for (int i = 0; i < 4; ++i) {
    b.Batch(8 * kHour + 20 * kMinute * (i + 1), nets12[i], dose12, 12.0);
  }
  b.Add(11 * kHour + 50 * kMinute, "command",
        {{"command", std::string("stop")},
         {"name", std::string("Стоп")},
         {"total_before", {}},
         {"user", std::string("petrov")},
         {"full_name", std::string("Петров Олег")}});
  b.Add(11 * kHour + 50 * kMinute + 300, "dosing_stop",
        {{"batches", std::int64_t{28}}, {"dosed_kg", 288.2}});
  b.Alarm(11 * kHour + 59 * kMinute, 12 * kHour + 1 * kMinute, 8, "ОШИБКА при ПРИЕМЕ", "timeout");
  b.Batch(12 * kHour + 10 * kMinute, 10.0, dose10, 10.0);
  if (shift.standingAlarmFromMs != 0) {
    // The field holds an absolute time while Add takes an offset. No ending record follows, which
    // is what leaves the alarm standing.
    b.Add(shift.standingAlarmFromMs - shift.startMs, "alarm_begin",
          {{"code", std::int64_t{3}},
           {"text", std::string("Не открыта ВЫПУСКНАЯ заслонка")},
           {"cause", std::string("reply")}});
  }
  if (shift.cutAtMs != 0) {
    b.records.erase(
        std::remove_if(b.records.begin(), b.records.end(),
                       [&](const JournalRecord& r) { return r.at.utcMs >= shift.cutAtMs; }),
        b.records.end());
  }
  // Stable, so that records of one time keep the order they were added in: at 10:00 the batch
  // stays ahead of alarm 3's beginning.
  std::stable_sort(
      b.records.begin(), b.records.end(),
      [](const JournalRecord& x, const JournalRecord& y) { return x.at.utcMs < y.at.utcMs; });

  // The weight: a 20-minute cycle while dosing (fill for 80 s, settle 20 s, empty 20 s,
  // then stand empty), the sum stepping at each batch, the link down in alarm 8.
  std::vector<TrendSample> samples;
  std::int64_t samplesEnd =
      shift.samplesToMs != 0 ? shift.samplesToMs : shift.startMs + 12 * kHour + 5 * kMinute;
  if (shift.cutAtMs != 0) samplesEnd = std::min(samplesEnd, shift.cutAtMs);
  if (shift.standingAlarmFromMs != 0) samplesEnd = std::min(samplesEnd, shift.standingAlarmFromMs);
  double sum = 0.0;
  std::size_t nextRecord = 0;
  for (std::int64_t t = shift.startMs - 5 * kMinute; t < samplesEnd; t += kSecond) {
    const std::int64_t rel = t - shift.startMs;
    // Each record is passed once, which needs them sorted. The first second, 07:55, already takes
    // in the batch of 07:50, so the sum starts at 10.00.
    for (; nextRecord < b.records.size() && b.records[nextRecord].at.utcMs <= t; ++nextRecord) {
      if (b.records[nextRecord].kind == "batch") {
        sum = std::get<double>(*b.records[nextRecord].Find("sum_after_kg"));
      }
    }
    TrendSample s;
    s.utcMs = t;
    s.sum = sum;
    s.hasSum = true;
    const bool dosing = rel >= 5 * kMinute && rel < 11 * kHour + 50 * kMinute;
    s.dosing = dosing;
    const bool linkDown = (rel >= 6 * kHour && rel < 6 * kHour + 45 * kSecond) ||
                          (rel >= 11 * kHour + 59 * kMinute && rel < 12 * kHour + kMinute);
    if (linkDown) {
      s.linkUp = false;
      s.hasWeight = false;
      samples.push_back(s);
      continue;
    }
    const double dose = rel < 8 * kHour + 10 * kMinute ? 10.0 : 12.0;
    // Each cycle ends with its batch at the next multiple of 20 minutes.
    const std::int64_t phase = (rel % (20 * kMinute)) - (20 * kMinute - 120 * kSecond);
    double w = 0.0;
    if (dosing && phase >= 0) {
      if (phase < 80 * kSecond) {
        w = dose * static_cast<double>(phase) / (80.0 * kSecond);
      } else if (phase < 100 * kSecond) {
        w = dose;
      } else {
        w = dose * static_cast<double>(120 * kSecond - phase) / (20.0 * kSecond);
      }
    }
    // Taken from the time, not from chance, so the same shift gives the same curve: steps of 0.004
    // from -0.012 to 0.012.
    const double jitter = static_cast<double>((t / kSecond) % 7 - 3) * 0.004;
    s.min = w - 0.01 + jitter;
    s.max = w + 0.01 + jitter;
    s.last = w + jitter;
    samples.push_back(s);
  }

  JournalStore store(path, QStringLiteral("fixture"));
  if (!store.Open().ok) return false;
  JournalFault fault;
  bool ok = store.Append(b.records, fault);
  // Samples are skipped when the records failed, but the store is closed either way.
  ok = ok && store.AppendSamples(samples, 0, fault);
  store.Close();
  return ok;
}

}  // namespace ormik::test
