// The orthogonal mover: keeps the wires of one signal, or the outline of one polygon,
// in shape while part of it moves. The moved wires keep their directions (or, with the
// control key, turn onto the nearest allowed one), the stationary wires that meet them
// are cut or lengthened to meet their new lines, the displacement is reduced where a
// moved end cannot reach anything, and where the pieces do not form one chain the
// connection is found through the copper by a cheapest-path search.
//
// It never changes the drawing: each step reads the owner's connectivity graph (or the
// graph of the polygon's outline), works on a copy of it and hands back, for every wire
// of the owner, the new course as a list of straight segments. The object mover writes
// those courses into the drawing; an empty list means the wire goes.
//
// Construction decides once which objects take part and cuts the moved wires into
// routes: chains of wires between terminals (wire ends where the chain branches or
// stops, and the moved vias and contacts). Each step computes every route anew from
// the unmoved shape, so the drawing must be back in its unmoved state between steps.
#pragma once

#include "checks/connectivitygraph.h"
#include "geometry/primitiv.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class oAny;
class oWire;

// A hashed map that iterates in the order in which its keys came, so that every walk
// over it, and everything built from such a walk, is the same in every run. Values
// keep their addresses while the map grows.
template <class tKey, class tValue, class tHash = std::hash<tKey>> class tOrderedMap {
public:
  using tEntry = std::pair<tKey, tValue>;
  using iterator = typename std::deque<tEntry>::iterator;
  using const_iterator = typename std::deque<tEntry>::const_iterator;

  tValue& operator[](const tKey& key)
  {
    const auto found = m_index.find(key);
    if (found != m_index.end())
      return m_entries[found->second].second;
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(key, tValue());
    return m_entries.back().second;
  }
  tValue* Find(const tKey& key)
  {
    const auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
  }
  const tValue* Find(const tKey& key) const
  {
    const auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : &m_entries[found->second].second;
  }
  bool Contains(const tKey& key) const { return m_index.count(key) != 0; }
  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void clear()
  {
    m_entries.clear();
    m_index.clear();
  }
  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }

private:
  std::deque<tEntry> m_entries;
  std::unordered_map<tKey, std::size_t, tHash> m_index;
};

// A hashed set in insertion order.
template <class tKey, class tHash = std::hash<tKey>> class tOrderedSet {
public:
  bool Insert(const tKey& key)
  {
    if (!m_index.insert(key).second)
      return false;
    m_keys.push_back(key);
    return true;
  }
  bool Contains(const tKey& key) const { return m_index.count(key) != 0; }
  std::size_t size() const { return m_keys.size(); }
  bool empty() const { return m_keys.empty(); }
  typename std::vector<tKey>::const_iterator begin() const { return m_keys.begin(); }
  typename std::vector<tKey>::const_iterator end() const { return m_keys.end(); }

private:
  std::vector<tKey> m_keys;
  std::unordered_set<tKey, tHash> m_index;
};

// One straight piece of a wire's new course.
struct tOrthoSegment {
  int32_t x1 = 0;
  int32_t y1 = 0;
  int32_t x2 = 0;
  int32_t y2 = 0;

  bool operator==(const tOrthoSegment& other) const
  {
    return x1 == other.x1 && y1 == other.y1 && x2 == other.x2 && y2 == other.y2;
  }
};

// The outcome of a move step: for every wire of the owner its new course, segment by
// segment in course order; an empty list deletes the wire. The caller makes it empty.
using tOrthoResultMap = tOrderedMap<oAny*, std::vector<tOrthoSegment>, tFnv1aHash<oAny*>>;

// What a step knows of a position: a status is only ever raised.
enum : int32_t {
  VERSTAT_UNDEFINED = 0,   // must not remain at a vertex of the routing graph when it prunes
  VERSTAT_TENTATIVE = 1,   // made or passed by a route result; goes unless raised
  VERSTAT_UNMOVED = 2,     // a vertex of the unmoved shape
  VERSTAT_REMOVED = 3,     // no longer used by the new course; goes
  VERSTAT_ON_SEGMENT = 4,  // end of a new edge inside an unmoved segment
  VERSTAT_ROUTE_START = 5, // where a route's new course continues
  VERSTAT_KEPT = 6,        // confirmed
};

// The weight of a routing-graph edge copied from the unmoved shape and not confirmed.
constexpr uint32_t UNCONFIRMED_WEIGHT = 0xFFFFFFFFu;

