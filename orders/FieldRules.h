#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// The rules files from outside (orders, recipes) are read by: flat JSON fields, each of a
// known key, read in turn, the first rule broken being the reason given in Russian.

// The most an id may hold: it names files.
constexpr std::size_t kMaxIdBytes = 64;
// The most kilograms a dose or a tolerance may say: the five-digit Доза field holds no more.
constexpr double kMaxDoseKg = 99999.0;

// An id names a result or recipe file: no path, no hidden file, nothing a shell or a file
// system reads specially; letters of other alphabets pass as they are.
bool IsFileNameSafe(const std::string& id);

// «key», as the reasons quote a field.
std::string Quoted(const std::string& key);

// The first key not in `known`, or one given twice, as a reason; empty when there is none.
std::string KeysError(const std::vector<JournalField>& fields,
                      const std::vector<const char*>& known);

class FieldReader {
 public:
  // `whose`: what the reasons say the fields belong to ("компонент 2: "), or nothing.
  explicit FieldReader(const std::vector<JournalField>& fields, std::string whose = {});

  const std::string& error() const { return error_; }

  // A text; a required one is not empty.
  bool Text(const char* key, bool required, std::string& out);
  // An id: a required text that IsFileNameSafe.
  bool Id(const char* key, std::string& out);
  // A number above zero, or at least zero when `zeroAllowed`, and at most `max`; absent is
  // no error here.
  bool Number(const char* key, bool zeroAllowed, double max, std::optional<double>& out);
  // A whole number from 1 to `max`; absent is no error here.
  bool Whole(const char* key, std::int64_t max, std::optional<std::int64_t>& out);
  bool Flag(const char* key, bool& out);
  // Exactly one of tolerance_kg (at most kMaxDoseKg) and tolerance_pct (at most 100).
  bool Tolerance(double& value, bool& inPercent);
  // Gives `reason` (with whose fields) and returns false.
  bool Fail(const std::string& reason);

 private:
  const JournalValue* Find(const char* key) const;

  const std::vector<JournalField>& fields_;
  std::string whose_;
  std::string error_;
};

}  // namespace ormik
