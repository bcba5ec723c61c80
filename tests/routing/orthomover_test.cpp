// The orthogonal mover on small boards: one signal (or polygon) with some of its
// objects moved by a displacement, and the courses it hands back for every wire.
#include "orthomover_fixture.h"

#include "model/o_contac.h"
#include "model/o_via.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace OrthoMoverTest {

using BoardEditingTest::EditBoard;
using BoardEditingTest::Element;
using BoardEditingTest::tEditBoard;

namespace {

// A U: two stationary uprights and the moved wire across their tops.
QString UShape()
{
  return Signal(Wire(0, 0, 0, 10) + Wire(0, 10, 20, 10) + Wire(20, 0, 20, 10));
}

} // namespace

// Up, the uprights are lengthened to the moved wire's new line; down, they are cut. A
// turned transformation counts by its displacement alone.
TEST(OrthoMover, UShapeMiddleWireMovedUpOrDown)
{
  struct tCase {
    double dy;
    double line;
    bool turned;
  };
  for (const tCase& c : {tCase{3, 13, false}, tCase{-4, 6, false}, tCase{3, 13, true}}) {
    tEditBoard board(EditBoard(QString(), UShape()));
    oSignal* signal = board.Sig("N");
    ASSERT_NE(signal, nullptr);
    oWire* left = WireBetween(signal, P(0, 0), P(0, 10));
    oWire* middle = WireBetween(signal, P(0, 10), P(20, 10));
    oWire* right = WireBetween(signal, P(20, 0), P(20, 10));
    cOrthoMover mover(signal, {middle}, false);
    tOrthoResultMap result;
    cTransformation transformation = Shift(0, c.dy);
    if (c.turned) {
      // A quarter turn about (5, 5) mm that ends 3 mm higher.
      transformation.Init(cRotation(cRotation::QuarterTurn), Units(5), Units(5 + c.dy), Units(5), Units(5));
    }
    mover.Move(transformation, 0, result);
    EXPECT_EQ(result.size(), 3u);
    EXPECT_TRUE(HasCourse(result, left, {{0, 0, 0, c.line}})) << c.dy;
    EXPECT_TRUE(HasCourse(result, right, {{20, 0, 20, c.line}})) << c.dy;
    EXPECT_TRUE(HasCourse(result, middle, {{0, c.line, 20, c.line}})) << c.dy;
    EXPECT_TRUE(board.answers.Messages().isEmpty())
        << board.answers.Texts().join(QLatin1Char('\n')).toStdString();
  }
}

// Both joints are fixed: legs at 45 degrees are cheaper than the perpendicular ones.
TEST(OrthoMover, StraightTrackMiddleWireMovedSideways)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0) + Wire(20, 0, 30, 0))));
  oSignal* signal = board.Sig("N");
  oWire* left = WireBetween(signal, P(0, 0), P(10, 0));
  oWire* middle = WireBetween(signal, P(10, 0), P(20, 0));
  oWire* right = WireBetween(signal, P(20, 0), P(30, 0));
  cOrthoMover mover(signal, {middle}, false);
  tOrthoResultMap result;
  mover.Move(Shift(0, 2), 0, result);
  EXPECT_TRUE(HasCourse(result, middle, {{10, 0, 12, 2}, {12, 2, 18, 2}, {18, 2, 20, 0}}));
  EXPECT_TRUE(KeepsPresentCourse(result, left));
  EXPECT_TRUE(KeepsPresentCourse(result, right));
  EXPECT_TRUE(board.answers.Messages().isEmpty());
}

namespace {

// What a test board shows of unexpected conditions.
std::string Reports(const tEditBoard& board)
{
  return board.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace

// A step: the moved wire, a stationary upright down from its right end and a stationary
// wire running on from the upright's foot. Carried down past that wire, the moved wire
// stops on its line. A U elsewhere in the signal shows which displacement the other
// routes use: the clipped one when only wires move, the full one with a moved via.
TEST(OrthoMover, StepShapeStopsOnTheLowerWiresLine)
{
  const QString step = Wire(0, 0, 0, 10) + Wire(0, 10, 10, 10) + Wire(10, 10, 10, 5) + Wire(10, 5, 20, 5);
  const QString u = Wire(40, 0, 40, 10) + Wire(40, 10, 60, 10) + Wire(60, 0, 60, 10);
  // With the full displacement the step's own route still stops on the lower line, but
  // from its first point on: the moved wire takes over the lower wire's course.
  struct tCase {
    const char* name;
    bool movedVia;
    double uLine;
    double movedEnd;
  };
  for (const tCase& c : {tCase{"wires only", false, 5, 10}, tCase{"with a moved via", true, 2, 20}}) {
    tEditBoard board(EditBoard(QString(), Signal(step + u + Via(80, 0))));
    oSignal* signal = board.Sig("N");
    oWire* moved = WireBetween(signal, P(0, 10), P(10, 10));
    oWire* uMiddle = WireBetween(signal, P(40, 10), P(60, 10));
    std::vector<oAny*> objects{moved, uMiddle};
    if (c.movedVia)
      ForEachObject(signal->GetChildren(), [&](oAny* child) {
        if (child->ToVia())
          objects.push_back(child);
      });
    cOrthoMover mover(signal, objects, false);
    EXPECT_EQ(mover.IsWiresOnly(), !c.movedVia) << c.name;
    tOrthoResultMap result;
    mover.Move(Shift(0, -8), 0, result);
    EXPECT_TRUE(HasCourse(result, moved, {{0, 5, c.movedEnd, 5}})) << c.name;
    EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(0, 0), P(0, 10)), {{0, 0, 0, 5}})) << c.name;
    EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(10, 10), P(10, 5)), {}))
        << c.name << ": the upright goes";
    oWire* lower = WireBetween(signal, P(10, 5), P(20, 5));
    if (c.movedEnd == 10)
      EXPECT_TRUE(KeepsPresentCourse(result, lower)) << c.name;
    else
      EXPECT_TRUE(HasCourse(result, lower, {})) << c.name;
    EXPECT_TRUE(HasCourse(result, uMiddle, {{40, c.uLine, 60, c.uLine}})) << c.name;
    EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(40, 0), P(40, 10)), {{40, 0, 40, c.uLine}}))
        << c.name;
    EXPECT_TRUE(board.answers.Messages().isEmpty()) << c.name << ": " << Reports(board);
  }
}

