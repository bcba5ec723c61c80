// The route tool utilities on small boards: the connectivity walks and their visit
// marks, the connects-at tests of the copper objects, the geometry of wire ends, the
// route values of a signal, and the object where a route starts under the mouse.
#include "route_board.h"

#include "checks/designrules.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_polygo.h"
#include "routing/anypolymap.h"
#include "routing/routetoolutils.h"
#include "settings.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace RouteToolUtilsTest {

using namespace RouteBoard;

using RouteTools = tFreshPolygonMap;

// ---------------------------------------------------------------------------------
// Walks: one board per row, one walk, its result by name, and never a mark left.

struct tWalkRow {
  const char* name;
  // Text of the signals the row's board is built from. Their wires and vias are numbered in the
  // order written here, which WireOf and ViaOf use to pick the start object.
  QString signalText;
  // Runs the walk on the row's fresh board and returns the result as text, so walks that yield
  // objects and tests that yield yes or no share one table.
  std::function<QString(tRouteBoard&)> walk;
  // Names joined with "; " in the order the walk delivers them, so a change of order fails the row
  // as well as a missing object. An empty string means that nothing was found.
  const char* expected;
};

// Layer 19 as argument sets no limit to one copper layer, 17 is used for the search from a pad,
// and a copper layer number admits wires of that layer only. The start object itself is not part
// of the result.
QString Connected(const oAny* object, tPoint point, int layer)
{
  tObjectList out;
  GetConnectedObjects(object, point, layer, out);
  return tRouteBoard::Names(out);
}

// Follows the track on layer 1 to both sides of the object. The result runs from one end of the
// track to the other, so the start object may stand in the middle or at the back.
QString Track(oAny* object, bool stopAtBranch = false)
{
  tObjectList out;
  CollectTrack(object, 1, out, stopAtBranch);
  return tRouteBoard::Names(out);
}

