#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ModbusRegisterMap.h"

namespace ormik {

enum ModbusFunction : std::uint8_t {
  kReadHoldingRegisters = 0x03,
  kReadInputRegisters = 0x04,
};

enum ModbusException : std::uint8_t {
  kIllegalFunction = 0x01,
  kIllegalDataAddress = 0x02,
  kIllegalDataValue = 0x03,
};

// A response PDU: the function code (with 0x80 added for an exception) and its data.
struct ModbusAnswer {
  std::uint8_t function = 0;
  std::vector<std::uint8_t> data;

  bool IsException() const { return (function & 0x80u) != 0; }
};

// Answers one request PDU from the map, read-only: 03 and 04 both read it; every other
// function, the writes among them, gets exception 01 and changes nothing; a read reaching
// outside the map gets 02; a malformed read or a count outside 1 to 125 gets 03.
ModbusAnswer AnswerModbusRequest(std::uint8_t function, const std::uint8_t* data, std::size_t size,
                                 const ModbusRegisterMap& map);

}  // namespace ormik
