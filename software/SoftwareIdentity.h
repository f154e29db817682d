#pragma once

#include <string>
#include <vector>

#include "JournalRecord.h"

namespace ormik {

// One file of the program: the executable or a module it can open.
struct SoftwareFile {
  const char* key = "";  // its sum's key in the records (kSoftwareParts)
  std::string name;      // "ormik-console", "libormik-mqtt.so"
  std::string path;      // where it is; empty for a module not found
  std::string sha256;    // hexadecimal; empty when not found or not read
  std::string problem;   // why there is no sum, in Russian
  bool loaded = false;   // a module this run opened
};

// What software this is: its version and the SHA-256 of each of its files, the program
// first. A module not opened is there too, when found, so that a change of it is seen at
// the first start after it, whether that start opens it or not.
struct SoftwareIdentity {
  std::string version;
  std::vector<SoftwareFile> files;

  // The executable's sum; empty when it could not be read.
  std::string ProgramSum() const;
  // "ПО: 1.0.0, контрольная сумма 3f2a5b6c7d8e9f01".
  std::string Line() const;
  // The sums as a program_start carries them, by their keys (null for none).
  std::vector<JournalField> Fields() const;
  // One line per file read, as sha256sum writes them ("HASH  PATH"), so that
  // `sha256sum -c` checks the files on disk against them.
  std::string SumLines() const;
};

}  // namespace ormik
