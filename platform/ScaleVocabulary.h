#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ormik {

// What the console's events speak of, named once: the controller's three parameters and
// the operator's four commands, each with the id the journal and the plant network write,
// the Russian name a person reads, and the request codes the console sends them with.

enum class Param : std::uint8_t { Residual, Limit, Dose };  // Остаток, Предел, Доза
enum class Command : std::uint8_t {
  Stop,
  Start,
  Zero,
  ZeroTotal
};  // Стоп, Пуск, Обнулить, Обнулить Итог

struct ParamMeaning {
  Param param;
  const char* id;
  const char* name;
  const char* unit;  // "" for Предел, which the controller keeps without one
  std::uint8_t readCode;
  std::uint8_t writeCode;
};

struct CommandMeaning {
  Command command;
  const char* id;
  const char* name;
  std::uint8_t code;
};

inline constexpr ParamMeaning kParams[] = {
    {Param::Residual, "residual", "Остаток", "кг", 1, 7},
    {Param::Limit, "limit", "Предел", "", 2, 9},
    {Param::Dose, "dose", "Доза", "кг", 3, 8},
};

inline constexpr CommandMeaning kCommands[] = {
    {Command::Stop, "stop", "Стоп", 10},
    {Command::Start, "start", "Пуск", 11},
    {Command::Zero, "zero", "Обнулить", 12},
    {Command::ZeroTotal, "zero_total", "Обнулить Итог", 13},
};

// The tables are in the enums' order: MeaningOf indexes them.
static_assert(kParams[static_cast<std::size_t>(Param::Dose)].param == Param::Dose);
static_assert(kCommands[static_cast<std::size_t>(Command::ZeroTotal)].command ==
              Command::ZeroTotal);

constexpr const ParamMeaning& MeaningOf(Param param) {
  return kParams[static_cast<std::size_t>(param)];
}

constexpr const CommandMeaning& MeaningOf(Command command) {
  return kCommands[static_cast<std::size_t>(command)];
}

// The parameter a request reads or writes; none for any other request.
constexpr std::optional<Param> ParamOfRequest(std::uint8_t code) {
  for (const ParamMeaning& p : kParams) {
    if (p.readCode == code || p.writeCode == code) return p.param;
  }
  return std::nullopt;
}

// The command a request sends; none for any other request.
constexpr std::optional<Command> CommandOfRequest(std::uint8_t code) {
  for (const CommandMeaning& c : kCommands) {
    if (c.code == code) return c.command;
  }
  return std::nullopt;
}

// A sum grown by at least this much is a new batch: the console reads its values again,
// and the journal records the batch.
inline constexpr double kBatchGrowthKg = 0.01;

}  // namespace ormik
