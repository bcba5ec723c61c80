/*
 * Checks the topological router stage by stage: building the router graph from layer connectivity,
 * marking and searching work graphs, routing whole signals, and finally routing random boards both
 * with a locally grown work graph and with one over the whole router graph. The fixtures build
 * their input by hand. Much of the checking reads state shared through the router graph: each
 * router edge lists the routes along it in VRef1 and VRef2, one list per end and in opposite
 * order, and each router vertex lists the joints inside it in workEdges. Where a test calls the
 * stages singly, marks are set first, then the work graph is created from them, and releasing a
 * variant takes its references out again.
 */
#include "autorouter/armain.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "autorouter/arvoronoi_route.h"
#include "checks/designrules.h"

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/correct.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Stands for no limit. Terminal edges and contact vertices are compared with exactly this number,
// so a merely large value would fail.
constexpr int32_t kUnlimited = std::numeric_limits<int32_t>::max();

tVorPolygon* RouteRect(double x1, double y1, double x2, double y2)
{
  // The caller gets a bare heap object; the obstacle test hands it on to the layer's obstacle
  // list.
  auto* polygon = new tVorPolygon;
  polygon->outer() = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  // The first corner is repeated to close the ring. With x1 < x2 and y1 < y2 the corners run
  // counter-clockwise for y upwards; correct() turns them round if the polygon type wants the
  // other direction, since a ring in the wrong direction would have negative area.
  boost::geometry::correct(*polygon);
  return polygon;
}

std::vector<cRouteVariant*> RouteVariantsOf(const std::list<cRouterVertexRef>& refs)
{
  // Order and repetitions are kept, so comparing the result with an expected vector checks where
  // each slot lies between the other routes, not just which variants are present.
  std::vector<cRouteVariant*> out;
  for (const cRouterVertexRef& ref : refs)
    out.push_back(ref.variant);
  return out;
}

} // namespace

// Connectivity graphs built by hand on two layers, turned into router graphs.
struct VorRouterGraph : public ::testing::Test {
  VorRouterGraph()
  {
    // The position in the list serves as the layer index throughout the fixture: Graph, Contact
    // and Signal all look a layer up by it.
    job.layers.append(new cRouterLayer(&job, 0));
    job.layers.append(new cRouterLayer(&job, 1));
    job.wireWidth = 10;
    job.wireClearance = 8;
    job.padClearance = 6;
  }
  cLayerConnectivity& Graph(int layer) { return job.layers[layer]->connectivity; }
  cConnectivityVertex* V(int layer, int32_t x, int32_t y)
  {
    // Repeated calls with the same point give the same vertex. That is how separate E calls
    // sharing an end form a chain, and how a test finds its vertex again after BuildRouterGraph. A
    // point that no edge named yet is added as an isolated vertex.
    cConnectivityVertex* v = FindOrAddVertex(Graph(layer), x, y);
    v->reached = 1;
    return v;
  }
  // An active edge with its capacity and free width.
  cConnectivityEdge* E(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t capacity = 5,
                       int32_t freeWidth = 1000)
  {
    cConnectivityEdge* e = AddConnectivityEdge(Graph(layer), x1, y1, x2, y2, V(layer, x1, y1), V(layer, x2, y2));
    // Both ends were already marked reached by V, and the edge is marked active here, so a test
    // can give just coordinates and, where it matters, the two measures.
    e->active = 1;
    e->Capacity = capacity;
    e->freeWidth = freeWidth;
    return e;
  }
  cContactPoint* Contact(int layer, int32_t x, int32_t y)
  {
    cContactPoint* point = FindOrAddContactPoint(*job.layers[layer], x, y);
    // The contact point and the connectivity vertex are separate objects and are tied together
    // here. A contact point made without this helper has no such link, which one test uses on
    // purpose.
    point->vertex = V(layer, x, y);
    point->vertex->isContact = 1;
    return point;
  }
  // A signal of one part per entry; each part's contacts are SMDs (layer, point).
  cRouterSignal* Signal(const std::vector<std::vector<std::pair<int, cContactPoint*>>>& parts)
  {
    // The list keeps the tSignal alive while the router signal points to it. Tests reach it
    // through signal->signal, for instance to set keep and so exclude the signal.
    jobSignals.emplace_back(new tSignal{});
    auto* signal = new cRouterSignal(jobSignals.back().get());
    job.routerSignals.append(signal);
    for (const auto& contacts : parts) {
      auto* part = new cSignalPart(nullptr);
      signal->parts.append(part);
      for (const auto& c : contacts) {
        // One contact object is entered in two lists, the signal's and the part's, so both see the
        // same contact.
        auto* smd = new cSmdContact(nullptr, c.second, job.layers[c.first]);
        signal->smdContacts.append(smd);
        part->smdContacts.append(smd);
        part->contactPoints.append(c.second);
      }
    }
    return signal;
  }
  cRouterEdge* EdgeBetween(const cRouterVertex* a, const cRouterVertex* b)
  {
    // The direction in which an edge was made does not matter. Giving the same vertex twice finds
    // a loop at it. Of parallel edges the first in the graph's order is returned, and null if
    // there is none.
    for (cRouterEdge* e : job.routerGraph.Edges())
      if ((e->vertex1 == a && e->vertex2 == b) || (e->vertex1 == b && e->vertex2 == a))
        return e;
    return nullptr;
  }

  cAutoVoronoiMain job{0};
  std::vector<std::unique_ptr<tSignal>> jobSignals;
};

TEST_F(VorRouterGraph, ChainsBetweenRouterVerticesBecomeEdgesWithTheirMeasures)
{
  // Contact K at the west; a chain of 10, 20 and 30 to the branch B at (60, 0), whose
  // other two edges lead into dead ends; an island ring passing no router vertex; a loop
  // from B back to B.
  cContactPoint* k = Contact(0, 0, 0);
  E(0, 0, 0, 10, 0, 3, 300);
  E(0, 10, 0, 30, 0, 1, 100);
  E(0, 30, 0, 60, 0, 2, 200);
  E(0, 60, 0, 60, 50);
  E(0, 60, 50, 100, 50);
  E(0, 100, 50, 60, 0);
  E(0, 1000, 1000, 1100, 1000);
  E(0, 1100, 1000, 1100, 1100);
  E(0, 1100, 1100, 1000, 1000);
  Signal({{{0, k}}});
  BuildRouterGraph(job);
  cRouterVertex* atK = V(0, 0, 0)->routerVertex;
  cRouterVertex* atB = V(0, 60, 0)->routerVertex;
  ASSERT_NE(atK, nullptr);
  ASSERT_NE(atB, nullptr);
  // The point (10, 0) joins just two edges and is no contact, so it vanishes inside a chain. The
  // corners of the ring are all of this kind, which leaves the ring without any router vertex to
  // start a chain from.
  EXPECT_EQ(V(0, 10, 0)->routerVertex, nullptr);
  EXPECT_EQ(V(0, 1000, 1000)->routerVertex, nullptr);
  // K-B, the loop at B, and the terminal edge.
  ASSERT_EQ(job.routerGraph.Edges().size(), 3u);
  cRouterEdge* chain = EdgeBetween(atK, atB);
  ASSERT_NE(chain, nullptr);
  EXPECT_DOUBLE_EQ(chain->length, 5 + 20 + 30) << "the edge at the contact counts half";
  // Both measures are the minimum along the chain: capacities 3, 1 and 2 give 1, free widths 300,
  // 100 and 200 give 100. Here the middle edge happens to set both.
  EXPECT_EQ(chain->minCapacity, 1);
  EXPECT_EQ(chain->minFreeWidth, 100);
  EXPECT_EQ(chain->chain.size(), 3u);
  // The loop has B at both ends, so it takes two places in B's angle order. Two edges at B
  // therefore give three entries: the chain once and the loop twice.
  cRouterEdge* loop = EdgeBetween(atB, atB);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->chain.size(), 3u);
  cRouterVertex* terminal = job.routerSignals[0]->parts[0]->terminalRouterVertex;
  ASSERT_NE(terminal, nullptr);
  cRouterEdge* toTerminal = EdgeBetween(terminal, atK);
  ASSERT_NE(toTerminal, nullptr);
  EXPECT_DOUBLE_EQ(toTerminal->length, 0);
  EXPECT_EQ(toTerminal->minCapacity, kUnlimited);
  EXPECT_EQ(toTerminal->minFreeWidth, kUnlimited);
  // B's edges in angle order: the chain west (pi) comes after the loop's ends.
  ASSERT_EQ(atB->edgeMap.size(), 3u);
  // Seen from B the loop leaves at about 0.90 towards (100, 50) and at about 1.57 towards (60,
  // 50), and the chain at about 3.14, so the chain is the last entry.
  EXPECT_EQ(std::prev(atB->edgeMap.end())->second, chain);
  EXPECT_EQ(atK->edgeMap.size(), 1u) << "the terminal edge has no direction";
}

