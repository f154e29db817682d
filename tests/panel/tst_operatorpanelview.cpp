// What the operator's panel shows, from the console's events and the running order: the
// state in words, the weight in the controller's places and grey until confirmed, the bar
// of the weight against Доза while dosing, the order's lines and the last batch's verdict.
#include <QtTest>

#include "OperatorPanelView.h"

using namespace ormik;

namespace {

// The places travel with each reading because the display follows them: 0.5 with 3 places shows as
// "0,500", 1234.5 with 1 place as "1234,5". Two readings of equal weight but different places
// therefore count as different.
ConsoleEvent Weight(double kg, int places, bool dosing) {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::WeightRead;
  e.value = kg;
  e.decimals = places;
  e.dosing = dosing;
  return e;
}

// The number and the controller's own text go in side by side. The number is what the bar divides
// by and what an order's Доза is held against; the text is shown as it was read, so "50,0" keeps
// its single place.
ConsoleEvent Dose(double kg, const std::string& shown) {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::ParamRead;
  e.param = Param::Dose;
  e.number = kg;
  e.text = shown;
  return e;
}

// The cause decides how the alarm is shown, not only its text: a Reply cause gives "Авария" and
// leaves the weight confirmed, while Timeout means the line is lost, so the word becomes "Нет
// связи" and the weight goes grey.
ConsoleEvent Alarm(int code, AlarmCause cause, const std::string& text) {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::AlarmRaised;
  e.code = std::uint8_t(code);
  e.cause = cause;
  e.text = text;
  return e;
}

// Carries no weight. It is enough to end a standing alarm, but after a lost link the panel still
// waits for a weight before it calls itself linked.
ConsoleEvent Accepted() {
  ConsoleEvent e;
  e.kind = ConsoleEventKind::ReplyAccepted;
  return e;
}

// One step of a run, as the table writes it: "w 7.45 3 dosing", "w 0 3", "dose 12 12,00",
// "alarm 5", "timeout", "accepted", "port down", "port up".
bool Step(OperatorPanelState& state, const QString& step) {
  // Words are split at single spaces, so no part of a step, the shown Доза text included, may hold
  // a space.
  const QStringList p = step.split(QLatin1Char(' '));
  if (p[0] == QLatin1String("w")) {
    return state.Apply(Weight(p[1].toDouble(), p[2].toInt(), p.size() > 3));
  }
  if (p[0] == QLatin1String("dose")) return state.Apply(Dose(p[1].toDouble(), p[2].toStdString()));
  if (p[0] == QLatin1String("alarm")) {
    return state.Apply(Alarm(p[1].toInt(), AlarmCause::Reply, "Просып ВЫПУСКНАЯ заслонки"));
  }
  if (p[0] == QLatin1String("timeout")) {
    return state.Apply(Alarm(8, AlarmCause::Timeout, "ОШИБКА при ПРИЕМЕ"));
  }
  if (p[0] == QLatin1String("accepted")) return state.Apply(Accepted());
  // Anything but "up" is taken as the port going down.
  if (p[0] == QLatin1String("port")) return state.LinkChanged(p[1] == QLatin1String("up"));
  // Aborts the run, so a mistyped step in a table cannot pass as a step that changed nothing.
  // qFatal does not return, which is why no value follows it.
  qFatal("unknown step %s", qPrintable(step));
}

// The rows give either a batch count or a total. With a count the planned mass is count times
// Доза, 3 x 12 = 36 kg; with a total it is the total itself. At ±0,05 kg, a net of 12.02 is within
// tolerance, and 12.10 and 11.90 are outside it.
ProductionOrder Order(std::optional<std::int64_t> batches, std::optional<double> totalKg) {
  ProductionOrder order;
  order.id = "З-17";
  order.product = "Цемент М500";
  order.lot = "П-2026-041";
  order.doseKg = 12.0;
  order.batches = batches;
  order.totalKg = totalKg;
  order.tolerance = {Tolerance::Unit::Kg, 0.05};
  return order;
}

// The verdict is handed in, not worked out from the net, so a test can pair any net with any
// verdict, or with none.
OrderBatch Batch(double net, int places, std::optional<BatchVerdict> verdict) {
  OrderBatch batch;
  batch.netKg = net;
  batch.places = places;
  batch.verdict = verdict;
  return batch;
}

// Keeps the view's order, so a comparison fails on a moved line as well as on a changed one.
QStringList Lines(const OperatorPanelView& view) {
  QStringList lines;
  for (const PanelLine& line : view.orderLines) {
    lines << QString::fromStdString(line.name + ": " + line.value);
  }
  return lines;
}

}  // namespace

