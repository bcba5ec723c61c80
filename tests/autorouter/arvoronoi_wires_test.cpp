/*
 * Checks how routed edges become wire segments and how those segments then reach the board layout.
 * The helper structs build a small job by hand: points become connectivity vertices, chains of
 * them become router edges, and variants are entered on the edges as if routing had just finished.
 * Tests then place the wires and compare the segments as text, so their order and direction count
 * as well as their coordinates. A second group starts from hand-made output segments instead and
 * checks writing, withdrawing and releasing routes. Most expected coordinates follow from the
 * clearance and width set in the fixtures, so changing either shifts them.
 */
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/arvoronoi_route.h"
#include "autorouter/arvoronoi_wires.h"
#include "checks/designrules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <list>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<int32_t, int32_t>> tWiresPoints;

// An empty list gives an empty string, which is how a case states that no segment may be produced.
QString WiresText(const QList<tVorOutputSegment>& segments)
{
  QStringList out;
  for (const tVorOutputSegment& s : segments)
    out << QStringLiteral("(%1,%2)-(%3,%4)").arg(s.x1).arg(s.y1).arg(s.x2).arg(s.y2);
  return out.join(QLatin1Char(' '));
}

// A layer of its own job, with the vertices of centre lines in its connectivity graph.
struct WiresLayer {
  cAutoVoronoiMain job{0};
  // job is declared before this member because members are initialised in declaration order and
  // the layer's constructor receives the job's address.
  cRouterLayer* layer = new cRouterLayer(&job, 0);

  WiresLayer() { job.layers.append(layer); }
  // Returns one entry per point in the given order, repeated coordinates included. The cases with
  // coinciding points need both entries to form a segment of length zero.
  QList<cConnectivityVertex*> Line(const tWiresPoints& points)
  {
    QList<cConnectivityVertex*> line;
    for (const auto& p : points)
      line.append(AddConnectivityVertex(layer->connectivity, p.first, p.second));
    return line;
  }
};

} // namespace

