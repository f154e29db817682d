// A plant's year for the plant report's benchmark: `--scales` consoles' journals of
// `--records` records in all over `--days` days from `--start`, each a chained journal of its
// own as a console writes it (program starts and stops, commands, dosing, batches for
// orders of five products with their verdicts and some outside orders, a few batches after
// a gap, alarm episodes and their acknowledgements), written to standard output as
// PostgreSQL's COPY text of ormik.records, and its ormik.scales rows to --scales-out.
//
//   ormik_plant_report_data --scales 20 --records 2000000 --days 365 --start-ms MS
//                           --scales-out FILE | psql -c "\copy ormik.records FROM STDIN"
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ChainHash.h"
#include "JournalChain.h"
#include "JournalJson.h"
#include "JournalTime.h"
#include "JsonbText.h"

using namespace ormik;

namespace {

// Offset from UTC in seconds, 10 800, written with every record and hashed into its chain.
constexpr std::int32_t kMoscow = 3 * 3600;
const char* const kProducts[] = {"Цемент М500", "Смесь М200", "Песок строительный", "Щебень 5-20",
                                 "Известь"};
const char* const kAlarmTexts[] = {"Не закрыта ВЫПУСКНАЯ заслонка.", "Не закрыта ВПУСКНАЯ заслонка",
                                   "Не открыта ВЫПУСКНАЯ заслонка", "ОШИБКА при ПРИЕМЕ"};
// Pairs by index with kAlarmTexts. main draws the index as random() % 4, so both arrays must keep
// four entries or that number must change with them.
const int kAlarmCodes[] = {1, 2, 3, 8};

// COPY's text form: a backslash, a tab and line ends escaped.
void AppendCopyText(std::string& out, const std::string& text) {
  // The backslash matters most, because JSON text has its own: the two characters \n inside a JSON
  // string go out as \\n, and COPY reads them back as \n. Going byte by byte is fine for the
  // Cyrillic text, as UTF-8 never uses these ASCII codes inside a longer character.
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

// One scale's chain and the state it needs between records. stream, scale and host must be set
// before the first Write, and seq and previous then change in Write alone. bytes and line are
// members so that their memory is reused over millions of records.
struct Journal {
  std::string stream;
  std::string scale;
  std::string host;
  std::int64_t seq = 0;
  std::string previous = ChainGenesis();
  std::string bytes;
  std::string line;

  // Adds one record to the chain and prints it as a COPY row of ten columns, whose order must
  // match the table's. Records are numbered in call order, whatever their times.
  void Write(std::int64_t utcMs, const std::string& kind, const std::vector<JournalField>& fields) {
    ++seq;
    const std::string text = FieldsToJson(fields);
    ChainBytes(bytes, previous, seq, utcMs, kMoscow, kind, text);
    // From here `previous` is this record's own hash. It is printed in the hash column below and
    // feeds the next record.
    previous = ChainSha256(bytes);
    line.clear();
    line += stream;
    line += '\t';
    line += std::to_string(seq);
    line += '\t';
    line += LocalIsoText({utcMs, kMoscow});
    line += '\t';
    line += std::to_string(kMoscow);
    line += '\t';
    line += kind;
    line += '\t';
    AppendCopyText(line, text);
    line += '\t';
    if (const std::optional<std::string> data = JsonbText(text)) {
      AppendCopyText(line, *data);
    } else {
      // COPY's mark for NULL, used when the text has no jsonb form. It bypasses AppendCopyText,
      // which would double the backslash and turn it into ordinary text.
      line += "\\N";
    }
    line += '\t';
    line += previous;
    line += '\t';
    // Scale and host go out unescaped, as do the stream and kind, so the values main builds must
    // stay free of tabs, backslashes and line ends.
    line += scale;
    line += '\t';
    line += host;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
};

// The first match wins, and a name standing last without a value falls back to the default.
std::int64_t Arg(int argc, char** argv, const char* name, std::int64_t fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::strtoll(argv[i + 1], nullptr, 10);
  }
  return fallback;
}

const char* TextArg(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  }
  return nullptr;
}

std::vector<JournalField> Who(const std::string& user, const std::string& name) {
  return {{"user", user}, {"full_name", name}};
}

}  // namespace

