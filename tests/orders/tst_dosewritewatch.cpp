// One Доза write watched from the console's events, in simulated time, as a plain order's
// start and each of a recipe's writes are: confirmed when it went out as its own five digits
// and Доза reads back its value; failed when a command or another entry took its place in
// the console's one-request queue, when Доза reads back another value, or when an alarm
// comes after it went out; timed out with no read-back within kConfirmMs of its taking.
#include <QtTest>

#include "DoseWriteWatch.h"

using namespace ormik;

namespace {

// One event of a run, as the table writes it: "start" and "stop" (a command sent),
// "sent 01200" (a Доза write of that field), "residual 00050" (an Остаток write), "read 12
// 12,00" (Доза read back: its number and text; "read - --,--" for no number), "alarm 8",
// "ms 14999" (the console's clock).
void Step(DoseWriteWatch& watch, std::int64_t& ms, const QString& step) {
  const QStringList p = step.split(QLatin1Char(' '));
  ConsoleEvent e;
  if (p[0] == QLatin1String("ms")) {
    ms = p[1].toLongLong();
    return;
  }
  if (p[0] == QLatin1String("start") || p[0] == QLatin1String("stop")) {
    e.kind = ConsoleEventKind::CommandSent;
    e.command = p[0] == QLatin1String("start") ? Command::Start : Command::Stop;
  } else if (p[0] == QLatin1String("sent") || p[0] == QLatin1String("residual")) {
    e.kind = ConsoleEventKind::ParamWriteSent;
    e.param = p[0] == QLatin1String("sent") ? Param::Dose : Param::Residual;
    e.text = p[1].toStdString();
  } else if (p[0] == QLatin1String("read")) {
    e.kind = ConsoleEventKind::ParamRead;
    e.param = Param::Dose;
    if (p[1] != QLatin1String("-")) e.number = p[1].toDouble();
    e.text = p[2].toStdString();
  } else if (p[0] == QLatin1String("alarm")) {
    e.kind = ConsoleEventKind::AlarmRaised;
    e.code = std::uint8_t(p[1].toInt());
    e.text = "ОШИБКА при ПРИЕМЕ";
  } else {
    qFatal("unknown step %s", qPrintable(step));
  }
  watch.Report(e);
}

QString StateName(DoseWriteWatch::State state) {
  switch (state) {
    case DoseWriteWatch::State::Waiting:
      return QStringLiteral("waiting");
    case DoseWriteWatch::State::Confirmed:
      return QStringLiteral("confirmed");
    case DoseWriteWatch::State::Failed:
      return QStringLiteral("failed");
    case DoseWriteWatch::State::TimedOut:
      return QStringLiteral("timed out");
  }
  return {};
}

}  // namespace

class TstDoseWriteWatch : public QObject {
  Q_OBJECT

 private slots:
  // 12,00 kg as "01200", taken at 1000 ms.
  void aWriteIsConfirmedOrNot_data() {
    QTest::addColumn<bool>("alreadySent");  // watched from after a restart
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("failure");

    QTest::newRow("confirmed") << false << QStringList{"sent 01200", "read 12 12,00"} << "confirmed"
                               << "";
    QTest::newRow("a Пуск took its place")
        << false << QStringList{"start", "sent 01200", "read 12 12,00"} << "failed"
        << "запись Дозы не ушла: её место в очереди заняла команда «Пуск»";
    QTest::newRow("another entry took its place")
        << false << QStringList{"residual 00050"} << "failed"
        << "запись Дозы не ушла: её место в очереди занял ввод «Остаток»";
    QTest::newRow("the operator's own Доза took its place")
        << false << QStringList{"sent 00900", "read 9 9,00"} << "failed"
        << "запись Дозы не ушла: её место в очереди занял ввод «Доза»";
    QTest::newRow("read back as another value")
        << false << QStringList{"sent 01200", "read 4 4,00"} << "failed"
        << "контроллер не принял Дозу 12,00 кг: прочитано 4,00 кг";
    QTest::newRow("read back as no number")
        << false << QStringList{"sent 01200", "read - --,--"} << "failed"
        << "контроллер не принял Дозу 12,00 кг: прочитано «--,--»";
    QTest::newRow("an alarm after it went out")
        << false << QStringList{"sent 01200", "alarm 8", "read 12 12,00"} << "failed"
        << "запись Дозы не подтверждена: авария 8 «ОШИБКА при ПРИЕМЕ»";
    QTest::newRow("an alarm before it went out is the line's, not the write's")
        << false << QStringList{"alarm 8", "sent 01200", "read 12 12,00"} << "confirmed"
        << "";
    QTest::newRow("Доза read before it went out is no read-back")
        << false << QStringList{"read 4 4,00", "sent 01200", "read 12 12,00"} << "confirmed"
        << "";
    QTest::newRow("a Пуск after it went out changes nothing")
        << false << QStringList{"sent 01200", "start", "read 12 12,00"} << "confirmed"
        << "";
    QTest::newRow("sent, not read back in time: waiting at the last moment")
        << false << QStringList{"sent 01200", "ms 15999"} << "waiting"
        << "";
    QTest::newRow("sent, not read back in time")
        << false << QStringList{"sent 01200", "ms 16000"} << "timed out"
        << "";
    QTest::newRow("never sent in time") << false << QStringList{"ms 16000"} << "timed out"
                                        << "";
    QTest::newRow("read back late, before it was asked")
        << false << QStringList{"sent 01200", "read 12 12,00", "ms 30000"} << "confirmed"
        << "";
    QTest::newRow("after a restart: the controller holds it")
        << true << QStringList{"read 12 12,00"} << "confirmed"
        << "";
    QTest::newRow("after a restart: the controller holds another")
        << true << QStringList{"start", "read 4 4,00"} << "failed"
        << "контроллер не принял Дозу 12,00 кг: прочитано 4,00 кг";
  }
  void aWriteIsConfirmedOrNot() {
    QFETCH(bool, alreadySent);
    QFETCH(QStringList, steps);
    DoseWriteWatch watch = alreadySent ? DoseWriteWatch::AlreadySent(12.0, "01200", 1000)
                                       : DoseWriteWatch(12.0, "01200", 1000);
    std::int64_t ms = 1000;
    for (const QString& step : steps) Step(watch, ms, step);
    QFETCH(QString, state);
    QCOMPARE(StateName(watch.At(ms)), state);
    QFETCH(QString, failure);
    QCOMPARE(QString::fromStdString(watch.failure()), failure);
  }
};

QTEST_APPLESS_MAIN(TstDoseWriteWatch)
#include "tst_dosewritewatch.moc"