using tVertexStatusMap = std::unordered_map<tVertexPosition, int32_t, tVertexPositionHash>;
// Raises the stored status to the given one; a position without status, or a forced
// call, takes the given value.
void SetVertexStatus(tVertexStatusMap& map, const tVertexPosition& position, int32_t status,
                     bool force = false);
// VERSTAT_UNDEFINED for a position without status.
int32_t GetVertexStatus(const tVertexStatusMap& map, const tVertexPosition& position);

// The new course of a route at one of its points.
struct tRouteResult {
  using tSuccessors = tOrderedMap<tVertexPosition, std::vector<tVertexPosition>, tVertexPositionHash>;
  using tWires = tOrderedMap<tVertexPosition, oWire*, tVertexPositionHash>;

  tVertexPosition RouteStart;
  bool joinedWithPath = false;
  bool rewalked = false;
  tSuccessors successors;
  tWires wires;
  tVertexStatusMap VertexStatusMap;
  // The moved wires whose legs from a fixed point reach each position: a fixed point
  // inside a route has legs for the wire on either side, and a leg position can serve
  // both.
  tOrderedMap<tVertexPosition, std::vector<oWire*>, tVertexPositionHash> legWires;

  // The positions follow `from`, each reached by the wire; the route continues at from.
  void AddPath(const tVertexPosition& from, const std::vector<tVertexPosition>& path, oWire* wire);
  // `to` follows `from`; the route continues at `to`, or at the wire's other end.
  void AddSegment(const tVertexPosition& from, const tVertexPosition& to, oWire* wire, bool startAtTarget,
                  bool remove);
  void JoinAt(const tVertexPosition& from, const tVertexPosition& to, bool remove);
  void JoinAtWithPath(const tVertexPosition& from, const tVertexPosition& to,
                      const std::vector<tVertexPosition>& path, oWire* wire, bool remove);
  void Clear();
  void MergeInto(tRouteResult& target) const;

private:
  // The positions follow `at`, each reached by the wire.
  void AppendPath(const tVertexPosition& at, const std::vector<tVertexPosition>& path, oWire* wire);
  void CheckRouteStart() const;
};

namespace OrthoMover {

// The four directions a new leg may take, in the order they are tried.
extern const tPoint AllowedDirections[4];

// offset minus origin: all of a transformation that the orthogonal mover uses.
tPoint GetDisplacement(const cTransformation& transformation);
bool HaveSameDisplacement(const cTransformation& a, const cTransformation& b);

// Whether the lines a1-a2 and b1-b2 differ by more than one degree (modulo 180).
bool IsNotParallel(tPoint a1, tPoint a2, tPoint b1, tPoint b2);
// Whether p lies left of the line a->b.
bool IsLeftOf(tPoint p, tPoint a, tPoint b);
// a <= p <= b in (x, then y) order, a and b taken in that order.
bool IsBetweenInOrder(tPoint p, tPoint a, tPoint b);
// v projected onto the direction d, each coordinate truncated toward zero.
tPoint ProjectOnto(tPoint v, tPoint d);
tPoint MirrorAcrossLine(tPoint a, tPoint l1, tPoint l2);
// The offset that turns the wire p-o about its midpoint onto the nearest allowed
// direction (within 22.5 degrees): p moves by it, o by its negative.
tPoint SnapToOctilinear(tPoint p, tPoint o);
// Limits the displacement so that p stops on the line a-b; false when p's path does not
// reach the line.
bool ClipMoveAtLine(cTransformation& transformation, tPoint p, tPoint a, tPoint b);
// The crossings of the lines through o in the allowed directions with the line a-b
// moved by the transformation. With the end test, when e lies between two of them the
// perpendicular through e to a-b takes the moved line's place.
void GetOrthoCandidates(const tVertexPosition& o, tPoint a, tPoint b, const cTransformation& transformation,
                        bool useEndTest, tPoint e, std::vector<tVertexPosition>& candidates);

// Depth first from the start: a vertex is expanded only when the vertex test holds, an
// edge followed only when the edge test holds; each vertex is visited once.
void VisitDepthFirst(const cConnectivityGraphBase& graph, const tVertexPosition& start,
                     const std::function<bool(const tVertexPosition&)>& vertexTest,
                     const std::function<bool(const cConnectivityGraphBase::tEdgeRecord&)>& edgeTest);

// Dijkstra's search by vertex and edge weights from the start to the target, start
// and target included; empty when the target is not reached or the start is no
// vertex. The sums are 64-bit, so an unconfirmed edge costs its full weight.
std::vector<tVertexPosition> FindCheapestPath(const cConnectivityGraphBase& graph,
                                              const tVertexPosition& start, const tVertexPosition& target);

} // namespace OrthoMover

