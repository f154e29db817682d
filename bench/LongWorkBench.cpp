// Long work beside the poll: the whole console, offscreen, polling a simulator with a journal
// of three years (more than 700 000 records), exports every batch from the Партии tab and
// builds the oldest shift's report from its dialog, both at once, as an operator would.
// tools/long-work-bench.sh times the simulator's requests meanwhile.
//
//   ormik_long_work_bench --make-journal PATH      writes the three-year journal
//   ormik_long_work_bench --port TTY --journal PATH --out DIR
//
// The second form prints, as seconds since the epoch: "start T" when the long work begins,
// "export T ROWS" and "report T STATUS" when each ends, then quits.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "ConsoleApplication.h"
#include "JournalPanel.h"
#include "JournalStore.h"
#include "ShiftReportDialog.h"
#include "SideArea.h"

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
constexpr int kDays = 3 * 365 + 1;

double Now() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// A plant's three years: per day 520 batches, 12 alarm episodes, 60 operator actions and a
// start and stop of the program: 657 records a day, 720 000 in all.
int MakeJournal(const QString& path) {
  QFile::remove(path);
  ormik::JournalStore store(path, QStringLiteral("bench-fill"));
  if (!store.Open().ok) return 1;
  const QDateTime today(QDate::currentDate(), QTime(0, 0));
  const int offset = today.offsetFromUtc();
  const qint64 first = today.toMSecsSinceEpoch() - kDays * kDayMs;
  std::vector<ormik::JournalRecord> chunk;
  double sum = 0.0;
  const auto add = [&](qint64 ms, const char* kind, std::vector<ormik::JournalField> fields) {
    ormik::JournalRecord r;
    r.at = {ms, offset};
    r.kind = kind;
    r.fields = std::move(fields);
    chunk.push_back(std::move(r));
  };
  std::int64_t total = 0;
  for (int day = 0; day < kDays; ++day) {
    const qint64 dayMs = first + day * kDayMs;
    add(dayMs + 60000, "program_start", {{"version", std::string("bench")}});
    for (int i = 0; i < 520; ++i) {
      const qint64 at = dayMs + 120000 + i * 160000LL;
      const double net = 10.0 + (i % 7) * 0.01;
      add(at, "batch",
          {{"net_kg", net},
           {"sum_before_kg", sum},
           {"sum_after_kg", sum + net},
           {"total_t", (sum + net) / 1000.0},
           {"dose", std::string("10.00")},
           {"dose_kg", 10.0}});
      sum += net;
      if (i % 43 == 0) {
        const std::int64_t code = 3 + i % 5;
        add(at + 10000, "alarm_begin",
            {{"code", code}, {"text", std::string("Авария")}, {"cause", std::string("reply")}});
        add(at + 70000, "alarm",
            {{"code", code},
             {"text", std::string("Авария")},
             {"cause", std::string("reply")},
             {"duration_s", 60.0},
             {"count", std::int64_t{600}},
             {"ended_by", std::string("reply")}});
      }
      if (i % 9 == 0) {
        add(at + 30000, "command",
            {{"command", std::string("start")}, {"name", std::string("Пуск")}});
      }
    }
    add(dayMs + kDayMs - 60000, "program_stop", {});
    if (chunk.size() >= 50000 || day == kDays - 1) {
      ormik::JournalFault fault;
      if (!store.Append(chunk, fault)) return 1;
      total += static_cast<std::int64_t>(chunk.size());
      chunk.clear();
    }
  }
  store.Close();
  std::printf("records %lld\n", static_cast<long long>(total));
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const auto value = [&args](const char* name) {
    const int at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
  };
  if (!value("--make-journal").isEmpty()) return MakeJournal(value("--make-journal"));
  if (value("--port").isEmpty() || value("--journal").isEmpty() || value("--out").isEmpty()) {
    std::fputs(
        "usage: ormik_long_work_bench --make-journal PATH\n"
        "       ormik_long_work_bench --port TTY --journal PATH --out DIR\n",
        stderr);
    return 2;
  }
  ormik::ConsoleOptions options;
  options.port = value("--port").toStdString();
  options.journalPath = value("--journal").toStdString();
  options.keepJournal = true;
  ormik::ConsoleApplication program(options);
  program.Show();
  ormik::SideArea* side = program.views().sideArea();
  if (side == nullptr) return 1;
  const QDir out(value("--out"));
  int pending = 2;
  const auto finished = [&pending] {
    if (--pending == 0) QTimer::singleShot(2000, qApp, &QCoreApplication::quit);
  };

  // Polling settles first.
  QTimer::singleShot(5000, &app, [&] {
    std::printf("start %.3f\n", Now());
    std::fflush(stdout);
    ormik::JournalPanel& panel = side->journal();
    QObject::connect(
        &panel, &ormik::JournalPanel::exportDone, &panel, [&](const ormik::ExportResult& result) {
          std::printf("export %.3f %d %s\n", Now(), result.rows, result.ok ? "ok" : "failed");
          std::fflush(stdout);
          finished();
        });
    ormik::ExportRequest all;
    all.kind = ormik::ExportKind::Batches;
    all.from = QDate(2000, 1, 1);
    all.to = QDate::currentDate();
    panel.exportTo(all, out.filePath(QStringLiteral("batches.csv")));

    emit side->reportRequested();
    auto* dialog = program.window().findChild<ormik::ShiftReportDialog*>();
    dialog->onDone = [&](const QString& status) {
      std::printf("report %.3f %s\n", Now(), status.toUtf8().constData());
      std::fflush(stdout);
      finished();
    };
    const QDate oldest = QDate::currentDate().addDays(-kDays + 1);
    dialog->setPreset(ormik::ReportPreset::DayShift, oldest);
    dialog->startPdf(out.filePath(QStringLiteral("oldest-shift.pdf")));
  });
  return app.exec();
}
