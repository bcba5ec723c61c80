// The meander object on a small board: N1 is a straight 40 mm wire, USB_P and USB_N
// run parallel 0.2 mm apart (USB_N 2 mm shorter), ZERO is a wire without length. The
// geometry is driven by direct calls, as the MEANDER command drives it.
#include "route_board.h"

#include "routing/d_meander.h"

#include "checks/designrules.h"
#include "model/o_drawin.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cmath>
#include <vector>

namespace MeanderTests {

using namespace RouteBoard;

// The wires of the pair are 0.4 mm apart from centre line to centre line. USB_P runs from x = 5 to
// 45, 40 mm, and USB_N from 5 to 43, 38 mm; the pair test takes its target and its difference of 2
// mm from these numbers. Each signal has a single wire, so that wire's length serves as the
// signal's length in the calls of Init.
QByteArray MeanderBoard()
{
  return RouteBoard::Text(Signal("N1", Wire(5, 5, 45, 5)) + Signal("USB_P", Wire(5, 30, 45, 30)) +
                          Signal("USB_N", Wire(5, 30.4, 43, 30.4)) + Signal("ZERO", Wire(20, 40, 20, 40)));
}

// Holds copies of a piece's values rather than the wire pointer, so that a layout can still be
// compared after the meander has been moved again, as the mirror test does.
struct tPiece {
  tPoint from, to;
  // Zero for a straight piece; the sign gives the direction of the bend and flips when the meander
  // is mirrored.
  int32_t curve;
  double length;
};

class tMeanderBoard : public tRouteBoard
{
public:
  // The base class is constructed first, so board() already has the loaded board when the meander
  // takes it.
  tMeanderBoard() : tRouteBoard(MeanderBoard()), meander(board()) {}
  oWire* N1() { return WireOf("N1", 0); }
  // A meander on N1 from the click to the mouse, with the target in millimetres.
  std::vector<tPiece> LayOnN1(tPoint click, double targetMm, tPoint mouse)
  {
    oWire* wire = N1();
    // With no second wire the partner is null and its length, the last argument, is 0.
    meander.Init(wire, nullptr, click, Mm(targetMm), int32_t(wire->GetLength()), 0);
    meander.MoveTo(mouse);
    return Pieces(wire);
  }
  std::vector<tPiece> Pieces(oWire* wire)
  {
    std::vector<tPiece> pieces;
    // Begin starts the walk for the given wire and Next continues it until null. A null from Begin
    // gives an empty list, which the test of the wire without length expects.
    for (oWire* p = meander.Begin(wire); p; p = meander.Next())
      pieces.push_back({tPoint(p->x1, p->y1), tPoint(p->x2, p->y2), p->curve, p->GetLength()});
    return pieces;
  }
  static double Sum(const std::vector<tPiece>& pieces)
  {
    double sum = 0;
    for (const tPiece& p : pieces)
      sum += p.length;
    return sum;
  }
  // Each piece starts where the one before ended, from the first to the last point.
  static ::testing::AssertionResult Continuous(const std::vector<tPiece>& pieces, tPoint first, tPoint last)
  {
    if (pieces.empty())
      return ::testing::AssertionFailure() << "no pieces";
    tPoint at = first;
    for (size_t i = 0; i < pieces.size(); ++i) {
      // The points are compared exactly, without a tolerance, so rounding in the geometry must not
      // open a gap of even one unit between neighbours.
      if (!(pieces[i].from == at))
        return ::testing::AssertionFailure() << "piece " << i << " starts apart";
      // A piece without length would not move the running point and so would pass the check for
      // gaps; it needs a test of its own.
      if (pieces[i].from == pieces[i].to)
        return ::testing::AssertionFailure() << "piece " << i << " has no length";
      at = pieces[i].to;
    }
    if (!(at == last))
      return ::testing::AssertionFailure() << "the last piece ends at " << at.x << "," << at.y;
    return ::testing::AssertionSuccess();
  }
  oMeander meander;
};

class MeanderGeometryTest : public tFreshPolygonMap {};

TEST_F(MeanderGeometryTest, OnePieceWhenTheRegionIsShortOrNoLengthIsNeeded)
{
  const struct {
    double targetMm;
    double endMm; // region from x = 10 mm to here
  } cases[] = {
      {45, 10.5}, // shorter than 4 half pitches
      {40, 30},   // the wire has its length already
      {30, 30},   // and more than it
  };
  for (const auto& c : cases) {
    // A new board for each case, so no wire or meander state carries over to the next one.
    tMeanderBoard b;
    oWire* wire = b.N1();
    b.meander.Init(wire, nullptr, At(10, 5), Mm(c.targetMm), int32_t(wire->GetLength()), 0);
    b.meander.MoveTo(At(c.endMm, 8));
    const std::vector<tPiece> pieces = b.Pieces(wire);
    ASSERT_EQ(pieces.size(), 1u) << c.targetMm << " " << c.endMm;
    // The one piece spans the whole wire from x = 5 to 45, not just the region that starts at the
    // click.
    EXPECT_TRUE(pieces[0].from == At(5, 5) && pieces[0].to == At(45, 5) && pieces[0].curve == 0);
  }
}

TEST_F(MeanderGeometryTest, ASingleWireReachesTheTargetAlongContinuousPieces)
{
  // The wire is 40 mm long, so a target of 45 asks for 5 mm more within the 20 mm between x = 10
  // and 30. The mouse at y = 2 is below the wire at y = 5 and gives the one-sided loops the other
  // direction.
  const struct {
    double targetMm;
    double mouseY; // distance from the wire gives the amplitude
    bool oneSided;
  } cases[] = {
      {45, 8, false},
      {42, 8, false},
      {45, 11, true},
      {44, 2, true},
  };
  for (const auto& c : cases) {
    tMeanderBoard b;
    oWire* wire = b.N1();
    b.meander.oneSided = c.oneSided;
    b.meander.Init(wire, nullptr, At(10, 5), Mm(c.targetMm), int32_t(wire->GetLength()), 0);
    b.meander.MoveTo(At(30, c.mouseY));
    const std::vector<tPiece> pieces = b.Pieces(wire);
    EXPECT_GT(pieces.size(), 8u) << c.targetMm;
    EXPECT_TRUE(tMeanderBoard::Continuous(pieces, At(5, 5), At(45, 5))) << c.targetMm;
    // The amplitude is truncated: at most a unit lost on each of the four legs of a loop.
    const double length = tMeanderBoard::Sum(pieces) + b.meander.rest1;
    // rest1 is added to the sum because it holds the length still missing from the target. The
    // tolerance counts 8 pieces to a loop and 4 units for each loop, plus 4: with 16 pieces it is
    // 12 units, where a millimetre has 320000.
    EXPECT_NEAR(length, Mm(c.targetMm), 4.0 * b.meander.pieceCount / 8 + 4) << c.targetMm << " " << c.mouseY;
    // The loops stay within the band the mouse allows on the side it is on.
    for (const tPiece& p : pieces) {
      if (c.oneSided)
        EXPECT_TRUE(c.mouseY > 5 ? p.to.y >= Mm(5) : p.to.y <= Mm(5)) << c.targetMm;
      // With the mouse at y = 8 a piece may end at most 3 mm from the wire, plus one unit for
      // rounding. Only the end points are checked.
      EXPECT_LE(std::abs(p.to.y - Mm(5)), std::abs(Mm(c.mouseY) - Mm(5)) + 1) << c.targetMm;
    }
    EXPECT_TRUE(b.meander.StatusText().contains(QLatin1String("color=green"))) << b.meander.StatusText().toStdString();
  }
}

TEST_F(MeanderGeometryTest, AMouseTooNearRaisesTheAmplitudeAndShowsTheShortfall)
{
  tMeanderBoard b;
  // The mouse is 0.05 mm from the wire, less than the smallest amplitude of two half pitches. The
  // target of 80 mm asks for 40 mm more from a region of 20 mm, which loops this low do not
  // supply, so the status must be red and below 100.0%.
  const std::vector<tPiece> pieces = b.LayOnN1(At(10, 5), 80, At(30, 5.05));
  EXPECT_EQ(b.meander.amplitude, b.meander.minAmplitude);
  EXPECT_EQ(b.meander.minAmplitude, 2 * b.meander.halfPitch);
  EXPECT_GT(b.meander.amplitude, Mm(0.05));
  EXPECT_TRUE(tMeanderBoard::Continuous(pieces, At(5, 5), At(45, 5)));
  const QString status = b.meander.StatusText();
  EXPECT_TRUE(status.startsWith(QLatin1String("<b>80mm</b>"))) << status.toStdString();
  EXPECT_TRUE(status.contains(QLatin1String("color=red"))) << status.toStdString();
  EXPECT_FALSE(status.contains(QLatin1String("100.0%"))) << status.toStdString();
}

TEST_F(MeanderGeometryTest, ARegionDraggedTowardTheFirstEndStartsAtTheSecondEnd)
{
  tMeanderBoard b;
  const std::vector<tPiece> pieces = b.LayOnN1(At(30, 5), 44, At(10, 8));
  EXPECT_TRUE(b.meander.reversed);
  // The pieces are listed from where the meander starts, so the expected ends are swapped: first x
  // = 45, then x = 5.
  EXPECT_TRUE(tMeanderBoard::Continuous(pieces, At(45, 5), At(5, 5)));
  EXPECT_NEAR(tMeanderBoard::Sum(pieces), Mm(44), 4.0 * b.meander.pieceCount / 8 + 4);
}

TEST_F(MeanderGeometryTest, MovingToTheOtherSideMirrorsAOneSidedMeander)
{
  tMeanderBoard b;
  oWire* wire = b.N1();
  b.meander.oneSided = true;
  b.meander.Init(wire, nullptr, At(10, 5), Mm(44), int32_t(wire->GetLength()), 0);
  b.meander.MoveTo(At(30, 9));
  const std::vector<tPiece> above = b.Pieces(wire);
  // A second move without another Init lays the meander anew from the same click. The mouse is 4
  // mm from the wire both times, so only the side differs.
  b.meander.MoveTo(At(30, 1));
  const std::vector<tPiece> below = b.Pieces(wire);
  ASSERT_EQ(above.size(), below.size());
  for (size_t i = 0; i < above.size(); ++i) {
    EXPECT_EQ(above[i].to.x, below[i].to.x) << i;
    // An end point at y = 6 mm must have its counterpart at y = 4 mm.
    EXPECT_EQ(above[i].to.y - Mm(5), Mm(5) - below[i].to.y) << i;
    EXPECT_EQ(above[i].curve, -below[i].curve) << i;
  }
}

TEST_F(MeanderGeometryTest, TargetZeroOnAPairExtendsTheShorterSignalOnItsSide)
{
  tMeanderBoard b;
  oWire* p = b.WireOf("USB_P", 0);
  oWire* n = b.WireOf("USB_N", 0);
  b.meander.oneSided = true;
  // The click lies midway between the two wires. A target of 0 stands for the length of the longer
  // signal, here 40 mm.
  b.meander.Init(p, n, At(10, 30.2), 0, int32_t(p->GetLength()), int32_t(n->GetLength()));
  EXPECT_EQ(b.meander.target, Mm(40));
  EXPECT_EQ(b.meander.needDifference, Mm(2));
  EXPECT_EQ(std::abs(b.meander.pairDist), Mm(0.4));
  // USB_N lies above USB_P: loops on its side.
  b.meander.MoveTo(At(35, 34));
  // One meander serves both wires; the argument of Begin selects whose pieces are listed.
  const std::vector<tPiece> longer = b.Pieces(p);
  const std::vector<tPiece> shorter = b.Pieces(n);
  EXPECT_TRUE(tMeanderBoard::Continuous(longer, At(5, 30), At(45, 30)));
  EXPECT_TRUE(tMeanderBoard::Continuous(shorter, At(5, 30.4), At(43, 30.4)));
  for (const tPiece& piece : longer)
    EXPECT_TRUE(piece.curve == 0 && piece.to.y == Mm(30)) << "the longer wire crosses straight";
  // The extended wire may miss the target by the length difference the design rules permit, while
  // the straight one must keep its length to within a unit.
  EXPECT_NEAR(tMeanderBoard::Sum(shorter), Mm(40), b.drawing()->GetDesignRules()->dpMaxLengthDifference);
  EXPECT_NEAR(tMeanderBoard::Sum(longer), Mm(40), 1);
}

TEST_F(MeanderGeometryTest, NoDivisionByZero)
{
  // A half pitch of 0: width 0 and no gap factor.
  {
    tMeanderBoard b;
    oWire* wire = b.N1();
    // Both values are set before Init, so that the meander works with them from the start.
    wire->width = 0;
    b.drawing()->GetDesignRules()->dpGapFactor = 0;
    b.meander.Init(wire, nullptr, At(10, 5), Mm(45), int32_t(wire->GetLength()), 0);
    b.meander.MoveTo(At(30, 8));
    EXPECT_EQ(b.meander.halfPitch, 0);
    const std::vector<tPiece> pieces = b.Pieces(wire);
    // The count of 0 refers to the meander's own pieces; the walk still yields the unchanged wire
    // as one piece.
    EXPECT_EQ(b.meander.pieceCount, 0);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0].from == At(5, 5) && pieces[0].to == At(45, 5));
  }
  // A selected wire without length keeps amplitude 0 and gives no piece coordinates
  // out of nothing.
  {
    tMeanderBoard b;
    oWire* wire = b.WireOf("ZERO", 0);
    b.meander.Init(wire, nullptr, At(20, 40), Mm(5), 0, 0);
    b.meander.MoveTo(At(25, 45));
    EXPECT_EQ(b.meander.amplitude, 0);
    // The region stays at the wire's only point although the mouse is 5 mm away in x and y.
    EXPECT_EQ(b.meander.regionEnd, At(20, 40));
    EXPECT_TRUE(b.Pieces(wire).empty());
  }
}