// The moved wire's end at a pad: the pad stays and a leg in one of the allowed
// directions joins it to the moved wire's new line; a leg along the line is never
// offered, and the cheapest of the others is taken.
TEST(OrthoMover, MovedEndAtAPad)
{
  tEditBoard board(
      EditBoard(Element("A", "P2", -2, 0), Signal(Ref("A", "2") + Wire(0, 0, 10, 0) + Wire(10, 0, 10, -10))));
  oSignal* signal = board.Sig("N");
  oWire* moved = WireBetween(signal, P(0, 0), P(10, 0));
  oWire* upright = WireBetween(signal, P(10, 0), P(10, -10));
  cOrthoMover mover(signal, {moved}, false);
  EXPECT_EQ(mover.ClassifyPoint(tVertexPosition{0, 0, 1}), 2) << "the pad holds the point";
  tOrthoResultMap result;
  mover.Move(Shift(0, 2), 0, result);
  EXPECT_TRUE(HasCourse(result, moved, {{0, 0, 2, 2}, {2, 2, 10, 2}}));
  EXPECT_TRUE(HasCourse(result, upright, {{10, 2, 10, -10}}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// A moved via takes the wires at it along; it moves by the full displacement and the
// wires are joined at its new place. A stationary wire at each far end is cut or
// lengthened to meet them.
TEST(OrthoMover, MovedViaIsJoinedAtItsNewPlace)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Via(10, 0) +
                                               Wire(0, 0, 0, -10) + Wire(10, 10, 20, 10))));
  oSignal* signal = board.Sig("N");
  oAny* via = nullptr;
  ForEachObject(signal->GetChildren(), [&](oAny* child) {
    if (child->ToVia())
      via = child;
  });
  ASSERT_NE(via, nullptr);
  oWire* a = WireBetween(signal, P(0, 0), P(10, 0));
  oWire* b = WireBetween(signal, P(10, 0), P(10, 10));
  cOrthoMover mover(signal, {via}, false);
  EXPECT_TRUE(mover.GetMoveSet().Contains(a));
  EXPECT_TRUE(mover.GetMoveSet().Contains(b));
  EXPECT_FALSE(mover.IsWiresOnly());
  tOrthoResultMap result;
  mover.Move(Shift(3, 3), 0, result);
  EXPECT_TRUE(HasCourse(result, a, {{0, 3, 13, 3}}));
  EXPECT_TRUE(HasCourse(result, b, {{13, 3, 13, 10}}));
  EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(0, 0), P(0, -10)), {{0, 3, 0, -10}}));
  EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(10, 10), P(20, 10)), {{13, 10, 20, 10}}));
  EXPECT_FALSE(result.Contains(via)) << "vias are the object mover's to move";
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// With the control key a slanted wire first turns about its midpoint onto the nearest
// allowed direction: 30 degrees become 45.
TEST(OrthoMover, ControlKeyTurnsA30DegreeWireTo45)
{
  const double x = 17.3205; // (x, 10) lies at 30 degrees
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, x, 10) + Wire(50, 0, 60, 0))));
  oSignal* signal = board.Sig("N");
  oWire* slanted = WireBetween(signal, P(0, 0), P(x, 10));
  ASSERT_NE(slanted, nullptr);
  for (const bool control : {false, true}) {
    cOrthoMover mover(signal, {slanted}, control);
    tOrthoResultMap result;
    mover.Move(Shift(1, 2), 0, result);
    const std::vector<tOrthoSegment>* course = result.Find(slanted);
    ASSERT_TRUE(course && course->size() == 1u) << control;
    const tOrthoSegment& s = course->front();
    const double degrees = std::atan2(double(s.y2) - s.y1, double(s.x2) - s.x1) * 180 / M_PI;
    EXPECT_NEAR(std::fmod(degrees + 360, 180), control ? 45 : 30, 1e-4) << control;
    // The midpoint moves by the displacement in both cases.
    EXPECT_NEAR((double(s.x1) + s.x2) / 2, (slanted->x1 + double(slanted->x2)) / 2 + Units(1), 1) << control;
    EXPECT_NEAR((double(s.y1) + s.y2) / 2, (slanted->y1 + double(slanted->y2)) / 2 + Units(2), 1) << control;
    EXPECT_TRUE(KeepsPresentCourse(result, WireBetween(signal, P(50, 0), P(60, 0))));
  }
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// A wire hanging from one stationary wire, its other end free: carried across that
// wire's line, it is mirrored across the perpendicular through its free end, so that it
// still leaves the stationary wire on the side it came from.
TEST(OrthoMover, FreeEndCarriedAcrossItsFixedWireIsMirrored)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(10, 0, 20, 0) + Wire(10, 0, 0, 10))));
  oSignal* signal = board.Sig("N");
  oWire* hanging = WireBetween(signal, P(10, 0), P(0, 10));
  oWire* fixed = WireBetween(signal, P(10, 0), P(20, 0));
  cOrthoMover mover(signal, {hanging}, false);
  tOrthoResultMap result;
  mover.Move(Shift(0, -20), 0, result);
  EXPECT_TRUE(HasCourse(result, hanging, {{10, 0, 0, -10}}));
  EXPECT_TRUE(KeepsPresentCourse(result, fixed));

  // Not carried across, nothing is mirrored: the wire keeps its direction.
  tOrthoResultMap near;
  mover.Move(Shift(0, -5), 0, near);
  EXPECT_TRUE(HasCourse(near, hanging, {{5, 0, 0, 5}}));
  EXPECT_TRUE(HasCourse(near, fixed, {{5, 0, 20, 0}}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// A polygon's outline is re-routed as a signal's wires are; the graph of its outline is
// built at the first step and kept for the next.
TEST(OrthoMover, PolygonOutlineEdgeMoved)
{
  tEditBoard board(EditBoard(QString(), Signal(Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}}))));
  oPolygon* polygon = FirstPolygon(board.Sig("N"));
  ASSERT_NE(polygon, nullptr);
  oWire* top = WireBetween(polygon, P(20, 10), P(0, 10));
  ASSERT_NE(top, nullptr);
  cOrthoMover mover(polygon, {top}, false);
  const cConnectivityGraph* graph = mover.GetSourceGraph();
  ASSERT_NE(graph, nullptr);
  const std::vector<std::string> before = GraphSnapshot(*graph);
  EXPECT_EQ(before.size(), 4u);
  for (const double dy : {3.0, -4.0}) {
    tOrthoResultMap result;
    mover.Move(Shift(0, dy), 0, result);
    const double line = 10 + dy;
    EXPECT_EQ(result.size(), 4u);
    EXPECT_TRUE(HasCourse(result, top, {{20, line, 0, line}})) << dy;
    EXPECT_TRUE(HasCourse(result, WireBetween(polygon, P(20, 0), P(20, 10)), {{20, 0, 20, line}})) << dy;
    EXPECT_TRUE(HasCourse(result, WireBetween(polygon, P(0, 10), P(0, 0)), {{0, line, 0, 0}})) << dy;
    EXPECT_TRUE(KeepsPresentCourse(result, WireBetween(polygon, P(0, 0), P(20, 0)))) << dy;
    EXPECT_EQ(mover.GetSourceGraph(), graph) << "the outline's graph is kept";
    EXPECT_EQ(GraphSnapshot(*mover.GetSourceGraph()), before);
  }
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// Copper that no route reaches keeps its present course, each wire of an edge shared by
// two wires included.
TEST(OrthoMover, CopperNoRouteReachesKeepsItsCourse)
{
  tEditBoard board(
      EditBoard(QString(), UShape().replace(QLatin1String("</signal>"),
                                            Wire(30, 0, 40, 0) + Wire(40, 0, 30, 0) + Wire(40, 0, 40, 5) +
                                                QStringLiteral("</signal>"))));
  oSignal* signal = board.Sig("N");
  std::vector<oWire*> apart;
  for (oWire* wire : WiresOf(signal))
    if (wire->x1 >= Units(30))
      apart.push_back(wire);
  ASSERT_EQ(apart.size(), 3u);
  cOrthoMover mover(signal, {WireBetween(signal, P(0, 10), P(20, 10))}, false);
  tOrthoResultMap result;
  mover.Move(Shift(0, 3), 0, result);
  EXPECT_EQ(result.size(), 6u);
  for (const oWire* wire : apart)
    EXPECT_TRUE(KeepsPresentCourse(result, wire));
}