TEST_F(RouteTools, WalksFollowTheCopperOfOneSignal)
{
  // The branch rows differ in drawing direction. At (5, 0) the first wire arrives; if both others
  // begin there, the choice is open and the track stops. If one of them ends there instead, only
  // 5,0>10,0 is left and the track goes on. The wire 5,0>2,0 begins there too, but runs back over
  // the first wire and is never taken. With just one neighbour the drawing direction doesn't
  // count.
  const tWalkRow rows[] = {
      {"stacked vias 1-2 and 3-16 share no layer", Signal("S", Via(20, 20, "1-2") + Via(20, 20, "3-16")),
       [](tRouteBoard& b) { return Connected(b.ViaOf("S", 0), At(20, 20), 19); }, ""},
      {"stacked vias 1-4 and 3-16 share 3 and 4", Signal("S", Via(20, 20, "1-4") + Via(20, 20, "3-16")),
       [](tRouteBoard& b) { return Connected(b.ViaOf("S", 0), At(20, 20), 19); }, "V 20,20"},
      {"a pad finds the wires at its centre, not the via there",
       Signal("S", Ref("1") + RouteBoard::Wire(5, 10, 10, 10, 1) + RouteBoard::Wire(10, 10, 10, 15, 16) + Via(10, 10)),
       [](tRouteBoard& b) { return Connected(b.Contact("1"), At(10, 10), 17); }, "W 5,10>10,10 L1; W 10,10>10,15 L16"},
      {"a wire of layer 1 meets no wire of layer 16, whatever the layer asked",
       Signal("S", RouteBoard::Wire(0, 0, 5, 0, 1) + RouteBoard::Wire(5, 0, 5, 5, 16) + RouteBoard::Wire(5, 0, 9, 0, 1)),
       [](tRouteBoard& b) { return Connected(b.WireOf("S", 0), At(5, 0), 19); }, "W 5,0>9,0 L1"},
      {"on a copper layer only the wires of that layer connect",
       Signal("S", RouteBoard::Wire(0, 0, 5, 0, 1) + RouteBoard::Wire(5, 0, 9, 0, 1) + Via(5, 0, "1-2") + RouteBoard::Wire(5, 0, 5, 5, 2)),
       [](tRouteBoard& b) { return Connected(b.ViaOf("S", 0), At(5, 0), 2); }, "W 5,0>5,5 L2"},
      {"another signal's wire at the point is no connection",
       Signal("S", RouteBoard::Wire(0, 0, 5, 0)) + Signal("T", RouteBoard::Wire(5, 0, 9, 0)),
       [](tRouteBoard& b) { return Connected(b.WireOf("S", 0), At(5, 0), 1); }, ""},
      {"an ambiguous branch stops the track", Signal("S", RouteBoard::Wire(0, 0, 5, 0) + RouteBoard::Wire(5, 0, 10, 0) + RouteBoard::Wire(5, 0, 5, 5)),
       [](tRouteBoard& b) { return Track(b.WireOf("S", 0)); }, "W 0,0>5,0 L1"},
      {"the branch drawn the other way leaves the one drawn on",
       Signal("S", RouteBoard::Wire(0, 0, 5, 0) + RouteBoard::Wire(5, 0, 10, 0) + RouteBoard::Wire(5, 5, 5, 0)),
       [](tRouteBoard& b) { return Track(b.WireOf("S", 0)); }, "W 0,0>5,0 L1; W 5,0>10,0 L1"},
      {"stopAtBranch ends at any joint of two", Signal("S", RouteBoard::Wire(0, 0, 5, 0) + RouteBoard::Wire(5, 0, 10, 0) + RouteBoard::Wire(5, 5, 5, 0)),
       [](tRouteBoard& b) { return Track(b.WireOf("S", 0), true); }, "W 0,0>5,0 L1"},
      {"a wire folding straight back never continues at a branch",
       Signal("S", RouteBoard::Wire(0, 0, 5, 0) + RouteBoard::Wire(5, 0, 2, 0) + RouteBoard::Wire(5, 5, 5, 0)),
       [](tRouteBoard& b) { return Track(b.WireOf("S", 0)); }, "W 0,0>5,0 L1"},
      {"a lone neighbour is taken whatever its direction, on both sides",
       Signal("S", RouteBoard::Wire(5, 0, 0, 0) + RouteBoard::Wire(5, 0, 10, 0) + RouteBoard::Wire(15, 0, 10, 0)),
       [](tRouteBoard& b) { return Track(b.WireOf("S", 1)); }, "W 5,0>0,0 L1; W 5,0>10,0 L1; W 15,0>10,0 L1"},
      {"a via at a joint wins over the wires", Signal("S", RouteBoard::Wire(0, 0, 5, 0) + RouteBoard::Wire(5, 0, 10, 0) + Via(5, 0)),
       [](tRouteBoard& b) { return Track(b.WireOf("S", 0)); }, "W 0,0>5,0 L1; V 5,0; W 5,0>10,0 L1"},
      {"a track ends at a pad", Signal("S", Ref("1") + RouteBoard::Wire(5, 10, 10, 10) + RouteBoard::Wire(10, 10, 15, 10)),
       [](tRouteBoard& b) { return Track(b.WireOf("S", 0)); }, "W 5,10>10,10 L1; P1"},
      {"a via with one wire follows it whatever its direction", Signal("S", Via(5, 0) + RouteBoard::Wire(5, 0, 10, 0)),
       [](tRouteBoard& b) { return Track(b.ViaOf("S", 0)); }, "W 5,0>10,0 L1; V 5,0"},
      {"a via between two wires drawn away from it stays alone",
       Signal("S", Via(5, 0) + RouteBoard::Wire(5, 0, 10, 0) + RouteBoard::Wire(5, 0, 5, 5)),
       [](tRouteBoard& b) { return Track(b.ViaOf("S", 0)); }, "V 5,0"},
      {"a via walks backwards to the wire that ends on it",
       Signal("S", Via(5, 0) + RouteBoard::Wire(5, 0, 10, 0) + RouteBoard::Wire(0, 0, 5, 0)),
       [](tRouteBoard& b) { return Track(b.ViaOf("S", 0)); }, "W 0,0>5,0 L1; V 5,0"},
      {"the flood reaches every object of the signal once",
       Signal("S", Ref("1") + Ref("2") + RouteBoard::Wire(10, 10, 13, 10) + RouteBoard::Wire(13, 10, 13, 15) + Via(13, 15) +
                       RouteBoard::Wire(13, 15, 20, 15, 16)) +
           Signal("T", RouteBoard::Wire(20, 15, 25, 15, 16)),
       [](tRouteBoard& b) {
         tObjectList out;
         // Layer 19 lets the flood pass through the via from layer 1 to layer 16. Signal T's wire
         // starts at (20, 15) on layer 16, just where the last wire of S ends, and still must not
         // appear, since the flood stays in the seed's signal.
         CollectConnected({b.WireOf("S", 0)}, 19, out);
         return tRouteBoard::Names(out);
       },
       "W 10,10>13,10 L1; P1; S2; W 13,10>13,15 L1; V 13,15; W 13,15>20,15 L16"},
      {"a first seed without a signal gives the seeds alone", Signal("S", RouteBoard::Wire(5, 5, 20, 5) + RouteBoard::Wire(20, 5, 20, 9)),
       [](tRouteBoard& b) {
         // This wire is a child of the board, not of a signal; it is the one the loop below adds
         // to every row's board. WireFrom finds it by its first end (1, 1).
         oWire* silk = b.WireFrom(b.board(), 1, 1);
         // Filled beforehand to show that the call replaces the list: this wire is missing from
         // the expected result.
         tObjectList out{b.WireOf("S", 1)};
         // The first seed decides. It has no signal, so nothing is flooded, and even the wire that
         // meets the second seed at (20, 5) is left out.
         CollectConnected({silk, b.WireOf("S", 0)}, 19, out);
         return tRouteBoard::Names(out);
       },
       "W 1,1>2,2 L21; W 5,5>20,5 L1"},
      {"an empty seed list leaves the list as it is", Signal("S", RouteBoard::Wire(5, 5, 20, 5)),
       [](tRouteBoard& b) {
         // The counterpart to the row above: without seeds the call returns before it touches the
         // list, so the earlier content survives.
         tObjectList out{b.WireOf("S", 0)};
         CollectConnected({}, 19, out);
         return tRouteBoard::Names(out);
       },
       "W 5,5>20,5 L1"},
      {"a free wire end and one that meets the next wire",
       Signal("S", RouteBoard::Wire(0, 0, 5, 0) + RouteBoard::Wire(5, 0, 5, 5, 16) + RouteBoard::Wire(5, 0, 9, 0)),
       [](tRouteBoard& b) {
         // The three answers print as 1 or 0. Nothing meets the first wire at (0, 0), so that end
         // is open; at (5, 0) the third wire meets it on layer 1. The second wire lies on layer 16
         // and is free at the same point, because the other two are on layer 1 and no via joins
         // them.
         return QStringLiteral("%1 %2 %3")
             .arg(IsOpenEnd(b.WireOf("S", 0), At(0, 0), 1))
             .arg(IsOpenEnd(b.WireOf("S", 0), At(5, 0), 1))
             .arg(IsFreeWireEnd(b.WireOf("S", 1), At(5, 0)));
       },
       "1 0 1"},
      {"a via with one wire is an open end, with two it is not",
       Signal("S", Via(5, 0) + RouteBoard::Wire(5, 0, 10, 0) + Via(20, 0) + RouteBoard::Wire(20, 0, 25, 0) + RouteBoard::Wire(15, 0, 20, 0)),
       [](tRouteBoard& b) {
         // A via that one wire reaches is a place where a route can go on, hence open. The second
         // via joins the wires 20,0>25,0 and 15,0>20,0 and so is passed through.
         return QStringLiteral("%1 %2").arg(IsOpenEnd(b.ViaOf("S", 0), At(5, 0), 1)).arg(
             IsOpenEnd(b.ViaOf("S", 1), At(20, 0), 1));
       },
       "1 0"},
      {"track obstacles: the objects, then what meets their ends, each once",
       Signal("S", RouteBoard::Wire(0, 0, 5, 0) + RouteBoard::Wire(5, 0, 10, 0) + Via(10, 0) +
                       RouteBoard::Wire(10, 0, 10, 5, 16)),
       [](tRouteBoard& b) {
         // The via is in the list before the call but comes last in the result: the old content is
         // dropped, and the via is found again at the end of the wire 5,0>10,0.
         std::vector<oAny*> out{b.ViaOf("S", 0)};
         // The wires are given in reverse and keep that order in the result. Each also meets the
         // other at (5, 0), which must not list them a second time. The layer 16 wire touches only
         // the via, so it stays out.
         CollectTrackObstacles({b.WireOf("S", 1), b.WireOf("S", 0)}, 1, out);
         return tRouteBoard::Names(out);
       },
       "W 5,0>10,0 L1; W 0,0>5,0 L1; V 10,0"},
      {"track obstacles outside a signal join nothing", Signal("S", RouteBoard::Wire(2, 2, 5, 2)),
       [](tRouteBoard& b) {
         std::vector<oAny*> out;
         // Without a signal there are no neighbours to search, so the result is the given wire
         // alone.
         CollectTrackObstacles({b.WireFrom(b.board(), 1, 1)}, 21, out);
         return tRouteBoard::Names(out);
       },
       "W 1,1>2,2 L21"},
  };
  // Each row gets a board of its own, so neither marks nor changes from one walk can reach the
  // next.
  for (const tWalkRow& row : rows) {
    // The second argument adds a wire on layer 21 directly to the board, for the rows that need an
    // object outside all signals. In the other rows it must never turn up in a result.
    tRouteBoard b(Text(row.signalText, QStringLiteral("<wire x1=\"1\" y1=\"1\" x2=\"2\" y2=\"2\" width=\"0.2\" layer=\"21\"/>\n")));
    ASSERT_TRUE(b.board()) << row.name;
    EXPECT_EQ(row.walk(b), QString::fromLatin1(row.expected)) << row.name;
    // The walks must take back their visit marks on every way out, including the early ones for an
    // empty seed list or a seed without a signal.
    EXPECT_EQ(b.Marked(ofVisited).join(QStringLiteral("; ")), QString()) << row.name << ": marks left";
    // A walk that ran into an assertion could still return the right names; the recorded messages
    // would give it away.
    EXPECT_TRUE(b.answers.Messages().isEmpty()) << row.name << ": " << b.answers.Texts().join(QStringLiteral("|")).toStdString();
  }
}

