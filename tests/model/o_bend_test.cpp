/*
 * Runs bends on template wires and compares the resulting pieces with expected coordinates. A test
 * sets up a sheet and a template, attaches the template with a style number and walks the result
 * with FirstPiece and NextPiece. FinishPath between two attachments hands the direction of the
 * finished segment to the next one, which the tangent arcs of style 7 need. Miter radius and cut
 * live in the settings of the sheet's drawing, so the tests set them before attaching.
 */
#include "geometry/units.h"
#include "model/o_bend.h"
#include "model/o_grid.h"
#include "model/o_wire.h"
#include "settings.h"

#include "primitive_sheet.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cmath>

using TestObjects::mm;
using TestObjects::tPrimitiveSheet;

namespace o_bend_test {

// The pieces as "x1,y1-x2,y2", with "~" for an arc.
QStringList Pieces(oBend& bend)
{
  // The walk ends at the null after the last piece, so a bend without pieces gives an empty list.
  // The coordinates stay in internal units.
  QStringList pieces;
  for (oWire* piece = bend.FirstPiece(); piece; piece = bend.NextPiece())
    pieces << QStringLiteral("%1,%2%3%4,%5")
                  .arg(piece->x1)
                  .arg(piece->y1)
                  .arg(piece->IsArc() ? QStringLiteral("~") : QStringLiteral("-"))
                  .arg(piece->x2)
                  .arg(piece->y2);
  return pieces;
}

struct tBendSheet {
  tPrimitiveSheet sheet;
  oWire line;
  tBendSheet()
  {
    sheet.drawing.GetSettings().miterRadius.Add(0, false);
    line.Set(0, 0, 10, 5, 100, 1, 0);
  }
  void Miter(int32_t radius, bool straight)
  {
    sheet.drawing.GetSettings().miterRadius.Add(radius, false);
    sheet.drawing.GetSettings().miterSign = straight;
  }
};

} // namespace o_bend_test

using namespace o_bend_test;

