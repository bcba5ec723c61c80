// The minor page faults the calling thread has met so far: tests of memory kept for the
// next check count the pages the system had to hand out afresh.
#pragma once

#include <sys/resource.h>

inline long ThreadMinorFaults()
{
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}
