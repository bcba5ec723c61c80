// The walkaround of the obstruction layer on small boards: the way over a foreign via,
// the four units of slack, an end inside a pad or beyond the board edge, the limit on
// added points, the loop-back, and what the layout leaves alone.
#include "obstruction_board.h"

#include "commands/undo.h"
#include "model/o_signal.h"
#include "routing/obstrlayer.h"
#include "routing/obstrlayout.h"
#include "routing/routepath.h"
#include "routing/routesegments.h"
#include "routing/violationdetector.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

namespace ObstrWalkTest {

using namespace ObstructionBoard;
using RouteBoard::At;
using RouteBoard::tFreshPolygonMap;
using RouteBoard::tRouteBoard;

using Walkarounds = tFreshPolygonMap;

constexpr int32_t RouteWidth = Mm(0.2);

// The octagon the walk follows around a round object: R the distance of its faces from
// the centre, T half a face, both rounded up to even units.
void OctagonRadii(int32_t diameter, int32_t distance, int32_t& R, int32_t& T)
{
  const auto even = [](double value) {
    const int32_t up = int32_t(std::ceil(value));
    return up % 2 ? up + 1 : up;
  };
  R = even(diameter / 2.0 + distance);
  T = even(R * std::tan(M_PI / 8));
}

QString Points(const tWireList& wires)
{
  QStringList points;
  for (const oWire* wire : wires)
    points << QStringLiteral("(%1,%2)-(%3,%4)").arg(wire->x1).arg(wire->y1).arg(wire->x2).arg(wire->y2);
  return points.join(QLatin1Char(' '));
}

QString Chain(const std::vector<tPoint>& points)
{
  QStringList parts;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    parts << QStringLiteral("(%1,%2)-(%3,%4)").arg(points[i].x).arg(points[i].y).arg(points[i + 1].x).arg(points[i + 1].y);
  return parts.join(QLatin1Char(' '));
}

// The signal S starts at the pad of A and has one proposed wire from there; the layer
// is built for S on the top layer.
struct tWalk {
  tObstructionBoard board;
  cObstructionLayer layer;
  tWireList toRemove, toAdd;

  tWalk(const QString& elements, const QString& signalText, const QString& plain = QString())
      : board(Text(Element("A", "PAD", 10, 15) + elements, Signal("S", Ref("A") + WireW(10, 15, 30, 15, 0.2)) + signalText,
                   plain)),
        layer(board.Signal("S"), 1, RouteWidth)
  {
  }
  ~tWalk()
  {
    for (oWire* wire : toAdd)
      delete wire;
  }
  oWire* Proposed() { return board.Wires("S").front(); }
  // Puts the proposed wire's second end at the point first.
  bool Run(tPoint end)
  {
    Proposed()->x2 = end.x;
    Proposed()->y2 = end.y;
    return layer.WalkAround({Proposed()}, toRemove, toAdd);
  }
};

// The first signal of the board, null for none.
oSignal* FirstSignal(oBoard* board)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* item = it.Current(); it.Next())
    if (oSignal* signal = item->ToSignal())
      return signal;
  return nullptr;
}

