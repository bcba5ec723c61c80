#include "routing/d_multiroute.h"

#include "Document/Observer.h"
#include "checks/designrules.h"
#include "commands/undo.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_smd.h"
#include "model/o_wire.h"
#include "routing/contourmaker.h"
#include "routing/routepath.h"
#include "routing/routetoolutils.h"
#include "routing/violationdetector.h"
#include "settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

// One step of the bundle: every mouse move rebuilds all routes from their end points,
// so that the bundle moves as parallel tracks: the lead toward the mouse, each other
// route beside its neighbour's end at the pitch.

namespace MultiRouteStepDetail {

// The bend styles that change inside the anchors zone while the bundle's gap is off:
// the rounded and the arc-following styles cannot keep the routes parallel there.
constexpr int FollowingBend = 7;
constexpr int RoundedDiagonalBend = 8;
constexpr int RoundedRightAngleBend = 9;
// Gaps within this many units of the wanted one count as right: the pitch is rounded
// to even units on both sides.
constexpr int64_t GapTolerance = 4;
// A 45-degree rotation step; SMDs at such an angle keep their sides on the compass.
constexpr int EighthTurn = cRotation::FullTurn / 8;
// A follower's arc whose centre lies farther than this from its end stays straight.
constexpr double MaxFollowerArcRadius = 3.2e8;
constexpr double Sin45 = 0.70710678118654752440;

tDirection Between(tPoint from, tPoint to)
{
  return {int32_t(int64_t(to.x) - from.x), int32_t(int64_t(to.y) - from.y)};
}

bool IsZero(tDirection d)
{
  return d.dx == 0 && d.dy == 0;
}

// Quarter turns stay exact; other angles round each component to the nearest unit.
tDirection Turned(tDirection d, int degrees)
{
  switch (((degrees % 360) + 360) % 360) {
  case 0:
    return d;
  case 90:
    return {-d.dy, d.dx};
  case 180:
    return {-d.dx, -d.dy};
  case 270:
    return {d.dy, -d.dx};
  default:
    break;
  }
  const double radians = degrees * M_PI / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  return {RoundToIntClamped(d.dx * c - d.dy * s), RoundToIntClamped(d.dx * s + d.dy * c)};
}

tPoint Moved(tPoint p, int64_t dx, int64_t dy)
{
  return tPoint(ClampToInt(double(p.x + dx)), ClampToInt(double(p.y + dy)));
}

// Which side of the line through the origin along the direction the point lies on:
// 1 left, -1 right, 0 on it.
int SideOf(tPoint origin, double dx, double dy, tPoint point)
{
  const double cross = dx * (double(point.y) - origin.y) - dy * (double(point.x) - origin.x);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

tPoint FootOnLine(tPoint point, tPoint origin, double dx, double dy)
{
  const double lengthSquared = dx * dx + dy * dy;
  if (lengthSquared == 0)
    return point;
  const double t = (dx * (double(point.x) - origin.x) + dy * (double(point.y) - origin.y)) / lengthSquared;
  return tPoint(RoundToIntClamped(origin.x + t * dx), RoundToIntClamped(origin.y + t * dy));
}

int32_t RoundedUpToEven(int64_t value)
{
  int32_t result = int32_t(std::clamp<int64_t>(value, INT32_MIN + 1, INT32_MAX - 1));
  MakeEven(result, true);
  return result;
}

int32_t Truncated(double value)
{
  return ClampToInt(std::trunc(value));
}

int32_t CeilingToInt(double value)
{
  return ClampToInt(std::ceil(value));
}

// Restores the drawing's bend style however the step ends.
class tBendStyleOverride {
public:
  explicit tBendStyleOverride(int& style) : style(style), saved(style) {}
  ~tBendStyleOverride() { style = saved; }
  tBendStyleOverride(const tBendStyleOverride&) = delete;
  tBendStyleOverride& operator=(const tBendStyleOverride&) = delete;
  int Saved() const { return saved; }

private:
  int& style;
  const int saved;
};

// Styles with their own rounded or following shapes become the plain style of their
// family.
int PlainBendStyle(int style)
{
  switch (style) {
  case RoundedDiagonalBend:
  case FollowingBend:
    return 1;
  case RoundedRightAngleBend:
    return 0;
  default:
    return style;
  }
}

void DeleteUnplacedWires(std::vector<oWire*>& wires)
{
  for (oWire* wire : wires)
    if (!wire->Parent())
      delete wire;
  wires.clear();
}

oWire* DuplicateUnplaced(const oWire* wire)
{
  oWire* copy = static_cast<oWire*>(wire->Duplicate());
  copy->SetOwner(nullptr);
  return copy;
}

void SetOwners(const std::vector<oWire*>& wires, oAny* owner)
{
  for (oWire* wire : wires)
    wire->SetOwner(owner);
}

// The design rules of the drawing, whose wire-to-wire rule the bundle borrows.
cDesignRules* RulesOf(const oDrawing* drawing)
{
  return drawing ? drawing->GetDesignRules() : nullptr;
}

} // namespace MultiRouteStepDetail

using namespace MultiRouteStepDetail;

// ---------------------------------------------------------------------------------
// The anchor line

bool cCmdMultiRoute::ComputeAnchorLine()
{
  if (theRoutes.empty())
    return false;
  int64_t left = DrawingAreaLimit, bottom = DrawingAreaLimit, right = -DrawingAreaLimit, top = -DrawingAreaLimit;
  for (const tRouteData& route : theRoutes) {
    const tPoint end = GetOpenEndPoint(route);
    left = std::min<int64_t>(left, end.x);
    right = std::max<int64_t>(right, end.x);
    bottom = std::min<int64_t>(bottom, end.y);
    top = std::max<int64_t>(top, end.y);
  }
  const int angle = int(AngleOfVectorDeg(double(right - left), double(top - bottom)));
  const bool tall = (angle >= 67.5 && angle <= 112.5) || (angle >= 247.5 && angle <= 292.5);
  const bool wide = angle >= 337.5 || angle <= 22.5;
  tPoint a, b;
  // Routes sort along the line by one coordinate, then the other; the sign of the
  // second key differs between the kinds of line.
  bool xFirst = true;
  bool yAscending = true;
  if (tall) {
    const int32_t midX = int32_t((left + right) / 2);
    a = tPoint(midX, int32_t(bottom));
    b = tPoint(midX, int32_t(top));
    xFirst = false;
  } else if (wide) {
    const int32_t midY = int32_t((bottom + top) / 2);
    a = tPoint(int32_t(left), midY);
    b = tPoint(int32_t(right), midY);
  } else {
    const tPoint lowerLeft{int32_t(left), int32_t(bottom)}, upperLeft{int32_t(left), int32_t(top)};
    const tPoint upperRight{int32_t(right), int32_t(top)}, lowerRight{int32_t(right), int32_t(bottom)};
    bool hasStart = false, hasEnd = false;
    tPoint start, startPartner, end, endPartner;
    for (const tRouteData& route : theRoutes) {
      const tPoint p = GetOpenEndPoint(route);
      if (p == lowerLeft) {
        hasStart = true;
        start = lowerLeft;
        startPartner = upperRight;
      } else if (p == upperLeft) {
        hasStart = true;
        start = upperLeft;
        startPartner = lowerRight;
      } else if (p == upperRight) {
        hasEnd = true;
        end = upperRight;
        endPartner = lowerLeft;
      } else if (p == lowerRight) {
        hasEnd = true;
        end = lowerRight;
        endPartner = upperLeft;
      }
    }
    if (!hasStart && !hasEnd) {
      Error(TranslateText("The routing start points are too complex to begin routing.    For best results, align the "
                          "route starting objects horizontally, vertically, or diagonally.   Use the single-wire ROUTE "
                          "command to accomplish this before using the ROUTEMULTI command."));
      return false;
    }
    a = hasStart ? start : endPartner;
    b = hasEnd ? end : startPartner;
    const int64_t dx = std::llabs(int64_t(b.x) - a.x);
    const int64_t dy = std::llabs(int64_t(b.y) - a.y);
    if (dx < dy)
      b.x = int32_t(b.x + (dy - dx));
    else if (dx > dy)
      b.y = int32_t(b.y <= a.y ? b.y - (dx - dy) : b.y + (dx - dy));
    yAscending = a.y < b.y;
  }
  std::stable_sort(theRoutes.begin(), theRoutes.end(), [this, xFirst, yAscending](const tRouteData& p, const tRouteData& q) {
    const tPoint u = GetOpenEndPoint(p);
    const tPoint v = GetOpenEndPoint(q);
    if (xFirst) {
      if (u.x != v.x)
        return u.x < v.x;
      return yAscending ? u.y < v.y : u.y > v.y;
    }
    if (u.y != v.y)
      return u.y < v.y;
    return u.x < v.x;
  });
  if (const oDrawing* drawing = GetDrawing(); drawing && drawing->GetSettings().wireBend == FollowingBend) {
    a = GetOpenEndPoint(theRoutes.front());
    b = GetOpenEndPoint(theRoutes.back());
  }
  anchorStart = a;
  anchorEnd = b;
  return true;
}

void cCmdMultiRoute::CreateStubWires(tPoint point)
{
  bool firstGotOne = false;
  bool lastGotOne = false;
  for (size_t i = 0; i < theRoutes.size(); ++i) {
    tRouteData& route = theRoutes[i];
    if (route.routeStateHistory.size() != 1)
      continue;
    if (oWire* stub = CreateStubWire(route, point)) {
      route.stubWire.reset(stub);
      firstGotOne = firstGotOne || i == 0;
      lastGotOne = lastGotOne || i + 1 == theRoutes.size();
    }
  }
  // The stubs moved the ends of the outer routes: the line runs through their new ends.
  if (firstGotOne && lastGotOne)
    ComputeAnchorLine();
}

oWire* cCmdMultiRoute::CreateStubWire(tRouteData& route, tPoint point)
{
  const oSmd* smd = route.startObj ? route.startObj->ToSmd() : nullptr;
  const oDrawing* drawing = GetDrawing();
  if (!smd || !drawing || smd->GetDx() == smd->GetDy() || smd->GetRotation().GetAngle() % EighthTurn != 0)
    return nullptr;
  INTERACTIVE_ROUTE_CHECK(route.stubWire == nullptr, "RouteData.stubWire == nullptr");
  int32_t cx = 0, cy = 0;
  smd->GetCenter(cx, cy);
  const tPoint centre(cx, cy);
  const tDirection along = Between(anchorStart, anchorEnd);
  const tDirection out = Turned(along, GetTurn(anchorStart, anchorEnd, point) == 0 ? 90 : -90);
  const int32_t length = std::max(smd->GetDx(), smd->GetDy()) / 2 + 2 * route.width;
  const tPoint end = OffsetPoint(centre, out, length);
  oWire* stub = new oWire();
  stub->Set(centre.x, centre.y, end.x, end.y, route.width, drawing->GetSettings().GetCurrentLayer(), 0);
  INTERACTIVE_ROUTE_CHECK(stub->OneEnd() != tPoint(0, 0), "StubWire->OneEnd() != tPoint(0, 0)");
  INTERACTIVE_ROUTE_CHECK(stub->OtherEnd() != tPoint(0, 0), "StubWire->OtherEnd() != tPoint(0, 0)");
  return stub;
}

// ---------------------------------------------------------------------------------
// The step

bool cCmdMultiRoute::RouteToPoint(tPoint& point, uint32_t modifiers)
{
  const auto dropStepWires = [this] {
    for (tRouteData& route : theRoutes) {
      DeleteUnplacedWires(route.hockeyStick);
      route.stubWire.reset();
    }
  };
  dropStepWires();
  SnapToSignal(nullptr, point, modifiers);
  if (!IsRouting())
    return false;
  // A line that cannot be made now leaves the one of the last step in force.
  ComputeAnchorLine();
  CreateStubWires(point);
  ConstrainMousePoint(point);
  if (IsForwardSideRight(point)) {
    std::reverse(theRoutes.begin(), theRoutes.end());
    std::swap(anchorStart, anchorEnd);
  }
  if (!RouteAll(point)) {
    dropStepWires();
    return false;
  }
  return true;
}

void cCmdMultiRoute::ConstrainMousePoint(tPoint& point)
{
  const oWire* anchorWire = GetAnchorWire();
  const oDrawing* drawing = GetDrawing();
  if (!anchorWire || !drawing)
    return;
  const tPoint a = anchorStart;
  const tPoint b = anchorEnd;
  const int arrival = GetArrivalSide(anchorWire);
  // The routes advance away from the side the anchor wire comes from.
  const int toForward = arrival == 0 ? -1 : 1;
  if (drawing->GetSettings().wireBend == RoundedDiagonalBend) {
    const tDirection fromA = Turned(Between(a, b), 135 * toForward);
    const tDirection fromB = Turned(Between(b, a), -135 * toForward);
    // The outer side of each ray is the one that holds the anchor line's extension
    // past that ray's start.
    const tPoint pastA = Moved(a, int64_t(a.x) - b.x, int64_t(a.y) - b.y);
    const tPoint pastB = Moved(b, int64_t(b.x) - a.x, int64_t(b.y) - a.y);
    const int outerA = SideOf(a, fromA.dx, fromA.dy, pastA);
    const int outerB = SideOf(b, fromB.dx, fromB.dy, pastB);
    if (outerA != 0 && SideOf(a, fromA.dx, fromA.dy, point) == outerA)
      point = FootOnLine(point, a, fromA.dx, fromA.dy);
    else if (outerB != 0 && SideOf(b, fromB.dx, fromB.dy, point) == outerB)
      point = FootOnLine(point, b, fromB.dx, fromB.dy);
  }
  const int side = GetTurn(a, b, point);
  const bool onArrivalSide = arrival == 0 ? side == 0 : side != 0;
  if (onArrivalSide)
    point = FootOnLine(point, a, double(b.x) - a.x, double(b.y) - a.y);
}

const oWire* cCmdMultiRoute::GetAnchorWire()
{
  for (const tRouteData& route : theRoutes)
    if (route.stubWire)
      return route.stubWire.get();
  for (const tRouteData& route : theRoutes) {
    const oAny* anchor = route.routeStateHistory.empty() ? nullptr : GetAnchorObject(route);
    const oWire* wire = anchor ? anchor->ToWire() : nullptr;
    if (wire && !(GetTurn(anchorStart, anchorEnd, wire->OneEnd()) == 2 &&
                  GetTurn(anchorStart, anchorEnd, wire->OtherEnd()) == 2))
      return wire;
  }
  return nullptr;
}

bool cCmdMultiRoute::IsForwardSideRight(tPoint point)
{
  if (const oWire* anchorWire = GetAnchorWire())
    return GetArrivalSide(anchorWire) == 0;
  return GetTurn(anchorStart, anchorEnd, point) == 1;
}

int cCmdMultiRoute::GetArrivalSide(const oWire* wire) const
{
  const tDirection along = GetEndDirection(wire);
  const tPoint behind = Moved(wire->OtherEnd(), -int64_t(along.dx), -int64_t(along.dy));
  return GetTurn(anchorStart, anchorEnd, behind);
}

bool cCmdMultiRoute::RouteAll(tPoint point)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || theRoutes.empty())
    return false;
  const int32_t offset = GetFollowerOffset();
  const bool inZone = IsPointWithinAnchorsZone(point);
  tBendStyleOverride bendStyle(drawing->GetSettings().wireBend);
  if (inZone && (IsGapTooLarge() || IsGapTooSmall()))
    drawing->GetSettings().wireBend = PlainBendStyle(bendStyle.Saved());

  const size_t n = theRoutes.size();
  const size_t lead = LeadIndex(point);
  const bool leadIsFirst = lead == 0;
  tDirection direction;
  int staggerSign = 0;
  for (size_t step = 0; step < n; ++step) {
    const size_t index = leadIsFirst ? step : n - 1 - step;
    const int neighbour = step == 0 ? -1 : int(leadIsFirst ? index - 1 : index + 1);
    if (!RouteOne(index, neighbour, offset, direction, point))
      return false;
    if (step == 0) {
      // The mouse on the lead's end: nothing moves this step.
      if (theRoutes[lead].hockeyStick.empty())
        return true;
      const tDirection leadDirection = GetLeadDirection(lead, point);
      direction = Turned(leadDirection, leadIsFirst ? -90 : 90);
      if (IsLayerChangePending())
        direction = GetViaPatternDirection(leadDirection, leadIsFirst, staggerSign);
    }
    ApplyStagger(direction, staggerSign);
  }

  if (theRoutes.front().hockeyStick.empty())
    return true;
  for (const std::pair<size_t, size_t>& repair : GetRepairOrder(n, inZone, leadIsFirst))
    if (!ResolveNeighbourConflict(repair.first, repair.second))
      return false;
  return true;
}

