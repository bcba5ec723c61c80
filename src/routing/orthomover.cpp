#include "routing/orthomover.h"

#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <queue>

// A consistency check whose report names the condition in the words of the design
// rather than of this code.
#define ORTHO_ASSERT(condition, text)                                                                        \
  ((condition) || !ReportAssertion(QStringLiteral(text), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))

namespace OrthoMoverDetail {

tPoint Add(tPoint a, tPoint b)
{
  return tPoint(int32_t(int64_t(a.x) + b.x), int32_t(int64_t(a.y) + b.y));
}

tPoint Subtract(tPoint a, tPoint b)
{
  return tPoint(int32_t(int64_t(a.x) - b.x), int32_t(int64_t(a.y) - b.y));
}

tPoint Plane(const tVertexPosition& position)
{
  return tPoint(position.x, position.y);
}

tVertexPosition At(tPoint point, uint8_t layer)
{
  return tVertexPosition{point.x, point.y, layer};
}

// (x, then y) order.
bool ComesBefore(tPoint a, tPoint b)
{
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Descending (x, then y) order; positions of one point keep their order.
void SortDescending(std::vector<tVertexPosition>& positions)
{
  std::stable_sort(
      positions.begin(), positions.end(),
      [](const tVertexPosition& a, const tVertexPosition& b) { return ComesBefore(Plane(b), Plane(a)); });
}

// The straight distance, truncated; never the weight that marks an unconfirmed edge.
uint32_t LengthWeight(const tVertexPosition& a, const tVertexPosition& b)
{
  const double dx = double(b.x) - a.x;
  const double dy = double(b.y) - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  return uint32_t(std::min(length, double(UNCONFIRMED_WEIGHT - 1)));
}

// The wire's other end from the point; the point itself when it is no end of the wire.
tPoint OtherEnd(const oWire* wire, tPoint point)
{
  tPoint other;
  const bool HasPoint = wire && wire->GetOtherEnd(point, other);
  KELVO_ASSERT(HasPoint);
  return HasPoint ? other : point;
}

std::size_t SuccessorCount(const tRouteResult& result, const tVertexPosition& position)
{
  const std::vector<tVertexPosition>* list = result.successors.Find(position);
  return list ? list->size() : 0;
}

bool HasEnd(const tOrthoSegment& segment, int32_t x, int32_t y)
{
  return (segment.x1 == x && segment.y1 == y) || (segment.x2 == x && segment.y2 == y);
}

// After the first segment that has an end at the new one's start, else before the
// first that has an end at its end, else at the end: pieces of one wire line up.
void InsertSegment(std::vector<tOrthoSegment>& list, const tOrthoSegment& segment)
{
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (HasEnd(list[i], segment.x1, segment.y1)) {
      list.insert(list.begin() + std::ptrdiff_t(i) + 1, segment);
      return;
    }
    if (HasEnd(list[i], segment.x2, segment.y2)) {
      list.insert(list.begin() + std::ptrdiff_t(i), segment);
      return;
    }
  }
  list.push_back(segment);
}

// Puts the pieces of one wire into course order when they form one open chain: the
// insertion above depends on the order in which the graph lists its edges and can put
// a piece between two that do not meet. Anything else keeps its order.
void OrderAsCourse(std::vector<tOrthoSegment>& list)
{
  if (list.size() < 3)
    return;
  std::unordered_map<uint64_t, int> ends;
  const auto key = [](int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); };
  for (const tOrthoSegment& segment : list) {
    ++ends[key(segment.x1, segment.y1)];
    ++ends[key(segment.x2, segment.y2)];
  }
  std::size_t first = list.size();
  for (std::size_t i = 0; i < list.size() && first == list.size(); ++i)
    if (ends[key(list[i].x1, list[i].y1)] == 1 || ends[key(list[i].x2, list[i].y2)] == 1)
      first = i;
  if (first == list.size())
    return;
  std::vector<tOrthoSegment> course{list[first]};
  std::vector<bool> used(list.size(), false);
  used[first] = true;
  tPoint at = ends[key(list[first].x1, list[first].y1)] == 1 ? tPoint(list[first].x2, list[first].y2)
                                                             : tPoint(list[first].x1, list[first].y1);
  while (course.size() < list.size()) {
    std::size_t next = list.size();
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!used[i] && HasEnd(list[i], at.x, at.y)) {
        if (next != list.size())
          return; // a branch: no single course
        next = i;
      }
    if (next == list.size())
      return;
    used[next] = true;
    course.push_back(list[next]);
    at = list[next].x1 == at.x && list[next].y1 == at.y ? tPoint(list[next].x2, list[next].y2)
                                                        : tPoint(list[next].x1, list[next].y1);
  }
  list = std::move(course);
}

int64_t SquaredLength(tPoint v)
{
  return int64_t(v.x) * v.x + int64_t(v.y) * v.y;
}

// Whether p lies on the line a-b, up to a unit for the rounding of crossings.
bool LiesOnLine(tPoint p, tPoint a, tPoint b)
{
  const double length = std::sqrt(double(SquaredLength(Subtract(b, a))));
  return length > 0 && std::fabs(Cross(a, b, p)) <= length;
}

// Which positions are joined: a union of sets over positions.
class tPositionUnion {
public:
  int Find(const tVertexPosition& position)
  {
    const auto found = m_index.find(position);
    int i = 0;
    if (found == m_index.end()) {
      i = int(m_parent.size());
      m_index.emplace(position, i);
      m_parent.push_back(i);
    } else {
      i = found->second;
    }
    while (m_parent[size_t(i)] != i) {
      m_parent[size_t(i)] = m_parent[size_t(m_parent[size_t(i)])];
      i = m_parent[size_t(i)];
    }
    return i;
  }
  void Unite(const tVertexPosition& a, const tVertexPosition& b)
  {
    const int first = Find(a), second = Find(b);
    if (first != second)
      m_parent[size_t(first)] = second;
  }

private:
  std::unordered_map<tVertexPosition, int, tVertexPositionHash> m_index;
  std::vector<int> m_parent;
};

// Whether the piece runs along its wire, square to it or in an allowed direction.
bool KeepsToItsWire(tPoint a, tPoint b, const oWire* wire)
{
  const tPoint along = Subtract(wire->OtherEnd(), wire->OneEnd());
  if (!OrthoMover::IsNotParallel(a, b, tPoint(), along) ||
      !OrthoMover::IsNotParallel(a, b, tPoint(), tPoint(-along.y, along.x)))
    return true;
  for (const tPoint& direction : OrthoMover::AllowedDirections)
    if (!OrthoMover::IsNotParallel(a, b, tPoint(), direction))
      return true;
  return false;
}

// A piece of a new course as pieces in allowed directions. Where the courses of two
// moved wires meet at a point that lies on the line of one of them only (a joint of
// wires turned onto allowed directions, each about its own middle), the piece between
// would keep to no direction: it becomes a straight and a diagonal piece, bent at the
// corner nearer to the wire's old line.
std::vector<tOrthoSegment> AlongAllowedPieces(const tOrthoSegment& segment, const oWire* wire)
{
  const tPoint a(segment.x1, segment.y1), b(segment.x2, segment.y2);
  if (a == b || KeepsToItsWire(a, b, wire))
    return {segment};
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const int64_t shorter = std::min(std::llabs(dx), std::llabs(dy));
  const auto sign = [](int64_t value) { return int64_t((value > 0) - (value < 0)); };
  const tPoint diagonalFirst(int32_t(a.x + sign(dx) * shorter), int32_t(a.y + sign(dy) * shorter));
  const tPoint straightFirst(int32_t(b.x - sign(dx) * shorter), int32_t(b.y - sign(dy) * shorter));
  const tPoint one = wire->OneEnd(), other = wire->OtherEnd();
  const tPoint bend =
      std::fabs(Cross(one, other, diagonalFirst)) <= std::fabs(Cross(one, other, straightFirst))
          ? diagonalFirst
          : straightFirst;
  if (bend == a || bend == b)
    return {segment};
  return {tOrthoSegment{a.x, a.y, bend.x, bend.y}, tOrthoSegment{bend.x, bend.y, b.x, b.y}};
}

struct tPositionPairHash {
  std::size_t operator()(const std::pair<tVertexPosition, tVertexPosition>& pair) const
  {
    const tVertexPositionHash hash;
    return hash(pair.first) * 1099511628211ull ^ hash(pair.second);
  }
};

} // namespace OrthoMoverDetail

using namespace OrthoMoverDetail;

// ---- Vertex statuses and route results ----

void SetVertexStatus(tVertexStatusMap& map, const tVertexPosition& position, int32_t status, bool force)
{
  const auto found = map.find(position);
  if (found == map.end())
    map.emplace(position, status);
  else if (force)
    found->second = status;
  else
    found->second = std::max(found->second, status);
}

int32_t GetVertexStatus(const tVertexStatusMap& map, const tVertexPosition& position)
{
  const auto found = map.find(position);
  return found == map.end() ? int32_t(VERSTAT_UNDEFINED) : found->second;
}

void tRouteResult::CheckRouteStart() const
{
  ORTHO_ASSERT(GetVertexStatus(VertexStatusMap, RouteStart) != VERSTAT_REMOVED,
               "VertexStatusMap[RouteStart] != VERSTAT_REMOVED");
}

