// One step of ROUTEMULTI's bundle on routes that start at the pads of a small board of
// their own, driven through the command's operations without mouse events: the anchor
// line and the order of the routes along it, the distances of the bundle, where the
// lead and its followers go, the via patterns, the follower arc, the stubs out of
// rectangular SMDs and the order of the repairs between neighbours.
#include "route_command_fixture.h"

#include "model/o_contac.h"
#include "model/o_wire.h"
#include "routing/d_multiroute.h"
#include "routing/violationdetector.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace MultiRouteStepTest {

using namespace RouteCommand;

// What a route starts at: a round through-hole pad, SMDs of 0.5 x 1.5 mm and of 1 x 1 mm,
// or the open end of a 5 mm top-layer wire that arrives from below or from above.
enum tPadKind { RoundPad, RectSmd, SquareSmd, WireFromBelow, WireFromAbove };

// The coordinates are millimetres and the defaults let a test write {10, 10} for an unrotated
// round pad. The rotation goes into the element's text, so it has no effect on the two wire kinds,
// which get no element.
struct tPadSpot {
  double x, y;
  tPadKind kind = RoundPad;
  const char* rotation = "R0";
};

// The two wire kinds have no package, so both the board text and the start of the routes must ask
// this before they treat a spot as an element.
bool IsWireStart(tPadKind kind)
{
  return kind == WireFromBelow || kind == WireFromAbove;
}

// Every pad is element Pi's contact "1", every wire the only wire of its signal, and
// each alone in signal Si; the extra lines go into a signal X of their own. Clearances:
// 0.2 mm between wires, 0.3 mm between vias, 0.35 mm from a wire to a via; the grid is
// 1 mm.
QByteArray StepBoardText(const std::vector<tPadSpot>& pads, const QString& extra = QString())
{
  // Indexed by tPadKind, so the names must stand in the order of its first three values: RectSmd
  // is 1 and takes "RECT". The wire kinds, 3 and 4, would run past the end and are handled before
  // the lookup.
  static const char* const packages[] = {"ROUND", "RECT", "SQUARE"};
  QString elements, signalLines;
  for (size_t i = 0; i < pads.size(); ++i) {
    if (IsWireStart(pads[i].kind)) {
      // The far end lies 5 mm below or above the spot. tStepBoard's constructor repeats this sum
      // to find the wire again, so both places have to change together.
      const double from = pads[i].kind == WireFromBelow ? pads[i].y - 5 : pads[i].y + 5;
      signalLines += QStringLiteral("<signal name=\"S%1\">\n").arg(i) +
                     RouteBoard::Wire(pads[i].x, from, pads[i].x, pads[i].y) + QStringLiteral("</signal>\n");
      // The index is used up although no element is written, so a signal's number stays the number
      // of its spot even when pads and wires are mixed on one board.
      continue;
    }
    elements += QStringLiteral("<element name=\"P%1\" library=\"fix\" package=\"%2\" value=\"\" x=\"%3\" y=\"%4\" "
                               "rot=\"%5\"/>\n")
                    .arg(i)
                    .arg(QLatin1String(packages[pads[i].kind]))
                    .arg(pads[i].x)
                    .arg(pads[i].y)
                    .arg(QLatin1String(pads[i].rotation));
    // A single argument fills both places: signal Si refers to element Pi. The tests lean on this
    // when they name routes by the index of their pad.
    signalLines += QStringLiteral("<signal name=\"S%1\">\n<contactref element=\"P%1\" pad=\"1\"/>\n</signal>\n").arg(i);
  }
  // Signal X is written only when there is extra copper, so a board without it holds nothing but
  // the routes' own signals. The wire and via distances in the design rules are the ones the pitch
  // and push tests calculate with; changing one here changes their expected numbers.
  return (QStringLiteral(
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE kelvo SYSTEM \"kelvo.dtd\">\n"
              "<kelvo version=\"9.6.2\">\n<drawing>\n"
              "<grid distance=\"1\" unitdist=\"mm\" unit=\"mm\" style=\"lines\" multiple=\"1\" display=\"no\" "
              "altdistance=\"0.1\" altunitdist=\"mm\" altunit=\"mm\"/>\n<layers>\n"
              "<layer number=\"1\" name=\"Top\" color=\"4\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
              "<layer number=\"16\" name=\"Bottom\" color=\"1\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
              "<layer number=\"17\" name=\"Pads\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
              "<layer number=\"18\" name=\"Vias\" color=\"2\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
              "<layer number=\"19\" name=\"Unrouted\" color=\"6\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
              "<layer number=\"20\" name=\"Dimension\" color=\"24\" fill=\"1\" visible=\"yes\" active=\"yes\"/>\n"
              "</layers>\n<board>\n<plain/>\n<libraries>\n<library name=\"fix\">\n<packages>\n"
              "<package name=\"ROUND\">\n<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.6\" diameter=\"1\" shape=\"round\"/>\n"
              "</package>\n"
              "<package name=\"RECT\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"0.5\" dy=\"1.5\" layer=\"1\"/>\n</package>\n"
              "<package name=\"SQUARE\">\n<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n</package>\n"
              "</packages>\n</library>\n</libraries>\n"
              "<designrules name=\"r\">\n<param name=\"layerSetup\" value=\"(1*16)\"/>\n"
              "<param name=\"mdWireWire\" value=\"0.2mm\"/>\n<param name=\"mdViaVia\" value=\"0.3mm\"/>\n"
              "<param name=\"mdWireVia\" value=\"0.35mm\"/>\n</designrules>\n<elements>\n") +
          elements + QStringLiteral("</elements>\n<signals>\n") + signalLines +
          (extra.isEmpty() ? QString() : QStringLiteral("<signal name=\"X\">\n") + extra + QStringLiteral("</signal>\n")) +
          QStringLiteral("</signals>\n</board>\n</drawing>\n</kelvo>\n"))
      .toUtf8();
}

// The via the fixture's settings offer: 1 mm across, 0.4 mm drill; wires are 0.2 mm.
constexpr double ViaDiameterMm = 1.0;
// This must agree with the larger of mdViaVia and mdWireVia in the board text, here 0.35 against
// 0.3 mm, because the expected via pitch is built from it.
constexpr double ViaClearanceMm = 0.35;
constexpr double WidthMm = 0.2;

