/*
 * Check only prints and remembers a wrong size, so a series of calls lists every mismatch before
 * Finish flushes stderr and ends the program.
 */
#include "model/recordsize.h"

#include <cstdio>
#include <cstdlib>

cRecordSizeCheck::cRecordSizeCheck(const char* moduleName) : m_module(moduleName) {}

void cRecordSizeCheck::Check(size_t actualSize, size_t expectedSize, const char* recordName)
{
  if (actualSize == expectedSize)
    return;
  std::fprintf(stderr, "ERROR: %s sizeof(%s) = %d (should be %d)\n", m_module, recordName, int(actualSize),
               int(expectedSize));
  m_failed = true;
}

void cRecordSizeCheck::Finish()
{
  if (m_failed) {
    std::fflush(stderr);
    std::exit(1);
  }
}