// One route's offset path between two references that start unplaced at a mark.
TEST(VorWires, OffsetPathsShiftSetBackAndJoinTheirSegments)
{
  struct tCase {
    const char* name;
    tWiresPoints line;
    // A positive offset lies to the left of travel: heading east from (0,0), 100 gives y = 100.
    // The setbacks are distances along the line by which the path is shortened at each end.
    int32_t offset, startSetback, endSetback;
    const char* segments;
    const char* start; // "" when the start reference stays unplaced
    const char* end;
  };
  // A setback longer than its segment is held to half the length: 5000 on a length of 1000 starts
  // at 500. At a bend the shifted lines are cut with each other, so offset 100 turns the corner
  // (1000,0) into (900,100). In the diagonal case the setback gives (70,70), and the shift by 70.7
  // to the left gives (-0.7,140.7), rounded to (-1,141). Where a line turns straight back the
  // shifted lines have no crossing, so the first segment's own end (500,100) serves as the joint.
  const tCase cases[] = {
      {"left of travel", {{0, 0}, {1000, 0}}, 100, 0, 0, "(0,100)-(1000,100)", "0,100", "1000,100"},
      {"right of travel", {{0, 0}, {1000, 0}}, -100, 0, 0, "(0,-100)-(1000,-100)", "0,-100", "1000,-100"},
      {"start set back past the end", {{0, 0}, {1000, 0}}, 100, 5000, 0, "(500,100)-(1000,100)", "500,100",
       "1000,100"},
      {"on the centre, set back past the end", {{0, 0}, {1000, 0}}, 0, 5000, 0, "(500,0)-(1000,0)", "500,0", "1000,0"},
      {"both ends set back", {{0, 0}, {1000, 0}}, 100, 100, 300, "(100,100)-(700,100)", "100,100", "700,100"},
      {"right angle", {{0, 0}, {1000, 0}, {1000, 1000}}, 100, 0, 0, "(0,100)-(900,100) (900,100)-(900,1000)", "0,100",
       "900,1000"},
      {"right angle, outside", {{0, 0}, {1000, 0}, {1000, 1000}}, -100, 0, 0,
       "(0,-100)-(1100,-100) (1100,-100)-(1100,1000)", "0,-100", "1100,1000"},
      {"collinear", {{0, 0}, {500, 0}, {1000, 0}}, 100, 0, 0, "(0,100)-(500,100) (500,100)-(1000,100)", "0,100",
       "1000,100"},
      {"turning back", {{0, 0}, {500, 0}, {200, 0}}, 100, 0, 0, "(0,100)-(500,100) (500,100)-(200,-100)", "0,100",
       "200,-100"},
      {"first vertices coincide", {{0, 0}, {0, 0}, {1000, 0}, {1000, 1000}}, 100, 0, 0, "(900,100)-(900,1000)", "",
       "900,1000"},
      {"centre line with setbacks", {{0, 0}, {1000, 0}, {1000, 1000}}, 0, 100, 100,
       "(100,0)-(1000,0) (1000,0)-(1000,900)", "100,0", "1000,900"},
      // The setback point (70.7, 70.7) is truncated first, the shifted ends rounded.
      {"diagonal, truncated then rounded", {{0, 0}, {1000, 1000}}, 100, 100, 0, "(-1,141)-(929,1071)", "-1,141",
       "929,1071"},
      {"centre line, truncated", {{0, 0}, {1000, 1000}}, 0, 100, 100, "(70,70)-(929,929)", "70,70", "929,929"},
      {"offset with coinciding ends", {{5, 5}, {5, 5}}, 100, 0, 0, "", "", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    WiresLayer w;
    cRouteVariant variant(nullptr);
    // INT_MIN is a value that no case computes, so a point left untouched can be told from one
    // placed at 0.
    std::list<cRouterVertexRef> refs{{&variant, nullptr, INT_MIN, INT_MIN}, {&variant, nullptr, INT_MIN, INT_MIN}};
    cWirePath path;
    // The path only points at its references. They are the objects that receive the final end
    // points, which the wires at a vertex are later joined to.
    path.start = &refs.front();
    path.end = &refs.back();
    OffsetWirePath(path, w.Line(c.line), c.offset, c.startSetback, c.endSetback);
    EXPECT_EQ(WiresText(path.segments), QString::fromLatin1(c.segments));
    EXPECT_EQ(WiresText(variant.outputSegments), QString::fromLatin1(c.segments)) << "the variant gets them too";
    for (const tVorOutputSegment& s : path.segments)
      EXPECT_EQ(s.layer, w.layer);
    // Maps an unplaced reference to the empty string, so one comparison checks both whether the
    // reference was placed and where.
    const auto placed = [](const cRouterVertexRef& r) {
      return r.placed ? QStringLiteral("%1,%2").arg(r.x).arg(r.y) : QString();
    };
    EXPECT_EQ(placed(refs.front()), QString::fromLatin1(c.start));
    EXPECT_EQ(placed(refs.back()), QString::fromLatin1(c.end));
    if (!*c.start)
      EXPECT_EQ(refs.front().x, INT_MIN) << "an unplaced reference keeps its point";
  }
}

TEST(VorWires, ChainsSimplifyOnlyNearTheirEnds)
{
  struct tCase {
    const char* name;
    tWiresPoints points;
    int kept;
  };
  // In the long line two points go at each end, so 8 - 2 - 2 = 4 remain although all of them are
  // collinear.
  const tCase cases[] = {
      {"nearly straight", {{0, 0}, {100, 0}, {200, 1}}, 2},
      {"a real bend", {{0, 0}, {100, 0}, {200, 10}}, 3},
      {"two points", {{0, 0}, {100, 0}}, 2},
      // Two at each end at most: the middle of a long straight line stays.
      {"long straight line", {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {600, 0}, {700, 0}}, 4},
      // Angles are compared without wrapping: heading east, just above and just below 0
      // differ by nearly 2 pi.
      {"across the zero angle", {{0, 0}, {100, 1}, {200, 0}, {300, 100}, {400, 300}}, 5},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    WiresLayer w;
    QList<cConnectivityVertex*> line = w.Line(c.points);
    // Both ends are noted before the call because SimplifyChain edits the list in place. They are
    // compared by pointer, so replacing an end with another vertex at the same spot would fail.
    cConnectivityVertex* first = line.front();
    cConnectivityVertex* last = line.back();
    // The tolerance is an angle in radians. With (200,1) as last point the turn at the middle is
    // about 0.01, below the limit, so the middle point goes. With (200,10) it is about 0.1 and the
    // point stays.
    SimplifyChain(line, 0.031415926535897934);
    EXPECT_EQ(line.size(), c.kept);
    EXPECT_EQ(line.front(), first);
    EXPECT_EQ(line.back(), last);
  }
}

namespace {

// Router edges over chains of connectivity edges in one layer; routes are entered as the
// final routing leaves them.
struct WiresGraph : public WiresLayer {
  // Clearance 8 plus width 10 gives the pitch of 18 between neighbouring centre lines. The offsets
  // of 9, 18, 27 and 36 and the setbacks of 54 and 72 in the tests below all derive from it.
  WiresGraph()
  {
    job.wireClearance = 8;
    job.wireWidth = 10;
  }
  // Looks the vertex up by its coordinates, so chains naming the same point meet there. The
  // contact flag is overwritten on each call, so the last chain through a point decides it, and
  // chains sharing a corner must agree on it.
  cConnectivityVertex* Vertex(int32_t x, int32_t y, bool contact = false)
  {
    cConnectivityVertex* v = FindOrAddVertex(layer->connectivity, x, y);
    v->isContact = contact ? 1 : 0;
    return v;
  }
  // Creates the router vertex on first use and remembers it in the connectivity vertex. Without
  // that, two edges ending at one point would get separate router vertices and no joint could form
  // between them.
  cRouterVertex* RouterVertex(cConnectivityVertex* v)
  {
    if (!v->routerVertex)
      v->routerVertex = job.routerGraph.AddRouterVertex(v, nullptr);
    return v->routerVertex;
  }
  // Only the first and last points become router vertices, and the contact flags apply to them
  // alone; points in between exist just in the chain. The chain must not be empty, because its
  // front and back are taken.
  cRouterEdge* Edge(const tWiresPoints& chain, bool contactStart = false, bool contactEnd = false)
  {
    std::vector<cConnectivityVertex*> vs;
    for (size_t i = 0; i < chain.size(); ++i)
      vs.push_back(Vertex(chain[i].first, chain[i].second, (i == 0 && contactStart) || (i + 1 == chain.size() && contactEnd)));
    cRouterEdge* edge = job.routerGraph.AddRouterEdge(RouterVertex(vs.front()), RouterVertex(vs.back()));
    for (size_t i = 0; i + 1 < vs.size(); ++i)
      edge->chain.push_back(AddConnectivityEdge(layer->connectivity, vs[i]->x, vs[i]->y, vs[i + 1]->x, vs[i + 1]->y,
                                                vs[i], vs[i + 1]));
    return edge;
  }
  cRouteVariant* Variant()
  {
    // The signal is held through a pointer so that its address stays the same when the vector
    // grows, as the variant is made from a reference to it.
    owned.push_back(std::make_unique<cRouterSignal>(nullptr));
    return NewVariant(*owned.back());
  }
  // The variant passes the edge: a work vertex at each end, listed in the edge's
  // references (VRef2 in the opposite order, as the work graphs keep it).
  std::pair<WorkVertex*, WorkVertex*> Pass(cRouterEdge* edge, cRouteVariant* v)
  {
    WorkVertex* a = AddWorkVertex(v->workGraph, edge->vertex1);
    WorkVertex* b = AddWorkVertex(v->workGraph, edge->vertex2);
    AddWorkEdge(v->workGraph, a, b, edge);
    // After passing x and then y, VRef1 reads x, y and VRef2 reads y, x. The route at position k
    // of VRef1 is therefore found at position k from the back of VRef2.
    edge->VRef1().push_back(cRouterVertexRef{v, a, 0, 0});
    edge->VRef2().push_front(cRouterVertexRef{v, b, 0, 0});
    return {a, b};
  }
  // Links two work vertices of one variant at a router vertex. The work edge carries no router
  // edge, which sets it apart from those made by Pass, and it is listed at the vertex so that the
  // vertex's wires can be found.
  void Joint(cRouterVertex* at, cRouteVariant* v, WorkVertex* a, WorkVertex* b)
  {
    at->workEdges.push_back(AddWorkEdge(v->workGraph, a, b, nullptr));
  }
  // To be called once all edges exist, since it orders only the edges that each vertex has at that
  // moment.
  void Finish()
  {
    for (cRouterVertex* v : job.routerGraph.Vertices())
      OrderRouterEdgesByAngle(v);
  }

  // Signals made here are kept out of job.routerSignals, so code that walks the job's signals does
  // not meet them.
  std::vector<std::unique_ptr<cRouterSignal>> owned;
};

} // namespace

TEST(VorWires, RoutesThroughAnEdgeLieSymmetricAboutItsChainAtPitchClearancePlusWidth)
{
  struct tCase {
    int routes;
    std::vector<int> offsets;
  };
  // Route k of n lies at (k - (n - 1) / 2) x 18. For n = 4 that is -27, -9, 9 and 27, so an even
  // number leaves the chain itself free. The route entered first gets the lowest offset, to the
  // right of travel.
  const tCase cases[] = {{1, {0}}, {2, {-9, 9}}, {3, {-18, 0, 18}}, {4, {-27, -9, 9, 27}}, {5, {-36, -18, 0, 18, 36}}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.routes);
    WiresGraph g;
    cRouterEdge* edge = g.Edge({{0, 0}, {1000, 0}}, true, true);
    std::vector<cRouteVariant*> variants;
    for (int i = 0; i < c.routes; ++i)
      g.Pass(edge, variants.emplace_back(g.Variant()));
    g.Finish();
    EdgeWires(g.job, *edge);
    ASSERT_EQ(edge->wirePaths.size(), size_t(c.routes));
    for (int k = 0; k < c.routes; ++k) {
      const int y = c.offsets[size_t(k)];
      EXPECT_EQ(WiresText(variants[size_t(k)]->outputSegments), QStringLiteral("(0,%1)-(1000,%1)").arg(y));
      // The two ends come from lists in opposite order. Pairing them by equal index would connect
      // the start of one route to the end of another, which shows up from two routes on.
      EXPECT_EQ(edge->wirePaths[size_t(k)]->start->variant, variants[size_t(k)]);
      EXPECT_EQ(edge->wirePaths[size_t(k)]->end->variant, variants[size_t(k)]) << "the k-th from the back of VRef2";
    }
  }
}

