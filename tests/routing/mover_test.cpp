// The object mover on small boards, driven as MOVE drives it (tCarry), and its
// connection upkeep. Boards are compared as the XML the board file would hold.
#include "mover_fixture.h"

#include "board_drag.h"

#include "checks/drcobserver.h"
#include "commands/commands.h"
#include "model/o_group.h"
#include "model/o_via.h"
#include "model/parsexml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace MoverTest {

using BoardEditingTest::EditBoard;
using BoardEditingTest::tEditBoard;
using OrthoMoverTest::GraphSnapshot;
using OrthoMoverTest::P;
using OrthoMoverTest::Ref;
using OrthoMoverTest::Signal;
using OrthoMoverTest::Units;
using OrthoMoverTest::Via;
using OrthoMoverTest::Wire;
using OrthoMoverTest::WireBetween;
using OrthoMoverTest::WiresOf;

inline QString Airwire(double x1, double y1, double x2, double y2)
{
  return Wire(x1, y1, x2, y2, 19);
}

QString XmlOf(const oAny* object)
{
  QString text;
  {
    cXmlWriter writer(&text, false);
    object->WriteXml(writer);
  }
  return text;
}

// What a test board shows of unexpected conditions.
std::string Reports(const tEditBoard& board)
{
  return board.answers.Texts().join(QLatin1Char('\n')).toStdString();
}

// The signal's routed wires and airwires as (x1 y1 x2 y2) in mm, in list order.
std::vector<std::string> Courses(const oSignal* signal, bool airwires)
{
  std::vector<std::string> courses;
  for (const oWire* wire : WiresOf(signal)) {
    if (wire->IsAirWire() != airwires)
      continue;
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g %g", double(wire->x1) / Units(1), double(wire->y1) / Units(1),
                  double(wire->x2) / Units(1), double(wire->y2) / Units(1));
    courses.emplace_back(text);
  }
  return courses;
}

using tCourses = std::vector<std::string>;

// The first wire (or spline) among the board's plain objects.
oWire* FirstPlainWire(oBoard* board)
{
  for (cObjectList* list : board->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oWire* wire = child->ToWire())
        return wire;
  return nullptr;
}

QString UShape()
{
  return Signal(Wire(0, 0, 0, 10) + Wire(0, 10, 20, 10) + Wire(20, 0, 20, 10));
}