void tRouteResult::AppendPath(const tVertexPosition& at, const std::vector<tVertexPosition>& path,
                              oWire* wire)
{
  std::vector<tVertexPosition>& list = successors[at];
  list.insert(list.end(), path.begin(), path.end());
  for (const tVertexPosition& position : path)
    if (position != at) {
      SetVertexStatus(VertexStatusMap, position, VERSTAT_TENTATIVE);
      wires[position] = wire;
    }
}

void tRouteResult::AddPath(const tVertexPosition& from, const std::vector<tVertexPosition>& path, oWire* wire)
{
  AppendPath(from, path, wire);
  for (const tVertexPosition& position : path)
    if (position != from) {
      std::vector<oWire*>& served = legWires[position];
      if (std::find(served.begin(), served.end(), wire) == served.end())
        served.push_back(wire);
    }
  SetVertexStatus(VertexStatusMap, from, VERSTAT_ROUTE_START);
  RouteStart = from;
  CheckRouteStart();
}

void tRouteResult::AddSegment(const tVertexPosition& from, const tVertexPosition& to, oWire* wire,
                              bool startAtTarget, bool remove)
{
  successors[from].push_back(to);
  SetVertexStatus(VertexStatusMap, to, VERSTAT_TENTATIVE);
  if (wire)
    wires[to] = wire;
  if (startAtTarget)
    RouteStart = to;
  else
    RouteStart = At(OtherEnd(wire, Plane(from)), wire ? uint8_t(wire->layer) : from.layer);
  SetVertexStatus(VertexStatusMap, RouteStart, VERSTAT_TENTATIVE, true);
  if (remove && from != to && from != RouteStart)
    SetVertexStatus(VertexStatusMap, from, VERSTAT_REMOVED);
  CheckRouteStart();
}

void tRouteResult::JoinAt(const tVertexPosition& from, const tVertexPosition& to, bool remove)
{
  SetVertexStatus(VertexStatusMap, to, VERSTAT_ROUTE_START);
  successors[from].push_back(to);
  if (remove)
    SetVertexStatus(VertexStatusMap, from, VERSTAT_REMOVED);
  RouteStart = to;
  CheckRouteStart();
}

void tRouteResult::JoinAtWithPath(const tVertexPosition& from, const tVertexPosition& to,
                                  const std::vector<tVertexPosition>& path, oWire* wire, bool remove)
{
  joinedWithPath = true;
  JoinAt(from, to, remove);
  AppendPath(to, path, wire);
  CheckRouteStart();
}

void tRouteResult::Clear()
{
  joinedWithPath = false;
  rewalked = false;
  successors.clear();
  wires.clear();
  VertexStatusMap.clear();
  legWires.clear();
}

void tRouteResult::MergeInto(tRouteResult& target) const
{
  for (const auto& [position, list] : successors) {
    std::vector<tVertexPosition>& into = target.successors[position];
    into.insert(into.end(), list.begin(), list.end());
  }
  for (const auto& [position, wire] : wires)
    target.wires[position] = wire;
  for (const auto& [position, status] : VertexStatusMap)
    SetVertexStatus(target.VertexStatusMap, position, status);
  for (const auto& [position, list] : legWires) {
    std::vector<oWire*>& into = target.legWires[position];
    for (oWire* wire : list)
      if (std::find(into.begin(), into.end(), wire) == into.end())
        into.push_back(wire);
  }
}

// ---- Geometry ----

namespace OrthoMover {

const tPoint AllowedDirections[4] = {tPoint(0, 100), tPoint(100, 0), tPoint(100, 100), tPoint(100, -100)};

tPoint GetDisplacement(const cTransformation& transformation)
{
  return tPoint(int32_t(int64_t(transformation.offsetX) - transformation.originX),
                int32_t(int64_t(transformation.offsetY) - transformation.originY));
}

bool HaveSameDisplacement(const cTransformation& a, const cTransformation& b)
{
  return GetDisplacement(a) == GetDisplacement(b);
}

bool IsNotParallel(tPoint a1, tPoint a2, tPoint b1, tPoint b2)
{
  const double angle = std::fmod(TurnAngle(a1, a2, b1, b2), M_PI);
  return std::min(angle, M_PI - angle) * 180.0 / M_PI > 1.0;
}

bool IsLeftOf(tPoint p, tPoint a, tPoint b)
{
  return (double(a.y) - b.y) * (double(p.x) - a.x) + (double(p.y) - a.y) * (double(b.x) - a.x) > 0;
}

bool IsBetweenInOrder(tPoint p, tPoint a, tPoint b)
{
  if (ComesBefore(b, a))
    std::swap(a, b);
  return !ComesBefore(p, a) && !ComesBefore(b, p);
}

tPoint ProjectOnto(tPoint v, tPoint d)
{
  const double length = double(d.x) * d.x + double(d.y) * d.y;
  if (length == 0)
    return tPoint();
  const double e = (double(v.x) * d.x + double(v.y) * d.y) / length;
  return tPoint(int32_t(std::trunc(d.x * e)), int32_t(std::trunc(d.y * e)));
}

tPoint MirrorAcrossLine(tPoint a, tPoint l1, tPoint l2)
{
  const tPoint normal(int32_t(int64_t(l1.y) - l2.y), int32_t(int64_t(l2.x) - l1.x));
  const tPoint projected = ProjectOnto(Subtract(a, l1), normal);
  return Subtract(a, Add(projected, projected));
}

tPoint SnapToOctilinear(tPoint p, tPoint o)
{
  const tPoint middle(int32_t((int64_t(p.x) + o.x) / 2), int32_t((int64_t(p.y) + o.y) / 2));
  const tPoint v = Subtract(p, middle);
  const double along = AngleOfVector(v.x, v.y);
  for (const tPoint& d : AllowedDirections) {
    const double turn = std::fmod(std::fabs(AngleOfVector(d.x, d.y) - along), M_PI);
    if (std::min(turn, M_PI - turn) <= M_PI / 8)
      return Subtract(Add(middle, ProjectOnto(v, d)), p);
  }
  KELVO_ASSERT(false);
  return tPoint();
}

bool ClipMoveAtLine(cTransformation& transformation, tPoint p, tPoint a, tPoint b)
{
  const tPoint moved = Add(p, GetDisplacement(transformation));
  if (moved == p)
    return true;
  tPoint crossing;
  int onPath = lpNone, onLine = lpNone;
  IntersectLines(p, moved, a, b, crossing, onPath, onLine);
  if (a != b && (onPath == lpAtStart || onPath == lpBetween || onPath == lpAtEnd) && onLine != lpNone) {
    const cRotation rotation = transformation.rotation;
    transformation = cTransformation();
    transformation.rotation = rotation;
    const tPoint displacement = Subtract(crossing, p);
    transformation.offsetX = displacement.x;
    transformation.offsetY = displacement.y;
    transformation.UpdateSinCos();
    return true;
  }
  if (onPath == lpNone && onLine == lpNone) {
    transformation = cTransformation();
    return true;
  }
  return false;
}

namespace {

void AppendCrossings(const tVertexPosition& o, tPoint lineA, tPoint lineB,
                     std::vector<tVertexPosition>& candidates)
{
  const tPoint origin = Plane(o);
  for (const tPoint& d : AllowedDirections) {
    const tPoint along = Add(origin, d);
    if (!IsNotParallel(origin, along, lineA, lineB))
      continue;
    tPoint crossing;
    int onDirection = lpNone, onLine = lpNone;
    IntersectLines(origin, along, lineA, lineB, crossing, onDirection, onLine);
    if (onDirection != lpNone && onLine != lpNone)
      candidates.push_back(At(crossing, o.layer));
  }
}

} // namespace

void GetOrthoCandidates(const tVertexPosition& o, tPoint a, tPoint b, const cTransformation& transformation,
                        bool useEndTest, tPoint e, std::vector<tVertexPosition>& candidates)
{
  const tPoint displacement = GetDisplacement(transformation);
  AppendCrossings(o, Add(a, displacement), Add(b, displacement), candidates);
  if (!useEndTest)
    return;
  SortDescending(candidates);
  for (std::size_t i = 0; i + 1 < candidates.size(); ++i)
    if (IsBetweenInOrder(e, Plane(candidates[i]), Plane(candidates[i + 1]))) {
      // The moved far end would lie between the legs: they go to the perpendicular
      // through it instead.
      candidates.clear();
      const tPoint across(int32_t(int64_t(a.y) - b.y), int32_t(int64_t(b.x) - a.x));
      AppendCrossings(o, e, Add(e, across), candidates);
      return;
    }
}

void VisitDepthFirst(const cConnectivityGraphBase& graph, const tVertexPosition& start,
                     const std::function<bool(const tVertexPosition&)>& vertexTest,
                     const std::function<bool(const cConnectivityGraphBase::tEdgeRecord&)>& edgeTest)
{
  using tVertex = cConnectivityGraphBase::cGraphVertex;
  const tVertex* first = graph.FindVertex(start);
  if (!first)
    return;
  std::unordered_set<const tVertex*, tFnv1aHash<const tVertex*>> visited;
  // Each frame is a vertex being expanded and the index of its next edge; an explicit
  // stack keeps a long chain from exhausting the thread's stack.
  std::vector<std::pair<const tVertex*, std::size_t>> stack;
  const auto visit = [&](const tVertex* vertex) {
    visited.insert(vertex);
    if (vertexTest(vertex->key))
      stack.emplace_back(vertex, 0);
  };
  visit(first);
  while (!stack.empty()) {
    auto& [vertex, next] = stack.back();
    if (next == vertex->incident.size()) {
      stack.pop_back();
      continue;
    }
    const cConnectivityGraphBase::cEdge* edge = *(vertex->incident.begin() + next++);
    const tVertex* other = edge->from == vertex ? edge->to : edge->from;
    if (edgeTest(edge->Record()) && !visited.count(other))
      visit(other); // may grow the stack: the frame is not used after this
  }
}

std::vector<tVertexPosition> FindCheapestPath(const cConnectivityGraphBase& graph,
                                              const tVertexPosition& start, const tVertexPosition& target)
{
  return FindCheapestRoute<uint64_t>(
      graph, start, [&target](const tVertexPosition& position) { return position == target; },
      [](const tVertexPosition&) { return uint32_t(0); });
}

} // namespace OrthoMover

