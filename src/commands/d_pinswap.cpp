/*
 * Exchanges the nets of two pins on a sheet, or the signals of two pads in a board, picked by two
 * clicks. Click sends each click to BoardClick or SheetClick, depending on whether the drawing has
 * a board. Slot 0 of the paired arrays holds the first pick, and while it is null a click counts
 * as the first. The second click tries the swap, and afterwards both picks are dropped whether it
 * worked or not, so the command is ready for another pair. The swap itself is the only change to
 * the drawing and runs in one undo step.
 */
#include "commands/d_pinswap.h"

#include "commands/d_net.h"
#include "editor/drawwindow.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"

#include <QHash>
#include <QString>

namespace PinswapCommand {

QString FirstPrompt()
{
  return TR("Left-click to select first pin to swap");
}

} // namespace PinswapCommand

using namespace PinswapCommand;

cCmdPinswap::cCmdPinswap() = default;

cCmdPinswap::~cCmdPinswap()
{
  // The highlight shown in the window is this command's, so it must go when the command does.
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  m_picker.Reset();
}

cCommand::eCommandState cCmdPinswap::Start()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  m_picker.Init(board, drawWindow, queue);
  for (int i = 0; i < 2; ++i) {
    m_pads[i] = nullptr;
    m_elements[i] = nullptr;
    m_pins[i] = nullptr;
    m_instances[i] = nullptr;
  }
  // A board is enough by itself; EditShownSheet is only asked when there is none.
  if (!board && !EditShownSheet(editorWindow, drawing))
    return Error(TR("The Pinswap command can only be used in a board or schematic!"));
  SetPrompt(PinswapCommand::FirstPrompt());
  return csContinue;
}

void cCmdPinswap::Clear()
{
  if (drawWindow)
    drawWindow->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  m_picker.Reset();
}

cCommand::eCommandState cCmdPinswap::Click(int32_t x, int32_t y, uint32_t)
{
  const oDrawing* drawing = GetDrawing();
  if (drawing && drawing->GetBoard())
    BoardClick(x, y);
  else
    SheetClick(x, y);
  return csContinue;
}

cCommand::eCommandState cCmdPinswap::RightClick(int32_t x, int32_t y, uint32_t flags)
{
  // The same condition as in TakesRightClick; the two must stay in step, or the click would go to
  // the wrong handler.
  if (m_picker.IsChoosing()) {
    m_picker.Next();
    return csContinue;
  }
  return cCommand::RightClick(x, y, flags);
}

bool cCmdPinswap::TakesRightClick(int32_t, int32_t)
{
  // While the user chooses among the pads under a click, the right button moves on
  // instead of opening the context menu.
  return m_picker.IsChoosing();
}

void cCmdPinswap::Reset(bool first, bool discard)
{
  // Only a first reset that also discards drops the picks; every other combination leaves a
  // half-made choice as it is.
  if (!(first && discard))
    return;
  Clear();
  // Clear takes away the highlight and the picker's state but not the picks, so each caller nulls
  // the slots itself.
  m_pads[0] = m_pads[1] = nullptr;
  m_elements[0] = m_elements[1] = nullptr;
  m_pins[0] = m_pins[1] = nullptr;
  m_instances[0] = m_instances[1] = nullptr;
  SetPrompt(PinswapCommand::FirstPrompt());
}

void cCmdPinswap::HighlightPad(oElement* element, oContact* pad)
{
  if (!drawWindow || !element || !pad)
    return;
  // The pad is drawn through its element's transformation, so that the highlight appears where the
  // pad is placed in the board.
  cTransformation placement;
  element->GetTransformation(placement);
  drawWindow->SetPseudoObject(pad, false, false, placement, false);
}

void cCmdPinswap::HighlightPin(oInstance* instance, oPin* pin)
{
  if (!drawWindow || !instance || !pin)
    return;
  cTransformation placement;
  instance->ApplyPlacement(placement);
  drawWindow->SetPseudoObject(pin, false, false, placement, false);
}

