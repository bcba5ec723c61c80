/*
 * Collects airwires by drawn lines and routes them as one job. One left press creates
 * selectionTool, mouse moves update it, and the next press lets FinishSelection turn the selected
 * objects into airwires in highlightedAirwires, which the canvas tracks. Further lines add to that
 * container until RouteHighlighted or CancelSelection empties it. Start has to create the
 * container before a line can be finished.
 */
#include "routing/d_quickroutemulti.h"

#include "checks/connectivitygraph.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/routetoolutils.h"
#include "routing/simplifyda.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t QuickRouteMultiRightMark = 0x2;
constexpr int QuickRouteReturnKey = 0x01000004;
constexpr int QuickRouteEnterKey = 0x01000005;

} // namespace

cCmdQuickRouteMulti::cCmdQuickRouteMulti() = default;

cCmdQuickRouteMulti::~cCmdQuickRouteMulti()
{
  // Has to come before the delete below: it makes the canvas stop tracking highlightedAirwires
  // while the container still exists.
  CancelObjectChoice();
  delete highlightedAirwires;
}

cCommand::eCommandState cCmdQuickRouteMulti::Start()
{
  if (!highlightedAirwires)
    highlightedAirwires = new oContainer;
  return cCmdQuickRoute::Start();
}

void cCmdQuickRouteMulti::UpdatePrompt()
{
  SetQuickRoutePrompt(
    TR("Click to draw a line that adds pads, vias, or wires to the selection.  Right-Click to "),
    TR("the highlighted airwires."));
}

bool cCmdQuickRouteMulti::RawLeftPress(tPoint point, uint32_t)
{
  if (selectionTool)
    FinishSelection();
  else
    BeginSelection(point);
  return true;
}

bool cCmdQuickRouteMulti::RawMouseMove(tPoint point, uint32_t modifiers)
{
  // The mark is tested as a bit, so modifiers 0x3 route (0x3 & 0x2 is 0x2), while 0x1 only updates
  // the line.
  if (modifiers & QuickRouteMultiRightMark)
    return RawRightPress(point, modifiers);
  if (selectionTool)
    selectionTool->Update(point, modifiers);
  return true;
}

bool cCmdQuickRouteMulti::RawRightPress(tPoint, uint32_t)
{
  RouteHighlighted();
  return true;
}

void cCmdQuickRouteMulti::KeyPress(int key, uint32_t modifiers)
{
  if (key == QuickRouteReturnKey || key == QuickRouteEnterKey)
    RouteHighlighted();
  else
    cCmdQuickRoute::KeyPress(key, modifiers);
}

void cCmdQuickRouteMulti::CancelObjectChoice()
{
  CancelSelection();
}

bool cCmdQuickRouteMulti::IsChoosingObject()
{
  return selectionTool != nullptr;
}

void cCmdQuickRouteMulti::BeginSelection(tPoint point)
{
  if (!KELVO_ASSERT(!selectionTool))
    return;
  selectionTool = new cSelectLine(drawWindow);
  selectionTool->Begin(point);
}

void cCmdQuickRouteMulti::FinishSelection()
{
  if (!selectionTool || !highlightedAirwires)
    return;
  if (drawWindow)
    drawWindow->SetHighlightObject(nullptr, 0);
  for (oAny* object : selectionTool->TakeSelection()) {
    oSignal* signal = object->Signal();
    if (!signal)
      continue;
    // The search starts from the object's first end, not from the drawn line, so a long wire can
    // yield an airwire far from where the line crossed it.
    const tPoint end = GetFirstEnd(object);
    if (oWire* airWire = signal->FindNearestAirwire(end.x, end.y))
      AddAirwireWithEnds(airWire);
  }
  if (drawWindow)
    drawWindow->SetTrackedObject(highlightedAirwires, IdentityTransformation, false);
  delete selectionTool;
  selectionTool = nullptr;
}

void cCmdQuickRouteMulti::AddAirwireWithEnds(oWire* airWire)
{
  highlightedAirwires->Add(airWire);
  const oSignal* signal = airWire->Signal();
  if (!signal)
    return;
  std::vector<oAny*> firstEnd, secondEnd;
  signal->GetConnectivityGraph().GetAirwireEndContacts(airWire, firstEnd, secondEnd);
  for (oAny* contact : firstEnd)
    highlightedAirwires->Add(contact);
  for (oAny* contact : secondEnd)
    highlightedAirwires->Add(contact);
}

void cCmdQuickRouteMulti::RouteHighlighted()
{
  if (!highlightedAirwires || highlightedAirwires->Empty())
    return;
  // The airwires are copied out first because the container is emptied before the job starts.
  std::vector<oWire*> airWires;
  for (oAny* item : highlightedAirwires->GetItems()) {
    oWire* wire = item->ToWire();
    // The container also holds the contacts at the airwire ends, so other items are skipped here.
    // If three selected pads led to the same airwire, the first adds it and the search rejects any
    // repeats, leaving one entry.
    if (wire && wire->IsAirWire() && std::find(airWires.begin(), airWires.end(), wire) == airWires.end())
      airWires.push_back(wire);
  }
  // The merge replaces the routed airwires: the canvas must not show a list that
  // still names them.
  DropHighlightedAirwires();
  if (airWires.empty())
    return;
  oDrawing* drawing = GetDrawing();
  if (!router || !drawing || !router->RouteAirWires(airWires, drawing))
    Beep();
}

void cCmdQuickRouteMulti::CancelSelection()
{
  if (selectionTool) {
    selectionTool->Clear();
    delete selectionTool;
    selectionTool = nullptr;
  }
  // Runs even without a line in progress, so airwires gathered by finished lines are dropped too.
  DropHighlightedAirwires();
}

void cCmdQuickRouteMulti::DropHighlightedAirwires()
{
  // The canvas lets go of the container before its contents are cleared.
  if (drawWindow)
    drawWindow->SetTrackedObject(nullptr, IdentityTransformation, true);
  if (highlightedAirwires)
    highlightedAirwires->Clear();
}
