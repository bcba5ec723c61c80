/*
 * Compares shortcuts for intersecting outlines with the full polygon engine, whose answer is the
 * reference throughout. Random pairs come from seeded generators sorted by kind, so every run of a
 * build sees the same ones. The first tests call the convex intersection directly, which may
 * decline a pair. The later ones go through the design rule check, where global switches turn the
 * shortcuts off and on and counters show that they were used. A switch that has been turned off
 * must be turned on again before the next comparison. Outlines are compared point for point,
 * including order and starting point.
 */
#include "checks/convexcut.h"
#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "geometry/contour.h"
#include "geometry/shapes.h"
#include "model/o_drawin.h"

#include "../model/board_file.h"
#include "arc_outlines.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <clipper.hpp>

#include <QFile>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace convexcut_test {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kPi = 3.14159265358979323846;

// Both paths are closed, and the nonzero rule fills them whichever way round they run. That is why
// a pair may be reversed without changing the region.
Paths EngineIntersection(const Path& a, const Path& b)
{
  ClipperLib::Clipper clipper;
  clipper.AddPath(a, ClipperLib::ptSubject, true);
  clipper.AddPath(b, ClipperLib::ptClip, true);
  Paths solution;
  clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return solution;
}

Path FromContour(const cContour* contour)
{
  Path path;
  for (int32_t i = 0; i < contour->GetCount(); ++i)
    path.emplace_back(contour->GetPoint(i).x, contour->GetPoint(i).y);
  // A contour may repeat its first point at the end, while Clipper closes a path by itself. The
  // repeated point would be an edge of no length. A path of a single point is left as it is.
  if (path.size() > 1 && path.front() == path.back())
    path.pop_back();
  return path;
}

// The outlines the checks intersect: circles and round-ended lines as polygons.
Path CircleOutline(double x, double y, double diameter)
{
  // The coordinates are cut to whole units and the diameter is kept at 2 or more, so a tiny value
  // still gives an outline.
  tContourList contour(NewContour(ArcScratchRecords));
  contour->SetCircle(int32_t(x), int32_t(y), std::max(int32_t(diameter), 2), tmFine);
  return FromContour(contour.get());
}

Path LineOutline(double x1, double y1, double x2, double y2, double width)
{
  tContourList contour(NewContour(ArcScratchRecords));
  contour->SetRoundedLine(int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), std::max(int32_t(width), 2), tmFine);
  return FromContour(contour.get());
}

// The convex hull of the points, counter-clockwise, without points on its edges.
Path Hull(std::vector<IntPoint> points)
{
  // Sorted by X and then by Y, as the two sweeps below need it: the first builds the lower side
  // from left to right, the second the upper side back again.
  std::sort(points.begin(), points.end(),
            [](const IntPoint& p, const IntPoint& q) { return p.X != q.X ? p.X < q.X : p.Y < q.Y; });
  // Equal points are neighbours after sorting. Left in, they would give turns of zero.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  // Fewer than three different points have no hull and are returned as they are.
  if (points.size() < 3)
    return Path(points.begin(), points.end());
  // Positive for a left turn from o over a to b, zero for three points in line. The points made
  // here lie within some hundred thousand units of each other, so the products stay near 2e11 and
  // are exact in a double.
  const auto cross = [](const IntPoint& o, const IntPoint& a, const IntPoint& b) {
    return double(a.X - o.X) * double(b.Y - o.Y) - double(a.Y - o.Y) * double(b.X - o.X);
  };
  // Room for both sweeps before the surplus is cut off.
  Path hull(2 * points.size());
  size_t k = 0;
  for (const IntPoint& p : points) {
    // "<= 0" also drops the middle one of three points in line. With (0,0), (0,1), (1,0), (1,1)
    // the point (0,1) is dropped when (1,0) comes, and returns with the upper side.
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  }
  // The loop lowers i before its body runs, so it starts at the last point but one; the last is
  // already on the hull. "lower" stops the upper sweep from removing points of the lower side.
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
      --k;
    hull[k++] = points[i];
  }
  // The upper sweep ends on the first point again, which is cut off. Points that all lie in one
  // line leave just two.
  hull.resize(k - 1);
  return hull;
}

struct tPair {
  Path a, b;
};

using tNext = std::function<double()>;

// One family of random pairs. A share of 0 demands nothing of the quick way, and then the number
// of pairs that meet isn't checked either; what it does decide must still be right.
struct tKind {
  const char* name;
  std::function<tPair(const tNext&)> make;
  // The share of the pairs of this kind that must be decided without the engine.
  double decided;
};

