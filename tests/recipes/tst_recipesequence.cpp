// A recipe order's sequence on plain values, in simulated time: the journal's stamp (what
// the order is) and the sequence (what to write now) fed as the program feeds them, the
// console played by the test. Each component's Доза goes out once, between batches and
// never while dosing; a write not confirmed stops the sequence; a correction counts toward
// its component; a restart takes the sequence up from the records without writing again.
#include <QtTest>

#include "JournalKinds.h"
#include "OrderRecords.h"
#include "OrderStamp.h"
#include "RecipeSequence.h"

using namespace ormik;

namespace {

struct Recorded : JournalSink {
  std::vector<JournalRecord> records;
  void Append(JournalRecord record) override { records.push_back(std::move(record)); }
};

struct Quiet : OrderObserver {
  void OrderStarted(const OrderProgress&) override {}
  void OrderBatchCounted(const OrderProgress&, const OrderBatchCount&,
                         const JournalRecord&) override {}
  void OrderEnded(const OrderProgress&, OrderEnd) override {}
  void OrderEndedBefore(const OrderProgress&) override {}
};

struct Operator : OperatorIdentitySource {
  std::string login = "petrov";
  OperatorIdentity Current() const override { return {login, "Петров П.", "pc-1"}; }
};

// A 12 kg ± 0,05 kg, B 8,5 kg ± 0,1 kg, C 4,25 kg ± 2 % (0,085 kg).
ProductionOrder Order(double scale = 1.0, std::int64_t runs = 1) {
  ProductionOrder order;
  order.id = "O-7";
  order.product = "Смесь";
  order.lot = "L-1";
  order.recipeId = "R-1";
  order.batches = runs;
  order.scale = scale;
  order.recipe = OrderRecipe{"R-1",
                             "Смесь трёх",
                             {{"A", 12.0, {Tolerance::Unit::Kg, 0.05}},
                              {"B", 8.5, {Tolerance::Unit::Kg, 0.1}},
                              {"C", 4.25, {Tolerance::Unit::Percent, 2.0}}}};
  return order;
}

// The program around the two cores: what the console does with a write it takes, what the
// journal's rules make of the console's events.
class Rig {
 public:
  explicit Rig(ProductionOrder order = Order()) { Record(StartRecord(order)); }
  // Taken up after a restart from the records of an earlier run.
  explicit Rig(const std::vector<JournalRecord>& stored) {
    stamp_.Hold();
    stamp_.Resume(stored);
  }

  static JournalRecord StartRecord(const ProductionOrder& order) {
    JournalRecord start;
    start.kind = kind::kOrderStart;
    start.fields = OrderStartFields(order, "o-7.json");
    start.fields.push_back({"user", std::string("ivanov")});
    start.fields.push_back({"full_name", std::string("Иванов И.")});
    return start;
  }

