#include "routing/d_interactiveroute.h"

#include "routing/routepath.h"

// ---------------------------------------------------------------------------------
// Live route placement and route end

bool cCmdInteractiveRoute::RawMouseMove(tPoint point, uint32_t)
{
  mousePoint = point;
  return true;
}

void cCmdInteractiveRoute::RollBackLiveStep()
{
  liveStepPending = false;
}

void cCmdInteractiveRoute::AimHockeyStick(tPoint, tRouteData&, bool, bool, int32_t, const oAny*) {}

bool cCmdInteractiveRoute::PlaceLiveStep()
{
  return false;
}

bool cCmdInteractiveRoute::PlaceSegments(tRouteData&, std::vector<oWire*>&, uint8_t, tPoint)
{
  return false;
}

void cCmdInteractiveRoute::RestoreLastGoodRoutes(tPoint) {}

void cCmdInteractiveRoute::UpdateAirwire(tRouteData&, tPoint) {}

void cCmdInteractiveRoute::MarkPendingRoutes() {}

void cCmdInteractiveRoute::ClearPendingRoute(tRouteData&) {}

void cCmdInteractiveRoute::RemoveLoops(tRouteData&, cRoutePath&) {}

void cCmdInteractiveRoute::ReleaseStartObjects() {}

void cCmdInteractiveRoute::EndRoute() {}

void cCmdInteractiveRoute::Finish() {}
