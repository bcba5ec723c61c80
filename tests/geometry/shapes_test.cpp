#include "contour_fixture.h"
#include "geometry/contour.h"
#include "geometry/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// The smallest regular n-gon (9 ... 256) whose circumscribed radius exceeds the
// inscribed one by at most `deviation` at radius r; 8 where even the octagon is fine
// or the radius is not positive.
int ExpectedVertexCount(double r, double deviation)
{
  if (!(r > 0) || deviation / r > 1 / std::cos(M_PI / 8) - 1)
    return 8;
  for (int n = 9; n <= 256; ++n)
    if (1 / std::cos(M_PI / n) - 1 <= deviation / r)
      return n;
  return 256;
}

tContourList ShapeBlock(int32_t records = 2000)
{
  return tContourList(NewContour(records, 2));
}

double ShapeDistanceFrom(tPoint p, double x, double y)
{
  return std::hypot(p.x - x, p.y - y);
}

// Smallest distance of the centre to any edge: at least the true radius when the
// polygon contains the circle.
double InscribedRadius(const std::vector<tPoint>& points, double cx, double cy)
{
  double best = 1e300;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const double ax = points[i].x - cx, ay = points[i].y - cy;
    const double bx = points[i + 1].x - cx, by = points[i + 1].y - cy;
    const double length = std::hypot(bx - ax, by - ay);
    best = std::min(best, std::fabs(ax * by - ay * bx) / length);
  }
  return best;
}

// True when two edges of the closed point list cross or touch, other than neighbours
// at their shared point.
bool SelfIntersects(const std::vector<tPoint>& points)
{
  const auto side = [](tPoint a, tPoint b, tPoint c) {
    const double v = double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x);
    return (v > 0) - (v < 0);
  };
  const auto onSegment = [](tPoint a, tPoint b, tPoint p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
  };
  const size_t edges = points.size() - 1;
  for (size_t i = 0; i < edges; ++i)
    for (size_t j = i + 1; j < edges; ++j) {
      if (j == i + 1 || (i == 0 && j == edges - 1))
        continue;
      const tPoint a = points[i], b = points[i + 1], c = points[j], d = points[j + 1];
      const int d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
      if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
      if ((d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) || (d3 == 0 && onSegment(a, b, c)) ||
          (d4 == 0 && onSegment(a, b, d)))
        return true;
    }
  return false;
}

} // namespace

TEST(ShapeOutlines, CircleVertexCountFollowsTheToleranceMode)
{
  const struct {
    double radius;
    int mode;
    int expected;
  } cases[] = {
      {0, -1, 8},
      {-5, -1, 8},
      {320000, -1, 71},
      {320000000, -1, 256},
      {320000, -2, ExpectedVertexCount(320000, 16000)},
      {320000, -3, ExpectedVertexCount(320000, 16000)},
      {320000, -4, ExpectedVertexCount(320000, 1600)},
      {320000, -7, 71},
      {100, -1, 8},
      {999, 38, ExpectedVertexCount(76, 1)},
      {999, 46, 22},
      {999, 0, 8},
      {5000000, 1000000, 256},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetCircleVertexCount(c.radius, c.mode), c.expected) << c.radius << " mode " << c.mode;
  // With a sweep, the segments of that part of the circle.
  EXPECT_EQ(GetCircleVertexCount(320000, -1, M_PI), 1 + 71 / 2);
  EXPECT_EQ(GetCircleVertexCount(320000, -1, 2 * M_PI), 72);
  EXPECT_EQ(GetCircleVertexCount(0, -1, M_PI / 2), 3);
}

