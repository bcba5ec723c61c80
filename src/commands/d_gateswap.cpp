/*
 * Collects two gates in m_places and swaps them as soon as the second arrives. A click or a name
 * leads through AddGate and CheckGate to AddPlace, which calls Swap after each entry; a gate not
 * placed yet goes to AddPlace directly. Whether the swap works or not, Swap empties both places,
 * so the command is ready for the next pair. An accepted gate on the current sheet is highlighted
 * until then.
 */
#include "commands/d_gateswap.h"

#include "commands/d_net.h"
#include "editor/drawwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_list.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "texttools.h"

#include <QString>

namespace GateswapCommand {

QString FirstPrompt()
{
  return TR("Left-click to select first gate to swap");
}

} // namespace GateswapCommand

using namespace GateswapCommand;

cCmdGateswap::cCmdGateswap() = default;

cCmdGateswap::~cCmdGateswap()
{
  ClearHighlight();
}

void cCmdGateswap::ClearHighlight()
{
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
}

cCommand::eCommandState cCmdGateswap::Start()
{
  if (!EditShownSheet(editorWindow, GetDrawing()))
    return Error(TR("The Gateswap command can only be used in a schematic!"));
  m_count = 0;
  SetPrompt(FirstPrompt());
  return csContinue;
}

// Reports the reason itself before it returns false. An instance without a gate passes here and is
// refused in Swap.
bool cCmdGateswap::CheckGate(oInstance* instance)
{
  const oGate* gate = instance->GetGate();
  if (gate && gate->GetSwapLevel() == 0) {
    Error(TR("Can't swap gate %1").arg(instance->GetName()));
    return false;
  }
  const oDrawing* drawing = GetDrawing();
  const oDevice* device = instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
  // A pin on two or more pads rules the gate out, but only while the drawing has a partner.
  if (gate && device && drawing && drawing->GetPartner() && gate->GetSymbol()) {
    for (const oPin* pin : gate->GetSymbol()->GetPins())
      if (device->GetPadNamesOfPin(gate, pin).size() > 1) {
        Error(TR("Can't swap gate '%1' because pin '%2' is connected to several pads!")
                .arg(instance->GetName(), pin->GetName()));
        return false;
      }
  }
  if (drawWindow && drawing && instance->GetSheet() == drawing->GetCurrentSheet()) {
    drawWindow->SetPseudoObject(instance, false, false, IdentityTransformation, false);
  }
  return true;
}

// m_count is 0 or 1 on entry, because Swap sets it back to 0 once the second place is filled; a
// third entry would run past m_places.
void cCmdGateswap::AddPlace(oInstance* instance, oGate* gate, oPart* part)
{
  tPlace& place = m_places[m_count];
  place.instance = instance;
  place.gate = gate;
  place.part = part;
  ++m_count;
  Swap();
}

void cCmdGateswap::AddGate(oInstance* instance)
{
  // A refused gate leaves m_count alone, so a first gate already chosen keeps waiting for its
  // partner.
  if (!instance || !CheckGate(instance))
    return;
  AddPlace(instance, instance->GetGate(), instance->GetPart());
}

cCommand::eCommandState cCmdGateswap::Click(int32_t x, int32_t y, uint32_t)
{
  oAny* picked = PickObject(x, y, cLayerSet(), cLayerSet(), 0, 116, false);
  if (picked && picked->ToInstance())
    AddGate(picked->ToInstance());
  return csContinue;
}

cCommand::eCommandState cCmdGateswap::AddGateByName(const QString& word)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return Error(QString());
  const QString name = ToUpperAscii(word);
  if (oInstance* placed = sheet->FindInstanceByFullName(name)) {
    AddGate(placed);
    return csContinue;
  }
  const oSchematicBase* schematic = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
  if (schematic) {
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetParts())); oAny* object = it.Current();
         it.Next()) {
      oPart* part = object->ToPart();
      if (!part || !name.startsWith(part->GetName()) || !part->GetDeviceSet())
        continue;
      // What follows the part name must be a gate of the device set: for IC12B, part IC1 leaves 2B
      // and is passed over unless it has such a gate, while IC12 leaves B.
      oGate* gate = part->GetDeviceSet()->FindGate(name.mid(part->GetName().size()));
      if (!gate)
        continue;
      const QHash<const oAny*, oInstance*> placed = part->GetInstancesByGate();
      // An instance on another sheet can get this far, but Swap refuses it; only a gate without an
      // instance is entered by part and gate alone.
      if (oInstance* instance = placed.value(gate))
        AddGate(instance);
      else
        AddPlace(nullptr, gate, part);
      return csContinue;
    }
  }
  return Error(TR("Unknown part: %1").arg(word));
}

cCommand::eCommandState cCmdGateswap::WordParameter(const QString& text)
{
  return AddGateByName(text);
}

void cCmdGateswap::Swap()
{
  if (m_count == 1) {
    SetPrompt(TR("Left-click to select second gate to swap"));
    return;
  }
  if (m_count < 2)
    return;
  // These refer into m_places, so the error text must be made before the places are cleared below.
  const tPlace& first = m_places[0];
  const tPlace& second = m_places[1];
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!first.instance && !second.instance) {
    Error(TR("Can't swap unused gates!"));
  } else {
    // A gate that isn't placed has no sheet and doesn't count against this test.
    const bool onSheet = (!first.instance || first.instance->GetSheet() == sheet) &&
                         (!second.instance || second.instance->GetSheet() == sheet);
    const oSymbol* firstSymbol = first.gate ? first.gate->GetSymbol() : nullptr;
    const oSymbol* secondSymbol = second.gate ? second.gate->GetSymbol() : nullptr;
    const bool sameSymbol =
      firstSymbol && secondSymbol && (firstSymbol == secondSymbol || firstSymbol->Equals(secondSymbol));
    bool swapped = false;
    // The levels must be equal and not 0, which also covers an unplaced gate that never went
    // through CheckGate. The same instance chosen twice is refused.
    if (sheet && first.instance != second.instance && onSheet && first.gate && second.gate &&
        first.gate->GetSwapLevel() != 0 && first.gate->GetSwapLevel() == second.gate->GetSwapLevel() &&
        sameSymbol) {
      drawing->BeginUndoStep(GetCommandLine(QString()));
      // The placed one of the two is the one that changes; with both placed they trade.
      const tPlace& moving = first.instance ? first : second;
      const tPlace& other = first.instance ? second : first;
      // other.instance is null for a gate not placed yet; its part and gate then tell what the
      // moving instance becomes.
      swapped = sheet->SwapGates(moving.instance, other.instance, other.part, other.gate);
      drawing->EndUndoStep();
    }
    if (!swapped)
      Error(TR("Can't swap gate %1%2 and %3%4")
              .arg(first.part ? first.part->GetName() : QString(), first.gate ? first.gate->GetName() : QString(),
                   second.part ? second.part->GetName() : QString(),
                   second.gate ? second.gate->GetName() : QString()));
  }
  ClearHighlight();
  SetPrompt(FirstPrompt());
  m_count = 0;
  m_places[0] = tPlace();
  m_places[1] = tPlace();
}

void cCmdGateswap::Reset(bool first, bool discard)
{
  // A reset with only one of the two flags keeps a first gate that is already chosen.
  if (!(first && discard))
    return;
  ClearHighlight();
  m_count = 0;
  m_places[0] = tPlace();
  m_places[1] = tPlace();
  SetPrompt(FirstPrompt());
}