// Free mode: the picked wire moves whole, the wires meeting its ends stretch, and so
// does the airwire at its end.
TEST(Mover, FreeStretchesAttachedWiresAndAirwires)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Airwire(10, 10, 20, 10))));
  oSignal* signal = board.Sig("N");
  oWire* picked = WireBetween(signal, P(10, 0), P(10, 10));
  {
    tCarry carry(board, picked, P(10, 5), cMover::mmFree);
    carry.To(P(12, 5));
    carry.To(P(13, 6));
    EXPECT_EQ(carry.Mover().GetOrthoMoverCount(), 0u);
    EXPECT_TRUE(carry.Place());
  }
  EXPECT_EQ(Courses(signal, false), (tCourses{"0 0 13 1", "13 1 13 11"}));
  EXPECT_EQ(Courses(signal, true), (tCourses{"13 11 20 10"}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// Preserve_Angles, the default: the U's crossbar carried up takes the uprights with
// it, lengthened, instead of slanting them.
TEST(Mover, PreserveAnglesReroutesTheUThroughTheOrthogonalMover)
{
  tEditBoard board(EditBoard(QString(), UShape()));
  oSignal* signal = board.Sig("N");
  oWire* middle = WireBetween(signal, P(0, 10), P(20, 10));
  {
    tCarry carry(board, middle, P(10, 10), cMover::mmPreserveAngles);
    carry.To(P(10, 12));
    carry.To(P(10, 13));
    ASSERT_NE(carry.Mover().GetOrthoMover(signal), nullptr);
    EXPECT_TRUE(carry.Mover().GetRigidList().empty());
    EXPECT_TRUE(carry.Place());
  }
  EXPECT_EQ(Courses(signal, false), (tCourses{"0 0 0 13", "0 13 20 13", "20 0 20 13"}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// A picked end hands the picked wire and the wires marked at that end to the signal's
// orthogonal mover; with a via standing there the end is not dragged and only the
// picked wire goes.
TEST(Mover, APickedEndGoesToTheOrthogonalMoverUnlessAViaStandsThere)
{
  struct tCase {
    const char* what;
    bool via;
    std::size_t moveSet;
  };
  for (const tCase& c : {tCase{"plain joint", false, 2}, tCase{"via at the joint", true, 1}}) {
    SCOPED_TRACE(c.what);
    const QString extra = c.via ? Via(10, 0) : QString();
    tEditBoard board(
        EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Wire(10, 10, 20, 10) + extra)));
    oSignal* signal = board.Sig("N");
    oWire* picked = WireBetween(signal, P(0, 0), P(10, 0));
    tCarry carry(board, picked, P(10, 0), cMover::mmPreserveAngles);
    EXPECT_EQ(carry.Mover().IsDraggingEnd(), !c.via);
    cOrthoMover* ortho = carry.Mover().GetOrthoMover(signal);
    ASSERT_NE(ortho, nullptr);
    std::size_t wires = 0;
    for (oAny* object : ortho->GetMoveSet())
      wires += object->ToWire() ? 1 : 0;
    EXPECT_EQ(wires, c.moveSet);
    EXPECT_TRUE(ortho->GetMoveSet().Contains(picked));
  }
}

// When every object of a signal moves there is nothing to keep angles against: no
// orthogonal mover, the wires move rigidly.
TEST(Mover, AWholeSignalMovesRigidly)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10))));
  oSignal* signal = board.Sig("N");
  oGroup group(board.Board(), true);
  signal->SetFlags(ofContainsSelected);
  for (oWire* wire : WiresOf(signal))
    wire->SetFlags(ofSelected);
  {
    tCarry carry(board, &group, P(0, 0), cMover::mmPreserveAngles);
    carry.To(P(2, 3));
    EXPECT_EQ(carry.Mover().GetOrthoMoverCount(), 0u);
    EXPECT_EQ(carry.Mover().GetMoveMask(), 0xC0Fu);
    EXPECT_TRUE(carry.Place());
  }
  EXPECT_EQ(Courses(signal, false), (tCourses{"2 3 12 3", "12 3 12 13"}));
}

// A rotated position moves freely, and the next unrotated one keeps angles again.
TEST(Mover, ARotatedPositionStretches)
{
  tEditBoard board(EditBoard(QString(), UShape()));
  oSignal* signal = board.Sig("N");
  oWire* middle = WireBetween(signal, P(0, 10), P(20, 10));
  tCarry carry(board, middle, P(10, 10), cMover::mmPreserveAngles);
  const cRotation half(cRotation::QuarterTurn * 2);
  carry.To(P(10, 13), half);
  EXPECT_EQ(carry.Mover().GetOrthoMoverCount(), 0u);
  EXPECT_FALSE(carry.Mover().IsPreserveAnglesActive(half));
  // Turned half round about the pick, the crossbar swaps its ends: the uprights cross.
  EXPECT_EQ(Courses(signal, false), (tCourses{"0 0 20 13", "20 13 0 13", "20 0 0 13"}));
  carry.To(P(10, 13));
  EXPECT_EQ(carry.Mover().GetOrthoMoverCount(), 1u);
  EXPECT_EQ(Courses(signal, false), (tCourses{"0 0 0 13", "0 13 20 13", "20 0 20 13"}));
}

// A spline never keeps angles and moves freely.
TEST(Mover, SplinesNeverPreserveAngles)
{
  const QString spline = QStringLiteral(
      "<spline width=\"0.2\" layer=\"1\"><vertex x=\"0\" y=\"0\"/><vertex x=\"3\" y=\"3\"/>"
      "<vertex x=\"6\" y=\"3\"/><vertex x=\"10\" y=\"0\"/></spline>\n");
  tEditBoard board(EditBoard(QString(), QString(), spline));
  oWire* curve = FirstPlainWire(board.Board());
  ASSERT_TRUE(curve && curve->ToSpline()) << Reports(board);
  tCarry carry(board, curve, P(5, 2), cMover::mmPreserveAngles);
  EXPECT_FALSE(carry.Mover().IsPreserveAnglesActive(cRotation()));
  carry.To(P(6, 3));
  EXPECT_EQ(carry.Mover().GetOrthoMoverCount(), 0u);
  EXPECT_EQ(curve->OneEnd(), P(1, 1)) << "moved freely";
}