// Either way round: the engine takes both orientations.
Path MaybeReversed(Path path, const tNext& next)
{
  // One number is drawn whether or not the path is turned, so the choice doesn't shift the numbers
  // that follow.
  if (next() < 0.5)
    std::reverse(path.begin(), path.end());
  return path;
}

std::vector<tKind> Kinds()
{
  // Widths run from 16000 up to 166000 units.
  const auto width = [](const tNext& next) { return 16000 + next() * 150000; };
  // The line goes through (x, y) and reaches "before" units to one side and "after" units to the
  // other. Two lines through nearby points therefore usually cross, however they are turned.
  const auto lineThrough = [](double x, double y, double angle, double before, double after, double w) {
    return LineOutline(x - before * std::cos(angle), y - before * std::sin(angle), x + after * std::cos(angle),
                       y + after * std::sin(angle), w);
  };
  return {
      {"tracks crossing at any angle",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         // The second line's point lies at most 50000 units from the first one's along each axis.
         return tPair{MaybeReversed(lineThrough(x, y, next() * kPi, next() * 2e6, next() * 2e6, width(next)), next),
                      lineThrough(x + (next() - 0.5) * 1e5, y + (next() - 0.5) * 1e5, next() * kPi, next() * 2e6,
                                  next() * 2e6, width(next))};
       },
       0.9},
      {"tracks along the axes and the diagonals, which have level edges",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         // int(next() * 4) is 0 to 3, which gives angles of 0, 45, 90 and 135 degrees. Level edges
         // are harder for the quick way, hence the lower share asked for.
         return tPair{lineThrough(x, y, int(next() * 4) * kPi / 4, next() * 2e6, next() * 2e6, width(next)),
                      MaybeReversed(lineThrough(x + (next() - 0.5) * 1e5, y + (next() - 0.5) * 1e5,
                                                int(next() * 4) * kPi / 4, next() * 2e6, next() * 2e6, width(next)),
                                    next)};
       },
       0.6},
      {"vias and pads on tracks and on each other",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         // Half of the pairs have a track as the first outline, the others a circle. The second
         // one is a circle in either case.
         Path a = next() < 0.5 ? lineThrough(x, y, next() * kPi, next() * 2e6, next() * 2e6, width(next))
                               : CircleOutline(x, y, 32000 + next() * 320000);
         return tPair{std::move(a),
                      CircleOutline(x + (next() - 0.5) * 2e5, y + (next() - 0.5) * 2e5, 32000 + next() * 320000)};
       },
       0.6},
      {"short tracks that end within each other",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         // Each end lies at most 40000 units from the line's point, less than many of the widths,
         // so the round ends often take part in the crossing.
         return tPair{lineThrough(x, y, next() * kPi, next() * 4e4, next() * 4e4, width(next)),
                      lineThrough(x + (next() - 0.5) * 6e4, y + (next() - 0.5) * 6e4, next() * kPi, next() * 4e4,
                                  next() * 4e4, width(next))};
       },
       0.6},
      {"convex polygons of a few corners",
       [](const tNext& next) {
         const auto polygon = [&next](double x, double y) {
           std::vector<IntPoint> points;
           // Draws 3 to 10 points in a square with sides of 4e5. The hull may have fewer corners,
           // as the inner points drop out.
           for (int i = 3 + int(next() * 8); i > 0; --i)
             points.emplace_back(cInt(x + (next() - 0.5) * 4e5), cInt(y + (next() - 0.5) * 4e5));
           return Hull(points);
         };
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         return tPair{polygon(x, y), MaybeReversed(polygon(x + (next() - 0.5) * 3e5, y + (next() - 0.5) * 3e5), next)};
       },
       0.5},
      {"rectangles, level and turned",
       [](const tNext& next) {
         const auto rectangle = [&next](double x, double y) {
           // Half of the rectangles stay level, and the others get any angle up to half a turn.
           const double angle = next() < 0.5 ? 0 : next() * kPi, w = 1e4 + next() * 3e5, h = 1e4 + next() * 3e5;
           std::vector<IntPoint> points;
           // The signs of the four corners. Each corner is turned about the centre and cut to
           // whole units on its own, so Hull puts them in order again.
           for (const auto& [u, v] : {std::pair(-1, -1), std::pair(1, -1), std::pair(1, 1), std::pair(-1, 1)})
             points.emplace_back(cInt(x + u * w / 2 * std::cos(angle) - v * h / 2 * std::sin(angle)),
                                 cInt(y + u * w / 2 * std::sin(angle) + v * h / 2 * std::cos(angle)));
           return Hull(points);
         };
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         return tPair{rectangle(x, y), rectangle(x + (next() - 0.5) * 3e5, y + (next() - 0.5) * 3e5)};
       },
       0.5},
      // The cases the engine treats apart: whatever is decided must still be its answer.
      {"outlines sharing corners, edges and heights",
       [](const tNext& next) {
         // Sizes of 1000 to 1999 units keep the shapes small, so that a single unit matters.
         const cInt x = cInt(next() * 1e6), y = cInt(next() * 1e6), s = 1000 + cInt(next() * 1000);
         // The shift is 0, half a side or a whole side in each direction, so corners and edges of
         // the two outlines often coincide.
         const cInt dx = cInt(next() * 3) * s / 2, dy = cInt(next() * 3) * s / 2;
         Path a{{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
         // The second corner is raised by 0 or 1, which makes the lower edge either level or just
         // off it.
         Path b{{x + dx, y + dy}, {x + dx + s, y + dy + cInt(next() * 2)}, {x + dx + s / 2, y + dy + s}};
         return tPair{a, MaybeReversed(b, next)};
       },
       0},
      {"one outline within the other, or the same outline twice",
       [](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7, d = 32000 + next() * 320000;
         Path a = CircleOutline(x, y, d);
         // The smaller circle has radius d/6 and its centre is moved by at most d/8 along each
         // axis, about 0.18 d in all. That adds up to less than 0.35 d, so it stays inside the
         // radius of d/2. In three of ten pairs the outline is used twice instead.
         Path b = next() < 0.3 ? a : CircleOutline(x + (next() - 0.5) * d / 4, y + (next() - 0.5) * d / 4, d / 3);
         return tPair{MaybeReversed(a, next), b};
       },
       0},
      {"tracks that barely touch or cross within a unit",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7, w = width(next), angle = next() * kPi;
         // The centre lines lie a width apart, give or take 3 units, so the sides just overlap,
         // touch or just miss. The slight turn below moves the ends by up to 5 units more over a
         // length of 1e6.
         const double offset = w + (next() - 0.5) * 6;
         return tPair{lineThrough(x, y, angle, 1e6, 1e6, w),
                      lineThrough(x - offset * std::sin(angle), y + offset * std::cos(angle), angle + (next() - 0.5) * 1e-5,
                                  1e6, 1e6, w)};
       },
       0},
      {"outlines beyond the limit of the quick products",
       [=](const tNext& next) {
         // Each coordinate of the centre is 6e8 in size with a sign of its own, which still fits
         // in 32 bits.
         const double x = (next() < 0.5 ? -1 : 1) * 6e8, y = (next() < 0.5 ? -1 : 1) * 6e8;
         return tPair{lineThrough(x, y, next() * kPi, 2e6, 2e6, width(next)),
                      lineThrough(x, y, next() * kPi, 2e6, 2e6, width(next))};
       },
       0},
  };
}

} // namespace convexcut_test

