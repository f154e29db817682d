#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ormik {

// How far a batch's net may lie from the dose: in kilograms, or in percent of the dose.
struct Tolerance {
  enum class Unit : std::uint8_t { Kg, Percent };
  Unit unit = Unit::Kg;
  double value = 0.0;

  double KgAt(double doseKg) const { return unit == Unit::Kg ? value : doseKg * value / 100.0; }
};

// One production order of one scale, as its file gives it: what to make, for whom, how much.
struct ProductionOrder {
  std::string id;  // unique per scale
  std::string product;
  std::string lot;
  double doseKg = 0.0;
  // Exactly one of the two says when the order is done.
  std::optional<std::int64_t> batches;
  std::optional<double> totalKg;
  Tolerance tolerance;
  std::string customer;  // empty when the file has none
  std::string note;
  bool autostart = false;  // started by itself when no order runs
  // The inbox file it came from (known once it is taken or started; not in the file).
  std::string file;
};

}  // namespace ormik