bool cCmdMultiRoute::RouteOne(size_t index, int neighbour, int32_t offset, tDirection direction, tPoint point)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || index >= theRoutes.size())
    return false;
  const bool isLead = neighbour < 0;
  if (!isLead && theRoutes[size_t(neighbour)].hockeyStick.empty())
    return true;
  tPoint target = GetRouteTarget(index, neighbour, offset, direction, point);
  tRouteData& route = theRoutes[index];
  if (!CanPlaceViaAt(route.signal, target))
    return false;
  const cDrawingSettings& settings = drawing->GetSettings();
  const int style = settings.wireBend;
  const size_t n = theRoutes.size();
  const size_t middle = n % 2 == 0 ? n / 2 - 1 : n / 2;
  const bool useFlip = style != FollowingBend;
  const bool flip = IsPointWithinAnchorsZone(point) ? GetZoneBend(middle >= index) : IsPointBeyondAnchors(point);
  int32_t radius = 0;
  if (style == RoundedDiagonalBend || style == RoundedRightAngleBend) {
    const int64_t steps = std::llabs(int64_t(LeadIndex(point)) - int64_t(index));
    radius = ClampToInt(double(GetParameterListValue(settings.routeRadius, 0)) + double(GetPitch()) * double(steps));
  }
  if (style == FollowingBend && !isLead && IsGapTooLarge()) {
    CopyLeadArc(route, LeadIndex(point), target);
  } else {
    std::unique_ptr<oWire> reference;
    if (style == FollowingBend) {
      // The arc leaves the route's end at a right angle to the anchor line, toward
      // the forward side.
      const tPoint end = GetOpenEndPoint(route);
      const tDirection r = Turned(Between(anchorStart, anchorEnd), 90);
      const tPoint from = Moved(end, -int64_t(r.dx), -int64_t(r.dy));
      reference = std::make_unique<oWire>();
      reference->Set(from.x, from.y, end.x, end.y, route.width, settings.GetCurrentLayer(), 0);
    }
    AimHockeyStick(target, route, useFlip, flip, radius, reference.get());
    if (route.stubWire)
      route.hockeyStick.insert(route.hockeyStick.begin(), DuplicateUnplaced(route.stubWire.get()));
  }
  if (isLead && !route.hockeyStick.empty() && settings.obstacleMode != 0)
    return TryPushLead(index);
  return true;
}