TEST(ShapeOutlines, CircleIsAClockwiseCircumscribedMultipleOfEight)
{
  const struct {
    int32_t diameter;
    int mode;
    int multiple;
    int vertices;
  } cases[] = {
      {640000, -1, 0, 72},
      {0, -1, 0, 8},
      {3, -1, 0, 8},
      {999, 46, 0, 24},   // 22 raised to a multiple of 8
      {999, 46, 5, 32},   // 22 -> 25 -> 32
      {999, 38, 3, 24},   // 20 -> 21 -> 24
      {64000000, -4, 0, 8 * ((ExpectedVertexCount(32000000, 1600) - 1) / 8 + 1)},
  };
  for (const auto& c : cases) {
    tContourList block = ShapeBlock();
    cContour* end = block->SetCircle(1000, -2000, c.diameter, c.mode, 0.3, c.multiple);
    ASSERT_EQ(block->GetCount(), c.vertices + 1) << c.diameter;
    EXPECT_EQ(end, block->Next());
    EXPECT_TRUE(end->IsTerminator());
    const std::vector<tPoint> points = ContourPoints(block.get());
    EXPECT_EQ(points.front(), points.back());
    EXPECT_TRUE(block->IsClockwise()) << c.diameter;
    // A quarter turn about the centre maps the vertex set onto itself.
    std::set<std::pair<int32_t, int32_t>> vertices;
    for (const tPoint& p : points)
      vertices.insert({p.x, p.y});
    for (const tPoint& p : points) {
      const int32_t dx = p.x - 1000, dy = p.y + 2000;
      EXPECT_TRUE(vertices.count({1000 - dy, -2000 + dx})) << c.diameter;
    }
    const double radius = std::max(4, c.diameter) / 2.0;
    EXPECT_GE(InscribedRadius(points, 1000, -2000), radius - 1) << c.diameter;
  }
}

TEST(ShapeOutlines, CircleStartsHalfAStepBeforeTheStartAngle)
{
  tContourList block = ShapeBlock();
  block->SetCircle(0, 0, 640000, -1, 0, 0);
  const double step = 2 * M_PI / 72;
  const double vertexRadius = 320000 / std::cos(step / 2);
  for (int j : {0, 1, 17, 18, 71}) {
    const double angle = -step / 2 - j * step;
    const tPoint p = block->GetPoint(j);
    EXPECT_NEAR(p.x, vertexRadius * std::cos(angle), 1) << j;
    EXPECT_NEAR(p.y, vertexRadius * std::sin(angle), 1) << j;
  }
}

TEST(ShapeOutlines, RoundedLineWithEqualEndsIsTheCircle)
{
  for (int mode : {-1, -2, 10}) {
    tContourList line = ShapeBlock();
    tContourList circle = ShapeBlock();
    line->SetRoundedLine(500, 700, 500, 700, 64000, mode);
    circle->SetCircle(500, 700, 64000, mode < 0 ? mode : mode / 2, 0, 0);
    EXPECT_EQ(ContourPoints(line.get()), ContourPoints(circle.get())) << mode;
  }
}

TEST(ShapeOutlines, RoundedLineContainsTheStroke)
{
  const struct {
    tPoint a, b;
  } cases[] = {{{0, 0}, {320000, 0}}, {{0, 0}, {0, -200000}}, {{-5000, 7000}, {150000, 90000}}};
  for (const auto& c : cases) {
    tContourList line = ShapeBlock();
    line->SetRoundedLine(c.a.x, c.a.y, c.b.x, c.b.y, 64000, -1);
    tContourList circle = ShapeBlock();
    circle->SetCircle(0, 0, 64000, -1, 0, 0);
    EXPECT_EQ(line->GetCount(), circle->GetCount());
    EXPECT_TRUE(line->IsClockwise());
    // Points of the true outline (the ends' circles and both long sides) lie inside.
    for (int k = 0; k < 36; ++k) {
      const double angle = k * M_PI / 18;
      for (const tPoint& end : {c.a, c.b}) {
        const int32_t x = int32_t(end.x + 31990 * std::cos(angle));
        const int32_t y = int32_t(end.y + 31990 * std::sin(angle));
        EXPECT_TRUE(line->ContainsPoint(x, y, 0, true)) << x << "," << y;
      }
    }
    const double length = std::hypot(c.b.x - c.a.x, c.b.y - c.a.y);
    const double nx = -(c.b.y - c.a.y) / length, ny = (c.b.x - c.a.x) / length;
    for (double side : {-31990.0, 31990.0}) {
      const int32_t x = int32_t((c.a.x + c.b.x) / 2 + side * nx);
      const int32_t y = int32_t((c.a.y + c.b.y) / 2 + side * ny);
      EXPECT_TRUE(line->ContainsPoint(x, y, 0, true));
    }
    EXPECT_FALSE(line->ContainsPoint((c.a.x + c.b.x) / 2 + int32_t(40000 * nx),
                                     (c.a.y + c.b.y) / 2 + int32_t(40000 * ny), 0, true));
  }
}