TEST_F(VorRouterGraph, TerminalsJoinEveryRouterVertexOfTheirPartOnce)
{
  // A through contact at (0, 0) on both layers and an SMD at the same place on layer 0:
  // two terminal edges. A contact without router vertex adds none.
  cContactPoint* top = Contact(0, 0, 0);
  cContactPoint* bottom = Contact(1, 0, 0);
  E(0, 0, 0, 100, 0);
  E(1, 0, 0, 0, 100);
  // Made directly instead of through Contact(), so the fixture ties no connectivity vertex to it.
  // The part lists it, but it offers no router vertex to join.
  cContactPoint* loose = FindOrAddContactPoint(*job.layers[1], 500, 500);
  cRouterSignal* signal = Signal({{{0, top}, {0, top}, {1, loose}}});
  auto* through = new cThroughContact(nullptr);
  through->points = {top, bottom};
  signal->throughContacts.append(through);
  signal->parts[0]->throughContacts.append(through);
  // An excluded signal gets no terminal vertex.
  cRouterSignal* excluded = Signal({{{0, top}}});
  excluded->signal->keep = 1;
  BuildRouterGraph(job);
  cRouterVertex* terminal = signal->parts[0]->terminalRouterVertex;
  ASSERT_NE(terminal, nullptr);
  // The point on layer 0 is named three times, by two SMDs and by the through contact, yet it
  // yields one edge. The other edge goes to the through contact's point on layer 1.
  ASSERT_EQ(terminal->edges.size(), 2u);
  EXPECT_EQ(terminal->edges[0]->OtherEnd(terminal), top->vertex->routerVertex);
  EXPECT_EQ(terminal->edges[1]->OtherEnd(terminal), bottom->vertex->routerVertex);
  EXPECT_EQ(excluded->parts[0]->terminalRouterVertex, nullptr);
  // Building again replaces the graph and every pointer into it.
  BuildRouterGraph(job);
  // One router vertex per contact on the two layers plus one terminal make 3; the dead ends at
  // (100, 0) and (0, 100) get none. A second build that added to the first would leave more. The
  // terminal is last because terminals are added after the vertices of the layers.
  EXPECT_EQ(job.routerGraph.Vertices().size(), 3u);
  EXPECT_EQ(signal->parts[0]->terminalRouterVertex, job.routerGraph.Vertices().back());
}

TEST_F(VorRouterGraph, ABranchVertexNearAnObstacleTakesOneRoute)
{
  // W = 10, C = 8, P = 6: the spot test's octagon is 40 across, 20 to each side.
  struct Row {
    // Distance from the vertex at the origin to the near side of the obstacle. 19 lies within the
    // 20 the octagon reaches, so one route may pass; 25 lies outside it. The third row is nearer
    // still, but a contact is not limited.
    int32_t obstacleGap;
    bool contact;
    int32_t capacity;
  } rows[] = {{19, false, 1}, {25, false, kUnlimited}, {5, true, kUnlimited}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.obstacleGap);
    job.routerSignals.clear();
    // The loop variable refers to the list's own entry, so the new layer takes the old one's
    // place. Without fresh layers the second row would still find the obstacle of the first at 19
    // and would again give capacity 1.
    for (cRouterLayer*& layer : job.layers) {
      delete layer;
      layer = new cRouterLayer(&job, 0);
    }
    cRouterLayer& layer = *job.layers[0];
    layer.obstaclesB.append(RouteRect(r.obstacleGap, -100, r.obstacleGap + 50, 100));
    BuildObstacleIndex(layer);
    // A vertex at the origin with three edges west, north and south.
    E(0, 0, 0, -100, 0);
    // With the edge to the west these make three edges at the origin, a branch, which gets a
    // router vertex even in the rows where it is no contact.
    E(0, 0, 0, 0, 100);
    E(0, 0, 0, 0, -100);
    if (r.contact)
      Contact(0, 0, 0);
    BuildRouterGraph(job);
    ASSERT_NE(V(0, 0, 0)->routerVertex, nullptr);
    EXPECT_EQ(V(0, 0, 0)->routerVertex->capacity, r.capacity);
  }
}

// ---- marks and search on hand-built router and work graphs

struct VorSearch : public ::testing::Test {
  cRouterEdge* Edge(double length)
  {
    // Each call makes two router vertices of its own, so no two edges made by Link share a router
    // edge. A test about slots sharing one must pass the same edge to AddWorkEdge itself.
    cRouterVertex* a = graph.AddRouterVertex(nullptr, nullptr);
    cRouterVertex* b = graph.AddRouterVertex(nullptr, nullptr);
    cRouterEdge* edge = graph.AddRouterEdge(a, b);
    edge->length = length;
    return edge;
  }
  WorkVertex* W() { return AddWorkVertex(work, nullptr); }
  WorkEdge* Link(WorkVertex* a, WorkVertex* b, double length) { return AddWorkEdge(work, a, b, Edge(length)); }

  cRouterGraph graph;
  WorkGraph work;
};

TEST_F(VorSearch, ShortestPathPrefersTheShorterAndOfEqualOnesTheFirstQueued)
{
  // Each way consists of two edges of half its length. With 10 against 10 the order in which the
  // edges at s were made decides; with 12 against 10 or 9 against 10 the length does, even if the
  // shorter way was made second.
  struct Row {
    double viaA, viaB;
    bool aFirst;
    bool expectA;
  } rows[] = {{10, 10, true, true}, {10, 10, false, false}, {12, 10, true, false}, {9, 10, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.viaA << " " << r.viaB << " " << r.aFirst);
    WorkGraph fresh;
    // The elements of the row before move into a local graph that ends with this iteration, so
    // every row searches a graph holding just its own four vertices.
    work.vertices.swap(fresh.vertices);
    work.edges.swap(fresh.edges);
    WorkVertex* s = W();
    WorkVertex* a = W();
    WorkVertex* b = W();
    WorkVertex* t = W();
    if (r.aFirst) {
      Link(s, a, r.viaA / 2);
      Link(s, b, r.viaB / 2);
    } else {
      Link(s, b, r.viaB / 2);
      Link(s, a, r.viaA / 2);
    }
    WorkEdge* aT = Link(a, t, r.viaA / 2);
    WorkEdge* bT = Link(b, t, r.viaB / 2);
    // The result reads the other way round from what one may expect: false means that a path was
    // found, true that the target cannot be reached.
    ASSERT_FALSE(FindShortestPath(work, s, t));
    EXPECT_EQ(t->predecessor, r.expectA ? aT : bT);
    EXPECT_DOUBLE_EQ(t->distance, std::min(r.viaA, r.viaB));
  }
}

