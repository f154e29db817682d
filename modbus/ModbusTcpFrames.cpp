/*
 * Cuts a received byte stream into requests and appends their answers to one buffer. The consumed
 * count moves only past whole frames, so the caller can keep the tail and pass it again with more
 * bytes.
 */
#include "ModbusTcpFrames.h"

#include "ModbusReadOnlyPdu.h"

namespace ormik {
namespace {

std::size_t Word(const std::uint8_t* at) {
  return static_cast<std::size_t>(at[0]) << 8 | at[1];
}

}  // namespace

ModbusTcpAnswers AnswerModbusTcpFrames(const std::uint8_t* data, std::size_t size,
                                       const ModbusRegisterMap& map) {
  ModbusTcpAnswers result;
  while (size - result.consumed >= kMbapHeaderSize) {
    const std::uint8_t* frame = data + result.consumed;
    const std::size_t length = Word(frame + 4);
    // Checked before waiting for the body, so a bad length is never waited for. The minimum of 2
    // covers the unit id and the function code.
    if (Word(frame + 2) != 0 || length < 2 || length > kMbapMaxLength) {
      result.malformed = true;
      break;
    }
    // The length counts from byte 6: a register read has length 6 and takes 12 bytes.
    if (size - result.consumed < 6 + length) break;
    const ModbusAnswer answer = AnswerModbusRequest(frame[7], frame + 8, length - 2, map);
    const std::size_t answerLength = 2 + answer.data.size();
    result.frames.insert(
        result.frames.end(),
        {frame[0], frame[1], 0, 0, static_cast<std::uint8_t>(answerLength >> 8),
         static_cast<std::uint8_t>(answerLength & 0xFFu), frame[6], answer.function});
    result.frames.insert(result.frames.end(), answer.data.begin(), answer.data.end());
    result.consumed += 6 + length;
  }
  return result;
}

}  // namespace ormik