// The entries the walk looks at for each segment against the index's own query for the
// segment, in order, on a seeded board: segments at random, and segments along, through
// and just beside the corners and sides of the indexed envelopes, where the box that
// leads the search and the segment test meet.
TEST_F(Walkarounds, TheEntriesOnASegmentAreThoseOfTheIndexsSegmentQuery)
{
  tRouteBoard board(MakeSeededBoardText(3, 120, 2).toUtf8());
  ASSERT_TRUE(board.board());
  oSignal* signal = FirstSignal(board.board());
  ASSERT_TRUE(signal);
  cObstructionLayer layer(signal, 1, RouteWidth);
  ASSERT_TRUE(layer.Build());
  std::vector<tDoubleBox> boxes;
  for (const PolyEntry& entry : layer.GetIndex())
    boxes.push_back(entry.first);
  ASSERT_GT(boxes.size(), 100u);
  const cBox extent = board.board()->GetExtent();
  std::mt19937 random(186);
  std::uniform_real_distribution<double> x(extent.left, extent.right), y(extent.bottom, extent.top), unit(-1.5, 1.5);
  const auto corner = [&](const tDoubleBox& box, int k) {
    return tDoublePoint(k & 1 ? box.max_corner().x() : box.min_corner().x(),
                        k & 2 ? box.max_corner().y() : box.min_corner().y());
  };
  int met = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const tDoubleBox& box = boxes[random() % boxes.size()];
    const tDoublePoint c = corner(box, int(random() % 4));
    tDoublePoint a, b;
    switch (trial % 6) {
    case 0: // anywhere
      a = tDoublePoint(x(random), y(random));
      b = tDoublePoint(x(random), y(random));
      break;
    case 1: // from a corner of one envelope to one of another
      a = c;
      b = corner(boxes[random() % boxes.size()], int(random() % 4));
      break;
    case 2: // along a side, a little inside or outside it
      a = tDoublePoint(c.x() + unit(random), y(random));
      b = tDoublePoint(a.x(), y(random));
      break;
    case 3:
      a = tDoublePoint(x(random), c.y() + unit(random));
      b = tDoublePoint(x(random), a.y());
      break;
    case 4: // diagonally past a corner, about a unit off
      a = tDoublePoint(c.x() - 2000 + unit(random), c.y() - 2000);
      b = tDoublePoint(c.x() + 2000, c.y() + 2000 + unit(random));
      break;
    default: // ending on the corner, or a point
      a = tDoublePoint(c.x() + unit(random) * 3000, c.y() + unit(random) * 3000);
      b = trial % 12 == 5 ? c : a;
      break;
    }
    std::vector<PolyEntry> expected, found;
    layer.GetIndex().query(boost::geometry::index::intersects(boost::geometry::model::segment<tDoublePoint>(a, b)),
                           std::back_inserter(expected));
    layer.FindEntriesOnSegment(a, b, found);
    ASSERT_EQ(found.size(), expected.size()) << "trial " << trial;
    for (size_t k = 0; k < found.size(); ++k)
      ASSERT_EQ(found[k].second, expected[k].second) << "trial " << trial << " entry " << k;
    met += !found.empty();
  }
  EXPECT_GT(met, 1000) << "enough segments meet envelopes";
}

// A layer that keeps the outlines of its obstructions and its answers about segments
// from walk to walk against one that makes them afresh at every call, on a seeded
// board: walks from and to points at random, walks twice over the same way, and, after
// wires of other signals in the layer moved where they lie, walks across the moved
// wires, whose outlines must follow them.
TEST_F(Walkarounds, KeptOutlinesAndSegmentAnswersWalkAsOutlinesMadeAfresh)
{
  tRouteBoard board(MakeSeededBoardText(5, 160, 3).toUtf8());
  ASSERT_TRUE(board.board());
  oSignal* signal = FirstSignal(board.board());
  ASSERT_TRUE(signal);
  cObstructionLayer kept(signal, 1, RouteWidth), fresh(signal, 1, RouteWidth);
  ASSERT_TRUE(kept.Build());
  ASSERT_TRUE(fresh.Build());
  fresh.SetKeepOutlines(false);
  std::vector<oWire*> foreignWires;
  for (const tObstructionPolygonPtr& polygon : kept.GetPolygons())
    if (oWire* wire = polygon->object ? polygon->object->ToWire() : nullptr; wire && wire->Signal() && wire->curve == 0)
      foreignWires.push_back(wire);
  ASSERT_GT(foreignWires.size(), 20u);
  const cBox extent = board.board()->GetExtent();
  std::mt19937 random(1866);
  std::uniform_int_distribution<int32_t> x(extent.left, extent.right), y(extent.bottom, extent.top);
  const auto walk = [&](cObstructionLayer& layer, tPoint from, tPoint to, QString& text) {
    tBendState bend = InitBendState();
    const std::vector<oWire*> wires = MakeRouteSegments(bend, from, to, 1, RouteWidth, 1, 0, nullptr);
    tWireList toRemove, toAdd;
    const bool found = !wires.empty() && layer.WalkAround(tWireList(wires.begin(), wires.end()), toRemove, toAdd);
    text = QStringLiteral("%1 %2 removed, %3").arg(found).arg(toRemove.size()).arg(Points(toAdd));
    for (oWire* wire : toAdd)
      delete wire;
    for (oWire* wire : wires)
      delete wire;
    return found && !toAdd.empty();
  };
  int bent = 0, bentAcrossMoved = 0;
  for (int trial = 0; trial < 600; ++trial) {
    SCOPED_TRACE(trial);
    tPoint from(x(random), y(random)), to(x(random), y(random));
    if (trial >= 300) {
      // Every 50 walks some foreign wires move a little where they lie, and the walks
      // go across one of them.
      if (trial % 50 == 0)
        for (int k = 0; k < 6; ++k) {
          oWire* wire = foreignWires[random() % foreignWires.size()];
          wire->x1 += Mm(0.3);
          wire->y2 -= Mm(0.2);
        }
      const oWire* across = foreignWires[random() % foreignWires.size()];
      const tPoint middle((across->x1 + across->x2) / 2, (across->y1 + across->y2) / 2);
      from = tPoint(middle.x - Mm(1.5), middle.y - Mm(1.1));
      to = tPoint(middle.x + Mm(1.4), middle.y + Mm(1.3));
    }
    QString a, b, again;
    const bool bends = walk(kept, from, to, a);
    walk(fresh, from, to, b);
    ASSERT_EQ(a.toStdString(), b.toStdString());
    walk(kept, from, to, again);
    ASSERT_EQ(again.toStdString(), b.toStdString()) << "the same walk again";
    bent += bends;
    bentAcrossMoved += bends && trial >= 300;
  }
  EXPECT_GT(bent, 150) << "enough walks go around obstructions";
  EXPECT_GT(bentAcrossMoved, 100) << "enough walks go around the moved wires";
}