tPoint cCmdMultiRoute::GetRouteTarget(size_t, int neighbour, int32_t offset, tDirection direction, tPoint point)
{
  if (neighbour < 0)
    return IsPointWithinAnchorsZone(point) ? GetZoneTarget(point) : point;
  const tRouteData& other = theRoutes[size_t(neighbour)];
  const tPoint end = other.hockeyStick.empty() ? GetOpenEndPoint(other) : other.hockeyStick.back()->OtherEnd();
  return OffsetPoint(end, direction, offset);
}

tPoint cCmdMultiRoute::GetZoneTarget(tPoint point)
{
  const tPoint a = anchorStart;
  const tPoint b = anchorEnd;
  const tDirection forward = Turned(Between(a, b), 90);
  const int32_t fromLine = DistancePointSegment(a.x, a.y, b.x, b.y, point.x, point.y);
  if (!IsGapTooLarge() && !IsGapTooSmall()) {
    const tPoint first = GetOpenEndPoint(theRoutes.front());
    if (a.y == b.y)
      return tPoint(first.x, point.y);
    if (a.x == b.x)
      return tPoint(point.x, first.y);
    return OffsetPoint(first, forward, fromLine);
  }
  // The gap is off: the bundle is centred on the anchor line at the pitch.
  INTERACTIVE_ROUTE_CHECK(theRoutes.size() >= 2, "theRoutes.size() >= 2");
  const int32_t half = RoundedUpToEven(GetTruncatedDistance(a, b) / 2);
  const tPoint middle = OffsetPoint(a, Between(a, b), half);
  const int32_t spread = RoundedUpToEven(int64_t(theRoutes.size() - 1) * GetHalfPitch());
  const tPoint start = OffsetPoint(middle, Between(b, a), spread);
  return OffsetPoint(start, forward, RoundedUpToEven(fromLine));
}