using namespace OrthoMover;

// ---- Construction and decomposition ----

cOrthoMover::cOrthoMover(oAny* owner, const std::vector<oAny*>& movedObjects, bool controlKey)
    : m_owner(owner), m_movedObjects(movedObjects), m_controlKey(controlKey)
{
  BuildMoveSet();
  BuildRoutes();
}

cOrthoMover::~cOrthoMover()
{
  // The working copy points at the polygon graph's wire lists: it goes first.
  routingGraph.Reset();
  m_polygonGraph.reset();
}

bool cOrthoMover::IsSignalOwner() const
{
  return m_owner && m_owner->ToSignal();
}

void cOrthoMover::BuildMoveSet()
{
  for (oAny* object : m_movedObjects)
    if (object && !object->IsLocked())
      m_moveSet.Insert(object);
  const oSignal* signal = m_owner ? m_owner->ToSignal() : nullptr;
  if (!signal)
    return;
  // The wires at a moved via or pad take part even when the caller did not mark them.
  const cConnectivityGraph& graph = signal->GetConnectivityGraph();
  for (oAny* object : m_movedObjects) {
    if (!object || object->IsLocked() || !(object->ToVia() || object->ToContact()))
      continue;
    std::vector<oAny*> connected;
    graph.GetObjectsConnectedTo(object, connected);
    connected.push_back(object);
    for (oAny* item : connected)
      if (!item->IsLocked())
        m_moveSet.Insert(item);
  }
}

const cConnectivityGraph* cOrthoMover::GetSourceGraph()
{
  if (!m_owner)
    return nullptr;
  if (const oSignal* signal = m_owner->ToSignal())
    return &signal->GetConnectivityGraph();
  if (!m_owner->ToPolygon())
    return nullptr;
  if (!m_polygonGraph)
    BuildPolygonGraph();
  return m_polygonGraph.get();
}

void cOrthoMover::BuildPolygonGraph()
{
  oPolygon* polygon = m_owner ? m_owner->ToPolygon() : nullptr;
  if (!polygon || m_polygonGraph)
    return;
  m_polygonGraph = std::make_unique<cConnectivityGraph>();
  const uint8_t layer = uint8_t(polygon->GetLayer());
  ForEachObject(polygon->GetChildren(), [&](oAny* child) {
    oWire* wire = child->ToWire();
    if (!wire)
      return;
    const tVertexPosition first{wire->x1, wire->y1, layer};
    const tVertexPosition second{wire->x2, wire->y2, layer};
    m_polygonGraph->AddVertex(first, 0);
    m_polygonGraph->AddVertex(second, 0);
    // Two edges between the same corners share a list, as in a signal's graph.
    tEdgeRecord edge;
    if (m_polygonGraph->FindEdge(first, second, edge) && edge.data) {
      edge.data->push_back(wire);
      return;
    }
    cEdgeWireList* list = m_polygonGraph->NewWireList();
    list->push_back(wire);
    m_polygonGraph->AddEdge(first, second, 0, list);
  });
}

void cOrthoMover::BuildWireGraph(cConnectivityGraphBase& wireGraph, tPositionSet& contactPositions,
                                 tPositionSet& viaPositions)
{
  for (oAny* object : m_moveSet) {
    const std::vector<tVertexPosition> points = routingGraph.GetObjectConnectionPoints(object);
    if (object->ToWire()) {
      if (points.size() != 2)
        continue;
      wireGraph.AddVertex(points[0], 0);
      wireGraph.AddVertex(points[1], 0);
      wireGraph.AddEdge(points[0], points[1], 0, nullptr);
    } else if (object->ToVia()) {
      viaPositions.insert(points.begin(), points.end());
    } else if (object->ToContact()) {
      contactPositions.insert(points.begin(), points.end());
    }
  }
}

void cOrthoMover::BuildRoutes()
{
  cConnectivityGraphBase wireGraph;
  tPositionSet contactPositions, viaPositions;
  BuildWireGraph(wireGraph, contactPositions, viaPositions);
  for (const cConnectivityGraphBase* Component : wireGraph.GetConnectedComponents()) {
    const std::vector<tVertexPosition> positions = Component->GetAllPositions();
    std::vector<tVertexPosition> terminals;
    tPositionSet terminalSet;
    for (const tVertexPosition& position : positions) {
      const std::size_t edges = Component->FindVertex(position)->incident.size();
      if (edges == 1 || edges > 2 ||
          (edges == 2 && (contactPositions.count(position) || viaPositions.count(position)))) {
        terminals.push_back(position);
        terminalSet.insert(position);
      }
    }

    if (terminals.empty()) {
      // A closed loop: the edge from its first position, and the way round the rest.
      if (positions.empty())
        continue;
      const tVertexPosition Start = positions.front();
      if (!KELVO_ASSERT(Component->HasVertex(Start)))
        continue;
      const auto edges = Component->GetIncidentEdges(Start);
      if (!edges)
        continue;
      const tEdgeRecord& first = edges->front();
      const tVertexPosition target = first.from == Start ? first.to : first.from;
      for (const tRoute& path :
           Component->FindAllPaths(Start, [&](const tVertexPosition& key) { return key == target; }))
        m_routes.push_back(path);
      continue;
    }

    // From each terminal, the chains through positions that are no terminals, in the
    // order of its edges: the paths between two terminals that pass no third one.
    using tVertex = cConnectivityGraphBase::cGraphVertex;
    const auto chainsFrom = [&](const tVertexPosition& from) {
      std::vector<tRoute> chains;
      const tVertex* start = Component->FindVertex(from);
      for (const cConnectivityGraphBase::cEdge* edge : start->incident) {
        tRoute chain{from};
        tPositionSet onChain{from};
        const cConnectivityGraphBase::cEdge* via = edge;
        const tVertex* at = start;
        bool simple = true;
        for (;;) {
          at = via->from == at ? via->to : via->from;
          if (!onChain.insert(at->key).second) {
            simple = false;
            break;
          }
          chain.push_back(at->key);
          if (terminalSet.count(at->key))
            break;
          // Not a terminal, so exactly two edges: go on by the other one.
          via = at->incident.front() == via ? *(at->incident.begin() + 1) : at->incident.front();
        }
        if (simple)
          chains.push_back(std::move(chain));
      }
      return chains;
    };
    std::unordered_map<tVertexPosition, tPositionSet, tVertexPositionHash> handled;
    for (const tVertexPosition& T : terminals) {
      const std::vector<tRoute> chains = chainsFrom(T);
      for (const tVertexPosition& U : terminals) {
        if (U == T || handled[T].count(U))
          continue;
        for (const tRoute& chain : chains)
          if (chain.back() == U) {
            m_routes.push_back(chain);
            handled[T].insert(U);
            handled[U].insert(T);
          }
      }
    }
  }
}

const std::vector<oAny*>& cOrthoMover::GetObjectsAt(const tVertexPosition& position)
{
  const auto found = m_objectCache.find(position);
  if (found != m_objectCache.end())
    return found->second;
  std::vector<oAny*> list;
  if (const oSignal* signal = m_owner ? m_owner->ToSignal() : nullptr) {
    signal->GetConnectivityGraph().CollectObjectsAt(position.x, position.y, position.layer, list);
  } else if (m_owner && m_owner->ToPolygon()) {
    if (const cConnectivityGraph* graph = GetSourceGraph())
      if (const auto edges = graph->GetIncidentEdges(position))
        for (const tEdgeRecord& edge : *edges)
          if (edge.data)
            list.insert(list.end(), edge.data->begin(), edge.data->end());
  }
  return m_objectCache.emplace(position, std::move(list)).first->second;
}

std::vector<oAny*> cOrthoMover::GetContactsAndViasAt(const tVertexPosition& position)
{
  std::vector<oAny*> list;
  for (oAny* object : GetObjectsAt(position))
    if (object->ToContact() || object->ToVia())
      list.push_back(object);
  return list;
}