// The walks of one walkaround search the same segments again after every detour and in
// both directions, and the next move proposes the same ones again: on a seeded board the
// same walkaround a second time asks the index for no segment and bends the same way.
TEST_F(Walkarounds, ASegmentIsLookedUpInTheIndexOnceWhileTheLayerLives)
{
  tRouteBoard board(MakeSeededBoardText(5, 160, 3).toUtf8());
  ASSERT_TRUE(board.board());
  oSignal* signal = FirstSignal(board.board());
  ASSERT_TRUE(signal);
  cObstructionLayer layer(signal, 1, RouteWidth);
  ASSERT_TRUE(layer.Build());
  const cBox extent = board.board()->GetExtent();
  std::mt19937 random(4242);
  std::uniform_int_distribution<int32_t> x(extent.left, extent.right), y(extent.bottom, extent.top);
  int bent = 0;
  for (int trial = 0; trial < 200 && bent < 20; ++trial) {
    SCOPED_TRACE(trial);
    tBendState bend = InitBendState();
    const std::vector<oWire*> wires =
        MakeRouteSegments(bend, tPoint(x(random), y(random)), tPoint(x(random), y(random)), 1, RouteWidth, 1, 0, nullptr);
    const tWireList chain(wires.begin(), wires.end());
    tWireList toRemove, toAdd, againRemove, againAdd;
    const uint64_t before = layer.GetSegmentQueries();
    const bool found = !wires.empty() && layer.WalkAround(chain, toRemove, toAdd);
    const uint64_t first = layer.GetSegmentQueries() - before;
    if (found && toAdd.size() > 2) {
      ++bent;
      EXPECT_GT(first, 0u);
      ASSERT_TRUE(layer.WalkAround(chain, againRemove, againAdd));
      EXPECT_EQ(layer.GetSegmentQueries() - before, first) << "the same walkaround again";
      EXPECT_EQ(Points(againAdd).toStdString(), Points(toAdd).toStdString());
    }
    for (tWireList* list : {&toAdd, &againAdd})
      for (oWire* wire : *list)
        delete wire;
    for (oWire* wire : wires)
      delete wire;
  }
  EXPECT_GE(bent, 20) << "enough walkarounds bend";
}