tDirection cCmdMultiRoute::GetLeadDirection(size_t lead, tPoint point)
{
  if (IsPointWithinAnchorsZone(point))
    return Turned(Between(anchorStart, anchorEnd), 90);
  const tRouteData& route = theRoutes[lead];
  if (route.hockeyStick.empty())
    return tDirection();
  const oWire* last = route.hockeyStick.back();
  if (last->IsArc()) {
    const oDrawing* drawing = GetDrawing();
    return drawing && drawing->GetSettings().wireBend == FollowingBend ? GetEndDirection(last)
                                                                       : GetEndCompassStep(last);
  }
  const tDirection own = Between(last->OneEnd(), last->OtherEnd());
  if (!IsGapTooLarge())
    return own;
  const oAny* anchor = GetAnchorObject(route);
  const oWire* anchorWire = anchor ? anchor->ToWire() : nullptr;
  if (!anchorWire)
    return own;
  tDirection replaced;
  if (route.hockeyStick.size() == 1) {
    replaced = Between(anchorWire->OneEnd(), anchorWire->OtherEnd());
  } else {
    // The first leg still runs along the anchor wire and is shorter than the bundle is
    // wide at its ends: the followers line up across that leg.
    const oWire* first = route.hockeyStick.front();
    const tPoint w1 = anchorWire->OneEnd();
    const tPoint w2 = anchorWire->OtherEnd();
    if (GetTurn(w1, w2, first->OneEnd()) != 2 || GetTurn(w1, w2, first->OtherEnd()) != 2)
      return own;
    const double across = double(theRoutes.front().width + spacing) * double(theRoutes.size() - 1);
    const double diagonal = std::trunc(std::sqrt(2.0 * across * across));
    const int64_t span = GetTruncatedDistance(GetOpenEndPoint(theRoutes.front()), GetOpenEndPoint(theRoutes.back()));
    if (!(first->GetLength() + diagonal < double(span)))
      return own;
    replaced = Between(first->OneEnd(), first->OtherEnd());
  }
  return Turned(replaced, IsPointBeyondAnchors(point) ? -90 : 90);
}