// Every intersection decided without the engine is the engine's, point for point, in
// its order; most of the pairs the checks meet are decided so.
TEST(ConvexCut, TheIntersectionOfTwoConvexOutlinesIsTheEngines)
{
  for (const convexcut_test::tKind& kind : convexcut_test::Kinds()) {
    SCOPED_TRACE(kind.name);
    // The seed is set anew for each kind, so adding or changing one kind leaves the pairs of the
    // others as they are.
    uint64_t state = 0x2545f4914f6cdd1dull;
    const convexcut_test::tNext next = [&state] {
      // Relies on unsigned arithmetic wrapping at 64 bits. The top 53 bits divided by 2^53 give an
      // exact double from 0 up to but not including 1, so next() * 4 cut to an int never reaches
      // 4.
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return double(state >> 11) / double(1ull << 53);
    };
    int decided = 0, meeting = 0, differing = 0;
    constexpr int kPairs = 4000;
    for (int i = 0; i < kPairs; ++i) {
      const convexcut_test::tPair pair = kind.make(next);
      const ClipperLib::Paths engine = convexcut_test::EngineIntersection(pair.a, pair.b);
      meeting += !engine.empty();
      // Starts with a point that is no answer. If the quick way decided that there is no region
      // but left the list alone, the leftover would differ from the engine's empty result.
      ClipperLib::Paths quick{{ClipperLib::IntPoint(1, 2)}};
      // False means "not decided" and says nothing about whether the outlines meet.
      if (!IntersectConvexOutlines(pair.a, pair.b, quick))
        continue;
      ++decided;
      // Every difference is counted, but only the first three are reported, to keep the output
      // short.
      if (quick != engine && ++differing <= 3)
        ADD_FAILURE() << "pair " << i << ": " << quick.size() << " regions, the engine's " << engine.size();
    }
    EXPECT_EQ(differing, 0);
    // A kind with a share of 0.9 needs 3600 of its 4000 pairs decided.
    EXPECT_GE(decided, int(kind.decided * kPairs));
    // Guards against pairs that are decided easily because they lie apart: more than 1000 of them
    // have to meet.
    if (kind.decided > 0) {
      EXPECT_GT(meeting, kPairs / 4);
    }
  }
}