// ROUTEMULTI running on the board, with routes started at every pad in the order given.
class tStepBoard : public tRouteCommandBoard
{
public:
  // The widths, the via and the obstacle mode are in the settings before ROUTEMULTI starts; the
  // bend style is set once it runs. Afterwards the routes exist but no spacing has been chosen, so
  // a test sets one itself before it takes a step.
  explicit tStepBoard(const std::vector<tPadSpot>& pads, int bendStyle = 1, const QString& extra = QString(),
                      int obstacleMode = 0)
      : tRouteCommandBoard(StepBoardText(pads, extra))
  {
    ShowArea(0, 0, 60, 60);
    cDrawingSettings& settings = drawing()->GetSettings();
    settings.SetCurrentLayer(1);
    settings.wireWidth.Add(Mm(WidthMm), false);
    settings.viaDiameter.Add(Mm(ViaDiameterMm), false);
    settings.viaDrill.Add(Mm(0.4), false);
    settings.obstacleMode = obstacleMode;
    Run("ROUTEMULTI");
    settings.wireBend = bendStyle;
    cCmdMultiRoute* multi = Multi();
    // Without the command the board is left with no routes. Routes() and the other helpers use
    // Multi() unchecked, which is why the tests assert Multi() before anything else.
    if (!multi)
      return;
    // The routes are added in the order of the pads, so a fresh board's Order() is S0, S1, S2 and
    // so on until the anchor line or a step sorts them.
    for (size_t i = 0; i < pads.size(); ++i) {
      oAny* start = nullptr;
      // A wire is looked up by its far end, the first point it was written with, since its near
      // end is the spot where the route starts.
      if (IsWireStart(pads[i].kind))
        start = WireFrom(pads[i].x, pads[i].kind == WireFromBelow ? pads[i].y - 5 : pads[i].y + 5);
      else
        start = ContactOf(QStringLiteral("P%1").arg(i).toLatin1().constData(), "1");
      // A start that is not found, or one the command refuses, leaves the bundle one route short
      // without a message. Tests that index the routes therefore check the number of them or of
      // their ends first.
      if (!start)
        continue;
      // A new object for each pad, because the previous one has been moved into the command.
      tRouteData route;
      if (multi->StartRouteAt(At(pads[i].x, pads[i].y), start, 0, route, true))
        multi->AddStartedRoute(std::move(route));
    }
  }

  // Null when no command runs or when the running one is not ROUTEMULTI.
  cCmdMultiRoute* Multi() { return dynamic_cast<cCmdMultiRoute*>(running()); }
  // This is the command's own list, not a snapshot: a step can reorder the routes and replaces
  // their hockey sticks, so an index or a wire taken before a step may mean something else after
  // it.
  const std::vector<tRouteData>& Routes() { return Multi()->GetRoutes(); }
  // The signals of the routes, in the command's order.
  QStringList Order()
  {
    QStringList names;
    for (const tRouteData& route : Routes())
      names << route.signal->GetName();
    return names;
  }
  // The spacing that makes the gap of routes 0 and 1 right, as the start of routing
  // takes it.
  void SpaceAsTheyStand() { Multi()->SetSpacing(Multi()->GetCurrentGap()); }
  // One step toward the point (mm); the point as the step left it.
  bool StepTo(double x, double y, tPoint* used = nullptr)
  {
    // RouteToPoint may change the point it is given, so the step works on a local copy and the
    // caller gets the changed value only by passing "used".
    tPoint point = At(x, y);
    const bool placed = Multi()->RouteToPoint(point, 0);
    if (used)
      *used = point;
    return placed;
  }
  // Where each route's hockey stick ends, "x,y" in mm, or "-" for an empty one.
  QStringList Ends()
  {
    QStringList ends;
    // The list follows the command's current order, not the order of the pads. An empty hockey
    // stick has no last wire to ask, hence the dash.
    for (const tRouteData& route : Routes())
      ends << (route.hockeyStick.empty() ? QStringLiteral("-") : Spot(route.hockeyStick.back()->OtherEnd()));
    return ends;
  }
  // Positions are compared as text so that a failed test prints millimetres instead of database
  // units; expected and actual points both pass through here and are formatted alike.
  static QString Spot(tPoint p) { return Mms(p.x) + QLatin1Char(',') + Mms(p.y); }
  static tPoint At(double x, double y) { return tPoint(Mm(x), Mm(y)); }
};

// Turns indices into the pad list into the names StepBoardText gave the signals, so {1, 2, 0}
// reads as S1, S2, S0.
QStringList Names(const std::vector<int>& signalNumbers)
{
  QStringList names;
  for (int i : signalNumbers)
    names << QStringLiteral("S%1").arg(i);
  return names;
}

// The message is compared as a whole, so the runs of several blanks between its sentences count
// too.
const QString TooComplex = QStringLiteral(
    "The routing start points are too complex to begin routing.    For best results, align the route starting "
    "objects horizontally, vertically, or diagonally.   Use the single-wire ROUTE command to accomplish this before "
    "using the ROUTEMULTI command.");

using tMultiRouteStep = tRouteCommandTest;

// ---------------------------------------------------------------------------------
// The anchor line and the order along it

struct tAnchorCase {
  // The ends a and b are in millimetres and are ignored when "made" is false. The order lists pad
  // indices and is checked either way: a line that cannot be made must leave the routes as they
  // were.
  const char* name;
  std::vector<tPadSpot> pads;
  int bendStyle;
  bool made;
  tSpot a, b;
  std::vector<int> order;
};

