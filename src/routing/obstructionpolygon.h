// The shape that one board object presents to the router on one layer: its copper
// outline, or its extent box, grown by a clearance. Polygons are shared: the object
// polygon map caches them per object, and every holder keeps one alive through its
// shared pointer.
#pragma once

#include "routing/obstrutils.h"

#include <cstdint>
#include <memory>

class oAny;
class oSignal;

class cObstructionPolygon {
public:
  cObstructionPolygon() = default;
  virtual ~cObstructionPolygon() = default;

  // The grown shape, clockwise with open rings, in whole internal units.
  tPolygon polygon;
  // The object whose shape this is; not owned.
  oAny* object = nullptr;
  // The distance by which the shape was grown.
  int32_t clearance = 0;
  int32_t layer = 0;
  // 1 the object's outline, 0 its extent box.
  int32_t mode = 1;

  // The greatest distance of a point of the outer ring from the segment a-b: the whole
  // shape lies within it. Kept for the last segment and ring size asked about, since the
  // clearance tests ask it of one wire's shape for every wire that passes near.
  double GetReachFrom(tPoint a, tPoint b) const;

private:
  mutable tPoint m_reachA, m_reachB;
  mutable size_t m_reachPoints = 0;
  mutable double m_reach = 0;
};

using tObstructionPolygonPtr = std::shared_ptr<cObstructionPolygon>;

// The object's shape on the layer grown by the clearance, from the object polygon map
// when it holds one. Mode 0 (the extent box) stands only for axis-aligned objects. A
// shape that can't be made comes back with an empty outer ring and is not cached.
tObstructionPolygonPtr GetObstructionPolygon(oAny* object, uint8_t layer, int32_t mode, int32_t clearance);
// Grown by half the route width plus the wire clearance between the route signal and
// the object; the extent box where the object's drawing bends at right angles.
tObstructionPolygonPtr GetRouteObstructionPolygon(oAny* object, const oSignal* routeSignal, uint8_t layer,
                                                  int32_t routeWidth);
// The outline kind and distance under which the object polygon map files the object's
// route obstruction polygon: with the object's serial and the layer they name the shape.
struct tRouteShapeKey {
  int32_t kind = 1;
  int32_t distance = 0;
};
tRouteShapeKey GetRouteShapeKey(const oAny* object, const oSignal* routeSignal, int32_t routeWidth);
// The same keys for the many objects a search meets against one route signal and width.
class cRouteShapeKeys
{
public:
  cRouteShapeKeys(const oSignal* routeSignal, int32_t routeWidth);
  tRouteShapeKey Of(const oAny* object);

private:
  ObstrUtils::cWireClearances m_clearances;
  int32_t m_halfWidth;
};
tObstructionPolygonPtr GetClearanceObstructionPolygon(oAny* object, uint8_t layer, int32_t clearance);
// Grown by half the via size plus the via clearance, on the object's contact layer:
// layer 1 for an object on the Pads layer, a via's first layer for a via.
tObstructionPolygonPtr GetViaObstructionPolygon(oAny* object, const oSignal* routeSignal, int32_t width);
