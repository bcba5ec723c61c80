/*
 * Tests the path from wires to closed rings: a cWiresCollector visits wires, keeps those of its
 * layer and builds a cWireGraph, which then finds components, cycles and contours. tWireSet
 * creates and owns the wires for most graph tests, while a few fill a graph by hand with AddVertex
 * and AddEdge. Vertices are joined by exact coordinates, so segments form a ring just when their
 * ends coincide. Rings do not repeat their first point, and they are compared in a normalised form
 * that starts at a fixed vertex.
 */
#include "geometry/decomposer.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DecomposerTest {

// The order of the two ends is the direction in which the wire is drawn; several tests reverse it
// to show that the result does not depend on it.
struct tSegment {
  int x1, y1, x2, y2;
};

// Wires on layer 20 built from segments; the graph is made by the collector.
struct tWireSet {
  // Builds one wire per segment in the given order, so wires[i] belongs to segments[i] and a test
  // can still change it before calling Graph().
  explicit tWireSet(const std::vector<tSegment>& segments, int layer = 20)
  {
    for (const tSegment& s : segments) {
      wires.push_back(std::make_unique<oWire>());
      wires.back()->Set(s.x1, s.y1, s.x2, s.y2, 0, layer, 0);
    }
  }
  // The layer must be the one given to the constructor, otherwise the collector takes no wire. The
  // tests declare the set before the graph, so the wires are destroyed after it.
  std::unique_ptr<cWireGraph> Graph(int layer = 20)
  {
    cWiresCollector collector(layer);
    for (auto& wire : wires)
      wire->Accept(collector, IdentityTransformation);
    return collector.BuildGraph();
  }
  std::vector<std::unique_ptr<oWire>> wires;
};

cRing Ring(std::initializer_list<tPoint> points)
{
  return cRing(points);
}

