#include "routing/d_multiroute.h"

#include "kelvoassert.h"
#include "routing/d_routebase.h"

cCmdMultiRoute::cCmdMultiRoute() {}

cCmdMultiRoute::~cCmdMultiRoute() {}

int32_t cCmdMultiRoute::GetInitialSpacing()
{
  return GetCurrentGap();
}

void cCmdMultiRoute::SetMinSpacing() {}
void cCmdMultiRoute::DecSpacing() {}
void cCmdMultiRoute::IncSpacing() {}

int cCmdMultiRoute::GetViaPattern()
{
  return 0;
}

bool cCmdMultiRoute::GetZoneBend(bool firstHalf)
{
  return firstHalf;
}

cCommand::eCommandState cCmdMultiRoute::Start()
{
  return NotAvailable();
}

cCommand::eCommandState cCmdMultiRoute::QuotedParameter(const QString&)
{
  return csContinue;
}

cCommand::eCommandState cCmdMultiRoute::WordParameter(const QString& text)
{
  return cCmdInteractiveRoute::WordParameter(text);
}

bool cCmdMultiRoute::RawLeftPress(tPoint, uint32_t)
{
  return true;
}

bool cCmdMultiRoute::RawMouseMove(tPoint point, uint32_t modifiers)
{
  return cCmdInteractiveRoute::RawMouseMove(point, modifiers);
}

bool cCmdMultiRoute::RawRightPress(tPoint, uint32_t)
{
  return true;
}

bool cCmdMultiRoute::RawRightRelease(tPoint, uint32_t)
{
  return true;
}

void cCmdMultiRoute::CancelObjectChoice() {}

bool cCmdMultiRoute::IsChoosingObject()
{
  return selectionTool != nullptr;
}

void cCmdMultiRoute::UpdatePrompt() {}

void cCmdMultiRoute::RemoveLoops(tRouteData&, cRoutePath&) {}

bool cCmdMultiRoute::ApplyRoute(tRouteData&, cRoutePath&, bool)
{
  return true;
}

void cCmdMultiRoute::Complete() {}

void cCmdMultiRoute::Commit() {}

void cCmdMultiRoute::UpdateObstacles() {}

bool cCmdMultiRoute::IsRouteEndValid(const tRouteData&)
{
  return true;
}

void cCmdMultiRoute::EndRoute()
{
  cCmdInteractiveRoute::EndRoute();
}

void cCmdMultiRoute::BeginSelectionLine(tPoint) {}
void cCmdMultiRoute::FinishSelectionLine() {}
void cCmdMultiRoute::BeginRouting() {}

bool cCmdMultiRoute::ValidateRoutes()
{
  return false;
}

void cCmdMultiRoute::ResetSelection() {}

int32_t cCmdMultiRoute::GetMinSpacing() const
{
  return -1;
}

int32_t cCmdMultiRoute::GetMaxSpacing() const
{
  return 0;
}

bool cCmdMultiRoute::QuickRouteOnTarget(tPoint)
{
  return false;
}

QString cCmdMultiRoute::TranslateText(const char* text)
{
  return TR(text);
}
