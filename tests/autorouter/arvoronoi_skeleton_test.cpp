#include "autorouter/armain.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/arvoronoi_skeleton.h"

#include "ar_star_ring.h"

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/within.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// A polygon from its outer ring's corners, closed and clockwise.
tVorPolygon* SkelPolygon(const std::vector<tVorPoint>& corners)
{
  auto* polygon = new tVorPolygon;
  for (const tVorPoint& p : corners)
    polygon->outer().push_back(p);
  boost::geometry::correct(*polygon);
  return polygon;
}

tVorPolygon* SkelRect(double x1, double y1, double x2, double y2)
{
  return SkelPolygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

bool SkelOnParabola(const tVorPoint& p, double fx, double fy, double directrixY)
{
  const double toFocus = std::hypot(p.x() - fx, p.y() - fy);
  return std::fabs(toFocus - std::fabs(p.y() - directrixY)) < 0.01;
}

bool SkelUndirectedEqualForTest(const tVorSegment& s, const tVorSegment& t)
{
  const auto same = [](const tVorPoint& p, const tVorPoint& q) {
    return VorTruncate(p.x()) == VorTruncate(q.x()) && VorTruncate(p.y()) == VorTruncate(q.y());
  };
  return (same(s.a, t.a) && same(s.b, t.b)) || (same(s.a, t.b) && same(s.b, t.a));
}

} // namespace

struct VorSkeleton : public ::testing::Test {
  cAutoVoronoiMain job{0};
  std::unique_ptr<cRouterLayer> layer{new cRouterLayer(&job, 3)};
};

TEST_F(VorSkeleton, OneSquareColoursOnlyTheExteriorAndTruncatesTowardZero)
{
  layer->obstaclesB.append(SkelRect(-2.9, -2.9, 100.9, 100.9));
  const std::unique_ptr<tVorPolygon> squareOwner(SkelRect(-2, -2, 100, 100));
  const tVorPolygon& square = *squareOwner;
  tLayerDiagram built;
  BuildLayerDiagram(*layer, built);
  ASSERT_FALSE(built.empty);
  // 2.9 and -2.9 enter as 2 and -2; the box grows by 2 around them.
  EXPECT_EQ(layer->areaX1, -4);
  EXPECT_EQ(layer->areaY1, -4);
  EXPECT_EQ(layer->areaX2, 102);
  EXPECT_EQ(layer->areaY2, 102);
  for (const tVorSiteSegment& s : built.segments) {
    for (int32_t c : {boost::polygon::low(s).x(), boost::polygon::low(s).y(), boost::polygon::high(s).x(),
                      boost::polygon::high(s).y()})
      EXPECT_TRUE(c == -2 || c == 100) << c;
  }
  int inner = 0, infinite = 0;
  for (const auto& e : built.diagram.edges()) {
    if (e.is_infinite()) {
      ++infinite;
      EXPECT_EQ(e.color(), kVorExteriorColour);
    } else if (e.is_primary() && boost::geometry::covered_by(tVorPoint(e.vertex0()->x(), e.vertex0()->y()), square) &&
               boost::geometry::covered_by(tVorPoint(e.vertex1()->x(), e.vertex1()->y()), square)) {
      ++inner;
      EXPECT_NE(e.color(), kVorExteriorColour);
    }
  }
  EXPECT_GT(inner, 0);
  EXPECT_GT(infinite, 0);
}

TEST_F(VorSkeleton, LayerWithoutSegmentsGivesAnEmptyDiagramAndNoSkeleton)
{
  layer->obstaclesB.append(SkelRect(5.1, 5.1, 5.7, 5.9)); // all corners truncate to 5, 5
  BuildLayerSkeleton(*layer);
  EXPECT_TRUE(layer->skeleton.isEmpty());
  EXPECT_EQ(layer->areaX2 - layer->areaX1, 0);
}

