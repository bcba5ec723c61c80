// The minor page faults the calling thread has met so far: tests of memory kept for the
// next check count the pages the system had to hand out afresh.
#pragma once

#include <sys/resource.h>

// The address and thread checkers fault pages of their shadow memory beside every page
// the program touches, so a count of faults says nothing about the program's own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVO_PAGE_FAULTS_SHADOWED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KELVO_PAGE_FAULTS_SHADOWED 1
#endif
#endif

#ifdef KELVO_PAGE_FAULTS_SHADOWED
constexpr bool kPageFaultsShadowed = true;
#else
constexpr bool kPageFaultsShadowed = false;
#endif

inline long ThreadMinorFaults()
{
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}
