#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace ormik {

// The registers a SCADA system or a PLC reads, 0-based. 32-bit values take two registers,
// the high word first (ABCD); floats are IEEE 754 single precision.
enum ModbusAddress : std::uint16_t {
  kRegWeightKg = 0,      // float32, as shown
  kRegSumKg = 2,         // float32
  kRegTotalT = 4,        // float32
  kRegResidual = 6,      // float32, Остаток
  kRegDose = 8,          // float32, Доза
  kRegLimit = 10,        // float32, Предел
  kRegStatus = 12,       // uint16, ModbusStatusBit
  kRegAlarmCode = 13,    // uint16, 0 none, else the banner's code
  kRegHeartbeat = 14,    // uint16, +1 at every tick, wrapping
  kRegBatches = 15,      // uint32
  kRegLastBatchKg = 17,  // float32
  kRegSilenceS = 19,     // uint16, saturating
  kRegWeightG = 20,      // int32
  kRegSumG = 22,         // int32
  kRegTotalKg = 24,      // int32
  // The running order, as the journal's records say it; 0 while none runs.
  kRegOrderRunning = 26,         // uint16, 0 or 1
  kRegOrderBatchesDone = 27,     // uint32
  kRegOrderBatchesPlanned = 29,  // uint32, 0 when the order is given in kilograms
  kRegOrderKgDone = 31,          // float32
  kRegOrderKgPlanned = 33,       // float32
  kRegOrderOutOfTolerance = 35,  // uint16, saturating
  kRegLastVerdict = 36,          // uint16, ModbusVerdict
  kRegisterCount = 37,
};

enum ModbusStatusBit : std::uint16_t {
  kStatusLinkUp = 1u << 0,
  kStatusDosing = 1u << 1,
  kStatusAlarm = 1u << 2,
  kStatusFresh = 1u << 3,
  kStatusJournalOk = 1u << 4,
  // Every value served has been read since the link last came back (since start before).
  kStatusConfirmed = 1u << 5,
};

// The last batch's tolerance verdict.
enum ModbusVerdict : std::uint16_t {
  kVerdictNone = 0,  // outside an order, flagged after a gap or unobserved, or no batch yet
  kVerdictIn = 1,
  kVerdictUnder = 2,
  kVerdictOver = 3,
};

// A 32-bit value not read yet.
constexpr std::uint32_t kInt32NotRead = 0x80000000u;

// The register table with typed writers; a float without a value is a quiet NaN.
class ModbusRegisterMap {
 public:
  ModbusRegisterMap();

  std::uint16_t At(std::uint16_t address) const { return words_[address]; }
  const std::array<std::uint16_t, kRegisterCount>& words() const { return words_; }

  void SetWord(std::uint16_t address, std::uint16_t value) { words_[address] = value; }
  void SetUint32(std::uint16_t address, std::uint32_t value);
  // Rounded to whole units; out of the int32 range (or none) reads as 0x80000000.
  void SetInt32(std::uint16_t address, std::optional<double> value);
  void SetFloat(std::uint16_t address, std::optional<double> value);

  std::uint32_t Uint32(std::uint16_t address) const;
  float Float(std::uint16_t address) const;

 private:
  std::array<std::uint16_t, kRegisterCount> words_{};
};

}  // namespace ormik
