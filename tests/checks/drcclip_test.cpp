/*
 * Holds IntersectMonotoneOutlines against the Clipper library's own intersection of the same two
 * outlines, point for point. Its return value says whether it answered at all, so a refusal counts
 * differently from a true with an empty result. The first test draws random pairs with the shape
 * builders from a seeded tRandom and passes them to Compare, which adds the outcomes up in a
 * tTally that is judged once per kind of pair. The second test runs a table of fixed outlines and
 * pins down which of them are answered and which are refused.
 */
#include "checks/drcclip.h"

#include <gtest/gtest.h>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace drcclip_test {

constexpr double kPi = 3.14159265358979323846;

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

Paths EngineIntersection(const Path& a, const Path& b)
{
  ClipperLib::Clipper clipper;
  // The non-zero fill used below makes the direction of a path irrelevant: an outline run
  // backwards winds to -1 and still counts as filled. AddPath turns down paths without area, such
  // as two points or points on one line, and the intersection is then empty.
  clipper.AddPath(a, ClipperLib::ptSubject, true);
  clipper.AddPath(b, ClipperLib::ptClip, true);
  Paths solution;
  clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return solution;
}

// A generator of its own with a fixed seed, so that a failing pair comes back on the next run. The
// state relies on unsigned wrap-around.
struct tRandom {
  uint64_t state;
  double operator()()
  {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the upper 53 bits, as many as a double holds exactly, so the result lies in [0, 1) and
    // never reaches 1. Hence int(next() * 4) gives 0 to 3 and an index made this way stays inside
    // its path.
    return double(state >> 11) / double(1ull << 53);
  }
};

// A circle of the radius in segments, as the outlines of vias and round pads are.
Path Circle(double x, double y, double radius, int segments, double phase = 0)
{
  Path path;
  // Stops before the full turn, since the engine closes the path itself and the first point would
  // otherwise come twice.
  for (int i = 0; i < segments; ++i) {
    const double angle = phase + 2 * kPi * i / segments;
    path.emplace_back(cInt(std::llround(x + radius * std::cos(angle))), cInt(std::llround(y + radius * std::sin(angle))));
  }
  return path;
}

// A round-ended line of the width from (x1, y1) to (x2, y2), half circles of the
// segments at both ends, as a grown wire is.
Path Stadium(double x1, double y1, double x2, double y2, double width, int segments)
{
  const double angle = std::atan2(y2 - y1, x2 - x1);
  const double r = width / 2;
  Path path;
  // Both ends of the half circle are included, so a stadium has 2 * segments + 2 points, 18 for 8
  // segments. The long sides are the joins between the two halves.
  for (int i = 0; i <= segments; ++i) {
    // Goes round the back of the start point. For a line to the right of width 200 it runs from
    // (x1, y1 + 100) over (x1 - 100, y1) to (x1, y1 - 100); the second loop goes on from (x2, y2 -
    // 100), so the outline keeps one direction throughout.
    const double a = angle + kPi / 2 + kPi * i / segments;
    path.emplace_back(cInt(std::llround(x1 + r * std::cos(a))), cInt(std::llround(y1 + r * std::sin(a))));
  }
  for (int i = 0; i <= segments; ++i) {
    const double a = angle - kPi / 2 + kPi * i / segments;
    path.emplace_back(cInt(std::llround(x2 + r * std::cos(a))), cInt(std::llround(y2 + r * std::sin(a))));
  }
  return path;
}