// A shape is intersected with one neighbour after another, its outline in the same
// list each time, and that list then changed in place: each answer is that of its own
// outlines, the engine's where decided, and an outline made concave in place is left to
// the engine even right after its convex self was decided.
TEST(ConvexCut, AnOutlineMetAgainIsTakenAsItIsNow)
{
  using ClipperLib::IntPoint;
  using ClipperLib::Path;
  uint64_t state = 0x9e3779b97f4a7c15ull;
  const convexcut_test::tNext next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(1ull << 53);
  };
  // Kept outside the loops, so every call sees the same two objects with changing content.
  // Anything remembered by an outline's address alone would give a stale answer.
  Path shape, neighbour;
  int decided = 0, differing = 0;
  for (int round = 0; round < 200; ++round) {
    const double x = next() * 3.2e7, y = next() * 3.2e7, angle = next() * convexcut_test::kPi;
    shape = convexcut_test::LineOutline(x - 1e6 * std::cos(angle), y - 1e6 * std::sin(angle), x + 1e6 * std::cos(angle),
                                        y + 1e6 * std::sin(angle), 40000 + next() * 100000);
    // The shape's neighbours, one after another; then the same shape moved by a unit,
    // in the same list, against the last neighbour again.
    for (int k = 0; k < 6; ++k) {
      // Rounds 0 to 4 bring a new neighbour. Round 5 keeps the neighbour and moves each point of
      // the shape by one unit, which leaves the number of points the same.
      if (k == 5)
        for (IntPoint& p : shape)
          p.X += 1;
      else
        neighbour = convexcut_test::LineOutline(x + (next() - 0.5) * 1e6, y + (next() - 0.5) * 1e6,
                                                x + (next() - 0.5) * 4e6, y + (next() - 0.5) * 4e6,
                                                30000 + next() * 100000);
      // Each pair is asked for in both orders, so the changed outline is met as the first and as
      // the second argument.
      for (const bool shapeFirst : {true, false}) {
        ClipperLib::Paths quick{{IntPoint(1, 2)}};
        const Path& a = shapeFirst ? shape : neighbour;
        const Path& b = shapeFirst ? neighbour : shape;
        if (!IntersectConvexOutlines(a, b, quick))
          continue;
        ++decided;
        if (quick != convexcut_test::EngineIntersection(a, b) && ++differing <= 3)
          ADD_FAILURE() << "round " << round << " neighbour " << k;
      }
    }
    // A notch pressed into the outline just taken, in place, on either side.
    const Path convex = shape;
    // Each pass restores the convex outline first, since the pass before has left its notch in the
    // shape.
    for (const bool shapeFirst : {true, false}) {
      shape = convex;
      ClipperLib::Paths solution;
      const Path& a = shapeFirst ? shape : neighbour;
      const Path& b = shapeFirst ? neighbour : shape;
      // The answer isn't used. The call only makes the convex outline the one seen last.
      IntersectConvexOutlines(a, b, solution);
      // The point a quarter of the way round is moved to the middle between point 0 and the one
      // half way round. With 40 points, point 10 goes to the middle of points 0 and 20, inside the
      // outline, which makes it concave.
      shape[shape.size() / 4] =
          IntPoint((shape[0].X + shape[shape.size() / 2].X) / 2, (shape[0].Y + shape[shape.size() / 2].Y) / 2);
      EXPECT_FALSE(IntersectConvexOutlines(a, b, solution)) << round << " " << shapeFirst;
    }
  }
  EXPECT_EQ(differing, 0);
  // There are 200 * 6 * 2 = 2400 calls, so more than a third of them have to be decided.
  EXPECT_GT(decided, 800);
}