int cOrthoMover::ClassifyPoint(const tVertexPosition& position)
{
  const std::vector<oAny*>& objects = GetObjectsAt(position);
  std::vector<const oWire*> wires;
  for (const oAny* object : objects)
    if (const oWire* wire = object->ToWire(); wire && !wire->IsLocked())
      wires.push_back(wire);
  int stationary = 0;
  for (const oAny* object : objects) {
    if (InMoveSet(object))
      continue;
    if (const oWire* wire = object->ToWire()) {
      if (wire->IsLocked())
        return 2;
      ++stationary;
    } else if (object->ToVia() || object->ToContact()) {
      return 2;
    }
  }
  if (stationary == 0)
    return 1;
  if (wires.size() < 2)
    return 0;
  for (std::size_t i = 1; i < wires.size(); ++i)
    if (IsNotParallel(wires[0]->OneEnd(), wires[0]->OtherEnd(), wires[i]->OneEnd(), wires[i]->OtherEnd()))
      return 0;
  return 2;
}

bool cOrthoMover::IsWiresOnly() const
{
  for (const oAny* object : m_moveSet)
    if (object->ToContact() || object->ToVia())
      return false;
  return true;
}

// ---- The step ----

void cOrthoMover::Move(const cTransformation& transformation, uint32_t flag, tOrthoResultMap& result)
{
  m_stepDisplacement = GetDisplacement(transformation);
  ResetRoutingGraph(result);
  MoveRoutes(transformation, flag);
  FinishStep(result);
  ClearStepState();
}

void cOrthoMover::FinishStep(tOrthoResultMap& result)
{
  if (!ApplyRoutes()) {
    WritePresentCourses(result);
    return;
  }
  ConnectPairs();
  KeepCopperJoined();
  PruneVertices();
  WriteResult(result);
}

void cOrthoMover::ClearStepState()
{
  m_pairsToConnect.clear();
  VertexStatusMap = tVertexStatusMap(8);
  m_routeResults.clear();
  // The copy shares the source's wire lists, which the signal frees when it rebuilds
  // its graph at the end of the move: it must not outlive the step.
  routingGraph.Reset();
}

// ---- Back-propagation ----

void cOrthoMover::MoveRoutes(const cTransformation& transformation, uint32_t flag)
{
  routingGraph.SetAllEdgeWeights(UNCONFIRMED_WEIGHT);
  cTransformation baseline = transformation;
  m_routeResults.clear();
  const bool wiresOnly = IsWiresOnly();
  bool first = true;
  for (std::size_t i = 0; i < m_routes.size(); ++i) {
    cTransformation routeTransformation = baseline;
    tRouteResults results;
    ComputeRoute(m_routes[i], routeTransformation, flag, results);
    m_routeResults.push_back(std::move(results));
    if (!wiresOnly)
      continue;
    if (first) {
      baseline = routeTransformation;
      first = false;
    } else if (!HaveSameDisplacement(routeTransformation, baseline) &&
               SquaredLength(GetDisplacement(routeTransformation)) <
                   SquaredLength(GetDisplacement(baseline))) {
      // A later route had to stop short: all of them are computed again with its
      // displacement. The displacement only ever shrinks, so this comes to rest.
      baseline = routeTransformation;
      m_routeResults.clear();
      i = std::size_t(-1);
    }
  }
}

void cOrthoMover::ComputeRoute(const tRoute& route, cTransformation& transformation, uint32_t flag,
                               tRouteResults& results)
{
  tRouteWalk walk;
  walk.route = &route;
  walk.start = transformation;
  walk.flag = flag;
  walk.results = &results;
  const cConnectivityGraph* source = GetSourceGraph();
  if (!source || route.empty())
    return;
  const auto addMoved = [&](const tVertexPosition& previous, const tVertexPosition& current) {
    tEdgeRecord edge;
    if (!source->FindEdge(previous, current, edge) || !edge.data)
      return;
    for (oWire* wire : *edge.data)
      if (InMoveSet(wire)) {
        walk.movedWires[previous].push_back(wire);
        walk.movedWires[current].push_back(wire);
      }
  };
  for (std::size_t i = 1; i < route.size(); ++i)
    addMoved(route[i - 1], route[i]);
  addMoved(route.back(), route.front());
  walk.mirrored = FindMirrorLine(route, transformation, walk.mirrorLine);
  // Mirrored across the perpendicular of a slanted stationary wire, a moved wire would
  // take a slanted direction of its own: the mirror is for stationary wires along which
  // the allowed directions mirror into allowed directions. Otherwise the wire keeps its
  // direction and its leg meets the stationary wire's line from where it now lies.
  if (walk.mirrored)
    for (const auto& [position, wires] : walk.movedWires)
      for (const oWire* wire : wires) {
        const tWirePositions ends = MovedWirePositions(walk, Plane(position), wire);
        const tPoint now = Subtract(ends.second, ends.first);
        const tPoint before = Subtract(OtherEnd(wire, Plane(position)), Plane(position));
        const auto parallel = [&now](tPoint direction) {
          return !IsNotParallel(tPoint(), now, tPoint(), direction);
        };
        if (now != tPoint() && !parallel(before) &&
            std::none_of(std::begin(AllowedDirections), std::end(AllowedDirections), parallel))
          walk.mirrored = false;
      }
  walk.clip = tClipRecord();
  WalkPoints(walk, route, transformation, false);
  if (walk.mirrored && walk.moveStopped) {
    // The mirror is for a move that carries the free end across the stationary wire's
    // line. Where the walk stopped the move instead, the mirrored wire would stay on a
    // line that misses the points it was cut at, and be joined to them at a slant: the
    // route is computed again as it lies.
    walk.mirrored = false;
    walk.moveStopped = false;
    walk.squeezed = false;
    walk.wirePositions.clear();
    walk.clip = tClipRecord();
    results.clear();
    transformation = walk.start;
    WalkPoints(walk, route, transformation, false);
  }
}

void cOrthoMover::WalkPoints(tRouteWalk& walk, const std::vector<tVertexPosition>& positions,
                             cTransformation& transformation, bool rewalk)
{
  for (std::size_t index = 0; index < positions.size(); ++index) {
    const tVertexPosition& p = positions[index];
    tRouteResult& result = (*walk.results)[p];
    if (rewalk && SuccessorCount(result, p) == 1 && result.joinedWithPath)
      return;
    result.Clear();
    result.rewalked = rewalk;

    oWire* wire = nullptr;
    if (const auto moved = walk.movedWires.find(p); moved != walk.movedWires.end() && !moved->second.empty())
      wire = moved->second.front();
    tWirePositions ends(Plane(p), Plane(p));
    if (wire) {
      auto known = walk.wirePositions.find(p);
      if (known == walk.wirePositions.end())
        known = walk.wirePositions.emplace(p, MovedWirePositions(walk, Plane(p), wire)).first;
      ends = known->second;
    }

    cTransformation pointTransformation = transformation;
    std::vector<oWire*> visited;
    const bool Success =
        BackPropagate(p, wire, p, pointTransformation, walk, visited, result, true, true, ends);
    KELVO_ASSERT(Success);
    if (GetDisplacement(pointTransformation) == tPoint() && GetDisplacement(transformation) != tPoint())
      walk.moveStopped = true;

    if (!HaveSameDisplacement(pointTransformation, transformation)) {
      transformation = pointTransformation;
      // The points already done are redone with the reduced displacement, nearest first.
      const std::vector<tVertexPosition> BackPropagatePath(positions.rend() - std::ptrdiff_t(index),
                                                           positions.rend());
      if (!BackPropagatePath.empty()) {
        cTransformation rewalkTransformation = pointTransformation;
        WalkPoints(walk, BackPropagatePath, rewalkTransformation, true);
      }
    }
    if (SuccessorCount(result, p) == 1 && result.joinedWithPath) {
      if (rewalk)
        return;
      transformation = walk.start;
    }
  }
}

cOrthoMover::tWirePositions cOrthoMover::MovedWirePositions(const tRouteWalk& walk, tPoint at,
                                                            const oWire* wire) const
{
  tPoint first = at;
  tPoint second = OtherEnd(wire, first);
  if (m_controlKey) {
    const tPoint offset = SnapToOctilinear(first, second);
    first = Add(first, offset);
    second = Subtract(second, offset);
  }
  if (walk.mirrored) {
    first = MirrorAcrossLine(first, walk.mirrorLine.first, walk.mirrorLine.second);
    second = MirrorAcrossLine(second, walk.mirrorLine.first, walk.mirrorLine.second);
  }
  return tWirePositions(first, second);
}