  // One step of the program: the sequence decides; a write is taken by the console, a halt
  // journaled. Returns the field written, "halt: reason", or "".
  std::string Step() {
    const RecipeSequence::Decision d = sequence_.Next(stamp_.running(), now);
    if (!d.halt.empty()) {
      JournalRecord halt = Record(kind::kRecipeHalt, RecipeStepFields(*stamp_.running()));
      return "halt: " + d.halt;
    }
    if (!d.write) return {};
    stamp_.ExpectDoseWrite(d.write->dose, d.write->field, d.write->asStarter);
    sequence_.Taken(*d.write, now.ms);
    taken_ = d.write->field;
    taken_kg_ = d.write->dose.kg;
    return d.write->field;
  }
  // The console sends the write it took, and the journal's rules record it.
  void Send() {
    ConsoleEvent sent;
    sent.kind = ConsoleEventKind::ParamWriteSent;
    sent.param = Param::Dose;
    sent.text = taken_;
    sequence_.Report(sent);
    JournalRecord write;
    write.kind = kind::kParamWrite;
    write.fields = {{"param", std::string("dose")},
                    {"name", std::string("Доза")},
                    {"field", taken_},
                    {"value", taken_kg_},
                    {"user", operator_.login},
                    {"full_name", std::string("Петров П.")}};
    Record(std::move(write));
    ++wire_[taken_];
    now.doseRead.reset();  // written: not confirmed until it is read back
  }
  // The read cycle after the write reads Доза back.
  void ReadBack(double kg) {
    ConsoleEvent read;
    read.kind = ConsoleEventKind::ParamRead;
    read.param = Param::Dose;
    read.number = kg;
    read.text = "  " + std::to_string(kg);
    sequence_.Report(read);
    now.doseRead = kg;
  }
  // A write taken, sent and read back as written.
  std::string Write() {
    const std::string field = Step();
    if (field.empty() || field.rfind("halt", 0) == 0) return field;
    Send();
    ReadBack(taken_kg_);
    if (!Step().empty()) return "unexpected";
    return field;
  }
  void Event(ConsoleEventKind kind, std::optional<Command> command = std::nullopt) {
    ConsoleEvent e;
    e.kind = kind;
    e.command = command;
    e.code = kind == ConsoleEventKind::AlarmRaised ? 8 : 0;
    e.text = kind == ConsoleEventKind::AlarmRaised ? "ОШИБКА при ПРИЕМЕ" : "";
    sequence_.Report(e);
  }
  // A batch recorded by the journal's rules, dosed as the operator does: Пуск, dosing, the
  // sum grows, dosing ends.
  void Batch(double net, bool flagged = false) {
    Event(ConsoleEventKind::CommandSent, Command::Start);
    now.dosing = true;
    Step();
    JournalRecord batch;
    batch.kind = kind::kBatch;
    batch.fields = {{"net_kg", net}, {"after_gap", flagged}, {"decimals", std::int64_t{2}}};
    Record(std::move(batch));
    now.dosing = false;
  }
  JournalRecord Record(const char* kind, std::vector<JournalField> fields) {
    JournalRecord r;
    r.kind = kind;
    r.fields = std::move(fields);
    return Record(std::move(r));
  }
  JournalRecord Record(JournalRecord record) {
    record.seq = ++seq_;
    stamp_.Append(record);
    return record;
  }

  const OrderProgress& running() const { return stamp_.running().value(); }
  bool runs() const { return stamp_.running().has_value(); }
  const std::vector<JournalRecord>& records() const { return sink_.records; }
  // How many times each field went out on the wire.
  int Wired(const std::string& field) const {
    const auto it = wire_.find(field);
    return it == wire_.end() ? 0 : it->second;
  }
  std::vector<JournalRecord> Of(const char* kind) const {
    std::vector<JournalRecord> out;
    for (const JournalRecord& r : sink_.records) {
      if (r.kind == kind) out.push_back(r);
    }
    return out;
  }
  RecipeSequence& sequence() { return sequence_; }

  RecipeSequence::Now now{0, true, false, 2, 4.0};
  Operator operator_;

 private:
  Recorded sink_;
  Quiet observer_;
  OrderStamp stamp_{sink_, observer_, operator_};
  RecipeSequence sequence_;
  std::string taken_;
  double taken_kg_ = 0.0;
  std::map<std::string, int> wire_;
  std::int64_t seq_ = 0;
};

}  // namespace

class TstRecipeSequence : public QObject {
  Q_OBJECT