// Ctrl on the middle of a straight wire in Free mode bends it through the carried
// midpoint; carried back onto its line it is straight again.
TEST(Mover, CtrlBendsTheWireThroughTheCarriedMidpoint)
{
  tEditBoard board(EditBoard(QString(), QString(), Wire(0, 0, 20, 0, 21)));
  oWire* wire = FirstPlainWire(board.Board());
  ASSERT_NE(wire, nullptr);
  tCarry carry(board, wire, P(10, 0), cMover::mmFree, pmControl);
  carry.To(P(10, 5), cRotation(), true);
  EXPECT_TRUE(carry.Mover().IsBending());
  EXPECT_EQ(wire->OneEnd(), P(0, 0));
  EXPECT_EQ(wire->OtherEnd(), P(20, 0));
  EXPECT_NEAR(wire->GetCurve(), -106.260205, 1e-6);
  double cx = 0, cy = 0;
  wire->GetArcCenter(cx, cy, nullptr);
  EXPECT_NEAR(cx / Units(1), 10, 1e-6);
  EXPECT_NEAR(cy / Units(1), -7.5, 1e-6);
  carry.To(P(10, 0), cRotation(), true);
  EXPECT_EQ(wire->curve, 0);
}

// Disconnect: the wires that met the picked end stay and get airwires to where it
// went; the picked wire's other end stays where it was.
TEST(Mover, DisconnectLeavesStationaryWiresWithAirwires)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Wire(10, 0, 20, 0))));
  oSignal* signal = board.Sig("N");
  oWire* picked = WireBetween(signal, P(0, 0), P(10, 0));
  {
    tCarry carry(board, picked, P(10, 0), cMover::mmDisconnect);
    carry.To(P(12, 4));
    EXPECT_TRUE(carry.Place());
  }
  EXPECT_EQ(Courses(signal, false), (tCourses{"0 0 12 4", "10 0 10 10", "10 0 20 0"}));
  EXPECT_EQ(Courses(signal, true), (tCourses{"10 0 12 4", "10 0 12 4"}));
}

// A via carried off the joint of two stationary wires leaves them joined to it by two
// airwires.
TEST(Mover, DisconnectAViaOffAJointGivesTwoAirwires)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Via(10, 0))));
  oSignal* signal = board.Sig("N");
  oVia* via = nullptr;
  ForEachObject(signal->GetChildren(), [&](oAny* child) {
    if (!via)
      via = child->ToVia();
  });
  ASSERT_NE(via, nullptr);
  {
    tCarry carry(board, via, P(10, 0), cMover::mmDisconnect);
    carry.To(P(15, 5));
    EXPECT_TRUE(carry.Place());
  }
  EXPECT_EQ(Courses(signal, false), (tCourses{"0 0 10 0", "10 0 10 10"}));
  EXPECT_EQ(Courses(signal, true), (tCourses{"10 0 15 5", "10 0 15 5"}));
}

// A locked wire in a moved group stays where it is; the others move.
TEST(Mover, ALockedMemberStays)
{
  tEditBoard board(
      EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(30, 0, 40, 0, 1, " locked=\"yes\""), "N")));
  oSignal* signal = board.Sig("N");
  oGroup group(board.Board(), true);
  signal->SetFlags(ofContainsSelected);
  for (oWire* wire : WiresOf(signal))
    wire->SetFlags(ofSelected);
  {
    tCarry carry(board, &group, P(0, 0), cMover::mmFree);
    carry.To(P(0, 5));
    EXPECT_TRUE(carry.Place());
  }
  EXPECT_EQ(Courses(signal, false), (tCourses{"0 5 10 5", "30 0 40 0"}));
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << Reports(board);
}

