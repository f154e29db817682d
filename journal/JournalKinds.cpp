/*
 * Holds one table that gives each record kind its journal tab, its title and whether it counts as
 * an operator's action, and answers lookups from it. The lists per tab and for the shift report
 * are filtered from that table, so a new row reaches them by itself. The lists for the running
 * order, alarm episodes and run ends are written out by hand, and a new kind that matters there
 * has to be added to them too. Each list is built on first use and returned by reference, valid
 * until the program's static objects are destroyed.
 */
#include "JournalKinds.h"

namespace ormik {

// Row order matters: the filtered lists keep it. Each kind needs a single row, since a second
// would appear twice in those lists while MeaningOf still returned the first.
const std::vector<KindMeaning>& KnownKinds() {
  static const std::vector<KindMeaning> kinds = {
      {kind::kBatch, JournalTab::Batches, "Партия", false},
      {kind::kAlarmBegin, JournalTab::Alarms, "Начало аварии", false},
      {kind::kAlarm, JournalTab::Alarms, "Авария", false},
      {kind::kCommand, JournalTab::Actions, "Команда", true},
      {kind::kParamWrite, JournalTab::Actions, "Запись параметра", true},
      {kind::kRefused, JournalTab::Actions, "Отказ", true},
      {kind::kLink, JournalTab::Actions, "Связь", false},
      {kind::kProgramStart, JournalTab::Actions, "Запуск программы", false},
      {kind::kProgramStop, JournalTab::Actions, "Остановка программы", false},
      {kind::kUncleanStop, JournalTab::Actions, "Прежний запуск не завершён", false},
      {kind::kDosingStart, JournalTab::Actions, "Дозирование начато", false},
      {kind::kDosingStop, JournalTab::Actions, "Дозирование остановлено", false},
      {kind::kRecordsDropped, JournalTab::Actions, "Записи потеряны", false},
      {kind::kPortSwitch, JournalTab::Actions, "Смена порта", true},
      {kind::kSumBaseline, JournalTab::Actions, "Отсчёт суммы", false},
      {kind::kAlarmAck, JournalTab::Actions, "Квитирование аварии", true},
      {kind::kChainStart, JournalTab::Actions, "Начало цепочки", false},
      {kind::kOrderStart, JournalTab::Actions, "Заказ начат", true},
      {kind::kOrderEnd, JournalTab::Actions, "Заказ окончен", true},
      {kind::kOrderDose, JournalTab::Actions, "Доза заказа", false},
      {kind::kOrderRejected, JournalTab::Actions, "Заказ не принят", false},
      {kind::kRecipeContinue, JournalTab::Actions, "Рецепт продолжен", true},
      {kind::kRecipeHalt, JournalTab::Actions, "Рецепт остановлен", false},
      {kind::kRecipeResume, JournalTab::Actions, "Рецепт возобновлён", true},
      {kind::kRecipeEdit, JournalTab::Actions, "Рецепт изменён", true},
      {kind::kSeal, JournalTab::Actions, "Печать журнала", false},
      {kind::kSoftwareChanged, JournalTab::Actions, "Смена ПО", false},
  };
  return kinds;
}

// Compares the whole text, case included, so "Batch" or an empty string gives nullptr.
const KindMeaning* MeaningOf(const std::string& kind) {
  for (const KindMeaning& meaning : KnownKinds()) {
    if (kind == meaning.kind) return &meaning;
  }
  return nullptr;
}

namespace {

// `keep` is a plain function pointer, so the lambdas passed here cannot capture anything.
std::vector<std::string> KindsWhere(bool (*keep)(const KindMeaning&)) {
  std::vector<std::string> kinds;
  for (const KindMeaning& meaning : KnownKinds()) {
    if (keep(meaning)) kinds.emplace_back(meaning.kind);
  }
  return kinds;
}

}  // namespace

const std::vector<std::string>& KindsOf(JournalTab tab) {
  static const std::vector<std::string> batches =
      KindsWhere([](const KindMeaning& m) { return m.tab == JournalTab::Batches; });
  static const std::vector<std::string> alarms =
      KindsWhere([](const KindMeaning& m) { return m.tab == JournalTab::Alarms; });
  static const std::vector<std::string> actions =
      KindsWhere([](const KindMeaning& m) { return m.tab == JournalTab::Actions; });
  switch (tab) {
    case JournalTab::Batches:
      return batches;
    case JournalTab::Alarms:
      return alarms;
    // Leaves the switch for the final return, so that every path returns a list.
    case JournalTab::Actions:
      break;
  }
  return actions;
}

const std::vector<std::string>& ReportPeriodKinds() {
  static const std::vector<std::string> kinds = [] {
    // Batch goes first by hand because its row is not flagged as an operator's action; flagging it
    // would list it twice. With ten flagged rows the list has eleven kinds.
    std::vector<std::string> k{kind::kBatch};
    for (const std::string& action :
         KindsWhere([](const KindMeaning& m) { return m.operatorAction; })) {
      k.push_back(action);
    }
    return k;
  }();
  return kinds;
}

// Cannot be filtered from the table: it mixes tabs, and order_dose and recipe_halt are not
// operator actions.
const std::vector<std::string>& RunningOrderKinds() {
  static const std::vector<std::string> kinds{
      kind::kOrderStart, kind::kBatch,          kind::kOrderEnd,   kind::kOrderDose,
      kind::kParamWrite, kind::kRecipeContinue, kind::kRecipeHalt, kind::kRecipeResume};
  return kinds;
}

const std::vector<std::string>& EpisodeKinds() {
  static const std::vector<std::string> kinds{kind::kAlarmBegin, kind::kAlarm, kind::kProgramStart};
  return kinds;
}

// An unclean_stop is stamped when the next run starts; the time the earlier run was last recorded
// is in its `last_at`.
const std::vector<std::string>& RunEndKinds() {
  static const std::vector<std::string> kinds{kind::kProgramStop, kind::kUncleanStop};
  return kinds;
}

}  // namespace ormik
