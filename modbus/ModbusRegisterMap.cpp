/*
 * Keeps typed values as 16-bit words in one array. The integer and float writers each reduce their
 * value to 32 bits and hand it to SetUint32, which alone sets the word order that the readers
 * undo. Addresses are not checked, so a caller must give one whose following word is also inside
 * the table.
 */
#include "ModbusRegisterMap.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ormik {

// The array starts as zeros, which would read as real measurements, so these registers get their
// "no value" marks; the others start at 0.
ModbusRegisterMap::ModbusRegisterMap() {
  for (std::uint16_t address :
       {kRegWeightKg, kRegSumKg, kRegTotalT, kRegResidual, kRegDose, kRegLimit, kRegLastBatchKg}) {
    SetFloat(address, std::nullopt);
  }
  for (std::uint16_t address : {kRegWeightG, kRegSumG, kRegTotalKg}) {
    SetInt32(address, std::nullopt);
  }
}

void ModbusRegisterMap::SetUint32(std::uint16_t address, std::uint32_t value) {
  words_[address] = static_cast<std::uint16_t>(value >> 16);
  words_[address + 1] = static_cast<std::uint16_t>(value & 0xFFFFu);
}

void ModbusRegisterMap::SetInt32(std::uint16_t address, std::optional<double> value) {
  std::uint32_t bits = kInt32NotRead;
  if (value && std::isfinite(*value)) {
    // Rounding comes before the range check, so 2147483647.4 becomes 2147483647 and still fits.
    const double rounded = std::round(*value);
    // INT32_MIN itself is the mark of "no value", so the range stops one above it.
    if (rounded > std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max()) {
      bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(rounded));
    }
  }
  SetUint32(address, bits);
}

void ModbusRegisterMap::SetFloat(std::uint16_t address, std::optional<double> value) {
  const float single = value ? static_cast<float>(*value) : std::numeric_limits<float>::quiet_NaN();
  std::uint32_t bits = 0;
  static_assert(sizeof bits == sizeof single, "IEEE 754 single precision");
  // The bits are copied, not the number converted: 1.0 becomes 0x3F800000, stored as 0x3F80 and
  // then 0x0000.
  std::memcpy(&bits, &single, sizeof bits);
  SetUint32(address, bits);
}

std::uint32_t ModbusRegisterMap::Uint32(std::uint16_t address) const {
  return static_cast<std::uint32_t>(words_[address]) << 16 | words_[address + 1];
}

float ModbusRegisterMap::Float(std::uint16_t address) const {
  const std::uint32_t bits = Uint32(address);
  float single = 0.0f;
  std::memcpy(&single, &bits, sizeof single);
  return single;
}

}  // namespace ormik