// A walkaround proposed again is answered by the first one while the outlines its walk
// read keep their shapes; once the foreign wire it went around has moved, on its own
// or with others, it walks again and bends as a layer that makes every outline afresh.
TEST_F(Walkarounds, AWalkaroundProposedAgainIsWalkedAgainOnceAnObstructionItWentAroundMoved)
{
  struct tRow {
    const char* what;
    double dy1, dy2;
    // A wire of another signal that the walk does not meet moves as well.
    bool otherMoves;
    // Another walk meets the moved wire first and so makes its outline again.
    bool otherWalkFirst;
  } rows[] = {{"up a millimetre", 1, 1, false, false},     {"one end up", 0, 1.5, false, false},
              {"both, the one met up", 0.8, 0.8, true, false}, {"away", 6, 6, false, false},
              {"only the other", 0, 0, true, false},         {"up, another walk first", 1, 1, false, true}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    tWalk walk(QString(), Signal("T", WireW(20, 14, 20, 16, 0.2)) + Signal("U", WireW(20, 25, 24, 25, 0.2)));
    oWire* met = walk.board.Wires("T").front();
    oWire* other = walk.board.Wires("U").front();
    ASSERT_TRUE(walk.Run(At(30, 15)));
    const std::string first = Points(walk.toAdd).toStdString();
    ASSERT_GT(walk.toAdd.size(), 2u) << "the walk goes around the wire of T";
    const auto again = [&walk]() {
      for (oWire* wire : walk.toAdd)
        delete wire;
      walk.toAdd.clear();
      const bool found = walk.layer.WalkAround({walk.Proposed()}, walk.toRemove, walk.toAdd);
      return found ? Points(walk.toAdd).toStdString() : std::string("no way");
    };
    const uint64_t repeated = walk.layer.GetRepeatedWalks();
    EXPECT_EQ(again(), first);
    EXPECT_EQ(walk.layer.GetRepeatedWalks(), repeated + 1) << "answered by the first walk";
    // Built before the move, as the kept layer was.
    cObstructionLayer fresh(walk.board.Signal("S"), 1, RouteWidth);
    ASSERT_TRUE(fresh.Build());
    fresh.SetKeepOutlines(false);
    met->y1 += Mm(row.dy1);
    met->y2 += Mm(row.dy2);
    if (row.otherMoves)
      other->x2 -= Mm(1);
    tWireList freshRemove, freshAdd;
    const bool freshFound = fresh.WalkAround({walk.Proposed()}, freshRemove, freshAdd);
    const std::string expected = freshFound ? Points(freshAdd).toStdString() : std::string("no way");
    for (oWire* wire : freshAdd)
      delete wire;
    if (row.otherWalkFirst) {
      tBendState bend = InitBendState();
      const std::vector<oWire*> beside = MakeRouteSegments(bend, At(10, 15), At(30, 15.2), 1, RouteWidth, 1, 0, nullptr);
      tWireList besideRemove, besideAdd;
      walk.layer.WalkAround(tWireList(beside.begin(), beside.end()), besideRemove, besideAdd);
      EXPECT_GT(besideAdd.size(), 2u) << "the other walk goes around the moved wire";
      for (oWire* wire : besideAdd)
        delete wire;
      for (oWire* wire : beside)
        delete wire;
    }
    const bool metMoved = row.dy1 != 0 || row.dy2 != 0;
    if (metMoved) {
      EXPECT_NE(expected, first) << "the moved wire bends the way otherwise";
    }
    const uint64_t before = walk.layer.GetRepeatedWalks();
    EXPECT_EQ(again(), expected);
    EXPECT_EQ(walk.layer.GetRepeatedWalks(), before + (metMoved ? 0 : 1))
        << "a wire the walk did not meet leaves the answer standing";
    // The way found after the move is kept in its turn.
    EXPECT_EQ(again(), expected);
  }
}

