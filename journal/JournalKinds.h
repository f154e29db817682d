#pragma once

#include <string>
#include <vector>

namespace ormik {

// The kinds of record (their fields are listed in JournalRecord.h).
namespace kind {
inline constexpr char kProgramStart[] = "program_start";
inline constexpr char kUncleanStop[] = "unclean_stop";
inline constexpr char kProgramStop[] = "program_stop";
inline constexpr char kBatch[] = "batch";
inline constexpr char kDosingStart[] = "dosing_start";
inline constexpr char kDosingStop[] = "dosing_stop";
inline constexpr char kAlarmBegin[] = "alarm_begin";
inline constexpr char kAlarm[] = "alarm";
inline constexpr char kCommand[] = "command";
inline constexpr char kParamWrite[] = "param_write";
inline constexpr char kRefused[] = "refused";
inline constexpr char kLink[] = "link";
inline constexpr char kRecordsDropped[] = "records_dropped";
inline constexpr char kPortSwitch[] = "port_switch";
inline constexpr char kSumBaseline[] = "sum_baseline";
inline constexpr char kAlarmAck[] = "alarm_ack";
inline constexpr char kChainStart[] = "chain_start";
inline constexpr char kOrderStart[] = "order_start";
inline constexpr char kOrderEnd[] = "order_end";
inline constexpr char kOrderDose[] = "order_dose";
inline constexpr char kOrderRejected[] = "order_rejected";
inline constexpr char kRecipeContinue[] = "recipe_continue";
inline constexpr char kRecipeHalt[] = "recipe_halt";
inline constexpr char kRecipeResume[] = "recipe_resume";
inline constexpr char kRecipeEdit[] = "recipe_edit";
inline constexpr char kSeal[] = "seal";
inline constexpr char kSoftwareChanged[] = "software_changed";
}  // namespace kind

// A batch's `verdict` and an order_end's `status`, as records hold them.
namespace verdict {
inline constexpr char kIn[] = "in";
inline constexpr char kUnder[] = "under";
inline constexpr char kOver[] = "over";
}  // namespace verdict
namespace order_status {
inline constexpr char kCompleted[] = "completed";
inline constexpr char kClosed[] = "closed";
inline constexpr char kCancelled[] = "cancelled";
}  // namespace order_status
// A recipe_edit's `action`.
namespace recipe_action {
inline constexpr char kCreated[] = "created";
inline constexpr char kChanged[] = "changed";
inline constexpr char kDeleted[] = "deleted";
}  // namespace recipe_action

// Where a record is shown: each kind belongs to exactly one tab of the journal, and a tab's
// CSV export holds exactly the kinds the tab shows.
enum class JournalTab { Batches, Alarms, Actions };

// What the journal knows of one kind. A new kind is one new row in the table behind
// KnownKinds(): its tab, its title, whether the shift report lists it as an operator's
// action, and its text in RecordText.
struct KindMeaning {
  const char* kind;
  JournalTab tab;
  const char* title;    // "Запуск программы", "Партия", ...
  bool operatorAction;  // listed under "Действия оператора" in the shift report
};

const std::vector<KindMeaning>& KnownKinds();
// The kind's row; nullptr for a kind this program does not know.
const KindMeaning* MeaningOf(const std::string& kind);

// The kinds shown in a tab (and written by its export), in the table's order.
const std::vector<std::string>& KindsOf(JournalTab tab);
// The kinds the shift report sums over its period: batches and the operator's actions.
const std::vector<std::string>& ReportPeriodKinds();
// The kinds that make up alarm episodes: their beginnings, their ends and the program's
// starts (an episode not ended when its run ended stops there).
const std::vector<std::string>& EpisodeKinds();
// The kinds of record that move the running production order: its start and end, the
// batches stamped with it, whether its start's Доза was confirmed, and a recipe order's
// Доза writes, decisions and halts.
const std::vector<std::string>& RunningOrderKinds();
// The records that end a run (where the console stopped running), for the report's gaps.
const std::vector<std::string>& RunEndKinds();

}  // namespace ormik
