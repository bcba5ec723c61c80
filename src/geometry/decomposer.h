// Walking objects with their placement: the visitor base, the collector of the wires
// of one layer, and the graph that turns collected wires into closed contours.
#pragma once

#include "geometry/primitiv.h"

#include <QHash>
#include <QList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class oAny;
class oWire;

// The visitor that objects' Accept hands themselves to, with the transformation that
// maps their coordinates into the drawing. Containers accept their children when Visit
// answers true; placed objects (elements, instances) combine their placement into a
// copy of the transformation with cTransformation::Move first.
class cDecomposer
{
public:
  virtual ~cDecomposer() = default;
  // Answers true when the walk shall go on into the object's children.
  virtual bool Visit(oAny* object, const cTransformation& transformation) = 0;
  // When false, objects also hand the temporary objects of their decorations (an
  // element's origin cross, a hole's outline circle) to the visitor.
  virtual bool IgnoresGeneratedObjects() const { return false; }
  // A drill hole at the centre (in drawing coordinates): answers true when the visitor
  // took it as such, otherwise the hole is offered again as a circle.
  virtual bool VisitHole(int32_t x, int32_t y, int32_t radius) { return false; }
  // Whether the visitor takes splines whole rather than as straight pieces.
  virtual bool TakesCurves() const { return false; }

  // Walk state; its meaning belongs to the derived visitors.
  int64_t context = 0;
  bool first = true;
  // Elements hand their alternate content with the outer transformation instead.
  bool alternateContent = false;
  int mode = 0;
  // While an element's contents are walked, a flag of that element.
  bool elementFlag = true;
};

using cRing = QVector<tPoint>;
using cWireList = QList<oWire*>;

// Rotates a ring so that it starts at its smallest point (smallest x, then smallest y).
cRing NormalizeRing(const cRing& ring);
// A reversed copy of a ring, normalised the same way.
cRing ReversedRing(const cRing& ring);

// A graph of wire segments: vertices found by their point, undirected edges that keep
// the direction they were made in and a reference to the caller's wires.
class cWireGraph
{
public:
  struct cEdge;
  struct cVertex {
    tPoint point;
    int32_t value = 0;
    int index = 0; // position in the vertex order
    std::vector<cEdge*> leaving;
    std::vector<cEdge*> arriving;
    std::vector<cEdge*> edges;
  };
  struct cEdge {
    cVertex* from = nullptr;
    cVertex* to = nullptr;
    int32_t value = 0;
    tPoint p1, p2;
    std::shared_ptr<cWireList> wires; // the caller's reference
    cVertex* Other(const cVertex* vertex) const { return vertex == from ? to : from; }
  };
  using cStopTest = std::function<bool(const cVertex&)>;

  cWireGraph() = default;
  cWireGraph(const cWireGraph&) = delete;
  cWireGraph& operator=(const cWireGraph&) = delete;

  // A new vertex, or the existing vertex at that point gets the value.
  cVertex* AddVertex(tPoint point, int32_t value = 0);
  // Replaces the value of an edge between the points (either direction); otherwise
  // makes a new edge when both points are vertices and differ.
  cEdge* AddEdge(tPoint p1, tPoint p2, int32_t value = 0, std::shared_ptr<cWireList> wires = nullptr);
  cVertex* FindVertex(tPoint point) const;
  cEdge* FindEdge(tPoint p1, tPoint p2, bool leavingOnly = false) const;

  int VertexCount() const { return int(m_vertices.size()); }
  int EdgeCount() const { return int(m_edges.size()); }
  const std::vector<std::unique_ptr<cVertex>>& Vertices() const { return m_vertices; }
  const std::vector<std::unique_ptr<cEdge>>& Edges() const { return m_edges; }

  // The connected components, breadth first; computed once while the graph is unchanged.
  const std::vector<std::unique_ptr<cWireGraph>>& GetComponents(const cStopTest& stop = cStopTest());
  // The simple cycles, each once whatever its start and direction; none at all when
  // there are more than the limit.
  const QVector<cRing>& FindCycles(int limit);
  // Closed contours for outline detection: the cycles (limit 500), then the points of
  // each component that is a single edge of two or more wires (two arcs of a circle).
  QVector<cRing> GetContours();

private:
  void Changed();
  // Walks the simple paths from the start through vertices later in the vertex order
  // and keeps the cycles that close at the start; false once there are more than the
  // limit.
  bool FindCyclesFrom(cVertex* start, int limit, std::vector<char>& onPath);

  std::vector<std::unique_ptr<cVertex>> m_vertices;
  QHash<quint64, cVertex*> m_vertexAt;
  std::vector<std::unique_ptr<cEdge>> m_edges;
  std::vector<std::unique_ptr<cWireGraph>> m_components;
  bool m_componentsValid = false;
  QVector<cRing> m_cycles;
  int m_cycleLimit = 0;
  bool m_cyclesValid = false;
};

// Gathers the wires of one layer: descends into signals, nets, boards, sheets, symbols
// and packages, never into elements; airwires and polygon outlines are left out.
class cWiresCollector : public cDecomposer
{
public:
  explicit cWiresCollector(int layer) : m_layer(layer) {}
  bool Visit(oAny* object, const cTransformation& transformation) override;
  // The wires are read after the walk: a spline comes whole, not as its passing pieces.
  bool IgnoresGeneratedObjects() const override { return true; }
  const cWireList& GetWires() const { return m_wires; }
  // A graph of the collected wires; wires that share both end points share one edge.
  std::unique_ptr<cWireGraph> BuildGraph() const;

private:
  int m_layer;
  cWireList m_wires;
};