bool cOrthoMover::FindMirrorLine(const tRoute& route, const cTransformation& transformation, tLine& line)
{
  // Turned over about its free end, a single wire still ends at its free end and meets
  // the stationary wire near the joint it hung from. A chain of wires turned over would
  // put that joint as far beyond the free end as it lay before it.
  if (route.size() != 2)
    return false;
  const bool firstFree = ClassifyPoint(route.front()) == 1;
  const bool lastFree = ClassifyPoint(route.back()) == 1;
  if (firstFree == lastFree)
    return false;
  const tVertexPosition& freeEnd = firstFree ? route.front() : route.back();
  const tVertexPosition& other = firstFree ? route.back() : route.front();
  const oWire* stationary = nullptr;
  int count = 0;
  for (const oAny* object : GetObjectsAt(other))
    if (const oWire* wire = object->ToWire(); wire && !InMoveSet(wire) && !wire->IsLocked()) {
      stationary = wire;
      ++count;
    }
  if (count != 1)
    return false;
  const tPoint w1 = stationary->OneEnd(), w2 = stationary->OtherEnd();
  const tPoint f = Plane(freeEnd);
  if (IsLeftOf(Add(f, GetDisplacement(transformation)), w1, w2) == IsLeftOf(f, w1, w2))
    return false;
  line = tLine(f, Add(f, tPoint(int32_t(int64_t(w1.y) - w2.y), int32_t(int64_t(w2.x) - w1.x))));
  return true;
}

bool cOrthoMover::FindWireCrossing(tPoint& crossing, const tWirePositions& positions,
                                   const tVertexPosition& current, const oWire* wire,
                                   const cTransformation& transformation, bool strict, uint32_t& wireFlag,
                                   const tRouteWalk& walk)
{
  const tPoint displacement = GetDisplacement(transformation);
  const tPoint a = Add(positions.first, displacement);
  const tPoint b = Add(positions.second, displacement);
  const tPoint c = Plane(current);
  const tPoint e = OtherEnd(wire, c);
  if (IsNotParallel(a, b, c, e)) {
    tPoint point;
    int onMoved = lpNone, onWire = lpNone;
    IntersectLines(a, b, c, e, point, onMoved, onWire);
    const bool accepted =
        onMoved != lpNone &&
        (strict ? (onWire == lpAtStart || onWire == lpBetween || onWire == lpAtEnd) : onWire != lpBeyond);
    if (accepted) {
      // A point known to lie on both lines is their crossing. Where a clip squeezed the
      // moved wire to such a point, the crossing computed from the rounded displacement
      // comes out a few units off it, the more so the flatter the lines meet, and the
      // squeezed wire's two ends, each cut on its own line, would be joined at a slant.
      const bool squeezed =
          walk.squeezed && LiesOnLine(walk.squeezePoint, a, b) && LiesOnLine(walk.squeezePoint, c, e);
      crossing = squeezed ? walk.squeezePoint : point;
      return true;
    }
    // At or past the wire's far end: the walk may go on along the next wire.
    if (!strict || (onMoved != lpNone && onWire == lpBeyond) || onWire == lpAtEnd)
      wireFlag |= 1;
    return false;
  }
  if (displacement == tPoint()) {
    crossing = c;
    return true;
  }
  return false;
}

bool cOrthoMover::ClipAtNeighbourChain(const tVertexPosition& current, const oWire* startWire,
                                       const oWire* neighbour, cTransformation& transformation,
                                       tPoint& crossing)
{
  const cConnectivityGraph* source = GetSourceGraph();
  if (!source)
    return false;
  const tPoint c = Plane(current);
  tPoint e1 = c;
  if (startWire)
    startWire->GetOtherEnd(c, e1);
  const tPoint e2 = OtherEnd(neighbour, c);
  const uint8_t layer = uint8_t(neighbour->layer);
  bool found = false;
  VisitDepthFirst(
      *source, At(e1, current.layer),
      [&](const tVertexPosition& position) {
        const cConnectivityGraphBase::cGraphVertex* vertex = source->FindVertex(position);
        return vertex && vertex->incident.size() == 2;
      },
      [&](const tEdgeRecord& edge) {
        if (found || edge.from.layer != layer || edge.to.layer != layer)
          return false;
        if (edge.data)
          for (const oWire* wire : *edge.data)
            if (InMoveSet(wire))
              return false;
        if (c != e2 && Plane(edge.from) != Plane(edge.to)) {
          tPoint point;
          int onNeighbour = lpNone, onEdge = lpNone;
          IntersectLines(c, e2, Plane(edge.from), Plane(edge.to), point, onNeighbour, onEdge);
          if (onNeighbour == lpBefore && (onEdge == lpAtStart || onEdge == lpBetween || onEdge == lpAtEnd)) {
            crossing = point;
            found = true;
          }
        }
        return !found;
      });
  // The moved wire stops on the line through the crossing parallel to it.
  return found && ClipMoveAtLine(transformation, c, crossing, Add(crossing, Subtract(e1, c)));
}

bool cOrthoMover::BackPropagate(const tVertexPosition& start, oWire* startWire,
                                const tVertexPosition& current, cTransformation& transformation,
                                tRouteWalk& walk, std::vector<oWire*>& visited, tRouteResult& result,
                                bool proceed, bool remove, const tWirePositions& positions)
{
  const bool atStart = current == start;
  const tPoint first = positions.first;
  const tPoint second = positions.second;
  const tPoint c = Plane(current);
  const tPoint alongMoved = Add(c, Subtract(second, first));

  switch (ClassifyPoint(current)) {
  case 2: {
    // Fixed: the point stays, and legs in the allowed directions join it to the moved
    // wire's new line. The line is the one the moved wire takes, turned or mirrored as
    // the route's other points take it, so that the legs meet it.
    if (!startWire)
      return false;
    const auto addLegs = [&](oWire* wire, const tWirePositions& ends) {
      const tPoint e = OtherEnd(wire, Plane(start));
      bool endTest = false;
      tPoint movedEnd;
      if (const tVertexPosition end = At(e, start.layer); ClassifyPoint(end) == 1) {
        // The free end goes where its own walk puts it: a moved via or contact there
        // keeps the full displacement, a bare wire end the reduced one. Against the
        // full one, legs from here would close up to the end at a slant once a clip
        // has reduced the move.
        bool movedContact = false;
        for (const oAny* object : GetContactsAndViasAt(end))
          movedContact = movedContact || InMoveSet(object);
        movedEnd = Add(ends.second, GetDisplacement(movedContact ? walk.start : transformation));
        endTest = true;
      }
      std::vector<tVertexPosition> candidates;
      GetOrthoCandidates(current, ends.second, ends.first, transformation, endTest, movedEnd, candidates);
      result.AddPath(current, candidates, wire);
    };
    addLegs(startWire, positions);
    // A route that passes a stationary pad or via has a moved wire on either side of
    // it, each of which needs legs to its own new line.
    if (atStart)
      if (const auto moved = walk.movedWires.find(current); moved != walk.movedWires.end()) {
        std::vector<const oWire*> done{startWire};
        for (oWire* other : moved->second)
          if (std::find(done.begin(), done.end(), other) == done.end()) {
            done.push_back(other);
            addLegs(other, MovedWirePositions(walk, c, other));
          }
      }
    return true;
  }
  case 1: {
    if (atStart) {
      const bool changed = !HaveSameDisplacement(transformation, walk.start);
      bool movedContact = false;
      for (const oAny* object : GetContactsAndViasAt(current))
        movedContact = movedContact || InMoveSet(object);
      if (movedContact && changed && startWire) {
        // The moved via or contact keeps the full displacement and is joined to the wire
        // moved by the reduced one.
        const tVertexPosition moved = At(Add(first, GetDisplacement(walk.start)), current.layer);
        std::vector<tVertexPosition> candidates;
        GetOrthoCandidates(moved, first, second, transformation, walk.clip.clipped != 0, walk.clip.point,
                           candidates);
        result.JoinAtWithPath(current, moved, candidates, startWire, remove);
      } else {
        result.JoinAt(current, At(Add(first, GetDisplacement(transformation)), start.layer), remove);
      }
      return true;
    }
    if (!startWire)
      return false;
    if (ClipMoveAtLine(transformation, first, c, alongMoved)) {
      result.AddSegment(current, current, nullptr, true, false);
      walk.clip = tClipRecord{1, c};
      return true;
    }
    return false;
  }
  case 0:
    break;
  default:
    KELVO_ASSERT(false);
    return false;
  }

  // A bend: the new course may continue along the stationary wires that meet here.
  if (!proceed)
    return false;
  const oWire* Wire = startWire;
  KELVO_ASSERT(Wire);
  std::vector<oWire*> neighbours;
  for (oAny* object : GetObjectsAt(current))
    if (oWire* wire = object->ToWire(); wire &&
                                        std::find(visited.begin(), visited.end(), wire) == visited.end() &&
                                        !InMoveSet(wire) && !wire->IsLocked())
      neighbours.push_back(wire);

  if (!atStart)
    for (oWire* neighbour : neighbours)
      if (!IsNotParallel(first, second, neighbour->OneEnd(), neighbour->OtherEnd())) {
        // A wire of the chain runs parallel to the moved one: the move stops on its line.
        // The moved wire takes the parallel wire's place up to its far end only where
        // that end lies on the moved wire's new line: a wire within the tolerance of
        // parallel but not on the line would be replaced by a slanted one, so the moved
        // wire stops here and the stationary wire stays.
        const tPoint farEnd = OtherEnd(neighbour, c);
        const tPoint end = neighbours.size() >= 2 || !LiesOnLine(farEnd, c, alongMoved) ? c : farEnd;
        if (ClipMoveAtLine(transformation, first, c, alongMoved)) {
          // Stopping here, the parallel wire stays as it is: handed on, it would be cut at
          // its own end into a new piece, which a route joined by the cheapest path drops.
          oWire* const taken = end == c ? nullptr : neighbour;
          result.AddSegment(current, At(end, uint8_t(neighbour->layer)), taken, true, remove);
          return true;
        }
      }

  const bool single = remove && neighbours.size() == 1;
  std::vector<uint32_t> wireFlags(neighbours.size(), 0);
  const auto crossingFound = [&](bool strict) {
    for (std::size_t i = 0; i < neighbours.size(); ++i) {
      oWire* neighbour = neighbours[i];
      if (strict && atStart && IsNotParallel(first, second, neighbour->OneEnd(), neighbour->OtherEnd())) {
        tPoint squeezePoint;
        if (ClipAtNeighbourChain(current, startWire, neighbour, transformation, squeezePoint)) {
          walk.squeezed = true;
          walk.squeezePoint = squeezePoint;
        }
      }
      tPoint crossing;
      if (FindWireCrossing(crossing, positions, current, neighbour, transformation, strict, wireFlags[i],
                           walk)) {
        result.AddSegment(current, At(crossing, start.layer), neighbour, false, single);
        ORTHO_ASSERT(routingGraph.HasVertex(result.RouteStart), "routingGraph.HasVertex(Result.RouteStart)");
        return true;
      }
    }
    return false;
  };
  if (crossingFound(true))
    return true;
  if (atStart && crossingFound(false))
    return true;

  if (single)
    SetVertexStatus(result.VertexStatusMap, current, VERSTAT_REMOVED);

  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    oWire* neighbour = neighbours[i];
    visited.push_back(neighbour);
    const tPoint end = OtherEnd(neighbour, c);
    if (IsSignalOwner()) {
      if (BackPropagate(start, startWire, At(end, uint8_t(neighbour->layer)), transformation, walk, visited,
                        result, wireFlags[i] != 0, single, positions))
        return true;
    } else if (ClipMoveAtLine(transformation, c, end, Add(end, Subtract(second, first)))) {
      result.AddSegment(start, At(end, start.layer), nullptr, true, false);
      walk.clip = tClipRecord{1, end};
      return true;
    }
  }

  if (ClipMoveAtLine(transformation, first, c, alongMoved)) {
    result.AddSegment(start, current, nullptr, true, false);
    walk.clip = tClipRecord{1, c};
    return true;
  }
  if (atStart) {
    // Nothing reachable and nothing to stop on: the move is cancelled for the rest of
    // the walk. The moved wire's line then runs through the point: a wire that keeps its
    // direction stays where it was, one turned onto an allowed direction is carried
    // onto the point, so that the rest of the route meets it along that direction.
    result.AddSegment(start, current, nullptr, true, false);
    walk.clip = tClipRecord{1, c};
    const tPoint onto = Subtract(c, first);
    transformation = cTransformation();
    transformation.offsetX = onto.x;
    transformation.offsetY = onto.y;
    transformation.UpdateSinCos();
    walk.moveStopped = true;
    return true;
  }
  return false;
}

