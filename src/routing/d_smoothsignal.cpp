/*
 * Smooths the routed wires on either side of a clicked wire, on that wire's layer. The command
 * starts only in a board, then stays active, and each left click clears the old pick marks and
 * searches for an object that belongs to a signal. SmoothTrack takes what was found, drops out for
 * airwires and non-wires, trims the pads off the collected chain and passes the rest to the
 * glossing engine as one undo step.
 */
#include "routing/d_smoothsignal.h"

#include "cstools.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/glosser.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <vector>

cCmdSmoothSignal::cCmdSmoothSignal()
{
}

cCommand::eCommandState cCmdSmoothSignal::Start()
{
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root || !root->ToBoard())
    return Error(TR("The Route command can only be used in a board!"));
  // The route layers stay as they are: smoothing follows the clicked wire's layer.
  const eCommandState state = cCommand::Start();
  if (state != csContinue)
    return state;
  UpdatePrompt();
  return csContinue;
}

void cCmdSmoothSignal::UpdatePrompt()
{
  SetPrompt(TR("Left-click on wire to smooth the routed signal on the same layer."));
}

bool cCmdSmoothSignal::RawLeftPress(tPoint point, uint32_t)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return true;
  ClearPickMarks(drawing);
  if (oAny* found = FindRouteStart(drawing, point, [](oAny* object) { return object->Signal() != nullptr; }))
    SmoothTrack(found);
  // The press counts as handled even when nothing was found or smoothed, so the result of
  // SmoothTrack is not looked at.
  return true;
}

bool cCmdSmoothSignal::SmoothTrack(oAny* object)
{
  oSignal* signal = object ? object->Signal() : nullptr;
  oWire* wire = object ? object->ToWire() : nullptr;
  if (!signal || !wire || wire->IsAirWire())
    return false;
  tObjectList track;
  CollectTrack(wire, wire->GetLayer(), track, true);
  // The pads at the ends stay where they are; only the copper between them moves.
  if (!track.empty() && track.front()->ToContact())
    track.pop_front();
  if (!track.empty() && track.back()->ToContact())
    track.pop_back();
  // Nothing is left when the chain held only pads. Leaving before BeginUndoStep keeps an empty
  // step out of the undo list.
  if (track.empty())
    return false;
  oDrawing* drawing = signal->GetOwnerDrawing();
  if (!drawing)
    return false;
  drawing->BeginUndoStep(QStringLiteral("Smooth Route"));
  cRoutePath path(std::vector<oAny*>(track.begin(), track.end()));
  GlossingEngine& engine = GlossingEngine::Instance();
  engine.SetMode(1);
  engine.GlossPath(path, IsOrthogonalBendStyle(drawing), true);
  drawing->EndUndoStep();
  FlashObject(signal);
  return true;
}