// A long chain must not run the walks out of stack: they run here on a thread with a
// quarter of a megabyte.
TEST_F(RouteTools, ThirtyThousandWiresWalkOnASmallStack)
{
  constexpr int count = 30000;
  QString wires;
  wires.reserve(count * 80);
  // Both ends come from the same expression, so the end of wire i and the start of wire i + 1 are
  // the same number and round to the same board coordinate. Computed differently, they could miss
  // each other by a unit and break the chain.
  for (int i = 0; i < count; ++i)
    wires += RouteBoard::Wire(0.01 * i, 1, 0.01 * (i + 1), 1);
  tRouteBoard b(Text(Signal("S", wires)));
  ASSERT_TRUE(b.board());
  // Starting at wire 15000 leaves about 15000 wires on either side, so both directions of the
  // track walk are put to the test.
  oWire* middle = b.WireOf("S", count / 2);
  ASSERT_NE(middle, nullptr);
  // The thread only fills these variables and the checks follow after the wait. An ASSERT inside
  // the lambda would leave just the lambda, not the test.
  size_t flooded = 0, tracked = 0;
  QString first, last;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    tObjectList out;
    CollectConnected({middle}, 1, out);
    flooded = out.size();
    // The list still holds the flood's 30000 objects. The count of 30000 expected afterwards shows
    // that CollectTrack replaces them instead of adding to them.
    CollectTrack(middle, 1, out, false);
    tracked = out.size();
    first = tRouteBoard::Name(out.front());
    last = tRouteBoard::Name(out.back());
  }));
  // The size takes effect only if set before start. 262144 bytes for some 15000 wires on one side
  // leave about 17 bytes per wire, too little for a recursion with one call per wire.
  thread->setStackSize(256 * 1024);
  thread->start();
  // The limit is in milliseconds, ten minutes. After a successful wait the thread has finished, so
  // its results can be read here without a lock.
  ASSERT_TRUE(thread->wait(600000));
  EXPECT_EQ(flooded, size_t(count));
  EXPECT_EQ(tracked, size_t(count));
  // Front and back show that the track is sorted along the chain, from 0 to 30000 * 0.01 = 300 mm,
  // although the walk began in the middle.
  EXPECT_EQ(first, QStringLiteral("W 0,1>0.01,1 L1"));
  EXPECT_EQ(last, QStringLiteral("W 299.99,1>300,1 L1"));
  EXPECT_TRUE(b.Marked(ofVisited).isEmpty());
}