// ---- Routing graph repair ----

cEdgeWireList* cOrthoMover::NewWireList(oWire* wire)
{
  cEdgeWireList* list = routingGraph.NewWireList();
  if (wire)
    list->push_back(wire);
  return list;
}

void cOrthoMover::ResetRoutingGraph(tOrthoResultMap& result)
{
  const cConnectivityGraph* source = GetSourceGraph();
  if (!source) {
    routingGraph.Reset();
    return;
  }
  routingGraph.CopyFrom(*source);
  routingGraph.CopyContactsFrom(*source);
  routingGraph.SetFrozen(source->IsFrozen());
  for (const tEdgeRecord& edge : routingGraph.GetAllEdges())
    if (edge.data)
      for (oWire* wire : *edge.data)
        if (wire)
          result[wire].clear();
  for (const tVertexPosition& position : routingGraph.GetAllPositions())
    SetStatus(position, VERSTAT_UNMOVED);
}

bool cOrthoMover::ApplyRoutes()
{
  if (!KELVO_ASSERT(m_routeResults.size() == m_routes.size()))
    return false;
  for (std::size_t i = 0; i < m_routes.size(); ++i)
    if (!ApplyRoute(m_routes[i], m_routeResults[i]))
      return false;
  return true;
}

bool cOrthoMover::ApplyRoute(const tRoute& route, const tRouteResults& results)
{
  const cConnectivityGraph* source = GetSourceGraph();
  if (!source)
    return true;
  tRouteResult combined;
  tEdgeRecords newEdges;
  bool notSimple = false;
  for (const auto& [position, result] : results) {
    for (const auto& [key, status] : result.VertexStatusMap)
      SetStatus(key, status);
    AddResultEdges(result, newEdges, combined);
    result.MergeInto(combined);
    if (result.successors.size() > 1 || SuccessorCount(result, position) != 1)
      notSimple = true;
  }

  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  if (route.size() >= 3)
    pairs.emplace_back(route.size() - 1, 0);
  for (std::size_t i = 1; i < route.size(); ++i)
    pairs.emplace_back(i - 1, i);
  for (const auto& [previousIndex, currentIndex] : pairs) {
    const tVertexPosition& previous = route[previousIndex];
    const tVertexPosition& current = route[currentIndex];
    tEdgeRecord sourceEdge;
    bool reversed = false;
    if (!source->FindEdge(previous, current, sourceEdge, true)) {
      if (!source->FindEdge(current, previous, sourceEdge, true))
        continue;
      reversed = true;
    }
    routingGraph.RemoveEdge(previous, current);

    const tRouteResult* previousResult = results.Find(previous);
    const tRouteResult* currentResult = results.Find(current);
    if (!KELVO_ASSERT(previousResult && currentResult))
      return false;
    std::vector<tVertexPosition> positions;
    tPositionSet taken;
    // A leg made for another moved wire at a fixed point belongs to that wire's pair.
    const auto ownWire = [&](const tRouteResult& result, const tVertexPosition& position) {
      const std::vector<oWire*>* served = result.legWires.Find(position);
      if (!served || !sourceEdge.data)
        return true;
      for (const oWire* wire : *served)
        if (std::find(sourceEdge.data->begin(), sourceEdge.data->end(), wire) != sourceEdge.data->end())
          return true;
      return false;
    };
    const auto collect = [&](const tRouteResult& result, const tVertexPosition& at, bool isPrevious) {
      for (const auto& [key, list] : result.successors) {
        if (result.joinedWithPath) {
          // Of a result joined with its candidate path, the side that faces the pair.
          const bool wanted = isPrevious != result.rewalked ? key == at : key != at;
          if (!wanted)
            continue;
        }
        for (const tVertexPosition& position : list)
          if (ownWire(result, position) && taken.insert(position).second)
            positions.push_back(position);
      }
    };
    collect(*previousResult, previous, true);
    collect(*currentResult, current, false);
    if (positions.size() < 2)
      continue;
    cEdgeWireList* copy = nullptr;
    if (sourceEdge.data) {
      copy = NewWireList(nullptr);
      copy->assign(sourceEdge.data->begin(), sourceEdge.data->end());
    }
    if (reversed && positions.size() == 2)
      std::reverse(positions.begin(), positions.end());
    AddPolyline(positions, copy, nullptr, newEdges, positions.size() > 2);
  }

  const bool crossed = SplitCrossings(newEdges);
  if (notSimple || crossed)
    return AddFallbackPair(route, results);
  for (const auto& [position, result] : results) {
    if (const std::vector<tVertexPosition>* list = result.successors.Find(position); list && !list->empty())
      SetStatus(list->front(), VERSTAT_KEPT);
    SetStatus(result.RouteStart, VERSTAT_KEPT);
  }
  for (const tEdgeRecord& edge : newEdges)
    routingGraph.SetEdgeWeight(edge.from, edge.to, 0);
  return true;
}

void cOrthoMover::AddResultEdges(const tRouteResult& result, tEdgeRecords& newEdges, tRouteResult& combined)
{
  for (const auto& [F, list] : result.successors)
    for (const tVertexPosition& Q : list) {
      routingGraph.AddVertex(Q, 0);
      oWire* const* entry = result.wires.Find(Q);
      oWire* wire = entry ? *entry : nullptr;
      if (!wire)
        continue;
      if (GetVertexStatus(result.VertexStatusMap, F) == VERSTAT_ROUTE_START) {
        // A leg from a point that stays.
        if (GetStepStatus(F) == VERSTAT_REMOVED || Q == F)
          continue;
        const tVertexPosition& OldVertex = F;
        const tVertexPosition& NewVertex = Q;
        if (!routingGraph.HasVertex(OldVertex))
          routingGraph.AddVertex(OldVertex, 0);
        KELVO_ASSERT(routingGraph.HasVertex(OldVertex));
        KELVO_ASSERT(routingGraph.HasVertex(NewVertex));
        if (routingGraph.SetEdgeWeight(OldVertex, NewVertex, 0))
          continue;
        std::vector<tVertexPosition> leg{OldVertex, NewVertex};
        if (wire->OtherEnd() == Plane(OldVertex))
          std::reverse(leg.begin(), leg.end());
        AddPolyline(leg, NewWireList(wire), nullptr, newEdges, false);
        continue;
      }
      // A stationary wire cut or lengthened to the new position.
      const uint8_t layer = uint8_t(wire->layer);
      const tVertexPosition source = At(Plane(F), layer);
      const tVertexPosition target = At(OtherEnd(wire, Plane(F)), layer);
      const tVertexPosition moved = At(Plane(Q), layer);
      SplitEdgeAt(source, target, moved, wire, newEdges);
      if (const std::vector<tVertexPosition>* earlier = combined.successors.Find(F))
        for (const tVertexPosition& r : std::vector<tVertexPosition>(*earlier))
          if (r != target)
            SplitEdgeAt(r, target, moved, wire, newEdges);
    }
}