 private slots:
  // Each Доза once, after the batch before it and while not dosing; every batch carries its
  // component and the component's verdict; the last component's batch ends the order.
  void threeComponentsOneAfterAnother() {
    Rig rig;
    QCOMPARE(rig.Step(), std::string("01200"));
    QCOMPARE(rig.Step(), std::string());  // under way: not again
    rig.Send();
    QCOMPARE(rig.Step(), std::string());
    rig.ReadBack(12.0);
    QCOMPARE(rig.Step(), std::string());
    QVERIFY(rig.running().AwaitingBatch());

    rig.Batch(12.02);
    QCOMPARE(rig.Write(), std::string("00850"));
    rig.Batch(8.45);
    QCOMPARE(rig.Write(), std::string("00425"));
    rig.Batch(4.3);
    QVERIFY(!rig.runs());
    QCOMPARE(rig.Step(), std::string());

    for (const char* field : {"01200", "00850", "00425"}) QCOMPARE(rig.Wired(field), 1);
    const auto batches = rig.Of(kind::kBatch);
    QCOMPARE(batches.size(), std::size_t(3));
    QStringList seen;
    for (const JournalRecord& b : batches) {
      seen << QString::fromStdString(
          b.Text("component") + " " + std::to_string(*b.Integer("component_no")) + " " +
          b.Text("verdict") + (b.Flag("correction") ? " correction" : ""));
    }
    QCOMPARE(seen, (QStringList{"A 1 in", "B 2 in", "C 3 in"}));
    QCOMPARE(*batches[1].Number("component_dose_kg"), 8.5);
    QCOMPARE(*batches[2].Number("component_tolerance_kg"), 0.085);
    // The writes are the order's, named for whoever started it.
    const auto writes = rig.Of(kind::kParamWrite);
    QCOMPARE(writes.size(), std::size_t(3));
    for (std::size_t i = 0; i < writes.size(); ++i) {
      QCOMPARE(writes[i].Text("order"), std::string("O-7"));
      QCOMPARE(*writes[i].Integer("component_no"), std::int64_t(i + 1));
      QCOMPARE(writes[i].Text("user"), std::string("ivanov"));
      QVERIFY(!writes[i].Flag("correction"));
    }
    const auto end = rig.Of(kind::kOrderEnd);
    QCOMPARE(end.size(), std::size_t(1));
    QCOMPARE(end[0].Text("status"), std::string("completed"));
  }

  // The next Доза waits for dosing to end; a Пуск given before it is written stops the
  // sequence rather than dose the next component with the last one's Доза.
  void theNextDozaWaitsForDosingToEnd() {
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.Batch(12.0);
    rig.now.dosing = true;  // the controller goes on dosing by itself
    for (int i = 0; i < 5; ++i) QCOMPARE(rig.Step(), std::string());
    rig.now.dosing = false;
    QCOMPARE(rig.Step(), std::string("00850"));
  }
  void aStartBeforeTheWriteStopsTheSequence() {
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.Batch(12.0);
    rig.Event(ConsoleEventKind::CommandSent, Command::Start);
    const std::string halt = rig.Step();
    QVERIFY2(halt.rfind("halt: Пуск до записи Дозы компонента 2 «B»", 0) == 0, halt.c_str());
    QCOMPARE(rig.running().recipe()->halt.empty(), false);
    QCOMPARE(rig.Step(), std::string());
    QCOMPARE(rig.Wired("00850"), 0);
  }