size_t cCmdMultiRoute::LeadIndex(tPoint point) const
{
  return !theRoutes.empty() && IsPointBeyondAnchors(point) ? theRoutes.size() - 1 : 0;
}

tPoint cCmdMultiRoute::OffsetPoint(tPoint point, tDirection direction, int32_t distance)
{
  if (distance == 0 || IsZero(direction))
    return point;
  if (direction.dx == 0)
    return Moved(point, 0, int64_t(Sign(direction.dy)) * distance);
  if (direction.dy == 0)
    return Moved(point, int64_t(Sign(direction.dx)) * distance, 0);
  double ux, uy;
  if (std::llabs(direction.dx) == std::llabs(direction.dy)) {
    ux = uy = std::fabs(double(distance)) / std::sqrt(2.0);
  } else {
    const double length = std::hypot(double(direction.dx), double(direction.dy));
    ux = std::fabs(double(distance) * double(direction.dx) / length);
    uy = std::fabs(double(distance) * double(direction.dy) / length);
  }
  const int64_t mx = RoundedUpToEven(int64_t(std::ceil(ux)));
  const int64_t my = RoundedUpToEven(int64_t(std::ceil(uy)));
  return Moved(point, Sign(direction.dx) * mx, Sign(direction.dy) * my);
}

// ---------------------------------------------------------------------------------
// Distances of the bundle

int32_t cCmdMultiRoute::GetEndDistance01()
{
  if (theRoutes.size() < 2)
    return 0;
  int32_t distance = ClampToInt(double(GetTruncatedDistance(GetOpenEndPoint(theRoutes[0]), GetOpenEndPoint(theRoutes[1]))));
  MakeEven(distance, false);
  return distance;
}