// Outlines the quick intersection cannot take are left to the engine.
TEST(ConvexCut, AnOutlineThatIsNotConvexIsLeftToTheEngine)
{
  using ClipperLib::IntPoint;
  // Its level edges lie at heights 0 and 1000, which the shapes below either avoid or hit on
  // purpose.
  const ClipperLib::Path square{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  // The star shows that checking the turns alone isn't enough: every corner turns the same way,
  // but the outline goes round more than once and crosses itself.
  const struct {
    const char* name;
    ClipperLib::Path path;
  } rows[] = {
      {"a notch", {{0, 0}, {1000, 0}, {500, 500}, {1000, 1000}, {0, 1000}}},
      {"a point on an edge", {{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
      {"a point twice", {{0, 0}, {1000, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}},
      {"two points", {{0, 0}, {1000, 10}}},
      {"a line", {{0, 0}, {500, 5}, {1000, 10}}},
      {"a star that turns one way at every point", {{0, 0}, {1000, 300}, {200, 600}, {600, -400}, {700, 800}}},
  };
  // Each outline is tried in both places, so neither argument may go unchecked.
  for (const auto& row : rows) {
    ClipperLib::Paths solution;
    EXPECT_FALSE(IntersectConvexOutlines(row.path, square, solution)) << row.name;
    EXPECT_FALSE(IntersectConvexOutlines(square, row.path, solution)) << row.name;
  }
  ClipperLib::Paths solution;
  // The triangle's corners are at heights -200, 400 and 1300, none of them level with an edge of
  // the square, so this pair has to be decided.
  ASSERT_TRUE(IntersectConvexOutlines(square, ClipperLib::Path{{300, -200}, {1300, 400}, {200, 1300}}, solution));
  EXPECT_EQ(solution, convexcut_test::EngineIntersection(square, ClipperLib::Path{{300, -200}, {1300, 400}, {200, 1300}}));
  // Apart, and at heights of their own.
  ASSERT_TRUE(IntersectConvexOutlines(square, ClipperLib::Path{{3000, 10}, {4000, 20}, {3500, 900}}, solution));
  // The list still held the region of the pair before, so this also shows that a decided call
  // replaces old content.
  EXPECT_TRUE(solution.empty());
  // A point of the one at the height of a level edge of the other.
  EXPECT_FALSE(IntersectConvexOutlines(square, ClipperLib::Path{{300, 0}, {1300, 400}, {200, 1300}}, solution));
}

namespace convexcut_test {

// Gives an empty text if the file can't be opened. The test asserts that the text isn't empty
// before it uses it.
QString ReadFixture(const char* name)
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/checks/drc/%1.brd").arg(QLatin1String(name)));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each finding of a check of the board: its kind, layers, the records of its outline
// and its signature, in the list's order.
std::vector<std::string> CheckFindings(const QString& text)
{
  std::vector<std::string> findings;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
  // A failed load is reported here and gives no findings, so the caller's comparison fails as
  // well.
  if (!loaded.Board()) {
    ADD_FAILURE() << loaded.report.toStdString();
    return findings;
  }
  oDrawing& drawing = *loaded.drawing;
  // One list shared by all checks of the process, which is why it is emptied at the end.
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  {
    // The limits span the whole 32-bit range, so no part of the board is left out. The block ends
    // the run before its findings are read.
    cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
                INT32_MAX, INT32_MAX);
    EXPECT_TRUE(run.Run());
  }
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* finding = list.GetError(i);
    std::string seen = std::to_string(finding->GetKind()) + " " + std::to_string(finding->GetLayer()) + " " +
                       std::to_string(finding->GetSecondLayer()) + " " + finding->GetSignatureText().toStdString() + ":";
    // The outline's records go into the text too, so a finding of the right kind with a point one
    // unit off counts as different.
    for (const int32_t record : arc_outlines::ListRecords(finding->GetOutline()))
      seen += " " + std::to_string(record);
    findings.push_back(seen);
  }
  // The findings have been copied to strings by now. Without this, those of this board would turn
  // up in the next one's list.
  list.ClearErrors(true);
  return findings;
}

} // namespace convexcut_test

// The boards of single faults and a seeded board with one of each: the same findings with
// the same outlines whether the engine intersects every pair or not.
TEST(ConvexCut, ACheckFindsWhatItFindsWithTheEngineAlone)
{
  std::vector<std::pair<std::string, QString>> boards;
  for (const char* fixture : {"clearance", "class", "overlap", "arc", "dimension", "restrict", "keepout", "stop",
                              "rank", "plain-polygon", "same-signal", "via-in-pad", "ends", "strokes-wire",
                              "strokes-stop", "custom"})
    boards.emplace_back(fixture, convexcut_test::ReadFixture(fixture));
  boards.emplace_back("seeded", MakeSeededBoardText(7, 150, 2, false, true));
  // The counter runs on over the whole process, so only its growth says anything.
  const int64_t quickBefore = GetDrcConvexIntersections();
  for (const auto& [name, text] : boards) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(text.isEmpty());
    // The engine alone comes first and gives the reference. The switch is then turned on again and
    // stays on, also for the tests that follow.
    SetDrcConvexIntersections(false);
    const std::vector<std::string> engine = convexcut_test::CheckFindings(text);
    SetDrcConvexIntersections(true);
    const std::vector<std::string> quick = convexcut_test::CheckFindings(text);
    // A board without findings would make the comparison pass with nothing compared.
    EXPECT_FALSE(engine.empty());
    // Fatal, as the loop below uses one index for both lists.
    ASSERT_EQ(quick.size(), engine.size());
    for (size_t i = 0; i < engine.size(); ++i)
      EXPECT_EQ(quick[i], engine[i]) << i;
  }
  // Shows that the quick way really took part. Otherwise both lists could have come from the
  // engine.
  EXPECT_GT(GetDrcConvexIntersections(), quickBefore);
}

namespace convexcut_test {

struct tTrack {
  int64_t x1, y1, x2, y2, width;
};

// Two tracks and the distance they have to keep from each other.
struct tTrackPair {
  tTrack a, b;
  int32_t distance;
};

// The records of the outline of the finding of the two tracks, made when first asked
// for as the list makes them; empty for none.
std::vector<int32_t> TrackPairOutline(const tTrackPair& pair)
{
  tContourList a(NewContour(4)), b(NewContour(4));
  // The tracks are held in 64 bits and narrowed here, so their ends and widths have to fit in 32
  // bits.
  a->SetLineShape(int32_t(pair.a.x1), int32_t(pair.a.y1), int32_t(pair.a.x2), int32_t(pair.a.y2),
                  int32_t(pair.a.width));
  b->SetLineShape(int32_t(pair.b.x1), int32_t(pair.b.y1), int32_t(pair.b.x2), int32_t(pair.b.y2),
                  int32_t(pair.b.width));
  bool overlap = false;
  // The finding is owned here. A null pointer means that the tracks keep their distance.
  std::unique_ptr<cDrcPolygon> finding(CheckContourDistance(a.get(), b.get(), pair.distance, &overlap));
  if (!finding)
    return {};
  std::vector<int32_t> records = arc_outlines::ListRecords(finding->GetOutline());
  // The overlap flag goes at the end, so it is compared along with the outline. It also means that
  // the result for a finding is never empty, and an empty one can stand for none.
  records.push_back(overlap);
  return records;
}

// A track of the width through the point at the angle, reaching that far before and
// after it, its ends rounded to the unit.
tTrack TrackThrough(double x, double y, double angle, double before, double after, double width)
{
  // Rounding instead of cutting off keeps the error of each end within half a unit on either side
  // of zero.
  return tTrack{int64_t(std::lround(x - before * std::cos(angle))), int64_t(std::lround(y - before * std::sin(angle))),
                int64_t(std::lround(x + after * std::cos(angle))), int64_t(std::lround(y + after * std::sin(angle))),
                int64_t(width)};
}

// The share refers to the pairs that meet, not to all the pairs made. A kind with 0 only has to
// give the right outlines.
struct tTrackKind {
  const char* name;
  std::function<tTrackPair(const tNext&)> make;
  // The share of the pairs that meet whose region must be worked out from the sides.
  double fromSides;
};

std::vector<tTrackKind> TrackKinds()
{
  const auto width = [](const tNext& next) { return 16000 + next() * 150000; };
  // A fifth of the distances are 0. The others are drawn anew, from 0 up to 64000.
  const auto distance = [](const tNext& next) { return int32_t(next() < 0.2 ? 0 : next() * 64000); };
  // Each side reaches at least 200000 units, more than the largest width, so the crossing often
  // falls on the straight sides and not on the round ends.
  const auto reach = [](const tNext& next) { return 200000 + next() * 3e6; };
  return {
      {"crossing at any angle",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         return tTrackPair{TrackThrough(x, y, next() * 2 * kPi, reach(next), reach(next), width(next)),
                           TrackThrough(x + (next() - 0.5) * 1e5, y + (next() - 0.5) * 1e5, next() * 2 * kPi,
                                        reach(next), reach(next), width(next)),
                           distance(next)};
       },
       0.8},
      {"along the axes and the diagonals, their sides level, upright or turned by an eighth",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         // int(next() * 8) * kPi / 4 gives eight directions, so each axis and diagonal is run both
         // ways.
         return tTrackPair{TrackThrough(x, y, int(next() * 8) * kPi / 4, reach(next), reach(next), width(next)),
                           TrackThrough(x + (next() - 0.5) * 1e5, y + (next() - 0.5) * 1e5, int(next() * 8) * kPi / 4,
                                        reach(next), reach(next), width(next)),
                           distance(next)};
       },
       0.5},
      {"crossing at less than a degree",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7, angle = next() * 2 * kPi;
         // The second angle differs from the first by at most half a degree either way.
         return tTrackPair{TrackThrough(x, y, angle, reach(next), reach(next), width(next)),
                           TrackThrough(x + (next() - 0.5) * 1e5, y + (next() - 0.5) * 1e5,
                                        angle + (next() - 0.5) * kPi / 180, reach(next), reach(next), width(next)),
                           distance(next)};
       },
       0},
      {"one ending on, in or just beyond the other",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7, angle = next() * 2 * kPi;
         const tTrack a = TrackThrough(x, y, angle, reach(next), reach(next), width(next));
         // The second track's direction lies within 45 degrees of the perpendicular to the first.
         const double across = angle + kPi / 2 + (next() - 0.5) * kPi / 2;
         // The end from the far side of the other's outline to well beyond it.
         const double end = (next() - 0.3) * 4 * (double(a.width) + 64000);
         // The track reaches back from its end and 0 units beyond it, so the end sits where "end"
         // puts it: from 1.2 times short of the first centre line to 2.8 times past it, in units
         // of width plus 64000. For a width of 16000 that is -96000 to 224000.
         return tTrackPair{a, TrackThrough(x + end * std::cos(across), y + end * std::sin(across), across, reach(next), 0,
                                           width(next)),
                           distance(next)};
       },
       0},
      // Small steps and equal sizes put the points of the two outlines, and the crossings,
      // on the same heights and within a unit of each other's edges.
      {"at small steps of slope, at heights the outlines share",
       [=](const tNext& next) {
         // Widths go from 16000 to 30000 in steps of 2000, and so are even.
         const int64_t x = int64_t(next() * 1e6), y = int64_t(next() * 1e6), w = 16000 + 2 * int64_t(next() * 8) * 1000;
         // The run is 1 to 4 and the rise -2 to 2, so the slopes are simple fractions, level
         // included.
         const int64_t run = 1 + int64_t(next() * 4), rise = int64_t(next() * 5) - 2;
         const int64_t length = 10000 * (20 + int64_t(next() * 100));
         const int64_t dx = int64_t(next() * 3) - 1, dy = int64_t(next() * 3) - 1;
         // The second track takes the direction (rise, -run), at right angles to (run, rise), with
         // the same length. Its centre is off by at most one unit each way, and its width is the
         // same or 2 more.
         return tTrackPair{tTrack{x - length * run, y - length * rise, x + length * run, y + length * rise, w},
                           tTrack{x + dx - length * rise, y + dy + length * run, x + dx + length * rise,
                                  y + dy - length * run, next() < 0.5 ? w : w + 2},
                           int32_t(2000 * int64_t(next() * 8))};
       },
       0},
      // A side that rises or runs by a few units only has its ends at nearly the height
      // or the place of the crossings on it.
      {"a few units off level or upright",
       [=](const tNext& next) {
         const int64_t x = int64_t(next() * 3.2e7), y = int64_t(next() * 3.2e7), length = int64_t(reach(next));
         // From -4 to 4, applied at both ends in opposite directions, so a side drifts by at most
         // 8 units over its full length. At 0 it is exactly level or upright.
         const int64_t off = int64_t(next() * 9) - 4;
         const bool upright = next() < 0.3;
         const tTrack a = upright ? tTrack{x - off, y - length, x + off, y + length, int64_t(width(next))}
                                  : tTrack{x - length, y - off, x + length, y + off, int64_t(width(next))};
         // Half of the second tracks get any direction. The others are within 5e-5 radians of the
         // perpendicular to the first, so both tracks are nearly level or upright.
         const double angle = next() < 0.5 ? next() * 2 * kPi : (upright ? 0 : kPi / 2) + (next() - 0.5) * 1e-4;
         return tTrackPair{a, TrackThrough(double(x) + (next() - 0.5) * 1e5, double(y) + (next() - 0.5) * 1e5, angle,
                                           reach(next), reach(next), width(next)),
                           distance(next)};
       },
       0},
      {"thin, with no distance",
       [=](const tNext& next) {
         const double x = next() * 3.2e7, y = next() * 3.2e7;
         // Widths below 400 are cut to whole units and can be 0. The centres are at most 50 units
         // apart along each axis, so that such thin tracks still cross.
         return tTrackPair{TrackThrough(x, y, next() * 2 * kPi, reach(next), reach(next), next() * 400),
                           TrackThrough(x + (next() - 0.5) * 100, y + (next() - 0.5) * 100, next() * 2 * kPi, reach(next),
                                        reach(next), next() * 400),
                           int32_t(next() * 100)};
       },
       0},
      {"round the limit of the quick products",
       [=](const tNext& next) {
         // Each centre coordinate is between 2.55e8 and 2.85e8 in size, with a sign of its own, so
         // pairs fall on both sides of the limit.
         const double x = (next() < 0.5 ? -1 : 1) * (2.55e8 + next() * 3e7), y = (next() < 0.5 ? -1 : 1) * (2.55e8 + next() * 3e7);
         return tTrackPair{TrackThrough(x, y, next() * 2 * kPi, 2e6, 2e6, width(next)),
                           TrackThrough(x, y, next() * 2 * kPi, 2e6, 2e6, width(next)), distance(next)};
       },
       0},
  };
}

} // namespace convexcut_test