void cCmdPinswap::BoardClick(int32_t x, int32_t y)
{
  SetPrompt(QStringLiteral(""));
  if (!m_pads[0]) {
    const int picked = m_picker.Pick(m_elements[0], m_pads[0], x, y);
    // Several pads lie under the click and the user is still choosing. With slot 0 null the next
    // click comes back to this branch and asks the picker again.
    if (picked == cPadPicker::ppChoosing) {
      m_pads[0] = nullptr;
      return;
    }
    if (picked == cPadPicker::ppNothing) {
      m_pads[0] = nullptr;
      m_elements[0] = nullptr;
      Error(QString());
      return;
    }
    HighlightPad(m_elements[0], m_pads[0]);
    // Slot 1 is still null, so only the first pad is checked: a pad that can't be swapped is
    // refused before the user picks a second one.
    if (!CheckAgainstSchematic()) {
      Clear();
      m_pads[0] = nullptr;
      m_elements[0] = nullptr;
      return;
    }
    SetPrompt(TR("Left-click to select second pin to swap"));
    return;
  }
  const int picked = m_picker.Pick(m_elements[1], m_pads[1], x, y);
  if (picked == cPadPicker::ppChoosing) {
    m_pads[1] = nullptr;
    return;
  }
  // A second click that hits no pad also gives up the first pick; the user starts again from the
  // first pad.
  if (picked == cPadPicker::ppNothing) {
    Error(QString());
  } else {
    HighlightPad(m_elements[1], m_pads[1]);
    SwapPads();
  }
  Clear();
  m_pads[0] = m_pads[1] = nullptr;
  m_elements[0] = m_elements[1] = nullptr;
  SetPrompt(PinswapCommand::FirstPrompt());
}

// Follows names from the board to the schematic: the element's name finds the part, its device
// turns the pad name into a gate name and a pin name, the gate gives the placed instance and the
// gate's symbol gives the pin. A link that is missing anywhere leaves the pin null and ends in one
// common message.
bool cCmdPinswap::FindSchematicPin(oElement* element, oContact* pad, oPin*& pin, oInstance*& instance)
{
  pin = nullptr;
  instance = nullptr;
  const oDrawing* drawing = GetDrawing();
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  const oSchematic* schematic = partner ? partner->GetSchematic() : nullptr;
  const oPart* part = schematic && element ? schematic->FindPart(element->GetName(), true) : nullptr;
  const oDevice* device = part ? part->GetDevice() : nullptr;
  const QString padName = pad ? pad->GetName() : QString();
  if (device) {
    QString gateName;
    const QString pinName = device->FindPinOfPadName(padName, &gateName);
    const oGate* gate = !pinName.isEmpty() && part->GetDeviceSet() ? part->GetDeviceSet()->FindGate(gateName) : nullptr;
    // A gate that is not placed on a sheet has no entry and yields null, which counts as no pin.
    instance = gate ? part->GetInstancesByGate().value(gate) : nullptr;
    pin = instance && gate->GetSymbol() ? gate->GetSymbol()->FindPin(pinName) : nullptr;
  }
  if (!pin) {
    instance = nullptr;
    Error(TR("Pad %1 has no corresponding pin used in the schematic!").arg(padName));
    return false;
  }
  // From here on pin and instance stay set even when the result is false, so callers must go by
  // the return value. Level 0 marks a pin that may not be swapped.
  if (pin->GetSwapLevel() == 0) {
    Error(TR("Pin %1 (Pad %2) has SwapLevel %3 and therefore can't be swapped!")
            .arg(pin->GetName(), padName, QStringLiteral("0")));
    return false;
  }
  // A swap moves the signal of one pad only, so the other pads of the pin would no longer agree
  // with it. The device is not null here, since the pin was found through it.
  if (device->GetPadNamesOfPin(instance->GetGate(), pin).size() > 1) {
    Error(TR("Pin %1 (Pad %2) is connected to several pads and therefore can't be swapped!")
            .arg(pin->GetName(), padName));
    return false;
  }
  return true;
}

bool cCmdPinswap::CheckAgainstSchematic()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing || !drawing->GetPartner())
    return true;
  oPin* first = nullptr;
  oInstance* firstInstance = nullptr;
  if (!FindSchematicPin(m_elements[0], m_pads[0], first, firstInstance))
    return false;
  // Called after the first click, with nothing yet to compare.
  if (!m_pads[1])
    return true;
  oPin* second = nullptr;
  oInstance* secondInstance = nullptr;
  if (!FindSchematicPin(m_elements[1], m_pads[1], second, secondInstance))
    return false;
  // The placed gates are compared, not the parts: pins of two gates in one part are refused even
  // if their swap levels match.
  if (firstInstance != secondInstance) {
    Error(TR("Can't swap pins that belong to different gates!"));
    return false;
  }
  // Level 0 was refused above, so equal levels are non-zero here: 1 and 1 pass, 1 and 2 do not.
  if (first->GetSwapLevel() != second->GetSwapLevel()) {
    Error(TR("Pins %1 and %2 have different swaplevels!").arg(first->GetName(), second->GetName()));
    return false;
  }
  return true;
}