TEST_F(Walkarounds, AStraightWireGoesOverTheTopOfAForeignVia)
{
  const tPoint centre = At(20, 15);
  tWalk walk(QString(), Signal("T", ViaAt(centre, 1.0)));
  const oVia* via = walk.board.Children<oVia>("T", &oAny::ToVia).front();
  ASSERT_EQ(via->GetDiameter(1), Mm(1.0));
  int32_t R = 0, T = 0;
  OctagonRadii(Mm(1.0), RouteWidth / 2 + Mm(0.2), R, T);
  ASSERT_TRUE(walk.Run(At(30, 15)));
  ASSERT_EQ(walk.toRemove, tWireList({walk.Proposed()}));
  const int32_t x = centre.x, y = centre.y;
  // Both ways are equally long: the tie goes clockwise, which is over the top.
  EXPECT_EQ(Points(walk.toAdd).toStdString(),
            Chain({At(10, 15), {x - R, y}, {x - R, y + T}, {x - T, y + R}, {x + T, y + R}, {x + R, y + T}, {x + R, y},
                   At(30, 15)})
                .toStdString());
  for (const oWire* wire : walk.toAdd) {
    EXPECT_EQ(wire->width, RouteWidth);
    EXPECT_EQ(wire->layer, 1);
    EXPECT_EQ(wire->curve, 0);
  }
}

TEST_F(Walkarounds, AWireThatEntersTheOutlineByLessThanFourUnitsIsNotBent)
{
  int32_t R = 0, T = 0;
  OctagonRadii(Mm(1.0), RouteWidth / 2 + Mm(0.2), R, T);
  struct tRow {
    int32_t depth;
    bool bent;
  } rows[] = {{-2, false}, {2, false}, {4, false}, {6, true}, {40, true}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.depth);
    // The via's lower face lies the depth above the wire.
    const tPoint centre(At(20, 15).x, At(20, 15).y + R - row.depth);
    tWalk walk(QString(), Signal("T", ViaAt(centre, 1.0)));
    ASSERT_TRUE(walk.Run(At(30, 15)));
    EXPECT_EQ(walk.toRemove.empty(), !row.bent);
    EXPECT_EQ(walk.toAdd.empty(), !row.bent);
    if (row.bent) {
      // The way down goes under the via, 4 units below the lower face less the depth.
      int32_t lowest = INT32_MAX;
      for (const oWire* wire : walk.toAdd)
        lowest = std::min({lowest, wire->y1, wire->y2});
      EXPECT_EQ(lowest, centre.y - R);
    }
  }
}

TEST_F(Walkarounds, AnEndInsideAForeignPadEndsOnTheNearestPointOfItsGrownOutline)
{
  tWalk walk(Element("F", "PAD", 20, 15), Signal("T", Ref("F")));
  int32_t R = 0, T = 0;
  OctagonRadii(Mm(1.6), RouteWidth / 2 + Mm(0.2), R, T);
  // Just above the pad's centre: the upper face is nearest.
  ASSERT_TRUE(walk.Run(At(20, 15.3)));
  ASSERT_FALSE(walk.toAdd.empty());
  const oWire* last = walk.toAdd.back();
  EXPECT_EQ(last->OtherEnd(), tPoint(At(20, 15).x, At(20, 15).y + R));
  EXPECT_EQ(walk.toAdd.front()->OneEnd(), At(10, 15));
  // On the way there the wire keeps outside the pad's outline as well.
  for (const oWire* wire : walk.toAdd)
    for (const tPoint& end : {wire->OneEnd(), wire->OtherEnd()})
      EXPECT_TRUE(walk.layer.IsPointFree(end)) << end.x << "," << end.y;
}

// An end on the way in, where the outline's nearest point lies back on the wire that
// led there: the wire stops short at that point instead of running in and out again.
TEST_F(Walkarounds, AnEndInsideAForeignPadOnTheWayInStopsShortOnTheWay)
{
  int32_t R = 0, T = 0;
  OctagonRadii(Mm(1.6), RouteWidth / 2 + Mm(0.2), R, T);
  struct tCase {
    const char* what;
    double x;
  };
  const tCase cases[] = {{"at the centre", 20}, {"short of the centre", 19.6}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tWalk walk(Element("F", "PAD", 20, 15), Signal("T", Ref("F")));
    ASSERT_TRUE(walk.Run(At(c.x, 15)));
    ASSERT_EQ(walk.toRemove.size(), 1u) << "the wire into the pad stays";
    ASSERT_EQ(walk.toAdd.size(), 1u) << Points(walk.toAdd).toStdString();
    EXPECT_EQ(walk.toAdd.front()->OneEnd(), At(10, 15));
    EXPECT_EQ(walk.toAdd.front()->OtherEnd(), tPoint(At(20, 15).x - R, At(20, 15).y));
    EXPECT_TRUE(walk.layer.IsPointFree(walk.toAdd.front()->OtherEnd()));
  }
}