// The box around the route starts decides the kind of line by its angle. A box 10 wide and 4 high
// (21.8 degrees) becomes a row through its middle height, y = 12. At 10 by 4.3 (23.3 degrees) it
// is a diagonal, and the shorter side is stretched to the longer one: from (10, 10) to (20, 20)
// instead of (20, 14.3).
TEST_F(tMultiRouteStep, TheAnchorLineFollowsTheBoxOfTheEndsAndSortsTheRoutesAlongIt)
{
  // Ties on a diagonal are settled in its own direction. On the rising one, pads 2 and 3 share x =
  // 15 and the lower, pad 3 at y = 12, comes first; on the falling one pad 3 comes first again,
  // now because it is the higher at y = 18. In the last case the box runs from (10, 10) to (20,
  // 18) and none of the four ends sits on one of its corners.
  const tAnchorCase cases[] = {
      {"a column runs bottom to top through its x", {{10, 20}, {10, 10}, {10, 15}}, 1, true, {10, 10}, {10, 20},
       {1, 2, 0}},
      {"a row runs left to right through its y", {{14, 10}, {10, 10}, {12, 10}}, 1, true, {10, 10}, {14, 10},
       {1, 2, 0}},
      {"a tall box takes the middle of its sides", {{11, 10}, {10, 15}, {10, 20}}, 1, true, {10.5, 10}, {10.5, 20},
       {0, 1, 2}},
      {"with the following bend the line joins the first and the last end", {{11, 10}, {10, 15}, {10, 20}}, 7, true,
       {11, 10}, {10, 20}, {0, 1, 2}},
      {"a box of 21.8 degrees is a row", {{10, 10}, {20, 14}}, 1, true, {10, 12}, {20, 12}, {0, 1}},
      {"a box of 23.3 degrees is a diagonal, made exact", {{10, 10}, {20, 14.3}}, 1, true, {10, 10}, {20, 20},
       {0, 1}},
      {"67.9 degrees truncate to 67: a diagonal, widened", {{10, 10}, {14, 19.85}}, 1, true, {10, 10},
       {19.85, 19.85}, {0, 1}},
      {"(0, 0), (10, 6), (5, 3) from (10, 10): the rising diagonal grows upwards", {{10, 10}, {20, 16}, {15, 13}}, 1,
       true, {10, 10}, {20, 20}, {0, 2, 1}},
      {"a rising diagonal sorts equal x by y ascending", {{10, 10}, {20, 16}, {15, 13}, {15, 12}}, 1, true, {10, 10},
       {20, 20}, {0, 3, 2, 1}},
      {"a falling diagonal grows downwards and sorts equal x by y descending",
       {{10, 20}, {20, 14}, {15, 17}, {15, 18}}, 1, true, {10, 20}, {20, 10}, {0, 3, 2, 1}},
      {"only the upper-right corner: the start is its partner", {{20, 16}, {10, 13}, {15, 10}}, 1, true, {10, 10},
       {20, 20}, {1, 2, 0}},
      {"no end on a corner is too complex", {{10, 13}, {15, 10}, {20, 14}, {16, 18}}, 1, false, {}, {}, {0, 1, 2, 3}},
  };
  // A new board for each case, because computing the line sorts the routes and would give the next
  // case a different starting order.
  for (const tAnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b(c.pads, c.bendStyle);
    ASSERT_TRUE(b.Multi());
    ASSERT_EQ(int(c.pads.size()), int(b.Routes().size()));
    // A recognisable line of a few database units, which none of the boards could produce. If it
    // is still there after a refusal, the refusal has not touched the line.
    b.Multi()->SetAnchorLine(tPoint(1, 2), tPoint(3, 4));
    EXPECT_EQ(c.made, b.Multi()->ComputeAnchorLine());
    EXPECT_EQ(Names(c.order), b.Order());
    if (c.made) {
      EXPECT_EQ(tStepBoard::Spot(tStepBoard::At(c.a.x, c.a.y)), tStepBoard::Spot(b.Multi()->GetAnchorStart()));
      EXPECT_EQ(tStepBoard::Spot(tStepBoard::At(c.b.x, c.b.y)), tStepBoard::Spot(b.Multi()->GetAnchorEnd()));
      EXPECT_TRUE(b.Messages().isEmpty()) << qPrintable(b.Messages().join(QLatin1Char('|')));
    } else {
      // The line of the last step stays in force.
      EXPECT_EQ(tPoint(1, 2), b.Multi()->GetAnchorStart());
      // Both ends must survive the refusal, and the user is told exactly once.
      EXPECT_EQ(tPoint(3, 4), b.Multi()->GetAnchorEnd());
      EXPECT_EQ(QStringList{TooComplex}, b.Messages());
    }
  }
}

// The mouse and the ends a and b are in millimetres. The line's direction is part of the
// expectation, so swapping a and b makes a case fail.
struct tForwardCase {
  const char* name;
  std::vector<tPadSpot> pads;
  tSpot mouse;
  tSpot a, b;
  std::vector<int> order;
};

// For pads the result has one rule: the mouse lies to the left when looking from a to b. A column
// sorted upwards suits a mouse on its left; for one on its right the line becomes (10, 20) to (10,
// 10) and the routes turn to 2, 1, 0. With wires the side they lead to takes the mouse's place, so
// wires from below keep the upward side although the mouse is at y = 3.
TEST_F(tMultiRouteStep, TheStepTurnsTheRoutesAndTheLineTowardTheMouse)
{
  const std::vector<tPadSpot> column{{10, 10}, {10, 15}, {10, 20}};
  const std::vector<tPadSpot> row{{10, 10}, {15, 10}, {20, 10}};
  const tForwardCase cases[] = {
      {"column, mouse to the left: as sorted", column, {2, 15}, {10, 10}, {10, 20}, {0, 1, 2}},
      {"column, mouse to the right: reversed", column, {18, 15}, {10, 20}, {10, 10}, {2, 1, 0}},
      {"row, mouse above: as sorted", row, {15, 18}, {10, 10}, {20, 10}, {0, 1, 2}},
      {"row, mouse below: reversed", row, {15, 3}, {20, 10}, {10, 10}, {2, 1, 0}},
      {"wires arriving from below go on upward, the mouse below", {{10, 10, WireFromBelow}, {15, 10, WireFromBelow}},
       {12, 3}, {10, 10}, {15, 10}, {0, 1}},
      {"wires arriving from above go on downward, the mouse above", {{10, 10, WireFromAbove}, {15, 10, WireFromAbove}},
       {12, 18}, {15, 10}, {10, 10}, {1, 0}},
  };
  for (const tForwardCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b(c.pads);
    ASSERT_TRUE(b.Multi());
    // The spacing is taken from the routes as they stand, so the step neither squeezes nor widens
    // the bundle and the table tests the turning alone.
    b.SpaceAsTheyStand();
    EXPECT_TRUE(b.StepTo(c.mouse.x, c.mouse.y));
    EXPECT_EQ(Names(c.order), b.Order());
    EXPECT_EQ(tStepBoard::Spot(tStepBoard::At(c.a.x, c.a.y)), tStepBoard::Spot(b.Multi()->GetAnchorStart()));
    EXPECT_EQ(tStepBoard::Spot(tStepBoard::At(c.b.x, c.b.y)), tStepBoard::Spot(b.Multi()->GetAnchorEnd()));
  }
}

// All starts of a case are of the same kind. The constrained point equals the mouse when nothing
// holds it back.
struct tConstrainCase {
  const char* name;
  tPadKind start;
  int bendStyle;
  tSpot mouse;
  tSpot constrained;
};