TEST(VorWires, TheWidestClassOfAnEdgeSetsItsPitch)
{
  cDesignRules rules;
  rules.msWidth = 10;
  // Only class 1 is widened, so a width of 30 can come from nowhere but the signal of that class.
  rules.GetNetClass(1)->SetWidth(30);
  WiresGraph g;
  g.job.designRules = &rules;
  cRouterEdge* edge = g.Edge({{0, 0}, {1000, 0}}, true, true);
  tSignal wide{};
  wide.netClass = 1;
  g.owned.push_back(std::make_unique<cRouterSignal>(&wide));
  cRouteVariant* a = NewVariant(*g.owned.back());
  cRouteVariant* b = g.Variant();
  EXPECT_EQ(EdgeWireWidth(g.job, *edge), 10) << "no route: the run's width";
  g.Pass(edge, a);
  g.Pass(edge, b);
  EXPECT_EQ(EdgeWireWidth(g.job, *edge), 30);
  // Both routes take the larger pitch: 8 + 30 = 38 between centres, hence 19 to either side of the
  // chain, even though only one of them is wide.
  EdgeWires(g.job, *edge);
  EXPECT_EQ(WiresText(a->outputSegments), QStringLiteral("(0,-19)-(1000,-19)"));
  EXPECT_EQ(WiresText(b->outputSegments), QStringLiteral("(0,19)-(1000,19)"));
}