  // A write refused or unanswered stops the sequence: it never goes on with the old Доза.
  void aWriteNotConfirmedStops_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read back another value")
        << 0 << "контроллер не принял Дозу 8,50 кг: прочитано 12";
    QTest::newRow("an alarm after it went out") << 1 << "запись Дозы не подтверждена: авария 8";
    QTest::newRow("no read-back in time")
        << 2 << "Доза 8,50 кг для компонента 2 «B» не подтверждена";
    QTest::newRow("a command took its place")
        << 3 << "запись Дозы не ушла: её место в очереди заняла команда «Стоп»";
    QTest::newRow("an entry took its place")
        << 4 << "запись Дозы не ушла: её место в очереди занял ввод «Доза»";
  }
  void aWriteNotConfirmedStops() {
    QFETCH(int, how);
    QFETCH(QString, reason);
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.Batch(12.0);
    QCOMPARE(rig.Step(), std::string("00850"));
    switch (how) {
      case 0:
        rig.Send();
        rig.ReadBack(12.0);
        break;
      case 1:
        rig.Send();
        rig.Event(ConsoleEventKind::AlarmRaised);
        break;
      case 2:
        rig.Send();
        rig.now.ms += RecipeSequence::kConfirmMs - 1;
        QCOMPARE(rig.Step(), std::string());
        rig.now.ms += 1;
        break;
      case 3:
        rig.Event(ConsoleEventKind::CommandSent, Command::Stop);
        break;
      case 4: {
        ConsoleEvent entry;
        entry.kind = ConsoleEventKind::ParamWriteSent;
        entry.param = Param::Dose;
        entry.text = "00900";
        rig.sequence().Report(entry);
        break;
      }
    }
    const std::string halt = rig.Step();
    QVERIFY2(QString::fromStdString(halt).startsWith("halt: " + reason), halt.c_str());
    // Stopped: nothing more is written until the operator resumes; a batch dosed meanwhile
    // still counts, and moves nothing.
    QCOMPARE(rig.Step(), std::string());
    rig.Batch(12.0);
    QCOMPARE(rig.Step(), std::string());
    QVERIFY(!rig.running().recipe()->halt.empty());
    QCOMPARE(rig.Wired("00425"), 0);
  }

  // "Повторить": the stopped component's Доза goes again, journaled as the operator's.
  void resumingWritesTheDozaAgain() {
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.Batch(12.0);
    QCOMPARE(rig.Step(), std::string("00850"));
    rig.Send();
    rig.ReadBack(12.0);  // the keypad lock kept the old Доза
    QVERIFY(rig.Step().rfind("halt:", 0) == 0);
    rig.operator_.login = "sidorov";
    rig.Record(kind::kRecipeResume, RecipeStepFields(rig.running()));
    QCOMPARE(rig.Write(), std::string("00850"));
    QCOMPARE(rig.Wired("00850"), 2);
    QCOMPARE(rig.Of(kind::kParamWrite).back().Text("user"), std::string("sidorov"));
    rig.Batch(8.5);
    QCOMPARE(rig.Write(), std::string("00425"));
  }

  // Out of tolerance the sequence waits; a correction writes what the component lacks and
  // counts toward it, and the component is judged again on its kilograms together.
  void aCorrectionCountsTowardItsComponent() {
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.Batch(12.0);
    QCOMPARE(rig.Write(), std::string("00850"));
    rig.Batch(7.9);
    QCOMPARE(rig.Step(), std::string());  // waits for the operator
    QVERIFY(rig.running().AwaitingDecision());
    QCOMPARE(rig.Of(kind::kBatch).back().Text("verdict"), std::string("under"));

    const RecipeSequence::Correction correction =
        RecipeSequence::CorrectionFor(rig.running(), rig.now);
    QVERIFY2(correction.write.has_value(), correction.refusal.c_str());
    QCOMPARE(correction.write->field, std::string("00060"));
    rig.sequence().Request(*correction.write);
    QCOMPARE(rig.Write(), std::string("00060"));
    QVERIFY(rig.Of(kind::kParamWrite).back().Flag("correction"));
    QCOMPARE(rig.Of(kind::kParamWrite).back().Text("user"), std::string("petrov"));
    rig.Batch(0.62);
    const JournalRecord fix = rig.Of(kind::kBatch).back();
    QVERIFY(fix.Flag("correction"));
    QCOMPARE(fix.Text("component"), std::string("B"));
    QCOMPARE(*fix.Number("component_kg"), 8.52);
    QCOMPARE(fix.Text("verdict"), std::string("in"));
    QCOMPARE(rig.Write(), std::string("00425"));
  }
  void aCorrectionIsRefusedWhenNothingLacks() {
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.Batch(12.2);  // over: nothing to add
    QVERIFY(rig.running().AwaitingDecision());
    const RecipeSequence::Correction correction =
        RecipeSequence::CorrectionFor(rig.running(), rig.now);
    QVERIFY(!correction.write);
    QCOMPARE(correction.refusal, std::string("досыпать можно только при недовесе"));
  }

  // "Продолжить" goes on past a deviation; past the last component it ends the order.
  void continuingPastADeviation() {
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.Batch(11.9);
    QCOMPARE(rig.Step(), std::string());
    std::vector<JournalField> decision = RecipeStepFields(rig.running());
    rig.Record(kind::kRecipeContinue, decision);
    QCOMPARE(rig.Write(), std::string("00850"));
    rig.Batch(8.5);
    QCOMPARE(rig.Write(), std::string("00425"));
    rig.Batch(5.0);  // over
    QVERIFY(rig.runs());
    rig.Record(kind::kRecipeContinue, RecipeStepFields(rig.running()));
    QVERIFY(!rig.runs());
    QCOMPARE(rig.Of(kind::kOrderEnd).size(), std::size_t(1));
  }

  // A batch after a gap has no verdict: the component waits for the operator.
  void aFlaggedBatchLeavesItsComponentUnjudged() {
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.Batch(12.0, true);
    QVERIFY(rig.running().AwaitingDecision());
    QCOMPARE(rig.Step(), std::string());
    QVERIFY(!rig.Of(kind::kBatch).back().Find("verdict") ||
            rig.Of(kind::kBatch).back().Text("verdict").empty());
  }

  // While a component waits for its Пуск, Доза stays what was written for it.
  void aDozaChangedWhileWaitingStops() {
    Rig rig;
    QCOMPARE(rig.Write(), std::string("01200"));
    rig.now.doseRead = 13.0;  // typed in on the controller
    const std::string halt = rig.Step();
    QVERIFY2(
        halt.rfind("halt: Доза на контроллере 13,00 кг, а для компонента 1 «A» записана 12,00 кг",
                   0) == 0,
        halt.c_str());
  }

  // Killed between components, the program takes the sequence up from its records: the
  // next Доза when it was not written yet, none when it was.
  void aRestartBeforeTheNextWriteWritesIt() {
    Rig before;
    QCOMPARE(before.Write(), std::string("01200"));
    before.Batch(12.0);
    Rig after(before.records());
    QCOMPARE(after.running().recipe()->step.component, std::int64_t(1));
    QCOMPARE(after.Write(), std::string("00850"));
  }
  void aRestartAfterTheNextWriteDoesNotWriteAgain() {
    Rig before;
    QCOMPARE(before.Write(), std::string("01200"));
    before.Batch(12.0);
    QCOMPARE(before.Write(), std::string("00850"));
    Rig after(before.records());
    QCOMPARE(after.running().recipe()->step.component, std::int64_t(2));
    after.now.doseRead = 8.5;  // read at the start
    for (int i = 0; i < 3; ++i) QCOMPARE(after.Step(), std::string());
    QVERIFY(after.running().AwaitingBatch());
    after.Batch(8.5);
    QCOMPARE(after.Write(), std::string("00425"));
    QCOMPARE(after.Wired("00850"), 0);
    // Restarted halted, it stays halted.
    after.Batch(4.0);  // under
    after.Record(kind::kRecipeHalt, RecipeStepFields(after.running()));
    // The journal holds both runs' records.
    std::vector<JournalRecord> both = before.records();
    both.insert(both.end(), after.records().begin(), after.records().end());
    Rig again(both);
    QVERIFY(again.runs());
    QVERIFY(!again.running().recipe()->halt.empty());
    QCOMPARE(again.Step(), std::string());
  }

  // A scale multiplies every dose, to the microgram; a recipe made twice starts again at A.
  void aScaledRecipeMadeTwice() {
    Rig rig(Order(2.0, 2));
    QCOMPARE(rig.Write(), std::string("02400"));
    rig.Batch(24.0);
    QCOMPARE(rig.Write(), std::string("01700"));
    rig.Batch(17.0);
    QCOMPARE(rig.Write(), std::string("00850"));
    rig.Batch(8.6);  // 8,5 ± 2 % is 8,33 to 8,67: in
    QCOMPARE(rig.Write(), std::string("02400"));
    QCOMPARE(rig.running().recipe()->step.run, std::int64_t(2));
    QCOMPARE(*rig.Of(kind::kBatch).back().Number("component_tolerance_kg"), 0.17);
    rig.Batch(24.0);
    QCOMPARE(rig.Write(), std::string("01700"));
    rig.Batch(17.0);
    QCOMPARE(rig.Write(), std::string("00850"));
    rig.Batch(8.5);
    QVERIFY(!rig.runs());
  }
  // A dose the field cannot hold stops the sequence rather than be rounded (a start checks
  // every component first, so only a field that changed its places comes here).
  void aDoseTheFieldCannotHoldStops() {
    Rig rig(Order(0.5));
    QCOMPARE(rig.Write(), std::string("00600"));
    rig.Batch(6.0);
    QCOMPARE(rig.Write(), std::string("00425"));
    rig.Batch(4.25);
    const std::string halt = rig.Step();  // 2,125 kg at two places
    QVERIFY2(halt.rfind("halt: компонента 3 «C»: доза 2.125 кг точнее поля Дозы", 0) == 0,
             halt.c_str());
  }
};

QTEST_APPLESS_MAIN(TstRecipeSequence)
#include "tst_recipesequence.moc"