int main(int argc, char** argv) {
  const int scales = static_cast<int>(Arg(argc, argv, "--scales", 20));
  const std::int64_t records = Arg(argc, argv, "--records", 2000000);
  const int days = static_cast<int>(Arg(argc, argv, "--days", 365));
  const std::int64_t startMs = Arg(argc, argv, "--start-ms", 1767214800000);  // 2026-01-01 Moscow
  const char* scalesOut = TextArg(argc, argv, "--scales-out");
  // Every scale's every day the same count, so that the plant holds at least `records`.
  const std::int64_t perScaleDay = (records + scales * days - 1) / (scales * days);
  // A fixed seed makes runs with the same arguments repeatable with the same standard library. All
  // scales draw from this one generator in turn, so changing the days or records also changes the
  // values of later scales.
  std::mt19937 random(20261215);
  std::uniform_real_distribution<double> spread(-0.08, 0.08);
  std::FILE* scaleRows = scalesOut ? std::fopen(scalesOut, "w") : nullptr;
  const char* const operators[][2] = {{"ivanov", "Иванов Пётр Сергеевич"},
                                      {"petrova", "Петрова Анна Ивановна"},
                                      {"sidorov", "Сидоров Олег"}};
  for (int s = 0; s < scales; ++s) {
    Journal j;
    char stream[33];
    // Four groups of eight hex digits and the closing zero fill the 33 bytes. The scale's index
    // keeps the streams apart: for scale 1 the second group is 00000001 and the last 00001eef.
    std::snprintf(stream, sizeof stream, "%08x%08x%08x%08x", 0x5f0c2e9a, s, 0x41b7c3d8, s * 7919);
    j.stream = stream;
    // Four scales to a line: index 5 becomes line2-scale2.
    j.scale = "line" + std::to_string(s / 4 + 1) + "-scale" + std::to_string(s % 4 + 1);
    j.host = "PC-CEH-" + std::to_string(s + 1);
    const std::string port = "/dev/ttyUSB0";
    if (scaleRows) {
      std::fprintf(scaleRows, "%s\t%s\t%s\t%s\n", j.stream.c_str(), j.scale.c_str(), j.host.c_str(),
                   port.c_str());
    }
    // These three run on across days, so the sums stay continuous and an order left unfinished in
    // the evening goes on the next morning.
    double sum = 0.0;
    int order = 0;
    int orderBatch = 0;
    for (int d = 0; d < days; ++d) {
      const std::int64_t day = startMs + d * 86400000LL;
      // 07:45 counted from startMs, which therefore has to be a local midnight.
      std::int64_t at = day + 7 * 3600000LL + 45 * 60000LL;
      // Operators rotate by day and by scale: on day 0 scale 0 has the first and scale 1 the
      // second, and on day 1 each moves on by one.
      const auto& who = operators[(d + s) % 3];
      std::vector<JournalField> start{
          {"version", std::string("1.0.0")},
          {"port", port},
          {"journal", std::string("/var/lib/ormik/journal-ttyUSB0.sqlite")}};
      for (JournalField& f : Who(who[0], who[1])) start.push_back(f);
      start.push_back({"host", j.host});
      j.Write(at, "program_start", start);
      std::int64_t written = 1;
      // A batch cycle is four records; the day's alarms take three each.
      const std::int64_t cycles = (perScaleDay - 2 - 9) / 4;
      for (std::int64_t c = 0; c < cycles; ++c) {
        // Cycles start one to five minutes apart, which leaves room for the 30.5 s that each one's
        // records span.
        at += 60000 + static_cast<std::int64_t>(random() % 240000);
        // An alarm goes in at cycles 8, 33, 58 and so on, if its three records still leave room
        // for the remaining cycles and the stop. At cycle 8 of 65, 33 are written, and 33 + 3 +
        // 228 + 1 = 265 fits in 274.
        if (c % 25 == 8 && written + 3 + 4 * (cycles - c) + 1 <= perScaleDay) {
          const int a = static_cast<int>(random() % 4);
          const std::int64_t begin = at;
          j.Write(at, "alarm_begin",
                  {{"code", std::int64_t{kAlarmCodes[a]}},
                   {"text", std::string(kAlarmTexts[a])},
                   {"cause", std::string(kAlarmCodes[a] == 8 ? "timeout" : "reply")}});
          // Taken before the next Write moves seq on, so that the finished alarm can point back to
          // its beginning.
          const std::int64_t beginSeq = j.seq;
          at += 5000 + static_cast<std::int64_t>(random() % 120000);
          j.Write(at, "alarm",
                  {{"code", std::int64_t{kAlarmCodes[a]}},
                   {"text", std::string(kAlarmTexts[a])},
                   {"cause", std::string("reply")},
                   {"begin", LocalIsoText({begin, kMoscow})},
                   {"end", LocalIsoText({at, kMoscow})},
                   {"duration_s", static_cast<double>(at - begin) / 1000.0},
                   {"count", std::int64_t{3}},
                   {"ended_by", std::string("reply")},
                   {"begin_seq", beginSeq}});
          std::vector<JournalField> ack{{"code", std::int64_t{kAlarmCodes[a]}},
                                        {"text", std::string(kAlarmTexts[a])},
                                        {"standing", false}};
          for (JournalField& f : Who(who[0], who[1])) ack.push_back(f);
          j.Write(at + 2000, "alarm_ack", ack);
          written += 3;
        }
        std::vector<JournalField> command{{"command", std::string("start")},
                                          {"name", std::string("Пуск")},
                                          {"total_before", std::string("123,456")}};
        for (JournalField& f : Who(who[0], who[1])) command.push_back(f);
        j.Write(at, "command", command);
        j.Write(at + 500, "dosing_start", {});
        const bool inOrder = c % 10 != 9;
        // Cut to hundredths, as the batch declares two decimals: 12.0579 becomes 12.05. The spread
        // keeps weights from 11.92 to 12.07.
        const double net =
            static_cast<double>(static_cast<std::int64_t>((12.0 + spread(random)) * 100)) / 100.0;
        const bool gap = c % 97 == 50;
        std::vector<JournalField> batch{{"net_kg", net},
                                        {"sum_before_kg", sum},
                                        {"sum_after_kg", sum + net},
                                        {"total_t", 100.0 + sum / 1000.0},
                                        {"dose", std::string("012,00")},
                                        {"dose_kg", 12.0},
                                        {"residual", std::string("000,50")},
                                        {"residual_kg", 0.5},
                                        {"after_gap", gap},
                                        {"unobserved", false},
                                        {"decimals", std::int64_t{2}}};
        // Added after the batch's fields are built, since they need the sum both before and after
        // it.
        sum += net;
        if (inOrder) {
          // A zero count means the next batch opens a new order, so numbering starts at 1. Every
          // tenth cycle is outside any order and leaves the count alone, so 20 batches take more
          // than 20 cycles.
          if (orderBatch == 0) ++order;
          ++orderBatch;
          const double off = net - 12.0;
          batch.push_back({"order", "З-" + std::to_string(s) + "-" + std::to_string(order)});
          batch.push_back({"product", std::string(kProducts[order % 5])});
          batch.push_back({"lot", "L-" + std::to_string(order)});
          batch.push_back({"order_batch", std::int64_t{orderBatch}});
          batch.push_back({"order_batches", std::int64_t{20}});
          // Within 0.05 kg of the dose is "in": 12.02 passes, 12.07 is "over" and 11.93 "under". A
          // batch after a gap gets a null verdict whatever its weight.
          batch.push_back({"verdict", gap ? JournalValue{}
                                          : JournalValue{std::string(off > 0.05    ? "over"
                                                                     : off < -0.05 ? "under"
                                                                                   : "in")}});
          if (orderBatch == 20) orderBatch = 0;
        }
        j.Write(at + 30000, "batch", batch);
        j.Write(at + 30500, "dosing_stop",
                {{"batches", std::int64_t{1}}, {"dosed_kg", net}, {"decimals", std::int64_t{2}}});
        written += 4;
      }
      // The rest of the day's records: the link's changes, as a line that comes and goes.
      for (bool up = false; written + 1 < perScaleDay; up = !up, ++written) {
        // The loop stops one short of the day's count, leaving that place for program_stop. With
        // the defaults, 1 start, 9 alarm and 260 cycle records need 3 of these, and the stop makes
        // 274.
        at += 1000;
        j.Write(
            at, "link",
            {{"state", std::string(up ? "open" : "stuck")},
             {"text", std::string(up ? "Порт /dev/ttyUSB0" : "Порт /dev/ttyUSB0: нет ответа")}});
      }
      std::vector<JournalField> stop{{"port", port}};
      for (JournalField& f : Who(who[0], who[1])) stop.push_back(f);
      stop.push_back({"host", j.host});
      j.Write(day + 20 * 3600000LL, "program_stop", stop);
    }
  }
  if (scaleRows) std::fclose(scaleRows);
  return 0;
}
