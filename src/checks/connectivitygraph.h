// Where the copper objects of one board signal meet: a graph whose vertices are points
// on signal layers and whose edges are the signal's routed wires and the layer steps
// of its vias and pads, with a table of the vias, pads and SMDs standing at each point.
// Airwires never enter it: they are what the graph is asked about, not part of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "checks/graph.h"

class oAny;
class oWire;
class cConnectivityGraph;

// A vertex: a point on one signal layer (1 to 16).
struct tVertexPosition {
  int32_t x = 0;
  int32_t y = 0;
  uint8_t layer = 0;

  bool operator==(const tVertexPosition& other) const
  {
    return x == other.x && y == other.y && layer == other.layer;
  }
  bool operator!=(const tVertexPosition& other) const { return !(*this == other); }
};

struct tVertexPositionHash {
  std::size_t operator()(const tVertexPosition& position) const;
};

// The wires drawn between the two ends of one edge, in the order they came. The graph
// that made the list deletes it; copies of that graph only point at it.
class cEdgeWireList : public std::vector<oWire*>
{
  friend class cConnectivityGraph;
  const cConnectivityGraph* m_owner = nullptr;
};

using cConnectivityGraphBase = cGraph<tVertexPosition, cEdgeWireList*, uint32_t, tVertexPositionHash>;

class cConnectivityGraph : public cConnectivityGraphBase
{
public:
  cConnectivityGraph();
  // A copy has the vertices, edges and contacts of the source and shares its wire
  // lists: it is for reading and pruning, not for adding or removing objects.
  cConnectivityGraph(const cConnectivityGraph& other);
  cConnectivityGraph& operator=(const cConnectivityGraph&) = delete;
  ~cConnectivityGraph() override;

  // ---- Upkeep, by the signal ----
  // Enters a routed wire, a via, a contact (pad or SMD) or a contact reference (its
  // contact); anything else adds nothing. An object already held is entered afresh.
  void AddObject(const oAny* object);
  // Takes out what the object brought in when it was added, wherever it has moved
  // since; false when the graph did not hold it or is frozen.
  bool RemoveObject(const oAny* object);
  // Brings the object's entry in line with the object as it stands now (a wire that
  // became an airwire leaves). False for objects the graph never holds.
  bool ObjectChanged(const oAny* object);
  // Empties the graph; a frozen graph stays frozen.
  void Reset();
  // While frozen, adding and removing objects does nothing; the mover freezes the
  // graphs of the signals it moves and has them rebuilt afterwards.
  void SetFrozen(bool frozen) { m_frozen = frozen; }
  bool IsFrozen() const { return m_frozen; }
  // Takes over the vertices and edges of the other graph, sharing its wire lists; the
  // contacts standing at the points stay as they are.
  void CopyFrom(const cConnectivityGraph& other);
  // Takes over the vias, pads and SMDs standing at the other graph's points, so that a
  // working copy answers what stands where as its source does.
  void CopyContactsFrom(const cConnectivityGraph& other);
  bool Holds(const oAny* object) const;
  // A new, empty wire list for edges that a working copy adds itself. The graph keeps
  // it until it is reset, copied over or deleted, whichever of its edges still point
  // at it: a working copy removes and splits such edges freely.
  cEdgeWireList* NewWireList();

  // ---- Questions about objects ----
  // Where the object enters the graph: a wire's first end (and its second with
  // bothEnds); for an airwire one position per group of joined layers at each end; a
  // via on its first layer, a pad on layer 1, an SMD on its layer.
  std::vector<tVertexPosition> GetGraphPositions(const oAny* object, bool bothEnds) const;
  // Every point at which the object connects: both ends of a wire (airwires on their
  // own layer), a via on each layer of its span, a pad on every signal layer.
  std::vector<tVertexPosition> GetObjectConnectionPoints(const oAny* object) const;
  // Appends the objects that meet at the point on the layer: unless skipWires, the
  // wires of every edge there, then the vias, pads and SMDs standing there. A wire may
  // come more than once.
  void CollectObjectsAt(int32_t x, int32_t y, int layer, std::vector<oAny*>& list, bool skipWires = false) const;
  // Whether CollectObjectsAt would list anything but that object there: the check of
  // wire stubs asks it at both ends of every wire, and the first other one answers.
  bool HasObjectAtOtherThan(int32_t x, int32_t y, int layer, const oAny* object) const;
  // CollectObjectsAt on every layer of the span byte (low nibble first layer - 1, high
  // nibble last layer - 1).
  void CollectObjectsInLayerSpan(int32_t x, int32_t y, uint8_t span, std::vector<oAny*>& list,
                                 bool skipWires = false) const;
  // Appends, each once, what meets the object at its connection points, the object
  // itself left out.
  void GetObjectsConnectedTo(const oAny* object, std::vector<oAny*>& list, bool skipWires = false) const;
  // The objects on the paths between two points; a path that passes a contact on the
  // target's layer before it reaches the target does not count.
  std::vector<oAny*> GetObjectsBetweenPositions(const tVertexPosition& from, const tVertexPosition& to) const;
  std::vector<oAny*> GetObjectsBetweenContacts(const oAny* first, const oAny* second) const;
  // The contacts that the copper reaches from either end of an airwire, one list per
  // end; nothing unless each end stands for exactly one group of layers.
  void GetAirwireEndContacts(const oAny* airwire, std::vector<oAny*>& firstEnd, std::vector<oAny*>& secondEnd) const;
  // The contacts that the copper reaches from the wire's ends, each once.
  void GetContactsAtWireEnds(const oAny* wire, std::vector<oAny*>& list, bool bothEnds) const;
  // The track the wire belongs to, up to the contacts (or any via, with stopAtVias)
  // where it ends, with those contacts (only pads, with stopAtVias).
  void CollectTrackObjects(const oAny* wire, std::vector<oAny*>& list, bool stopAtVias) const;

