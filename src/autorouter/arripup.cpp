#include "autorouter/arripup.h"

#include "autorouter/armain.h"

#include <algorithm>
#include <cstring>

int RepetitionScore(const cAutoMain& job, uint16_t signalNumber)
{
  // A count read from a damaged job file must not take the walk past the table.
  const int count = std::min<int>(job.ripupCount, kRipupHistorySize);
  const uint16_t* history = job.ripupHistory;
  int score = 0;
  for (int k = 0; k < count; ++k) {
    if (history[k] != signalNumber)
      continue;
    int run = 0;
    while (k - 1 - run >= 0 && history[k - 1 - run] == history[count - 1 - run])
      ++run;
    score = std::max(score, 1 + run);
  }
  return score;
}

void PushHistory(cAutoMain& job, uint16_t signalNumber)
{
  int count = std::min<int>(job.ripupCount, kRipupHistorySize);
  if (count == kRipupHistorySize) {
    std::memmove(job.ripupHistory, job.ripupHistory + 1, sizeof(job.ripupHistory[0]) * (kRipupHistorySize - 1));
    --count;
  }
  job.ripupHistory[count] = signalNumber;
  job.ripupCount = uint8_t(count + 1);
}

void ClearHistory(cAutoMain& job) { job.ripupCount = 0; }