namespace {

using tPlaneSegments = std::vector<std::array<double, 4>>;

// The segments of all the wires' courses in mm, each from its smaller end, sorted: the
// shape without regard to which wire carries which piece.
tPlaneSegments Shape(const tOrthoResultMap& result)
{
  tPlaneSegments shape;
  for (const auto& entry : result)
    for (const tOrthoSegment& s : entry.second) {
      std::array<double, 4> piece{double(s.x1) / kMm, double(s.y1) / kMm, double(s.x2) / kMm,
                                  double(s.y2) / kMm};
      if (std::make_pair(piece[2], piece[3]) < std::make_pair(piece[0], piece[1]))
        piece = {piece[2], piece[3], piece[0], piece[1]};
      shape.push_back(piece);
    }
  std::sort(shape.begin(), shape.end());
  return shape;
}

} // namespace

// Moved wires that pass a stationary pad keep it: each wire gets legs from the pad to
// its own new line, and the new course runs through the pad. Element A (P2) at (12, 0)
// has its pad 1 at (10, 0); the chain's far ends turn down into stationary wires.
TEST(OrthoMover, MovedChainThroughAStationaryPadKeepsThePad)
{
  struct tCase {
    const char* name;
    QString signal;
    std::vector<std::pair<tPoint, tPoint>> moved;
    double dx, dy;
    tPlaneSegments shape;
  };
  const std::vector<tCase> cases = {
      {"straight through the pad",
       Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0) + Wire(0, 0, 0, -10) + Wire(20, 0, 20, -10),
       {{P(0, 0), P(10, 0)}, {P(10, 0), P(20, 0)}},
       0,
       2,
       {{0, -10, 0, 2}, {0, 2, 8, 2}, {8, 2, 10, 0}, {10, 0, 12, 2}, {12, 2, 20, 2}, {20, -10, 20, 2}}},
      {"turning at the pad",
       Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Wire(0, 0, 0, -10) + Wire(10, 10, 20, 10),
       {{P(0, 0), P(10, 0)}, {P(10, 0), P(10, 10)}},
       3,
       3,
       {{0, -10, 0, 3}, {0, 3, 7, 3}, {7, 3, 10, 0}, {10, 0, 13, 3}, {13, 3, 13, 10}, {13, 10, 20, 10}}},
      {"bending at the pad, the legs of one wire off the other's line",
       Wire(0, 0, 10, 0) + Wire(10, 0, 20, 5) + Wire(0, 0, 0, -10) + Wire(20, 5, 20, 15),
       {{P(0, 0), P(10, 0)}, {P(10, 0), P(20, 5)}},
       0,
       2,
       {{0, -10, 0, 2},
        {0, 2, 8, 2},
        {8, 2, 10, 2},
        {10, 0, 10, 2},
        {10, 2, 14, 4},
        {14, 4, 20, 7},
        {20, 7, 20, 15}}},
  };
  for (const tCase& c : cases) {
    tEditBoard board(EditBoard(Element("A", "P2", 12, 0), Signal(Ref("A", "1") + c.signal)));
    oSignal* signal = board.Sig("N");
    std::vector<oAny*> moved;
    for (const auto& [a, b] : c.moved)
      moved.push_back(WireBetween(signal, a, b));
    cOrthoMover mover(signal, moved, false);
    ASSERT_EQ(mover.GetRoutes().size(), 1u) << c.name << ": the pad is no terminal";
    tOrthoResultMap result;
    mover.Move(Shift(c.dx, c.dy), 0, result);
    EXPECT_EQ(Shape(result), c.shape) << c.name;
    EXPECT_TRUE(board.answers.Messages().isEmpty()) << c.name << ": " << Reports(board);
  }
}

