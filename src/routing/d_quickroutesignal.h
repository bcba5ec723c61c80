// QROUTESIGNAL: a click on an airwire, wire, pad or via routes every airwire of its
// signal through the quick-route engine.
#pragma once

#include "routing/d_quickroute.h"

class cCmdQuickRouteSignal : public cCmdQuickRoute
{
  Q_OBJECT
public:
  cCmdQuickRouteSignal();
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;
  void UpdatePrompt() override;

  // A signal without an airwire left is reported as routed.
  void RouteSignalOf(oAny* object, tPoint point);
};