TEST_F(Walkarounds, APathToACursorBeyondTheBoardIsCutAtTheOutline)
{
  const QString outline = WireW(0, 0, 40, 0, 0, 20) + WireW(40, 0, 40, 30, 0, 20) + WireW(40, 30, 0, 30, 0, 20) +
                          WireW(0, 30, 0, 0, 0, 20);
  tWalk walk(QString(), QString(), outline);
  ASSERT_TRUE(walk.Run(At(45, 15)));
  ASSERT_EQ(walk.toAdd.size(), 1u);
  // The outline's band reaches half the route width and the copper-to-dimension rule
  // into the board.
  EXPECT_EQ(walk.toAdd.front()->OneEnd(), At(10, 15));
  EXPECT_EQ(walk.toAdd.front()->OtherEnd(), tPoint(At(40, 15).x - RouteWidth / 2 - Mm(0.3), At(40, 15).y));
  // Inside the board the same outline is walked along, not cut.
  tWalk inside(QString(), QString(), outline);
  ASSERT_TRUE(inside.Run(At(35, 15)));
  EXPECT_TRUE(inside.toAdd.empty());
}

TEST_F(Walkarounds, ARowOfViasThatNeedsMoreThan120AddedPointsFails)
{
  // Each via costs the walk six points: entry, four corners and exit.
  struct tRow {
    int vias;
    bool found;
  } rows[] = {{20, true}, {21, false}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.vias);
    QString vias;
    for (int i = 0; i < row.vias; ++i)
      vias += ViaAt(At(12 + 2 * i, 15), 1.0);
    tWalk walk(QString(), Signal("T", vias));
    EXPECT_EQ(walk.Run(At(12 + 2 * row.vias, 15)), row.found);
    if (row.found)
      EXPECT_EQ(walk.toAdd.size(), size_t(row.vias) * 6 + 1);
    else
      EXPECT_TRUE(walk.toAdd.empty());
  }
}

TEST_F(Walkarounds, WhenBothWaysRunBackIntoAnEarlierObstructionTheRouteEndsAtTheFirstEntry)
{
  // The route starts inside the outline of a foreign track; the via beyond it lies so
  // close that either way around it runs back into the track.
  const tPoint centre = At(11, 15);
  tWalk walk(QString(), Signal("T", WireW(10.3, 10, 10.3, 20, 0.2)) + Signal("U", ViaAt(centre, 0.6)));
  int32_t R = 0, T = 0;
  OctagonRadii(walk.board.Children<oVia>("U", &oAny::ToVia).front()->GetDiameter(1), RouteWidth / 2 + Mm(0.2), R, T);
  ASSERT_TRUE(walk.Run(At(20, 15)));
  ASSERT_EQ(walk.toAdd.size(), 1u);
  EXPECT_EQ(walk.toAdd.front()->OneEnd(), At(10, 15));
  EXPECT_EQ(walk.toAdd.front()->OtherEnd(), tPoint(centre.x - R, centre.y));
}

TEST_F(Walkarounds, AnObstructionThatTheFirstDetourRunsIntoIsWalkedAroundToo)
{
  // A foreign pad with its track going up from its centre: over the pad the way runs
  // into the track, under it the way is free.
  tWalk walk(Element("F", "PAD", 20, 15), Signal("T", Ref("F") + WireW(20, 15, 20, 25, 0.2)));
  ASSERT_TRUE(walk.Run(At(30, 15)));
  ASSERT_FALSE(walk.toAdd.empty());
  const oWire* track = walk.board.Wires("T").front();
  for (const oWire* wire : walk.toAdd) {
    EXPECT_FALSE(Violates(const_cast<oWire*>(wire), const_cast<oWire*>(track))) << tRouteBoard::Name(wire).toStdString();
    EXPECT_FALSE(Violates(const_cast<oWire*>(wire), walk.board.Pad("F"))) << tRouteBoard::Name(wire).toStdString();
  }
  EXPECT_EQ(walk.toAdd.front()->OneEnd(), At(10, 15));
  EXPECT_EQ(walk.toAdd.back()->OtherEnd(), At(30, 15));
}

