// The start-up self-test of records that modules store as raw memory images: each
// record type must have the size that the stored format expects, or the program stops
// before such a record is read or written.
#pragma once

#include <cstddef>

class cRecordSizeCheck
{
public:
  // The module's name is kept, not copied: a literal.
  explicit cRecordSizeCheck(const char* moduleName);

  // Reports a record whose size differs from the one its format expects.
  void Check(size_t actualSize, size_t expectedSize, const char* recordName);
  // Ends the program with exit code 1 when a check failed.
  void Finish();

  bool Failed() const { return m_failed; }

private:
  const char* m_module;
  bool m_failed = false;
};
