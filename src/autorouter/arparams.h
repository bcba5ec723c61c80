// The autorouter set-up a board keeps: its list of passes.
#pragma once

#include <vector>

// One routing pass; its cost factors and limits come with the autorouter control.
struct tArPassParams {
  int index = 0;
};

class cArParams
{
public:
  cArParams() = default;

  // Makes sure the list holds the basic passes 1 to 3, or with basicOnly clear and an
  // empty list all seven.
  void InitPasses(bool basicOnly);
  void ClearPasses() { m_passes.clear(); }
  void CopyPassesFrom(const cArParams& other) { m_passes = other.m_passes; }
  const std::vector<tArPassParams>& GetPasses() const { return m_passes; }
  void SetPasses(const std::vector<tArPassParams>& passes) { m_passes = passes; }

private:
  void EnsurePass(int index);

  std::vector<tArPassParams> m_passes;
};