TEST_F(VorSkeleton, ParallelBarsGiveTheirMidlineOnceAndNothingInsideOrAtInfinity)
{
  layer->obstaclesB.append(SkelRect(0, 0, 100, 10));
  layer->obstaclesA.append(SkelRect(0, 30, 100, 40));
  BuildLayerSkeleton(*layer);
  ASSERT_FALSE(layer->skeleton.isEmpty());
  EXPECT_TRUE(HasSkeletonSegment(*layer, 0, 20, 100, 20));
  EXPECT_TRUE(HasSkeletonSegment(*layer, 100, 20, 0, 20));
  std::vector<tVorSegment> all(layer->skeleton.begin(), layer->skeleton.end());
  for (size_t i = 0; i < all.size(); ++i) {
    const tVorSegment& s = all[i];
    for (const tVorPoint& p : {s.a, s.b}) {
      EXPECT_GE(p.x(), layer->areaX1);
      EXPECT_LE(p.x(), layer->areaX2);
      EXPECT_GE(p.y(), layer->areaY1);
      EXPECT_LE(p.y(), layer->areaY2);
      EXPECT_FALSE(boost::geometry::covered_by(p, *layer->obstaclesB[0]));
      EXPECT_FALSE(boost::geometry::covered_by(p, *layer->obstaclesA[0]));
    }
    // Between the bars the skeleton is the midline.
    const double mx = (s.a.x() + s.b.x()) / 2;
    if (mx > 1 && mx < 99) {
      EXPECT_DOUBLE_EQ(s.a.y(), 20);
      EXPECT_DOUBLE_EQ(s.b.y(), 20);
    }
    // Edge and twin gave one segment.
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(SkelUndirectedEqualForTest(s, all[j])) << i << " " << j;
  }
}

TEST_F(VorSkeleton, AreaBoxBoundIsInclusiveAndAPointBeyondDropsTheWholeEdge)
{
  layer->obstaclesB.append(SkelRect(0, 0, 100, 10));
  layer->obstaclesB.append(SkelRect(0, 30, 100, 40));
  struct Row {
    int32_t x2;
    bool midlineKept;
  };
  for (const Row& row : {Row{102, true}, Row{100, true}, Row{97, false}}) {
    tLayerDiagram built;
    BuildLayerDiagram(*layer, built);
    layer->skeleton.clear();
    layer->areaX2 = row.x2;
    AddVoronoiEdges(built, *layer);
    EXPECT_EQ(HasSkeletonSegment(*layer, 0, 20, 100, 20), row.midlineKept) << row.x2;
    for (const tVorSegment& s : layer->skeleton) {
      EXPECT_LE(s.a.x(), row.x2);
      EXPECT_LE(s.b.x(), row.x2);
    }
  }
}

TEST_F(VorSkeleton, CurvedEdgeAddsSeveralSamplesAndNoSecondaryEdgeEnters)
{
  // The square's lower-left corner faces the bar's top edge: a parabolic corridor edge.
  layer->obstaclesB.append(SkelRect(0, 0, 100, 10));
  layer->obstaclesB.append(SkelRect(40, 30, 60, 50));
  tLayerDiagram built;
  BuildLayerDiagram(*layer, built);
  AddVoronoiEdges(built, *layer);
  int onArc = 0;
  for (const tVorSegment& s : layer->skeleton)
    if (SkelOnParabola(s.a, 40, 30, 10) && SkelOnParabola(s.b, 40, 30, 10) && s.a.x() < 40 && s.b.x() < 40 &&
        std::fabs(s.a.y() - s.b.y()) > 1e-9)
      ++onArc;
  EXPECT_GE(onArc, 3);
  // Secondary edges (a segment against its own end) are straight and finite here, but
  // none of them may appear.
  for (const auto& e : built.diagram.edges()) {
    if (e.is_primary() || e.is_infinite())
      continue;
    for (const tVorSegment& s : layer->skeleton) {
      const bool same = VorTruncate(s.a.x()) == VorTruncate(e.vertex0()->x()) &&
                        VorTruncate(s.a.y()) == VorTruncate(e.vertex0()->y()) &&
                        VorTruncate(s.b.x()) == VorTruncate(e.vertex1()->x()) &&
                        VorTruncate(s.b.y()) == VorTruncate(e.vertex1()->y());
      const bool reversed = VorTruncate(s.b.x()) == VorTruncate(e.vertex0()->x()) &&
                            VorTruncate(s.b.y()) == VorTruncate(e.vertex0()->y()) &&
                            VorTruncate(s.a.x()) == VorTruncate(e.vertex1()->x()) &&
                            VorTruncate(s.a.y()) == VorTruncate(e.vertex1()->y());
      // A secondary edge of zero truncated length cannot be told from a point.
      if (VorTruncate(e.vertex0()->x()) != VorTruncate(e.vertex1()->x()) ||
          VorTruncate(e.vertex0()->y()) != VorTruncate(e.vertex1()->y())) {
        EXPECT_FALSE(same || reversed);
      }
    }
  }
}