// ---------------------------------------------------------------------------------
// The connects-at test of every copper object: one row per object, point and layer.

TEST_F(RouteTools, ConnectsAtByObjectPointAndLayer)
{
  // Ref only links a pad of the element to the signal; the pads keep their places at (10, 10) and
  // (13, 10). The wire of width 0 on layer 19 in signal U serves as the airwire.
  tRouteBoard b(Text(Signal("S", Ref("1") + Ref("2") + RouteBoard::Wire(0, 0, 5, 0, 2) + Via(20, 20, "1-4")) +
                     Signal("U", QStringLiteral("<wire x1=\"30\" y1=\"30\" x2=\"35\" y2=\"30\" width=\"0\" "
                                                "layer=\"19\"/>\n"))));
  ASSERT_TRUE(b.board());
  oWire* wire = b.WireOf("S", 0);
  oVia* via = b.ViaOf("S", 0);
  oContact* pad = b.Contact("1");
  oContact* smd = b.Contact("2");
  ASSERT_TRUE(wire && via && pad && smd);
  // The reference is the signal's own child that points to the SMD. It has to answer as the SMD
  // does, side of the board included.
  const oAny* smdRef = smd->GetContactRef();
  ASSERT_NE(smdRef, nullptr);
  oWire* air = b.WireOf("U", 0);
  ASSERT_TRUE(air && air->IsAirWire());
  // Layers 0, 17 and 19 are not copper layers but widen the question: a copper wire on layer 2
  // connects on all three. An airwire behaves the other way round on 19: it connects on copper
  // layers, 17 and 0, but not on its own layer.
  struct tRow {
    const char* name;
    const oAny* object;
    double x, y;
    int layer;
    bool connects;
  } rows[] = {
      {"wire end on its layer", wire, 5, 0, 2, true},
      {"wire end on 19", wire, 5, 0, 19, true},
      {"wire end on 17", wire, 0, 0, 17, true},
      {"wire end on 0", wire, 0, 0, 0, true},
      {"wire end on another layer", wire, 5, 0, 1, false},
      {"wire middle", wire, 2.5, 0, 2, false},
      {"airwire end on a copper layer", air, 30, 30, 16, true},
      {"airwire end on 17", air, 35, 30, 17, true},
      {"airwire end on 0", air, 35, 30, 0, true},
      {"airwire end on 19", air, 30, 30, 19, false},
      {"via in its span", via, 20, 20, 3, true},
      {"via on 19", via, 20, 20, 19, true},
      {"via out of its span", via, 20, 20, 5, false},
      {"via off its position", via, 20, 21, 1, false},
      {"pad on any copper layer", pad, 10, 10, 16, true},
      {"pad off its centre", pad, 10.1, 10, 16, false},
      {"SMD on its layer", smd, 13, 10, 1, true},
      {"SMD on 19", smd, 13, 10, 19, true},
      {"SMD on the other side", smd, 13, 10, 16, false},
      {"SMD reference on the SMD's layer", smdRef, 13, 10, 1, true},
      {"SMD reference on the other side", smdRef, 13, 10, 16, false},
      {"a plain object never", b.board(), 0, 0, 0, false},
  };
  // The row's millimetres are converted to board units, and the comparison is with exact points:
  // 0.1 mm off the pad's centre is no connection, though it is still on the pad's copper.
  for (const tRow& row : rows)
    EXPECT_EQ(row.object->ConnectsAt(Mm(row.x), Mm(row.y), row.layer), row.connects) << row.name;
}

