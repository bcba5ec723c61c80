/*
 * Makes the grown shapes of board objects and shares them through the object polygon map. A
 * request comes down to an outline kind and a distance; with the object and the layer these serve
 * both to look a shape up and to file a new one. The route keys can be had without the shape, so
 * that a search can ask for it by the key that filed it.
 */
#include "routing/obstructionpolygon.h"

#include "cstools.h"
#include "model/o_any.h"
#include "model/o_via.h"
#include "routing/anypolymap.h"
#include "routing/contourmaker.h"
#include "routing/routetoolutils.h"

#include <algorithm>
#include <cmath>

namespace ObstructionPolygonDetail {

double DistanceToSegment(const tDoublePoint& p, tPoint a, tPoint b)
{
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double squared = dx * dx + dy * dy;
  // A segment of no length keeps t at 0 and so measures to a, without a division by zero.
  double t = squared > 0 ? ((p.x() - a.x) * dx + (p.y() - a.y) * dy) / squared : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x() - (a.x + t * dx), p.y() - (a.y + t * dy));
}

} // namespace ObstructionPolygonDetail

double cObstructionPolygon::GetReachFrom(tPoint a, tPoint b) const
{
  const tRing& ring = polygon.outer();
  // Of the ring only the point count is compared, so its points must not move once a reach has
  // been asked for.
  if (m_reachPoints != ring.size() || m_reachA != a || m_reachB != b) {
    m_reach = 0;
    // The corners suffice, since no point along a straight edge lies farther from the segment than
    // the farther of the edge's ends.
    for (const tDoublePoint& p : ring)
      m_reach = std::max(m_reach, ObstructionPolygonDetail::DistanceToSegment(p, a, b));
    m_reachA = a;
    m_reachB = b;
    m_reachPoints = ring.size();
  }
  return m_reach;
}

tObstructionPolygonPtr GetObstructionPolygon(oAny* object, uint8_t layer, int32_t mode, int32_t clearance)
{
  // Changed before the lookup, so that the shape is found and filed under the mode it is made
  // with.
  if (mode == 0 && !IsAxisAligned(object))
    mode = 1;
  oAnyPolyMap& map = oAnyPolyMap::Instance();
  if (tObstructionPolygonPtr cached = map.Find(object, layer, mode, clearance))
    return cached;
  auto polygon = std::make_shared<cObstructionPolygon>();
  polygon->object = object;
  tRing ring;
  const bool made = mode == 0 ? MakeObstacleExtentBox(object, clearance, ring)
                              : MakeObstaclePolygon(object, layer, clearance, ring);
  if (!made || ring.empty())
    return polygon;
  polygon->polygon.outer().reserve(ring.size());
  for (const tDoublePoint& point : ring)
    polygon->polygon.outer().push_back(tDoublePoint(RoundToInt(point.x()), RoundToInt(point.y())));
  polygon->clearance = clearance;
  polygon->layer = layer;
  polygon->mode = mode;
  map.Add(object, polygon);
  return polygon;
}

namespace {

int32_t HalfWidth(int32_t width)
{
  return RoundToInt(width * 0.5);
}

int32_t RouteShapeKind(const oAny* object)
{
  return object && IsOrthogonalBendStyle(object->GetOwnerDrawing()) && IsAxisAligned(object) ? 0 : 1;
}

} // namespace

tRouteShapeKey GetRouteShapeKey(const oAny* object, const oSignal* routeSignal, int32_t routeWidth)
{
  // A route 10 wide with a clearance of 8 gives a distance of 5 + 8 = 13: a centre line outside
  // the shape then keeps the wire's edge 8 away.
  return {RouteShapeKind(object), HalfWidth(routeWidth) + ObstrUtils::GetWireClearance(routeSignal, object)};
}

cRouteShapeKeys::cRouteShapeKeys(const oSignal* routeSignal, int32_t routeWidth)
    : m_clearances(routeSignal), m_halfWidth(HalfWidth(routeWidth))
{
}

tRouteShapeKey cRouteShapeKeys::Of(const oAny* object)
{
  return {RouteShapeKind(object), m_halfWidth + m_clearances.Of(object)};
}

tObstructionPolygonPtr GetRouteObstructionPolygon(oAny* object, const oSignal* routeSignal, uint8_t layer,
                                                  int32_t routeWidth)
{
  const tRouteShapeKey key = GetRouteShapeKey(object, routeSignal, routeWidth);
  return GetObstructionPolygon(object, layer, key.kind, key.distance);
}

tObstructionPolygonPtr GetClearanceObstructionPolygon(oAny* object, uint8_t layer, int32_t clearance)
{
  return GetObstructionPolygon(object, layer, 1, clearance);
}

tObstructionPolygonPtr GetViaObstructionPolygon(oAny* object, const oSignal* routeSignal, int32_t width)
{
  int layer = object ? object->GetLayer() : 0;
  // The low four bits of the span count the first layer from 0, so 0 gives layer 1.
  if (const oVia* via = object ? object->ToVia() : nullptr)
    layer = (via->GetSpan() & 0x0F) + 1;
  else if (layer == 17)
    layer = 1;
  return GetObstructionPolygon(object, uint8_t(layer), 1,
                               HalfWidth(width) + ObstrUtils::GetViaClearance(routeSignal, object));
}
