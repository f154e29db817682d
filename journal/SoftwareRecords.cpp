/*
 * Compares the software of two program starts and words the result for people.
 * SoftwareChangeFields takes the parts' sums from the old record and the new fields and builds a
 * change record's fields, or nothing. SoftwareChangeText reads the same keys back, so both must
 * build them alike.
 */
#include "SoftwareRecords.h"

namespace ormik {

namespace {

// A part's sum in the fields: its text, or empty for null, missing or not a text.
std::string SumIn(const std::vector<JournalField>& fields, const std::string& key) {
  for (const JournalField& f : fields) {
    if (f.key == key) {
      const auto* text = std::get_if<std::string>(&f.value);
      return text ? *text : std::string();
    }
  }
  return {};
}

JournalValue SumValue(const std::string& sum) {
  return sum.empty() ? JournalValue{} : JournalValue{sum};
}

std::string SumText(const std::string& sum) {
  return sum.empty() ? std::string("нет") : ShortSum(sum) + "…";
}

}  // namespace

std::string ShortSum(const std::string& sha256) {
  return sha256.substr(0, kShortSumDigits);
}

std::string SoftwareLine(const std::string& version, const std::string& sha256) {
  return "ПО: " + version + ", контрольная сумма " +
         (sha256.empty() ? std::string("не записана") : ShortSum(sha256));
}

std::string SoftwareLineOf(const JournalRecord& programStart) {
  // Index 0 has to stay the program's own sum; SoftwareChangeFields relies on it too.
  return SoftwareLine(programStart.Text("version"), programStart.Text(kSoftwareParts[0].key));
}

std::optional<std::vector<JournalField>> SoftwareChangeFields(
    const JournalRecord& lastStart, const std::string& version,
    const std::vector<JournalField>& now) {
  const std::string versionBefore = lastStart.Text("version");
  // Asked by key, since SumIn gives empty for a missing sum and a null one alike: with no sums on
  // either side the loop below would find no difference.
  bool changed = versionBefore != version || !lastStart.Find(kSoftwareParts[0].key);
  std::vector<JournalField> fields{{"version_before", versionBefore}, {"version", version}};
  for (const SoftwarePart& part : kSoftwareParts) {
    const std::string before = SumIn(lastStart.fields, part.key);
    const std::string after = SumIn(now, part.key);
    changed = changed || before != after;
    // Every part goes in, changed or not, an empty sum as null; SoftwareChangeText leaves out the
    // equal pairs.
    fields.push_back({std::string(part.key) + "_before", SumValue(before)});
    fields.push_back({part.key, SumValue(after)});
  }
  if (!changed) return std::nullopt;
  return fields;
}

std::string SoftwareChangeText(const JournalRecord& r) {
  std::string text = "ПО изменено: версия " + r.Text("version_before") + " → " + r.Text("version");
  for (const SoftwarePart& part : kSoftwareParts) {
    const std::string before = r.Text(std::string(part.key) + "_before");
    const std::string after = r.Text(part.key);
    // Two sums with the same first digits still differ here, as the whole texts are compared.
    if (before == after) continue;
    text += std::string("; ") + part.title + " " + SumText(before) + " → " + SumText(after);
  }
  return text;
}

}  // namespace ormik