void cCmdPinswap::SwapPads()
{
  oDrawing* drawing = GetDrawing();
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return;
  if (m_elements[0] != m_elements[1]) {
    Error(TR("Can't swap pads that belong to different parts!"));
    return;
  }
  if (!CheckAgainstSchematic())
    return;
  const oSignal* first = board->FindSignalOfContact(m_elements[0], m_pads[0]->GetName());
  const oSignal* second = board->FindSignalOfContact(m_elements[1], m_pads[1]->GetName());
  // The test of first keeps two pads without a signal from counting as one net; a pad with a
  // signal may be swapped with one that has none.
  if (first && first == second) {
    Error(TR("Pins belong to same net!"));
    return;
  }
  drawing->BeginUndoStep(GetCommandLine(QString()));
  board->SwapContacts(m_elements[0], m_pads[0], m_elements[1], m_pads[1]);
  drawing->EndUndoStep();
}

void cCmdPinswap::SheetClick(int32_t x, int32_t y)
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return;
  oInstance* instance = nullptr;
  oPin* pin = sheet->FindPinAt(x, y, false, true, &instance);
  if (!pin) {
    Error(TR("No object selected!"));
  } else if (pin->GetSwapLevel() == 0) {
    // A pin of level 0 is treated like a miss from here on, so the code below only has to test for
    // null.
    Error(TR("Pin %1 has SwapLevel %2 and therefore can't be swapped!").arg(pin->GetName(), QStringLiteral("0")));
    pin = nullptr;
    instance = nullptr;
  } else {
    HighlightPin(instance, pin);
  }
  // A failed first click leaves the command waiting for the first pin, whereas a failed second
  // click falls through to the end and drops the first pin too.
  if (!m_pins[0]) {
    if (!pin)
      return;
    m_pins[0] = pin;
    m_instances[0] = instance;
    SetPrompt(TR("Left-click to select second pin to swap"));
    return;
  }
  if (pin) {
    m_pins[1] = pin;
    m_instances[1] = instance;
    SwapPins();
  }
  Clear();
  m_pins[0] = m_pins[1] = nullptr;
  m_instances[0] = m_instances[1] = nullptr;
  SetPrompt(PinswapCommand::FirstPrompt());
}

void cCmdPinswap::SwapPins()
{
  oDrawing* drawing = GetDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  oPin* first = m_pins[0];
  oPin* second = m_pins[1];
  oInstance* instance = m_instances[0];
  if (!sheet || !first || !second || !instance)
    return;
  // SheetClick lets no pin of level 0 through, so equal levels are enough here.
  if (m_instances[0] != m_instances[1] || first->GetSwapLevel() != second->GetSwapLevel()) {
    Error(TR("Can't swap pin %1 and %2").arg(first->GetName(), second->GetName()));
    return;
  }
  const oSegment* firstSegment = sheet->FindSegmentOfPinRef(instance, first);
  const oSegment* secondSegment = sheet->FindSegmentOfPinRef(instance, second);
  // The parents are compared because one net can have several segments on the sheet. A pin without
  // a segment has no net and passes.
  if (firstSegment && secondSegment && firstSegment->Parent() == secondSegment->Parent()) {
    Error(TR("Pins belong to same net!"));
    return;
  }
  const oDevice* device = instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
  // Pads matter only when a board is attached; without one, pins with several pads may be swapped.
  if (drawing->GetPartner() && device &&
      (device->GetPadNamesOfPin(instance->GetGate(), first).size() > 1 ||
       device->GetPadNamesOfPin(instance->GetGate(), second).size() > 1)) {
    Error(TR("Can't swap pins connected to several pads!"));
    return;
  }
  drawing->BeginUndoStep(GetCommandLine(QString()));
  sheet->SwapPins(instance, first, second);
  drawing->EndUndoStep();
}
