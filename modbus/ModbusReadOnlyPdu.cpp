/*
 * Builds the response to one register read. The checks run in order, function, size, count and
 * then address range, and the first to fail picks the exception; the data bytes are touched only
 * once the size is known to be 4. Both functions share one path over a const map.
 */
#include "ModbusReadOnlyPdu.h"

namespace ormik {
namespace {

// The most registers one read may ask for (the PDU's 253 bytes).
constexpr std::uint16_t kMaxReadCount = 125;

ModbusAnswer Exception(std::uint8_t function, ModbusException code) {
  return {static_cast<std::uint8_t>(function | 0x80u), {code}};
}

}  // namespace

ModbusAnswer AnswerModbusRequest(std::uint8_t function, const std::uint8_t* data, std::size_t size,
                                 const ModbusRegisterMap& map) {
  if (function != kReadHoldingRegisters && function != kReadInputRegisters) {
    return Exception(function, kIllegalFunction);
  }
  if (size != 4) return Exception(function, kIllegalDataValue);
  const unsigned start = static_cast<unsigned>(data[0]) << 8 | data[1];
  const unsigned count = static_cast<unsigned>(data[2]) << 8 | data[3];
  if (count < 1 || count > kMaxReadCount) return Exception(function, kIllegalDataValue);
  // The sum is taken in unsigned, wider than the 16-bit fields, so it cannot wrap back into range.
  // With 26 registers, start 20 and count 6 pass, and count 7 is refused.
  if (start + count > kRegisterCount) return Exception(function, kIllegalDataAddress);
  ModbusAnswer answer{function, {}};
  answer.data.reserve(1 + 2 * count);
  answer.data.push_back(static_cast<std::uint8_t>(2 * count));
  for (unsigned address = start; address < start + count; ++address) {
    const std::uint16_t word = map.At(static_cast<std::uint16_t>(address));
    answer.data.push_back(static_cast<std::uint8_t>(word >> 8));
    answer.data.push_back(static_cast<std::uint8_t>(word & 0xFFu));
  }
  return answer;
}

}  // namespace ormik
