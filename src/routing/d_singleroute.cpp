#include "routing/d_singleroute.h"

cCmdSingleRoute::cCmdSingleRoute()
{
}

cCommand::eCommandState cCmdSingleRoute::Start()
{
  return NotAvailable();
}

cCommand::eCommandState cCmdSingleRoute::QuotedParameter(const QString& text)
{
  return cCmdInteractiveRoute::QuotedParameter(text);
}

cCommand::eCommandState cCmdSingleRoute::WordParameter(const QString& text)
{
  return cCmdInteractiveRoute::WordParameter(text);
}

bool cCmdSingleRoute::RawLeftPress(tPoint, uint32_t)
{
  return true;
}

void cCmdSingleRoute::UpdatePrompt() {}

bool cCmdSingleRoute::FlipBend()
{
  return cCmdInteractiveRoute::FlipBend();
}

bool cCmdSingleRoute::RouteToPoint(tPoint&, uint32_t)
{
  return false;
}

bool cCmdSingleRoute::ApplyRoute(tRouteData&, cRoutePath&, bool)
{
  return true;
}

void cCmdSingleRoute::Complete() {}

void cCmdSingleRoute::Commit() {}

void cCmdSingleRoute::UpdateObstacles() {}

bool cCmdSingleRoute::IsRouteEndValid(const tRouteData&)
{
  return true;
}

void cCmdSingleRoute::StartSingleRoute(tPoint, uint32_t, oAny*) {}