// The live DRC skips the moving objects only while the mover lives, and the graphs it
// froze match a fresh build of the moved signal once it is gone.
TEST(Mover, LiveDrcAndFrozenGraphsComeBackWithTheRelease)
{
  tEditBoard board(EditBoard(QString(), UShape()));
  oSignal* signal = board.Sig("N");
  cDRCObserver* drc = board.Board()->GetDrcObserver();
  ASSERT_NE(drc, nullptr);
  oWire* middle = WireBetween(signal, P(0, 10), P(20, 10));
  {
    tCarry carry(board, middle, P(10, 10), cMover::mmPreserveAngles);
    EXPECT_FALSE(drc->GetCheckAllObjects());
    EXPECT_FALSE(drc->GetCheckAllPairs());
    EXPECT_EQ(drc->GetCheckMask(), 0x100u);
    EXPECT_TRUE(signal->GetConnectivityGraph().IsFrozen());
    carry.To(P(10, 14));
    EXPECT_TRUE(carry.Place());
  }
  EXPECT_TRUE(drc->GetCheckAllObjects());
  EXPECT_TRUE(drc->GetCheckAllPairs());
  EXPECT_FALSE(signal->GetConnectivityGraph().IsFrozen());
  const std::vector<std::string> kept = GraphSnapshot(signal->GetConnectivityGraph());
  cConnectivityGraph fresh;
  ForEachObject(signal->GetChildren(), [&](oAny* child) { fresh.AddObject(child); });
  std::vector<std::string> built = GraphSnapshot(fresh);
  // The wire lists are the graphs' own; compare ends and weights.
  const auto strip = [](std::vector<std::string> lines) {
    for (std::string& line : lines)
      line = line.substr(0, line.find(" list"));
    return lines;
  };
  EXPECT_EQ(strip(kept), strip(built));
}

// Every position starts from the unmoved drawing: a move at A taken back and a move at
// B give the board that a new mover's move at B gives.
TEST(Mover, APositionTakenBackLeavesNoTrace)
{
  for (int mode : {cMover::mmPreserveAngles, cMover::mmFree, cMover::mmDisconnect}) {
    SCOPED_TRACE(mode);
    const QString text = EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Wire(10, 10, 20, 10) +
                                                     Airwire(10, 10, 30, 30)));
    QString direct, afterA;
    {
      tEditBoard board(text);
      oWire* picked = WireBetween(board.Sig("N"), P(10, 0), P(10, 10));
      tCarry carry(board, picked, P(10, 5), mode);
      carry.To(P(13, 5));
      carry.Drop();
      direct = XmlOf(board.Board());
    }
    {
      tEditBoard board(text);
      oWire* picked = WireBetween(board.Sig("N"), P(10, 0), P(10, 10));
      tCarry carry(board, picked, P(10, 5), mode);
      carry.To(P(7, 2));
      carry.To(P(13, 5));
      carry.Drop();
      afterA = XmlOf(board.Board());
    }
    EXPECT_EQ(afterA.toStdString(), direct.toStdString());
  }
}

// Ctrl on a rectangle's corner moves that corner alone; Shift on a polygon's edge in
// Free mode moves the whole outline.
TEST(Mover, CtrlMovesAPickedCornerAndShiftTheWholeOutline)
{
  {
    SCOPED_TRACE("rectangle corner");
    tEditBoard board(
        EditBoard(QString(), QString(), QStringLiteral("<rectangle x1=\"0\" y1=\"0\" x2=\"10\" y2=\"6\" layer=\"21\"/>\n")));
    oAny* rectangle = nullptr;
    for (cObjectList* list : board.Board()->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (!rectangle && child->ToRectangle())
          rectangle = child;
    ASSERT_NE(rectangle, nullptr);
    {
      tCarry carry(board, rectangle, P(9.5, 5.5), cMover::mmFree, pmControl);
      carry.To(P(11.5, 7.5), cRotation(), true);
      EXPECT_NE(carry.Mover().GetPartialMarks(), 0u);
      EXPECT_TRUE(carry.Place());
    }
    const QString xml = XmlOf(rectangle);
    EXPECT_TRUE(xml.contains(QLatin1String("x1=\"0\" y1=\"0\" x2=\"12\" y2=\"8\""))) << xml.toStdString();
  }
  {
    SCOPED_TRACE("polygon outline");
    tEditBoard board(EditBoard(QString(), Signal(OrthoMoverTest::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}))));
    oPolygon* polygon = OrthoMoverTest::FirstPolygon(board.Sig("N"));
    ASSERT_NE(polygon, nullptr);
    oWire* edge = WireBetween(polygon, P(0, 0), P(10, 0));
    ASSERT_NE(edge, nullptr);
    {
      tCarry carry(board, edge, P(5, 0), cMover::mmFree);
      carry.To(P(7, 3), cRotation(), false, true);
      EXPECT_TRUE(carry.Place());
    }
    std::vector<tPoint> corners;
    for (const oWire* wire : WiresOf(polygon))
      corners.push_back(wire->OneEnd());
    EXPECT_EQ(corners, (std::vector<tPoint>{P(2, 3), P(12, 3), P(12, 13), P(2, 13)}));
  }
}