// A stationary wire cut at a joint of a route that falls back to the cheapest path
// (here because one end of the route is at a pad) stays, lengthened to the new line.
TEST(OrthoMover, StationaryBranchAtAJointSurvivesTheFallback)
{
  tEditBoard board(
      EditBoard(Element("A", "P2", -2, 0), Signal(Ref("A", "2") + Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0) +
                                                  Wire(10, 0, 10, -10) + Wire(20, 0, 20, -10))));
  oSignal* signal = board.Sig("N");
  cOrthoMover mover(signal, {WireBetween(signal, P(0, 0), P(10, 0)), WireBetween(signal, P(10, 0), P(20, 0))},
                    false);
  tOrthoResultMap result;
  mover.Move(Shift(0, 2), 0, result);
  EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(10, 0), P(10, -10)), {{10, 2, 10, -10}}));
  EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(20, 0), P(20, -10)), {{20, 2, 20, -10}}));
  EXPECT_EQ(
      Shape(result),
      (tPlaneSegments{{0, 0, 2, 2}, {2, 2, 10, 2}, {10, -10, 10, 2}, {10, 2, 20, 2}, {20, -10, 20, 2}}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// With the control key the legs from a pad go to the turned wire's line, on which its
// other end lands: every piece runs in an allowed direction.
TEST(OrthoMover, ControlKeyWireFromAPad)
{
  const double x = 17.3205; // (x, 10) from the pad lies at 30 degrees
  tEditBoard board(EditBoard(Element("A", "P2", -2, 0), Signal(Ref("A", "2") + Wire(0, 0, x, 10))));
  oSignal* signal = board.Sig("N");
  oWire* slanted = WireBetween(signal, P(0, 0), P(x, 10));
  cOrthoMover mover(signal, {slanted}, true);
  tOrthoResultMap result;
  mover.Move(Shift(0, 3), 0, result);
  const std::vector<tOrthoSegment>* course = result.Find(slanted);
  ASSERT_TRUE(course && !course->empty());
  bool atPad = false;
  for (const tOrthoSegment& s : *course) {
    atPad = atPad || (s.x1 == 0 && s.y1 == 0) || (s.x2 == 0 && s.y2 == 0);
    const double degrees = std::atan2(double(s.y2) - s.y1, double(s.x2) - s.x1) * 180 / M_PI;
    const double off = std::fmod(std::fmod(degrees, 45) + 45, 45);
    EXPECT_LT(std::min(off, 45 - off), 1e-3) << Describe(*course);
  }
  EXPECT_TRUE(atPad) << Describe(*course);
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// The route's points are walked in route order; a point that reduces the displacement
// has the points before it walked again with the reduced one. The step is put at the
// route's second point (the order is the mover's, read from a first mover), so that the
// upright at the first point must be cut again.
TEST(OrthoMover, AReducedDisplacementRedoesTheRoutesEarlierPoints)
{
  tEditBoard probe(
      EditBoard(QString(), Signal(Wire(0, 0, 0, 10) + Wire(0, 10, 10, 10) + Wire(10, 0, 10, 10))));
  oSignal* probeSignal = probe.Sig("N");
  cOrthoMover order(probeSignal, {WireBetween(probeSignal, P(0, 10), P(10, 10))}, false);
  ASSERT_EQ(order.GetRoutes().size(), 1u);
  const bool stepRight = order.GetRoutes()[0].back() == tVertexPosition{Units(10), Units(10), 1};
  // The step hangs from the second point, the upright stands under the first.
  const double s = stepRight ? 10 : 0, u = stepRight ? 0 : 10, away = stepRight ? 20 : -10;
  tEditBoard board(EditBoard(
      QString(), Signal(Wire(u, 0, u, 10) + Wire(0, 10, 10, 10) + Wire(s, 10, s, 5) + Wire(s, 5, away, 5))));
  oSignal* signal = board.Sig("N");
  oWire* moved = WireBetween(signal, P(0, 10), P(10, 10));
  cOrthoMover mover(signal, {moved}, false);
  ASSERT_EQ(mover.GetRoutes()[0].back(), (tVertexPosition{Units(s), Units(10), 1}));
  tOrthoResultMap result;
  mover.Move(Shift(0, -8), 0, result);
  EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(u, 0), P(u, 10)), {{u, 0, u, 5}}));
  EXPECT_TRUE(HasCourse(result, moved, {{u, 5, away, 5}}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// With wires only, a later route that stops short has every route computed again with
// its displacement. The route that the mover computes first (read from a first mover)
// gets the deeper step, so only the restart brings its wire up to the other's line.
TEST(OrthoMover, ALaterRouteThatStopsShortRestartsTheOthers)
{
  const auto step = [](double x, double low) {
    return Wire(x, 0, x, 10) + Wire(x, 10, x + 10, 10) + Wire(x + 10, 10, x + 10, low) +
           Wire(x + 10, low, x + 20, low);
  };
  tEditBoard probe(EditBoard(QString(), Signal(step(0, 5) + step(40, 5))));
  oSignal* probeSignal = probe.Sig("N");
  cOrthoMover order(
      probeSignal,
      {WireBetween(probeSignal, P(0, 10), P(10, 10)), WireBetween(probeSignal, P(40, 10), P(50, 10))}, false);
  ASSERT_EQ(order.GetRoutes().size(), 2u);
  const double first = order.GetRoutes()[0].front().x < Units(30) ? 0 : 40;
  const double second = 40 - first;

  tEditBoard board(EditBoard(QString(), Signal(step(first, 5) + step(second, 7))));
  oSignal* signal = board.Sig("N");
  oWire* firstMoved = WireBetween(signal, P(first, 10), P(first + 10, 10));
  oWire* secondMoved = WireBetween(signal, P(second, 10), P(second + 10, 10));
  cOrthoMover mover(signal, {firstMoved, secondMoved}, false);
  tOrthoResultMap result;
  mover.Move(Shift(0, -8), 0, result);
  EXPECT_TRUE(HasCourse(result, firstMoved, {{first, 7, first + 10, 7}}));
  EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(first, 0), P(first, 10)), {{first, 0, first, 7}}));
  EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(first + 10, 10), P(first + 10, 5)),
                        {{first + 10, 7, first + 10, 5}}));
  EXPECT_TRUE(HasCourse(result, WireBetween(signal, P(second, 0), P(second, 10)), {{second, 0, second, 7}}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// A moved via keeps the full displacement even when its wire has to stop short: the via
// is joined to the wire's reduced line by a leg in an allowed direction.
TEST(OrthoMover, MovedViaKeepsTheFullDisplacementWhenItsWireStopsShort)
{
  tEditBoard board(EditBoard(
      QString(), Signal(Via(0, 10) + Wire(0, 10, 10, 10) + Wire(10, 10, 10, 5) + Wire(10, 5, 20, 5))));
  oSignal* signal = board.Sig("N");
  oAny* via = nullptr;
  ForEachObject(signal->GetChildren(), [&](oAny* child) {
    if (child->ToVia())
      via = child;
  });
  cOrthoMover mover(signal, {via}, false);
  tOrthoResultMap result;
  mover.Move(Shift(0, -8), 0, result);
  // The wire takes over the lower wire's course; the upright and the lower wire go.
  oWire* moved = WireBetween(signal, P(0, 10), P(10, 10));
  EXPECT_TRUE(HasCourse(result, moved, {{0, 2, 3, 5}, {3, 5, 20, 5}}));
  EXPECT_EQ(Shape(result), (tPlaneSegments{{0, 2, 3, 5}, {3, 5, 20, 5}}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// Carried further than half its length, the legs from its two fixed ends cross before
// they reach the moved wire's line: they are split at the crossing, and the cheapest
// way between the ends is the two halves of the legs.
TEST(OrthoMover, CrossingLegsAreSplitAndTheCheapestPiecesStay)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0) + Wire(20, 0, 30, 0))));
  oSignal* signal = board.Sig("N");
  oWire* middle = WireBetween(signal, P(10, 0), P(20, 0));
  cOrthoMover mover(signal, {middle}, false);
  tOrthoResultMap result;
  mover.Move(Shift(0, 8), 0, result);
  EXPECT_TRUE(HasCourse(result, middle, {{10, 0, 15, 5}, {15, 5, 20, 0}}));
  EXPECT_TRUE(KeepsPresentCourse(result, WireBetween(signal, P(0, 0), P(10, 0))));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

} // namespace OrthoMoverTest