// The region of two tracks whose straight sides cross is worked out from the sides: for
// every pair its outline is, point for point, the one of the cut outlines, and the one
// of the polygon engine with the whole grown outlines; most crossings are so worked out,
// the others left to the cut outlines.
TEST(ConvexCut, TracksWhoseSidesCrossGiveTheRegionOfTheirWholeOutlines)
{
  for (const convexcut_test::tTrackKind& kind : convexcut_test::TrackKinds()) {
    SCOPED_TRACE(kind.name);
    // Every kind starts from the same seed, so the pairs of one don't depend on how many numbers
    // another has used.
    uint64_t state = 0x243f6a8885a308d3ull;
    const convexcut_test::tNext next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return double(state >> 11) / double(1ull << 53);
    };
    int meeting = 0, differingCut = 0, differingEngine = 0;
    // Read for each kind, since the counter keeps growing from one to the next.
    const int64_t fromSidesBefore = GetDrcCrossingTracks();
    constexpr int kPairs = 3000;
    for (int i = 0; i < kPairs; ++i) {
      const convexcut_test::tTrackPair pair = kind.make(next);
      // Made with every switch on, the state each pass of the loop has to begin with.
      const std::vector<int32_t> fromSides = convexcut_test::TrackPairOutline(pair);
      // With this switch off, the same pair goes through the outlines cut to the part that
      // matters.
      SetDrcCrossingTracks(false);
      const std::vector<int32_t> cut = convexcut_test::TrackPairOutline(pair);
      SetDrcCrossingTracks(true);
      // For the last answer the convex shortcut and the trimming are both turned off, which leaves
      // the whole grown outlines to the engine.
      SetDrcConvexIntersections(false);
      SetDrcOutlineTrimming(false);
      const std::vector<int32_t> engine = convexcut_test::TrackPairOutline(pair);
      // Both are turned on again before anything is compared, so a difference can't leave them off
      // for the next pair or for other tests.
      SetDrcOutlineTrimming(true);
      SetDrcConvexIntersections(true);
      // Counted by the engine's answer, so a shortcut that misses a meeting can't lower the number
      // it is measured by.
      meeting += !engine.empty();
      if (fromSides != cut && ++differingCut <= 3)
        ADD_FAILURE() << "pair " << i << ": " << fromSides.size() << " records, the cut outlines' " << cut.size();
      if (fromSides != engine && ++differingEngine <= 3)
        ADD_FAILURE() << "pair " << i << ": " << fromSides.size() << " records, the engine's " << engine.size();
    }
    EXPECT_EQ(differingCut, 0);
    EXPECT_EQ(differingEngine, 0);
    EXPECT_GT(meeting, kPairs / 2);
    // If 2500 pairs of a kind with a share of 0.8 meet, the counter must have grown by at least
    // 2000.
    EXPECT_GE(GetDrcCrossingTracks() - fromSidesBefore, int64_t(kind.fromSides * meeting));
  }
}
