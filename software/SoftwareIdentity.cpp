/*
 * Turns the list of hashed files into what the records and people read. Nothing is stored between
 * calls, so each result follows `files` as it is at that moment.
 */
#include "SoftwareIdentity.h"

#include "SoftwareRecords.h"

namespace ormik {

std::string SoftwareIdentity::ProgramSum() const {
  return files.empty() ? std::string() : files.front().sha256;
}

std::string SoftwareIdentity::Line() const {
  return SoftwareLine(version, ProgramSum());
}

std::vector<JournalField> SoftwareIdentity::Fields() const {
  std::vector<JournalField> fields;
  for (const SoftwarePart& part : kSoftwareParts) {
    JournalValue sum;
    // Every part gets its field, with or without a sum; if several files share a key, the last sum
    // wins.
    for (const SoftwareFile& file : files) {
      if (std::string(file.key) == part.key && !file.sha256.empty()) sum = file.sha256;
    }
    fields.push_back({part.key, sum});
  }
  return fields;
}

std::string SoftwareIdentity::SumLines() const {
  std::string lines;
  for (const SoftwareFile& file : files) {
    if (!file.sha256.empty()) lines += file.sha256 + "  " + file.path + "\n";
  }
  return lines;
}

}  // namespace ormik