// A rectangle that is walked in the given order and direction.
std::vector<tSegment> Rectangle(int x1, int y1, int x2, int y2, bool reversed)
{
  // Reversing swaps the ends of each segment but keeps the order of the sides, so consecutive
  // segments no longer run head to tail: the bottom side (0,0)-(100,0) becomes (100,0)-(0,0) and
  // is still first.
  std::vector<tSegment> r{{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  if (reversed)
    for (tSegment& s : r)
      s = {s.x2, s.y2, s.x1, s.y1};
  return r;
}

// A visitor that records the transformations objects are visited with.
class tRecorder : public cDecomposer
{
public:
  bool Visit(oAny* object, const cTransformation& transformation) override
  {
    // Both vectors grow together, so offsets[i] is the placement with which visited[i] was
    // reached.
    visited.push_back(object);
    offsets.push_back(tPoint(transformation.offsetX, transformation.offsetY));
    return true;
  }
  std::vector<oAny*> visited;
  std::vector<tPoint> offsets;
};

} // namespace DecomposerTest

using namespace DecomposerTest;

TEST(Decomposer, BaseStateAndAccept)
{
  // tRecorder sets none of these members itself, so the values checked are the defaults of
  // cDecomposer.
  tRecorder recorder;
  EXPECT_EQ(recorder.context, 0);
  EXPECT_TRUE(recorder.first);
  EXPECT_FALSE(recorder.alternateContent);
  EXPECT_TRUE(recorder.elementFlag);
  EXPECT_FALSE(recorder.IgnoresGeneratedObjects());
  oWire wire;
  cTransformation placement(cRotation(0), 3, 4);
  // Accept has to hand the wire and the unchanged placement to Visit; the offset (3,4) recorded
  // below shows that it did.
  EXPECT_TRUE(wire.Accept(recorder, placement));
  ASSERT_EQ(recorder.visited.size(), 1u);
  EXPECT_EQ(recorder.visited[0], &wire);
  EXPECT_EQ(recorder.offsets[0], tPoint(3, 4));
}

TEST(WiresCollector, TakesTheWiresOfItsLayerOnly)
{
  oDrawing board;
  oWire onLayer(&board), otherLayer(&board), unrouted(&board);
  onLayer.Set(0, 0, 10, 0, 0, 20, 0);
  otherLayer.Set(0, 0, 10, 0, 0, 21, 0);
  unrouted.Set(0, 0, 10, 0, 0, 19, 0);
  struct Case {
    int layer;
    std::vector<oWire*> expected;
  } cases[] = {{20, {&onLayer}}, {21, {&otherLayer}}, {19, {&unrouted}}, {1, {}}};
  for (const Case& c : cases) {
    cWiresCollector collector(c.layer);
    for (oWire* wire : {&onLayer, &otherLayer, &unrouted})
      EXPECT_FALSE(collector.Visit(wire, IdentityTransformation));
    // The drawing itself is offered too and must not add anything to the wires.
    EXPECT_FALSE(collector.Visit(&board, IdentityTransformation));
    EXPECT_EQ(std::vector<oWire*>(collector.GetWires().begin(), collector.GetWires().end()), c.expected)
        << c.layer;
  }
}

TEST(WireGraph, RectangleGivesOneCycleFromItsLowerLeftCorner)
{
  const cRing expected = Ring({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  for (bool reversed : {false, true})
    for (int rotate = 0; rotate < 4; ++rotate) {
      // Two directions and four starting sides give eight inputs for the same outline. The start
      // vertex has to be (0,0) in all of them, but the direction of the ring is left open.
      std::vector<tSegment> segments = Rectangle(0, 0, 100, 50, reversed);
      std::rotate(segments.begin(), segments.begin() + rotate, segments.end());
      tWireSet set(segments);
      auto graph = set.Graph();
      const QVector<cRing>& cycles = graph->FindCycles(500);
      ASSERT_EQ(cycles.size(), 1) << reversed << rotate;
      EXPECT_EQ(cycles[0].size(), 4);
      EXPECT_EQ(cycles[0].front(), tPoint(0, 0));
      EXPECT_TRUE(cycles[0] == expected || ReversedRing(cycles[0]) == expected);
      EXPECT_EQ(graph->GetComponents().size(), 1u);
    }
}

TEST(WireGraph, TwoRectanglesSharingAnEdgeGiveThreeCycles)
{
  std::vector<tSegment> segments = Rectangle(0, 0, 100, 100, false);
  for (const tSegment& s : Rectangle(100, 0, 200, 100, true))
    segments.push_back(s);
  tWireSet set(segments);
  // Eight segments make seven edges, since the side from (100,0) to (100,100) occurs in both
  // rectangles. The lookup below names its ends in the opposite order and still finds it.
  auto graph = set.Graph();
  // The shared edge was drawn twice: one edge with both wires.
  EXPECT_EQ(graph->EdgeCount(), 7);
  ASSERT_NE(graph->FindEdge(tPoint(100, 100), tPoint(100, 0)), nullptr);
  EXPECT_EQ(graph->FindEdge(tPoint(100, 100), tPoint(100, 0))->wires->size(), 2);
  const QVector<cRing>& cycles = graph->FindCycles(500);
  // The cycles are the two squares with 4 vertices each and the outline around both with 6,
  // because (100,0) and (100,100) stay as vertices on its straight sides.
  ASSERT_EQ(cycles.size(), 3);
  std::vector<int> sizes;
  for (const cRing& cycle : cycles) {
    sizes.push_back(cycle.size());
    EXPECT_EQ(NormalizeRing(cycle), cycle);
  }
  // The sizes are sorted as the order of the cycles is not part of what is tested.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{4, 4, 6}));
}

TEST(WireGraph, MoreCyclesThanTheLimitGiveNone)
{
  // A grid of 4 x 4 cells has far more than 500 simple cycles.
  std::vector<tSegment> segments;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j < 4; ++j) {
      segments.push_back({j * 10, i * 10, (j + 1) * 10, i * 10});
      segments.push_back({i * 10, j * 10, i * 10, (j + 1) * 10});
    }
  tWireSet set(segments);
  auto graph = set.Graph();
  // Exceeding the limit gives an empty result instead of the first 500 cycles, and GetContours()
  // is empty for this grid as well.
  EXPECT_TRUE(graph->FindCycles(500).isEmpty());
  EXPECT_TRUE(graph->GetContours().isEmpty());
  // One cell: a limit of 1 keeps it, a limit of 0 is exceeded.
  tWireSet square(Rectangle(0, 0, 10, 10, false));
  auto small = square.Graph();
  EXPECT_EQ(small->FindCycles(1).size(), 1);
  EXPECT_TRUE(small->FindCycles(0).isEmpty());
  // Asking again with 1 after the failed limit of 0 must give the cycle back, so an exceeded limit
  // may not stick to the graph.
  EXPECT_EQ(small->FindCycles(1).size(), 1);
}

TEST(WireGraph, OutlineOfManyWiresIsOneCycle)
{
  // A board outline imported as thousands of short wires is a single ring.
  const int perSide = 5000, step = 10, side = perSide * step;
  std::vector<tSegment> segments;
  const tPoint corners[] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (int c = 0; c < 4; ++c) {
    const tPoint from = corners[c], to = corners[(c + 1) % 4];
    // The division is exact, 50000 / 5000 = 10, so the last wire of a side ends right on the next
    // corner. A remainder would leave gaps and no ring.
    const int dx = (to.x - from.x) / perSide, dy = (to.y - from.y) / perSide;
    for (int i = 0; i < perSide; ++i)
      segments.push_back({from.x + i * dx, from.y + i * dy, from.x + (i + 1) * dx, from.y + (i + 1) * dy});
  }
  tWireSet set(segments);
  auto graph = set.Graph();
  const QVector<cRing> contours = graph->GetContours();
  ASSERT_EQ(contours.size(), 1);
  // All 20000 vertices are kept, including those in the middle of a straight side.
  EXPECT_EQ(contours[0].size(), 4 * perSide);
  EXPECT_EQ(contours[0].front(), tPoint(0, 0));
}

TEST(WireGraph, ComponentsAndContours)
{
  // A triangle with a dangling wire, and apart from it two arcs between the same points.
  tWireSet set({{0, 0, 10, 0}, {10, 0, 0, 10}, {0, 10, 0, 0}, {10, 0, 20, 0}, {100, 0, 120, 0}, {120, 0, 100, 0}});
  // The curves have to be set before Graph(), which is when the collector visits the wires.
  set.wires[4]->curve = 180000000;
  set.wires[5]->curve = 180000000;
  auto graph = set.Graph();
  const auto& components = graph->GetComponents();
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[0]->VertexCount(), 4);
  EXPECT_EQ(components[0]->EdgeCount(), 4);
  // Both arcs join the same two points and therefore share one edge. A single edge is no cycle, so
  // FindCycles() reports just the triangle, while GetContours() adds the two-point ring of the
  // arcs.
  EXPECT_EQ(components[1]->EdgeCount(), 1);
  EXPECT_EQ(graph->FindCycles(500).size(), 1);
  const QVector<cRing> contours = graph->GetContours();
  ASSERT_EQ(contours.size(), 2);
  EXPECT_TRUE(contours[0] == Ring({{0, 0}, {10, 0}, {0, 10}}) || contours[0] == Ring({{0, 0}, {0, 10}, {10, 0}}));
  EXPECT_EQ(contours[1], Ring({{100, 0}, {120, 0}}));

  // A stop test keeps the search from going past a vertex.
  cWireGraph chain;
  for (int x : {0, 10, 20})
    chain.AddVertex(tPoint(x, 0));
  chain.AddEdge(tPoint(0, 0), tPoint(10, 0));
  chain.AddEdge(tPoint(10, 0), tPoint(20, 0));
  // Without the test the chain would be one component of three vertices. Stopping at x = 10 splits
  // it in two, and the first part still includes the vertex where it stopped.
  const auto& stopped = chain.GetComponents([](const cWireGraph::cVertex& v) { return v.point.x == 10; });
  ASSERT_EQ(stopped.size(), 2u);
  EXPECT_EQ(stopped[0]->VertexCount(), 2);
}

TEST(WireGraph, EdgesAndVertices)
{
  cWireGraph graph;
  graph.AddVertex(tPoint(0, 0), 1);
  graph.AddVertex(tPoint(5, 5));
  // Adding a point that exists returns its vertex with the value replaced, here 1 by 7, and the
  // count stays at 2.
  EXPECT_EQ(graph.AddVertex(tPoint(0, 0), 7)->value, 7);
  EXPECT_EQ(graph.VertexCount(), 2);
  EXPECT_EQ(graph.AddEdge(tPoint(0, 0), tPoint(9, 9)), nullptr);  // missing vertex
  EXPECT_EQ(graph.AddEdge(tPoint(0, 0), tPoint(0, 0)), nullptr);  // loop
  cWireGraph::cEdge* edge = graph.AddEdge(tPoint(0, 0), tPoint(5, 5), 3);
  ASSERT_NE(edge, nullptr);
  // The same ends in reverse order give the existing edge with a new value. Its direction remains
  // that of the first call, as the lookups with the third argument true show: (0,0) to (5,5) is
  // found, the opposite is not.
  EXPECT_EQ(graph.AddEdge(tPoint(5, 5), tPoint(0, 0), 4), edge);
  EXPECT_EQ(edge->value, 4);
  EXPECT_EQ(graph.EdgeCount(), 1);
  EXPECT_EQ(graph.FindEdge(tPoint(5, 5), tPoint(0, 0)), edge);
  EXPECT_EQ(graph.FindEdge(tPoint(5, 5), tPoint(0, 0), true), nullptr);
  EXPECT_EQ(graph.FindEdge(tPoint(0, 0), tPoint(5, 5), true), edge);
  EXPECT_EQ(graph.FindVertex(tPoint(1, 1)), nullptr);
  // Wires whose ends do not meet exactly form no cycle.
  tWireSet open({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 1}});
  // The last wire ends at (0,1), one unit short of the start at (0,0), which is enough to leave
  // the outline open.
  EXPECT_TRUE(open.Graph()->FindCycles(500).isEmpty());
}

TEST(WireGraph, RingNormalisation)
{
  const cRing ring = Ring({{5, 5}, {0, 9}, {0, 2}, {3, 0}});
  // The ring is rotated to start at its smallest x and, among equals, the smallest y: (0,2) wins
  // over (0,9), and (3,0) does not count despite its lower y. The cyclic order is unchanged.
  EXPECT_EQ(NormalizeRing(ring), Ring({{0, 2}, {3, 0}, {5, 5}, {0, 9}}));
  // Reversing also normalises, so the result starts at (0,2) again and not at the old last point.
  EXPECT_EQ(ReversedRing(ring), Ring({{0, 2}, {0, 9}, {5, 5}, {3, 0}}));
  EXPECT_TRUE(NormalizeRing(cRing()).isEmpty());
}
