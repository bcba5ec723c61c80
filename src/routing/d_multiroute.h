// ROUTEMULTI: route Multiple Airwires.
#pragma once

#include "routing/d_interactiveroute.h"

// Not available yet: the frame's open operations do nothing until the bundle route
// exists.
class cCmdMultiRoute : public cCmdInteractiveRoute
{
public:
  cCmdMultiRoute();
  eCommandState Start() override;

  void UpdatePrompt() override;
  bool RouteToPoint(tPoint& point, uint32_t modifiers) override;
  bool ApplyRoute(tRouteData& route, cRoutePath& path, bool allowPush) override;
  void Complete() override;
  void Commit() override;
  void UpdateObstacles() override;
  bool IsRouteEndValid(const tRouteData& route) override;
};
