#include "autorouter/arbga_result.h"

#include <utility>

BgaEscapeResult::~BgaEscapeResult()
{
  signalResults.clear();
  escapeLinks.clear();
  outline.clear();
}

BgaEscapeResult* tBgaResultList::Append(std::unique_ptr<BgaEscapeResult> result)
{
  m_results.push_back(std::move(result));
  return m_results.back().get();
}