int32_t cCmdMultiRoute::GetCurrentGap()
{
  INTERACTIVE_ROUTE_CHECK(IsRouting(), "IsRouting()");
  const double width0 = theRoutes.empty() ? 0.0 : theRoutes[0].width;
  const double width1 = theRoutes.size() < 2 ? 0.0 : theRoutes[1].width;
  return MultiRouteStepDetail::Truncated(GetEndDistance01() - width0 * 0.5 - width1 * 0.5);
}

int32_t cCmdMultiRoute::GetPitch()
{
  const double width0 = theRoutes.empty() ? 0.0 : theRoutes[0].width;
  const double width1 = theRoutes.size() < 2 ? 0.0 : theRoutes[1].width;
  int64_t pitch = MultiRouteStepDetail::Truncated(width0 * 0.5 + spacing + width1 * 0.5);
  if (IsLayerChangePending()) {
    const int64_t diameter = GetPendingViaDiameter();
    const int64_t clearance = GetViaClearance();
    // The vias of neighbours must keep their own clearance.
    if (pitch - diameter < clearance)
      pitch = diameter + clearance;
  }
  return RoundedUpToEven(pitch);
}

int32_t cCmdMultiRoute::GetPendingViaDiameter()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return 0;
  const cDrawingSettings& settings = drawing->GetSettings();
  const int drill = GetParameterListValue(settings.viaDrill, 0);
  const int diameter = GetParameterListValue(settings.viaDiameter, 0);
  const cDesignRules* rules = RulesOf(drawing);
  if (!rules)
    return diameter;
  const int current = settings.GetCurrentLayer();
  const int low = std::min<int>(current, nextLayer);
  const int high = std::max<int>(current, nextLayer);
  int32_t largest = 0;
  for (int layer = low; layer <= high; ++layer)
    largest = std::max(largest, int32_t(rules->GetViaDiameter(layer, drill, diameter, false)));
  return largest;
}

int32_t cCmdMultiRoute::GetViaClearance()
{
  const int32_t clearance = std::max(GetLargestPairClearance(&cDesignRuleParameters::mdViaVia),
                                     GetLargestPairClearance(&cDesignRuleParameters::mdWireVia));
  return std::max(clearance, 0);
}

int32_t cCmdMultiRoute::GetViaPitch()
{
  return ClampToInt(double(GetViaClearance()) + double(GetPendingViaDiameter()));
}

int32_t cCmdMultiRoute::GetHalfPitch()
{
  if (!IsLayerChangePending() || GetViaPattern() != 3)
    return GetPitch() / 2;
  return std::max(CeilingToInt(GetViaPitch() * Sin45), GetPitch()) / 2;
}

int32_t cCmdMultiRoute::GetFollowerOffset()
{
  const int pattern = GetViaPattern();
  if (!IsLayerChangePending() || pattern < 1 || pattern > 3)
    return GetPitch();
  const int32_t pitch = GetPitch();
  if (GetHalfPitch() < pitch)
    return RoundedUpToEven(CeilingToInt(pitch / Sin45));
  return GetViaPitch();
}

bool cCmdMultiRoute::IsGapTooLarge()
{
  INTERACTIVE_ROUTE_CHECK(IsRouting(), "IsRouting()");
  if (IsLayerChangePending())
    return int64_t(GetEndDistance01()) - GetPitch() > GapTolerance;
  return int64_t(GetCurrentGap()) - spacing > GapTolerance;
}

bool cCmdMultiRoute::IsGapTooSmall()
{
  INTERACTIVE_ROUTE_CHECK(IsRouting(), "IsRouting()");
  return int64_t(GetPitch()) - GetEndDistance01() > GapTolerance ||
         int64_t(spacing) - GetCurrentGap() > GapTolerance;
}

int32_t cCmdMultiRoute::GetBundleClearance()
{
  return IsGapTooSmall() ? GetCurrentGap() : spacing;
}

int32_t cCmdMultiRoute::ApplyBundleClearance()
{
  cDesignRules* rules = RulesOf(GetDrawing());
  if (!rules)
    return 0;
  const int32_t old = rules->mdWireWire;
  rules->mdWireWire = GetBundleClearance();
  return old;
}

void cCmdMultiRoute::RestoreWireWireClearance(int32_t oldValue)
{
  if (cDesignRules* rules = RulesOf(GetDrawing()))
    rules->mdWireWire = oldValue;
}

bool cCmdMultiRoute::IsLayerChangePending() const
{
  const oDrawing* drawing = GetDrawing();
  return drawing && nextLayer != drawing->GetSettings().GetCurrentLayer();
}

// ---------------------------------------------------------------------------------
// Position relative to the anchor line