// An airwire is searched on the copper layers, the pads and the vias.
TEST_F(RouteTools, AnAirwireFindsTheWiresOfEveryCopperLayerAtItsEnd)
{
  tRouteBoard b(Text(Signal("S", QStringLiteral("<wire x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"0\" layer=\"19\"/>\n") +
                                     RouteBoard::Wire(10, 0, 15, 0, 1) + RouteBoard::Wire(10, 0, 10, 5, 16) + RouteBoard::Wire(10, 0, 10, -5, 2)) +
                     Signal("T", RouteBoard::Wire(10, 0, 12, 3, 1))));
  ASSERT_TRUE(b.board());
  oWire* air = b.WireOf("S", 0);
  ASSERT_TRUE(air && air->IsAirWire());
  // The wires come in layer order 1, 2, 16, not in the order 1, 16, 2 in which they were written.
  // T's wire starts at the same point but belongs to another signal.
  EXPECT_EQ(Connected(air, At(10, 0), 19), QStringLiteral("W 10,0>15,0 L1; W 10,0>10,-5 L2; W 10,0>10,5 L16"));
}

// ---------------------------------------------------------------------------------
// Geometry of wire ends.

TEST(RouteGeometry, CompassStepsBySector)
{
  // No integer vector lies exactly on 22.5 degrees and its kin; the rows come as near
  // as one unit in a million allows, on both sides.
  const struct {
    tDirection direction;
    // Each component is -1, 0 or 1, which makes eight possible steps. A vector without length has
    // no direction and gives (1, 0).
    tDirection step;
  } rows[] = {
      {{1, 0}, {1, 0}},           {{0, 1}, {0, 1}},           {{-1, 0}, {-1, 0}},
      {{0, -1}, {0, -1}},         {{0, 0}, {1, 0}},           {{1, 1}, {1, 1}},
      {{-1, 1}, {-1, 1}},         {{-1, -1}, {-1, -1}},       {{1, -1}, {1, -1}},
      {{923880, 382683}, {1, 0}}, {{923879, 382684}, {1, 1}}, {{382684, 923879}, {1, 1}},
      {{382683, 923880}, {0, 1}}, {{923210, -384295}, {1, -1}} /* 337.4 */,
      {{923880, -382683}, {1, 0}} /* 337.50003 */, {{923879, -382684}, {1, -1}} /* 337.49996 */,
      {{-923880, 382683}, {-1, 0}}, {{-923879, 382684}, {-1, 1}},
  };
  for (const auto& row : rows) {
    // Each step covers 45 degrees around its own direction, so the first limit is at 22.5 degrees,
    // where dy / dx is about 0.414214. For dx = 923880 the limit is dy = 382683.6: 382683 is still
    // below it and gives (1, 0). For dx = 923879 it is 382683.2, so 382684 is above it and gives
    // (1, 1).
    const tDirection step = GetCompassStep(row.direction);
    EXPECT_TRUE(step == row.step) << row.direction.dx << "," << row.direction.dy << " gives " << step.dx << ","
                                  << step.dy;
  }
}

TEST(RouteGeometry, EndDirectionsOfStraightWiresAndArcs)
{
  oWire straight;
  straight.Set(0, 0, 300, -400, 10, 1, 0);
  // For a straight wire the direction is the plain difference of second and first end, not scaled
  // to a fixed length.
  EXPECT_TRUE(GetEndDirection(&straight) == (tDirection{300, -400}));
  // A quarter circle counter-clockwise from (1000, 0) to (0, 1000) about the origin
  // ends heading in -x; clockwise back it ends heading in -y.
  oWire ccw;
  // A positive curve turns counter-clockwise, a negative one clockwise. The chord of this arc
  // points to (-1, 1), so a result taken from the ends alone would fail the check below.
  ccw.SetWithCurve(1000, 0, 0, 1000, 10, 1, 0, 90.0, true);
  const tDirection left = GetEndDirection(&ccw);
  // An arc's direction is its tangent at the second end, scaled to a length of one million, so
  // that whole numbers hold it finely enough whatever the radius, here 1000.
  EXPECT_TRUE(left == (tDirection{-1000000, 0})) << left.dx << "," << left.dy;
  oWire cw;
  cw.SetWithCurve(0, 1000, 1000, 0, 10, 1, 0, -90.0, true);
  const tDirection down = GetEndDirection(&cw);
  EXPECT_TRUE(down == (tDirection{0, -1000000})) << down.dx << "," << down.dy;
  EXPECT_TRUE(GetEndCompassStep(&ccw) == (tDirection{-1, 0}));
}