TEST(ShapeOutlines, PadShapeOctagons)
{
  const int32_t cx = 1000, cy = 2000;
  const int32_t h = 50, k = int32_t(std::trunc(100 * (std::sqrt(2.0) - 1) / 2));
  const std::vector<tPoint> axis = {{cx + h, cy - k}, {cx + k, cy - h}, {cx - k, cy - h}, {cx - h, cy - k},
                                    {cx - h, cy + k}, {cx - k, cy + h}, {cx + k, cy + h}, {cx + h, cy + k},
                                    {cx + h, cy - k}};
  const struct {
    const char* name;
    uint16_t rotation;
  } same[] = {{"no rotation", 0}, {"90 degrees", 1024}, {"180 degrees", 2048}, {"mirrored", 0x1000 | 2048}};
  for (const auto& c : same) {
    tContourList block = ShapeBlock();
    block->SetPadShape(cx, cy, 100, 0, cRotation(c.rotation), -1);
    EXPECT_EQ(ContourPoints(block.get()), axis) << c.name;
  }
  // Grow distance with a non-negative mode: the sharp octagon of size + 2 * grow.
  tContourList grown = ShapeBlock();
  grown->SetPadShape(0, 0, 80, 10, cRotation(0), 5);
  tContourList direct = ShapeBlock();
  direct->SetPadShape(0, 0, 100, 0, cRotation(0), 5);
  EXPECT_EQ(ContourPoints(grown.get()), ContourPoints(direct.get()));
}

TEST(ShapeOutlines, RotatedAndElongatedPadShapes)
{
  // 45 degrees: every corner keeps its distance from the centre.
  tContourList turned = ShapeBlock();
  turned->SetPadShape(0, 0, 100000, 0, cRotation(512), -1);
  ASSERT_EQ(turned->GetCount(), 9);
  EXPECT_TRUE(turned->IsClockwise());
  const double cornerRadius = std::hypot(50000.0, std::trunc(100000 * (std::sqrt(2.0) - 1) / 2));
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(ShapeDistanceFrom(turned->GetPoint(i), 0, 0), cornerRadius, 1.5) << i;
  // An elongation of 60000 stretches the right half by +30000 and the left by -30000.
  tContourList longPad = ShapeBlock();
  longPad->SetPadShape(0, 0, 100000, 0, cRotation(0), -1, 60000, false);
  EXPECT_EQ(longPad->GetBoundingBox(), cBox(-80000, -50000, 80000, 50000));
  tContourList shifted = ShapeBlock();
  shifted->SetPadShape(0, 0, 100000, 0, cRotation(0), -1, 60000, true);
  EXPECT_EQ(shifted->GetBoundingBox(), cBox(-50000, -50000, 110000, 50000));
  // Rounded octagon: each eighth of a circle of radius grow sits on its corner.
  tContourList rounded = ShapeBlock();
  rounded->SetPadShape(0, 0, 100000, 20000, cRotation(0), -1);
  const int m = rounded->GetCount() - 1;
  EXPECT_EQ(m % 8, 0);
  EXPECT_TRUE(rounded->IsClockwise());
  const cBox box = rounded->GetBoundingBox();
  EXPECT_GE(box.right, 70000);
  EXPECT_LE(box.right, 70000 + int32_t(20000 * (1 / std::cos(M_PI / m) - 1)) + 2);
}

