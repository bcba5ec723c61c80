// PINSWAP: swap equivalent pins/pads. Two pins of one gate with the same non-zero swap
// level exchange their nets on a sheet; in a board two pads of one element exchange
// their signals, checked against the pins of the schematic when one is attached.
#pragma once

#include "commands/commands.h"
#include "commands/netstuff.h"

#include <QString>

class oContact;
class oElement;
class oInstance;
class oPin;

class cCmdPinswap : public cCommand
{
public:
  cCmdPinswap();
  ~cCmdPinswap() override;

  eCommandState Start() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;
  bool TakesRightClick(int32_t x, int32_t y) override;
  void Reset(bool first, bool discard) override;

  const cPadPicker& GetPadPicker() const { return m_picker; }

private:
  void Clear();
  void BoardClick(int32_t x, int32_t y);
  void SheetClick(int32_t x, int32_t y);
  // The pins of the partner schematic the chosen pads stand for: both on one gate with
  // the same swap level. True without a schematic.
  bool CheckAgainstSchematic();
  // The pin of the schematic a pad of the element stands for, and its placed gate;
  // false after the message.
  bool FindSchematicPin(oElement* element, oContact* pad, oPin*& pin, oInstance*& instance);
  void SwapPads();
  void SwapPins();
  void HighlightPad(oElement* element, oContact* pad);
  void HighlightPin(oInstance* instance, oPin* pin);

  cPadPicker m_picker;
  oContact* m_pads[2] = {nullptr, nullptr};
  oElement* m_elements[2] = {nullptr, nullptr};
  oPin* m_pins[2] = {nullptr, nullptr};
  oInstance* m_instances[2] = {nullptr, nullptr};
};