TEST_F(Walkarounds, APathThatStartsJustInsideAnOutlineStillGoesAroundWhereItCrossesLater)
{
  // The route's end, left by an earlier walk on the outline of the track T, may lie a
  // unit inside it once rounded; the next segment leaves it and crosses T further on.
  tWalk walk(QString(), Signal("T", WireW(20, 5, 20, 25, 0.2)));
  const int32_t left = At(20, 10).x - RouteWidth / 2 - Mm(0.2) - RouteWidth / 2;
  oWire first(walk.board.Signal("S")), second(walk.board.Signal("S"));
  first.Set(left + 1, At(20, 10).y, At(15, 10).x, At(15, 10).y, RouteWidth, 1, 0);
  second.Set(At(15, 10).x, At(15, 10).y, At(25, 12).x, At(25, 12).y, RouteWidth, 1, 0);
  ASSERT_FALSE(walk.layer.IsPointFree(tPoint(left + 5, At(20, 10).y))) << "T's outline is where the test thinks";
  ASSERT_TRUE(walk.layer.WalkAround({&first, &second}, walk.toRemove, walk.toAdd));
  ASSERT_FALSE(walk.toAdd.empty());
  const oWire* track = walk.board.Wires("T").front();
  for (const oWire* wire : walk.toAdd)
    EXPECT_FALSE(Violates(const_cast<oWire*>(wire), const_cast<oWire*>(track))) << tRouteBoard::Name(wire).toStdString();
  EXPECT_EQ(walk.toAdd.back()->OtherEnd(), At(25, 12));
}

TEST_F(Walkarounds, TheLayoutRewritesThePathInTheUndoStepAndLeavesArcsAndViasAlone)
{
  tObstructionBoard board(Text(Element("A", "PAD", 10, 15),
                               Signal("S", Ref("A")) + Signal("T", ViaAt(At(20, 15), 1.0))));
  const QString before = board.BoardXml();
  cObstructionLayout layout;
  EXPECT_TRUE(layout.WalkAroundPath(*std::make_unique<cRoutePath>()));
  ASSERT_TRUE(layout.SetLayer(board.Signal("S"), 1, RouteWidth));
  struct tRow {
    const char* what;
    QString curve;
    bool via;
    bool changed;
  } rows[] = {
      {"a straight wire is walked around", QString(), false, true},
      {"an arc passes", QStringLiteral(" curve=\"20\""), false, false},
      {"a via at the end makes the path pass", QString(), true, false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    board.drawing()->BeginUndoStep(QStringLiteral("Route"));
    oWire* wire = new oWire(board.Signal("S"));
    wire->Set(At(10, 15).x, At(10, 15).y, At(30, 15).x, At(30, 15).y, RouteWidth, 1, 0);
    if (!row.curve.isEmpty())
      wire->curve = 20000000;
    board.Signal("S")->Add(wire);
    cRoutePath path(std::vector<oAny*>{wire});
    if (row.via) {
      oVia* via = new oVia(board.Signal("S"));
      via->Set(At(30, 15).x, At(30, 15).y, Mm(0.6), Mm(0.3), 1, 0xF0, false);
      board.Signal("S")->Add(via);
      path.AppendVia(via);
    }
    const size_t objects = path.size();
    EXPECT_TRUE(layout.WalkAroundPath(path));
    board.drawing()->EndUndoStep();
    EXPECT_EQ(path.size() != objects, row.changed);
    EXPECT_EQ(board.Wires("S").size() != 1, row.changed);
    if (row.changed) {
      // The path holds what the signal holds, in chain order.
      for (size_t i = 0; i + 1 < path.size(); ++i)
        EXPECT_EQ(path.objects[i]->ToWire()->OtherEnd(), path.objects[i + 1]->ToWire()->OneEnd());
      EXPECT_EQ(path.objects.front()->ToWire()->OneEnd(), At(10, 15));
      EXPECT_EQ(path.objects.back()->ToWire()->OtherEnd(), At(30, 15));
    }
    board.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(board.BoardXml(), before);
  }
}

} // namespace ObstrWalkTest