// Reaches into a mover to take a route point's result away between computing and
// applying the routes, which nothing else can arrange.
struct cOrthoMoverTestAccess {
  static void StepWithoutResult(cOrthoMover& mover, const cTransformation& transformation,
                                tOrthoResultMap& result)
  {
    mover.ResetRoutingGraph(result);
    mover.MoveRoutes(transformation, 0);
    const tVertexPosition dropped = mover.m_routes.front().back();
    cOrthoMover::tRouteResults kept;
    for (const auto& [position, routeResult] : mover.m_routeResults.front())
      if (position != dropped)
        kept[position] = routeResult;
    mover.m_routeResults.front() = std::move(kept);
    mover.FinishStep(result);
    mover.ClearStepState();
  }
};

namespace OrthoMoverTest {

// A step that cannot finish leaves every wire as it is: the object mover deletes a wire
// whose list is empty, so the reset entries alone would take the owner's wires away.
TEST(OrthoMover, AStepThatFailsGivesEveryWireItsPresentCourse)
{
  tEditBoard board(EditBoard(QString(), UShape()));
  oSignal* signal = board.Sig("N");
  cOrthoMover mover(signal, {WireBetween(signal, P(0, 10), P(20, 10))}, false);
  tOrthoResultMap result;
  cOrthoMoverTestAccess::StepWithoutResult(mover, Shift(0, 3), result);
  EXPECT_EQ(result.size(), 3u);
  for (const oWire* wire : WiresOf(signal))
    EXPECT_TRUE(KeepsPresentCourse(result, wire));
  EXPECT_FALSE(board.answers.Messages().isEmpty()) << "the inconsistency is reported";

  // The mover is not left in a broken state: the next step works.
  board.answers.Clear();
  tOrthoResultMap next;
  mover.Move(Shift(0, 3), 0, next);
  EXPECT_TRUE(HasCourse(next, WireBetween(signal, P(0, 10), P(20, 10)), {{0, 13, 20, 13}}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

namespace {

// A result with its wires told by their place in the owner's list, so that results of
// two boards of the same text compare.
std::vector<std::pair<int, std::vector<tOrthoSegment>>> Indexed(const tOrthoResultMap& result,
                                                                const oAny* owner)
{
  const std::vector<oWire*> wires = WiresOf(owner);
  std::vector<std::pair<int, std::vector<tOrthoSegment>>> list;
  for (const auto& [object, segments] : result)
    list.emplace_back(int(std::find(wires.begin(), wires.end(), object) - wires.begin()), segments);
  return list;
}

} // namespace

// The same move gives the same map, entry order included, on the same mover after
// other steps and on a second copy of the board whose objects lie elsewhere in memory;
// and no step changes the signal's graph or its wire lists.
TEST(OrthoMover, RepeatedStepsGiveTheSameMapAndLeaveTheSignalsGraph)
{
  struct tCase {
    const char* name;
    QString elements;
    QString signal;
    std::vector<std::pair<tPoint, tPoint>> moved;
    double dx, dy;
  };
  const std::vector<tCase> cases = {
      {"U", QString(), UShape(), {{P(0, 10), P(20, 10)}}, 0, 3},
      {"straight",
       QString(),
       Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0) + Wire(20, 0, 30, 0)),
       {{P(10, 0), P(20, 0)}},
       0,
       2},
      {"step",
       QString(),
       Signal(Wire(0, 0, 0, 10) + Wire(0, 10, 10, 10) + Wire(10, 10, 10, 5) + Wire(10, 5, 20, 5) +
              Wire(40, 0, 40, 10) + Wire(40, 10, 60, 10) + Wire(60, 0, 60, 10)),
       {{P(0, 10), P(10, 10)}, {P(40, 10), P(60, 10)}},
       0,
       -8},
      {"pad",
       Element("A", "P2", -2, 0),
       Signal(Ref("A", "2") + Wire(0, 0, 10, 0) + Wire(10, 0, 10, -10)),
       {{P(0, 0), P(10, 0)}},
       0,
       2},
  };
  for (const tCase& c : cases) {
    std::vector<std::pair<int, std::vector<tOrthoSegment>>> first;
    for (int copy = 0; copy < 2; ++copy) {
      tEditBoard board(EditBoard(c.elements, c.signal));
      oSignal* signal = board.Sig("N");
      std::vector<oAny*> moved;
      for (const auto& [a, b] : c.moved)
        moved.push_back(WireBetween(signal, a, b));
      cOrthoMover mover(signal, moved, false);
      const std::vector<std::string> graph = GraphSnapshot(signal->GetConnectivityGraph());
      tOrthoResultMap once, other, again;
      mover.Move(Shift(c.dx, c.dy), 0, once);
      EXPECT_EQ(GraphSnapshot(signal->GetConnectivityGraph()), graph) << c.name;
      mover.Move(Shift(c.dy, c.dx), 0, other);
      EXPECT_EQ(GraphSnapshot(signal->GetConnectivityGraph()), graph) << c.name;
      mover.Move(Shift(c.dx, c.dy), 0, again);
      EXPECT_EQ(GraphSnapshot(signal->GetConnectivityGraph()), graph) << c.name;
      EXPECT_EQ(Indexed(again, signal), Indexed(once, signal)) << c.name;
      if (copy == 0)
        first = Indexed(once, signal);
      else
        EXPECT_EQ(Indexed(once, signal), first) << c.name << ": a second board";
    }
  }
}

namespace {

// A wire written with all the digits its ends need.
QString ExactWire(double x1, double y1, double x2, double y2)
{
  return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.2\" layer=\"1\"/>\n")
      .arg(QString::number(x1, 'g', 12), QString::number(y1, 'g', 12), QString::number(x2, 'g', 12),
           QString::number(y2, 'g', 12));
}

// Every piece of every new course runs along its wire's old direction, square to it or
// in one of the four allowed directions.
::testing::AssertionResult KeepsDirections(const tOrthoResultMap& result)
{
  const auto parallel = [](tPoint a, tPoint b) {
    return !OrthoMover::IsNotParallel(tPoint(), a, tPoint(), b);
  };
  for (const auto& [object, course] : result) {
    const oWire* wire = object->ToWire();
    if (!wire)
      continue;
    const tPoint old(wire->x2 - wire->x1, wire->y2 - wire->y1);
    for (const tOrthoSegment& s : course) {
      const tPoint now(s.x2 - s.x1, s.y2 - s.y1);
      bool kept = parallel(now, old) || parallel(now, tPoint(-old.y, old.x));
      for (const tPoint& allowed : OrthoMover::AllowedDirections)
        kept = kept || parallel(now, allowed);
      if (!kept)
        return ::testing::AssertionFailure() << "a slanted piece in " << Describe(course);
    }
  }
  return ::testing::AssertionSuccess();
}

// The pieces of all new courses hang together and reach the points given.
::testing::AssertionResult HangsTogether(const tOrthoResultMap& result, const std::vector<tPoint>& points)
{
  std::vector<std::pair<tPoint, tPoint>> pieces;
  for (const auto& entry : result)
    for (const tOrthoSegment& s : entry.second)
      pieces.emplace_back(tPoint(s.x1, s.y1), tPoint(s.x2, s.y2));
  if (pieces.empty())
    return ::testing::AssertionFailure() << "no course";
  std::vector<tPoint> reached{pieces.front().first};
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [a, b] : pieces) {
      const bool hasA = std::find(reached.begin(), reached.end(), a) != reached.end();
      const bool hasB = std::find(reached.begin(), reached.end(), b) != reached.end();
      if (hasA != hasB) {
        reached.push_back(hasA ? b : a);
        grown = true;
      }
    }
  }
  for (const auto& [a, b] : pieces)
    if (std::find(reached.begin(), reached.end(), a) == reached.end())
      return ::testing::AssertionFailure()
             << "a piece at " << a.x / double(kMm) << "," << a.y / double(kMm) << " is cut off";
  for (const tPoint& point : points)
    if (std::find(reached.begin(), reached.end(), point) == reached.end())
      return ::testing::AssertionFailure()
             << "nothing reaches " << point.x / double(kMm) << "," << point.y / double(kMm);
  return ::testing::AssertionSuccess();
}

} // namespace