TEST(VorWires, ASingleRouteFollowsItsChainAndNearlyStraightEndsBecomeOneSegment)
{
  WiresGraph g;
  // Every turn in this chain is far above the straightening tolerance, so all its points must
  // survive. The other chain turns by only about 0.01 radians and loses its middle point. A lone
  // route has offset 0 and so runs on the chain itself.
  cRouterEdge* bent = g.Edge({{0, 0}, {500, 0}, {500, 500}, {900, 700}}, true, true);
  cRouterEdge* straight = g.Edge({{2000, 0}, {2100, 0}, {2200, 1}}, true, true);
  cRouteVariant* v = g.Variant();
  g.Pass(bent, v);
  cRouteVariant* w = g.Variant();
  g.Pass(straight, w);
  g.Finish();
  PlaceWires(g.job);
  EXPECT_EQ(WiresText(v->outputSegments), QStringLiteral("(0,0)-(500,0) (500,0)-(500,500) (500,500)-(900,700)"));
  EXPECT_EQ(WiresText(w->outputSegments), QStringLiteral("(2000,0)-(2200,1)"));
}

TEST(VorWires, ACrowdedBranchVertexSetsTheWiresBackAndJoinsEachRouteOnce)
{
  WiresGraph g;
  // Two routes come from a contact, turn at (1000, 0) and go on to another contact.
  cRouterEdge* in = g.Edge({{0, 0}, {1000, 0}}, true, false);
  cRouterEdge* out = g.Edge({{1000, 0}, {1000, 1000}}, false, true);
  cRouterVertex* corner = in->vertex2;
  cRouteVariant* x = g.Variant();
  cRouteVariant* y = g.Variant();
  const auto xIn = g.Pass(in, x);
  const auto yIn = g.Pass(in, y);
  const auto xOut = g.Pass(out, x);
  const auto yOut = g.Pass(out, y);
  // Pass returns the work vertex at vertex1 first and the one at vertex2 second. The corner ends
  // the first edge and starts the second, so the pair to join is second of the one and first of
  // the other.
  g.Joint(corner, x, xIn.second, xOut.first);
  g.Joint(corner, y, yIn.second, yOut.first);
  // A third work edge whose ends pass no edge here adds nothing itself but crowds the vertex.
  g.Joint(corner, x, AddWorkVertex(x->workGraph, corner), AddWorkVertex(x->workGraph, corner));
  g.Finish();
  EXPECT_FALSE(SingleVariantAtVertex(*corner));
  // The wires of the edges are placed before those of the vertices, because a joint runs between
  // end points that the edges have set. That is why the joint comes last in each route's text.
  PlaceWires(g.job);
  // Pitch 18, set back 18 x (3 + 1) = 72 at the corner; none at the contacts.
  EXPECT_EQ(WiresText(x->outputSegments),
            QStringLiteral("(0,-9)-(928,-9) (1009,72)-(1009,1000) (928,-9)-(1009,72)"));
  EXPECT_EQ(WiresText(y->outputSegments), QStringLiteral("(0,9)-(928,9) (991,72)-(991,1000) (928,9)-(991,72)"));
}

