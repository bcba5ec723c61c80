/*
 * Checks TriangulateContours, which turns a contour list into a new list of convex pieces, or
 * returns null when there is nothing to split. Outlines go in as contour lists, SplitPieces
 * unpacks the result into closed point vectors, and PieceIsConvex and PieceArea measure those. A
 * returned list belongs to the caller, so it is put into a tContourList or handed to std::free.
 * With the flag false the tests expect just the first contour to be considered, with true the
 * whole list.
 */
#include "contour_fixture.h"
#include "geometry/convexsplit.h"
#include "geometry/shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expects a closed vector whose last point repeats the first, so at least one point must be
// present. The cross product is positive for a left turn, which a clockwise piece must not have,
// and the reverse holds for the other direction. Zero passes, so collinear vertices count as
// convex. In SplitLShape the corner at (100,100) gives 0*0 - (-100)*100 = 10000, the left turn
// that makes that clockwise outline non-convex.
bool PieceIsConvex(const std::vector<tPoint>& points, bool clockwise)
{
  const size_t n = points.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    const tPoint a = points[i], b = points[(i + 1) % n], c = points[(i + 2) % n];
    const double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
    if (clockwise ? cross > 0 : cross < 0)
      return false;
  }
  return true;
}

std::vector<std::vector<tPoint>> SplitPieces(const cContour* list)
{
  std::vector<std::vector<tPoint>> pieces;
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next())
    pieces.push_back(ContourPoints(c));
  return pieces;
}

// Shoelace sum over a closed vector; the absolute value makes both orientations give the same
// area. SplitLShape yields 200*200 - 100*100 = 30000.
double PieceArea(const std::vector<tPoint>& points)
{
  double twice = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    twice += double(points[i].x) * points[i + 1].y - double(points[i + 1].x) * points[i].y;
  return std::fabs(twice / 2);
}

const tTestContour SplitLShape = {{{200, 0}, {0, 0}, {0, 200}, {100, 200}, {100, 100}, {200, 100}}};

} // namespace

TEST(ConvexSplit, ConvexContoursNeedNoSplitting)
{
  tContourList circle(NewContour(300, 2));
  circle->SetCircle(0, 0, 640000, -1, 0, 0);
  const struct {
    const char* name;
    const cContour* list;
  } cases[] = {
      {"rectangle", MakeContourList({Square(0, 0, 100)}).release()},
      {"triangle", MakeContourList({{{{0, 0}, {0, 100}, {100, 0}}}}).release()},
      {"circle polygon", CopyContourList(circle.get())},
      {"collinear vertices", MakeContourList({{{{100, 0}, {50, 0}, {0, 0}, {0, 100}, {100, 100}}}}).release()},
      {"empty list", NewContour(0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TriangulateContours(c.list, true), nullptr) << c.name;
    // The table holds bare pointers without an owner, so each list is freed once its case is done.
    std::free(const_cast<cContour*>(c.list));
  }
}

TEST(ConvexSplit, NonConvexContoursSplitIntoConvexPiecesOfTheirOwnVertices)
{
  const struct {
    const char* name;
    tTestContour contour;
    size_t pieces;
  } cases[] = {
      {"L clockwise", SplitLShape, 2},
      {"L counter-clockwise", {{SplitLShape.points.rbegin(), SplitLShape.points.rend()}}, 2},
      {"U", {{{300, 0}, {0, 0}, {0, 200}, {100, 200}, {100, 100}, {200, 100}, {200, 200}, {300, 200}}}, 3},
      {"arrow", {{{0, 0}, {50, 100}, {100, 0}, {50, 30}}}, 2},
  };
  for (const auto& c : cases) {
    tContourList list = MakeContourList({c.contour});
    // Pieces must keep the direction of the contour they were cut from, so the source's direction
    // is the one they are tested against.
    const bool clockwise = list->IsClockwise();
    tContourList result(TriangulateContours(list.get(), false));
    ASSERT_NE(result, nullptr) << c.name;
    const auto pieces = SplitPieces(result.get());
    EXPECT_EQ(pieces.size(), c.pieces) << c.name;
    double area = 0;
    for (const auto& piece : pieces) {
      EXPECT_TRUE(PieceIsConvex(piece, clockwise)) << c.name;
      area += PieceArea(piece);
      // Every vertex of a piece must already exist in the source, so a cut may only join existing
      // corners. The closing point is left out as a repeat of the first.
      for (size_t i = 0; i + 1 < piece.size(); ++i)
        EXPECT_NE(std::find(c.contour.points.begin(), c.contour.points.end(), piece[i]), c.contour.points.end())
            << c.name;
    }
    // Equal total area rules out a lost piece or an overlap that the convexity check alone would
    // let through.
    EXPECT_DOUBLE_EQ(area, PieceArea(ContourPoints(list.get()))) << c.name;
  }
}

TEST(ConvexSplit, AllContoursFlagChoosesTheContours)
{
  tContourList list = MakeContourList({SplitLShape, Square(1000, 0, 100), SplitLShape});
  tContourList first(TriangulateContours(list.get(), false));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SplitPieces(first.get()).size(), 2u);
  tContourList all(TriangulateContours(list.get(), true));
  ASSERT_NE(all, nullptr);
  const auto pieces = SplitPieces(all.get());
  ASSERT_EQ(pieces.size(), 5u);
  // In list order: two pieces of the L, the square as it is, the second L.
  EXPECT_EQ(pieces[2], ContourPoints(list->Next()));
  // Only a square first: nothing to split unless every contour is looked at.
  tContourList squareFirst = MakeContourList({Square(0, 0, 100), SplitLShape});
  EXPECT_EQ(TriangulateContours(squareFirst.get(), false), nullptr);
  tContourList split(TriangulateContours(squareFirst.get(), true));
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(SplitPieces(split.get()).size(), 3u);
}