namespace MultiRouteStepDetail {

// Where the point's foot falls along the anchor line: the dot product with the line's
// direction, and the line's squared length.
void ProjectOnAnchor(tPoint a, tPoint b, tPoint point, int64_t& along, int64_t& lengthSquared)
{
  const int64_t abx = int64_t(b.x) - a.x;
  const int64_t aby = int64_t(b.y) - a.y;
  along = (int64_t(point.x) - a.x) * abx + (int64_t(point.y) - a.y) * aby;
  lengthSquared = abx * abx + aby * aby;
}

} // namespace MultiRouteStepDetail

bool cCmdMultiRoute::IsPointWithinAnchorsZone(tPoint point) const
{
  int64_t along = 0, lengthSquared = 0;
  ProjectOnAnchor(anchorStart, anchorEnd, point, along, lengthSquared);
  return along >= 0 && along <= lengthSquared;
}

bool cCmdMultiRoute::IsPointBeyondAnchors(tPoint point) const
{
  int64_t along = 0, lengthSquared = 0;
  ProjectOnAnchor(anchorStart, anchorEnd, point, along, lengthSquared);
  return along > lengthSquared;
}

// ---------------------------------------------------------------------------------
// Via patterns and arcs

tDirection cCmdMultiRoute::GetViaPatternDirection(tDirection leadDirection, bool leadIsFirst, int& staggerSign)
{
  staggerSign = 0;
  switch (GetViaPattern()) {
  case 1: // angle right
    return Turned(leadDirection, leadIsFirst ? -45 : 135);
  case 2: // angle left
    return Turned(leadDirection, leadIsFirst ? -135 : 45);
  case 3: // stagger
    staggerSign = leadIsFirst ? -1 : 1;
    return Turned(leadDirection, leadIsFirst ? -45 : 45);
  default: // perpendicular
    return Turned(leadDirection, leadIsFirst ? -90 : 90);
  }
}

void cCmdMultiRoute::ApplyStagger(tDirection& direction, int& staggerSign)
{
  if (staggerSign == 0)
    return;
  direction = Turned(direction, 90 * staggerSign);
  staggerSign = -staggerSign;
}

void cCmdMultiRoute::CopyLeadArc(tRouteData& route, size_t lead, tPoint target)
{
  DeleteUnplacedWires(route.hockeyStick);
  const oDrawing* drawing = GetDrawing();
  if (!drawing || lead >= theRoutes.size())
    return;
  const std::vector<oWire*>& leadWires = theRoutes[lead].hockeyStick;
  const auto arcAt = std::find_if(leadWires.begin(), leadWires.end(), [](const oWire* wire) { return wire->IsArc(); });
  if (arcAt == leadWires.end())
    return;
  // The angles come in counter-clockwise order, a clockwise arc's exchanged.
  double startAngle = 0, endAngle = 0;
  (*arcAt)->GetArcAngles(startAngle, endAngle);
  const tPoint p = GetOpenEndPoint(route);
  const tPoint t = target;
  oWire* wire = new oWire();
  wire->Set(p.x, p.y, t.x, t.y, route.width, drawing->GetSettings().GetCurrentLayer(), 0);
  // The centre: on the perpendicular bisector of P and T, and on the line through T
  // along the end angle.
  const double mx = (double(p.x) + t.x) / 2, my = (double(p.y) + t.y) / 2;
  const double bx = -(double(t.y) - p.y), by = double(t.x) - p.x;
  const double ex = std::cos(endAngle), ey = std::sin(endAngle);
  const double determinant = bx * ey - by * ex;
  if (determinant != 0) {
    const double u = ((double(t.x) - mx) * ey - (double(t.y) - my) * ex) / determinant;
    const double cx = mx + u * bx, cy = my + u * by;
    if (std::fabs(cx) <= DrawingAreaLimit && std::fabs(cy) <= DrawingAreaLimit &&
        std::hypot(cx - t.x, cy - t.y) <= MaxFollowerArcRadius) {
      double sweep = AngleOfVectorDeg(t.x - cx, t.y - cy) - AngleOfVectorDeg(p.x - cx, p.y - cy);
      if (sweep < 0)
        sweep += 360;
      const double chordCross = (double(t.x) - p.x) * (cy - p.y) - (double(t.y) - p.y) * (cx - p.x);
      const double curve = chordCross > 0 ? sweep : -(360 - sweep);
      wire->curve = RoundToIntClamped(curve * 1000000.0);
    }
  }
  if (route.stubWire)
    route.hockeyStick.push_back(DuplicateUnplaced(route.stubWire.get()));
  route.hockeyStick.push_back(wire);
}

// ---------------------------------------------------------------------------------
// Repairs and the lead's push

std::vector<std::pair<size_t, size_t>> cCmdMultiRoute::GetRepairOrder(size_t routes, bool inZone, bool leadIsFirst)
{
  std::vector<std::pair<size_t, size_t>> order;
  if (routes < 2)
    return order;
  if (!inZone) {
    if (leadIsFirst)
      for (size_t k = 1; k < routes; ++k)
        order.emplace_back(k, k - 1);
    else
      for (size_t k = routes - 1; k-- > 0;)
        order.emplace_back(k, k + 1);
    return order;
  }
  // Inside the zone both outer routes are settled first and the repairs work inwards;
  // strictly j < i, so the middle route of an odd bundle is left as it is.
  for (size_t j = 1, i = routes - 2; j < i; ++j, --i) {
    order.emplace_back(j, j - 1);
    order.emplace_back(i, i + 1);
  }
  return order;
}