void cOrthoMover::SplitEdgeAt(const tVertexPosition& Source, const tVertexPosition& Target,
                              const tVertexPosition& New, oWire* wire, tEdgeRecords& newEdges)
{
  ORTHO_ASSERT(Source != Target, "Start != End");
  tEdgeRecord edge;
  tVertexPosition a, b;
  if (routingGraph.FindEdge(Source, Target, edge, true)) {
    a = Source;
    b = Target;
  } else if (routingGraph.FindEdge(Target, Source, edge, true)) {
    a = Target;
    b = Source;
  } else {
    return;
  }
  routingGraph.RemoveEdge(a, b);
  KELVO_ASSERT(routingGraph.HasVertex(New));
  ORTHO_ASSERT(routingGraph.HasVertex(b), "routingGraph.HasVertex(Target)");
  std::vector<tVertexPosition> positions{New};
  if (a != New && GetStepStatus(a) != VERSTAT_REMOVED) {
    positions.push_back(a);
    ORTHO_ASSERT(routingGraph.HasVertex(a), "routingGraph.HasVertex(Source)");
  }
  if (b != New && GetStepStatus(b) != VERSTAT_REMOVED) {
    positions.push_back(b);
    ORTHO_ASSERT(routingGraph.HasVertex(b), "routingGraph.HasVertex(Target)");
  }
  SortDescending(positions);
  if (ComesBefore(Plane(a), Plane(b)))
    std::reverse(positions.begin(), positions.end());
  const tEdgeRecord unmoved{a, b, edge.weight, edge.data};
  AddPolyline(positions, NewWireList(wire), &unmoved, newEdges, false);
}

void cOrthoMover::AddPolyline(std::vector<tVertexPosition> positions, cEdgeWireList* EdgeData,
                              const tEdgeRecord* segment, tEdgeRecords& newEdges, bool sort)
{
  if (sort)
    SortDescending(positions);
  KELVO_ASSERT(EdgeData);
  const bool unmovedSegment = segment && GetStepStatus(segment->from) == VERSTAT_UNMOVED &&
                              GetStepStatus(segment->to) == VERSTAT_UNMOVED;
  for (std::size_t i = 1; i < positions.size(); ++i) {
    const tVertexPosition Start = positions[i - 1];
    const tVertexPosition End = positions[i];
    KELVO_ASSERT(routingGraph.HasVertex(Start));
    KELVO_ASSERT(routingGraph.HasVertex(End));
    uint32_t weight = 0;
    if (unmovedSegment && IsBetweenInOrder(Plane(Start), Plane(segment->from), Plane(segment->to)) &&
        IsBetweenInOrder(Plane(End), Plane(segment->from), Plane(segment->to))) {
      SetStatus(Start, VERSTAT_ON_SEGMENT);
      SetStatus(End, VERSTAT_ON_SEGMENT);
    } else {
      weight = LengthWeight(Start, End);
    }
    tEdgeRecord existing;
    if (routingGraph.FindEdge(Start, End, existing)) {
      routingGraph.SetEdgeWeight(Start, End, weight);
      existing.weight = weight;
      newEdges.push_back(existing);
      continue;
    }
    // The graph takes no edge from a point to itself, nor one between missing points.
    if (!KELVO_ASSERT(Start != End) || !routingGraph.HasVertex(Start) || !routingGraph.HasVertex(End))
      continue;
    routingGraph.AddEdge(Start, End, weight, EdgeData);
    newEdges.push_back(tEdgeRecord{Start, End, weight, EdgeData});
  }
}

bool cOrthoMover::SplitCrossings(tEdgeRecords& newEdges)
{
  // Only edges still in the graph count: a later split may have taken an earlier new
  // edge out again.
  tEdgeRecords live;
  for (const tEdgeRecord& record : newEdges) {
    tEdgeRecord now;
    if (routingGraph.FindEdge(record.from, record.to, now, true))
      live.push_back(now);
  }
  using tKey = std::pair<tVertexPosition, tVertexPosition>;
  struct tCrossed {
    tEdgeRecord edge;
    std::vector<tVertexPosition> points;
  };
  tOrderedMap<tKey, tCrossed, tPositionPairHash> crossed;
  const auto record = [&](const tEdgeRecord& edge, const tVertexPosition& point) {
    tCrossed& entry = crossed[tKey(edge.from, edge.to)];
    entry.edge = edge;
    if (std::find(entry.points.begin(), entry.points.end(), point) == entry.points.end())
      entry.points.push_back(point);
  };
  for (const tEdgeRecord& e : live)
    for (const tEdgeRecord& f : live) {
      if ((e.from == f.from && e.to == f.to) || Plane(e.from) == Plane(e.to) ||
          Plane(f.from) == Plane(f.to) || e.from.layer != f.from.layer)
        continue;
      // Edges whose boxes are apart cannot cross.
      if (std::max(e.from.x, e.to.x) < std::min(f.from.x, f.to.x) ||
          std::max(f.from.x, f.to.x) < std::min(e.from.x, e.to.x) ||
          std::max(e.from.y, e.to.y) < std::min(f.from.y, f.to.y) ||
          std::max(f.from.y, f.to.y) < std::min(e.from.y, e.to.y))
        continue;
      if (!IsNotParallel(Plane(e.from), Plane(e.to), Plane(f.from), Plane(f.to)))
        continue;
      tPoint point;
      int onE = lpNone, onF = lpNone;
      IntersectLines(Plane(e.from), Plane(e.to), Plane(f.from), Plane(f.to), point, onE, onF);
      if (onE != lpBetween || onF != lpBetween)
        continue;
      const tVertexPosition crossing = At(point, e.from.layer);
      record(e, crossing);
      record(f, crossing);
      if (!routingGraph.HasVertex(crossing))
        SetStatus(crossing, VERSTAT_TENTATIVE);
    }
  for (const auto& [key, entry] : crossed) {
    for (const tVertexPosition& point : entry.points)
      routingGraph.AddVertex(point, 0);
    routingGraph.RemoveEdge(entry.edge.from, entry.edge.to);
    std::vector<tVertexPosition> positions = entry.points;
    positions.push_back(entry.edge.from);
    positions.push_back(entry.edge.to);
    SortDescending(positions);
    if (ComesBefore(Plane(entry.edge.from), Plane(entry.edge.to)))
      std::reverse(positions.begin(), positions.end());
    AddPolyline(positions, entry.edge.data, &entry.edge, newEdges, false);
  }
  return !crossed.empty();
}

bool cOrthoMover::AddFallbackPair(const tRoute& route, const tRouteResults& results)
{
  if (route.empty())
    return true;
  const tRouteResult* firstResult = results.Find(route.front());
  const tRouteResult* lastResult = results.Find(route.back());
  if (!KELVO_ASSERT(firstResult && lastResult))
    return false;
  const tVertexPosition From = firstResult->RouteStart;
  const tVertexPosition To = lastResult->RouteStart;
  SetStatus(From, VERSTAT_KEPT);
  SetStatus(To, VERSTAT_KEPT);
  KELVO_ASSERT(routingGraph.HasVertex(From));
  KELVO_ASSERT(routingGraph.HasVertex(To));
  // The path from end to end alone would leave out what the route's inner points hold
  // on to: a stationary pad or via the moved wires pass, or a stationary wire cut at a
  // joint. The path goes through their route starts, in route order.
  std::vector<tVertexPosition> chain{From};
  for (std::size_t i = 1; i + 1 < route.size(); ++i) {
    const tRouteResult* inner = results.Find(route[i]);
    if (!KELVO_ASSERT(inner))
      return false;
    if (inner->RouteStart != chain.back() && inner->RouteStart != To &&
        routingGraph.HasVertex(inner->RouteStart))
      chain.push_back(inner->RouteStart);
  }
  chain.push_back(To);
  m_pairsToConnect.push_back(std::move(chain));
  return true;
}

void cOrthoMover::ConnectPairs()
{
  for (const std::vector<tVertexPosition>& chain : m_pairsToConnect) {
    bool joined = true;
    for (std::size_t i = 1; i < chain.size(); ++i)
      joined = ConnectPair(chain[i - 1], chain[i]) && joined;
    // Where an inner point cannot be reached, the ends are joined at least.
    if (!joined && chain.size() > 2)
      ConnectPair(chain.front(), chain.back());
  }
}

