#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ModbusRegisterMap.h"

namespace ormik {

// The MBAP header before each PDU on a Modbus TCP stream: transaction id (2), protocol id
// (2, always 0), length (2, counting the unit id and the PDU), unit id (1).
constexpr std::size_t kMbapHeaderSize = 7;
// The longest length field: the unit id and a PDU of 253 bytes.
constexpr std::size_t kMbapMaxLength = 254;

// What one pass over a client's received bytes gives.
struct ModbusTcpAnswers {
  // The answer to each complete request, in order, frame after frame.
  std::vector<std::uint8_t> frames;
  // Bytes taken by those requests; the rest begins a request still arriving.
  std::size_t consumed = 0;
  // A header no Modbus TCP client sends (protocol id not 0, a length outside 2 to 254):
  // the stream cannot be framed past it. What came before it is answered.
  bool malformed = false;
};

// Answers every complete request in `data` from the map (AnswerModbusRequest), echoing
// the transaction id and the unit id, whatever the unit id is.
ModbusTcpAnswers AnswerModbusTcpFrames(const std::uint8_t* data, std::size_t size,
                                       const ModbusRegisterMap& map);

}  // namespace ormik