// Where the back-propagation stops the move short, what it hands back still keeps to
// the directions: the moved wire along its own, legs and closing pieces along allowed
// ones, stationary wires cut or lengthened along theirs.
TEST(OrthoMover, ShortenedMovesKeepTheDirections)
{
  struct tCase {
    const char* name;
    QString elements;
    QString signal;
    std::vector<std::pair<tPoint, tPoint>> moved;
    bool via;
    double dx, dy;
    std::vector<tPoint> reached;
  };
  const std::vector<tCase> cases = {
      // The move stops on the line of a chain wire less than a degree off the moved
      // wire's direction: the moved wire cannot take over that wire up to its far end.
      {"a chain wire within a degree of the moved wire",
       QString(),
       Wire(0, 0, 100, 1) + Wire(100, 1, 101, 2) + Wire(101, 2, 10, 2),
       {{P(0, 0), P(100, 1)}},
       false,
       0,
       3,
       {P(10, 2)}},
      // The same for a moved via, whose wire is joined to the chain where the chain wire
      // meets its new line, the chain wire staying as it was.
      {"a moved via's wire stopped on a chain wire within a degree of it",
       QString(),
       Via(1.45, 6.45) + ExactWire(1.45, 6.45, 4.95, 2.95) + ExactWire(4.95, 2.95, 5.228696875, 2.95) +
           ExactWire(5.228696875, 2.95, 5.49605, 2.6869625) +
           ExactWire(5.49605, 2.6869625, 268.89153125, 3.75846875),
       {},
       true,
       4,
       1.75,
       {P(5.45, 8.2), P(268.89153125, 3.75846875)}},
      // The moved wires' far line stops short; the legs from the pad close up to the free
      // joint where it now lies, not where the full displacement would have put it.
      {"legs from a pad to a free joint moved by the reduced displacement",
       Element("A", "P2", 48, 0),
       Ref("A", "2") + Wire(50, 0, 49, -1) + Wire(49, -1, 20, -1) + Wire(20, -1, 0, 0) + Wire(0, 0, -20, 0),
       {{P(50, 0), P(49, -1)}, {P(49, -1), P(20, -1)}},
       false,
       0,
       2.5,
       {P(50, 0), P(-20, 0)}},
      // A via carried across the line of the diagonal its wire meets, where the mirrored
      // wire finds nothing to stop on: the wire is routed as it lies and the via joined
      // to it.
      {"a via carried across its stationary wire's line, the mirrored wire stopped",
       QString(),
       Via(0, 0) + Wire(0, 0, 2, 0) + Wire(2, 0, 1, -1) + Wire(1, -1, 100, -1),
       {},
       true,
       0.75,
       -1.5,
       {P(0.75, -1.5), P(100, -1)}},
      // The neighbour's line meets the chain at the far end's wire: the moved wire is
      // squeezed to that point, and both its ends must be cut there to the unit.
      {"a slanted wire squeezed to the point where its neighbour's line meets the chain",
       QString(),
       ExactWire(11.7863625, 6.2863625, 15.710528125, 6.5) + ExactWire(11.7863625, 6.2863625, 15.2, 9.7) +
           ExactWire(15.710528125, 6.5, 77, 6.5),
       {{P(11.7863625, 6.2863625), P(15.710528125, 6.5)}},
       false,
       1.25,
       3,
       {P(15.2, 9.7), P(77, 6.5)}},
  };
  for (const tCase& c : cases) {
    tEditBoard board(EditBoard(c.elements, Signal(c.signal)));
    oSignal* signal = board.Sig("N");
    ASSERT_NE(signal, nullptr) << c.name;
    std::vector<oAny*> moved;
    for (const auto& [a, b] : c.moved) {
      moved.push_back(WireBetween(signal, a, b));
      ASSERT_NE(moved.back(), nullptr) << c.name;
    }
    if (c.via)
      ForEachObject(signal->GetChildren(), [&](oAny* child) {
        if (child->ToVia())
          moved.push_back(child);
      });
    cOrthoMover mover(signal, moved, false);
    tOrthoResultMap result;
    mover.Move(Shift(c.dx, c.dy), 0, result);
    std::string shape;
    for (const auto& piece : Shape(result))
      shape += " (" + std::to_string(piece[0]) + "," + std::to_string(piece[1]) + ")-(" +
               std::to_string(piece[2]) + "," + std::to_string(piece[3]) + ")";
    EXPECT_TRUE(KeepsDirections(result)) << c.name << ":" << shape;
    EXPECT_TRUE(HangsTogether(result, c.reached)) << c.name;
    EXPECT_TRUE(board.answers.Messages().isEmpty()) << c.name << ": " << Reports(board);
  }
}

} // namespace OrthoMoverTest