// ---- Connection upkeep ----

// An airwire with both ends on moved points follows with both; one squeezed to nothing
// goes unless the layers at its point need it.
TEST(MoverUpkeep, AirwiresFollowAndDegenerateOnesGo)
{
  struct tCase {
    const char* what;
    QString signal;
    tPoint pick, to;
    tCourses airwires;
  };
  const tCase cases[] = {
      {"both ends moved", Signal(Wire(0, 0, 10, 0) + Airwire(0, 0, 10, 0)), P(5, 0), P(5, 3), {"0 3 10 3"}},
      {"squeezed to nothing", Signal(Wire(0, 0, 10, 0) + Wire(20, 0, 30, 0) + Airwire(10, 0, 20, 0)), P(5, 0),
       P(15, 0), {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tEditBoard board(EditBoard(QString(), c.signal));
    oSignal* signal = board.Sig("N");
    oWire* picked = WireBetween(signal, P(0, 0), P(10, 0));
    tCarry carry(board, picked, c.pick, cMover::mmFree);
    carry.To(c.to);
    EXPECT_EQ(Courses(signal, true), c.airwires);
  }
}

// Two layers that meet unjoined at a point keep a zero-length airwire there.
TEST(MoverUpkeep, AZeroLengthAirwireThatJoinsLayersStays)
{
  tEditBoard board(EditBoard(
      QString(), Signal(Wire(0, 0, 10, 0) + Wire(20, 0, 30, 0, 16) + Wire(20, 0, 20, 10) + Airwire(10, 0, 20, 0))));
  oSignal* signal = board.Sig("N");
  oWire* picked = WireBetween(signal, P(0, 0), P(10, 0));
  tCarry carry(board, picked, P(5, 0), cMover::mmFree);
  carry.To(P(15, 0));
  EXPECT_EQ(Courses(signal, true), (tCourses{"20 0 20 0"}));
}

// Results handed to ApplyOrthogonalResult directly: a deleted wire's airwires go to
// the nearest end that was kept; a single segment on the wire's own course records
// nothing; a polygon's two-segment course whose second piece ends at the first's start
// is laid out swapped.
TEST(MoverUpkeep, ApplyingAnOrthogonalResult)
{
  {
    SCOPED_TRACE("deleted wire");
    tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0) + Airwire(20, 0, 40, 0))));
    oSignal* signal = board.Sig("N");
    oWire* kept = WireBetween(signal, P(0, 0), P(10, 0));
    oWire* gone = WireBetween(signal, P(10, 0), P(20, 0));
    tCarry carry(board, kept, P(5, 0), cMover::mmFree);
    tOrthoResultMap result;
    result[kept] = {{Units(0), Units(0), Units(12), Units(0)}};
    result[gone] = {};
    board.Step([&] { carry.Mover().ApplyOrthogonalResult(signal, result); });
    EXPECT_EQ(Courses(signal, false), (tCourses{"0 0 12 0"}));
    EXPECT_EQ(Courses(signal, true), (tCourses{"12 0 40 0"}));
  }
  {
    SCOPED_TRACE("unchanged course");
    tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0))));
    oSignal* signal = board.Sig("N");
    oWire* wire = WireBetween(signal, P(0, 0), P(10, 0));
    tCarry carry(board, wire, P(5, 0), cMover::mmFree);
    tOrthoResultMap result;
    result[wire] = {{Units(10), Units(0), Units(0), Units(0)}};
    const int steps = board.Log().GetStepCount();
    board.Step([&] { carry.Mover().ApplyOrthogonalResult(signal, result); });
    EXPECT_EQ(board.Log().GetStepCount(), steps) << "nothing was recorded";
    EXPECT_EQ(Courses(signal, false), (tCourses{"0 0 10 0"}));
  }
  {
    SCOPED_TRACE("polygon swap");
    tEditBoard board(EditBoard(QString(), Signal(OrthoMoverTest::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}))));
    oPolygon* polygon = OrthoMoverTest::FirstPolygon(board.Sig("N"));
    ASSERT_NE(polygon, nullptr);
    oWire* edge = WireBetween(polygon, P(0, 0), P(10, 0));
    ASSERT_NE(edge, nullptr);
    tCarry carry(board, edge, P(5, 0), cMover::mmFree);
    tOrthoResultMap result;
    result[edge] = {{Units(5), Units(-2), Units(10), Units(0)}, {Units(0), Units(0), Units(5), Units(-2)}};
    board.Step([&] { carry.Mover().ApplyOrthogonalResult(polygon, result); });
    const std::vector<oWire*> wires = WiresOf(polygon);
    ASSERT_EQ(wires.size(), 5u);
    EXPECT_EQ(wires[0]->OneEnd(), P(0, 0));
    EXPECT_EQ(wires[0]->OtherEnd(), P(5, -2));
    EXPECT_EQ(wires[1], edge);
    EXPECT_EQ(edge->OneEnd(), P(5, -2));
    EXPECT_EQ(edge->OtherEnd(), P(10, 0));
  }
}

