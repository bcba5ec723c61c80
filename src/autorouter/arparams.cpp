#include "autorouter/arparams.h"

#include <algorithm>

void cArParams::EnsurePass(int index)
{
  const auto at = std::find_if(m_passes.begin(), m_passes.end(),
                               [index](const tArPassParams& pass) { return pass.index > index; });
  if (std::any_of(m_passes.begin(), at, [index](const tArPassParams& pass) { return pass.index == index; }))
    return;
  tArPassParams pass;
  pass.index = index;
  m_passes.insert(at, pass);
}

void cArParams::InitPasses(bool basicOnly)
{
  const bool all = !basicOnly && m_passes.empty();
  for (int index = 1; index <= (all ? 7 : 3); ++index)
    EnsurePass(index);
}