TEST(RouteGeometry, EndsFoldBacksAndHalfWidths)
{
  oWire a, opposite, slanted, zero, arc;
  a.Set(0, 0, 100, 0, 10, 1, 0);
  // It starts where a ends and runs back over it: (100, 0) against (-60, 0). The lengths may
  // differ, only the directions must be exactly opposite.
  opposite.Set(100, 0, 40, 0, 10, 1, 0);
  // One unit of slope over 60 is enough to be no fold back; there is no angular tolerance.
  slanted.Set(100, 0, 40, 1, 10, 1, 0);
  zero.Set(100, 0, 100, 0, 10, 1, 0);
  // It has the same ends as opposite, so only its curve can be the reason for the refusal.
  arc.SetWithCurve(100, 0, 40, 0, 10, 1, 0, 90.0, true);
  EXPECT_TRUE(IsFoldBack(&a, &opposite));
  EXPECT_FALSE(IsFoldBack(&a, &slanted));
  EXPECT_FALSE(IsFoldBack(&a, &zero));
  EXPECT_FALSE(IsFoldBack(&a, &arc));
  EXPECT_FALSE(IsFoldBack(&a, &a));
  EXPECT_TRUE(IsStraightWire(&a));
  EXPECT_FALSE(IsStraightWire(&arc));
  // The second end of a and the first end of opposite are both (100, 0). At the other end of a,
  // (0, 0), opposite has no end, so the other value of the flag gives false.
  EXPECT_TRUE(IsEndToEnd(true, &a, &opposite));
  EXPECT_FALSE(IsEndToEnd(false, &a, &opposite));
  EXPECT_TRUE(GetOtherEnd(&a, tPoint(100, 0)) == tPoint(0, 0));
  EXPECT_TRUE(GetFirstEnd(&opposite) == tPoint(100, 0));
  EXPECT_TRUE(GetSecondEnd(&opposite) == tPoint(40, 0));
  // Width 5: half of it is 2; 2.83 truncates to 2, 3.0 does not.
  EXPECT_TRUE(IsWithinHalfWidth(tPoint(0, 0), tPoint(2, 2), 5));
  EXPECT_FALSE(IsWithinHalfWidth(tPoint(0, 0), tPoint(0, 3), 5));
  // Half of 6 is 3 and the distance is 3: the limit itself still counts as within.
  EXPECT_TRUE(IsWithinHalfWidth(tPoint(0, 0), tPoint(0, 3), 6));
}

TEST_F(RouteTools, PushableWiresAreStraightFreeCopper)
{
  // The order of the wires matters, since the lines below change wires 1 to 3 by index. Wire 4 is
  // on layer 16, wire 5 is the arc, and the wire at (30, 30) is drawn on the board outside any
  // signal.
  tRouteBoard b(Text(Signal("S", RouteBoard::Wire(0, 0, 5, 0) + RouteBoard::Wire(5, 0, 9, 0) + RouteBoard::Wire(9, 0, 9, 5) + RouteBoard::Wire(9, 5, 9, 9) +
                                     RouteBoard::Wire(9, 9, 0, 9, 16) +
                                     QStringLiteral("<wire x1=\"0\" y1=\"9\" x2=\"0\" y2=\"20\" width=\"0.2\" "
                                                    "layer=\"1\" curve=\"90\"/>\n")),
                     RouteBoard::Wire(30, 30, 35, 30)));
  ASSERT_TRUE(b.board());
  // Each of these three wires gets just one reason for refusal, so that every condition is tested
  // by itself.
  b.WireOf("S", 1)->locked = true;
  b.WireOf("S", 2)->SetFlags(ofHold);
  b.WireOf("S", 3)->SetRouteMark(1);
  const struct {
    const char* name;
    const oAny* wire;
    bool pushable;
  } rows[] = {
      {"a plain track", b.WireOf("S", 0), true},     {"locked", b.WireOf("S", 1), false},
      {"held", b.WireOf("S", 2), false},             {"open end of the route", b.WireOf("S", 3), false},
      {"on the bottom", b.WireOf("S", 4), true},     {"an arc", b.WireOf("S", 5), false},
      {"outside a signal", b.WireFrom(b.board(), 30, 30), false}, {"a via", nullptr, false},
  };
  // The last row passes a null pointer, which has to give false like any object that is no wire.
  for (const auto& row : rows)
    EXPECT_EQ(IsPushableWire(row.wire), row.pushable) << row.name;
}