// R1's SMD pads (9 20) and (11 20) lead off side by side to a via each: A up and over at
// y 24, B over at y 22, A's run above B's. Either signal may be left out, and its pad
// with it: a move keeps a track clear of a pad of no signal too, so the course a signal
// takes alone is the one it takes where nothing else moves with it. More elements of
// the same package may stand on the board.
QString SideBySide(bool withA, bool withB, const QString& moreElements = QString())
{
  QString library = QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"R0805\">\n");
  if (withA)
    library += QStringLiteral("<smd name=\"1\" x=\"-1\" y=\"0\" dx=\"1.3\" dy=\"1.5\" layer=\"1\"/>\n");
  if (withB)
    library += QStringLiteral("<smd name=\"2\" x=\"1\" y=\"0\" dx=\"1.3\" dy=\"1.5\" layer=\"1\"/>\n");
  library += QStringLiteral("</package>\n</packages>\n</library>\n</libraries>\n");
  QString signalText;
  if (withA)
    signalText += Signal(Ref("R1", "1") + Wire(9, 20, 9, 23) + Wire(9, 23, 10, 24) + Wire(10, 24, 40, 24) + Via(40, 24), "A");
  if (withB)
    signalText += Signal(Ref("R1", "2") + Wire(11, 20, 11, 21) + Wire(11, 21, 12, 22) + Wire(12, 22, 40, 22) + Via(40, 22), "B");
  return EditBoard(BoardEditingTest::Element("R1", "R0805", 10, 20) + moreElements, signalText, QString(), QString(),
                   library);
}

// The board of SideBySide with R1 carried from its origin through the positions and
// placed at the last.
std::unique_ptr<tEditBoard> CarriedSideBySide(bool withA, bool withB, const std::vector<tPoint>& positions,
                                              const QString& moreElements = QString())
{
  auto board = std::make_unique<tEditBoard>(SideBySide(withA, withB, moreElements));
  oElement* r1 = board->Elem("R1");
  EXPECT_NE(r1, nullptr) << Reports(*board);
  if (!r1)
    return board;
  tCarry carry(*board, r1, P(10, 20), cMover::mmPreserveAngles);
  for (const tPoint at : positions)
    carry.To(at);
  EXPECT_TRUE(carry.Place());
  EXPECT_TRUE(board->answers.Messages().isEmpty()) << Reports(*board);
  return board;
}