TEST(ShapeOutlines, TransformedRectangles)
{
  // Roundness 100 on a square: the circle polygon of the square's size.
  tContourList round = ShapeBlock();
  round->SetTransformedShape(300, 400, 64000, 64000, 0, 100, cTransformation(), -1);
  tContourList circle = ShapeBlock();
  circle->SetCircle(300, 400, 64000, -1, 0, 0);
  EXPECT_EQ(ContourPoints(round.get()), ContourPoints(circle.get()));

  const struct {
    const char* name;
    uint16_t rotation;
    std::vector<tPoint> points;
  } sharp[] = {
      {"plain", 0, {{100, -50}, {-100, -50}, {-100, 50}, {100, 50}, {100, -50}}},
      {"quarter turn", 1024, {{50, 100}, {50, -100}, {-50, -100}, {-50, 100}, {50, 100}}},
      {"mirror folds to the effective angle", 0x1000 | 1024, {{50, 100}, {50, -100}, {-50, -100}, {-50, 100}, {50, 100}}},
  };
  for (const auto& c : sharp) {
    tContourList block = ShapeBlock();
    block->SetTransformedShape(0, 0, 200, 100, 0, 0, cTransformation(cRotation(c.rotation), 0, 0), -1);
    EXPECT_EQ(ContourPoints(block.get()), c.points) << c.name;
    EXPECT_TRUE(block->IsClockwise()) << c.name;
  }

  // Grown rectangle: sides move out by the grow distance, corners are round.
  tContourList grown = ShapeBlock();
  grown->SetTransformedShape(0, 0, 200000, 100000, 10000, 0, cTransformation(), -1);
  const cBox box = grown->GetBoundingBox();
  EXPECT_NEAR(box.right, 110000, 10);
  EXPECT_NEAR(box.top, 60000, 10);
  EXPECT_TRUE(grown->IsClockwise());
  EXPECT_TRUE(grown->ContainsPoint(109990, 0, 0, true));
  EXPECT_FALSE(grown->ContainsPoint(109500, 59500, 0, true));
}

TEST(ShapeOutlines, EllipseRingAndArcPolyline)
{
  tContourList ellipse = ShapeBlock();
  ellipse->SetEllipse(0, 0, 320000, 160000, -1);
  EXPECT_EQ(ellipse->GetCount(), 72);
  EXPECT_EQ(ellipse->GetPoint(0), tPoint(-320000, 0));
  EXPECT_TRUE(ellipse->IsClockwise());

  tContourList filled = ShapeBlock();
  filled->SetRing(0, 0, 0, 0, 320000, 320000, false, -1);
  EXPECT_EQ(filled->GetCount(), 72);
  tContourList ring = ShapeBlock();
  ring->SetRing(0, 0, 160000, 160000, 320000, 320000, false, -1);
  EXPECT_EQ(ring->GetCount(), 2 * 71 + 3);
  EXPECT_EQ(ring->GetPoint(0), ring->GetPoint(2 * 71 + 2));
  // Both loops run the same way round: under the parity rule the inner disc is empty.
  EXPECT_FALSE(ring->ContainsPoint(0, 0, 0, true));
  EXPECT_FALSE(ring->ContainsPoint(100000, 50000, 0, true));
  EXPECT_TRUE(ring->ContainsPoint(240000, 0, 0, true));
  EXPECT_TRUE(ring->ContainsPoint(0, -240000, 0, true));
  EXPECT_FALSE(ring->ContainsPoint(0, -330000, 0, true));
  tContourList quads = ShapeBlock(6 * 72);
  cContour* end = quads->SetRing(0, 0, 160000, 160000, 320000, 320000, true, -1);
  int contours = 0;
  for (const cContour* c = quads.get(); c != end; c = c->Next()) {
    EXPECT_EQ(c->GetCount(), 5);
    EXPECT_TRUE(c->IsClockwise());
    ++contours;
  }
  EXPECT_EQ(contours, 71);

  tContourList polyline = ShapeBlock();
  polyline->SetArcPolyline(0, 0, 320000, 320000, 0, M_PI / 2, -1);
  const int n = GetCircleVertexCount(320000, -1, M_PI / 2);
  EXPECT_EQ(polyline->GetCount(), n + 1);
  EXPECT_EQ(polyline->GetPoint(0), tPoint(320000, 0));
  EXPECT_EQ(polyline->GetPoint(n), tPoint(0, 320000));
}

