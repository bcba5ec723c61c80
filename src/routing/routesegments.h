// The wires of the route segment the user drags from the last routed point to the
// mouse point, in the drawing's wire bend style, and the bend state that remembers
// from the mouse's path which way the bend goes. The wires returned have no owner:
// the route command that asked for them owns them and deletes those it does not keep.
#pragma once

#include "geometry/primitiv.h"

#include <cstdint>
#include <vector>

class oAny;
class oWire;

// Sectors of the direction from the segment's start to the mouse point: quadrants 0 to
// 3 for right-angle styles, octants 0 to 7 for 45-degree styles; -1 before the first.
struct tBendState {
  int32_t current = -1;
  int32_t previous = -1;
};

tBendState InitBendState();

// An empty list for start = end or a style that makes no segment (5, 6).
std::vector<oWire*> MakeRouteSegments(tBendState& state, tPoint start, tPoint end, int style, int32_t width,
                                      int layer, int32_t cornerRadius, const oAny* previous);
// The corner is picked by the flag instead of the state; only for the styles with a
// bend (0, 4, 9 and 1, 3, 8), an empty list for the others.
std::vector<oWire*> MakeRouteSegmentsWithCorner(tBendState& state, tPoint start, tPoint end, int style,
                                                int32_t width, int layer, int32_t cornerRadius, bool cornerChoice);
// The next segment puts its bend on the other side.
void FlipBend(tBendState& state, int style);

// The steps, for the commands that build a segment their own way.
void UpdateQuadrant(tBendState& state, tPoint start, tPoint end);
void UpdateOctant(tBendState& state, tPoint start, tPoint end);
bool IsVerticalFirst(const tBendState& state);
// Whether the pair is one of the diagonal-first octant pairs, in either order.
bool IsDiagonalFirstPair(int a, int b);
std::vector<oWire*> MakeOrthoSegments(tBendState& state, tPoint start, tPoint end);
std::vector<oWire*> MakeDiagonalSegments(tBendState& state, tPoint start, tPoint end);
// One wire start->end that leaves the previous wire tangentially, a straight one when
// that is not possible.
std::vector<oWire*> MakeTangentArc(tPoint start, tPoint end, const oAny* previous);
// Rounds the corner of a two-wire list with an arc of 45 (style 8) or 90 (style 9)
// degrees; any other list stays.
void RoundCorner(int32_t radius, int style, std::vector<oWire*>& wires);

class oVia;


// Where the via may stand: its own centre when it keeps its clearances there, else the
// nearest point of the boundary of the obstacles it lies in when that is no farther
// than 5.08 mm away; false when there is none. A centre on a boundary counts as free.
bool FindViaPosition(const oVia* via, tPoint& position);
// The objects near the via that it must keep its clearance from.
std::vector<oAny*> CollectViaObstacles(const oVia* via);
// The size by which the obstacles grow: the larger of the diameters on the outer
// layers, the diagonal of a square via.
int32_t GetViaObstructionSize(const oVia* via);
// The point of the edge a->b nearest to c.
tPoint ProjectOntoEdge(double ax, double ay, double bx, double by, tPoint c);