TEST(Bend, BuildsThePathOfEachStyle)
{
  // Styles 1 and 3 split the way to (10,4) into a diagonal of 4, the smaller distance, and a
  // straight rest of 10 - 4 = 6. Style 1 puts the straight part first, style 3 the diagonal.
  // Styles 6 and 5 keep the same corner points but use an arc for the diagonal.
  const struct {
    int style;
    tPoint to;
    QStringList pieces;
  } cases[] = {
      {0, {10, 5}, {"0,0-10,0", "10,0-10,5"}},
      {4, {10, 5}, {"0,0-0,5", "0,5-10,5"}},
      {1, {10, 4}, {"0,0-6,0", "6,0-10,4"}},
      {3, {10, 4}, {"0,0-4,4", "4,4-10,4"}},
      {2, {10, 4}, {"0,0-10,4"}},
      {5, {10, 4}, {"0,0~4,4", "4,4-10,4"}},
      {6, {10, 4}, {"0,0-6,0", "6,0~10,4"}},
      {8, {10, 4}, {"0,0-10,4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    tBendSheet t;
    oBend bend(t.sheet.box);
    t.line.Set(0, 0, c.to.x, c.to.y, 100, 1, 0);
    bend.Attach(&t.line, nullptr, c.style, true);
    EXPECT_EQ(Pieces(bend), c.pieces);
  }
}

TEST(Bend, MiterRadiusCutsOrRoundsTheCorner)
{
  for (bool straight : {true, false}) {
    SCOPED_TRACE(straight);
    tBendSheet t;
    t.Miter(2 * mm, straight);
    t.line.Set(0, 0, 10 * mm, 5 * mm, 100, 1, 0);
    oBend bend(t.sheet.box);
    bend.Attach(&t.line, nullptr, 0, true);
    const QStringList pieces = Pieces(bend);
    ASSERT_EQ(pieces.size(), 3);
    // The radius shortens both legs: 10 mm - 2 mm = 8 mm remain of the first, and the second
    // starts 2 mm above the corner. A cut and an arc differ in the middle piece alone.
    EXPECT_EQ(pieces[0], QStringLiteral("0,0-%1,0").arg(8 * mm));
    EXPECT_EQ(pieces[1].contains(QLatin1Char('~')), !straight);
    EXPECT_EQ(pieces[2], QStringLiteral("%1,%2-%1,%3").arg(10 * mm).arg(2 * mm).arg(5 * mm));
  }
}

TEST(Bend, ATangentArcLeavesItsStartTheWayThePathArrivedThere)
{
  // Arriving at (0, 0) along +x, the arc to (10 mm, 10 mm) turns counter-clockwise
  // about (0, 10 mm).
  const struct {
    const char* what;
    tPoint from, to;
    bool previousPath; // else a wire of the sheet
  } cases[] = {
      {"a wire ending at the start", {-10 * mm, 0}, {0, 0}, false},
      {"a wire starting at the start", {0, 0}, {-10 * mm, 0}, false},
      {"the previous path", {-10 * mm, 0}, {0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tBendSheet t;
    oBend bend(t.sheet.box);
    oWire before;
    if (c.previousPath) {
      before.Set(c.from.x, c.from.y, c.to.x, c.to.y, 100, 1, 0);
      // Style 2 is a direct line, so this path reaches (0,0) along +x, and FinishPath leaves that
      // direction to the next Attach.
      bend.Attach(&before, nullptr, 2, true);
      bend.FinishPath(true);
    } else {
      t.sheet.Make<oWire>()->Set(c.from.x, c.from.y, c.to.x, c.to.y, 100, 1, 0);
    }
    t.line.Set(0, 0, 10 * mm, 10 * mm, 100, 1, 0);
    bend.Attach(&t.line, nullptr, 7, true);
    oWire* arc = bend.FirstPiece();
    ASSERT_TRUE(arc && arc->IsArc());
    double cx = 0, cy = 0;
    arc->GetArcCenter(cx, cy);
    // Leaving along +x puts the centre at (0, c). It is as far from (0,0) as from (10,10) in mm,
    // so c * c = 100 + (10 - c) * (10 - c), which gives c = 10.
    EXPECT_NEAR(cx, 0, 2);
    EXPECT_NEAR(cy, 10 * mm, 2);
    EXPECT_TRUE(arc->IsCounterClockwise());
    EXPECT_EQ(bend.NextPiece(), nullptr);
  }
}

TEST(Bend, EachTangentArcOfAPathContinuesFromTheSegmentBefore)
{
  // Two style-7 segments of one path; the second always leaves where the first ended.
  const struct {
    const char* what;
    bool wireBefore; // a sheet wire arriving at (0, 0) along +x gives the first one a tangent
    tPoint first, second;
    bool firstIsArc;
    tPoint centre;
    bool counterClockwise;
  } cases[] = {
      // Leaving (10 mm, 0) along +x, turning left.
      {"after a straight segment", false, {10 * mm, 0}, {20 * mm, 10 * mm}, false, {10 * mm, 10 * mm}, true},
      // Leaving (10 mm, 10 mm) along +y, where the first arc ended, turning right.
      {"after an arc", true, {10 * mm, 10 * mm}, {30 * mm, 10 * mm}, true, {20 * mm, 10 * mm}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tBendSheet t;
    // Without this wire the first segment has no direction to start from, and style 7 gives a
    // straight line. With it the first segment is an arc about (0, 10 mm) that ends going up.
    if (c.wireBefore)
      t.sheet.Make<oWire>()->Set(-10 * mm, 0, 0, 0, 100, 1, 0);
    oBend bend(t.sheet.box);
    t.line.Set(0, 0, c.first.x, c.first.y, 100, 1, 0);
    bend.Attach(&t.line, nullptr, 7, true);
    oWire* piece = bend.FirstPiece();
    EXPECT_TRUE(piece && piece->IsArc() == c.firstIsArc);
    bend.FinishPath(true);

    t.line.Set(c.first.x, c.first.y, c.second.x, c.second.y, 100, 1, 0);
    bend.Attach(&t.line, nullptr, 7, false);
    piece = bend.FirstPiece();
    EXPECT_TRUE(piece && piece->IsArc());
    if (!piece || !piece->IsArc())
      continue;
    double cx = 0, cy = 0;
    piece->GetArcCenter(cx, cy);
    EXPECT_NEAR(cx, c.centre.x, 2);
    EXPECT_NEAR(cy, c.centre.y, 2);
    EXPECT_EQ(piece->IsCounterClockwise(), c.counterClockwise);
  }
}

TEST(Bend, AZeroTemplateGivesNoPieceButADot)
{
  tBendSheet t;
  oBend bend(t.sheet.box);
  t.line.Set(5, 5, 5, 5, 100, 1, 0);
  bend.Attach(&t.line, nullptr, 0, true);
  EXPECT_TRUE(Pieces(bend).isEmpty());
  EXPECT_EQ(bend.GetBoundingBox(), t.line.GetBoundingBox());
  // A follow-on wire starts where the path ends.
  oWire next;
  next.Set(0, 0, 20, 20, 100, 1, 0);
  t.line.Set(0, 0, 10, 5, 100, 1, 0);
  bend.Attach(&t.line, &next, 0, true);
  // Moving the second point writes through to the far end of the template. The follow-on piece
  // starts there too, at (12,7) instead of its own (0,0), and keeps its end at (20,20).
  bend.SetSecondPoint(12, 7);
  EXPECT_EQ(Pieces(bend).last(), QStringLiteral("12,7-20,20"));
  EXPECT_EQ(t.line.OtherEnd(), tPoint(12, 7));
}

TEST(Bend, TypedCurvesRadiiAndCentres)
{
  tBendSheet t;
  // A grid of 1 mm makes a typed 5 mean 5 mm, which is 5 * 320000 internal units.
  t.sheet.drawing.GetGrid().Set(1, 1, unitMm, unitMm, 1, unitMm, unitMm);
  oBend bend(t.sheet.box);
  EXPECT_TRUE(bend.ParseCurveOption(QStringLiteral("@+5")));
  EXPECT_EQ(bend.GetPendingMode(), 1);
  EXPECT_DOUBLE_EQ(bend.GetPendingRadius(), 5 * 320000.0);
  EXPECT_TRUE(bend.ParseCurveOption(QStringLiteral("+90")));
  EXPECT_DOUBLE_EQ(bend.GetPendingCurve(), 90);
  EXPECT_DOUBLE_EQ(bend.GetPendingRadius(), 0);
  // A sign is required, which refuses 5 and @5, and so is a number after it, which refuses @, +
  // and +x.
  for (const char* refused : {"@", "5", "+", "@5", "+x"})
    EXPECT_FALSE(bend.ParseCurveOption(QLatin1String(refused))) << refused;
  EXPECT_TRUE(bend.FlipCurve(0));
  EXPECT_DOUBLE_EQ(bend.GetPendingCurve(), -90);
  EXPECT_FALSE(bend.FlipCurve(0x4000000));

  // A chord of 10 from (0,0) to (10,0). A change of style clears what was typed, so the
  // style is set first.
  bend.Attach(&t.line, nullptr, 0, false);
  // The distance from the start to the given point is the radius, and the point's side of the
  // chord sets the sign. (0,10) is 10 from the start, and a chord of 10 at radius 10 spans 60
  // degrees. Flipping takes the rest of the circle the other way round: 60 - 360 = -300.
  const struct {
    tPoint centre;
    bool longer;
    double curve;
  } cases[] = {
      {{5, 0}, false, 180},  {{0, 10}, false, 60},
      {{0, -10}, false, -60}, {{0, 10}, true, -300}, {{0, -10}, true, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y << (c.longer ? " longer" : ""));
    t.line.Set(0, 0, 10, 0, 100, 1, 0);
    bend.SetCentre(c.centre.x, c.centre.y);
    if (c.longer)
      bend.FlipCurve(0);
    bend.Attach(&t.line, nullptr, 0, false);
    oWire* arc = bend.FirstPiece();
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(bend.GetCurve(), c.curve, 1e-6);
    EXPECT_EQ(bend.NextPiece(), nullptr);
  }
}

TEST(Bend, AutoBendFollowsTheCursorAcrossTheAxes)
{
  tBendSheet t;
  oAutoBend bend(t.sheet.box);
  t.line.Set(0, 0, 5, 5, 100, 1, 0);
  bend.Attach(&t.line, nullptr, 0, true);
  bend.FirstPiece();
  EXPECT_EQ(bend.GetStyle(), 0);
  // The rows build on each other, since the style depends on where the cursor was before. Here a
  // change of sign in x gives style 4 and one in y gives style 0, while (-6,-4) stays in the
  // quadrant of (-5,-5) and keeps 0.
  const struct {
    tPoint cursor;
    int style;
  } path[] = {{{-5, 5}, 4}, {{-5, -5}, 0}, {{-6, -4}, 0}, {{6, -4}, 4}};
  for (const auto& step : path) {
    bend.SetSecondPoint(step.cursor.x, step.cursor.y);
    bend.FirstPiece();
    EXPECT_EQ(bend.GetStyle(), step.style) << step.cursor.x << "," << step.cursor.y;
  }
  EXPECT_EQ(t.sheet.drawing.GetSettings().wireBend, 4);
  bend.ToggleStyle();
  EXPECT_EQ(bend.GetStyle(), 0);
}

TEST(Bend, MiterCornerOfTwoWires)
{
  tBendSheet t;
  t.Miter(mm, false);
  oWire a, b;
  a.Set(0, 0, 10 * mm, 0, 100, 1, 0);
  // This wire stops 2 mm above the x axis. The corner is where the two lines meet when extended,
  // at (10 mm, 0).
  b.Set(10 * mm, 10 * mm, 10 * mm, 2 * mm, 100, 1, 0);
  oBend bend(t.sheet.box);
  EXPECT_TRUE(bend.AttachCorner(&a, &b));
  EXPECT_EQ(bend.GetCorner(), tPoint(10 * mm, 0));
  const QStringList pieces = Pieces(bend);
  ASSERT_EQ(pieces.size(), 3);
  EXPECT_TRUE(pieces[1].contains(QLatin1Char('~')));
  // The cursor chooses the radius.
  EXPECT_GT(bend.SetSecondPoint(9 * mm, mm), 0);
  // Parallel wires have no corner.
  oWire c;
  c.Set(0, mm, 10 * mm, mm, 100, 1, 0);
  EXPECT_FALSE(bend.AttachCorner(&a, &c));
  // A corner inside a wire is none either.
  oWire d;
  d.Set(5 * mm, 5 * mm, 5 * mm, 2 * mm, 100, 1, 0);
  EXPECT_FALSE(bend.AttachCorner(&a, &d));
}