// With rounded bends the allowed region is a wedge between two 45 degree rays, up-left from the
// start and up-right from the end. The mouse (2, 12) is 8 left and 2 up from (10, 10); its foot on
// that ray is (8 + 2) / 2 = 5 out on both axes, giving (5, 15). The mouse (12, 5) first lands on
// the start's ray extended backwards, at (13.5, 6.5), and is then lifted onto the line at y = 10.
TEST_F(tMultiRouteStep, TheMouseStaysOnTheSideTheAnchorWiresLeadTo)
{
  // Three starts at (10, 10), (12, 10) and (14, 10).
  const tConstrainCase cases[] = {
      {"ahead of the wires: as it is", WireFromBelow, 1, {12, 18}, {12, 18}},
      {"behind the wires: onto the line", WireFromBelow, 1, {12, 5}, {12, 10}},
      {"wires from above: above is behind", WireFromAbove, 1, {12, 18}, {12, 10}},
      {"wires from above: below is ahead", WireFromAbove, 1, {12, 5}, {12, 5}},
      {"pads fix no side", RoundPad, 1, {12, 5}, {12, 5}},
      {"rounded bends: inside the wedge", WireFromBelow, 8, {8, 20}, {8, 20}},
      {"rounded bends: outside the ray from the start, onto it", WireFromBelow, 8, {2, 12}, {5, 15}},
      {"rounded bends: outside the ray from the end, onto it", WireFromBelow, 8, {22, 12}, {19, 15}},
      {"rounded bends: behind, onto the ray, then onto the line", WireFromBelow, 8, {12, 5}, {13.5, 10}},
  };
  for (const tConstrainCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b({{10, 10, c.start}, {12, 10, c.start}, {14, 10, c.start}}, c.bendStyle);
    ASSERT_TRUE(b.Multi());
    ASSERT_EQ(3u, b.Routes().size());
    // The line has to exist before the mouse can be held against it, and this test takes no step
    // that would compute it.
    ASSERT_TRUE(b.Multi()->ComputeAnchorLine());
    // Pads have no direction of arrival, so there is no anchor wire and no side to keep the mouse
    // on.
    EXPECT_EQ(IsWireStart(c.start), b.Multi()->GetAnchorWire() != nullptr);
    tPoint point = tStepBoard::At(c.mouse.x, c.mouse.y);
    b.Multi()->ConstrainMousePoint(point);
    EXPECT_EQ(tStepBoard::Spot(tStepBoard::At(c.constrained.x, c.constrained.y)), tStepBoard::Spot(point));
  }
}

// ---------------------------------------------------------------------------------
// Distances

struct tOffsetCase {
  // Points and distances here are database units, not millimetres, because the rounding by single
  // units is what is being tested.
  const char* name;
  tPoint from;
  tDirection direction;
  int32_t distance;
  tPoint to;
};

// Rounding each component away from zero means the moved point is never nearer than asked: 100
// along (1, 1) gives (72, 72), about 101.8 away. The rounding applies to the offset, not to the
// resulting coordinate, so from (10, -20) along (-3, 3) the point is 10 - 72 = -62 and -20 + 72 =
// 52.
TEST(MultiRouteOffsetPoint, AxesMoveExactlyAndOtherDirectionsRoundEachComponentUpToEven)
{
  const tOffsetCase cases[] = {
      {"along (1, 1): ceiling(70.71) = 71, then even", {0, 0}, {1, 1}, 100, {72, 72}},
      {"along (1, 0) exactly", {0, 0}, {1, 0}, 100, {100, 0}},
      {"along (0, -7) exactly, whatever the length of the direction", {5, 5}, {0, -7}, 100, {5, -95}},
      {"along (-3, 3) with the signs of the direction", {10, -20}, {-3, 3}, 100, {-62, 52}},
      {"along (3, 4): 60 and 80 are whole and even already", {0, 0}, {3, 4}, 100, {60, 80}},
      {"along (3, 4) by 5: 3 is whole, then even", {0, 0}, {3, 4}, 5, {4, 4}},
      {"along (2, -1): 89.44 and 44.72 become 90 and 46", {0, 0}, {2, -1}, 100, {90, -46}},
      {"a zero distance stays", {7, 9}, {1, 1}, 0, {7, 9}},
      {"a zero direction stays", {7, 9}, {0, 0}, 100, {7, 9}},
  };
  for (const tOffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tPoint to = cCmdMultiRoute::OffsetPoint(c.from, c.direction, c.distance);
    EXPECT_EQ(c.to.x, to.x);
    EXPECT_EQ(c.to.y, to.y);
  }
}

// The pitch is measured from centre to centre, the spacing from edge to edge.
struct tPitchCase {
  const char* name;
  double spacingMm;
  bool viaPending;
  double pitchMm;
};

// The pitch is the larger of two sums. Width and spacing give 0.2 + 0.2 = 0.4 mm, too little for
// the vias' 1.35 mm, so a pending via decides; with a spacing of 1.5 mm the wires already stand
// 1.7 mm apart and the via changes nothing.
TEST_F(tMultiRouteStep, APendingViaWidensThePitchToTheViaAndItsClearance)
{
  // Via 1 mm, via clearance the larger of via-via 0.3 and wire-via 0.35 mm: 1.35 mm.
  const double viaPitch = ViaDiameterMm + ViaClearanceMm;
  const tPitchCase cases[] = {
      {"without a via: the widths and the spacing", 0.2, false, WidthMm + 0.2},
      {"a via too wide for the spacing: V + C", 0.2, true, viaPitch},
      {"a spacing that leaves room for the vias stays", 1.5, true, WidthMm + 1.5},
  };
  for (const tPitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b({{10, 10}, {12, 10}});
    ASSERT_TRUE(b.Multi());
    b.Multi()->SetSpacing(Mm(c.spacingMm));
    if (c.viaPending)
      b.Multi()->Space(0);
    // Confirms that Space() left a layer change pending, since the wider pitch of the second case
    // depends on it.
    EXPECT_EQ(c.viaPending, b.Multi()->IsLayerChangePending());
    EXPECT_EQ(Mm(c.pitchMm), b.Multi()->GetPitch());
    EXPECT_EQ(Mm(c.pitchMm) / 2, b.Multi()->GetHalfPitch());
  }
}

// An odd pitch would lose a unit when halved. One unit more than 0.2 mm makes the sum of width and
// spacing odd, so the pitch goes up by two units rather than one.
TEST_F(tMultiRouteStep, ThePitchIsRoundedUpToEvenUnits)
{
  tStepBoard b({{10, 10}, {12, 10}});
  ASSERT_TRUE(b.Multi());
  b.Multi()->SetSpacing(Mm(0.2) + 1);
  EXPECT_EQ(Mm(WidthMm + 0.2) + 2, b.Multi()->GetPitch());
}

// A smaller spacing than the real gap makes the gap too large, a larger one makes it too small, so
// the signs of the offset and of the flags run opposite ways.
struct tGapCase {
  const char* name;
  int32_t spacingOffset; // added to the spacing that makes the gap right
  bool tooLarge, tooSmall;
};