TEST(VorWires, VerticesOfOneVariantOrAnotherLayerAddNoJointAndBrokenChainsNoWires)
{
  WiresGraph g;
  cRouterEdge* in = g.Edge({{0, 0}, {1000, 0}}, true, false);
  cRouterEdge* out = g.Edge({{1000, 0}, {1000, 1000}}, false, true);
  cRouterVertex* corner = in->vertex2;
  cRouteVariant* x = g.Variant();
  const auto a = g.Pass(in, x);
  const auto b = g.Pass(out, x);
  g.Joint(corner, x, a.second, b.first);
  g.Finish();
  // Both edges belong to the same variant here, so no other route competes for space at the corner
  // and the wires may run right up to it.
  EXPECT_TRUE(SingleVariantAtVertex(*corner));
  PlaceWires(g.job);
  EXPECT_EQ(WiresText(x->outputSegments), QStringLiteral("(0,0)-(1000,0) (1000,0)-(1000,1000)"))
      << "one work edge at the corner: no joint, no setback";

  // Two joints of one variant: joined, still without setback.
  x->outputSegments.clear();
  g.Joint(corner, x, b.first, a.second);
  // Called on its own, this relies on the end points that PlaceWires stored above. Both lie on the
  // corner, so each of the two joints comes out as a segment of length zero.
  VertexWires(g.job, g.layer, *corner);
  EXPECT_EQ(WiresText(x->outputSegments), QStringLiteral("(1000,0)-(1000,0) (1000,0)-(1000,0)"));
  x->outputSegments.clear();
  cRouterLayer other(&g.job, 1);
  VertexWires(g.job, &other, *corner);
  EXPECT_TRUE(x->outputSegments.isEmpty()) << "the vertex lies on another layer";

  // A chain that branches is no simple path: no wires, and the joint at its end is not
  // drawn to a point the edge never placed.
  WiresGraph h;
  cRouterEdge* branched = h.Edge({{0, 0}, {500, 0}, {1000, 0}}, true, false);
  cConnectivityVertex* middle = FindOrAddVertex(h.layer->connectivity, 500, 0);
  cConnectivityVertex* spur = h.Vertex(500, 300);
  // The spur gives the middle vertex a third chain edge, so the way from one end to the other is
  // no longer unique there.
  branched->chain.push_back(AddConnectivityEdge(h.layer->connectivity, 500, 0, 500, 300, middle, spur));
  cRouterEdge* next = h.Edge({{1000, 0}, {1000, 1000}}, false, true);
  QList<cConnectivityVertex*> points;
  EXPECT_FALSE(ChainPoints(*branched, points));
  cRouteVariant* p = h.Variant();
  cRouteVariant* q = h.Variant();
  const auto p1 = h.Pass(branched, p);
  const auto q1 = h.Pass(branched, q);
  const auto p2 = h.Pass(next, p);
  const auto q2 = h.Pass(next, q);
  h.Joint(next->vertex1, p, p1.second, p2.first);
  h.Joint(next->vertex1, q, q1.second, q2.first);
  h.Finish();
  // Two work edges meet at the shared vertex, so the setback is 18 x (2 + 1) = 54. Only the second
  // edge yields wires, at 9 to either side of x = 1000.
  PlaceWires(h.job);
  EXPECT_EQ(WiresText(p->outputSegments), QStringLiteral("(1009,54)-(1009,1000)"));
  EXPECT_EQ(WiresText(q->outputSegments), QStringLiteral("(991,54)-(991,1000)"));
  EXPECT_TRUE(branched->wirePaths.empty());
}

