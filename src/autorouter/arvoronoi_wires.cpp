/*
 * Turns the routes listed on the router graph's edges into wire segments and writes them to the
 * job's signals. PlaceWires works layer by layer: SpreadWires walks an edge's chain into a centre
 * line and lays the routes beside it, then VertexWires joins the wire ends inside the vertices
 * from the positions stored in the vertex references. The segments collect in the variants'
 * outputSegments, which WithdrawCrowdedRoutes measures against one another and WriteRoutes copies
 * into segment records. Withdrawing therefore belongs between placing and writing. ReleaseRunData
 * comes last, as it frees the graph, signals and layers these steps share.
 */
#include "autorouter/arvoronoi_wires.h"

#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi_route.h"
#include "checks/designrules.h"
#include "cstools.h"
#include "geometry/geomutils.h"

#include <QMutexLocker>

#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <unordered_map>
#include <vector>

namespace {

struct tWirePoint {
  double x, y;
};

double WireLength(const tWirePoint& a, const tWirePoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Moves from towards the other end by t, to the midpoint when t reaches the length.
void WireSetBack(tWirePoint& from, const tWirePoint& towards, double t)
{
  // From (0,0) towards (100,0), t = 30 gives (30,0) and t = 150 stops at (50,0). Two equal points
  // take the midpoint branch for a positive t, so there is no division by a zero length.
  if (t == 0)
    return;
  const double dx = towards.x - from.x;
  const double dy = towards.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (t < length) {
    from.x += t * dx / length;
    from.y += t * dy / length;
  } else {
    from.x = (from.x + towards.x) / 2;
    from.y = (from.y + towards.y) / 2;
  }
}

tWirePoint WireTruncated(const tWirePoint& p) { return {std::trunc(p.x), std::trunc(p.y)}; }

// p moved sideways by the offset, to the left of the direction from a to b.
tWirePoint WireShifted(const tWirePoint& p, const tWirePoint& a, const tWirePoint& b, double offset)
{
  // The points a and b have to differ, as their distance is the divisor; the callers test
  // WireLength first. From (0,0) to (10,0) an offset of 5 adds 5 to y.
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  return {p.x - offset * dy / length, p.y + offset * dx / length};
}

tWirePoint WireAt(const cConnectivityVertex* v) { return {double(v->x), double(v->y)}; }

cRouterLayer* WireLayerOf(const cConnectivityVertex* v) { return v->graph ? v->graph->layer : nullptr; }

// Stores the segment in the path and, when the start reference has a variant, in that variant too.
// The variant's list is the one that the distance check and WriteRoutes read.
void WireAppend(cWirePath& path, int32_t x1, int32_t y1, int32_t x2, int32_t y2, cRouterLayer* layer)
{
  path.segments.append(tVorOutputSegment{x1, y1, x2, y2, layer});
  if (path.start != nullptr && path.start->variant != nullptr)
    AddOutputSegment(*path.start->variant, x1, y1, x2, y2, layer);
}

// Records where a route's wire ends at the vertex. VertexWires joins entries marked placed, so a
// path that gives up before this call gets no joint at that end.
void WireSetReference(cRouterVertexRef* ref, int32_t x, int32_t y)
{
  if (ref == nullptr)
    return;
  ref->x = x;
  ref->y = y;
  ref->placed = 1;
}

// How far wires stop short of a vertex to leave room for the joints inside it. That applies where
// two or more work edges of different work graphs meet at a vertex that is no contact: pitch 300
// and 3 work edges give 300 * 4 = 1200. Elsewhere the wires run up to the vertex.
int32_t WireSetback(const cRouterVertex* vertex, int32_t pitch)
{
  const size_t joints = vertex->workEdges.size();
  if (joints >= 2 && vertex->connectivityVertex != nullptr && !vertex->connectivityVertex->isContact &&
      !SingleVariantAtVertex(*vertex))
    return int32_t(pitch * int64_t(joints + 1));
  return 0;
}

// Draws the centre line itself, with each segment on the layer of its first point. If there is a
// single segment, its end is set back towards the start as already moved, so the two ends do not
// pass each other.
void WireOffsetZero(cWirePath& path, const QList<cConnectivityVertex*>& line, int32_t startSetback, int32_t endSetback)
{
  const int last = line.size() - 1;
  for (int i = 0; i < last; ++i) {
    tWirePoint a = WireAt(line[i]);
    tWirePoint b = WireAt(line[i + 1]);
    if (i == 0) {
      WireSetBack(a, b, startSetback);
      a = WireTruncated(a);
    }
    if (i + 1 == last) {
      WireSetBack(b, a, endSetback);
      b = WireTruncated(b);
    }
    WireAppend(path, int32_t(a.x), int32_t(a.y), int32_t(b.x), int32_t(b.y), WireLayerOf(line[i]));
    if (i == 0)
      WireSetReference(path.start, int32_t(a.x), int32_t(a.y));
    if (i + 1 == last)
      WireSetReference(path.end, int32_t(b.x), int32_t(b.y));
  }
}

void WireOffsetTwo(cWirePath& path, const QList<cConnectivityVertex*>& line, double offset, int32_t startSetback,
                   int32_t endSetback)
{
  tWirePoint a = WireAt(line[0]);
  tWirePoint b = WireAt(line[1]);
  // Coinciding points give no direction to shift along, so the path stays empty and its references
  // unplaced.
  if (a.x == b.x && a.y == b.y)
    return;
  WireSetBack(a, b, startSetback);
  a = WireTruncated(a);
  // Measured towards the moved start: on a leg of 100 with setbacks of 150, the start stops at 50
  // and the end at 75.
  WireSetBack(b, a, endSetback);
  b = WireTruncated(b);
  if (WireLength(a, b) > 0) {
    // Kept aside, because the shift of b still needs the direction from the unshifted a.
    const tWirePoint shiftedA = WireShifted(a, a, b, offset);
    b = WireShifted(b, a, b, offset);
    a = shiftedA;
  }
  const int32_t x1 = RoundToInt(a.x), y1 = RoundToInt(a.y), x2 = RoundToInt(b.x), y2 = RoundToInt(b.y);
  WireAppend(path, x1, y1, x2, y2, WireLayerOf(line[0]));
  WireSetReference(path.start, x1, y1);
  WireSetReference(path.end, x2, y2);
}

// Shifts the legs sideways and puts an inner point where its two shifted legs cross, which keeps
// the offset the same on both sides of a bend. The setbacks move the two end points alone. A leg
// of length zero has no direction, so the points computed from it are left out; at an end, the
// reference then stays unplaced.
void WireOffsetMany(cWirePath& path, const QList<cConnectivityVertex*>& line, double offset, int32_t startSetback,
                    int32_t endSetback)
{
  std::vector<tWirePoint> points;
  const int n = line.size();
  {
    tWirePoint a = WireAt(line[0]);
    const tWirePoint b = WireAt(line[1]);
    if (WireLength(a, b) > 0) {
      WireSetBack(a, b, startSetback);
      a = WireTruncated(a);
      const tWirePoint first = WireLength(a, b) > 0 ? WireShifted(a, a, b, offset) : a;
      points.push_back(first);
      WireSetReference(path.start, RoundToInt(first.x), RoundToInt(first.y));
    }
  }
  for (int i = 1; i + 1 < n; ++i) {
    const tWirePoint before = WireAt(line[i - 1]);
    const tWirePoint at = WireAt(line[i]);
    const tWirePoint after = WireAt(line[i + 1]);
    if (WireLength(before, at) <= 0 || WireLength(at, after) <= 0)
      continue;
    const tWirePoint p1 = WireShifted(before, before, at, offset);
    const tWirePoint p2 = WireShifted(at, at, after, offset);
    const double d1x = at.x - before.x, d1y = at.y - before.y;
    const double d2x = after.x - at.x, d2y = after.y - at.y;
    const double cross = d1x * d2y - d1y * d2x;
    // Parallel legs have no single crossing point, so the point is shifted square to the first
    // leg.
    if (cross == 0) {
      points.push_back(WireShifted(at, before, at, offset));
      continue;
    }
    // The crossing of the shifted legs, as a fraction t of the first. For (0,0), (100,0),
    // (100,100) and offset 10, p1 is (0,10), p2 is (90,0) and cross is 10000; t becomes 0.9 and
    // the corner (90,10), which is 10 to the left of both legs.
    const double t = ((p2.x - p1.x) * d2y - (p2.y - p1.y) * d2x) / cross;
    points.push_back({p1.x + t * d1x, p1.y + t * d1y});
  }
  {
    const tWirePoint a = WireAt(line[n - 2]);
    tWirePoint b = WireAt(line[n - 1]);
    if (WireLength(a, b) > 0) {
      WireSetBack(b, a, endSetback);
      b = WireTruncated(b);
      const tWirePoint last = WireLength(a, b) > 0 ? WireShifted(b, a, b, offset) : b;
      points.push_back(last);
      WireSetReference(path.end, RoundToInt(last.x), RoundToInt(last.y));
    }
  }
  cRouterLayer* layer = WireLayerOf(line[0]);
  for (size_t i = 0; i + 1 < points.size(); ++i)
    WireAppend(path, RoundToInt(points[i].x), RoundToInt(points[i].y), RoundToInt(points[i + 1].x),
               RoundToInt(points[i + 1].y), layer);
}

} // namespace

// ---------------------------------------------------------------------------------
// Offset paths

void OffsetWirePath(cWirePath& path, const QList<cConnectivityVertex*>& line, int32_t offset, int32_t startSetback,
                    int32_t endSetback)
{
  if (line.size() < 2)
    return;
  if (offset == 0)
    WireOffsetZero(path, line, startSetback, endSetback);
  else if (line.size() == 2)
    WireOffsetTwo(path, line, offset, startSetback, endSetback);
  else
    WireOffsetMany(path, line, offset, startSetback, endSetback);
}

// One width serves the whole edge, because SpreadWires spaces its routes with a single pitch: next
// to a route of width 300, one of width 200 is spaced as 300 too. Entries without a signal do not
// count.
int32_t EdgeWireWidth(const cAutoVoronoiMain& job, const cRouterEdge& edge)
{
  int32_t width = job.wireWidth;
  if (job.designRules == nullptr)
    return width;
  for (const cRouterVertexRef& ref : edge.VRef1()) {
    if (ref.variant == nullptr || ref.variant->signal == nullptr || ref.variant->signal->signal == nullptr)
      continue;
    width = std::max(width, job.designRules->GetMinWidth(ref.variant->signal->signal->netClass));
  }
  return width;
}

bool SingleVariantAtVertex(const cRouterVertex& vertex)
{
  for (const WorkEdge* edge : vertex.workEdges)
    if (edge->graph != vertex.workEdges.front()->graph)
      return false;
  return true;
}

// ---------------------------------------------------------------------------------
// Wire geometry

void PlaceWires(cAutoVoronoiMain& job)
{
  // The layer's edges come first, as VertexWires reads the positions EdgeWires leaves in the
  // references. An edge counts to the layer of its first chain link's graph; without a chain or
  // graph it gets no wires.
  for (cRouterLayer* layer : job.layers) {
    for (cRouterEdge* edge : job.routerGraph.Edges())
      if (!edge->chain.empty() && edge->chain.front()->graph != nullptr && edge->chain.front()->graph->layer == layer)
        EdgeWires(job, *edge);
    for (cRouterVertex* vertex : job.routerGraph.Vertices())
      VertexWires(job, layer, *vertex);
  }
}

void EdgeWires(cAutoVoronoiMain& job, cRouterEdge& edge)
{
  // The two lists hold the two ends of the same routes, so lists of different length cannot be
  // paired.
  if (edge.VRef1().empty() || edge.VRef1().size() != edge.VRef2().size())
    return;
  SpreadWires(edge, job.wireClearance, EdgeWireWidth(job, edge));
}

// Lays the edge's routes side by side, one pitch apart and centred on the chain. With clearance
// 100 and width 200 the pitch is 300: three routes get the offsets -300, 0 and 300, two get -150
// and 150.
void SpreadWires(cRouterEdge& edge, int32_t clearance, int32_t width)
{
  QList<cConnectivityVertex*> points;
  if (!ChainPoints(edge, points))
    return;
  // Has to come before the offsets: a setback reaches at most the middle of the end leg, and
  // dropping a nearly straight point there makes that leg longer.
  SimplifyChain(points, 0.031415926535897934);
  const int n = int(edge.VRef1().size());
  const int32_t pitch = clearance + width;
  int32_t offset = (n / -2) * pitch;
  if (n % 2 == 0)
    offset += pitch / 2;
  const int32_t startSetback = WireSetback(edge.vertex1, pitch);
  const int32_t endSetback = WireSetback(edge.vertex2, pitch);
  auto start = edge.VRef1().begin();
  // Read backwards, because the order of the routes at vertex2 mirrors that at vertex1. Of three
  // routes, entry 0 of VRef1 belongs to entry 2 of VRef2.
  auto end = edge.VRef2().rbegin();
  for (int k = 0; start != edge.VRef1().end() && end != edge.VRef2().rend(); ++start, ++end, ++k) {
    auto* path = new cWirePath;
    path->start = &*start;
    path->end = &*end;
    edge.wirePaths.push_back(path);
    OffsetWirePath(*path, points, offset + k * pitch, startSetback, endSetback);
  }
}

// Follows links to vertices not yet reached, so the walk ends even on a chain with loops. When the
// result is false, points may hold part of a walk and is not to be used.
bool ChainPoints(cRouterEdge& edge, QList<cConnectivityVertex*>& points)
{
  points.clear();
  if (edge.vertex1->connectivityVertex == nullptr || edge.vertex2->connectivityVertex == nullptr)
    return false;
  // The chain edges at each vertex in chain order, so that a long chain is walked in
  // linear time with the choice of the plain scan (the last match).
  std::unordered_map<const cConnectivityVertex*, std::vector<size_t>> at;
  for (size_t i = 0; i < edge.chain.size(); ++i) {
    cConnectivityEdge* link = edge.chain[i];
    link->vertex1->reached = 0;
    link->vertex2->reached = 0;
    at[link->vertex1].push_back(i);
    if (link->vertex2 != link->vertex1)
      at[link->vertex2].push_back(i);
  }
  cConnectivityVertex* v = edge.vertex1->connectivityVertex;
  const cConnectivityVertex* target = edge.vertex2->connectivityVertex;
  points.append(v);
  for (;;) {
    v->reached = 1;
    cConnectivityVertex* next = nullptr;
    const auto found = at.find(v);
    if (found != at.end())
      for (auto i = found->second.rbegin(); i != found->second.rend() && next == nullptr; ++i) {
        cConnectivityVertex* other = edge.chain[*i]->OtherEnd(v);
        if (!other->reached)
          next = other;
      }
    // A dead end. A chain that starts and ends at the same vertex stops here too, since its target
    // is marked reached in the first round.
    if (next == nullptr)
      return false;
    points.append(next);
    // A path of 4 links has 5 points. Fewer points mean that links were left over, as with a side
    // branch, and the chain is refused.
    if (next == target)
      return size_t(points.size()) == edge.chain.size() + 1;
    v = next;
  }
}

// Drops the point next to an end when the directions before and after it differ by less than
// tolerance, in the unit of AngleOfVector. Front and back take turns, so the second round judges
// the legs left by the first. The end points stay.
void SimplifyChain(QList<cConnectivityVertex*>& points, double tolerance)
{
  const auto turn = [](const cConnectivityVertex* a, const cConnectivityVertex* b, const cConnectivityVertex* c) {
    return std::fabs(AngleOfVector(double(b->x) - a->x, double(b->y) - a->y) -
                     AngleOfVector(double(c->x) - b->x, double(c->y) - b->y));
  };
  const auto front = [&]() {
    if (points.size() > 2 && turn(points[0], points[1], points[2]) < tolerance)
      points.removeAt(1);
  };
  const auto back = [&]() {
    const int n = points.size();
    if (n > 2 && turn(points[n - 1], points[n - 2], points[n - 3]) < tolerance)
      points.removeAt(n - 2);
  };
  front();
  back();
  front();
  back();
}

// Draws one straight segment per work edge between the stored positions of its two entries at this
// vertex, and gives it to the first entry's variant. PlaceWires calls this for each layer, so
// vertices of other layers are passed over.
void VertexWires(cAutoVoronoiMain&, cRouterLayer* layer, cRouterVertex& vertex)
{
  if (vertex.workEdges.size() < 2 || vertex.connectivityVertex == nullptr ||
      WireLayerOf(vertex.connectivityVertex) != layer)
    return;
  for (const WorkEdge* joint : vertex.workEdges) {
    const cRouterVertexRef* a = FindVRefEntry(&vertex, joint->vertex1);
    const cRouterVertexRef* b = FindVRefEntry(&vertex, joint->vertex2);
    // An end on an edge that got no wires was never placed: joining it would draw a wire
    // to wherever the entry happened to point.
    if (a != nullptr && b != nullptr && a->placed && b->placed && a->variant != nullptr)
      AddOutputSegment(*a->variant, a->x, a->y, b->x, b->y, layer);
  }
}

void AddOutputSegment(cRouteVariant& variant, int32_t x1, int32_t y1, int32_t x2, int32_t y2, cRouterLayer* layer)
{
  variant.outputSegments.append(tVorOutputSegment{x1, y1, x2, y2, layer});
}

namespace {

typedef boost::geometry::model::segment<tVorPoint> tWireSegment;
struct tKeptWire {
  tWireSegment segment;
  const cRouterLayer* layer;
  const cRouterSignal* signal;
  int32_t width;
};
// The second part is a position in the kept list, which stays right when that vector grows and
// moves its elements.
typedef std::pair<tVorBox, size_t> tKeptWireEntry;

int WireClassOf(const cRouterSignal& signal) { return signal.signal ? signal.signal->netClass : 0; }

} // namespace

int32_t RouteWireWidth(const cAutoVoronoiMain& job, const cRouterSignal& signal)
{
  int32_t width = job.wireWidth;
  if (job.designRules != nullptr)
    width = std::max(width, job.designRules->GetMinWidth(WireClassOf(signal)));
  return width;
}

// Signals early in the order win. A route enters the index after all its wires have passed, so a
// withdrawn route does not stand in the way of later ones.
int WithdrawCrowdedRoutes(cAutoVoronoiMain& job, const std::vector<cRouterSignal*>& order)
{
  const auto clearance = [&job](int a, int b) -> double {
    return job.designRules ? job.designRules->GetNetClassClearance(job.designRules->mdWireWire, a, b)
                           : job.wireClearance;
  };
  // Outlines of round-ended wires are drawn a little outside their true edge.
  constexpr double kMargin = 2;
  // The farthest any pair of the classes present may need between centres.
  std::vector<int> classes;
  double widest = 0;
  for (const cRouterSignal* signal : order) {
    widest = std::max(widest, double(RouteWireWidth(job, *signal)));
    if (std::find(classes.begin(), classes.end(), WireClassOf(*signal)) == classes.end())
      classes.push_back(WireClassOf(*signal));
  }
  // Two half widths add up to no more than the widest wire, so a widest wire of 300 and a largest
  // clearance of 150 give 300 + 150 + 2 = 452. With a smaller reach the box query could miss a
  // wire that is too close.
  double reach = widest + kMargin;
  for (const int a : classes)
    for (const int b : classes)
      reach = std::max(reach, widest + clearance(a, b) + kMargin);
  std::vector<tKeptWire> kept;
  boost::geometry::index::rtree<tKeptWireEntry, boost::geometry::index::quadratic<16>> index;
  int withdrawn = 0;
  for (cRouterSignal* signal : order) {
    if (signal->variants.isEmpty())
      continue;
    const int32_t width = RouteWireWidth(job, *signal);
    const int own = WireClassOf(*signal);
    std::vector<tKeptWire> wires;
    for (const tVorOutputSegment& s : signal->variants.first()->outputSegments)
      if (s.x1 != s.x2 || s.y1 != s.y2)
        wires.push_back(tKeptWire{tWireSegment(tVorPoint(s.x1, s.y1), tVorPoint(s.x2, s.y2)), s.layer, signal, width});
    bool crowded = false;
    std::vector<tKeptWireEntry> near;
    for (const tKeptWire& wire : wires) {
      tVorBox box(tVorPoint(std::min(wire.segment.first.x(), wire.segment.second.x()) - reach,
                            std::min(wire.segment.first.y(), wire.segment.second.y()) - reach),
                  tVorPoint(std::max(wire.segment.first.x(), wire.segment.second.x()) + reach,
                            std::max(wire.segment.first.y(), wire.segment.second.y()) + reach));
      near.clear();
      index.query(boost::geometry::index::intersects(box), std::back_inserter(near));
      for (const tKeptWireEntry& entry : near) {
        const tKeptWire& other = kept[entry.second];
        if (other.layer != wire.layer || other.signal == signal)
          continue;
        // Measured between centre lines: widths 200 and 300 with clearance 150 need 250 + 150 + 2
        // = 402. A distance of exactly 402 passes.
        const double needed = (double(width) + other.width) / 2 + clearance(own, WireClassOf(*other.signal)) + kMargin;
        if (boost::geometry::distance(wire.segment, other.segment) < needed) {
          crowded = true;
          break;
        }
      }
      if (crowded)
        break;
    }
    if (crowded) {
      // The graph gives up the variants before they are deleted. The empty list then makes
      // WriteRoutes skip the signal.
      for (cRouteVariant* variant : signal->variants)
        ReleaseVariant(job.routerGraph, variant, true);
      qDeleteAll(signal->variants);
      signal->variants.clear();
      ++withdrawn;
      continue;
    }
    for (const tKeptWire& wire : wires) {
      kept.push_back(wire);
      const tWireSegment& g = wire.segment;
      index.insert(tKeptWireEntry(tVorBox(tVorPoint(std::min(g.first.x(), g.second.x()), std::min(g.first.y(), g.second.y())),
                                          tVorPoint(std::max(g.first.x(), g.second.x()), std::max(g.first.y(), g.second.y()))),
                                  kept.size() - 1));
    }
  }
  return withdrawn;
}

// ---------------------------------------------------------------------------------
// Output and cleanup

void WriteRoutes(cAutoVoronoiMain& job)
{
  for (cRouterSignal* routed : job.routerSignals) {
    if (routed->variants.isEmpty() || routed->signal == nullptr)
      continue;
    const cRouteVariant* variant = routed->variants.first();
    tSignal& signal = *routed->signal;
    tSegment* record = NewSegmentLocked(job, signal.segments);
    if (record == nullptr)
      continue;
    {
      QMutexLocker lock(job.Mutex());
      record->flags |= kSegNewPath;
    }
    // The work graphs planned the signal's own class width; the run's width alone would
    // leave a wider class below its minimum.
    const int32_t width = RouteWireWidth(job, *routed);
    for (const tVorOutputSegment& segment : variant->outputSegments)
      AddWire(job, *record, segment.x1, segment.y1, segment.x2, segment.y2, width,
              segment.layer ? segment.layer->layerNumber : 0, false);
    // Pairs the first record with the last until one is left: of A, B and C, first A with C, then
    // A with B. The loop ends because it relies on MergeSegments taking a record off the list.
    while (signal.segments != nullptr && signal.segments->next != nullptr) {
      tSegment* last = signal.segments;
      while (last->next != nullptr)
        last = last->next;
      MergeSegments(job, signal, signal.segments, last);
    }
  }
}

// qDeleteAll leaves the dead pointers in a list, so each list is cleared right after it; a second
// call then finds nothing to delete.
void ReleaseRunData(cAutoVoronoiMain& job)
{
  job.routerGraph.Clear();
  qDeleteAll(job.routerSignals);
  job.routerSignals.clear();
  // Its keys and values would point at freed polygons and signals.
  job.polygonOwners.clear();
  job.segmentIndex.clear();
  qDeleteAll(job.layers);
  job.layers.clear();
}

// An empty list counts as routed, and so does a signal without a record.
bool IsBoardRouted(const tSignal* signalList)
{
  for (const tSignal* signal = signalList; signal != nullptr; signal = signal->next)
    if (signal->segments != nullptr && signal->segments->next != nullptr)
      return false;
  return true;
}