TEST(ShapeOutlines, ArcPointsRunClockwise)
{
  // A half circle: the first half of the circle's vertices.
  tContourList half = ShapeBlock();
  half->AddArcPoints(0, 0, 320000, 0.5, -1, M_PI);
  tContourList circle = ShapeBlock();
  circle->SetCircle(0, 0, 640000, -1, 0.5, 0);
  const std::vector<tPoint> all = ContourPoints(circle.get());
  EXPECT_EQ(ContourPoints(half.get()), std::vector<tPoint>(all.begin(), all.begin() + 36));
  // A quarter from 90 degrees clockwise; a negative sweep ends at the start angle.
  tContourList quarter = ShapeBlock();
  quarter->AddArcPoints(0, 0, 1000, M_PI / 2, -1, M_PI / 2);
  EXPECT_EQ(quarter->GetPoint(0), tPoint(0, 1000));
  EXPECT_EQ(quarter->GetPoint(quarter->GetCount() - 1), tPoint(1000, 0));
  tContourList back = ShapeBlock();
  back->AddArcPoints(0, 0, 1000, M_PI, -1, -M_PI / 2);
  EXPECT_EQ(back->GetPoint(0), tPoint(0, 1000));
  EXPECT_EQ(back->GetPoint(back->GetCount() - 1), tPoint(1000, 0));
}

TEST(ShapeOutlines, ArcBandContainsTheBand)
{
  const struct {
    const char* name;
    double halfWidth, grow;
    bool roundCaps;
  } cases[] = {{"no caps", 16000, 0, false}, {"grown", 16000, 4000, false}, {"round caps", 16000, 0, true}};
  const double r = 320000, start = 0.25, sweep = 2.0;
  for (const auto& c : cases) {
    tContourList block = ShapeBlock(ArcScratchRecords);
    BuildArcContour(block.get(), ArcScratchRecords, 1000, 2000, r, c.halfWidth, c.grow, start, sweep, false,
                    c.roundCaps, -1, -1);
    EXPECT_TRUE(block->Next()->IsTerminator()) << c.name;
    EXPECT_TRUE(block->IsClockwise()) << c.name;
    const double reach = c.halfWidth + c.grow - 5;
    for (int k = 0; k <= 20; ++k) {
      const double a = start + 1e-4 + (sweep - 2e-4) * k / 20;
      for (double d : {-reach, 0.0, reach}) {
        const int32_t x = int32_t(1000 + (r + d) * std::cos(a));
        const int32_t y = int32_t(2000 + (r + d) * std::sin(a));
        EXPECT_TRUE(block->ContainsPoint(x, y, 0, true)) << c.name << " angle " << a << " offset " << d;
      }
    }
    // Past the ends only a cap reaches.
    const double beyond = start + sweep + (c.halfWidth + c.grow) * 0.7 / r;
    const bool capped = c.grow != 0 || c.roundCaps;
    EXPECT_EQ(block->ContainsPoint(int32_t(1000 + r * std::cos(beyond)), int32_t(2000 + r * std::sin(beyond)), 0,
                                   true),
              capped)
        << c.name;
  }
}