TEST(VorWires, ChainPointsWalkFromVertexOneToVertexTwoInAnyStoredOrder)
{
  WiresGraph g;
  cRouterEdge* edge = g.Edge({{0, 0}, {100, 0}, {200, 0}, {300, 50}}, true, true);
  // Reversing the stored edges leaves vertex1 and vertex2 as they were, so the walk has to find
  // its way by shared vertices instead of by position in the chain.
  std::reverse(edge->chain.begin(), edge->chain.end());
  QList<cConnectivityVertex*> points;
  ASSERT_TRUE(ChainPoints(*edge, points));
  QStringList at;
  for (const cConnectivityVertex* v : points)
    at << QStringLiteral("%1,%2").arg(v->x).arg(v->y);
  EXPECT_EQ(at.join(QLatin1Char(' ')), QStringLiteral("0,0 100,0 200,0 300,50"));

  // A loop back onto its start never reaches vertex2; terminal ends have no vertex.
  WiresGraph h;
  // The last point finds the vertex already made for the first, so this edge has the same router
  // vertex at both ends.
  cRouterEdge* loop = h.Edge({{0, 0}, {100, 0}, {100, 100}, {0, 0}}, true, true);
  EXPECT_FALSE(ChainPoints(*loop, points));
  cRouterVertex* terminal = h.job.routerGraph.AddRouterVertex(nullptr, nullptr);
  cRouterEdge* toTerminal = h.job.routerGraph.AddRouterEdge(terminal, loop->vertex1);
  EXPECT_FALSE(ChainPoints(*toTerminal, points));
  // The list was filled with four points by the successful walk above, so a failing call has to
  // empty it and may not leave old points behind.
  EXPECT_TRUE(points.isEmpty());
}

// ---------------------------------------------------------------------------------
// Output

namespace {

// A job with a layout, for tests that start from finished segments and need no router graph.
struct WiresOutput : public WiresLayer {
  WiresOutput()
  {
    job.wireWidth = 10;
    job.layout = NewLayout(job);
  }
  // Each part holds a single pad, placed 1000 apart along the x axis, so the parts are unconnected
  // until a route joins them. With parts = 0 the signal has no segment at all.
  tSignal* Signal(int netClass, int parts)
  {
    tSignal* s = NewSignal(job, *job.layout, 1, netClass, false);
    for (int i = 0; i < parts; ++i) {
      tSegment* part = NewSegment(job, s->segments);
      uint16_t rotation = 0;
      AddPad(job, *part, 1000 * i, 0, 100, 100, 100, 50, 0, 0, rotation, 0);
    }
    return s;
  }
  // Unlike the graph fixture, this enters the signal in the job's own list, which is where writing
  // and withdrawing look for routes.
  cRouteVariant* Routed(tSignal* s)
  {
    job.routerSignals.append(new cRouterSignal(s));
    return NewVariant(*job.routerSignals.back());
  }
};

// Counts the linked list of a signal's parts; a signal without any gives 0.
int WiresPartCount(const tSignal* s)
{
  int n = 0;
  for (const tSegment* g = s->segments; g; g = g->next)
    ++n;
  return n;
}

} // namespace