class cOrthoMover {
public:
  using tRoute = std::vector<tVertexPosition>;
  using tRouteResults = tOrderedMap<tVertexPosition, tRouteResult, tVertexPositionHash>;
  using tObjectSet = tOrderedSet<oAny*, tFnv1aHash<oAny*>>;
  using tPositionSet = std::unordered_set<tVertexPosition, tVertexPositionHash>;
  using tEdgeRecord = cConnectivityGraphBase::tEdgeRecord;
  using tEdgeRecords = std::vector<tEdgeRecord>;
  using tLine = std::pair<tPoint, tPoint>;

  // owner: the signal or polygon; movedObjects: its objects that move.
  cOrthoMover(oAny* owner, const std::vector<oAny*>& movedObjects, bool controlKey);
  ~cOrthoMover();
  cOrthoMover(const cOrthoMover&) = delete;
  cOrthoMover& operator=(const cOrthoMover&) = delete;

  // One step: fills the result with the new course of every wire of the owner. Only
  // the transformation's displacement counts; the flag is handed down unused.
  void Move(const cTransformation& transformation, uint32_t flag, tOrthoResultMap& result);

  // ---- What construction decided
  const std::vector<oAny*>& GetMovedObjects() const { return m_movedObjects; }
  const tObjectSet& GetMoveSet() const { return m_moveSet; }
  const std::vector<tRoute>& GetRoutes() const { return m_routes; }

  // ---- Position queries
  // The signal's connectivity graph, or the graph of the polygon's outline (built on
  // first use); null for any other owner.
  const cConnectivityGraph* GetSourceGraph();
  // The owner's objects at the position, as they were at the first request.
  const std::vector<oAny*>& GetObjectsAt(const tVertexPosition& position);
  std::vector<oAny*> GetContactsAndViasAt(const tVertexPosition& position);
  // 0 bend: a stationary wire meets the point at an angle; 1 free: nothing stationary
  // meets it; 2 fixed: a stationary via, contact or locked wire holds it, or stationary
  // wires pass straight through.
  int ClassifyPoint(const tVertexPosition& position);
  bool IsWiresOnly() const;

private:
  friend struct cOrthoMoverTestAccess;

  // A clip ended a route at the point.
  struct tClipRecord {
    int32_t clipped = 0;
    tPoint point;
  };
  // The moved wire's ends at a route point, before the move: first at the point.
  using tWirePositions = std::pair<tPoint, tPoint>;
  using tWirePositionMap = std::unordered_map<tVertexPosition, tWirePositions, tVertexPositionHash>;
  using tMovedWireMap = std::unordered_map<tVertexPosition, std::vector<oWire*>, tVertexPositionHash>;
  // What one route computation shares between its point walks.
  struct tRouteWalk {
    const tRoute* route = nullptr;
    cTransformation start; // as the computation began
    uint32_t flag = 0;
    tClipRecord clip;
    bool mirrored = false;
    tLine mirrorLine;
    // A point's walk brought the displacement down to nothing.
    bool moveStopped = false;
    // Where a clip at a neighbour's chain squeezed the moved wire to: the moved wire's
    // line passes through it, and so does every line it is to be cut at there.
    bool squeezed = false;
    tPoint squeezePoint;
    tMovedWireMap movedWires;
    tWirePositionMap wirePositions;
    tRouteResults* results = nullptr;
  };

  bool IsSignalOwner() const;
  bool InMoveSet(const oAny* object) const { return m_moveSet.Contains(const_cast<oAny*>(object)); }

  // ---- Decomposition
  void BuildMoveSet();
  void BuildWireGraph(cConnectivityGraphBase& wireGraph, tPositionSet& contactPositions,
                      tPositionSet& viaPositions);
  void BuildRoutes();
  void BuildPolygonGraph();