TEST_F(RouteTools, RouteWidthAndDrillTakeTheLargerOfClassAndCurrentValue)
{
  tRouteBoard b(Text(Signal("S", RouteBoard::Wire(0, 0, 5, 0))));
  ASSERT_TRUE(b.board());
  cDrawingSettings& settings = b.drawing()->GetSettings();
  cDesignRules* rules = b.drawing()->GetDesignRules();
  ASSERT_NE(rules, nullptr);
  // The values are chosen so that each side wins once: for the width the rule's 0.3 mm beats the
  // current 0.2 mm, for the drill the current 0.6 mm beats the rule's 0.5 mm.
  rules->msWidth = Mm(0.3);
  rules->msDrill = Mm(0.5);
  ASSERT_TRUE(settings.wireWidth.Add(Mm(0.2), false));
  ASSERT_TRUE(settings.viaDrill.Add(Mm(0.6), false));
  EXPECT_EQ(GetRouteWidth(b.Signal("S")), Mm(0.3));
  EXPECT_EQ(GetRouteDrill(b.Signal("S")), Mm(0.6));
  // The value added last is the current one. With 0.4 mm it now exceeds the rule's 0.3 mm, so the
  // result changes sides.
  ASSERT_TRUE(settings.wireWidth.Add(Mm(0.4), false));
  EXPECT_EQ(GetRouteWidth(b.Signal("S")), Mm(0.4));
  for (int bend = 0; bend <= 9; ++bend) {
    settings.wireBend = bend;
    EXPECT_EQ(IsOrthogonalBendStyle(b.drawing()), bend == 0 || bend == 4) << bend;
    EXPECT_EQ(IsBendStyle7To9(b.drawing()), bend >= 7) << bend;
  }
}

// ---------------------------------------------------------------------------------
// Where a route starts: the canvas shows 0.05 mm to the pixel.

struct tStartRow {
  const char* name;
  QString signalText;
  // Layers switched off on the row's board before the search.
  QList<int> hidden;
  double x, y;
  // Decides whether a found object may start the route; a refused one lets the search go on to the
  // next attempt.
  std::function<bool(oAny*)> accept;
  // Name of the object found, or "null" if every attempt failed.
  const char* expected;
};

TEST_F(RouteTools, RouteStartsAtTheFirstAttemptThatFindsAnAcceptedObject)
{
  const auto any = [](oAny*) { return true; };
  const auto noPads = [](oAny* object) { return !object->ToContact(); };
  const QString air = QStringLiteral("<wire x1=\"30\" y1=\"30\" x2=\"40\" y2=\"30\" width=\"0\" layer=\"19\"/>\n");
  // At 0.05 mm to the pixel, 5 pixels are 0.25 mm and 20 pixels 1 mm. The point (10.7, 10.7) is
  // 0.99 mm from the pad's centre, 0.19 mm off its copper, and hits; (10.75, 10.75) is 1.06 mm
  // away, 0.26 mm off, and misses. The airwire 0.5 mm from the point wins over the layer 1 wire
  // right under it, while one 1.2 mm away is out of reach.
  const tStartRow rows[] = {
      {"a pad on the current layer before a wire of another layer",
       Signal("S", Ref("1") + RouteBoard::Wire(10, 10, 10, 20, 1)), {}, 10, 10, any, "P1"},
      {"a refused pad lets the wire on another layer be found",
       Signal("S", Ref("1") + RouteBoard::Wire(10, 10, 10, 20, 1)), {}, 10, 10, noPads, "W 10,10>10,20 L1"},
      {"a wire on the current layer", Signal("S", RouteBoard::Wire(0, 0, 20, 0, 16)), {}, 5, 0.05, any, "W 0,0>20,0 L16"},
      {"beside the wire's box", Signal("S", RouteBoard::Wire(0, 0, 20, 0, 16)), {}, 5, 0.2, any, "null"},
      // The pad's copper reaches 0.8 mm from its centre, its box 0.8 mm in x and y.
      {"within 5 pixels of the pad's copper", Signal("S", Ref("1")), {}, 10.7, 10.7, any, "P1"},
      {"more than 5 pixels off the pad's copper", Signal("S", Ref("1")), {}, 10.75, 10.75, any, "null"},
      {"a wire on another layer only, with an airwire within 20 pixels",
       Signal("S", RouteBoard::Wire(30, 29.5, 40, 29.5, 1)) + Signal("A", air), {}, 35, 29.5, any, "A 30,30>40,30"},
      {"an airwire beyond 20 pixels is not taken", Signal("A", air), {}, 35, 31.2, any, "null"},
      {"hidden airwires are passed over", Signal("A", air), {19}, 35, 30, any, "null"},
      {"a hidden copper layer is no start", Signal("S", RouteBoard::Wire(0, 0, 20, 0, 1)), {1}, 5, 0, any, "null"},
      {"a via on the pads layer search", Signal("S", Via(20, 20) + RouteBoard::Wire(20, 20, 25, 20, 1)), {}, 20, 20, any, "V 20,20"},
  };
  for (const tStartRow& row : rows) {
    tRouteBoard b(Text(row.signalText, QString(), row.hidden));
    ASSERT_TRUE(b.board()) << row.name;
    // With 16 as the current layer, the rows' wires on layer 1 are found only by the later
    // attempts for other layers.
    b.drawing()->GetSettings().SetCurrentLayer(16);
    EXPECT_EQ(tRouteBoard::Name(FindRouteStart(b.drawing(), At(row.x, row.y), row.accept)),
              QString::fromLatin1(row.expected))
        << row.name;
    EXPECT_TRUE(b.Marked(ofVisited).isEmpty()) << row.name;
  }
}

