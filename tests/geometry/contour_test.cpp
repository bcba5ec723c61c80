/*
 * Checks how contour blocks are built, measured, copied and changed in place. A block is a run of
 * 8-byte records: each contour has a header with count and flags followed by its points, and a
 * header with count 0 ends the list. Points come in through AddPoint or SetPoint, Close then
 * finishes the contour and returns the place where the next one starts, and Next walks the
 * finished list. Most tests run a table of named cases and print the name on failure, so a new
 * case is usually just a new row.
 */
#include "contour_fixture.h"
#include "geometry/contour.h"

#include <gtest/gtest.h>

#include <cstring>

// A new point replaces the last one only if it continues a horizontal or vertical run in the same
// direction: 0, 5, 10 on one axis is stored as 0, 10. Turning back, as in 0, 10, 5, keeps all
// three, since dropping the 10 would lose the tip of the spike. Slanted runs are kept in full, and
// a repeated point is stored once.
TEST(ContourBuilding, AddPointMergesOnlyStraightAxisRuns)
{
  const struct {
    const char* name;
    std::vector<tPoint> added;
    std::vector<tPoint> stored;
  } cases[] = {
      {"horizontal run", {{0, 0}, {5, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
      {"horizontal spike", {{0, 0}, {10, 0}, {5, 0}}, {{0, 0}, {10, 0}, {5, 0}}},
      {"vertical run", {{0, 0}, {0, 5}, {0, 10}}, {{0, 0}, {0, 10}}},
      {"vertical spike", {{0, 0}, {0, 10}, {0, 5}}, {{0, 0}, {0, 10}, {0, 5}}},
      {"repeated point", {{3, 4}, {3, 4}}, {{3, 4}}},
      {"slanted line", {{0, 0}, {5, 5}, {10, 10}}, {{0, 0}, {5, 5}, {10, 10}}},
      {"corner then run", {{0, 0}, {10, 0}, {10, 0}, {10, 5}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
      {"run then repeat", {{0, 0}, {5, 0}, {5, 0}}, {{0, 0}, {5, 0}}},
      {"long run", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 0}, {4, 0}}},
  };
  for (const auto& c : cases) {
    // Besides the added points there is room for the header and a closing point.
    tContourList list(NewContour(int32_t(c.added.size()) + 2));
    for (const tPoint& p : c.added)
      list->AddPoint(p);
    EXPECT_EQ(ContourPoints(list.get()), c.stored) << c.name;
  }
}

// The negative argument tells Close to use the points added so far and which shapes to accept. Two
// distinct points are dropped with -1 but kept with -2, while a single point is dropped even then.
// A contour whose last point already equals its first does not get a second closing point.
TEST(ContourBuilding, CloseDropsDegenerateContoursAndAddsTheClosingPoint)
{
  const struct {
    const char* name;
    std::vector<tPoint> added;
    int32_t mode;
    bool dropped;
    std::vector<tPoint> result;
  } cases[] = {
      {"two points, polygon", {{0, 0}, {10, 0}, {0, 0}}, -1, true, {}},
      {"two points, line", {{0, 0}, {10, 0}, {0, 0}}, -2, false, {{0, 0}, {10, 0}, {0, 0}}},
      {"one point, line", {{4, 4}}, -2, true, {}},
      {"nothing", {}, -1, true, {}},
      {"triangle", {{0, 0}, {10, 0}, {0, 10}}, -3, false, {{0, 0}, {10, 0}, {0, 10}, {0, 0}}},
      {"closed already", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, -1, false, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
      {"square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, -1, false,
       {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    tContourList list(NewContour(int32_t(c.added.size()) + 2));
    for (const tPoint& p : c.added)
      list->AddPoint(p);
    cContour* next = list->Close(c.mode);
    EXPECT_EQ(ContourPoints(list.get()), c.result) << c.name;
    if (c.dropped) {
      // A dropped contour returns its own address with count 0, so the next contour is built in
      // the same place and leaves no gap in the list.
      EXPECT_EQ(next, list.get()) << c.name;
      EXPECT_EQ(list->count, 0) << c.name;
    } else {
      EXPECT_EQ(next, list->Next()) << c.name;
      // After a kept contour the returned header must already be a terminator, so the list is
      // complete even if nothing follows.
      EXPECT_EQ(next->count, 0) << c.name;
      EXPECT_EQ(next->flags, 0) << c.name;
    }
  }
}

// SetPoint writes by index, so here the number of points is handed to Close, which appends the
// closing point itself.
TEST(ContourBuilding, CloseWithACountTakesDirectlyWrittenPoints)
{
  tContourList list(NewContour(10));
  list->SetPoint(0, 1, 2);
  list->SetPoint(1, 3, 4);
  list->SetPoint(2, 5, 0);
  cContour* next = list->Close(3);
  EXPECT_EQ(ContourPoints(list.get()), (std::vector<tPoint>{{1, 2}, {3, 4}, {5, 0}, {1, 2}}));
  EXPECT_EQ(next, list->Next());
  EXPECT_TRUE(next->IsTerminator());
  // The next contour is built on that terminator.
  next->AddPoint(0, 0);
  next->AddPoint(7, 0);
  next->AddPoint(7, 7);
  cContour* end = next->Close(-1);
  EXPECT_EQ(ContourPoints(next), (std::vector<tPoint>{{0, 0}, {7, 0}, {7, 7}, {0, 0}}));
  EXPECT_TRUE(end->IsTerminator());
  // Eleven records: two contours of one header and four points each, and the terminator, which
  // makes 88 bytes.
  EXPECT_EQ(GetContourListSize(list.get()), size_t(8 * (1 + 4 + 1 + 4 + 1)));
  // Nothing written: the contour stays empty.
  tContourList empty(NewContour(2));
  EXPECT_EQ(empty->Close(0), empty.get());
  EXPECT_TRUE(empty->IsTerminator());
}

TEST(ContourShapes, CompactShapesAndRectangles)
{
  tContourList circle(NewContour(3));
  cContour* end = circle->SetCircleShape(100, 200, 51);
  EXPECT_EQ(end, circle->Next());
  EXPECT_TRUE(end->IsTerminator());
  EXPECT_EQ(circle->count, 2);
  EXPECT_EQ(circle->GetPoint(0), tPoint(100, 200));
  // The second point of a circle holds the radius in x. It is halved in integers, so a diameter of
  // 51 gives 25.
  EXPECT_EQ(circle->GetPoint(1), tPoint(25, 0));  // radius: half the diameter

  tContourList line(NewContour(4));
  line->SetLineShape(0, 0, 100, 0, 21);
  // The third point of a line shape is no position: it holds the width in x and 0 in y.
  EXPECT_EQ(ContourPoints(line.get()), (std::vector<tPoint>{{0, 0}, {100, 0}, {21, 0}}));

  tContourList rectangle(NewContour(6));
  // The corners are given in the wrong order on purpose. They are sorted, so the result still
  // starts at the lower right and runs clockwise.
  end = rectangle->SetRectangle(10, 20, 0, 0);
  EXPECT_EQ(end, rectangle->Next());
  EXPECT_TRUE(end->IsTerminator());
  EXPECT_EQ(ContourPoints(rectangle.get()),
            (std::vector<tPoint>{{10, 0}, {0, 0}, {0, 20}, {10, 20}, {10, 0}}));
  EXPECT_TRUE(rectangle->IsClockwise());

  const struct {
    const char* name;
    cContour* contour;
    char kind;
  } kinds[] = {{"circle", circle.get(), 'c'}, {"line", line.get(), 'l'}, {"rectangle", rectangle.get(), 'p'}};
  for (const auto& k : kinds) {
    EXPECT_EQ(k.contour->GetShapeKind(), k.kind) << k.name;
    EXPECT_EQ(k.contour->IsCircleShape(), k.kind == 'c') << k.name;
    EXPECT_EQ(k.contour->IsLineShape(), k.kind == 'l') << k.name;
  }
  // Three records whose last y is not 0 are a (degenerate) polygon, not a line.
  const tContourList notALine = MakeContourList({{{{0, 1}, {10, 5}}}});
  // The closing point repeats {0, 1}, so the last y is 1.
  EXPECT_EQ(notALine->GetShapeKind(), 'p');
}

// Shapes are widened by half their width in integers: a line of width 21 from 0 to 100 reaches
// from -10 to 110.
TEST(ContourBounds, ShapesFirstContourAndAllContours)
{
  tContourList line(NewContour(4));
  line->SetLineShape(0, 0, 100, 0, 21);
  tContourList circle(NewContour(3));
  circle->SetCircleShape(-5, 5, 20);
  const tContourList two = MakeContourList({Square(0, 0, 10), Square(20, -5, 5)});
  tContourList empty(NewContour(0));
  const struct {
    const char* name;
    const cContour* list;
    bool all;
    cBox box;
  } cases[] = {
      {"line shape", line.get(), false, {-10, -10, 110, 10}},
      {"circle shape", circle.get(), false, {-15, -5, 5, 15}},
      {"first contour", two.get(), false, {0, 0, 10, 10}},
      {"all contours", two.get(), true, {0, -5, 25, 10}},
  };
  for (const auto& c : cases) {
    int32_t l = 1, b = 1, r = 1, t = 1;
    EXPECT_TRUE(c.list->GetBounds(l, b, r, t, c.all)) << c.name;
    EXPECT_EQ(cBox(l, b, r, t), c.box) << c.name;
    EXPECT_EQ(c.list->GetBoundingBox(c.all), c.box) << c.name;
  }
  // Four different values show that a failed call leaves its output arguments untouched.
  int32_t l = 1, b = 2, r = 3, t = 4;
  EXPECT_FALSE(empty->GetBounds(l, b, r, t, true));
  EXPECT_EQ(cBox(l, b, r, t), cBox(1, 2, 3, 4));
  // The closing point is left out: a wrong closing point does not widen the box.
  tContourList odd(NewContour(6));
  odd->SetPoint(0, 0, 0);
  odd->SetPoint(1, 10, 0);
  odd->SetPoint(2, 10, 10);
  odd->SetPoint(3, 99, 99);
  // The count is set by hand because Close would append a correct closing point and hide the wrong
  // one.
  odd->count = 4;
  odd->Terminate();
  EXPECT_EQ(odd->GetBoundingBox(), cBox(0, 0, 10, 10));
}

TEST(ContourLists, SizesCopiesAndPolygonGroups)
{
  const tContourList one = MakeContourList({{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}});
  tContourList empty(NewContour(0));
  const tContourList flat = MakeContourList({Square(0, 0, 10), Square(2, 2, 2), Square(20, 0, 5)});
  // Flag 1 starts a polygon, and the unflagged contours after it belong to it, so this list holds
  // two polygons of two contours each.
  const tContourList grouped =
      MakeContourList({Square(0, 0, 10, 1), Square(2, 2, 2), Square(20, 0, 5, 1), Square(22, 2, 1)});
  EXPECT_EQ(GetContourListSize(one.get()), 56u);
  // An empty list reports two records, although its terminator takes only one.
  EXPECT_EQ(GetContourListSize(empty.get()), 16u);
  EXPECT_EQ(GetContourListSize(flat.get()), size_t(8 * (3 * 6 + 1)));

  // Without flags there is no later polygon start, which is why copying only the first polygon of
  // this list takes all three contours.
  EXPECT_EQ(FindNextPolygon(flat.get()), nullptr);
  EXPECT_EQ(FindNextPolygon(grouped.get()), grouped->Next()->Next());
  EXPECT_EQ(FindNextPolygon(empty.get()), nullptr);

  const struct {
    const char* name;
    const cContour* list;
    bool firstOnly;
    int contours;
  } cases[] = {{"flat, whole", flat.get(), false, 3},
               {"flat, first polygon", flat.get(), true, 3},
               {"grouped, whole", grouped.get(), false, 4},
               {"grouped, first polygon", grouped.get(), true, 2}};
  for (const auto& c : cases) {
    tContourList copy(CopyContourList(c.list, c.firstOnly));
    ASSERT_TRUE(copy) << c.name;
    int contours = 0;
    const cContour* s = c.list;
    // The copy's terminator ends the walk; a partial copy stops while the source still has
    // contours left.
    for (const cContour* k = copy.get(); !k->IsTerminator(); k = k->Next(), s = s->Next()) {
      ++contours;
      EXPECT_EQ(ContourPoints(k), ContourPoints(s)) << c.name;
      EXPECT_EQ(k->flags, s->flags) << c.name;
    }
    EXPECT_EQ(contours, c.contours) << c.name;
  }
  // The source is unchanged by a partial copy.
  EXPECT_EQ(GetContourListSize(grouped.get()), size_t(8 * (4 * 6 + 1)));
}

TEST(ContourLists, EmptyListsAreNeverOverRead)
{
  // A block made elsewhere may hold nothing but its 8-byte terminator.
  auto* bare = static_cast<cContour*>(std::malloc(8));
  bare->count = 0;
  bare->flags = 0;
  tContourList copy(CopyContourList(bare, false));
  // Freed before the checks, so the copy must not refer to the source block.
  std::free(bare);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsTerminator());
  EXPECT_EQ(copy->flags, 0);
  // The second record of the reported 16 bytes is zeroed, not garbage.
  EXPECT_EQ(copy->Records()[2], 0);
  EXPECT_EQ(copy->Records()[3], 0);
  EXPECT_EQ(GetContourListSize(copy.get()), 16u);
  tContourList fresh(NewContour(0, 0));
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->IsTerminator());
}

TEST(ContourChanges, ReverseTransformAndAppend)
{
  // More points than a 16-bit index can count.
  const int32_t n = 70000;
  tContourList big(NewContour(n + 2));
  for (int32_t i = 0; i < n; ++i)
    big->SetPoint(i, i, -i);
  big->Close(n);
  big->Reverse();
  ASSERT_EQ(big->count, n + 1);
  for (int32_t i = 0; i <= n; ++i) {
    // Reversing keeps the starting point and turns the rest around: index 1 holds the former point
    // 69999, and the closing point at index n is again point 0.
    const int32_t source = i == 0 ? 0 : n - i;
    ASSERT_EQ(big->GetPoint(i), tPoint(source, -source)) << i;
  }

  tContourList list = MakeContourList({{{{0, 0}, {10, 0}, {10, 10}}, 1}, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 5}}}});
  // A quarter turn counter-clockwise, applied before the shift: (10, 0) turns to (0, 10) and moves
  // to (100, 10). One call on the first contour transforms the whole list and keeps counts and
  // flags.
  const cTransformation shift(cRotation(1024), 100, 0);
  list->Transform(shift);
  EXPECT_EQ(list->count, 4);
  EXPECT_EQ(list->flags, 1);
  EXPECT_EQ(ContourPoints(list.get()), (std::vector<tPoint>{{100, 0}, {100, 10}, {90, 10}, {100, 0}}));
  EXPECT_EQ(list->Next()->count, 6);
  EXPECT_EQ(list->Next()->flags, 0);
  EXPECT_EQ(ContourPoints(list->Next()),
            (std::vector<tPoint>{{99, 1}, {99, 2}, {98, 2}, {98, 1}, {95, 0}, {99, 1}}));
  EXPECT_TRUE(list->Next()->Next()->IsTerminator());

  std::vector<tPoint> points{{7, 7}};
  // Appends behind what the vector already holds, and takes the first contour only: one old point
  // and four new ones.
  list->AppendToVector(points);
  EXPECT_EQ(points.size(), 5u);
  EXPECT_EQ(points.front(), tPoint(7, 7));
  EXPECT_EQ(points.back(), tPoint(100, 0));
}