TEST(ShapeOutlines, ArcBandSpecialCases)
{
  // A zero half width still gives a band four units wide.
  tContourList thin = ShapeBlock(ArcScratchRecords);
  BuildArcContour(thin.get(), ArcScratchRecords, 0, 0, 100000, 0, 0, 0, 1.0, false, false, -1, -1);
  double nearest = 1e300, farthest = 0;
  for (const tPoint& p : ContourPoints(thin.get())) {
    nearest = std::min(nearest, ShapeDistanceFrom(p, 0, 0));
    farthest = std::max(farthest, ShapeDistanceFrom(p, 0, 0));
  }
  EXPECT_NEAR(nearest, 99998, 1);
  // Outer vertices between the ends lie on the circumscribed radius.
  const double step = 1.0 / GetCircleVertexCount(100002, -1, 1.0);
  EXPECT_NEAR(farthest, 100002 / std::cos(step / 2), 1);

  // A full sweep is the ring of the inner and outer radius, not a band with caps.
  tContourList full = ShapeBlock(ArcScratchRecords);
  BuildArcContour(full.get(), ArcScratchRecords, 0, 0, 320000, 16000, 0, 0.3, 2 * M_PI, false, true, -1, -1);
  tContourList ring = ShapeBlock(ArcScratchRecords);
  ring->SetRing(0, 0, 304000, 304000, 336000, 336000, false, -1);
  EXPECT_EQ(ContourPoints(full.get()), ContourPoints(ring.get()));

  // Separate segments: convex clockwise pieces, caps included.
  tContourList pieces = ShapeBlock(ArcScratchRecords);
  cContour* end = BuildArcContour(pieces.get(), ArcScratchRecords, 0, 0, 320000, 16000, 8000, 0, 1.0, true,
                                  false, -1, -1);
  int count = 0;
  for (const cContour* c = pieces.get(); c != end; c = c->Next()) {
    EXPECT_TRUE(c->IsClockwise()) << count;
    ++count;
  }
  const int outer = GetCircleVertexCount(320000 + 24000, -1, 1.0);
  EXPECT_EQ(count, outer + 1 + 2);
}

TEST(ShapeOutlines, ArcBandWithoutInnerRadiusIsASector)
{
  // Half width and growth reach the centre: no inner arc is left.
  const double cx = 1000, cy = 2000, r = 100000;
  const struct {
    double halfWidth, grow, sweep;
    int capMode;
  } cases[] = {
      {100000, 0, 1.0, -1},  // no caps: the centre stands for the inner arc
      {100000, 0, 4.0, -1},
      {60000, 50000, 0.5, -1},
      {60000, 50000, 2.0, -1},
      {60000, 50000, 3.5, -1},  // the caps' sweep loses both angles beyond a half turn
      {60000, 50000, 4.0, -2},  // four points to each coarse cap: the two meet in one
      {150000, 150000, 4.0, -2},
      {150000, 150000, 1.0, -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.halfWidth << " + " << c.grow << " over " << c.sweep << " mode "
                                    << c.capMode);
    tContourList block = ShapeBlock(ArcScratchRecords);
    const double start = 0.3;
    BuildArcContour(block.get(), ArcScratchRecords, cx, cy, r, c.halfWidth, c.grow, start, c.sweep, false, false,
                    -1, c.capMode);
    EXPECT_TRUE(block->Next()->IsTerminator());
    const std::vector<tPoint> points = ContourPoints(block.get());
    EXPECT_TRUE(block->IsClockwise());
    EXPECT_FALSE(SelfIntersects(points));
    const double reach = r + c.halfWidth + c.grow;
    if (c.grow == 0) {
      EXPECT_EQ(points[0], tPoint(1000, 2000)) << "the centre first";
    }
    // The whole wedge up to the outer radius is covered, the centre included.
    EXPECT_TRUE(block->ContainsPoint(1000, 2000, 0, true));
    for (int k = 1; k < 20; ++k) {
      const double a = start + c.sweep * k / 20;
      for (double d : {0.1, 0.5, 0.9, 0.99}) {
        const int32_t x = int32_t(cx + reach * d * std::cos(a)), y = int32_t(cy + reach * d * std::sin(a));
        EXPECT_TRUE(block->ContainsPoint(x, y, 0, true)) << "angle " << a << " at " << d;
      }
    }
    // Nothing reaches beyond the outer radius, and the far side of the centre stays
    // free beyond the caps.
    for (const tPoint& p : points) {
      EXPECT_LE(ShapeDistanceFrom(p, cx, cy), reach * 1.01 + 2);
    }
    const double away = start + c.sweep / 2 + M_PI;
    const double capRadius = c.halfWidth + c.grow;
    if (c.grow == 0 || c.sweep < M_PI) {
      const double beyond = c.grow == 0 ? 0.5 * r : capRadius + r + 1000;
      EXPECT_FALSE(block->ContainsPoint(int32_t(cx + beyond * std::cos(away)), int32_t(cy + beyond * std::sin(away)),
                                        0, true));
    }
  }
}

