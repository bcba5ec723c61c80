/*
 * Routes one airwire per click: RawLeftPress picks an object that has a signal, and RouteAirWireOf
 * chooses the airwire and hands it to the inherited router.
 */
#include "routing/d_quickrouteairwire.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/simplifyda.h"

cCmdQuickRouteAirWire::cCmdQuickRouteAirWire() = default;

void cCmdQuickRouteAirWire::UpdatePrompt()
{
  SetQuickRoutePrompt(TR("Left-click on airwire, wire, pad, or via, to "), TR("the airwire."));
}

bool cCmdQuickRouteAirWire::RawLeftPress(tPoint point, uint32_t)
{
  if (oAny* object = PickSignalObject(point))
    RouteAirWireOf(object, point);
  return true;
}

void cCmdQuickRouteAirWire::RouteAirWireOf(oAny* object, tPoint point)
{
  oSignal* Signal = object->Signal();
  if (!KELVO_ASSERT(Signal))
    return;
  oWire* wire = object->ToWire();
  // A picked wire that is not an airwire falls through to the search around the click point, as a
  // pad or via does.
  oWire* airWire = wire && wire->IsAirWire() ? wire : Signal->FindNearestAirwire(point.x, point.y);
  if (!airWire) {
    Beep();
    ShowError(TR("No Airwire selected"));
    return;
  }
  oDrawing* drawing = GetDrawing();
  // A null router or drawing beeps just like a failed job; the signal flashes in either case.
  if (!router || !drawing || !router->RouteAirWire(airWire, drawing))
    Beep();
  FlashObject(Signal);
}