// QTest::addColumn and QFETCH carry values by their meta-type, so the optional columns below need
// theirs declared. The macro has to stand at global scope, hence its place after the unnamed
// namespace and the full name of BatchVerdict.
Q_DECLARE_METATYPE(std::optional<std::int64_t>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<ormik::BatchVerdict>)

class TstOperatorPanelView : public QObject {
  Q_OBJECT

 private slots:
  void scale_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<double>("bar");  // -1: no bar
    QTest::addColumn<QString>("barText");

    QTest::newRow("nothing read yet") << QStringList{} << "Нет связи"
                                      << ""
                                      << "—" << true << -1.0 << "";
    QTest::newRow("idle, three places") << QStringList{"w 0.5 3"} << "Ожидание"
                                        << ""
                                        << "0,500" << false << -1.0 << "";
    QTest::newRow("the controller's places, here one") << QStringList{"w 1234.5 1"} << "Ожидание"
                                                       << ""
                                                       << "1234,5" << false << -1.0 << "";
    // 3 of 12 kg gives 0.25. The fraction comes from the numbers, the text under the bar from the
    // Доза as it was read.
    QTest::newRow("dosing: the weight against Доза")
        << QStringList{"dose 12 12,00", "w 3 3 dosing"} << "Дозирование"
        << ""
        << "3,000" << false << 0.25 << "Доза 12,00 кг";
    // 12.4 / 12 is about 1.03, held at 1.0; the weight's own text still shows the whole 12,400.
    QTest::newRow("dosing past Доза fills the bar, no more")
        << QStringList{"dose 12 12,00", "w 12.4 3 dosing"} << "Дозирование"
        << ""
        << "12,400" << false << 1.0 << "Доза 12,00 кг";
    // The word needs only the dosing flag, but the bar also needs a Доза to divide by.
    QTest::newRow("dosing before Доза is read: no bar")
        << QStringList{"w 3 3 dosing"} << "Дозирование"
        << ""
        << "3,000" << false << -1.0 << "";
    QTest::newRow("Доза with one place")
        << QStringList{"dose 50 50,0", "w 10 2 dosing"} << "Дозирование"
        << ""
        << "10,00" << false << 0.2 << "Доза 50,0 кг";
    // Доза is still known after the last step; it is the missing dosing flag that takes the bar
    // and its text away.
    QTest::newRow("dosing stopped: the bar goes")
        << QStringList{"dose 12 12,00", "w 6 3 dosing", "w 0 3"} << "Ожидание"
        << ""
        << "0,000" << false << -1.0 << "";
    // The last weight said dosing, yet the alarm comes first in the word and removes the bar. The
    // link is still good, so the weight is not greyed.
    QTest::newRow("the controller's alarm, over dosing")
        << QStringList{"dose 12 12,00", "w 6 3 dosing", "alarm 5"} << "Авария"
        << "Просып ВЫПУСКНАЯ заслонки"
        << "6,000" << false << -1.0 << "";
    QTest::newRow("an alarm ends with the next reply")
        << QStringList{"w 6 3", "alarm 5", "accepted", "w 6 3"} << "Ожидание"
        << ""
        << "6,000" << false << -1.0 << "";
    QTest::newRow("no reply: no link, the weight grey")
        << QStringList{"w 6 3 dosing", "timeout"} << "Нет связи"
        << "ОШИБКА при ПРИЕМЕ"
        << "6,000" << true << -1.0 << "";
    // The reply clears the alarm text only. The 6,000 on show was read before the loss, so it
    // stays grey until a new weight comes.
    QTest::newRow("a reply after the loss, no weight yet: still grey, still no link")
        << QStringList{"w 6 3", "timeout", "accepted"} << "Нет связи"
        << ""
        << "6,000" << true << -1.0 << "";
    QTest::newRow("the weight read again: linked")
        << QStringList{"w 6 3", "timeout", "accepted", "w 6.5 3"} << "Ожидание"
        << ""
        << "6,500" << false << -1.0 << "";
    // Word and alarm text are chosen apart: the lost link wins the word, while the text of the
    // standing alarm stays to be read.
    QTest::newRow("the port down: no link over an alarm")
        << QStringList{"w 6 3", "alarm 5", "port down"} << "Нет связи"
        << "Просып ВЫПУСКНАЯ заслонки"
        << "6,000" << true << -1.0 << "";
    // An open port proves nothing about the controller, so the state does not return to what it
    // was before the port went down.
    QTest::newRow("the port back, the weight not read since")
        << QStringList{"w 6 3", "port down", "port up"} << "Нет связи"
        << ""
        << "6,000" << true << -1.0 << "";
    QTest::newRow("the port back and the weight read")
        << QStringList{"w 6 3", "port down", "port up", "accepted", "w 6 3"} << "Ожидание"
        << ""
        << "6,000" << false << -1.0 << "";
  }

  void scale() {
    QFETCH(QStringList, steps);
    OperatorPanelState state;
    for (const QString& step : steps) Step(state, step);
    // With no order and no last batch, only the half of the view that comes from the scale is
    // under test here.
    const OperatorPanelView view = PanelViewOf(state, std::nullopt, std::nullopt);
    QFETCH(QString, word);
    QCOMPARE(QString::fromStdString(view.stateText), word);
    QFETCH(QString, alarm);
    QCOMPARE(QString::fromStdString(view.alarmText), alarm);
    QFETCH(QString, weight);
    QCOMPARE(QString::fromStdString(view.weightText), weight);
    QFETCH(bool, grey);
    QCOMPARE(view.weightGrey, grey);
    QFETCH(double, bar);
    // The -1 in the table is never compared as a fraction: a negative value only says that the bar
    // must be hidden, and the fraction is checked just for rows that show one.
    QCOMPARE(view.barShown, bar >= 0.0);
    if (bar >= 0.0) QCOMPARE(view.barFraction, bar);
    QFETCH(QString, barText);
    QCOMPARE(QString::fromStdString(view.barText), barText);
  }

  // A refresh is asked for only when something the panel shows changed.
  void changesAreTold_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("changed");

    QTest::newRow("the first weight") << QStringList{} << "w 6 3" << true;
    QTest::newRow("the same weight again") << QStringList{"w 6 3"} << "w 6 3" << false;
    QTest::newRow("another weight") << QStringList{"w 6 3"} << "w 6.01 3" << true;
    // 6 is still 6, but the text turns from "6,000" to "6,00", so the panel has to be redrawn.
    QTest::newRow("the same weight, other places") << QStringList{"w 6 3"} << "w 6 2" << true;
    QTest::newRow("dosing starts") << QStringList{"w 6 3"} << "w 6 3 dosing" << true;
    QTest::newRow("Доза") << QStringList{"w 6 3"} << "dose 12 12,00" << true;
    QTest::newRow("the same Доза") << QStringList{"dose 12 12,00"} << "dose 12 12,00" << false;
    // The same step would count as a change if an alarm were standing, since it would clear it.
    QTest::newRow("a reply with nothing standing") << QStringList{"w 6 3"} << "accepted" << false;
    QTest::newRow("the alarm") << QStringList{"w 6 3"} << "alarm 5" << true;
    QTest::newRow("the port down") << QStringList{"w 6 3"} << "port down" << true;
    // A state that was never told of the port already takes it as up, so this first "port up" is
    // no news.
    QTest::newRow("the port up, as it was") << QStringList{"w 6 3"} << "port up" << false;
  }

  void changesAreTold() {
    QFETCH(QStringList, before);
    OperatorPanelState state;
    for (const QString& step : before) Step(state, step);
    QFETCH(QString, step);
    QFETCH(bool, changed);
    // Only this last step's answer is judged; the answers of the steps that built the starting
    // state are dropped.
    QCOMPARE(Step(state, step), changed);
  }

  void order_data() {
    QTest::addColumn<std::optional<std::int64_t>>("batches");
    QTest::addColumn<std::optional<double>>("totalKg");
    QTest::addColumn<QList<double>>("nets");  // each counted, none flagged
    QTest::addColumn<int>("lastPlaces");      // the last batch's places; -1: none seen
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("lines");

    // 12.02 + 12.10 = 24.12 kg of 3 x 12 = 36 kg. The second batch is 0.10 kg over, past the 0.05
    // allowed, which makes the one out of tolerance.
    QTest::newRow("by batches") << std::optional<std::int64_t>(3) << std::optional<double>()
                                << QList<double>{12.02, 12.10} << -1 << "Заказ «З-17»"
                                << QStringList{
                                       "Продукт: Цемент М500", "Партия продукта: П-2026-041",
                                       "Партий: 2 из 3",       "Масса: 24,120 из 36,000 кг",
                                       "Вне допуска: 1",       "Доза: 12,00 кг ± 0,05 кг"};
    // With no planned count the batches line has no "из", and the mass is set against the order's
    // 50 kg.
    QTest::newRow("by kilograms") << std::optional<std::int64_t>() << std::optional<double>(50.0)
                                  << QList<double>{11.90} << -1 << "Заказ «З-17»"
                                  << QStringList{"Продукт: Цемент М500",
                                                 "Партия продукта: П-2026-041",
                                                 "Партий: 1",
                                                 "Масса: 11,900 из 50,000 кг",
                                                 "Вне допуска: 1",
                                                 "Доза: 12,00 кг ± 0,05 кг"};
    QTest::newRow("just started") << std::optional<std::int64_t>(10) << std::optional<double>()
                                  << QList<double>{} << -1 << "Заказ «З-17»"
                                  << QStringList{
                                         "Продукт: Цемент М500", "Партия продукта: П-2026-041",
                                         "Партий: 0 из 10",      "Масса: 0,000 из 120,000 кг",
                                         "Вне допуска: 0",       "Доза: 12,00 кг ± 0,05 кг"};
    // The weight is read with three places in every row; here a last batch with two is given, and
    // both masses follow it: 24,12, not 24,120.
    QTest::newRow("the batches' places, not the weight's")
        << std::optional<std::int64_t>(3) << std::optional<double>() << QList<double>{12.02, 12.10}
        << 2 << "Заказ «З-17»" << QStringList{"Продукт: Цемент М500", "Партия продукта: П-2026-041",
                                              "Партий: 2 из 3",       "Масса: 24,12 из 36,00 кг",
                                              "Вне допуска: 1",       "Доза: 12,00 кг ± 0,05 кг"};
  }

  void order() {
    QFETCH(int, lastPlaces);
    QFETCH(std::optional<std::int64_t>, batches);
    QFETCH(std::optional<double>, totalKg);
    QFETCH(QList<double>, nets);
    std::optional<OrderProgress> running(OrderProgress(Order(batches, totalKg)));
    for (double net : nets) running->Count(net, false);
    OperatorPanelState state;
    Step(state, "w 0 3");
    // nets.back() is reached only when the row gives places, so such a row must list at least one
    // net. The batch has no verdict, yet the row still expects one out of tolerance: that count
    // comes from the progress, not from the last batch.
    const std::optional<OrderBatch> last =
        lastPlaces < 0 ? std::nullopt
                       : std::optional<OrderBatch>(Batch(nets.back(), lastPlaces, std::nullopt));
    const OperatorPanelView view = PanelViewOf(state, running, last);
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdString(view.orderTitle), title);
    QFETCH(QStringList, lines);
    QCOMPARE(Lines(view), lines);
  }

  // A recipe order: the component ("B: 2 из 3"), its Доза and tolerance, the next one, the
  // kilograms, and what the sequence does, said red while it waits for the operator.
  void aRecipeOrdersComponent() {
    ProductionOrder order;
    order.id = "З-9";
    order.product = "Бетон";
    order.lot = "L-9";
    order.recipeId = "R-1";
    order.batches = 1;
    // The planned mass is the sum of the components, 120 + 35.5 + 4.25 = 159.75 kg for the single
    // batch. B's tolerance is in percent so that its conversion to kilograms shows: 1 % of 35.5 is
    // 0.355.
    order.recipe = OrderRecipe{"R-1",
                               "Смесь",
                               {{"A", 120.0, {Tolerance::Unit::Kg, 0.5}},
                                {"B", 35.5, {Tolerance::Unit::Percent, 1.0}},
                                {"C", 4.25, {Tolerance::Unit::Kg, 0.05}}}};
    std::optional<OrderProgress> running(order);
    // The second number of the pair picks the component, counted from 1. Each Доза is written
    // before its net is counted, and writing B's Доза is what leaves B as the component on show,
    // with A's 120.1 kg already in the mass.
    running->DoseWritten({1, 1}, 120.0, false);
    running->Count(120.1, false);
    running->DoseWritten({1, 2}, 35.5, false);
    OperatorPanelState state;
    Step(state, "w 0 3");
    OperatorPanelView view = PanelViewOf(state, running, std::nullopt, "Доза записана: Пуск");
    QCOMPARE(QString::fromStdString(view.orderTitle), QStringLiteral("Заказ «З-9» · рецепт «R-1»"));
    QCOMPARE(Lines(view),
             (QStringList{"Продукт: Бетон", "Партия продукта: L-9", "Компонент: B: 2 из 3",
                          "Доза: 35,50 кг ± 0,355 кг", "Следующий: C: 4,25 кг",
                          "Масса: 120,100 из 159,750 кг", "Рецепт: Доза записана: Пуск"}));
    QVERIFY(!view.recipeAlert);
    // The fullest case in this test, seven lines with the sequence's own line at the end, must
    // stay within the panel's limit.
    QVERIFY(view.orderLines.size() <= kMaxOrderLines);

    // The lowest net allowed is 35.5 - 0.355 = 35.145 kg, so 35.0 falls short and the sequence has
    // to wait for the operator.
    running->Count(35.0, false);  // under 35,5 ± 0,355
    view = PanelViewOf(state, running, std::nullopt, "вне допуска: «Продолжить» или «Досыпать»");
    QVERIFY(view.recipeAlert);
    running->Halted({1, 2}, "нет ответа");
    running->Continued({1, 2});
    running->DoseWritten({1, 3}, 4.25, false);
    view = PanelViewOf(state, running, std::nullopt);
    // No sequence text was passed this time, so just the three component lines, from the third on,
    // are compared. On the last component the next one is said to be none instead of being left
    // out.
    QCOMPARE(Lines(view).mid(2, 3), (QStringList{"Компонент: C: 3 из 3", "Доза: 4,25 кг ± 0,05 кг",
                                                 "Следующий: нет, последний"}));
  }

  // The order's Доза looks live only while the controller, as read, holds it: grey when it
  // has not been read back, reads another or the line is lost; red, and said, when the
  // Доза a plain order started with was not confirmed and the controller does not hold it.
  void theOrdersDozaIsLiveOnlyWhileTheControllerHoldsIt_data() {
    QTest::addColumn<bool>("recipe");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("unconfirmed");  // the order_dose record said so
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<QString>("line");
    const QString ok = QStringLiteral("12,00 кг ± 0,05 кг");
    QTest::newRow("written, not read back")
        << false << QStringList{"w 0 3"} << false << true << false << ok;
    QTest::newRow("read back as the order's")
        << false << QStringList{"w 0 3", "dose 12 12,00"} << false << false << false << ok;
    QTest::newRow("the controller holds another")
        << false << QStringList{"w 0 3", "dose 4 4,00"} << false << true << false << ok;
    QTest::newRow("held, then the line lost")
        << false << QStringList{"w 0 3", "dose 12 12,00", "timeout"} << false << true << false
        << ok;
    // Red takes both conditions: the write was not confirmed, and the controller reads 4 where the
    // order wants 12.
    QTest::newRow("not confirmed: red and said")
        << false << QStringList{"w 0 3", "dose 4 4,00"} << true << true << true
        << ok + QStringLiteral(", не подтверждена");
    // What the controller holds outweighs the failed write: once it reads 12, the line is neither
    // grey nor red.
    QTest::newRow("not confirmed, then typed in by hand")
        << false << QStringList{"w 0 3", "dose 12 12,00"} << true << false << false << ok;
    QTest::newRow("a recipe's component, read back")
        << true << QStringList{"w 0 3", "dose 35.5 35,50"} << false << false << false
        << QStringLiteral("35,50 кг ± 0,355 кг");
    // 120 is A's Доза while B is the current component. It belongs to the same order, but the line
    // is compared with the 35.5 in force now, so it is grey.
    QTest::newRow("a recipe's component, the last one's Доза still held")
        << true << QStringList{"w 0 3", "dose 120 120,00"} << false << true << false
        << QStringLiteral("35,50 кг ± 0,355 кг");
  }
  void theOrdersDozaIsLiveOnlyWhileTheControllerHoldsIt() {
    QFETCH(bool, recipe);
    QFETCH(QStringList, steps);
    QFETCH(bool, unconfirmed);
    ProductionOrder order = Order(3, std::nullopt);
    // A filled field marks a start that wrote Доза and waits for an answer; an empty one would
    // mean the controller already held it.
    order.startDoseField = "01200";
    if (recipe) {
      order.recipeId = "R-1";
      order.batches = 1;
      order.recipe = OrderRecipe{
          "R-1",
          "Смесь",
          {{"A", 120.0, {Tolerance::Unit::Kg, 0.5}}, {"B", 35.5, {Tolerance::Unit::Percent, 1.0}}}};
    }
    std::optional<OrderProgress> running(order);
    if (recipe) {
      running->DoseWritten({1, 1}, 120.0, false);
      running->Count(120.1, false);
      running->DoseWritten({1, 2}, 35.5, false);
    }
    if (unconfirmed) running->StartDoseChecked(false, "запись Дозы не ушла");
    OperatorPanelState state;
    for (const QString& step : steps) Step(state, step);
    const OperatorPanelView view = PanelViewOf(state, running, std::nullopt);
    // The line's place differs, sixth in a plain order and fourth in a recipe's, so the view gives
    // its index. QVERIFY leaves the test when there is none, before the index is used below.
    QVERIFY(view.doseLine);
    QCOMPARE(QString::fromStdString(view.orderLines[*view.doseLine].name), QStringLiteral("Доза"));
    QFETCH(QString, line);
    QCOMPARE(QString::fromStdString(view.orderLines[*view.doseLine].value), line);
    QFETCH(bool, grey);
    QCOMPARE(view.doseGrey, grey);
    QFETCH(bool, alert);
    QCOMPARE(view.doseAlert, alert);
  }

  void noOrderKeepsTheLinesEmpty() {
    OperatorPanelState state;
    const OperatorPanelView view = PanelViewOf(state, std::nullopt, std::nullopt);
    QCOMPARE(QString::fromStdString(view.orderTitle), QStringLiteral("Заказ не идёт"));
    QCOMPARE(Lines(view), (QStringList{"Продукт: —", "Партия продукта: —", "Партий: —", "Масса: —",
                                       "Вне допуска: —", "Доза: —"}));
    QCOMPARE(QString::fromStdString(view.lastBatchText), QStringLiteral("—"));
    // Empty when there was no batch at all; a batch without a verdict gives "—" instead, as the
    // last row of lastBatch_data expects.
    QCOMPARE(QString::fromStdString(view.verdictText), QString());
  }

  // The verdict in the journal's own words, the net in the places it was read with.
  void lastBatch_data() {
    QTest::addColumn<double>("net");
    QTest::addColumn<int>("places");
    QTest::addColumn<std::optional<BatchVerdict>>("verdict");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("verdictText");

    QTest::newRow("in") << 12.02 << 3 << std::optional<BatchVerdict>(BatchVerdict::In)
                        << "12,020 кг"
                        << "в допуске";
    QTest::newRow("over") << 12.1 << 3 << std::optional<BatchVerdict>(BatchVerdict::Over)
                          << "12,100 кг"
                          << "перевес";
    QTest::newRow("under, two places")
        << 11.9 << 2 << std::optional<BatchVerdict>(BatchVerdict::Under) << "11,90 кг"
        << "недовес";
    QTest::newRow("flagged: no verdict")
        << 30.5 << 3 << std::optional<BatchVerdict>() << "30,500 кг"
        << "—";
  }

  void lastBatch() {
    QFETCH(double, net);
    QFETCH(int, places);
    QFETCH(std::optional<BatchVerdict>, verdict);
    OperatorPanelState state;
    // No order runs and no weight was read, so the places can come only from the batch, and the
    // last batch is shown even outside an order.
    const OperatorPanelView view = PanelViewOf(state, std::nullopt, Batch(net, places, verdict));
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(view.lastBatchText), text);
    QFETCH(QString, verdictText);
    QCOMPARE(QString::fromStdString(view.verdictText), verdictText);
    QCOMPARE(view.verdict, verdict);
  }
};

// The view is plain data with no widgets, so a core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TstOperatorPanelView)
#include "tst_operatorpanelview.moc"