TEST(ShapeOutlines, SectorCapsFollowEachOtherAndMeetInOnePoint)
{
  // Radius 100000, band 60000 grown by 50000 over 4 radians with coarse caps: each cap
  // (radius 110000, its sweep cut to pi less the two angles the caps lose at the
  // centre) has four points. The outline is the start cap, then the end cap, whose
  // meeting points become one, then the outer arc.
  const double r = 100000, capRadius = 110000, start = 0.3, sweep = 4.0;
  const double q = r * std::sin(sweep / 2);
  const double capSweep = M_PI - (std::acos(q / capRadius) + std::acos(q / r));
  tContourList startCap = ShapeBlock(), endCap = ShapeBlock();
  startCap->AddArcPoints(r * std::cos(start), r * std::sin(start), capRadius, start, -2, capSweep);
  endCap->AddArcPoints(r * std::cos(start + sweep), r * std::sin(start + sweep), capRadius, start + sweep + M_PI, -2,
                       -capSweep);
  ASSERT_EQ(startCap->GetCount(), 4);
  ASSERT_EQ(endCap->GetCount(), 4);
  tContourList band = ShapeBlock(ArcScratchRecords);
  BuildArcContour(band.get(), ArcScratchRecords, 0, 0, r, 60000, 50000, start, sweep, false, false, -1, -2);
  const std::vector<tPoint> points = ContourPoints(band.get());
  ASSERT_GT(points.size(), 7u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(points[size_t(i)], startCap->GetPoint(i)) << i;
  const tPoint a = startCap->GetPoint(3), b = endCap->GetPoint(0);
  EXPECT_EQ(points[3], tPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(points[size_t(3 + i)], endCap->GetPoint(i)) << i;
}

TEST(ShapeOutlines, ArcBandNeverWritesPastTheCallersBlock)
{
  // A fine band of separate segments with caps takes about 1700 records: more than a
  // block of 1000 holds.
  const int32_t capacity = 1000;
  const int32_t guard = 64;
  tContourList block(NewContour(capacity + guard - 1, 0));
  auto* records = reinterpret_cast<int64_t*>(block.get());
  for (int32_t i = 0; i < capacity + guard; ++i)
    records[i] = 0x5a5a5a5a5a5a5a5a;
  testing::internal::CaptureStderr();
  cContour* end = BuildArcContour(block.get(), capacity, 3200, 6400, 320000000, 320000, 320000, 0, 6.0, true,
                                  true, -1, -1);
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(message.rfind("Out of memory in MPAF (allocated: 998, used: ", 0), 0u) << message;
  EXPECT_NE(message.find(") (3200.000000 6400.000000) [1000000.000000]\n"), std::string::npos) << message;
  EXPECT_TRUE(end->IsTerminator());
  EXPECT_LE(GetContourListSize(block.get()) / 8, size_t(capacity - 1));
  for (int32_t i = capacity; i < capacity + guard; ++i)
    EXPECT_EQ(records[i], int64_t(0x5a5a5a5a5a5a5a5a)) << i;
  // The coarser outline still covers the band.
  EXPECT_FALSE(block->IsTerminator());

  // The same band fits the plot devices' block and says nothing.
  testing::internal::CaptureStderr();
  tContourList fits = ShapeBlock(ArcScratchRecords);
  end = BuildArcContour(fits.get(), ArcScratchRecords, 3200, 6400, 320000000, 320000, 320000, 0, 6.0, true, true,
                        -1, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GT(GetContourListSize(fits.get()) / 8, size_t(capacity));
}
