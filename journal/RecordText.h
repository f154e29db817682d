#pragma once

#include <cstdint>
#include <string>

#include "AlarmEpisodes.h"
#include "JournalFormat.h"
#include "JournalRecord.h"

namespace ormik {

// The journal's Russian words: one text per record, the same in the tabs, the CSV export
// and the shift report.

// The kind's title ("Запуск программы", "Партия", ...); the kind itself when unknown.
std::string KindTitle(const std::string& kind);
// What the record says, in one line: "Команда «Пуск»", "Доза: 4,00 → 5,00 кг",
// "Партия 4,250 кг, сумма 12,750 кг, итог 0,013 т", ...
std::string RecordText(const JournalRecord& record);

// What a text search looks in: the record's text, who did it, and its fields as a person
// reads them. An alarm's beginning says only what its end also says, so that a search never
// keeps a beginning whose end it leaves out (the tab would show the episode as not ended).
std::string SearchedText(const JournalRecord& record);

// The batches a filter selects: "Партий: 12, всего 1234,500 кг", the kilograms with
// `places` decimals (the most among the batches).
std::string BatchTotalsText(std::int64_t count, double kg, int places = kDefaultKgPlaces);

// Who did an operator action: "Иванов Пётр (ivanov)", the login alone when the system has
// no full name; for a record, empty when it names nobody (what the controller or the link
// did, and records written before operators were named).
std::string WhoText(const std::string& login, const std::string& fullName);
std::string WhoText(const JournalRecord& record);

// Why an alarm was taken (reply, timeout, write) and what ended its episode.
std::string AlarmCauseText(const std::string& cause);
std::string EndedByText(const std::string& endedBy);
// What a batch's flags say: kUnobservedText when the growth happened while no console
// watched (found at the first reading of a run), kAfterGapText when it was first seen after
// an alarm episode or a link fault (it may be several batches); empty for a batch seen
// whole. Such a batch counts in the kilograms and nowhere else in the statistics.
inline constexpr char kUnobservedText[] = "не наблюдалась";
inline constexpr char kAfterGapText[] = "после перерыва";
std::string BatchFlagsText(const JournalRecord& batch);
// "завершена", "идёт", "не завершена".
std::string EpisodeStateText(EpisodeState state);
// An order's end as a person reads it: completed "выполнен", closed "закрыт досрочно",
// cancelled "отменён"; any other text as it is.
std::string OrderStatusText(const std::string& status);
// A batch's verdict: in "в допуске", under "недовес", over "перевес"; "—" for none.
std::string VerdictText(const std::string& verdict);

}  // namespace ormik
