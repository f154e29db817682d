#pragma once

#include <cstddef>
#include <cstdint>

#include "RoleVocabulary.h"
#include "ScaleVocabulary.h"

namespace ormik {

// What a person may be refused at the console, each with the role it needs: the one table
// every gate reads. Оператор runs the scale; Мастер changes how it weighs and doses and
// decides about orders and recipes; Администратор chooses the port and the settings.
enum class Action : std::uint8_t {
  Start,
  Stop,
  AcknowledgeAlarms,
  StartOrder,
  WriteResidual,
  WriteDose,
  WriteLimit,
  Zero,
  ZeroTotal,
  CloseOrder,
  CancelOrder,
  EditRecipe,
  ChoosePort,
  ChangeSettings,
};

struct ActionMeaning {
  Action action;
  const char* id;    // as a refused record names it (`what`)
  const char* name;  // as a person reads it
  Role role;         // the role it needs
};

// The console's own actions keep the ids and names of its commands and parameters.
inline constexpr ActionMeaning kActions[] = {
    {Action::Start, MeaningOf(Command::Start).id, MeaningOf(Command::Start).name, Role::Operator},
    {Action::Stop, MeaningOf(Command::Stop).id, MeaningOf(Command::Stop).name, Role::Operator},
    {Action::AcknowledgeAlarms, "alarm_ack", "Квитировать", Role::Operator},
    {Action::StartOrder, "order_start", "Начать заказ", Role::Operator},
    {Action::WriteResidual, MeaningOf(Param::Residual).id, MeaningOf(Param::Residual).name,
     Role::Master},
    {Action::WriteDose, MeaningOf(Param::Dose).id, MeaningOf(Param::Dose).name, Role::Master},
    {Action::WriteLimit, MeaningOf(Param::Limit).id, MeaningOf(Param::Limit).name, Role::Master},
    {Action::Zero, MeaningOf(Command::Zero).id, MeaningOf(Command::Zero).name, Role::Master},
    {Action::ZeroTotal, MeaningOf(Command::ZeroTotal).id, MeaningOf(Command::ZeroTotal).name,
     Role::Master},
    {Action::CloseOrder, "order_close", "Закрыть заказ досрочно", Role::Master},
    {Action::CancelOrder, "order_cancel", "Отменить заказ", Role::Master},
    {Action::EditRecipe, "recipe_edit", "Изменить рецепт", Role::Master},
    {Action::ChoosePort, "port", "Выбор порта", Role::Admin},
    {Action::ChangeSettings, "settings", "Настройки", Role::Admin},
};

static_assert(kActions[static_cast<std::size_t>(Action::ChangeSettings)].action ==
              Action::ChangeSettings);

constexpr const ActionMeaning& MeaningOf(Action action) {
  return kActions[static_cast<std::size_t>(action)];
}

constexpr Action ActionOf(Command command) {
  switch (command) {
    case Command::Start:
      return Action::Start;
    case Command::Stop:
      return Action::Stop;
    case Command::Zero:
      return Action::Zero;
    case Command::ZeroTotal:
      break;
  }
  return Action::ZeroTotal;
}

constexpr Action WriteActionOf(Param param) {
  switch (param) {
    case Param::Residual:
      return Action::WriteResidual;
    case Param::Dose:
      return Action::WriteDose;
    case Param::Limit:
      break;
  }
  return Action::WriteLimit;
}

}  // namespace ormik
