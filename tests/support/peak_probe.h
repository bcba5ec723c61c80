// The resident set of this process as the kernel accounts for it: its peak during a
// step, for tests that bound what a step may hold at once.
#pragma once

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdio>

// The resident set's high-water mark and its present size in kB, from the kernel's own
// account of this process; zero where there is none.
inline long long StatusKilobytes(const char* field)
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  const QByteArray key = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// Lets the high-water mark start again from the present size, so that each step's peak
// can be read apart; where the kernel refuses, the peaks only grow.
inline void ResetPeakResident()
{
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

// The resident set's peak during a step, in kB, and what the step added to it.
struct cPeakProbe {
  long long start = 0;
  cPeakProbe()
  {
    ResetPeakResident();
    start = StatusKilobytes("VmRSS");
  }
  long long Peak() const { return StatusKilobytes("VmHWM"); }
  long long Added() const { return std::max(0LL, Peak() - start); }
};