// The pads are 2 mm apart and the wires 0.2 mm wide, so the gap starts at 1.8 mm. The tolerance
// includes its limit on both sides: four units off still count as right, six do not.
TEST_F(tMultiRouteStep, TheGapIsRightWithinFourUnits)
{
  const tGapCase cases[] = {
      {"as they stand", 0, false, false},
      {"four units less spacing is still right", -4, false, false},
      {"six units less spacing: too large", -6, true, false},
      {"four units more spacing is still right", 4, false, false},
      {"six units more spacing: too small", 6, false, true},
  };
  for (const tGapCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b({{10, 10}, {12, 10}});
    ASSERT_TRUE(b.Multi());
    b.SpaceAsTheyStand();
    EXPECT_EQ(Mm(2 - WidthMm), b.Multi()->GetSpacing());
    b.Multi()->SetSpacing(b.Multi()->GetSpacing() + c.spacingOffset);
    EXPECT_EQ(c.tooLarge, b.Multi()->IsGapTooLarge());
    EXPECT_EQ(c.tooSmall, b.Multi()->IsGapTooSmall());
    // The repairs keep the bundle at the gap it has when that is too small.
    EXPECT_EQ(c.tooSmall ? b.Multi()->GetCurrentGap() : b.Multi()->GetSpacing(), b.Multi()->GetBundleClearance());
  }
}

// ---------------------------------------------------------------------------------
// The lead and its followers

struct tStepCase {
  // The ends are written as tStepBoard::Ends() writes them, with "-" for a route that has no
  // wires.
  const char* name;
  tSpot mouse;
  QStringList ends;
};

// The mouse at (13, 20) lies between two routes and gives only the height; no route bends toward
// its x. With the mouse on the first route's end the hockey sticks are empty, yet the step must
// still report success, because standing still is not a failure.
TEST_F(tMultiRouteStep, TheLeadGoesTowardTheMouseAndEachFollowerOnePitchBesideItsNeighbour)
{
  // A row at the pitch of its own gap: 2 mm between centres, spacing 1.8 mm.
  const tStepCase cases[] = {
      {"beside the line: every route straight to the mouse's height", {13, 20},
       {"10,20", "12,20", "14,20", "16,20"}},
      {"on the first route's end: nothing moves, and that is a step", {10, 10}, {"-", "-", "-", "-"}},
  };
  for (const tStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b({{10, 10}, {12, 10}, {14, 10}, {16, 10}});
    ASSERT_TRUE(b.Multi());
    b.SpaceAsTheyStand();
    EXPECT_TRUE(b.StepTo(c.mouse.x, c.mouse.y));
    EXPECT_EQ(c.ends, b.Ends());
  }
}

// The expected ends are in the command's order after the step, one for each route.
struct tZoneCase {
  const char* name;
  std::vector<tPadSpot> pads;
  double spacingMm; // 0: the spacing that makes the gap right
  tSpot mouse;
  std::vector<tSpot> ends;
};

// On the diagonal the mouse (10, 14) is 2.83 mm from the line through the pads, so the lead goes
// from (10, 10) that far at right angles, 2 mm on each axis, to (8, 12). In the last case the
// pitch is 0.2 + 0.2 = 0.4 mm and the three ends stand around the line's middle x = 12, at 11.6,
// 12 and 12.4.
TEST_F(tMultiRouteStep, InsideTheZoneTheLeadStaysBesideItsStartOrTheBundleIsCentred)
{
  const tZoneCase cases[] = {
      {"a column, the mouse to the left: the lead goes across to the mouse's x", {{10, 10}, {10, 12}, {10, 14}}, 0,
       {2, 13}, {{2, 10}, {2, 12}, {2, 14}}},
      {"a diagonal: the lead goes out at right angles by the mouse's distance", {{10, 10}, {12, 12}, {14, 14}}, 0,
       {10, 14}, {{8, 12}, {10, 14}, {12, 16}}},
      {"too wide a gap: the bundle is centred on the line at the pitch", {{10, 10}, {12, 10}, {14, 10}}, 0.2,
       {12, 20}, {{11.6, 20}, {12, 20}, {12.4, 20}}},
  };
  for (const tZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b(c.pads);
    ASSERT_TRUE(b.Multi());
    if (c.spacingMm == 0)
      b.SpaceAsTheyStand();
    else
      b.Multi()->SetSpacing(Mm(c.spacingMm));
    ASSERT_TRUE(b.StepTo(c.mouse.x, c.mouse.y));
    // Guards the table itself: a mouse outside the zone would be placed by other rules, and the
    // expected ends would no longer test what the case is for.
    ASSERT_TRUE(b.Multi()->IsPointWithinAnchorsZone(tStepBoard::At(c.mouse.x, c.mouse.y)));
    const std::vector<tRouteData>& routes = b.Routes();
    ASSERT_EQ(c.ends.size(), routes.size());
    for (size_t k = 0; k < routes.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_FALSE(routes[k].hockeyStick.empty());
      // Offsets along diagonals round up to even units on each axis.
      const tPoint end = routes[k].hockeyStick.back()->OtherEnd();
      // The allowance grows by two units with each route because a follower is placed from its
      // neighbour's end, so the roundings add up along the bundle.
      EXPECT_LE(std::abs(end.x - Mm(c.ends[k].x)), 2 * int(k + 1)) << qPrintable(tStepBoard::Spot(end));
      EXPECT_LE(std::abs(end.y - Mm(c.ends[k].y)), 2 * int(k + 1)) << qPrintable(tStepBoard::Spot(end));
    }
  }
}

// The mouse (2, 18) is 8 mm left and 8 mm up from the lead's start, so the way there is an exact
// diagonal and its right-hand side is the direction (1, 1) in which the followers line up.
TEST_F(tMultiRouteStep, OutsideTheZoneTheFollowersLineUpAcrossTheLeadsLastWire)
{
  // The mouse up and to the left of the row: the lead runs diagonally to it, and the
  // followers stand one pitch (2 mm) across that diagonal, 1.42 mm on each axis.
  tStepBoard b({{10, 10}, {12, 10}, {14, 10}});
  ASSERT_TRUE(b.Multi());
  b.SpaceAsTheyStand();
  EXPECT_TRUE(b.StepTo(2, 18));
  // The step on each axis comes from OffsetPoint itself, so it carries the same rounding as the
  // command's and the ends can be compared exactly, without a tolerance.
  const int32_t step = cCmdMultiRoute::OffsetPoint(tPoint(), {1, 1}, b.Multi()->GetPitch()).x;
  const QStringList expected{tStepBoard::Spot(tStepBoard::At(2, 18)),
                             tStepBoard::Spot(tPoint(Mm(2) + step, Mm(18) + step)),
                             tStepBoard::Spot(tPoint(Mm(2) + 2 * step, Mm(18) + 2 * step))};
  EXPECT_EQ(expected, b.Ends());
}

