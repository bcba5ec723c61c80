// GATESWAP: swap equivalent gates. Two placed gates (clicked or named) of the same swap
// level and symbol exchange their gates and parts, so that the nets stay where they are
// and connect to the other gate; a placed gate may also become a gate of a part that is
// not placed yet, named in the command line.
#pragma once

#include "commands/commands.h"

#include <QString>

class oGate;
class oInstance;
class oPart;

class cCmdGateswap : public cCommand
{
public:
  cCmdGateswap();
  ~cCmdGateswap() override;

  eCommandState Start() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState WordParameter(const QString& text) override;
  void Reset(bool first, bool discard) override;

  int GetCount() const { return m_count; }

private:
  struct tPlace {
    oInstance* instance = nullptr;
    oGate* gate = nullptr;
    oPart* part = nullptr;
  };

  // The gate's swap level and, with a board attached, its pins' pads; the instance is
  // highlighted when it passes.
  bool CheckGate(oInstance* instance);
  void AddGate(oInstance* instance);
  void AddPlace(oInstance* instance, oGate* gate, oPart* part);
  eCommandState AddGateByName(const QString& word);
  // Swaps once two places are filled.
  void Swap();
  void ClearHighlight();

  int m_count = 0;
  tPlace m_places[2];
};