namespace OrthoMoverTest {

// What a step hands back still hangs together where the copper did, and reaches the
// points that stay, and a moved chain stays where it was carried: none of its pieces
// leaves the box of the chain before and after the move.
TEST(OrthoMover, MovesKeepTheCopperInOnePiece)
{
  struct tCase {
    const char* name;
    QString elements;
    QString signal;
    std::vector<std::pair<tPoint, tPoint>> moved;
    double dx, dy;
    std::vector<tPoint> reached;
  };
  const std::vector<tCase> cases = {
      // A chain of two wires hanging from a joint at its end, its free end carried onto
      // the line of the stationary wire it hangs from: it is not turned over about its
      // free end, which would throw it the chain's length beyond that end.
      {"a hanging chain's free end carried onto its stationary wire's line",
       QString(),
       Wire(70.7, 12.7, 72.2, 12.7) + Wire(72.7, 13.2, 72.2, 12.7) + Wire(274.5, 13.2, 72.7, 13.2),
       {{P(72.7, 13.2), P(72.2, 12.7)}, {P(274.5, 13.2), P(72.7, 13.2)}},
       0.75,
       -0.5,
       {P(70.7, 12.7), P(275.25, 12.7)}},
      // The same carried across that line.
      {"a hanging chain's free end carried across its stationary wire's line",
       QString(),
       Wire(70.7, 12.7, 72.2, 12.7) + Wire(72.7, 13.2, 72.2, 12.7) + Wire(274.5, 13.2, 72.7, 13.2),
       {{P(72.7, 13.2), P(72.2, 12.7)}, {P(274.5, 13.2), P(72.7, 13.2)}},
       0.75,
       -1,
       {P(70.7, 12.7), P(275.25, 12.2)}},
      // A wire from a pad to a joint where two stationary wires run on in one line: the
      // wire's end at the pad is held, its new line meets the stationary line on one side
      // of the joint, and the wire on the other side still reaches the joint's copper.
      {"a wire from a pad to the middle of a straight stationary line",
       Element("A", "P2", 372.7, 7.3),
       Ref("A", "1") + ExactWire(372.378053125, 6.228053125, 370.7, 7.90610625) +
           ExactWire(370.7, 7.3, 370.7, 7.90610625) + ExactWire(370.7, 7.90610625, 369.15610625, 9.45) +
           ExactWire(369.15610625, 9.45, 338.45, 9.45),
       {{P(370.7, 7.3), P(370.7, 7.90610625)}},
       1.5,
       -4,
       {P(370.7, 7.3), P(372.378053125, 6.228053125), P(338.45, 9.45)}},
      // A short wire between two joints carried off both: one joint also holds a stub,
      // whose piece to the new course must still reach the wires that stay at the joint.
      {"a wire between two joints, one of them with a stub",
       QString(),
       Wire(68.1, 7.3, 65.35, 4.55) + Wire(65.35, 4.55, 10.9, 4.55) + Wire(10.9, 7.3, 10.05, 7.3) +
           ExactWire(10.97926875, 6.37073125, 10.05, 7.3) + Wire(10.9, 4.55, 10.9, 7.3) +
           Wire(10.05, 8.1, 10.9, 8.95) + Wire(10.05, 8.1, 10.05, 7.3),
       {{P(10.9, 7.3), P(10.05, 7.3)}},
       -1.75,
       1,
       {P(68.1, 7.3), P(10.9, 8.95), P(10.97926875, 6.37073125)}},
  };
  for (const tCase& c : cases) {
    tEditBoard board(EditBoard(c.elements, Signal(c.signal)));
    oSignal* signal = board.Sig("N");
    ASSERT_NE(signal, nullptr) << c.name;
    std::vector<oAny*> moved;
    cBox box;
    for (const auto& [a, b] : c.moved) {
      moved.push_back(WireBetween(signal, a, b));
      ASSERT_NE(moved.back(), nullptr) << c.name;
      for (const tPoint p : {a, b}) {
        box.Unite(cBox(p.x, p.y, p.x, p.y));
        box.Unite(cBox(p.x + Units(c.dx), p.y + Units(c.dy), p.x + Units(c.dx), p.y + Units(c.dy)));
      }
    }
    for (const oWire* wire : WiresOf(signal))
      for (const tPoint p : {wire->OneEnd(), wire->OtherEnd()})
        box.Unite(cBox(p.x, p.y, p.x, p.y));
    cOrthoMover mover(signal, moved, false);
    tOrthoResultMap result;
    mover.Move(Shift(c.dx, c.dy), 0, result);
    std::string shape;
    for (const auto& piece : Shape(result))
      shape += " (" + std::to_string(piece[0]) + "," + std::to_string(piece[1]) + ")-(" +
               std::to_string(piece[2]) + "," + std::to_string(piece[3]) + ")";
    EXPECT_TRUE(HangsTogether(result, c.reached)) << c.name << ":" << shape;
    EXPECT_TRUE(KeepsDirections(result)) << c.name << ":" << shape;
    for (const auto& entry : result)
      for (const tOrthoSegment& s : entry.second)
        EXPECT_TRUE(box.Contains(s.x1, s.y1) && box.Contains(s.x2, s.y2)) << c.name << ": " << Describe({s});
    EXPECT_TRUE(board.answers.Messages().isEmpty()) << c.name << ": " << Reports(board);
  }
}

} // namespace OrthoMoverTest