bool cCmdMultiRoute::ResolveNeighbourConflict(size_t index, size_t neighbour)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || index >= theRoutes.size() || neighbour >= theRoutes.size())
    return false;
  const int style = drawing->GetSettings().wireBend;
  // The styles that shape their own bends are not walked around one another.
  if (style >= 5 && style <= 9)
    return true;
  tRouteData& route = theRoutes[index];
  tRouteData& other = theRoutes[neighbour];
  if (route.hockeyStick.empty() || other.hockeyStick.empty())
    return true;
  INTERACTIVE_ROUTE_CHECK(route.routeStateHistory.back().mouseClick == route.hockeyStick.front()->OneEnd(),
                          "RouteData.routeStateHistory.back().mouseClick == RouteData.hockeyStick.front()->OneEnd()");
  const int32_t oldClearance = ApplyBundleClearance();
  // The violation test and the walk-around read the signals through the owners; the
  // wires stay out of the signals' lists.
  SetOwners(other.hockeyStick, other.signal);
  SetOwners(route.hockeyStick, route.signal);
  bool violates = false;
  for (oWire* wire : route.hockeyStick) {
    for (oWire* obstacle : other.hockeyStick)
      if (Violates(wire, obstacle)) {
        violates = true;
        break;
      }
    if (violates)
      break;
  }
  bool result = true;
  if (violates) {
    const std::vector<oAny*> obstacles(other.hockeyStick.begin(), other.hockeyStick.end());
    tWireList removed, added;
    result = WalkAround(obstacles, drawing->GetSettings().GetCurrentLayer(), route.signal, route.width,
                        route.hockeyStick, removed, added, index < neighbour ? cdCW : cdCCW);
    // The wires of a walk that the hockey stick does not take in are deleted here.
    if (!result || removed.empty()) {
      for (oWire* wire : added)
        delete wire;
    } else {
      std::vector<oWire*>& wires = route.hockeyStick;
      const auto first = std::find(wires.begin(), wires.end(), removed.front());
      INTERACTIVE_ROUTE_CHECK(first != wires.end(), "FirstRemovePos != RouteData.hockeyStick.end()");
      auto last = first;
      if (removed.size() >= 2) {
        last = std::find(wires.begin(), wires.end(), removed.back());
        INTERACTIVE_ROUTE_CHECK(last != wires.end(), "LastRemovePos != RouteData.hockeyStick.end()");
      }
      if (first != wires.end() && last != wires.end() && first <= last) {
        for (auto it = first; it != std::next(last); ++it) {
          (*it)->SetOwner(nullptr);
          delete *it;
        }
        const auto at = wires.erase(first, std::next(last));
        wires.insert(at, added.begin(), added.end());
      } else {
        for (oWire* wire : added)
          delete wire;
      }
      INTERACTIVE_ROUTE_CHECK(wires.empty() || route.routeStateHistory.back().mouseClick == wires.front()->OneEnd(),
                              "RouteData.routeStateHistory.back().mouseClick == RouteData.hockeyStick.front()->OneEnd()");
    }
  }
  RestoreWireWireClearance(oldClearance);
  SetOwners(other.hockeyStick, nullptr);
  SetOwners(route.hockeyStick, nullptr);
  return result;
}

bool cCmdMultiRoute::TryPushLead(size_t lead)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing || !drawWindow || lead >= theRoutes.size())
    return true;
  tRouteData& route = theRoutes[lead];
  if (!route.signal)
    return true;
  cObserverManager* observers = drawing->GetObserverManager();
  const bool observersWereOn = observers && observers->enabled;
  if (observers)
    observers->enabled = false;
  drawing->BeginUndoStep(QString());
  for (oWire* wire : route.hockeyStick)
    route.signal->Add(wire);
  cRoutePath path(route.hockeyStick);
  route.hockeyStick.clear();
  const bool pushed = ApplyRoute(route, path, false);
  if (pushed) {
    std::vector<oAny*> chain;
    CollectRouteChain(route, chain);
    const oAny* anchor = GetAnchorObject(route);
    auto from = std::find(chain.begin(), chain.end(), anchor);
    from = from == chain.end() ? chain.begin() : std::next(from);
    for (auto it = from; it != chain.end(); ++it)
      if (const oWire* wire = (*it)->ToWire())
        route.hockeyStick.push_back(DuplicateUnplaced(wire));
  }
  // A trial: the board goes back to how it was, and nothing can redo it.
  drawing->EndUndoStep(1);
  cUndoHandler& undo = drawWindow->GetUndoHandler();
  undo.Undo(false);
  undo.DropRedoSteps();
  if (observers)
    observers->enabled = observersWereOn;
  return pushed;
}
