#include "routing/d_multiroute.h"

cCmdMultiRoute::cCmdMultiRoute()
{
}

cCommand::eCommandState cCmdMultiRoute::Start()
{
  return NotAvailable();
}

void cCmdMultiRoute::UpdatePrompt() {}

bool cCmdMultiRoute::RouteToPoint(tPoint&, uint32_t)
{
  return false;
}

bool cCmdMultiRoute::ApplyRoute(tRouteData&, cRoutePath&, bool)
{
  return false;
}

void cCmdMultiRoute::Complete() {}

void cCmdMultiRoute::Commit() {}

void cCmdMultiRoute::UpdateObstacles() {}

bool cCmdMultiRoute::IsRouteEndValid(const tRouteData&)
{
  return true;
}