TEST_F(VorSearch, AnUnreachableTargetAnswersTrueAndKeepsTheLargestDistance)
{
  WorkVertex* s = W();
  WorkVertex* a = W();
  WorkVertex* t = W();
  Link(s, a, 5);
  // A leftover distance shorter than any real path. If the search did not reset it first, it would
  // survive and look like a path of length 3.
  t->distance = 3;
  EXPECT_TRUE(FindShortestPath(work, s, t));
  EXPECT_EQ(t->distance, std::numeric_limits<double>::max());
  EXPECT_EQ(t->predecessor, nullptr);
  EXPECT_DOUBLE_EQ(a->distance, 5);
}

TEST_F(VorSearch, ARouterEdgeIsRelaxedOnceAndEdgesWithoutOneCostNothing)
{
  // Two slots on one router edge: only the first relaxed one counts. A joint of cost 0
  // goes on from the end reached first.
  cRouterEdge* shared = Edge(10);
  WorkVertex* s = W();
  WorkVertex* a0 = W();
  WorkVertex* a1 = W();
  WorkVertex* b0 = W();
  WorkVertex* b1 = W();
  WorkVertex* t = W();
  AddWorkEdge(work, s, a0, nullptr);
  AddWorkEdge(work, s, a1, nullptr);
  // Both slots can be reached from s at cost 0, and an ordinary search would go on by a1 and b1 to
  // t at cost 10. Here a0 comes first and uses up the shared router edge, so the slot at a1 is
  // passed over and t stays unreached.
  WorkEdge* slot0 = AddWorkEdge(work, a0, b0, shared);
  AddWorkEdge(work, a1, b1, shared);
  AddWorkEdge(work, b1, t, nullptr);
  EXPECT_TRUE(FindShortestPath(work, s, t)) << "slot 1 was never relaxed";
  EXPECT_EQ(b0->predecessor, slot0);
  EXPECT_EQ(b1->predecessor, nullptr);
  EXPECT_DOUBLE_EQ(a1->distance, 0);
}

TEST(VorCrossing, AJoinCrossesARouteWhoseEndsAlternateWithItsOwn)
{
  WorkGraph other;
  std::vector<WorkVertex*> at;
  for (int i = 0; i < 6; ++i)
    at.push_back(AddWorkVertex(other, nullptr));
  cRouterGraph graph;
  cRouterVertex* vertex = graph.AddRouterVertex(nullptr, nullptr);
  // The existing route joins positions 2 and 4 (1-based in the order below: 1 .. 6).
  vertex->workEdges.push_back(AddWorkEdge(other, at[1], at[3], nullptr));
  const std::vector<const WorkVertex*> order(at.begin(), at.end());
  // Indices are 0-based, so the existing route joins 1 and 3. The join 0-2 has 1 inside its span
  // and 3 outside, and so crosses. The join 0-4 encloses both ends and does not. Joins that share
  // an end with the route, 0-1 and 2-3, do not cross it either.
  struct Row {
    int a, b;
    bool crosses;
  } rows[] = {{0, 2, true}, {2, 4, true}, {0, 4, false}, {0, 1, false}, {2, 3, false}, {4, 5, false}};
  for (const Row& r : rows)
    EXPECT_EQ(CrossesExistingRoute(*vertex, order, at[r.a], at[r.b]), r.crosses) << r.a + 1 << "-" << r.b + 1;
  EXPECT_FALSE(CrossesExistingRoute(*graph.AddRouterVertex(nullptr, nullptr), order, at[0], at[2]))
      << "no route at the vertex";
}

TEST_F(VorSearch, MarkReachableFloodsBreadthFirstAndMarksEveryEdgeMet)
{
  WorkVertex* s = W();
  WorkVertex* a = W();
  WorkVertex* b = W();
  WorkVertex* island = W();
  WorkVertex* islandToo = W();
  WorkEdge* sa = Link(s, a, 1);
  WorkEdge* ab = Link(a, b, 1);
  WorkEdge* bs = Link(b, s, 1);
  WorkEdge* apart = Link(island, islandToo, 1);
  work.terminals = {s, island};
  MarkReachable(work, s);
  // The edge that closes the triangle leads to a vertex already visited but must be marked as
  // well. If just the edges that discover a new vertex were marked, the sum would be 2.
  EXPECT_EQ(sa->onPath + ab->onPath + bs->onPath, 3);
  EXPECT_EQ(apart->onPath, 0);
  EXPECT_EQ(island->visit, 0);
  ResetWorkGraphMarks(work);
  EXPECT_EQ(apart->onPath, 1) << "every terminal floods";
  EXPECT_EQ(islandToo->visit, 1);
  work.terminals = {s};
  EXPECT_TRUE(TerminalsConnected(work));
  work.terminals = {s, island};
  // The reset above flooded the island too, yet the two terminals must count as apart. Having been
  // visited by some earlier flood is therefore no sign of being connected.
  EXPECT_FALSE(TerminalsConnected(work));
}

TEST_F(VorSearch, PruneAndRemovalFreeWhatIsOffThePath)
{
  WorkVertex* s = W();
  WorkVertex* a = W();
  WorkVertex* t = W();
  WorkVertex* off = W();
  WorkEdge* sa = Link(s, a, 1);
  Link(a, t, 1);
  WorkEdge* spur = Link(a, off, 1);
  // Points at the edge about to be pruned, to check that pruning clears the pointer as well as
  // freeing the edge.
  a->ownEdge = spur;
  work.terminals = {s, t};
  ASSERT_FALSE(FindShortestPath(work, s, t));
  // Must follow the search, whose predecessors lead from t back to s. Pruning then keeps what is
  // marked: s, a, t and the two edges between them, while the spur and its far end go.
  MarkPath(work, s, t);
  EXPECT_EQ(off->visit, 0);
  EXPECT_EQ(spur->onPath, 0);
  PruneWorkGraph(work);
  EXPECT_EQ(work.vertices, (QList<WorkVertex*>{s, a, t}));
  EXPECT_EQ(work.edges.size(), 2);
  EXPECT_EQ(a->edges.size(), 2);
  EXPECT_EQ(a->ownEdge, nullptr) << "no pointer to a freed edge";
  QList<WorkEdge*> elsewhere;
  // The return value is the number of entries removed from the given list. If the list does not
  // hold the edge, the answer is 0 and the edge stays attached to its ends; just the second call,
  // with the right list, detaches it from s and a.
  EXPECT_EQ(RemoveWorkEdge(elsewhere, sa), 0);
  EXPECT_EQ(s->edges.size(), 1);
  EXPECT_EQ(RemoveWorkEdge(work.edges, sa), 1);
  EXPECT_TRUE(s->edges.isEmpty());
  EXPECT_EQ(a->edges.size(), 1);
  // Null entries stand for elements already dropped. Compacting must take them out of the terminal
  // list and out of each vertex's own edge list, leaving 2 terminals and 1 edge at a.
  work.terminals.append(nullptr);
  a->edges.append(nullptr);
  CompactWorkGraph(work);
  EXPECT_EQ(work.terminals.size(), 2);
  EXPECT_EQ(a->edges.size(), 1);
}

// ---- work graphs and routing on router graphs built by hand