// Each of R1's signals follows through its own orthogonal mover. Where the two courses,
// each worked out alone, keep apart, each signal gets the course it gets alone. Where
// they would meet (up and to the left A's lands on B's pad and new run) A's is laid
// anew clear of B's copper, its run at y 24 above B's as before, every wire attached;
// the positions the carry passed on the way change nothing.
TEST(Mover, TwoSignalsFollowingOnePartKeepApartWhereAloneTheyWouldMeet)
{
  const tPoint targets[] = {P(10, 22), P(13, 20), P(10, 17), P(4, 21), P(6, 21), P(5, 22)};
  int apart = 0, laidAnew = 0;
  for (const tPoint target : targets) {
    SCOPED_TRACE(testing::Message() << "R1 to (" << target.x / double(Units(1)) << " " << target.y / double(Units(1))
                                    << ")");
    const std::unique_ptr<tEditBoard> aloneA = CarriedSideBySide(true, false, {target});
    const std::unique_ptr<tEditBoard> aloneB = CarriedSideBySide(false, true, {target});
    const std::unique_ptr<tEditBoard> both = CarriedSideBySide(true, true, {P(9, 20), P(7, 21), target});
    const std::unique_ptr<tEditBoard> direct = CarriedSideBySide(true, true, {target});
    oSignal* a = both->Sig("A");
    oSignal* b = both->Sig("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Courses(a, false), Courses(direct->Sig("A"), false));
    EXPECT_EQ(Courses(b, false), Courses(direct->Sig("B"), false));
    EXPECT_EQ(LooseWireEnds(both->Board()), QStringList());
    EXPECT_EQ(WiresMeeting(a, b), QStringList());
    EXPECT_EQ(WiresOverOtherPads(a, both->Elem("R1")), QStringList());
    EXPECT_EQ(WiresOverOtherPads(b, both->Elem("R1")), QStringList());
    // A signal alone has no pad of the other: its course is held against the other's
    // pad where R1 stands on the board of both.
    const auto overPad = [&](const oSignal* signal, const char* pad) {
      return WiresOverOtherPads(signal, both->Elem("R1")).filter(QStringLiteral(" / %1").arg(QLatin1String(pad)));
    };
    const QStringList aloneMeet =
        WiresMeeting(aloneA->Sig("A"), aloneB->Sig("B")) + overPad(aloneA->Sig("A"), "2") + overPad(aloneB->Sig("B"), "1");
    if (aloneMeet.isEmpty()) {
      ++apart;
      EXPECT_EQ(Courses(a, false), Courses(aloneA->Sig("A"), false));
      EXPECT_EQ(Courses(b, false), Courses(aloneB->Sig("B"), false));
    } else {
      ++laidAnew;
      EXPECT_NE(Courses(a, false), Courses(aloneA->Sig("A"), false)) << aloneMeet.join('\n').toStdString();
      EXPECT_EQ(Courses(b, false), Courses(aloneB->Sig("B"), false));
      const tCourses courses = Courses(a, false);
      EXPECT_TRUE(std::any_of(courses.begin(), courses.end(),
                              [](const std::string& course) { return course.find(" 24 40 24") != std::string::npos; }))
          << "A's run stays at y 24";
    }
  }
  EXPECT_GT(apart, 0);
  EXPECT_GT(laidAnew, 0);
}

// A course laid anew keeps clear of the pads of a part that stays as well: with R2's
// pad where A's diagonal to its run would pass, A goes straight up from its pad and
// along its run lengthened, clear of R2 and of B.
TEST(Mover, ACourseLaidAnewKeepsClearOfAPartThatStays)
{
  const QString r2 = BoardEditingTest::Element("R2", "R0805", 5.3, 22.7);
  const std::unique_ptr<tEditBoard> board = CarriedSideBySide(true, true, {P(4, 21)}, r2);
  oSignal* a = board->Sig("A");
  oSignal* b = board->Sig("B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Courses(a, false), (tCourses{"3 21 3 24", "3 24 40 24"}));
  EXPECT_EQ(Courses(b, false), (tCourses{"5 21 11 21", "11 21 12 22", "12 22 40 22"}));
  EXPECT_EQ(WiresOverOtherPads(a, board->Elem("R2")), QStringList());
  EXPECT_EQ(WiresMeeting(a, b), QStringList());
  EXPECT_EQ(LooseWireEnds(board->Board()), QStringList());
}

} // namespace MoverTest
