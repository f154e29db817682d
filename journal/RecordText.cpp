/*
 * Builds the Russian wording of journal records without keeping any state: every function here
 * derives its text from its arguments alone. RecordText tries the kinds one after another and the
 * first match returns, while the small helpers before it fetch and format single fields. A field
 * the record lacks becomes an empty string, and the joining helpers drop empty parts, so sparse
 * records still read as clean sentences. SearchedText adds the operator and the plain field values
 * on top of the same sentences, so a search finds both the wording and the data.
 */
#include "RecordText.h"

#include <optional>
#include <vector>

#include "JournalFormat.h"
#include "JournalKinds.h"
#include "RoleVocabulary.h"
#include "SoftwareRecords.h"
#include "TextTrim.h"

namespace ormik {

namespace {

// The field as a person reads it (numbers with a decimal comma), trimmed.
std::string Field(const JournalRecord& r, const char* key) {
  // A missing field and a blank one both come back empty, which is what lets callers leave the
  // part out with one test.
  const JournalValue* v = r.Find(key);
  return v ? Trimmed(ValueText(*v)) : std::string();
}

// Kilograms with the record's places; tonnes always with three.
std::string Kg(const JournalRecord& r, const char* key) {
  // The places come from the record and not from the value, so all the weights in one sentence
  // show the same number of decimals.
  const auto kg = r.Number(key);
  return kg ? KgText(*kg, KgPlaces(r)) : std::string();
}

std::string Tonnes(const JournalRecord& r, const char* key) {
  const auto tonnes = r.Number(key);
  return tonnes ? TonnesText(*tonnes) : std::string();
}

// "a, b, c" without the empty parts.
std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    // The separator depends on what has been written so far, not on the position: {"", "a", "",
    // "b"} gives "a, b", with no comma at the front and none doubled.
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

// "label value unit", or nothing when there is no value.
std::string Labelled(const char* label, const std::string& value, const char* unit = "") {
  // Label and unit appear only together with a value, so an absent lot or customer leaves no stray
  // word behind. Spaces belong to the arguments: "сумма ", "12,750" and " кг" give "сумма 12,750
  // кг".
  return value.empty() ? std::string() : std::string(label) + value + unit;
}

// Shared by an alarm's beginning and its finished episode, so both use the same words. A cause of
// "timeout" ends the text with " (нет ответа)"; without a cause there are no brackets.
std::string AlarmText(const JournalRecord& r) {
  std::string text = "Авария " + Field(r, "code") + ": " + Field(r, "text");
  const std::string cause = AlarmCauseText(r.Text("cause"));
  if (!cause.empty()) text += " (" + cause + ")";
  return text;
}

// Added by RecordText only. SearchedText goes round it, because a search for this word would
// otherwise match beginnings and miss their ends.
constexpr char kBeginPrefix[] = "Начало: ";

}  // namespace

// A kind this program does not know keeps its raw name, so its records remain readable.
std::string KindTitle(const std::string& kind) {
  const KindMeaning* meaning = MeaningOf(kind);
  return meaning ? meaning->title : kind;
}

// Brackets are used only when both names are present; a full name without a login stands alone,
// and two empty names give an empty text.
std::string WhoText(const std::string& login, const std::string& fullName) {
  if (fullName.empty()) return login;
  if (login.empty()) return fullName;
  return fullName + " (" + login + ")";
}

std::string WhoText(const JournalRecord& r) {
  // The presence of the key decides, not its value: with an empty full name the login is still
  // shown, while a record holding only "user" names nobody here.
  if (!r.Find("full_name")) return {};
  return WhoText(Field(r, "user"), Field(r, "full_name"));
}

// An unknown cause is passed through unchanged. An empty one stays empty, and AlarmText relies on
// that to omit the brackets.
std::string AlarmCauseText(const std::string& cause) {
  if (cause == "reply") return "ответ контроллера";
  if (cause == "timeout") return "нет ответа";
  if (cause == "write") return "ошибка передачи";
  return cause;
}

// The phrases are in the instrumental case because RecordText puts "завершена " before them. An
// empty input stays empty, so that whole part is then dropped.
std::string EndedByText(const std::string& endedBy) {
  if (endedBy == "reply") return "ответом без аварии";
  if (endedBy == "other_alarm") return "другой аварией";
  if (endedBy == "program_stop") return "остановкой программы";
  if (endedBy == "port_switch") return "сменой порта";
  if (endedBy == "program_end") return "прерыванием работы программы";
  return endedBy;
}

std::string EpisodeStateText(EpisodeState state) {
  switch (state) {
    case EpisodeState::Ended:
      return "завершена";
    case EpisodeState::Standing:
      return "идёт";
    // Leaves the switch for the return below it, which therefore also covers a value outside the
    // enumeration.
    case EpisodeState::CutShort:
      break;
  }
  return "не завершена";
}

std::string BatchFlagsText(const JournalRecord& batch) {
  // Tested first, so a batch carrying both flags is described only as not observed.
  if (batch.Flag("unobserved")) return kUnobservedText;
  if (batch.Flag("after_gap")) return kAfterGapText;
  return {};
}

std::string SearchedText(const JournalRecord& r) {
  std::string text = r.kind == kind::kAlarmBegin ? AlarmText(r) : RecordText(r);
  const std::string who = WhoText(r);
  if (!who.empty()) text += "\n" + who;
  // Values go in even where the sentence translates them: an alarm with cause "timeout" is found
  // by that word as well as by "нет ответа". The line breaks keep neighbouring values from running
  // together into a false match.
  for (const JournalField& f : r.fields) text += "\n" + ValueText(f.value);
  return text;
}

std::string BatchTotalsText(std::int64_t count, double kg, int places) {
  return "Партий: " + std::to_string(count) + ", всего " + KgText(kg, places) + " кг";
}

std::string RecordText(const JournalRecord& r) {
  const std::string& k = r.kind;
  if (k == kind::kBatch) {
    // Sum, total and component are optional: a batch written before any total was read simply has
    // no "итог" part.
    return Joined({"Партия " + Kg(r, "net_kg") + " кг",
                   Labelled("сумма ", Kg(r, "sum_after_kg"), " кг"),
                   Labelled("итог ", Tonnes(r, "total_t"), " т"), BatchFlagsText(r),
                   Labelled("компонент ", Field(r, "component")) +
                       (r.Flag("correction") ? " (коррекция)" : "")});
  }
  if (k == kind::kAlarmBegin) return kBeginPrefix + AlarmText(r);
  if (k == kind::kAlarm) {
    // Both times are built as one part, so that no comma comes between "с …" and " по …".
    return Joined({AlarmText(r),
                   Labelled("с ", IsoFieldText(r.Text("begin"))) +
                       Labelled(" по ", IsoFieldText(r.Text("end"))),
                   Labelled("ответов ", Field(r, "count")),
                   Labelled("завершена ", EndedByText(r.Text("ended_by")))});
  }
  if (k == kind::kCommand) {
    return Joined(
        {"Команда «" + Field(r, "name") + "»", Labelled("итог до: ", Field(r, "total_before"))});
  }
  if (k == kind::kParamWrite) {
    const auto value = r.Number("value");
    const auto decimals = r.Integer("decimals");
    // Older records and writes made before the comma's place was known: the raw field.
    if (!value || !decimals) {
      return Field(r, "name") + ": " + Field(r, "before") + " → " + Field(r, "field");
    }
    const int places = static_cast<int>(*decimals);
    // The earlier value may be missing even when the new one is known; the left side of the arrow
    // then falls back to the raw "before" field.
    const auto before = r.Number("before_value");
    const std::string unit = r.Text("unit");
    // A recipe's write says whose component it was.
    const std::string component =
        r.Text("order").empty()
            ? std::string()
            : " (заказ «" + Field(r, "order") + "», компонент " + Field(r, "component_no") + " «" +
                  Field(r, "component") + "»" + (r.Flag("correction") ? ", коррекция" : "") + ")";
    return Field(r, "name") + ": " + (before ? DecimalText(*before, places) : Field(r, "before")) +
           " → " + DecimalText(*value, places) + (unit.empty() ? "" : " " + unit) + component;
  }
  if (k == kind::kRefused) {
    // Older records name no reason: dosing was the only one then.
    const std::string reason = r.Text("reason");
    // Starts as the recorded reason, so one that has no wording below is still shown as it is.
    std::string why = reason;
    if (reason.empty() || reason == "dosing") {
      why = "идёт дозирование";
    } else if (reason == "role") {
      // A role id that is not recognised is quoted as recorded instead of being lost.
      const std::optional<Role> role = RoleOfId(r.Text("role"));
      why = "нужна роль «" + (role ? std::string(MeaningOf(*role).name) : r.Text("role")) + "»";
    }
    return "«" + Field(r, "name") + "» не выполнено: " + why;
  }
  if (k == kind::kLink) return "Связь: " + Field(r, "text");
  if (k == kind::kSoftwareChanged) return SoftwareChangeText(r);
  if (k == kind::kProgramStart) {
    return "Программа запущена" + [&] {
      const std::string details = Joined(
          {Labelled("версия ", Field(r, "version")),
           Labelled("контрольная сумма ", ShortSum(r.Text(kSoftwareParts[0].key))),
           Labelled("порт ", Field(r, "port")), Labelled("компьютер ", Field(r, "host")),
           // Older records named the login here; newer ones under «Кто».
           r.Find("full_name") ? std::string() : Labelled("пользователь ", Field(r, "user"))});
      // With no details the empty string itself is returned, which avoids an empty pair of
      // brackets.
      return details.empty() ? details : " (" + details + ")";
    }();
  }
  if (k == kind::kProgramStop) {
    return "Программа закрыта" + [&] {
      const std::string host = Field(r, "host");
      return host.empty() ? host : " (компьютер " + host + ")";
    }();
  }
  if (k == kind::kPortSwitch) return "Порт: " + Field(r, "from") + " → " + Field(r, "to");
  // A missing code reads as 0 and so takes the notice's wording too.
  if (k == kind::kAlarmAck) {
    // Code 0: a notice of the console's own, such as a batch out of tolerance.
    if (r.Integer("code").value_or(0) == 0) return "Квитировано: " + Field(r, "text");
    return "Авария " + Field(r, "code") + " квитирована: " + Field(r, "text");
  }
  if (k == kind::kChainStart) {
    const std::string stream = r.Text("stream").empty() ? "" : ", поток " + r.Text("stream");
    return "Начало цепочки: записи до № " + Field(r, "last_unchained_seq") + " сделаны до неё" +
           stream;
  }
  // Must stay ahead of the other branch for this kind further down: that one words an order by
  // dose and tolerance, and it is reached only when no recipe is named.
  if (k == kind::kOrderStart && !r.Text("recipe").empty()) {
    // Compared as displayed text: "1" is left out, while "2" gives "масштаб 2".
    const std::string scale = Field(r, "scale");
    return "Заказ «" + Field(r, "id") + "» начат: " +
           Joined({Field(r, "product"), Labelled("лот ", Field(r, "lot")),
                   "рецепт «" + Field(r, "recipe_name") + "» (" + Field(r, "recipe") + ")",
                   scale == "1" ? std::string() : "масштаб " + scale,
                   CountText(r.Integer("batches").value_or(1), "раз", "раза", "раз"),
                   Labelled("заказчик ", Field(r, "customer"))});
  }
  if (k == kind::kOrderRejected) {
    return "Файл заказа «" + Field(r, "file") + "» не принят: " + Field(r, "reason") +
           "; перенесён в rejected/";
  }
  if (k == kind::kOrderDose) {
    // As the alarm of a write not confirmed says it (StartDoseAlarmText).
    const auto value = r.Number("value");
    const auto decimals = r.Integer("decimals");
    // Needs both the number and its decimals; otherwise the raw field is shown, as for a parameter
    // write.
    const std::string dose = value && decimals
                                 ? DecimalText(*value, static_cast<int>(*decimals)) + " кг"
                                 : Field(r, "field");
    const std::string what = "Доза " + dose + " заказа «" + Field(r, "order") + "» ";
    return r.Flag("confirmed") ? what + "подтверждена контроллером"
                               : what + "не подтверждена: " + Field(r, "reason");
  }
  if (k == kind::kRecipeContinue) {
    // The label is empty so that the unit and the comma depend on the weight: without one, the
    // verdict follows the colon directly.
    return "Рецепт заказа «" + Field(r, "order") + "» продолжен после компонента " +
           Field(r, "component_no") + " «" + Field(r, "component") +
           "»: " + Labelled("", Kg(r, "kg"), " кг, ") + VerdictText(r.Text("verdict"));
  }
  if (k == kind::kRecipeHalt) {
    return "Рецепт заказа «" + Field(r, "order") + "» остановлен на компоненте " +
           Field(r, "component_no") + " «" + Field(r, "component") + "»: " + Field(r, "reason");
  }
  if (k == kind::kRecipeResume) {
    return "Рецепт заказа «" + Field(r, "order") + "» возобновлён на компоненте " +
           Field(r, "component_no") + " «" + Field(r, "component") + "»";
  }
  if (k == kind::kRecipeEdit) {
    const std::string action = r.Text("action");
    // Any action other than creation or deletion reads as a change.
    const char* what = action == recipe_action::kCreated   ? "создан"
                       : action == recipe_action::kDeleted ? "удалён"
                                                           : "изменён";
    return "Рецепт «" + Field(r, "recipe") + "» " + what + Labelled(": ", Field(r, "changes"));
  }
  if (k == kind::kOrderStart) {
    // A tolerance in kilograms takes precedence; the percentage is used when that field is absent
    // or blank.
    const std::string tolerance = r.Find("tolerance_kg") && !Field(r, "tolerance_kg").empty()
                                      ? Field(r, "tolerance_kg") + " кг"
                                      : Field(r, "tolerance_pct") + " %";
    // The plan is a count of batches when the record has one, otherwise a total weight.
    const std::string planned = !Field(r, "batches").empty()
                                    ? CountText(*r.Integer("batches"), "партия", "партии", "партий")
                                    : Field(r, "total_kg") + " кг";
    return "Заказ «" + Field(r, "id") + "» начат: " +
           Joined({Field(r, "product"), Labelled("лот ", Field(r, "lot")),
                   "доза " + Field(r, "dose_kg") + " кг ± " + tolerance, planned,
                   Labelled("заказчик ", Field(r, "customer"))});
  }
  if (k == kind::kOrderEnd) {
    return "Заказ «" + Field(r, "id") + "» " + OrderStatusText(r.Text("status")) + ": партий " +
           Field(r, "batches") + ", " + Kg(r, "kg") + " кг, в допуске " + Field(r, "in_tolerance") +
           ", вне допуска " + Field(r, "out_of_tolerance");
  }
  if (k == kind::kSeal) {
    // Only the first 16 characters are shown, and the ellipsis marks the cut; a shorter key is
    // taken whole.
    const std::string key = r.Text("key").substr(0, 16);
    const std::string previous = r.Text("previous_key").substr(0, 16);
    return "Опечатано службой печати: записи по № " + Field(r, "sealed_seq") + " (ключ " + key +
           "…" + (previous.empty() ? "" : ", сменил ключ " + previous + "…") + ")";
  }
  if (k == kind::kUncleanStop) {
    return "Прошлая работа прервана после записи № " + Field(r, "last_seq") + " от " +
           IsoFieldText(r.Text("last_at"));
  }
  if (k == kind::kDosingStart) return "Пуск дозирования";
  if (k == kind::kDosingStop) {
    return "Дозирование остановлено: партий " + Field(r, "batches") + ", " + Kg(r, "dosed_kg") +
           " кг";
  }
  if (k == kind::kSumBaseline) {
    // Every reason other than "fall" is worded as the first reading.
    if (r.Text("reason") == "fall") {
      return "Сумма уменьшилась с " + Kg(r, "sum_before_kg") + " до " + Kg(r, "sum_kg") +
             " кг (обнулена на контроллере): новый отсчёт";
    }
    return "Отсчёт суммы: " + Kg(r, "sum_kg") + " кг (первое чтение для этого журнала)";
  }
  if (k == kind::kRecordsDropped) {
    return "Потеряно записей журнала: " + Field(r, "count") + ", с " +
           IsoFieldText(r.Text("first_at")) + " по " + IsoFieldText(r.Text("last_at"));
  }
  // A kind of a newer program: its fields as they are.
  std::vector<std::string> parts;
  // The key is always written, so an empty value still shows: fields a=1 and an empty b give "a=1,
  // b=". A known kind without a branch above also ends here, under its title.
  for (const JournalField& f : r.fields) parts.push_back(f.key + "=" + ValueText(f.value));
  return KindTitle(k) + (parts.empty() ? "" : ": " + Joined(parts));
}

std::string OrderStatusText(const std::string& status) {
  if (status == order_status::kCompleted) return "выполнен";
  if (status == order_status::kClosed) return "закрыт досрочно";
  if (status == order_status::kCancelled) return "отменён";
  return status;
}

// Unlike the other translations here, an unknown verdict is not passed through: it gives the same
// dash as an empty one.
std::string VerdictText(const std::string& verdict) {
  if (verdict == verdict::kIn) return "в допуске";
  if (verdict == verdict::kUnder) return "недовес";
  if (verdict == verdict::kOver) return "перевес";
  return "—";
}

}  // namespace ormik