TEST_F(VorSkeleton, SkeletonLookupComparesTruncatedEndsInBothDirections)
{
  layer->skeleton.append(tVorSegment{{1.9, -3.7}, {10.2, 4.0}});
  layer->skeleton.append(tVorSegment{{5e12, 0}, {0, 0}});
  const double big = std::numeric_limits<double>::max();
  struct Row {
    double x1, y1, x2, y2;
    bool found;
  } rows[] = {
      {1.0, -3.0, 10.9, 4.5, true},  // same ends after truncation
      {10.0, 4.0, 1.5, -3.2, true},  // reversed
      {2.0, -3.0, 10.0, 4.0, false}, // 1.9 truncates to 1, not 2
      {1.0, -4.0, 10.0, 4.0, false}, // -3.7 goes toward zero, to -3
      {big, 0, 0, 0, true},          // both outside the 32-bit range
      {-3e9, 0, 0.5, 0, true},
      {0, 0, 0, 0, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(HasSkeletonSegment(*layer, r.x1, r.y1, r.x2, r.y2), r.found) << r.x1 << " " << r.y1;
  EXPECT_EQ(VorTruncate(2.9), 2);
  EXPECT_EQ(VorTruncate(-2.9), -2);
  EXPECT_EQ(VorTruncate(std::nan("")), std::numeric_limits<int32_t>::min());
}

TEST(VorParabola, SamplesLieOnTheArcInOrderAndChordsStayWithinTheTolerance)
{
  // Focus (0, 10) over the directrix y = 0: y = (x^2 + 100) / 20.
  const auto y = [](double x) { return (x * x + 100) / 20; };
  struct Row {
    double tolerance;
    size_t atLeast;
  };
  for (const Row& row : {Row{0.5, 3}, Row{0.01, 20}}) {
    const std::vector<tVorPoint> chain =
        SampleParabola({0, 10}, {-100, 0}, {100, 0}, {-40, y(-40)}, {30, y(30)}, row.tolerance);
    ASSERT_GE(chain.size(), row.atLeast) << row.tolerance;
    EXPECT_DOUBLE_EQ(chain.front().x(), -40);
    EXPECT_DOUBLE_EQ(chain.back().x(), 30);
    for (size_t i = 1; i < chain.size(); ++i) {
      EXPECT_LT(chain[i - 1].x(), chain[i].x());
      EXPECT_NEAR(chain[i].y(), y(chain[i].x()), 1e-9);
      // Farthest arc point from the chord lies at the middle x.
      const double mx = (chain[i - 1].x() + chain[i].x()) / 2;
      const double chordY = (chain[i - 1].y() + chain[i].y()) / 2;
      EXPECT_LE(std::fabs(chordY - y(mx)), row.tolerance * 1.0001 * std::sqrt(1 + 16));
    }
  }
}

// The indexed test must answer as covered_by for every point, on the outline and its
// corners above all: random star polygons with holes (points anywhere, at corners, on
// the x of a corner), and pour-like rectilinear combs on a lattice with one or many
// holes, where most points lie on an edge, share a corner's x or sit on a hole's outline.
TEST(VorPolygonCover, EveryPointGetsTheAnswerOfCoveredBy)
{
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto star = [&](double cx, double cy, double low, double high, int count) {
    return ArStarRing(random, cx, cy, low, high, count);
  };
  // Teeth of a comb: up and down steps on whole units, so edges are level or upright.
  const auto comb = [&](int x0, int y0, int teeth, int depth) {
    tVorPolygon::ring_type ring;
    int x = x0;
    ring.push_back(tVorPoint(x, y0));
    for (int i = 0; i < teeth; ++i) {
      const int top = y0 + depth + int(unit(random) * 4);
      ring.push_back(tVorPoint(x, top));
      x += 1 + int(unit(random) * 3);
      ring.push_back(tVorPoint(x, top));
      // Now and then a corner in the middle of a straight run.
      if (unit(random) < 0.2)
        ring.push_back(tVorPoint(x, top - 1));
    }
    ring.push_back(tVorPoint(x, y0));
    ring.push_back(ring.front());
    return ring;
  };
  int inside = 0, border = 0, outside = 0;
  const auto check = [&](const tVorPolygon& polygon, const cVorPolygonCover& cover, const tVorPoint& p) {
    const bool expected = boost::geometry::covered_by(p, polygon);
    ASSERT_EQ(cover.Covers(p), expected) << p.x() << " " << p.y();
    if (!expected)
      ++outside;
    else if (boost::geometry::within(p, polygon))
      ++inside;
    else
      ++border;
  };
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    tVorPolygon polygon;
    const bool lattice = trial % 2 == 1;
    if (lattice) {
      polygon.outer() = comb(0, 0, 10 + int(unit(random) * 40), 6);
      // Holes of whole units, now and then touching the outline from inside; many of them
      // overlap or share edges, so which hole answers first counts.
      const int width = int(polygon.outer()[polygon.outer().size() - 2].x());
      const int holes = trial % 4 == 1 ? 40 : 1;
      for (int k = 0; k < holes; ++k) {
        const int hx = 1 + int(unit(random) * (holes > 1 ? width - 3 : 5)), hy = trial % 3 == 0 ? 0 : 1;
        polygon.inners().push_back({tVorPoint(hx, hy), tVorPoint(hx + 2, hy), tVorPoint(hx + 2, hy + 3),
                                    tVorPoint(hx, hy + 3), tVorPoint(hx, hy)});
      }
    } else {
      polygon.outer() = star(100, 100, 40, 90, 20 + int(unit(random) * 200));
      if (trial % 4 == 0)
        polygon.inners().push_back(star(100, 100, 10, 35, 4 + int(unit(random) * 30)));
      // A ring too short to have an inside.
      if (trial % 8 == 2)
        polygon.inners().push_back({tVorPoint(100, 100), tVorPoint(101, 100), tVorPoint(100, 100)});
    }
    boost::geometry::correct(polygon);
    const cVorPolygonCover cover(polygon);
    const tVorBox box = boost::geometry::return_envelope<tVorBox>(polygon);
    const double w = box.max_corner().x() - box.min_corner().x(), h = box.max_corner().y() - box.min_corner().y();
    std::vector<tVorPoint> corners(polygon.outer().begin(), polygon.outer().end());
    for (const auto& inner : polygon.inners())
      corners.insert(corners.end(), inner.begin(), inner.end());
    for (int i = 0; i < 300; ++i) {
      const double x = box.min_corner().x() - 2 + (w + 4) * unit(random);
      const double y = box.min_corner().y() - 2 + (h + 4) * unit(random);
      const tVorPoint& corner = corners[size_t(unit(random) * corners.size())];
      for (const tVorPoint& p : {lattice ? tVorPoint(std::round(x), std::round(y)) : tVorPoint(x, y), corner,
                                 tVorPoint(corner.x(), lattice ? std::round(y) : y)})
        check(polygon, cover, p);
    }
  }
  // Every kind of answer was met often.
  EXPECT_GT(inside, 10000);
  EXPECT_GT(border, 10000);
  EXPECT_GT(outside, 10000);
}

TEST(VorPolygonCover, PointsOrCornersThatAreNoFiniteNumbersGetThePlainAnswer)
{
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  tVorPolygon square;
  square.outer() = {tVorPoint(0, 0), tVorPoint(0, 10), tVorPoint(10, 10), tVorPoint(10, 0), tVorPoint(0, 0)};
  tVorPolygon odd = square;
  odd.outer().insert(odd.outer().begin() + 2, tVorPoint(inf, 5));
  for (const tVorPolygon* polygon : {&square, &odd}) {
    const cVorPolygonCover cover(*polygon);
    for (const tVorPoint& p : {tVorPoint(5, 5), tVorPoint(nan, 5), tVorPoint(5, inf), tVorPoint(-inf, 0),
                               tVorPoint(20, 5), tVorPoint(0, 5)})
      EXPECT_EQ(cover.Covers(p), boost::geometry::covered_by(p, *polygon)) << p.x() << " " << p.y();
  }
}

// Polygons with many holes (a pour's merged area) and points on and around every vertex
// and edge, a few units in the last place off included: the answers of covered_by.
TEST(VorPolygonCover, PolygonsWithManyHolesGetTheAnswerOfCoveredByOnAndAroundEveryOutline)
{
  std::mt19937 random(7);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const auto ring = [](std::vector<tVorPoint> points) {
    tVorPolygon::ring_type r(points.begin(), points.end());
    return r;
  };
  std::vector<tVorPolygon> polygons;
  for (int shape = 0; shape < 6; ++shape) {
    tVorPolygon p;
    // A star outline (diagonal, level and upright edges) around a grid of holes: squares,
    // diamonds, triangles and slanted quadrilaterals, some with fractional corners.
    const int spikes = 12 + 4 * shape;
    for (int k = 0; k < spikes; ++k) {
      const double angle = 2 * M_PI * k / spikes, radius = k % 2 ? 5000 : 4200;
      const double x = std::round(radius * std::cos(angle)), y = std::round(radius * std::sin(angle));
      p.outer().push_back(tVorPoint(x, y));
      if (k % 3 == 0) // an upright step
        p.outer().push_back(tVorPoint(x, y + (k % 2 ? 150 : -150)));
    }
    for (int gx = -5; gx <= 5; ++gx)
      for (int gy = -5; gy <= 5; ++gy) {
        const double cx = 550 * gx, cy = 550 * gy, r = 120 + 10 * ((gx + gy + 10) % 5);
        switch ((gx * 7 + gy * 3 + shape + 100) % 5) {
        case 0:
          p.inners().push_back(ring({{cx - r, cy - r}, {cx - r, cy + r}, {cx + r, cy + r}, {cx + r, cy - r}}));
          break;
        case 1:
          p.inners().push_back(ring({{cx, cy - r}, {cx - r, cy}, {cx, cy + r}, {cx + r, cy}}));
          break;
        case 2:
          p.inners().push_back(
              ring({{cx - r + 0.25, cy - r}, {cx - r / 3, cy + r + 0.5}, {cx + r, cy + r / 2}, {cx + r / 2, cy - r}}));
          break;
        case 3: // a triangle: the fewest points of a ring that counts
          p.inners().push_back(ring({{cx - r, cy - r}, {cx, cy + r}, {cx + r, cy - r / 2}}));
          break;
        default: // a hole of too few points, which the library never counts
          p.inners().push_back(ring({{cx - r, cy}, {cx + r, cy}}));
        }
      }
    boost::geometry::correct(p);
    polygons.push_back(p);
  }
  // A triangle closed in three points counts as no area.
  polygons.push_back(tVorPolygon());
  polygons.back().outer() = ring({{0, 0}, {100, 0}, {0, 100}});

  int inside = 0, outside = 0;
  for (const tVorPolygon& polygon : polygons) {
    const cVorPolygonCover cover(polygon);
    std::vector<tVorPoint> probes;
    const auto around = [&](const tVorPolygon::ring_type& r) {
      for (size_t i = 0; i + 1 < r.size(); ++i) {
        const tVorPoint& a = r[i];
        const tVorPoint& b = r[i + 1];
        const tVorPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        probes.push_back(a);
        probes.push_back(mid);
        const double inf = std::numeric_limits<double>::infinity();
        for (const tVorPoint& at : {a, mid})
          for (double toward : {-inf, inf}) {
            probes.push_back(tVorPoint(std::nextafter(at.x(), toward), at.y()));
            probes.push_back(tVorPoint(at.x(), std::nextafter(at.y(), toward)));
          }
        for (double d : {1e-9, 1e-3, 0.5, 3.0})
          for (const tVorPoint& at : {a, mid}) {
            probes.push_back(tVorPoint(at.x() + d, at.y()));
            probes.push_back(tVorPoint(at.x() - d, at.y()));
            probes.push_back(tVorPoint(at.x(), at.y() + d));
            probes.push_back(tVorPoint(at.x(), at.y() - d));
          }
      }
    };
    around(polygon.outer());
    for (const auto& inner : polygon.inners())
      around(inner);
    for (int k = 0; k < 2000; ++k)
      probes.push_back(tVorPoint(uniform(-5200, 5200), uniform(-5200, 5200)));
    for (const tVorPoint& p : probes) {
      const bool expected = boost::geometry::covered_by(p, polygon);
      ASSERT_EQ(cover.Covers(p), expected) << p.x() << ", " << p.y();
      (expected ? inside : outside) += 1;
    }
  }
  // The probes meet both answers plenty of times.
  EXPECT_GT(inside, 10000);
  EXPECT_GT(outside, 10000);
}

// The spot test of large obstacles must answer as !disjoint for every spot: octagons of
// any size round random points of star polygons with holes and of lattice combs with
// many holes, on the lattice too (so spots touch edges and corners exactly), and spots
// wholly inside, wholly outside and inside a hole.
TEST(VorConvexMeet, EverySpotGetsTheAnswerOfDisjoint)
{
  std::mt19937 random(13);
  std::uniform_real_distribution<double> unit(0, 1);
  int met = 0, apart = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    tVorPolygon polygon;
    const bool lattice = trial % 2 == 1;
    if (lattice) {
      polygon.outer() = ArCombRing(random, 40, 10, 60, 4);
      const int x = int(polygon.outer()[polygon.outer().size() - 2].x());
      for (int k = 0; k < 30; ++k) {
        const double hx = 10 * (1 + int(unit(random) * (x / 10 - 3))), hy = 10 + 10 * int(unit(random) * 2);
        polygon.inners().push_back({tVorPoint(hx, hy), tVorPoint(hx + 20, hy), tVorPoint(hx + 20, hy + 30),
                                    tVorPoint(hx, hy + 30), tVorPoint(hx, hy)});
      }
    } else {
      polygon.outer() = ArStarRing(random, 1000, 1000, 400, 900, 64 + int(unit(random) * 200));
      for (int k = 0; k < 1 + trial % 3; ++k)
        polygon.inners().push_back(ArStarRing(random, 900 + 200 * k, 1000, 20, 90, 8 + int(unit(random) * 40)));
    }
    boost::geometry::correct(polygon);
    const cVorConvexMeet test(polygon);
    const tVorBox box = boost::geometry::return_envelope<tVorBox>(polygon);
    const double w = box.max_corner().x() - box.min_corner().x(), h = box.max_corner().y() - box.min_corner().y();
    for (int i = 0; i < 400; ++i) {
      double x = box.min_corner().x() - 0.1 * w + 1.2 * w * unit(random);
      double y = box.min_corner().y() - 0.1 * h + 1.2 * h * unit(random);
      double size = (lattice ? 5 : 20) * (1 + int(unit(random) * 8));
      double e = 0.207 * size;
      if (lattice && i % 2 == 0) {
        // Corners on the lattice: touches are exact.
        x = 5 * std::round(x / 5);
        y = 5 * std::round(y / 5);
        size = 10 * (1 + int(unit(random) * 4));
        e = size / 4;
      }
      const double half = size / 2;
      tVorPolygon spot;
      spot.outer() = {tVorPoint(x + half, y - e), tVorPoint(x + e, y - half), tVorPoint(x - e, y - half),
                      tVorPoint(x - half, y - e), tVorPoint(x - half, y + e), tVorPoint(x - e, y + half),
                      tVorPoint(x + e, y + half), tVorPoint(x + half, y + e), tVorPoint(x + half, y - e)};
      boost::geometry::correct(spot);
      const bool expected = !boost::geometry::disjoint(spot, polygon);
      ASSERT_EQ(test.Meets(spot), expected) << x << " " << y << " " << size;
      ++(expected ? met : apart);
    }
  }
  EXPECT_GT(met, 10000);
  EXPECT_GT(apart, 10000);
}
