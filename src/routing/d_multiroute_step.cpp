#include "routing/d_multiroute.h"

#include "model/o_wire.h"

// One step of the bundle: the anchor line, the lead and its followers, their pitch and
// the repairs between neighbours.

bool cCmdMultiRoute::ComputeAnchorLine()
{
  return true;
}

void cCmdMultiRoute::CreateStubWires(tPoint) {}

oWire* cCmdMultiRoute::CreateStubWire(tRouteData&, tPoint)
{
  return nullptr;
}

bool cCmdMultiRoute::RouteToPoint(tPoint&, uint32_t)
{
  return false;
}

void cCmdMultiRoute::ConstrainMousePoint(tPoint&) {}

const oWire* cCmdMultiRoute::GetAnchorWire()
{
  return nullptr;
}

bool cCmdMultiRoute::IsForwardSideRight(tPoint)
{
  return false;
}

int cCmdMultiRoute::GetArrivalSide(const oWire*) const
{
  return 2;
}

bool cCmdMultiRoute::RouteAll(tPoint)
{
  return false;
}

bool cCmdMultiRoute::RouteOne(size_t, int, int32_t, tDirection, tPoint)
{
  return false;
}

tPoint cCmdMultiRoute::GetRouteTarget(size_t, int, int32_t, tDirection, tPoint point)
{
  return point;
}

tPoint cCmdMultiRoute::GetZoneTarget(tPoint point)
{
  return point;
}

tDirection cCmdMultiRoute::GetLeadDirection(size_t, tPoint)
{
  return tDirection();
}

size_t cCmdMultiRoute::LeadIndex(tPoint) const
{
  return 0;
}

tPoint cCmdMultiRoute::OffsetPoint(tPoint point, tDirection, int32_t)
{
  return point;
}

int32_t cCmdMultiRoute::GetEndDistance01()
{
  return 0;
}

int32_t cCmdMultiRoute::GetCurrentGap()
{
  return 0;
}

int32_t cCmdMultiRoute::GetPitch()
{
  return 0;
}

int32_t cCmdMultiRoute::GetPendingViaDiameter()
{
  return 0;
}

int32_t cCmdMultiRoute::GetViaClearance()
{
  return 0;
}

int32_t cCmdMultiRoute::GetViaPitch()
{
  return 0;
}

int32_t cCmdMultiRoute::GetHalfPitch()
{
  return 0;
}

int32_t cCmdMultiRoute::GetFollowerOffset()
{
  return 0;
}

bool cCmdMultiRoute::IsGapTooLarge()
{
  return false;
}

bool cCmdMultiRoute::IsGapTooSmall()
{
  return false;
}

int32_t cCmdMultiRoute::GetBundleClearance()
{
  return spacing;
}

int32_t cCmdMultiRoute::ApplyBundleClearance()
{
  return 0;
}

void cCmdMultiRoute::RestoreWireWireClearance(int32_t) {}

bool cCmdMultiRoute::IsLayerChangePending() const
{
  return false;
}

bool cCmdMultiRoute::IsPointWithinAnchorsZone(tPoint) const
{
  return false;
}

bool cCmdMultiRoute::IsPointBeyondAnchors(tPoint) const
{
  return false;
}

tDirection cCmdMultiRoute::GetViaPatternDirection(tDirection leadDirection, bool, int& staggerSign)
{
  staggerSign = 0;
  return leadDirection;
}

void cCmdMultiRoute::ApplyStagger(tDirection&, int&) {}

void cCmdMultiRoute::CopyLeadArc(tRouteData&, size_t, tPoint) {}

bool cCmdMultiRoute::ResolveNeighbourConflict(size_t, size_t)
{
  return true;
}

bool cCmdMultiRoute::TryPushLead(size_t)
{
  return true;
}
