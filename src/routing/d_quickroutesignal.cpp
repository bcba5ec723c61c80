/*
 * Turns a click on an object of a signal into one routing request for the whole signal, and beeps
 * when no airwire is left or the router fails.
 */
#include "routing/d_quickroutesignal.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/simplifyda.h"

cCmdQuickRouteSignal::cCmdQuickRouteSignal() = default;

void cCmdQuickRouteSignal::UpdatePrompt()
{
  SetQuickRoutePrompt(TR("Left-click on airwire, wire, pad, or via, to "), TR("the signal."));
}

bool cCmdQuickRouteSignal::RawLeftPress(tPoint point, uint32_t)
{
  if (oAny* object = PickSignalObject(point))
    RouteSignalOf(object, point);
  return true;
}

void cCmdQuickRouteSignal::RouteSignalOf(oAny* object, tPoint point)
{
  oSignal* Signal = object->Signal();
  if (!KELVO_ASSERT(Signal))
    return;
  const oWire* wire = object->ToWire();
  // A clicked airwire proves by itself that work remains; only for other objects is the signal
  // searched for one.
  if ((wire && wire->IsAirWire()) || Signal->FindNearestAirwire(point.x, point.y)) {
    oDrawing* drawing = GetDrawing();
    if (!router || !drawing || !router->RouteSignal(Signal, drawing))
      Beep();
    FlashObject(Signal);
    return;
  }
  Beep();
  ShowError(TR("Signal Routed."));
}