  // ---- Back-propagation
  // Steps 1 to 3: every route computed, with the common displacement.
  void MoveRoutes(const cTransformation& transformation, uint32_t flag);
  void ComputeRoute(const tRoute& route, cTransformation& transformation, uint32_t flag,
                    tRouteResults& results);
  void WalkPoints(tRouteWalk& walk, const std::vector<tVertexPosition>& positions,
                  cTransformation& transformation, bool rewalk);
  // The moved wire's ends before the move, from the point on, turned or mirrored as the
  // route's wires are.
  tWirePositions MovedWirePositions(const tRouteWalk& walk, tPoint at, const oWire* wire) const;
  bool FindMirrorLine(const tRoute& route, const cTransformation& transformation, tLine& line);
  bool BackPropagate(const tVertexPosition& start, oWire* startWire, const tVertexPosition& current,
                     cTransformation& transformation, tRouteWalk& walk, std::vector<oWire*>& visited,
                     tRouteResult& result, bool proceed, bool remove, const tWirePositions& positions);
  bool FindWireCrossing(tPoint& crossing, const tWirePositions& positions, const tVertexPosition& current,
                        const oWire* wire, const cTransformation& transformation, bool strict,
                        uint32_t& wireFlag, const tRouteWalk& walk);
  // True with the crossing when the move was clipped there.
  bool ClipAtNeighbourChain(const tVertexPosition& current, const oWire* startWire, const oWire* neighbour,
                            cTransformation& transformation, tPoint& crossing);

  // ---- Routing graph repair
  void ResetRoutingGraph(tOrthoResultMap& result);
  // Step 4 of the routes: false when a route point lacks its result.
  bool ApplyRoutes();
  bool ApplyRoute(const tRoute& route, const tRouteResults& results);
  void AddResultEdges(const tRouteResult& result, tEdgeRecords& newEdges, tRouteResult& combined);
  void SplitEdgeAt(const tVertexPosition& source, const tVertexPosition& target,
                   const tVertexPosition& newVertex, oWire* wire, tEdgeRecords& newEdges);
  void AddPolyline(std::vector<tVertexPosition> positions, cEdgeWireList* EdgeData,
                   const tEdgeRecord* segment, tEdgeRecords& newEdges, bool sort);
  bool SplitCrossings(tEdgeRecords& newEdges);
  bool AddFallbackPair(const tRoute& route, const tRouteResults& results);
  void ConnectPairs();
  // False when no path joins the two.
  bool ConnectPair(const tVertexPosition& first, const tVertexPosition& second);
  // Pieces of the new courses that came from one piece of the owner's copper and now
  // lie apart are joined again by the cheapest way through the routing graph.
  void KeepCopperJoined();
  // Which piece of the unmoved copper each wire, pad and via belongs to: the same for
  // every step.
  void CollectCopperPieces();
  void PruneVertices();
  void WriteResult(tOrthoResultMap& result);
  // What a step that cannot finish gives: every wire of the owner its present course.
  void WritePresentCourses(tOrthoResultMap& result);
  // Everything after the routes are computed, up to the result.
  void FinishStep(tOrthoResultMap& result);
  void ClearStepState();

  cEdgeWireList* NewWireList(oWire* wire);
  void SetStatus(const tVertexPosition& position, int32_t status)
  {
    SetVertexStatus(VertexStatusMap, position, status);
  }
  int32_t GetStepStatus(const tVertexPosition& position) const
  {
    return GetVertexStatus(VertexStatusMap, position);
  }

  oAny* m_owner;
  std::vector<oAny*> m_movedObjects;
  bool m_controlKey;
  tObjectSet m_moveSet;
  std::vector<tRoute> m_routes;
  std::unordered_map<tVertexPosition, std::vector<oAny*>, tVertexPositionHash> m_objectCache;
  cConnectivityGraph routingGraph;
  std::unique_ptr<cConnectivityGraph> m_polygonGraph;
  // Each entry the positions to join in order: a pair, or a route's ends with its inner
  // points' route starts between them.
  std::vector<std::vector<tVertexPosition>> m_pairsToConnect;
  tVertexStatusMap VertexStatusMap;
  // The route results of the step, one map per route in route order.
  std::vector<tRouteResults> m_routeResults;
  // The full displacement of the step: where the moved pads and vias go.
  tPoint m_stepDisplacement;

  // The pieces of the unmoved copper, collected at the first step.
  struct tStandingPiece {
    std::vector<tVertexPosition> positions; // where the pad or via stands on each of its layers
    int piece = -1;
    bool moved = false;
  };
  bool m_piecesCollected = false;
  std::unordered_map<const oWire*, int, tFnv1aHash<const oWire*>> m_wirePieces;
  std::vector<tStandingPiece> m_standingPieces;
};
