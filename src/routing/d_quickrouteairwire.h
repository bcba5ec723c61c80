// QROUTEAIRWIRE: a click on an airwire, wire, pad or via routes one airwire of its
// signal through the quick-route engine.
#pragma once

#include "routing/d_quickroute.h"

class cCmdQuickRouteAirWire : public cCmdQuickRoute
{
  Q_OBJECT
public:
  cCmdQuickRouteAirWire();
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;
  void UpdatePrompt() override;

  // The picked airwire itself, else the signal's airwire nearest to the point.
  void RouteAirWireOf(oAny* object, tPoint point);
};