TEST_F(RouteTools, NearestAirwireLooksAtOneAirwirePerSignal)
{
  // Signal A's nearest airwire is refused; its other, farther airwire is never tried,
  // so B's wins although A's second one is nearer.
  const QString airA = QStringLiteral("<wire x1=\"30\" y1=\"30\" x2=\"40\" y2=\"30\" width=\"0\" layer=\"19\"/>\n"
                                      "<wire x1=\"30\" y1=\"30.3\" x2=\"40\" y2=\"30.3\" width=\"0\" layer=\"19\"/>\n");
  // Seen from (35, 30), A's airwires are 0 and 0.3 mm away and B's 0.8 mm. All three lie within
  // the 1 mm that 20 pixels allow, so distance alone excludes none of them.
  const QString airB = QStringLiteral("<wire x1=\"30\" y1=\"30.8\" x2=\"40\" y2=\"30.8\" width=\"0\" layer=\"19\"/>\n");
  tRouteBoard b(Text(Signal("A", airA) + Signal("B", airB)));
  ASSERT_TRUE(b.board());
  const std::vector<oWire*> a = b.Children<oWire>("A", &oAny::ToWire);
  ASSERT_EQ(a.size(), 2u);
  // Picked by its position, so the test doesn't depend on the order of the signal's children.
  oWire* refused = a[0]->y1 == Mm(30) ? a[0] : a[1];
  const auto notRefused = [refused](oAny* object) { return object != refused; };
  EXPECT_EQ(tRouteBoard::Name(FindNearestAirwire(b.drawing(), At(35, 30), nullptr)), QStringLiteral("A 30,30>40,30"));
  EXPECT_EQ(tRouteBoard::Name(FindNearestAirwire(b.drawing(), At(35, 30), notRefused)),
            QStringLiteral("A 30,30.8>40,30.8"));
  // With B's airwires hidden and A's nearest refused, nothing is left, which confirms that A's
  // second airwire isn't tried as a last resort either.
  b.Signal("B")->airwiresHidden = true;
  EXPECT_EQ(FindNearestAirwire(b.drawing(), At(35, 30), notRefused), nullptr);
  // Layer 19 without its display bit 0x04.
  b.Signal("B")->airwiresHidden = false;
  // Clears this one bit and keeps the layer's other flags.
  b.drawing()->GetSettings().GetLayerInfo().flags[19] &= uint8_t(~0x04);
  EXPECT_EQ(FindNearestAirwire(b.drawing(), At(35, 30), nullptr), nullptr);
  EXPECT_EQ(tRouteBoard::Name(FindNearestAirwire(b.drawing(), At(35, 30), nullptr, true)),
            QStringLiteral("A 30,30>40,30"))
    << "a search told to look past the hidden layer finds it";
}

TEST_F(RouteTools, WithoutADrawWindowTheTolerancesAreZeroAfterTheAssertion)
{
  tRouteBoard b(Text(Signal("S", RouteBoard::Wire(0, 0, 20, 0, 16))));
  ASSERT_TRUE(b.board());
  oWire* wire = b.WireOf("S", 0);
  // The tolerances are given in pixels, and without a window there is no scale to turn them into
  // board units.
  b.drawing()->SetWindow(nullptr);
  // On the wire's own copper (half the width, 0.1 mm) and just beside it.
  EXPECT_TRUE(IsPointOnCopper(wire, At(5, 0.05), 16));
  // This point is 0.1 mm off the copper, just 2 pixels at the scale of the route start rows. A
  // tolerance of 5 pixels would let it pass, so the refusal shows that the tolerance is zero.
  EXPECT_FALSE(IsPointOnCopper(wire, At(5, 0.2), 16));
  // The assertion's message names the source file it comes from; it is recorded in answers, where
  // the test looks for it.
  EXPECT_TRUE(b.answers.Contains(QStringLiteral("routing/routetoolutils.cpp")));
}

TEST(RouteToolUtilsLists, DeleteAllDeletesAndEmpties)
{
  // The list owns its objects, so they are created on the heap. The null entry between them must
  // be passed over without ending the loop.
  tObjectList objects{new oWire(), nullptr, new oWire()};
  DeleteAll(objects);
  EXPECT_TRUE(objects.empty());
}

} // namespace RouteToolUtilsTest