TEST(ConvexSplit, DegenerateAndCrossingContoursAreSafe)
{
  // Degenerate contours beside a real one: the output block still fits them.
  tContourList list(NewContour(40));
  // Close(n) adds the closing point after n points and returns the place where the next contour
  // starts, so c has to be reassigned before more points are set.
  cContour* c = list.get();
  c->SetPoint(0, 0, 0);
  c->SetPoint(1, 10, 0);
  c = c->Close(2);  // two points and the closing one
  c->SetPoint(0, 5, 5);
  c = c->Close(1);
  for (size_t i = 0; i < SplitLShape.points.size(); ++i)
    c->SetPoint(int32_t(i), SplitLShape.points[i].x, SplitLShape.points[i].y);
  c->Close(int32_t(SplitLShape.points.size()));
  tContourList result(TriangulateContours(list.get(), true));
  ASSERT_NE(result, nullptr);
  // Both pieces come from the L; the one-point and two-point contours contribute none.
  EXPECT_EQ(SplitPieces(result.get()).size(), 2u);

  // A contour that crosses itself gives up instead of looping.
  const tTestContour crossing[] = {
      {{{0, 0}, {300, 100}, {300, 0}, {0, 200}}},
      {{{0, 0}, {100, 100}, {100, 0}, {0, 100}, {50, 300}, {-50, 50}}},
      {{{0, 0}, {200, 200}, {200, 0}, {0, 200}, {100, -100}, {300, 100}, {-100, 100}}},
  };
  for (const auto& contour : crossing) {
    tContourList bad = MakeContourList({contour});
    cContour* pieces = TriangulateContours(bad.get(), false);
    // Null and a list are both accepted here; what matters is that the call returns and that any
    // list is well formed.
    if (pieces) {
      // Whatever it returns is a proper list of closed pieces.
      for (const cContour* p = pieces; !p->IsTerminator(); p = p->Next())
        EXPECT_EQ(p->GetPoint(0), p->GetPoint(p->GetCount() - 1));
      std::free(pieces);
    }
  }
  tContourList bowtie = MakeContourList({{{{0, 0}, {100, 100}, {100, 0}, {0, 100}}}});
  EXPECT_EQ(TriangulateContours(bowtie.get(), false), nullptr);
}
