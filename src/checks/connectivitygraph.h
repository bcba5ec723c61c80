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

class cConnectivityGraph
{
public:
  cConnectivityGraph();
  ~cConnectivityGraph();
  cConnectivityGraph(const cConnectivityGraph&) = delete;
  cConnectivityGraph& operator=(const cConnectivityGraph&) = delete;

  // Enters a routed wire, a via, a contact (pad or SMD) or a contact reference (its
  // contact); anything else adds nothing. An object already held is entered afresh.
  void AddObject(const oAny* object);
  // Takes out what the object brought in when it was added, wherever it has moved
  // since; false when the graph did not hold it.
  bool RemoveObject(const oAny* object);
  // Brings the object's entry in line with the object as it stands now (a wire that
  // became an airwire leaves). False for objects the graph never holds.
  bool ObjectChanged(const oAny* object);
  void Reset();

  // Appends the objects that meet at the point on the layer: unless skipWires, the
  // wires of every edge there, then the vias, pads and SMDs standing there. A wire may
  // come more than once.
  void CollectObjectsAt(int32_t x, int32_t y, int layer, std::vector<oAny*>& list, bool skipWires = false) const;
  bool HasVertex(const tVertexPosition& key) const { return m_vertices.count(key) != 0; }
  bool Holds(const oAny* object) const;
  // The points at which the object connects: a wire's two ends, a via's or contact's
  // point on each of its layers; nothing for an object the graph does not hold.
  void GetConnectionKeys(const oAny* object, std::vector<tVertexPosition>& keys) const;
  // The layers at a point, joined where a via or pad steps between them: one vertex per
  // layer on which a routed wire, via, pad or SMD stands there.
  using tLayerGraph = cGraph<uint8_t, void*, uint32_t, tFnv1aHash<uint8_t>>;
  std::unique_ptr<tLayerGraph> BuildLayerGraph(int32_t x, int32_t y) const;
  // Whether the layers at the airwire's first end fall into more than one group: only
  // then does an airwire whose ends coincide still have something to connect.
  bool NeedsLayerAirwire(const oAny* airwire) const;
  // The own cost of a vertex (0 unless set) and the weight of the edge between two
  // vertices: the truncated length of its shortest wire, 0 for a layer step; -1 when
  // there is no such vertex or edge.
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
  struct cEdge;
  struct cVertex {
    std::vector<cEdge*> edges;
    int cost = 0;
  };
  // What an object brought in: the two ends of a wire, or the positions of a via or
  // contact from its first layer upwards.
  struct cEntry {
    bool wire = false;
    std::vector<tVertexPosition> positions;
  };

  void AddWire(const oAny* wire, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer);
  void AddStanding(const oAny* object, int32_t x, int32_t y, int first, int last);
  cVertex& EnsureVertex(const tVertexPosition& key);
  cEdge* FindEdge(const tVertexPosition& a, const tVertexPosition& b) const;
  cEdge* NewEdge(const tVertexPosition& a, const tVertexPosition& b);
  void DeleteEdge(cEdge* edge);
  void DropIfIsolated(const tVertexPosition& key);

  std::unordered_map<tVertexPosition, cVertex, tVertexPositionHash> m_vertices;
  std::unordered_map<const cEdge*, std::unique_ptr<cEdge>> m_edges;
  std::unordered_map<tVertexPosition, std::vector<oAny*>, tVertexPositionHash> m_standing;
  std::unordered_map<const oAny*, cEntry> m_entries;
};