// Router vertices without skeleton: each edge is entered into its ends' angle order in
// the order the edges are made; terminal edges are not.
struct VorWork : public ::testing::Test {
  VorWork()
  {
    rules.msWidth = 10;
    rules.mdWireWire = 8;
    rules.mdWirePad = 6;
    // The job keeps a plain pointer, so rules must live at least as long as the job. The order of
    // the fixture's members sees to that, as members are destroyed in reverse order of
    // declaration.
    job.designRules = &rules;
  }
  cRouterVertex* RV(int32_t capacity = kUnlimited)
  {
    cRouterVertex* v = job.routerGraph.AddRouterVertex(nullptr, nullptr);
    v->capacity = capacity;
    return v;
  }
  cRouterEdge* Link(cRouterVertex* a, cRouterVertex* b, double length, int32_t minFree = 1000,
                    int32_t minCapacity = kUnlimited)
  {
    cRouterEdge* e = job.routerGraph.AddRouterEdge(a, b);
    e->length = length;
    e->minFreeWidth = minFree;
    e->minCapacity = minCapacity;
    // The key is the number of edges entered so far, 0, 1, 2 and so on, in place of a real angle.
    // The order of Link calls is therefore the geometry of the board: swapping two calls can make
    // routes cross that did not before. A loop is entered once.
    a->edgeMap.emplace(double(a->edgeMap.size()), e);
    if (b != a)
      b->edgeMap.emplace(double(b->edgeMap.size()), e);
    return e;
  }
  // A signal whose parts stand at the given contact vertices, each with its terminal.
  cRouterSignal* Signal(const std::vector<cRouterVertex*>& contacts, int netClass = 0)
  {
    jobSignals.emplace_back(new tSignal{});
    jobSignals.back()->netClass = uint8_t(netClass);
    auto* signal = new cRouterSignal(jobSignals.back().get());
    job.routerSignals.append(signal);
    // The terminal edge is added without Link, so it has no place in the contact's angle order. A
    // null contact gives a part whose terminal leads nowhere.
    for (cRouterVertex* contact : contacts) {
      auto* part = new cSignalPart(nullptr);
      signal->parts.append(part);
      part->terminalRouterVertex = job.routerGraph.AddRouterVertex(nullptr, part);
      if (contact)
        job.routerGraph.AddRouterEdge(part->terminalRouterVertex, contact);
    }
    return signal;
  }
  // Every reference in the router graph names one of these variants.
  void ExpectOnlyReferencesTo(const std::set<const cRouteVariant*>& variants)
  {
    // Work edges at a router vertex know their work graph but not their variant, so the allowed
    // variants are turned into a set of their graphs for that half of the check.
    std::set<const WorkGraph*> graphs;
    for (const cRouteVariant* v : variants)
      graphs.insert(&v->workGraph);
    for (const cRouterEdge* e : job.routerGraph.Edges())
      for (const std::list<cRouterVertexRef>* side : {&e->VRef1(), &e->VRef2()})
        for (const cRouterVertexRef& ref : *side)
          EXPECT_EQ(variants.count(ref.variant), 1u);
    for (const cRouterVertex* v : job.routerGraph.Vertices())
      for (const WorkEdge* w : v->workEdges)
        EXPECT_EQ(graphs.count(w->graph), 1u);
  }
  size_t References()
  {
    // A kept route counts twice on each router edge, once per end, and once for each joint listed
    // at a vertex. Zero is thus the proof that a failed or merely measured signal left nothing
    // behind.
    size_t n = 0;
    for (const cRouterEdge* e : job.routerGraph.Edges())
      n += e->VRef1().size() + e->VRef2().size();
    for (const cRouterVertex* v : job.routerGraph.Vertices())
      n += v->workEdges.size();
    return n;
  }

  cDesignRules rules;
  cAutoVoronoiMain job{0};
  std::vector<std::unique_ptr<tSignal>> jobSignals;
};