// A rectangle of the sides round its centre, turned by the angle.
Path Rectangle(double x, double y, double w, double h, double angle)
{
  Path path;
  const double c = std::cos(angle), s = std::sin(angle);
  // The first corner names the pair type and the braced ones take it over. With angle 0 the upper
  // and lower edges come out exactly level.
  for (const auto& [u, v] : {std::pair(-w / 2, -h / 2), {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
    path.emplace_back(cInt(std::llround(x + u * c - v * s)), cInt(std::llround(y + u * s + v * c)));
  return path;
}

Path Reversed(Path path)
{
  std::reverse(path.begin(), path.end());
  return path;
}

// Now one, now the other running round against the clock, and a start anywhere.
Path Shuffled(Path path, tRandom& next)
{
  if (next() < 0.5)
    path = Reversed(path);
  // Changes the point the outline starts at but not the region. The path must not be empty, as the
  // remainder divides by its size.
  std::rotate(path.begin(), path.begin() + ptrdiff_t(next() * double(path.size())) % ptrdiff_t(path.size()),
              path.end());
  return path;
}

Path Shape(tRandom& next, double x, double y, double scale)
{
  switch (int(next() * 4)) {
  case 0:
    // Between 8 and 47 segments. Phase 0 brings out regular positions: with ten segments the
    // points at 72 and 108 degrees are equally high and form a level edge, while with eight a
    // single point at 90 degrees is the top.
    return Circle(x, y, scale * (0.05 + next()), 8 + int(next() * 40), next() < 0.5 ? 0 : next());
  case 1: {
    // Three in ten lines run at a multiple of 45 degrees, which gives level, upright and diagonal
    // sides that random angles would hardly ever hit.
    const double angle = next() < 0.3 ? int(next() * 8) * kPi / 4 : next() * 2 * kPi;
    const double length = scale * 4 * next();
    return Stadium(x, y, x + length * std::cos(angle), y + length * std::sin(angle), scale * (0.05 + next()),
                   4 + int(next() * 16));
  }
  case 2:
    return Rectangle(x, y, scale * (0.01 + next()), scale * (0.01 + next()), next() < 0.3 ? 0 : next() * kPi);
  default: {
    // A sliver: a long thin triangle.
    const double angle = next() * 2 * kPi;
    // The third corner is turned from the second by at most a thousandth of a radian, so at scale
    // 1e5 they lie at most some 300 units apart. At the scales of a few units they mostly fall on
    // the same point.
    Path path{IntPoint(cInt(x), cInt(y)),
              IntPoint(cInt(x + scale * 3 * std::cos(angle)), cInt(y + scale * 3 * std::sin(angle))),
              IntPoint(cInt(x + scale * 3 * std::cos(angle + 1e-3 * next())),
                       cInt(y + scale * 3 * std::sin(angle + 1e-3 * next())))};
    return path;
  }
  }
}

// Of all pairs, fast counts those the copy answered, found those whose engine result is not empty,
// and differing those answered with other points than the engine's.
struct tTally {
  int64_t pairs = 0, fast = 0, found = 0, differing = 0;
};

void Compare(const Path& a, const Path& b, tTally& tally)
{
  ++tally.pairs;
  Paths fast;
  const Paths engine = EngineIntersection(a, b);
  tally.found += !engine.empty();
  // A refusal is no failure here; it only leaves tally.fast behind tally.pairs, which the caller
  // holds against the share expected of the kind.
  if (!IntersectMonotoneOutlines(a, b, fast))
    return;
  ++tally.fast;
  // Compares the paths as lists, so the same region with another starting point or order counts as
  // different. The count rises for each difference, but only the first five print their points.
  if (fast != engine && ++tally.differing <= 5) {
    std::string text = "differs for\n";
    for (const Path* path : {&a, &b}) {
      for (const IntPoint& p : *path)
        text += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ") ";
      text += "\n";
    }
    ADD_FAILURE() << text;
  }
}

} // namespace drcclip_test

// Over a million pairs of the shapes a check meets, placed to cross, touch, lie along
// one another and barely meet, at small and at huge coordinates: wherever the copy of
// the engine's sweep answers, it answers with the engine's points in the engine's order.
TEST(DrcClip, TheSweepGivesTheEnginesPointsWhereverItAnswers)
{
  using namespace drcclip_test;
  // A fastShare of 0 sets no lower bound: for such a kind only the equality of the answers and the
  // number of meeting pairs are tested.
  const struct {
    const char* name;
    std::function<std::pair<Path, Path>(tRandom&)> make;
    // The share of pairs the copy must take itself.
    double fastShare;
  } kinds[] = {
      {"shapes crossing anywhere",
       [](tRandom& next) {
         const double x = (next() - 0.5) * 2e8, y = (next() - 0.5) * 2e8, scale = 1e3 + next() * 2e5;
         return std::pair(Shuffled(Shape(next, x, y, scale), next),
                          Shuffled(Shape(next, x + (next() - 0.5) * scale * 2, y + (next() - 0.5) * scale * 2, scale),
                                   next));
       },
       0.5},
      {"small shapes, a few units across",
       [](tRandom& next) {
         const double x = next() * 1000, y = next() * 1000, scale = 2 + next() * 30;
         return std::pair(Shape(next, x, y, scale), Shape(next, x + (next() - 0.5) * scale, y + (next() - 0.5) * scale, scale));
       },
       // Most of these have level edges, which the copy leaves to the engine.
       0.02},
      {"a shape and its copy moved by a unit or none",
       [](tRandom& next) {
         const double x = next() * 1e6, y = next() * 1e6;
         const Path a = Shape(next, x, y, 1e4 + next() * 1e5);
         Path b = a;
         // Each shift is -1, 0 or 1, so about one pair in nine coincides exactly and its edges lie
         // on one another.
         const cInt dx = cInt(next() * 3) - 1, dy = cInt(next() * 3) - 1;
         for (IntPoint& p : b)
           p = IntPoint(p.X + dx, p.Y + dy);
         return std::pair(a, Shuffled(b, next));
       },
       0.0},
      {"shapes touching at a corner or along an edge",
       [](tRandom& next) {
         const Path a = Shape(next, next() * 1e6, next() * 1e6, 1e4 + next() * 1e5);
         const IntPoint p = a[size_t(next() * double(a.size())) % a.size()];
         // Drawn independently of p, so q need not be its neighbour and may even be the same
         // corner, which leaves the second outline below without area.
         const IntPoint q = a[(size_t(next() * double(a.size())) + 1) % a.size()];
         // Another shape hung on the corner or put on the edge's line.
         Path b = Shape(next, double(p.X), double(p.Y), 1e4 + next() * 1e5);
         if (next() < 0.5) {
           // Taken before the loop, because the loop moves b[0] as well. Afterwards the first
           // point of b lies exactly on p.
           const IntPoint shift(p.X - b[0].X, p.Y - b[0].Y);
           for (IntPoint& point : b)
             point = IntPoint(point.X + shift.X, point.Y + shift.Y);
         } else {
           // Continues the line from p through q to about twice its length, up to 6 units off it.
           // For p (0, 0) and q (100, 0) the corners are (0, 0), (100, 0), (200 to 206, 0 to -6)
           // and (0, 100), so q is almost no corner at all.
           b = Path{p, q, IntPoint(2 * q.X - p.X + cInt(next() * 7), 2 * q.Y - p.Y - cInt(next() * 7)),
                    IntPoint(p.X - (q.Y - p.Y), p.Y + (q.X - p.X))};
         }
         return std::pair(a, Shuffled(b, next));
       },
       0.0},
      {"wires crossing at less than a degree",
       [](tRandom& next) {
         const double angle = next() * kPi, turn = (next() - 0.5) * kPi / 180;
         const double x = next() * 1e7, y = next() * 1e7, w = 1e4 + next() * 1e5;
         const double l = 1e5 + next() * 3e6;
         return std::pair(Stadium(x - l * std::cos(angle), y - l * std::sin(angle), x + l * std::cos(angle),
                                  y + l * std::sin(angle), w, 8),
                          Stadium(x - l * std::cos(angle + turn), y - l * std::sin(angle + turn) + next() * w,
                                  x + l * std::cos(angle + turn), y + l * std::sin(angle + turn), w, 8));
       },
       0.5},
      {"shapes near and beyond the engine's small range",
       [](tRandom& next) {
         // Clipper's limit for coordinates it can multiply in 64 bits. The centres lie up to 2e5
         // on either side of it, so some shapes stay below, some straddle it and some lie beyond.
         const double limit = double(0x3FFFFFFF);
         const double x = (next() < 0.5 ? -1 : 1) * (limit - 2e5 + next() * 4e5);
         const double y = (next() < 0.5 ? -1 : 1) * (limit - 2e5 + next() * 4e5);
         return std::pair(Shape(next, x, y, 1e5), Shape(next, x + (next() - 0.5) * 1e5, y + (next() - 0.5) * 1e5, 1e5));
       },
       0.0},
  };
  int64_t total = 0;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Every kind starts from the same seed, so adding or changing one kind leaves the pairs of the
    // others as they were.
    tRandom next{0x9e3779b97f4a7c15ull};
    tTally tally;
    for (int i = 0; i < 180000; ++i) {
      const auto [a, b] = kind.make(next);
      Compare(a, b, tally);
    }
    total += tally.pairs;
    EXPECT_EQ(tally.differing, 0);
    // Guards against a copy that passes by refusing: of 180000 pairs, a share of 0.5 asks for
    // 90000 answers and 0.02 for 3600.
    EXPECT_GE(double(tally.fast), kind.fastShare * double(tally.pairs)) << tally.fast << " of " << tally.pairs;
    // Most pairs meet, so the comparison is of real regions.
    EXPECT_GT(tally.found, tally.pairs / 4);
    std::printf("  %-55s %lld pairs, %lld meet, %lld by the copy\n", kind.name, static_cast<long long>(tally.pairs),
                static_cast<long long>(tally.found), static_cast<long long>(tally.fast));
  }
  // Six kinds of 180000 pairs make 1080000; taking out a kind or shortening the loop fails here.
  EXPECT_GE(total, 1000000);
}

// The turns of the engine's sweep that the copy does not follow go back to the engine;
// where it answers, the answer is the engine's, an empty one included.
TEST(DrcClip, TheSweepLeavesToTheEngineWhatItDoesNotFollow)
{
  using namespace drcclip_test;
  // Has one highest and one lowest corner and no level edge, so a refusal in the table comes from
  // the other outline or from the size of the coordinates.
  const auto diamond = [](cInt x, cInt y, cInt r) {
    return Path{IntPoint(x + r, y), IntPoint(x, y + r), IntPoint(x - r, y), IntPoint(x, y - r)};
  };
  const cInt beyond = cInt(0x3FFFFFFF) + 10;
  // In the case of two pieces the rectangle covers x from 300 to 600: it takes in both tips at x =
  // 500 but not the notch at (100, 0) between them, so the region falls apart.
  const struct {
    const char* name;
    Path a, b;
    bool answered;
    // Whether the engine's result has any area, independent of answered: outlines far apart are
    // answered with an empty result, while the two pieces meet and are refused.
    bool meets;
  } cases[] = {
      {"two turned squares crossing", diamond(0, 0, 1000), diamond(700, 300, 1000), true, true},
      {"one inside the other", diamond(0, 0, 1000), diamond(10, -20, 300), true, true},
      {"far apart", diamond(0, 0, 1000), diamond(5000, 0, 1000), true, false},
      {"level edges", Rectangle(0, 0, 2000, 1000, 0), diamond(500, 0, 1000), true, true},
      {"a rectangle on a rectangle", Rectangle(0, 0, 2000, 1000, 0), Rectangle(600, 300, 2000, 1000, 0), true, true},
      {"an intersection in two pieces",
       Path{IntPoint(0, -1000), IntPoint(500, -500), IntPoint(100, 0), IntPoint(500, 500), IntPoint(0, 1000),
            IntPoint(-500, 0)},
       Rectangle(450, 0, 300, 1600, 0), false, true},
      {"beyond the engine's small range", diamond(beyond, 0, 1000), diamond(beyond + 500, 0, 1000), false, true},
      {"two lowest corners",
       Path{IntPoint(-1000, -1000), IntPoint(0, -200), IntPoint(1000, -1010), IntPoint(1, 1000)},
       diamond(0, 0, 500), false, true},
      {"two points only", Path{IntPoint(0, 0), IntPoint(100, 50)}, diamond(0, 0, 500), false, false},
      {"all on one line", Path{IntPoint(0, 0), IntPoint(100, 50), IntPoint(200, 100)}, diamond(0, 0, 500), false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Paths fast;
    const Paths engine = EngineIntersection(c.a, c.b);
    // Tests the table itself against the engine first, so that a mistaken outline shows up as
    // such.
    EXPECT_EQ(!engine.empty(), c.meets);
    // Ends the whole test at the first mismatch, so the cases after it do not run.
    ASSERT_EQ(IntersectMonotoneOutlines(c.a, c.b, fast), c.answered);
    if (c.answered)
      EXPECT_EQ(fast, engine);
  }
}
