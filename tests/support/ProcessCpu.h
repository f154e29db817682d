#pragma once

#include <ctime>

namespace ormik::testkit {

// CPU time this process has used so far, in seconds: user and system together.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace ormik::testkit