TEST_F(MeanderGeometryTest, DrawShowsTheStatusOnTheWindowAndResetClearsIt)
{
  tMeanderBoard b;
  oWire* wire = b.N1();
  b.meander.Init(wire, nullptr, At(10, 5), Mm(45), int32_t(wire->GetLength()), 0);
  b.meander.MoveTo(At(30, 8));
  const cBox box = b.meander.GetBoundingBox();
  EXPECT_LE(box.left, Mm(5));
  EXPECT_GE(box.right, Mm(45));
  // Makes sure there are real loops, so that the limits on the box below mean something.
  EXPECT_GT(b.meander.amplitude, b.meander.halfPitch);
  // The box must reach one amplitude to both sides of the wire, with top as the larger y; one unit
  // is left for rounding.
  EXPECT_GE(box.top, Mm(5) + b.meander.amplitude - 1);
  EXPECT_LE(box.bottom, Mm(5) - b.meander.amplitude + 1);
  b.canvas().SetTrackedObject(&b.meander, IdentityTransformation, false);
  const QImage shot = SaveScreenshot(&b.canvas(), QStringLiteral("meander_info_line"));
  EXPECT_FALSE(shot.isNull());
  // The text is read after tracking has ended: it has to outlast the tracked object, and Reset is
  // what removes it.
  b.canvas().SetTrackedObject(nullptr, IdentityTransformation, false);
  const QString shown = b.canvas().GetInfoText();
  EXPECT_TRUE(shown.startsWith(QLatin1String("<b>45mm</b><br><font color=green>"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QLatin1String("%</font>"))) << shown.toStdString();
  b.meander.Reset();
  EXPECT_TRUE(b.canvas().GetInfoText().isEmpty());
  EXPECT_EQ(b.meander.w1, nullptr);
}

} // namespace MeanderTests