TEST(VorOutput, ARoutedSignalEndsAsOneNewPartHoldingEverything)
{
  cDesignRules rules;
  rules.msWidth = 10;
  rules.GetNetClass(1)->SetWidth(25);
  WiresOutput o;
  o.job.designRules = &rules;
  tSignal* routed = o.Signal(0, 3);
  tSignal* open = o.Signal(0, 2);
  tSignal* wide = o.Signal(1, 2);
  tSignal* empty = o.Signal(0, 2);
  cRouteVariant* v = o.Routed(routed);
  AddOutputSegment(*v, 0, 0, 1000, 0, o.layer);
  AddOutputSegment(*v, 1000, 0, 2000, 0, o.layer);
  // This signal is listed in the job but gets no variant, which stands for a connection the router
  // could not complete.
  o.job.routerSignals.append(new cRouterSignal(open));
  AddOutputSegment(*o.Routed(wide), 0, 0, 1000, 0, o.layer);
  o.Routed(empty);
  // Remembered before writing, so that a part replaced by an equal copy would also be noticed.
  const tSegment* openFirst = open->segments;

  WriteRoutes(o.job);
  ASSERT_EQ(WiresPartCount(routed), 1);
  const tSegment* part = routed->segments;
  EXPECT_TRUE(part->flags & kSegNewPath);
  int pads = 0, wires = 0;
  for (const tPad* p = part->pads; p; p = p->next)
    ++pads;
  for (const tWire* w = part->wires; w; w = w->next) {
    ++wires;
    EXPECT_EQ(w->width, 10);
    EXPECT_TRUE(w->flags & kObjNew) << "written back to the board as new copper";
  }
  EXPECT_EQ(pads, 3);
  EXPECT_EQ(wires, 2);
  // The pads sit at 0, 1000 and 2000 and are 100 wide, so the joined part must reach from -50 to
  // 2050. Bounds taken from one pad or from the wire centre lines alone would fall short.
  EXPECT_LE(part->left, -50);
  EXPECT_GE(part->right, 2050);

  EXPECT_EQ(WiresPartCount(open), 2) << "no variant: unchanged";
  EXPECT_EQ(open->segments, openFirst);
  ASSERT_EQ(WiresPartCount(wide), 1);
  ASSERT_NE(wide->segments->wires, nullptr);
  EXPECT_EQ(wide->segments->wires->width, 25) << "never below its own class's minimum width";
  EXPECT_EQ(WiresPartCount(empty), 1) << "a route without segments still joins the parts";
}

TEST(VorOutput, ReleasingTheRunTwiceLeavesEmptyListsAndTheBoardRoutedTestCountsParts)
{
  WiresGraph g;
  cRouterEdge* edge = g.Edge({{0, 0}, {1000, 0}}, true, true);
  // The signal goes into the job instead of the fixture's own list, so that the release has a
  // route to remove.
  g.job.routerSignals.append(new cRouterSignal(nullptr));
  g.Pass(edge, NewVariant(*g.job.routerSignals.back()));
  g.Finish();
  PlaceWires(g.job);
  ASSERT_FALSE(edge->wirePaths.empty());
  // From here on the job no longer lists the edge or the layer, so the checks below go through the
  // job and do not use the earlier pointers.
  ReleaseRunData(g.job);
  EXPECT_TRUE(g.job.routerGraph.Edges().empty());
  EXPECT_TRUE(g.job.routerGraph.Vertices().empty());
  EXPECT_TRUE(g.job.routerSignals.isEmpty());
  EXPECT_TRUE(g.job.layers.isEmpty());
  ReleaseRunData(g.job);
  EXPECT_TRUE(g.job.layers.isEmpty());

  WiresOutput o;
  // A board without signals counts as routed. So does a signal with no part or one part, since
  // there is nothing left to connect; a single signal with two parts makes the result false.
  EXPECT_TRUE(IsBoardRouted(nullptr));
  o.Signal(0, 0);
  o.Signal(0, 1);
  EXPECT_TRUE(IsBoardRouted(o.job.layout->signalList));
  o.Signal(0, 2);
  EXPECT_FALSE(IsBoardRouted(o.job.layout->signalList));
}