// The pads' gap of 1.8 mm is far more than the spacing of 0.2 mm. If the diagonal set the
// followers' line, they would stand up and to the right of (4, 16); the vertical anchor wire puts
// them at 16.4 and 16.8 instead.
TEST_F(tMultiRouteStep, WithTooWideAGapTheFollowersLineUpAlongTheLeadsAnchorWire)
{
  // Wires arriving from below, a spacing far below their gap: the lead's one diagonal
  // wire does not set the followers' line, its anchor wire does, so they stand straight
  // above the lead's end, one pitch (0.4 mm) apart.
  tStepBoard b({{10, 10, WireFromBelow}, {12, 10, WireFromBelow}, {14, 10, WireFromBelow}});
  ASSERT_TRUE(b.Multi());
  b.Multi()->SetSpacing(Mm(0.2));
  ASSERT_TRUE(b.Multi()->IsGapTooLarge());
  ASSERT_TRUE(b.StepTo(4, 16));
  // The mouse is on the exact diagonal from (10, 10), so one wire is enough. The case depends on
  // that: there is no second wire that could give a direction.
  ASSERT_EQ(1u, b.Routes().front().hockeyStick.size());
  EXPECT_EQ((QStringList{"4,16", "4,16.4", "4,16.8"}), b.Ends());
}

// ---------------------------------------------------------------------------------
// Via patterns

struct tPatternCase {
  // There is one entry fewer than routes, since the lead has no neighbour to be measured from.
  const char* name;
  int pattern;
  // The signs of each follower's offset from its neighbour's end.
  std::vector<std::pair<int, int>> steps;
};