TEST_F(VorWork, WiresFitSumsWidthsClearancesBetweenNeighboursAndPadClearances)
{
  // Classes 1 to 3 keep pad clearance 6; class 3 stands 30 from class 1.
  rules.GetNetClass(3)->SetClearance(1, 30);
  cRouterVertex* a = RV();
  cRouterVertex* b = RV();
  cRouterEdge* edge = Link(a, b, 10);
  cRouteVariant* own = NewVariant(*Signal({}, 2));
  cRouteVariant* first = NewVariant(*Signal({}, 0));
  cRouteVariant* second = NewVariant(*Signal({}, 0));
  cRouteVariant* classOne = NewVariant(*Signal({}, 1));
  cRouteVariant* classThree = NewVariant(*Signal({}, 3));
  cRouteVariant* classZero = NewVariant(*Signal({}, 0));
  // What is compared with minFree is the sum of all wire widths, the clearances between neighbours
  // and a pad clearance on each outer side. One wire needs 10 + 2 x 6 = 22, three wires of class 0
  // need 3 x 10 + 2 x 8 + 2 x 6 = 58. An exact fit counts as fitting.
  struct Row {
    const char* what;
    std::vector<cRouteVariant*> routes;
    cRouteVariant* variant;
    int32_t minFree;
    std::vector<bool> fits; // per slot
  } rows[] = {
      {"empty edge, exactly width and two pad clearances", {}, own, 22, {true}},
      {"empty edge, one short", {}, own, 21, {false}},
      {"two routes of class 0 and a third: 58 whatever the slot", {first, second}, classZero, 58, {true, true, true}},
      {"two routes of class 0, one short", {first, second}, classZero, 57, {false, false, false}},
      // Slot 0: 2,1,3 -> 30 + 8 + 30 + 12; slot 1: 1,2,3 -> 30 + 8 + 8 + 12; slot 2: 1,3,2.
      {"only between the classes it stands close to", {classOne, classThree}, own, 58, {false, true, false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    edge->VRef1().clear();
    for (cRouteVariant* v : r.routes)
      edge->VRef1().push_back(cRouterVertexRef{v, nullptr, 0, 0});
    edge->minFreeWidth = r.minFree;
    // Slot k lies before the k-th existing route, and the last slot behind them all, so n routes
    // leave n + 1 slots.
    for (size_t k = 0; k < r.fits.size(); ++k)
      EXPECT_EQ(WiresFit(job, *r.variant, *edge, int(k)), r.fits[k]) << "slot " << k;
  }
  edge->VRef1().clear();
}

TEST_F(VorWork, SlotsLieBetweenTheRoutesInBothListsAndOnlyFittingOnesAreEntered)
{
  rules.GetNetClass(3)->SetClearance(1, 30);
  cRouterVertex* a = RV();
  cRouterVertex* b = RV();
  cRouterEdge* edge = Link(a, b, 10);
  cRouterEdge* closed = Link(b, a, 10);
  cRouteVariant* r1 = NewVariant(*Signal({}, 1));
  cRouteVariant* r2 = NewVariant(*Signal({}, 3));
  WorkGraph elsewhere;
  struct Row {
    int32_t minFree;
    std::vector<int> slotsEntered;
  } rows[] = {{1000, {0, 1, 2}}, {58, {1}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.minFree);
    edge->minFreeWidth = r.minFree;
    WorkVertex* r1a = AddWorkVertex(elsewhere, a);
    WorkVertex* r1b = AddWorkVertex(elsewhere, b);
    WorkVertex* r2a = AddWorkVertex(elsewhere, a);
    WorkVertex* r2b = AddWorkVertex(elsewhere, b);
    // The two lists look at the edge from its two ends, hence the reversed order. A list filled in
    // the same order as the other would pair the end of one route with the end of another.
    edge->VRef1() = {{r1, r1a, 0, 0}, {r2, r2a, 0, 0}};
    edge->VRef2() = {{r2, r2b, 0, 0}, {r1, r1b, 0, 0}};
    // Set by hand in place of the marking step that normally comes before CreateWorkGraph. The
    // second edge joins the same two usable vertices, so its own mark of 0 is what keeps it
    // without slots.
    edge->visitMark = 1;
    closed->visitMark = 0;
    a->usabilityMark = b->usabilityMark = 1;
    cRouteVariant* v = NewVariant(*Signal({}, 2));
    CreateWorkGraph(job, v->workGraph, *v);
    // Every slot is made; only the fitting ones are referenced.
    EXPECT_EQ(v->workGraph.edges.size(), 3) << "three slots, no joints across one edge";
    std::vector<cRouteVariant*> expected1;
    // Builds the expected list from slots and routes in turn. With free width 1000 it is v, r1, v,
    // r2, v; with 58 just the middle slot fits, as in the test before, which gives r1, v, r2.
    for (int k = 0; k <= 2; ++k) {
      if (std::count(r.slotsEntered.begin(), r.slotsEntered.end(), k))
        expected1.push_back(v);
      if (k < 2)
        expected1.push_back(k == 0 ? r1 : r2);
    }
    EXPECT_EQ(RouteVariantsOf(edge->VRef1()), expected1);
    const std::vector<cRouteVariant*> expected2(expected1.rbegin(), expected1.rend());
    EXPECT_EQ(RouteVariantsOf(edge->VRef2()), expected2);
    // The i-th entry and the i-th from the end are the two ends of one slot or route.
    auto front = edge->VRef1().begin();
    auto back = edge->VRef2().rbegin();
    for (; front != edge->VRef1().end(); ++front, ++back) {
      EXPECT_EQ(front->variant, back->variant);
      if (front->variant == v) {
        EXPECT_EQ(front->vertex->routerVertex, a);
        EXPECT_EQ(back->vertex->routerVertex, b);
        EXPECT_EQ(front->vertex->ownEdge, back->vertex->ownEdge);
        EXPECT_EQ(front->vertex->ownEdge->routerEdge, edge);
      }
    }
    EXPECT_TRUE(closed->VRef1().empty()) << "an edge not marked usable gets no slots";
    // Releasing must restore both lists exactly, without disturbing the neighbouring routes. The
    // next row's variant is again placed between r1 and r2.
    ReleaseVariant(job.routerGraph, v, true);
    EXPECT_EQ(RouteVariantsOf(edge->VRef1()), (std::vector<cRouteVariant*>{r1, r2}));
    EXPECT_EQ(RouteVariantsOf(edge->VRef2()), (std::vector<cRouteVariant*>{r2, r1}));
  }
}

TEST_F(VorWork, JointsInsideAVertexCrossNoRouteAndNeverJoinOneEdge)
{
  // Centre R with five edges in angle order; another route passes R from edge 1 to edge 3.
  cRouterVertex* centre = RV();
  std::vector<cRouterEdge*> spokes;
  for (int i = 0; i < 5; ++i)
    spokes.push_back(Link(centre, RV(), 10));
  cRouteVariant* other = NewVariant(*Signal({}));
  WorkVertex* in = AddWorkVertex(other->workGraph, centre);
  WorkVertex* out = AddWorkVertex(other->workGraph, centre);
  WorkVertex* inFar = AddWorkVertex(other->workGraph, spokes[1]->vertex2);
  WorkVertex* outFar = AddWorkVertex(other->workGraph, spokes[3]->vertex2);
  spokes[1]->VRef1() = {{other, in, 0, 0}};
  spokes[1]->VRef2() = {{other, inFar, 0, 0}};
  spokes[3]->VRef1() = {{other, out, 0, 0}};
  spokes[3]->VRef2() = {{other, outFar, 0, 0}};
  // The route's passage through the centre is known by this joint. Its entries on spokes 1 and 3
  // alone would not say that the two ends belong together.
  centre->workEdges.push_back(AddWorkEdge(other->workGraph, in, out, nullptr));
  for (cRouterVertex* v : job.routerGraph.Vertices())
    v->usabilityMark = 1;
  for (cRouterEdge* e : job.routerGraph.Edges())
    e->visitMark = 1;
  cRouteVariant* v = NewVariant(*Signal({}));
  CreateWorkGraph(job, v->workGraph, *v);
  // The order around R: e0 s0 | e1 s0, route, s1 | e2 s0 | e3 s0, route, s1 | e4 s0.
  const auto slotAt = [&](int spoke, int k) { return std::next(spokes[spoke]->VRef1().begin(), k)->vertex; };
  // A joint is a work edge without router edge. The check on routerEdge leaves out the slots
  // themselves, which also hang on these vertices.
  const auto joined = [&](WorkVertex* x, WorkVertex* y) {
    for (const WorkEdge* e : x->edges)
      if (e->routerEdge == nullptr && e->OtherEnd(x) == y)
        return true;
    return false;
  };
  // The slot numbers index the edge's whole list including the foreign route. On spokes 1 and 3
  // index 1 is that route, so 0 and 2 are the slots on its two sides; the other spokes have index
  // 0 alone.
  struct Row {
    int spokeA, slotA, spokeB, slotB;
    bool joined;
  } rows[] = {
      {0, 0, 4, 0, true},  // both outside the route
      {0, 0, 2, 0, false}, // across it
      {1, 2, 2, 0, true},  // both inside
      {1, 2, 3, 0, true},
      {1, 0, 3, 2, true},  // both outside
      {1, 0, 1, 2, false}, // one edge
      {2, 0, 4, 0, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(joined(slotAt(r.spokeA, r.slotA), slotAt(r.spokeB, r.slotB)), r.joined)
        << r.spokeA << "/" << r.slotA << " " << r.spokeB << "/" << r.slotB;
  // The joints are listed at R behind the route, and do not hinder each other.
  EXPECT_GT(centre->workEdges.size(), 2u);
  EXPECT_EQ(centre->workEdges.front()->graph, &other->workGraph);
  for (size_t i = 1; i < centre->workEdges.size(); ++i)
    EXPECT_EQ(centre->workEdges[i]->graph, &v->workGraph);
}

TEST_F(VorWork, MarksForASignalFollowRoomAndTerminals)
{
  cRouterVertex* full = RV(1);
  cRouterVertex* free = RV();
  cRouterVertex* shared = RV();
  cRouterEdge* atFull = Link(full, free, 10);
  cRouterEdge* taken = Link(free, shared, 10, 1000, 1);
  cRouterEdge* open = Link(shared, free, 10, 1000, 2);
  WorkGraph elsewhere;
  // One joint, although both its work vertices stand at the same router vertex, and so one route
  // against a capacity of 1.
  full->workEdges.push_back(AddWorkEdge(elsewhere, AddWorkVertex(elsewhere, full), AddWorkVertex(elsewhere, full), nullptr));
  cRouteVariant* routed = NewVariant(*Signal({}));
  taken->VRef1().push_back({routed, nullptr, 0, 0});
  taken->VRef2().push_back({routed, nullptr, 0, 0});
  open->VRef1().push_back({routed, nullptr, 0, 0});
  open->VRef2().push_back({routed, nullptr, 0, 0});
  // "shared" lies next to a terminal of the signal and, later in the list, of another.
  cRouterSignal* signal = Signal({shared});
  cRouterSignal* later = Signal({shared});
  // A usability mark of 0 closes a vertex, 1 opens it, and 2 says that it lies next to a terminal
  // of the signal being marked. An edge is also closed when one of its ends is, as with atFull.
  MarkRouterGraphForSignal(job, *signal);
  EXPECT_EQ(full->usabilityMark, 0);
  EXPECT_EQ(free->usabilityMark, 1);
  EXPECT_EQ(shared->usabilityMark, 0) << "the last signal in list order decides";
  EXPECT_EQ(signal->parts[0]->terminalRouterVertex->usabilityMark, 0);
  EXPECT_EQ(atFull->visitMark, 0);
  EXPECT_EQ(taken->visitMark, 0);
  // With the later signal the shared vertex is open, so the two edges to it now differ by room
  // alone: one route on each, against a capacity of 1 for the first and 2 for the second.
  MarkRouterGraphForSignal(job, *later);
  EXPECT_EQ(shared->usabilityMark, 2);
  EXPECT_EQ(taken->visitMark, 0) << "as many routes as its narrowest corridor takes";
  EXPECT_EQ(open->visitMark, 1);
  later->signal->keep = 1;
  MarkRouterGraphForSignal(job, *signal);
  EXPECT_EQ(shared->usabilityMark, 2) << "an excluded signal's terminals mark nothing";
}

TEST_F(VorWork, MarksForAVariantOpenOnlyWhatItsWorkGraphHolds)
{
  cRouterVertex* a = RV();
  cRouterVertex* b = RV();
  cRouterVertex* c = RV();
  cRouterEdge* ab = Link(a, b, 10);
  cRouterEdge* bc = Link(b, c, 10);
  cRouterSignal* signal = Signal({a});
  cRouteVariant* earlier = NewVariant(*signal);
  // The earlier variant holds a single slot on a-b with both ends placed at b. No work vertex
  // stands at a, so the mark there can come just from the signal's terminal.
  AddWorkEdge(earlier->workGraph, AddWorkVertex(earlier->workGraph, b), AddWorkVertex(earlier->workGraph, b), ab);
  // Leftover marks from another signal. They must be cleared, or the search would spread into a
  // part of the graph that this variant's work graph does not hold.
  c->usabilityMark = 1;
  bc->visitMark = 1;
  MarkRouterGraphForVariant(job, *earlier);
  EXPECT_EQ(ab->visitMark, 1);
  EXPECT_EQ(bc->visitMark, 0);
  EXPECT_EQ(a->usabilityMark, 2) << "next to the signal's terminal";
  EXPECT_EQ(b->usabilityMark, 1);
  EXPECT_EQ(c->usabilityMark, 0);
}

TEST_F(VorWork, RoutingTwoTerminalsKeepsThePathAndReleasesTheRest)
{
  // A - x - B with a detour x - y - B that is longer.
  cRouterVertex* ka = RV();
  cRouterVertex* x = RV();
  cRouterVertex* kb = RV();
  cRouterVertex* y = RV();
  cRouterEdge* ax = Link(ka, x, 10);
  cRouterEdge* xb = Link(x, kb, 20);
  cRouterEdge* xy = Link(x, y, 15);
  cRouterEdge* yb = Link(y, kb, 15);
  cRouterSignal* signal = Signal({ka, kb});
  cRouteVariant* v = RouteSignal(job, *signal, false, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(signal->variants, QList<cRouteVariant*>{v});
  // The direct way costs 10 + 20 = 30, the detour 10 + 15 + 15 = 40. Terminal edges and joints add
  // nothing.
  EXPECT_DOUBLE_EQ(v->length, 30);
  for (cRouterEdge* e : {ax, xb}) {
    EXPECT_EQ(RouteVariantsOf(e->VRef1()), std::vector<cRouteVariant*>{v});
    EXPECT_EQ(RouteVariantsOf(e->VRef2()), std::vector<cRouteVariant*>{v});
  }
  EXPECT_TRUE(xy->VRef1().empty());
  EXPECT_TRUE(yb->VRef2().empty());
  ASSERT_EQ(x->workEdges.size(), 1u) << "the joint the route takes at x";
  EXPECT_EQ(x->workEdges[0]->graph, &v->workGraph);
  // Nothing of the pruned graph is left: its edges are the route's.
  for (const WorkEdge* e : v->workGraph.edges)
    EXPECT_EQ(e->onPath, 1);
  EXPECT_EQ(v->workGraph.terminals.size(), 2);

  // With the release flag nothing of any variant stays in the graph, not even the
  // route of the first signal.
  cRouterVertex* kc = RV();
  Link(kc, y, 5);
  // With the flag set the call answers how long the route would be. The variant can still be read
  // afterwards, but it holds no place in the router graph.
  cRouteVariant* measured = RouteSignal(job, *Signal({kc, y}), true, nullptr);
  ASSERT_NE(measured, nullptr);
  EXPECT_DOUBLE_EQ(measured->length, 5);
  EXPECT_EQ(References(), 0u);
}

TEST_F(VorWork, ACorridorOfCapacityOneTakesOneSignal)
{
  // Two signals whose contacts lie on both sides of the corridor m1 - m2.
  cRouterVertex* ka1 = RV();
  cRouterVertex* ka2 = RV();
  cRouterVertex* m1 = RV();
  cRouterVertex* m2 = RV();
  cRouterVertex* kb1 = RV();
  cRouterVertex* kb2 = RV();
  Link(ka1, m1, 5);
  Link(ka2, m1, 5);
  cRouterEdge* corridor = Link(m1, m2, 10, 1000, 1);
  // Around m2 the second signal's contact lies between the corridor and the first's.
  Link(m2, kb2, 5);
  // Going round m2 the places are: 1 a slot, 2 the first route, 3 a slot, 4 kb2, 5 kb1. The first
  // route joins 2 and 5, and the second can join 3 and 4 inside it. With these two Link calls
  // swapped the first would join 2 and 4, and the way from 3 to 5 would cross it.
  Link(m2, kb1, 5);
  cRouterSignal* first = Signal({ka1, kb1});
  cRouterSignal* second = Signal({ka2, kb2});
  cRouteVariant* v = RouteSignal(job, *first, false, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->length, 20);
  EXPECT_EQ(RouteVariantsOf(corridor->VRef1()), std::vector<cRouteVariant*>{v});
  EXPECT_EQ(RouteSignal(job, *second, false, nullptr), nullptr);
  EXPECT_TRUE(second->variants.isEmpty());
  ExpectOnlyReferencesTo({v});
  // With room for two the second passes beside the first.
  corridor->minCapacity = 2;
  // The same signal that failed above is routed again with just the capacity changed, so the
  // failed attempt must have left neither marks nor references that hinder the next one.
  cRouteVariant* beside = RouteSignal(job, *second, false, nullptr);
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(corridor->VRef1().size(), 2u);
}

TEST_F(VorWork, AFailedSignalLeavesNoTraceAndFailsBeforeAnySearch)
{
  // Two separate pieces: A - x and y - B.
  cRouterVertex* ka = RV();
  cRouterVertex* x = RV();
  cRouterVertex* y = RV();
  cRouterVertex* kb = RV();
  Link(ka, x, 10);
  cRouterEdge* yb = Link(y, kb, 10);
  cRouterSignal* signal = Signal({ka, kb});
  // A variant from before the call. Failing must remove the variant the call itself made and leave
  // this one in the list.
  cRouteVariant* kept = NewVariant(*signal);
  // The value serves both as the search mode and as the expected mark on y - B, so the order of
  // the two rounds does not matter as long as the mark is cleared before each call.
  for (const uint8_t whole : {1, 0}) {
    SCOPED_TRACE(whole ? "over the whole graph" : "grown locally");
    job.searchWholeRouterGraph = whole;
    yb->visitMark = 0;
    EXPECT_EQ(RouteSignal(job, *signal, false, nullptr), nullptr);
    EXPECT_EQ(signal->variants, QList<cRouteVariant*>{kept});
    EXPECT_EQ(References(), 0u);
    // A search would have cleared the marks of the edges in B's piece; the local search
    // never reaches that piece.
    EXPECT_EQ(yb->visitMark, whole);
  }

  // A corridor too narrow for the wire: no slot, no connection.
  cRouterVertex* kc = RV();
  // 21 is one short of the 22 that a single wire of width 10 with 6 on either side needs. Both
  // edges to kc are like this, so the new contact cannot be reached at all.
  Link(x, kc, 10, 21);
  Link(ka, kc, 10, 21);
  EXPECT_EQ(RouteSignal(job, *Signal({ka, kc}), false, nullptr), nullptr);
  EXPECT_EQ(References(), 0u);
}

TEST_F(VorWork, ThreeTerminalsGrowATreeThroughShortcutsAndCountEachEdgeOnce)
{
  cRouterVertex* ka = RV();
  cRouterVertex* x = RV();
  cRouterVertex* kb = RV();
  cRouterVertex* kc = RV();
  const std::vector<cRouterEdge*> tree{Link(ka, x, 10), Link(x, kb, 20), Link(x, kc, 30)};
  cRouterSignal* signal = Signal({ka, kb, kc});
  cRouteVariant* v = RouteSignal(job, *signal, false, nullptr);
  ASSERT_NE(v, nullptr);
  // The tree is 10 + 20 + 30. Adding up the two paths from A instead, 30 and 40, would count the
  // piece from A to x twice and give 70.
  EXPECT_DOUBLE_EQ(v->length, 60);
  // The path to C left the tree at x through a shortcut from A's terminal.
  WorkVertex* start = v->workGraph.terminals.value(0);
  ASSERT_NE(start, nullptr);
  bool shortcut = false;
  for (const WorkEdge* e : start->edges)
    shortcut = shortcut || (e->routerEdge == nullptr && e->OtherEnd(start)->routerVertex == x);
  EXPECT_TRUE(shortcut);
  EXPECT_EQ(v->workGraph.terminals.size(), 3);
  for (const cRouterEdge* e : tree)
    EXPECT_EQ(RouteVariantsOf(e->VRef1()), std::vector<cRouteVariant*>{v});
}

TEST_F(VorWork, OneTerminalKeepsAllItReaches)
{
  cRouterVertex* ka = RV();
  cRouterVertex* x = RV();
  cRouterVertex* y = RV();
  Link(ka, x, 10);
  Link(x, y, 20);
  // A vertex without any edge. It cannot be reached and must not matter; with one terminal there
  // is no path to prune to, so both edges stay and the length is 10 + 20.
  RV();
  cRouterSignal* signal = Signal({ka});
  cRouteVariant* v = RouteSignal(job, *signal, false, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_DOUBLE_EQ(v->length, 30);
  EXPECT_EQ(v->workGraph.terminals.size(), 1);
}

TEST_F(VorWork, CheckRouterReportsUnequalListsAndUnknownVariants)
{
  cRouterVertex* a = RV();
  cRouterVertex* b = RV();
  cRouterEdge* edge = Link(a, b, 10);
  cRouteVariant* known = NewVariant(*Signal({}));
  cRouterSignal* excluded = Signal({});
  excluded->signal->keep = 1;
  cRouteVariant* stranger = NewVariant(*excluded);
  edge->VRef1() = {{known, nullptr, 0, 0}, {stranger, nullptr, 0, 0}};
  edge->VRef2() = {{known, nullptr, 0, 0}};
  ::testing::internal::CaptureStdout();
  CheckRouter(job);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("CheckRouter: Edge->VRef1().size() != Edge->VRef2().size()\n"
                         "Edge->VRef1().size() = 2 Edge->VRef2().size() = 1\n"
                         "cRouterEdge "),
            std::string::npos)
      << printed;
  // The address is formatted with the same %p as in the expected message, so the comparison does
  // not depend on how the platform writes pointers.
  char line[64];
  std::snprintf(line, sizeof line, "variant not found = %p\n", static_cast<void*>(stranger));
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  std::snprintf(line, sizeof line, "variant not found = %p\n", static_cast<void*>(known));
  EXPECT_EQ(printed.find(line), std::string::npos);
  // Makes the lists equally long first and then drops the stranger from both, leaving the known
  // variant alone at each end. The check must then print nothing.
  edge->VRef2().push_back({stranger, nullptr, 0, 0});
  edge->VRef1().pop_back();
  edge->VRef2().pop_back();
  ::testing::internal::CaptureStdout();
  CheckRouter(job);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// ---- the local search against the work graph built over the whole router graph

namespace {

// A lattice of router vertices with chords, parallel edges and loops, random lengths
// (many equal), widths, capacities and signals, built alike into every job made from the
// same seed.
struct tVorTwinBoard {
  explicit tVorTwinBoard(unsigned seed)
  {
    rules.msWidth = 10;
    rules.mdWireWire = 8;
    rules.mdWirePad = 6;
    rules.GetNetClass(2)->SetClearance(1, 25);
    job.designRules = &rules;
    std::mt19937 random(seed);
    // The standard fixes the numbers mt19937 gives for a seed, and the remainder keeps the draw
    // independent of a library's distributions. The draws must be made in the same sequence for
    // both boards, so nothing here may depend on the job's search mode.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Between 4 and 7, which gives 16 to 49 lattice vertices.
    const int side = 4 + pick(4);
    std::vector<cRouterVertex*> at;
    std::vector<std::pair<int, int>> place;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        cRouterVertex* v = job.routerGraph.AddRouterVertex(nullptr, nullptr);
        const int capacity[] = {kUnlimited, kUnlimited, kUnlimited, 1, 2, 3};
        v->capacity = capacity[pick(6)];
        at.push_back(v);
        place.emplace_back(x, y);
      }
    const auto link = [&](int a, int b) {
      cRouterEdge* e = job.routerGraph.AddRouterEdge(at[size_t(a)], at[size_t(b)]);
      e->length = 1 + pick(4);
      // 21 takes no wire, 22 exactly one, 40 two of the same class (20 + 8 + 12) and 58 three. The
      // limits are thus hit exactly, and the wider clearance between classes 1 and 2 makes the
      // choice of slot matter.
      const int32_t widths[] = {21, 22, 40, 58, 1000, 1000};
      e->minFreeWidth = widths[pick(6)];
      const int32_t capacities[] = {1, 2, 3, kUnlimited};
      e->minCapacity = capacities[pick(4)];
      // The added 0, 0.01 or 0.02 tilts the direction a little at random, so parallel edges
      // between the same vertices can fall in either order. Each end draws its own tilt.
      const auto angle = [&](int from, int to) {
        return std::atan2(double(place[size_t(to)].second - place[size_t(from)].second) + 0.01 * pick(3),
                          double(place[size_t(to)].first - place[size_t(from)].first));
      };
      at[size_t(a)]->edgeMap.emplace(angle(a, b), e);
      if (a != b)
        at[size_t(b)]->edgeMap.emplace(angle(b, a), e);
    };
    for (int i = 0; i < side * side; ++i) {
      // The first condition keeps the last column from being linked to the start of the next row.
      // About one lattice edge in eight is left out, which opens gaps and separate pieces.
      if ((i + 1) % side != 0 && pick(8) != 0)
        link(i, i + 1);
      if (i + side < side * side && pick(8) != 0)
        link(i, i + side);
    }
    // Adds up to side - 1 extra edges. About one in three is a loop on purpose; the others may be
    // chords or run parallel to a lattice edge.
    for (int i = pick(side); i > 0; --i) {
      const int a = pick(side * side);
      link(a, pick(3) == 0 ? a : pick(side * side));
    }
    // Signals of one to four parts; parts share contacts, some have two, one none.
    for (int n = 4 + pick(8); n > 0; --n) {
      jobSignals.emplace_back(new tSignal{});
      jobSignals.back()->netClass = uint8_t(pick(3));
      jobSignals.back()->keep = pick(12) == 0;
      auto* signal = new cRouterSignal(jobSignals.back().get());
      job.routerSignals.append(signal);
      for (int parts = 1 + pick(4); parts > 0; --parts) {
        auto* part = new cSignalPart(nullptr);
        signal->parts.append(part);
        part->terminalRouterVertex = job.routerGraph.AddRouterVertex(nullptr, part);
        // About one part in ten has no contact, so its signal of several parts cannot be joined.
        // Of the rest about one in four has two contacts, which may be the same vertex.
        for (int contacts = pick(10) == 0 ? 0 : 1 + (pick(4) == 0); contacts > 0; --contacts)
          job.routerGraph.AddRouterEdge(part->terminalRouterVertex, at[size_t(pick(side * side))]);
      }
    }
  }
  ~tVorTwinBoard()
  {
    // The signals own their variants, whose work graphs the router graph points into.
    ResetRouterGraph(job.routerGraph);
  }

  cDesignRules rules;
  cAutoVoronoiMain job{0};
  std::vector<std::unique_ptr<tSignal>> jobSignals;
};

// Everything a routing call leaves: the variants' work graphs with their lists in order,
// and every reference in the router graph, all told by positions, not addresses.
std::string VorTwinState(const cAutoVoronoiMain& job)
{
  // Filled for all variants before the router graph is read, because an edge there may name any of
  // them. Lookups use at(), which throws for an unknown address, so a reference to something no
  // variant holds ends the test instead of going unnoticed.
  std::map<const cRouteVariant*, std::string> variants;
  std::map<const WorkVertex*, int> vertexAt;
  std::map<const WorkEdge*, int> edgeAt;
  std::string out;
  char text[96];
  for (int s = 0; s < job.routerSignals.size(); ++s)
    for (int v = 0; v < job.routerSignals[s]->variants.size(); ++v) {
      const cRouteVariant* variant = job.routerSignals[s]->variants[v];
      const WorkGraph& graph = variant->workGraph;
      std::snprintf(text, sizeof text, "%d.%d", s, v);
      variants[variant] = text;
      // The format %a writes the exact binary value, so lengths that differ just in the last bit,
      // as from adding in another order, still make the states differ.
      std::snprintf(text, sizeof text, "variant %d.%d length %a:", s, v, variant->length);
      out += text;
      for (int i = 0; i < graph.vertices.size(); ++i)
        vertexAt[graph.vertices[i]] = i;
      for (int i = 0; i < graph.edges.size(); ++i)
        edgeAt[graph.edges[i]] = i;
      for (const WorkVertex* w : graph.vertices) {
        std::snprintf(text, sizeof text, " v%d own%d visit%d [", w->routerVertex ? w->routerVertex->order : -1,
                      w->ownEdge ? edgeAt.at(w->ownEdge) : -1, w->visit);
        out += text;
        for (const WorkEdge* e : w->edges)
          out += std::to_string(edgeAt.at(e)) + ",";
        out += "]";
      }
      for (const WorkEdge* e : graph.edges) {
        std::snprintf(text, sizeof text, " e%d %d-%d path%d", e->routerEdge ? e->routerEdge->order : -1,
                      vertexAt.at(e->vertex1), vertexAt.at(e->vertex2), e->onPath);
        out += text;
      }
      out += " terminals";
      for (const WorkVertex* t : graph.terminals)
        out += " " + std::to_string(vertexAt.at(t));
      out += "\n";
    }
  for (const cRouterEdge* e : job.routerGraph.Edges()) {
    out += "edge " + std::to_string(e->order) + ":";
    for (const std::list<cRouterVertexRef>* side : {&e->VRef1(), &e->VRef2()}) {
      for (const cRouterVertexRef& ref : *side)
        out += " " + variants.at(ref.variant) + "/" + std::to_string(vertexAt.at(ref.vertex));
      out += " |";
    }
    out += "\n";
  }
  for (const cRouterVertex* v : job.routerGraph.Vertices()) {
    out += "vertex " + std::to_string(v->order) + ":";
    for (const WorkEdge* w : v->workEdges)
      out += " " + std::to_string(edgeAt.at(w));
    out += "\n";
  }
  return out;
}

// The router check's report without addresses and without the search mark of the edges
// it prints, which only a search over the whole graph sets on every edge.
std::string VorTwinWithoutAddresses(const std::string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text.compare(i, 2, "0x") == 0 || text.compare(i, 8, "visit = ") == 0) {
      // After the first character the rest of the match and the digits behind it are skipped:
      // "0x7f3a)" becomes "0)" and "visit = 1," becomes "v,". The surrounding text stays, so
      // reports are still compared line by line.
      i += text[i] == '0' ? 1 : 7;
      while (i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0)
        ++i;
    }
  }
  return out;
}

} // namespace

TEST(VorLocalSearch, RoutesEveryRandomBoardAsTheWholeGraphDoesCallByCall)
{
  // Measured alone, then kept one after the other (later signals go round earlier ones),
  // then once more beside the kept routes.
  int joined[2] = {0, 0};
  int failed = 0;
  int reports = 0;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    tVorTwinBoard local(seed);
    tVorTwinBoard whole(seed);
    whole.job.searchWholeRouterGraph = 1;
    for (const bool release : {true, false, false}) {
      for (int s = 0; s < local.job.routerSignals.size(); ++s) {
        cRouterSignal* signal = local.job.routerSignals[s];
        if (signal->signal->keep)
          continue;
        SCOPED_TRACE(::testing::Message() << "signal " << s << (release ? " measured" : " kept"));
        // The router check's reports too, told apart from their addresses.
        ::testing::internal::CaptureStdout();
        const cRouteVariant* a = RouteSignal(local.job, *signal, release, nullptr);
        const std::string reportA = VorTwinWithoutAddresses(::testing::internal::GetCapturedStdout());
        ::testing::internal::CaptureStdout();
        // The signal is picked by its index, since the two boards are equal in layout but share no
        // objects.
        const cRouteVariant* b = RouteSignal(whole.job, *whole.job.routerSignals[s], release, nullptr);
        const std::string reportB = VorTwinWithoutAddresses(::testing::internal::GetCapturedStdout());
        // These end the test at the first difference. Later calls build on the state left by
        // earlier ones, so once the boards part, further comparisons would say nothing about the
        // cause.
        ASSERT_EQ(a != nullptr, b != nullptr);
        ASSERT_EQ(VorTwinState(local.job), VorTwinState(whole.job));
        ASSERT_EQ(reportA, reportB);
        reports += !reportA.empty();
        if (a == nullptr)
          ++failed;
        else if (signal->parts.size() > 1)
          ++joined[signal->parts.size() > 2];
      }
      if (release)
        for (tVorTwinBoard* board : {&local, &whole})
          for (cRouterSignal* signal : board->job.routerSignals) {
            // After the measuring round the router graph refers to no variant, so they can be
            // deleted here. The keeping rounds then start from empty variant lists, and their
            // variants must stay because the graph points into them.
            qDeleteAll(signal->variants);
            signal->variants.clear();
          }
    }
  }
  // The boards reach two-part and tree routes, failures and routes the check reports.
  std::printf("%d two-part and %d tree routes, %d failures, %d reports\n", joined[0], joined[1], failed, reports);
  // Guards the comparison itself: a change to the board generator that left few routes, few
  // failures or few reports would let both searches agree without testing much.
  EXPECT_GT(joined[0], 100);
  EXPECT_GT(joined[1], 60);
  EXPECT_GT(failed, 100);
  EXPECT_GT(reports, 20);
}
