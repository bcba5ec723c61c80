// QROUTESMOOTH: a click on a routed wire runs the chain of wires and vias that
// continues it on its layer through the glossing engine, in one undo step.
#pragma once

#include "routing/d_routebase.h"

class oAny;

class cCmdSmoothSignal : public cCmdRouteBase
{
  Q_OBJECT
public:
  cCmdSmoothSignal();
  eCommandState Start() override;
  bool RawLeftPress(tPoint point, uint32_t modifiers) override;
  void UpdatePrompt() override;

  // Smooths the track through the object when it is a routed wire of a signal; false
  // when nothing was done (no step recorded).
  bool SmoothTrack(oAny* object);
};