TEST(VorOutput, RoutesCuttingTooCloseToOnesKeptBeforeAreWithdrawn)
{
  WiresOutput o;
  o.job.wireClearance = 8;
  cRouterLayer* bottom = new cRouterLayer(&o.job, 1);
  o.job.layers.append(bottom);
  struct tCase {
    const char* name;
    int32_t y;
    // A null layer stands for the fixture's first layer, the one the first route runs on.
    cRouterLayer* layer;
    bool kept;
  };
  // The first route runs along y = 0 with width 10: another needs 10 + 8 between centres.
  const tCase cases[] = {
      {"crossing", -50, nullptr, false},
      {"one unit too close", 17, nullptr, false},
      {"at the pitch plus the outline margin", 20, nullptr, true},
      {"on the other layer", 0, bottom, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the routes of the previous case; otherwise they would join the order below and could
    // push out the new ones.
    for (cRouterSignal* s : o.job.routerSignals)
      delete s;
    o.job.routerSignals.clear();
    cRouteVariant* first = o.Routed(o.Signal(0, 2));
    AddOutputSegment(*first, 0, 0, 1000, 0, o.layer);
    AddOutputSegment(*first, 1000, 0, 1000, 5, o.layer);
    cRouteVariant* second = o.Routed(o.Signal(0, 2));
    cRouterLayer* layer = c.layer ? c.layer : o.layer;
    // A negative y selects a vertical wire from (500,-50) to (500,50), which cuts the first route
    // at a right angle. Other values give a wire parallel to it at that distance.
    if (c.y < 0)
      AddOutputSegment(*second, 500, c.y, 500, -c.y, layer);
    else
      AddOutputSegment(*second, 0, c.y, 900, c.y, layer);
    // A segment of length zero, as a joint between coinciding points produces. It must neither
    // break the distance check nor cause a withdrawal by itself.
    AddOutputSegment(*second, 900, c.y, 900, c.y, layer);
    // The order is the priority: a route is checked against those kept before it, so the later of
    // two that conflict gives way. Withdrawing removes the variant and leaves the signal in the
    // list.
    const std::vector<cRouterSignal*> order(o.job.routerSignals.begin(), o.job.routerSignals.end());
    EXPECT_EQ(WithdrawCrowdedRoutes(o.job, order), c.kept ? 0 : 1);
    EXPECT_EQ(order[0]->variants.size(), 1) << "the route kept first stays";
    EXPECT_EQ(order[1]->variants.size(), c.kept ? 1 : 0);
  }
}

TEST(VorOutput, TheWithdrawalLooksAsFarAsTheWidestClearanceBetweenTwoClasses)
{
  cDesignRules rules;
  rules.msWidth = 10;
  WiresOutput o;
  o.job.designRules = &rules;
  // Class 0 keeps 8 to itself, but classes 0 and 1 keep 300 to each other.
  rules.mdWireWire = 0;
  rules.GetNetClass(0)->SetClearance(0, 8);
  rules.GetNetClass(1)->SetClearance(1, 8);
  rules.GetNetClass(1)->SetClearance(0, 300);
  // The clearance is read back from the rules, so the distance used below follows whatever they
  // return for this pair.
  const int apart = int(rules.GetNetClassClearance(rules.mdWireWire, 0, 1));
  ASSERT_GT(apart, 100) << "the rules give the pair its own clearance";
  cRouteVariant* first = o.Routed(o.Signal(0, 2));
  AddOutputSegment(*first, 0, 0, 1000, 0, o.layer);
  cRouteVariant* second = o.Routed(o.Signal(1, 2));
  // At 50 less than the pair's clearance the routes conflict, yet they lie more than 50 apart. A
  // search reaching only as far as a class's own clearance of 8 plus the width of 10 would not
  // find the first route and would keep both.
  AddOutputSegment(*second, 0, apart - 50, 1000, apart - 50, o.layer);
  const std::vector<cRouterSignal*> order(o.job.routerSignals.begin(), o.job.routerSignals.end());
  EXPECT_EQ(WithdrawCrowdedRoutes(o.job, order), 1);
  EXPECT_TRUE(order[1]->variants.isEmpty());
}