bool cOrthoMover::ConnectPair(const tVertexPosition& first, const tVertexPosition& second)
{
  const std::pair<tVertexPosition, tVertexPosition> Pair(first, second);
  KELVO_ASSERT(routingGraph.HasVertex(Pair.first));
  KELVO_ASSERT(routingGraph.HasVertex(Pair.second));
  if (Pair.first == Pair.second) {
    if (GetStepStatus(Pair.first) != VERSTAT_REMOVED)
      SetStatus(Pair.first, VERSTAT_KEPT);
    return true;
  }
  const std::vector<tVertexPosition> path = FindCheapestPath(routingGraph, Pair.first, Pair.second);
  for (const tVertexPosition& position : path)
    SetStatus(position, VERSTAT_KEPT);
  for (std::size_t i = 1; i < path.size(); ++i) {
    const tVertexPosition& Start = path[i - 1];
    const tVertexPosition& End = path[i];
    KELVO_ASSERT(Start != End);
    routingGraph.SetEdgeWeight(Start, End, 0);
  }
  return !path.empty();
}

void cOrthoMover::CollectCopperPieces()
{
  if (m_piecesCollected)
    return;
  m_piecesCollected = true;
  const cConnectivityGraph* source = GetSourceGraph();
  const oSignal* signal = m_owner ? m_owner->ToSignal() : nullptr;
  if (!source || !signal)
    return;
  tPositionUnion pieces;
  for (const tEdgeRecord& edge : source->GetAllEdges())
    pieces.Unite(edge.from, edge.to);
  for (const tEdgeRecord& edge : source->GetAllEdges())
    if (edge.data)
      for (const oWire* wire : *edge.data)
        if (wire)
          m_wirePieces[wire] = pieces.Find(edge.from);
  ForEachObject(signal->GetChildren(), [&](oAny* child) {
    const oAny* standing = child;
    if (const oContactRef* reference = child->ToContactRef())
      standing = reference->GetContact();
    if (!standing || !(standing->ToVia() || standing->ToContact()))
      return;
    tStandingPiece piece;
    piece.positions = source->GetObjectConnectionPoints(standing);
    if (piece.positions.empty() || !source->HasVertex(piece.positions.front()))
      return;
    piece.piece = pieces.Find(piece.positions.front());
    piece.moved = InMoveSet(standing);
    m_standingPieces.push_back(std::move(piece));
  });
}

void cOrthoMover::KeepCopperJoined()
{
  if (!IsSignalOwner())
    return;
  CollectCopperPieces();
  // What the step keeps: positions that pruning leaves, and the edges that the result
  // is written from.
  const auto alive = [this](const tVertexPosition& position) {
    const int32_t status = GetStepStatus(position);
    return status != VERSTAT_TENTATIVE && status != VERSTAT_REMOVED;
  };
  const auto written = [&](const tEdgeRecord& edge) {
    return edge.data && (edge.weight == 0 || edge.weight == UNCONFIRMED_WEIGHT) && alive(edge.from) &&
           alive(edge.to);
  };
  // A moved pad or via has left its old place: the layer steps there join nothing now.
  std::unordered_set<uint64_t> movedFrom;
  const auto planeKey = [](tPoint p) { return (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y); };
  for (const tStandingPiece& standing : m_standingPieces)
    if (standing.moved)
      movedFrom.insert(planeKey(Plane(standing.positions.front())));
  const auto layerStep = [&](const tEdgeRecord& edge) {
    return !edge.data && Plane(edge.from) == Plane(edge.to) && !movedFrom.count(planeKey(Plane(edge.from)));
  };
  const auto movedTo = [this](const tVertexPosition& position) {
    return At(Add(Plane(position), m_stepDisplacement), position.layer);
  };

  tPositionUnion copper;
  for (const tEdgeRecord& edge : routingGraph.GetAllEdges())
    if (written(edge) || (layerStep(edge) && alive(edge.from) && alive(edge.to)))
      copper.Unite(edge.from, edge.to);
  for (const tStandingPiece& standing : m_standingPieces)
    if (standing.moved)
      for (const tVertexPosition& position : standing.positions)
        copper.Unite(movedTo(standing.positions.front()), movedTo(position));

  // Where each piece of the unmoved copper now lies: the positions of the result that
  // hold its wires, pads and vias.
  tOrderedMap<int, std::vector<tVertexPosition>> anchors;
  for (const tEdgeRecord& edge : routingGraph.GetAllEdges())
    if (written(edge))
      for (const oWire* wire : *edge.data)
        if (const auto found = m_wirePieces.find(wire); found != m_wirePieces.end())
          anchors[found->second].push_back(edge.from);
  for (const tStandingPiece& standing : m_standingPieces) {
    const tVertexPosition at =
        standing.moved ? movedTo(standing.positions.front()) : standing.positions.front();
    if (routingGraph.HasVertex(at) && alive(at))
      anchors[standing.piece].push_back(at);
  }

  for (const auto& [piece, positions] : anchors) {
    std::unordered_set<int> joined{copper.Find(positions.front())};
    std::unordered_set<int> apart;
    for (const tVertexPosition& position : positions)
      if (!joined.count(copper.Find(position)))
        apart.insert(copper.Find(position));
    while (!apart.empty()) {
      // Cheapest first from everything joined so far to any position of a piece apart:
      // the result's own edges cost nothing, the others their length.
      using tEntry = std::pair<uint64_t, tVertexPosition>;
      const auto later = [](const tEntry& a, const tEntry& b) { return a.first > b.first; };
      std::priority_queue<tEntry, std::vector<tEntry>, decltype(later)> queue(later);
      std::unordered_map<tVertexPosition, uint64_t, tVertexPositionHash> distance;
      std::unordered_map<tVertexPosition, tVertexPosition, tVertexPositionHash> previous;
      for (const tVertexPosition& position : routingGraph.GetAllPositions())
        if (alive(position) && joined.count(copper.Find(position))) {
          distance[position] = 0;
          queue.emplace(0, position);
        }
      bool reached = false;
      tVertexPosition target;
      while (!queue.empty()) {
        const auto [cost, at] = queue.top();
        queue.pop();
        if (cost != distance[at])
          continue;
        if (apart.count(copper.Find(at)) && alive(at)) {
          reached = true;
          target = at;
          break;
        }
        const cConnectivityGraphBase::cGraphVertex* vertex = routingGraph.FindVertex(at);
        if (!vertex)
          continue;
        for (const cConnectivityGraphBase::cEdge* edge : vertex->incident) {
          const tEdgeRecord record = edge->Record();
          const tVertexPosition& next = record.from == at ? record.to : record.from;
          if (GetStepStatus(next) == VERSTAT_REMOVED || (!record.data && !layerStep(record)))
            continue;
          const uint64_t step = written(record) || !record.data ? 0 : LengthWeight(at, next);
          const auto known = distance.find(next);
          if (known != distance.end() && known->second <= cost + step)
            continue;
          distance[next] = cost + step;
          previous[next] = at;
          queue.emplace(cost + step, next);
        }
      }
      if (!reached)
        break;
      for (tVertexPosition at = target;;) {
        joined.insert(copper.Find(at));
        apart.erase(copper.Find(at));
        SetStatus(at, VERSTAT_KEPT);
        const auto from = previous.find(at);
        if (from == previous.end())
          break;
        tEdgeRecord edge;
        if ((routingGraph.FindEdge(from->second, at, edge) ||
             routingGraph.FindEdge(at, from->second, edge)) &&
            edge.data && !written(edge))
          routingGraph.SetEdgeWeight(from->second, at, 0);
        at = from->second;
      }
    }
  }
}

void cOrthoMover::PruneVertices()
{
  std::vector<tVertexPosition> marked;
  for (const tVertexPosition& position : routingGraph.GetAllPositions()) {
    const int32_t Status = GetStepStatus(position);
    if (Status == VERSTAT_UNDEFINED)
      KELVO_ASSERT(Status != VERSTAT_UNDEFINED);
    else if (Status == VERSTAT_TENTATIVE || Status == VERSTAT_REMOVED)
      marked.push_back(position);
  }
  for (const tVertexPosition& position : marked)
    routingGraph.RemoveVertex(position);
}

void cOrthoMover::WriteResult(tOrthoResultMap& result)
{
  for (const tEdgeRecord& Edge : routingGraph.GetAllEdges()) {
    if (!Edge.data || (Edge.weight != 0 && Edge.weight != UNCONFIRMED_WEIGHT))
      continue;
    ORTHO_ASSERT(Edge.from != Edge.to, "Edge.source != Edge.target");
    const tOrthoSegment segment{Edge.from.x, Edge.from.y, Edge.to.x, Edge.to.y};
    for (oWire* wire : *Edge.data)
      if (wire)
        for (const tOrthoSegment& piece : AlongAllowedPieces(segment, wire))
          InsertSegment(result[wire], piece);
  }
  for (auto& entry : result)
    OrderAsCourse(entry.second);
}

void cOrthoMover::WritePresentCourses(tOrthoResultMap& result)
{
  for (auto& entry : result)
    entry.second.clear();
  const cConnectivityGraph* source = GetSourceGraph();
  if (!source)
    return;
  for (const tEdgeRecord& edge : source->GetAllEdges())
    if (edge.data)
      for (oWire* wire : *edge.data)
        if (wire)
          result[wire] = {tOrthoSegment{wire->x1, wire->y1, wire->x2, wire->y2}};
}