// Reduces an offset to its direction, so the table can state the pattern without the distances,
// which are checked separately.
int SignOf(int32_t value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

// The row is routed upwards with the lead on the left, so each follower lies to the right of its
// neighbour and the first sign is always 1. The pattern shows in the second: the stagger goes
// down, up, down.
TEST_F(tMultiRouteStep, APendingViaPlacesTheFollowersInTheDrawingsPattern)
{
  const tPatternCase cases[] = {
      {"0, perpendicular: side by side", 0, {{1, 0}, {1, 0}, {1, 0}}},
      {"1, angle right", 1, {{1, 1}, {1, 1}, {1, 1}}},
      {"2, angle left", 2, {{1, -1}, {1, -1}, {1, -1}}},
      {"3, stagger: back and forth", 3, {{1, -1}, {1, 1}, {1, -1}}},
      {"a pattern beyond 3 is perpendicular", 7, {{1, 0}, {1, 0}, {1, 0}}},
  };
  for (const tPatternCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 3 mm between centres with a spacing of 2.8 mm: the pitch stays 3 mm with the via.
    tStepBoard b({{10, 10}, {13, 10}, {16, 10}, {19, 10}});
    ASSERT_TRUE(b.Multi());
    b.drawing()->GetSettings().viaPattern = c.pattern;
    b.SpaceAsTheyStand();
    b.Multi()->Space(0);
    ASSERT_TRUE(b.Multi()->IsLayerChangePending());
    // The via needs only 1.35 mm, less than the 3 mm the pads give, so a pattern's offsets are not
    // mixed with a widening of the bundle.
    ASSERT_EQ(Mm(3), b.Multi()->GetPitch());
    ASSERT_TRUE(b.StepTo(14, 20));
    const std::vector<tRouteData>& routes = b.Routes();
    ASSERT_EQ(4u, routes.size());
    const int32_t offset = b.Multi()->GetFollowerOffset();
    for (size_t k = 1; k < routes.size(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_FALSE(routes[k].hockeyStick.empty());
      ASSERT_FALSE(routes[k - 1].hockeyStick.empty());
      const tPoint end = routes[k].hockeyStick.back()->OtherEnd();
      const tPoint before = routes[k - 1].hockeyStick.back()->OtherEnd();
      // Entry k - 1 belongs to route k, measured from route k - 1.
      EXPECT_EQ(c.steps[k - 1], std::make_pair(SignOf(end.x - before.x), SignOf(end.y - before.y)));
      // Diagonal neighbours stand one pitch apart across the lead's direction.
      if (c.steps[k - 1].second != 0) {
        // The 3 mm hold on each axis, not along the diagonal, so the centres of such neighbours
        // are about 4.24 mm apart. Two units are allowed for rounding.
        EXPECT_EQ(std::abs(end.x - before.x), std::abs(end.y - before.y));
        EXPECT_LE(std::abs(std::abs(end.x - before.x) - Mm(3)), 2);
      } else {
        EXPECT_EQ(offset, end.x - before.x);
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// The follower arc

TEST_F(tMultiRouteStep, WithTheFollowingBendAndTooWideAGapTheFollowersCopyTheLeadsArc)
{
  // Bend style 7 is the following bend. The pitch of 0.4 mm against pads 2 mm apart makes the gap
  // too large, the condition under which the followers take over the lead's arc.
  tStepBoard b({{10, 10}, {12, 10}, {14, 10}}, 7);
  ASSERT_TRUE(b.Multi());
  b.Multi()->SetSpacing(Mm(0.2));
  ASSERT_TRUE(b.Multi()->IsGapTooLarge());
  // Up and to the left, before the anchors: the lead's tangent arc bends left.
  ASSERT_TRUE(b.StepTo(4, 16));
  const std::vector<tRouteData>& routes = b.Routes();
  ASSERT_EQ(3u, routes.size());
  ASSERT_EQ(1u, routes[0].hockeyStick.size());
  const oWire* lead = routes[0].hockeyStick.front();
  ASSERT_TRUE(lead->IsArc());
  double start = 0, end = 0;
  lead->GetArcAngles(start, end);
  for (size_t k = 1; k < routes.size(); ++k) {
    SCOPED_TRACE(k);
    // One arc and nothing else: a straight piece added before or after it would mean that the
    // follower did not copy the lead.
    ASSERT_EQ(1u, routes[k].hockeyStick.size());
    const oWire* arc = routes[k].hockeyStick.front();
    EXPECT_TRUE(arc->IsArc());
    EXPECT_EQ(lead->IsCounterClockwise(), arc->IsCounterClockwise());
    // The arc has to start where its own route last stopped, otherwise the copied shape would be
    // detached from its pad.
    EXPECT_EQ(routes[k].routeStateHistory.back().mouseClick, arc->OneEnd());
    // Its centre lies on the line through its end along the lead's end angle.
    double cx = 0, cy = 0;
    arc->GetArcCenter(cx, cy);
    // The direction (cos, sin) has length 1, so this cross product is the distance in database
    // units of the arc's centre from the line through its end. Less than two units allows for end
    // points rounded to whole units.
    const double cross = std::cos(end) * (cy - arc->y2) - std::sin(end) * (cx - arc->x2);
    EXPECT_LT(std::fabs(cross), 2.0);
  }
}

// ---------------------------------------------------------------------------------
// Repairs and the lead's push

struct tRepairCase {
  // The bend style and the mouse are all that vary; the board has the same three pads in each
  // case.
  const char* name;
  int bendStyle;
  tSpot mouse;
};

// Whether any wire of the route comes closer to its neighbour's than the bundle allows.
bool CrowdsItsNeighbour(cCmdMultiRoute& multi, const tRouteData& route, const tRouteData& neighbour)
{
  // The wire clearance is swapped for the bundle's while the check runs, and the old value is kept
  // for the end. Nothing between here and the restore may return early, or the changed clearance
  // would stay in force for the rest of the test.
  const int32_t old = multi.ApplyBundleClearance();
  for (oWire* wire : route.hockeyStick)
    wire->SetOwner(route.signal);
  for (oWire* wire : neighbour.hockeyStick)
    wire->SetOwner(neighbour.signal);
  bool crowds = false;
  for (oWire* wire : route.hockeyStick)
    for (oWire* other : neighbour.hockeyStick)
      crowds = crowds || Violates(wire, other);
  // The wires of a hockey stick belong to no signal; they were lent one for the comparison and
  // must be handed back without it.
  for (oWire* wire : route.hockeyStick)
    wire->SetOwner(nullptr);
  for (oWire* wire : neighbour.hockeyStick)
    wire->SetOwner(nullptr);
  multi.RestoreWireWireClearance(old);
  return crowds;
}

// The expectation covers neighbours along the bundle, each follower against the route nearer the
// lead, and it holds for wires anywhere along the way, not just for the ends.
TEST_F(tMultiRouteStep, AfterTheRepairsNoFollowerCrowdsTheRouteItFollows)
{
  const tRepairCase cases[] = {
      {"right angles, up and to the left", 0, {2, 20}},
      {"right angles, up and to the right", 0, {24, 20}},
      {"45 degrees, up and to the left", 1, {2, 20}},
      {"45 degrees, up and to the right", 1, {24, 21}},
      {"45 degrees, far to the left and a little up", 1, {0, 12}},
  };
  for (const tRepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b({{10, 10}, {12, 10}, {14, 10}}, c.bendStyle);
    ASSERT_TRUE(b.Multi());
    b.SpaceAsTheyStand();
    ASSERT_TRUE(b.StepTo(c.mouse.x, c.mouse.y));
    const std::vector<tRouteData>& routes = b.Routes();
    // Asked after the step, because the step may turn the order of the routes and with it the
    // index of the lead.
    const size_t lead = b.Multi()->LeadIndex(tStepBoard::At(c.mouse.x, c.mouse.y));
    for (size_t k = 0; k < routes.size(); ++k) {
      if (k == lead)
        continue;
      SCOPED_TRACE(k);
      // This relies on the lead being the first or the last route. With the lead at 0 the
      // neighbour is the one before, and k is at least 1; with the lead at the end it is the one
      // after, and k stops one short of it. So the index stays in range.
      const size_t neighbour = lead == 0 ? k - 1 : k + 1;
      EXPECT_FALSE(CrowdsItsNeighbour(*b.Multi(), routes[k], routes[neighbour]));
    }
  }
}

// Each pair names the route to repair and then the neighbour it is held against, which itself
// stays as it is.
struct tRepairOrderCase {
  const char* name;
  size_t routes;
  bool inZone, leadIsFirst;
  std::vector<std::pair<size_t, size_t>> order;
};

// The order matters because a route is held against a neighbour that has had its own turn: outside
// the zone 2 against 1 follows 1 against 0. Inside, the two outer routes are fixed and the repairs
// alternate between the ends: with six routes 1, 4, 2, 3. Routes 2 and 3 meet in the middle and
// are not compared with each other.
TEST(MultiRouteRepairOrder, OutsideTheZoneFromTheLeadOutwardsInsideItFromBothEndsInwards)
{
  using tOrder = std::vector<std::pair<size_t, size_t>>;
  const tRepairOrderCase cases[] = {
      {"outside, lead first: each against the one before", 4, false, true, tOrder{{1, 0}, {2, 1}, {3, 2}}},
      {"outside, lead last: each against the one after", 4, false, false, tOrder{{2, 3}, {1, 2}, {0, 1}}},
      {"inside, two routes: none", 2, true, true, tOrder{}},
      {"inside, three routes: none", 3, true, true, tOrder{}},
      {"inside, four: 1 against 0 and 2 against 3, never 1 against 2", 4, true, true, tOrder{{1, 0}, {2, 3}}},
      {"inside, five: the middle route 2 is left", 5, true, false, tOrder{{1, 0}, {3, 4}}},
      {"inside, six", 6, true, true, tOrder{{1, 0}, {4, 5}, {2, 1}, {3, 4}}},
      {"one route has no neighbour", 1, false, true, tOrder{}},
  };
  for (const tRepairOrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.order, cCmdMultiRoute::GetRepairOrder(c.routes, c.inZone, c.leadIsFirst));
  }
}

// The obstacle is the text of a wire that StepBoardText puts into signal X; an empty one leaves
// the signal out.
struct tPushCase {
  const char* name;
  int obstacleMode;
  QString obstacle;
};

// The lead may shove other copper aside to find its way during a step, but that is only a trial.
// Whatever the outcome, the board's text, the number of undo steps, the empty redo list and the
// enabled observers must be as before.
TEST_F(tMultiRouteStep, TheLeadsTrialPushLeavesTheBoardAsItWas)
{
  // The short wire's centre line is 0.3 mm from the lead's way at x = 10. Half the route's width,
  // 0.1 mm, and the clearance of 0.2 mm use that up before the obstacle's own width is counted, so
  // it is in the way although it does not cross.
  const tPushCase cases[] = {
      {"push mode, nothing in the way", 2, QString()},
      {"push mode, a short wire beside the lead's way", 2, RouteBoard::Wire(10.3, 14, 10.3, 16)},
      {"push mode, a wire across the lead's way", 2, RouteBoard::Wire(5, 15, 20, 15)},
      {"walk-around mode, a short wire beside the lead's way", 1, RouteBoard::Wire(10.3, 14, 10.3, 16)},
  };
  for (const tPushCase& c : cases) {
    SCOPED_TRACE(c.name);
    tStepBoard b({{10, 10}, {12, 10}}, 1, c.obstacle, c.obstacleMode);
    ASSERT_TRUE(b.Multi());
    b.SpaceAsTheyStand();
    const QString before = b.BoardXml();
    const int steps = b.Steps();
    // With an obstacle the step may succeed or fail, and both are accepted; the checks of the
    // board below hold for either result.
    const bool placed = b.StepTo(11, 20);
    EXPECT_EQ(before, b.BoardXml());
    EXPECT_EQ(steps, b.Steps());
    EXPECT_FALSE(b.canvas().GetUndoHandler().CanRedo());
    ASSERT_TRUE(b.drawing()->GetObserverManager());
    EXPECT_TRUE(b.drawing()->GetObserverManager()->enabled);
    // The ends are known in advance only on the free board, where both routes go straight up to
    // the mouse's height.
    if (c.obstacle.isEmpty()) {
      EXPECT_TRUE(placed);
      EXPECT_EQ((QStringList{"10,20", "12,20"}), b.Ends());
    }
    if (!placed)
      continue;
    // The placed wires are still a proposal and must not hang in the drawing, so none of them may
    // have a parent.
    for (const tRouteData& route : b.Routes())
      for (const oWire* wire : route.hockeyStick)
        EXPECT_EQ(nullptr, wire->Parent());
    ASSERT_FALSE(b.Routes().front().hockeyStick.empty());
    // A push must not move the beginning of the lead: its first wire still starts at the last
    // click.
    EXPECT_EQ(b.Routes().front().routeStateHistory.back().mouseClick,
              b.Routes().front().hockeyStick.front()->OneEnd());
  }
}

// ---------------------------------------------------------------------------------
// Stubs

struct tStubCase {
  // The rotation is the element's, written as in the board file; the stub flag applies to all
  // three pads alike.
  const char* name;
  tPadKind kind;
  const char* rotation;
  bool stub;
};

// Two conditions show in the table: the SMD's sides must differ, and its angle must be a multiple
// of 45 degrees. At 30 degrees the same rectangular SMD gets none, and neither does the square one
// at 0.
TEST_F(tMultiRouteStep, RectangularSmdsOnTheCompassGetAStubTowardTheMouse)
{
  const tStubCase cases[] = {
      {"0.5 x 1.5 at 0 degrees", RectSmd, "R0", true},
      {"0.5 x 1.5 at 45 degrees", RectSmd, "R45", true},
      {"0.5 x 1.5 at 90 degrees", RectSmd, "R90", true},
      {"0.5 x 1.5 at 30 degrees", RectSmd, "R30", false},
      {"a square SMD", SquareSmd, "R0", false},
      {"a round pad", RoundPad, "R0", false},
  };
  for (const tStubCase& c : cases) {
    // Both sides are tried because a mouse below turns the order of the routes. The checks
    // therefore go by each route's own start and not by its index.
    for (const bool mouseBelow : {false, true}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(mouseBelow ? "mouse below" : "mouse above");
      tStepBoard b({{10, 10, c.kind, c.rotation}, {12, 10, c.kind, c.rotation}, {14, 10, c.kind, c.rotation}});
      ASSERT_TRUE(b.Multi());
      b.SpaceAsTheyStand();
      ASSERT_TRUE(b.StepTo(12, mouseBelow ? 2 : 18));
      // Half the longer side and twice the width from the centre, across the line.
      const int32_t length = Mm(0.75) + 2 * Mm(WidthMm);
      // The length is 0.75 + 0.4 = 1.15 mm, so the stub ends at y = 11.15 or 8.85. The pad's
      // rotation does not enter: at R90, where the longer side lies along the row, the expected
      // end is the same.
      const int32_t y = mouseBelow ? Mm(10) - length : Mm(10) + length;
      for (const tRouteData& route : b.Routes()) {
        // The first entry of the history is the point the route was started at, the pad's centre.
        const tPoint centre = route.routeStateHistory.front().mouseClick;
        ASSERT_EQ(c.stub, route.stubWire != nullptr);
        ASSERT_FALSE(route.hockeyStick.empty());
        // Without a stub the hockey stick itself must begin at the centre.
        if (!c.stub) {
          EXPECT_EQ(centre, route.hockeyStick.front()->OneEnd());
          continue;
        }
        EXPECT_EQ(centre, route.stubWire->OneEnd());
        EXPECT_EQ(tPoint(centre.x, y), route.stubWire->OtherEnd());
        EXPECT_EQ(route.width, route.stubWire->width);
        // The hockey stick begins with a copy of the stub.
        EXPECT_NE(route.stubWire.get(), route.hockeyStick.front());
        // The copy must match at both ends, so that the route leaves the pad along the stub before
        // it turns toward the mouse.
        EXPECT_EQ(route.stubWire->OneEnd(), route.hockeyStick.front()->OneEnd());
        EXPECT_EQ(route.stubWire->OtherEnd(), route.hockeyStick.front()->OtherEnd());
      }
      // The outer routes' stubs moved the line to their ends.
      if (c.stub) {
        // The rest of the bundle is laid out from the stubs' ends, 1.15 mm off the pads' centres,
        // and no longer from y = 10.
        EXPECT_EQ(y, b.Multi()->GetAnchorStart().y);
        EXPECT_EQ(y, b.Multi()->GetAnchorEnd().y);
      }
    }
  }
}

// The stub leads out of the SMD, so it makes sense only while the route still stands on it. Once a
// click has fixed the first piece, the next step starts in free space.
TEST_F(tMultiRouteStep, AStubIsMadeOnlyBeforeTheFirstCommittedStep)
{
  tStepBoard b({{10, 10, RectSmd}, {12, 10, RectSmd}, {14, 10, RectSmd}});
  ASSERT_TRUE(b.Multi());
  b.SpaceAsTheyStand();
  // The move lays the live step that the click then commits, so the move has to come first; the
  // pending flag is checked in between.
  b.Multi()->RawMouseMove(tStepBoard::At(12, 18), 0);
  ASSERT_TRUE(b.Multi()->IsLiveStepPending());
  b.Multi()->RouteClick(tStepBoard::At(12, 18), 0);
  // The click at (12, 18) fixes a piece but does not end the command, so a further step can
  // follow.
  ASSERT_TRUE(b.Multi()->IsRouting());
  ASSERT_TRUE(b.StepTo(12, 25));
  for (const tRouteData& route : b.Routes()) {
    // Two entries: the start on the pad and the committed click. A different number would mean
    // that the click was lost or counted twice.
    ASSERT_EQ(2u, route.routeStateHistory.size());
    EXPECT_FALSE(route.stubWire);
    ASSERT_FALSE(route.hockeyStick.empty());
    // The route goes on from its last click.
    EXPECT_EQ(route.routeStateHistory.back().mouseClick, route.hockeyStick.front()->OneEnd());
  }
}

} // namespace MultiRouteStepTest