  // ---- The layers at one point ----
  // One vertex per layer on which a routed wire, via, pad or SMD stands there, joined
  // where a via or pad steps between two layers.
  using tLayerGraph = cGraph<uint8_t, void*, uint32_t, tFnv1aHash<uint8_t>>;
  std::unique_ptr<tLayerGraph> BuildLayerGraph(int32_t x, int32_t y) const;
  // Whether the layers at the airwire's first end fall into more than one group: only
  // then does an airwire whose ends coincide still have something to connect.
  bool NeedsLayerAirwire(const oAny* airwire) const;

  // ---- Weights and routes ----
  // The vertex weight (0 unless set) and the edge weight (a wire's truncated length, 0
  // for a layer step); -1 when there is no such vertex or edge.
  int GetVertexCost(const tVertexPosition& key) const;
  void SetVertexCost(const tVertexPosition& key, int cost);
  int GetEdgeWeight(const tVertexPosition& a, const tVertexPosition& b) const;

  using cGoalTest = std::function<bool(const tVertexPosition&)>;
  using cEstimate = std::function<uint32_t(const tVertexPosition&)>;
  // The cheapest route by vertex costs and edge weights from the start to a vertex that
  // the goal test accepts, start and goal included; the estimate guides the search and
  // must not overrate the rest of a route. Empty when no vertex is reached that passes
  // the test, or the start is no vertex.
  std::vector<tVertexPosition> FindPath(const tVertexPosition& start, const cGoalTest& goal,
                                        const cEstimate& estimate) const;
  // The nearest vertex, by summed weights, that passes the test.
  std::vector<tVertexPosition> FindShortestPath(const tVertexPosition& start, const cGoalTest& goal) const;

private:
  // An object standing at a point over a run of layers: a via over its span, a pad
  // over all sixteen, an SMD on its own. A pad is one record, not sixteen.
  struct tStanding {
    oAny* object = nullptr;
    uint8_t first = 0;
    uint8_t last = 0;
  };
  using tColumn = std::vector<tStanding>;
  // What an object brought in: the two ends of a wire, or the point and layer run of a
  // via or contact.
  struct tEntry {
    bool wire = false;
    tVertexPosition a;
    tVertexPosition b;
  };

  static uint64_t ColumnKey(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
  const tColumn* Column(int32_t x, int32_t y) const;
  // Hands each object CollectObjectsAt lists to the visit, in that order, until the
  // visit answers true; true then.
  template <typename tVisit>
  bool VisitObjectsAt(int32_t x, int32_t y, int layer, bool skipWires, const tVisit& visit) const;
  bool HasStandingAt(const tVertexPosition& key) const;
  // The first pad or SMD standing at the point, or null.
  oAny* ContactAt(const tVertexPosition& key) const;
  void EnsureVertex(const tVertexPosition& key);
  void AddWire(const oWire* wire);
  void AddStanding(const oAny* object, int32_t x, int32_t y, int first, int last);
  void DropIfIsolated(const tVertexPosition& key);
  // Deletes the wire lists that this graph made and its edges still point at.
  void DeleteOwnLists();
  // The contacts reached from a position through the copper, one per stopping point.
  std::vector<oAny*> ContactsReachedFrom(const tVertexPosition& start) const;

  std::unordered_map<uint64_t, tColumn> m_columns;
  std::unordered_map<const oAny*, tEntry> m_entries;
  std::vector<std::unique_ptr<cEdgeWireList>> m_keptLists;
  bool m_frozen = false;
};

// The search behind FindPath over any graph of positions, its sums kept in tDistance
// (uint32_t or uint64_t): FindPath sums in 32 bits, modulo 2^32, so a weight near the
// top wraps round; 64 bits give every weight its full cost.
template <class tDistance>
std::vector<tVertexPosition> FindCheapestRoute(const cConnectivityGraphBase& graph, const tVertexPosition& start,
                                               const cConnectivityGraph::cGoalTest& goal,
                                               const cConnectivityGraph::cEstimate& estimate);
