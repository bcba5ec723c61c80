/*
 * Turns contours into the area a round pen covers when it draws their edges and fills their
 * inside, and turns paths back into polylines with arcs. The wrapper gathers two-point paths in
 * sourcePaths, the edges on construction and the fill lines on generation, then widens them all by
 * halfWidth into resultPaths or resultTree; the pen width must therefore be set before generating.
 * PenCoveredArea needs no fill lines, since it grows the filled rings instead. For arcs,
 * cArcCircleIndex finds the circle each path point lies near, PathToArcPolyline groups neighbours
 * on one circle into runs, and FitArcs replaces a run by arcs.
 */
#include "geometry/polywrapper.h"

#include "cstools.h"
#include "geometry/scanfill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

cPolygonWrapper::cPolygonWrapper(const cContour* list)
    : contours(list), calculator(std::make_unique<cPolygonCalculator>(list, 20))
{
  BuildEdgePaths();
}

cPolygonWrapper::~cPolygonWrapper() = default;

void cPolygonWrapper::SetPenWidth(double width)
{
  // Widths between 1 and 2 give a half width below 1, such as 0.75 for 1.5, which the scan line
  // code has to allow for.
  halfWidth = width > 1 ? width / 2 : 1;
}

void cPolygonWrapper::AddSegmentPath(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
  sourcePaths.push_back({ClipperLib::IntPoint(x1, y1), ClipperLib::IntPoint(x2, y2)});
}

void cPolygonWrapper::BuildEdgePaths()
{
  sourcePaths.clear();
  resultPaths.clear();
  // Edges join consecutive points only, so a contour is closed only where its last point repeats
  // its first.
  for (const cContour* c = contours; c && !c->IsTerminator(); c = c->Next())
    for (int32_t i = 0; i + 1 < c->GetCount(); ++i) {
      const tPoint a = c->GetPoint(i), b = c->GetPoint(i + 1);
      AddSegmentPath(a.x, a.y, b.x, b.y);
    }
}

int32_t cPolygonWrapper::FirstScanLine(int32_t minY) const
{
  const double s = halfWidth;
  // With a half width of 0.75 the loop below would not end for a positive minY: trunc(start +
  // 0.75) gives the same whole start again.
  if (s <= 1)
    return minY;
  double start = std::trunc(((double(minY) - originY) / s - 1) * s + originY);
  while (start < minY)
    start = std::trunc(start + s);
  return int32_t(start);
}

void cPolygonWrapper::AddFillLines()
{
  int32_t minX, minY, maxX, maxY;
  if (!contours || !contours->GetBounds(minX, minY, maxX, maxY, true))
    return;
  // Truncation keeps the lines at most halfWidth apart (2 for 2.5), so the bands around neighbours
  // overlap. The least step of 1 keeps the loop moving when halfWidth is 0.75.
  const int64_t step = std::max<int64_t>(1, int64_t(halfWidth));
  for (int64_t y = FirstScanLine(minY); y < maxY; y += step) {
    const int32_t n = calculator->GetCrossingsX(int32_t(y));
    // The inside lies between the crossings of a pair, so a hole leaves a gap: crossings 0, 10,
    // 20, 30 give lines from 0 to 10 and from 20 to 30.
    for (int32_t k = 0; k + 1 < n; k += 2) {
      const int32_t x1 = calculator->GetCrossing(k), x2 = calculator->GetCrossing(k + 1);
      if (x2 > x1)
        AddSegmentPath(x1, y, x2, y);
    }
  }
}

void cPolygonWrapper::PrepareOffset(ClipperLib::ClipperOffset& offsetter) const
{
  // Replaces the 0.25 given to the offsetter's constructor; the miter limit given there plays no
  // part with round joins.
  offsetter.ArcTolerance = arcTolerance;
  offsetter.AddPaths(sourcePaths, ClipperLib::jtRound, ClipperLib::etClosedLine);
}

void cPolygonWrapper::Offset()
{
  resultPaths.clear();
  ClipperLib::ClipperOffset offsetter(2.0, 0.25);
  PrepareOffset(offsetter);
  offsetter.Execute(resultPaths, halfWidth);
  ClipperLib::SimplifyPolygons(resultPaths, ClipperLib::pftEvenOdd);
}

void cPolygonWrapper::OffsetToTree()
{
  resultTree.Clear();
  ClipperLib::ClipperOffset offsetter(2.0, 0.25);
  PrepareOffset(offsetter);
  offsetter.Execute(resultTree, halfWidth);
}

void cPolygonWrapper::Generate()
{
  AddFillLines();
  Offset();
}

void cPolygonWrapper::GenerateTree()
{
  AddFillLines();
  OffsetToTree();
}

ClipperLib::Paths FillRings(const cContour* list)
{
  ClipperLib::Paths rings;
  for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
    ClipperLib::Path ring;
    ring.reserve(size_t(std::max(c->GetCount(), 0)));
    for (int32_t i = 0; i < c->GetCount(); ++i) {
      const tPoint p = c->GetPoint(i);
      ring.emplace_back(p.x, p.y);
    }
    // Clipper closes polygon rings itself, so the repeated end point goes: a, b, c, a becomes a,
    // b, c. The size test keeps a ring of one point from becoming empty.
    if (ring.size() > 1 && ring.front() == ring.back())
      ring.pop_back();
    if (!ring.empty())
      rings.push_back(std::move(ring));
  }
  return rings;
}

ClipperLib::Paths PenCoveredArea(const cContour* list, double penWidth, double arcTolerance)
{
  return PenCoveredAreaOfRings(FillRings(list), penWidth, arcTolerance);
}

// Takes the rings by value because they are simplified in place. Growing by half the pen widens
// outer rings and narrows holes, as a pen running along the edges would.
ClipperLib::Paths PenCoveredAreaOfRings(ClipperLib::Paths rings, double penWidth, double arcTolerance)
{
  ClipperLib::Paths result;
  if (rings.empty())
    return result;
  // The inside as the fill lines find it, between pairs of crossings, whichever way the
  // rings run.
  ClipperLib::SimplifyPolygons(rings, ClipperLib::pftEvenOdd);
  ClipperLib::ClipperOffset offsetter(2.0, 0.25);
  offsetter.ArcTolerance = arcTolerance;
  offsetter.AddPaths(rings, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  offsetter.Execute(result, penWidth > 1 ? penWidth / 2 : 1);
  return result;
}

namespace arc_recovery {

double SquaredLength(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b)
{
  const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
  return dx * dx + dy * dy;
}

double AngleAt(const ClipperLib::IntPoint& apex, const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b)
{
  const double ax = double(a.X - apex.X), ay = double(a.Y - apex.Y);
  const double bx = double(b.X - apex.X), by = double(b.Y - apex.Y);
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

// PathToArcPolyline passes squared lengths, so the limits are tighter on the lengths themselves:
// after 100, a segment of 110 is similar (12100 against 10000), one of 115 is not (13225 exceeds
// 12500).
struct SegmentLengthFilter {
  double reference;
  bool similar = false;

  // A length within 0.8 ... 1.25 of the reference is similar; another one becomes the
  // reference and passes once after a similar one.
  bool IsSimilarSegmentLength(double length)
  {
    if (0.8 * reference <= length && length <= 1.25 * reference) {
      similar = true;
      return true;
    }
    reference = length;
    if (similar) {
      similar = false;
      return true;
    }
    return false;
  }
};

} // namespace arc_recovery

// Appends to both lists in step. A bulge belongs to the segment from its own point to the next, so
// an arc's end point carries 0 and the way to the next arc is straight.
void FitArcs(std::vector<ClipperLib::IntPoint>& points, std::vector<double>& bulges,
             const std::vector<ClipperLib::IntPoint>& run, const ArcCircle& circle)
{
  size_t begin = 0;
  const size_t n = run.size();
  const ClipperLib::IntPoint centre(circle.x, circle.y);
  while (begin < n) {
    if (n - begin < 3 || circle.diameter < 32000) {
      for (size_t i = begin; i < n; ++i) {
        points.push_back(run[i]);
        bulges.push_back(0);
      }
      return;
    }
    // Angles about the centre: the bulge is a quarter of the arc's included angle, which
    // an angle seen from a point on the rim would only give by half.
    const ClipperLib::IntPoint& p0 = run[begin];
    double angle = arc_recovery::AngleAt(centre, p0, run[begin + 2]);
    const int sign = angle > 0 ? 1 : angle < 0 ? -1 : 0;
    size_t last = begin + 2;
    // The angle wraps to the other sign past half a turn, so no arc exceeds that. With points at
    // 0, 50, 100, 150 and 200 degrees, the last reads as -160 and ends the arc at 150, whose bulge
    // is tan(37.5 degrees), about 0.77.
    while (last + 1 < n) {
      const double next = arc_recovery::AngleAt(centre, p0, run[last + 1]);
      const int nextSign = next > 0 ? 1 : next < 0 ? -1 : 0;
      if (nextSign != sign)
        break;
      angle = next;
      ++last;
    }
    points.push_back(p0);
    bulges.push_back(std::tan(angle / 4));
    points.push_back(run[last]);
    bulges.push_back(0);
    begin = last + 1;
  }
}

cArcCircleIndex::cArcCircleIndex(const std::vector<ArcCircle>& list) : circles(list)
{
  if (circles.empty())
    return;
  std::vector<int64_t> reaches;
  reaches.reserve(circles.size());
  for (const ArcCircle& circle : circles)
    reaches.push_back(Reach(circle));
  std::nth_element(reaches.begin(), reaches.begin() + ptrdiff_t(reaches.size() / 2), reaches.end());
  grids.resize(1);
  // The median reach sets the finest cell, so that a few huge circles don't coarsen the grid for
  // the rest.
  grids[0].cell = std::max<int64_t>(2 * reaches[reaches.size() / 2], 16384);
  for (size_t c = 0; c < circles.size(); ++c) {
    const int64_t reach = Reach(circles[c]);
    size_t level = 0;
    // Each level's cells are eight times as wide as the last, so a circle's box spans at most 17
    // cells a side. With cells of 20000, a reach of 200000 exceeds 160000 and goes to the next
    // level.
    while (reach > 8 * grids[level].cell) {
      if (++level == grids.size()) {
        grids.emplace_back();
        grids[level].cell = 8 * grids[level - 1].cell;
      }
    }
    cGrid& grid = grids[level];
    const int64_t left = Cell(circles[c].x - reach, grid.cell), right = Cell(circles[c].x + reach, grid.cell);
    const int64_t bottom = Cell(circles[c].y - reach, grid.cell), top = Cell(circles[c].y + reach, grid.cell);
    for (int64_t i = left; i <= right; ++i)
      for (int64_t j = bottom; j <= top; ++j)
        grid.cells[Key(i, j)].push_back(uint32_t(c));
  }
}

cArcCircleIndex::~cArcCircleIndex() = default;

int cArcCircleIndex::Find(const ClipperLib::IntPoint& point) const
{
  // The first circle of each grid that takes the point; the earliest of them in the
  // list is the first of the whole list.
  int found = -1;
  for (const cGrid& grid : grids) {
    // One cell per grid is enough, because a circle is entered in every cell its box touches.
    const auto entry = grid.cells.find(Key(Cell(point.X, grid.cell), Cell(point.Y, grid.cell)));
    if (entry == grid.cells.end())
      continue;
    for (const uint32_t c : entry->second) {
      if (found >= 0 && int(c) > found)
        break;
      if (Takes(circles[c], point)) {
        found = int(c);
        break;
      }
    }
  }
  return found;
}

int cArcCircleIndex::FindPlain(const ClipperLib::IntPoint& point) const
{
  for (size_t c = 0; c < circles.size(); ++c)
    if (Takes(circles[c], point))
      return int(c);
  return -1;
}

bool cArcCircleIndex::Takes(const ArcCircle& circle, const ClipperLib::IntPoint& point)
{
  const double distance = std::hypot(double(point.X - circle.x), double(point.Y - circle.y));
  // A diameter of 40000 takes points whose distance from the centre is between about 12000 and
  // 28000.
  return std::abs(RoundToInt(circle.diameter / 2.0 - distance)) < 8000;
}

int64_t cArcCircleIndex::Reach(const ArcCircle& circle)
{
  // Must not fall below the farthest distance Takes accepts, or Find would miss circles that
  // FindPlain finds. The 2 beyond the tolerance covers the halving and the rounding.
  return std::abs(int64_t(circle.diameter)) / 2 + 8002;
}

int64_t cArcCircleIndex::Cell(int64_t coordinate, int64_t cell)
{
  // Rounds down for negative coordinates too: with cells of 16384, -1 and -16384 fall in cell -1
  // and -16385 in cell -2.
  return coordinate >= 0 ? coordinate / cell : -((-coordinate + cell - 1) / cell);
}

uint64_t cArcCircleIndex::Key(int64_t i, int64_t j)
{
  // Without the mask a negative j would spread its sign bits over i's half. Cells sharing a key
  // would only cost extra tests, since Takes decides.
  return (uint64_t(i) << 32) ^ (uint64_t(j) & 0xFFFFFFFFu);
}

void PathToArcPolyline(std::vector<ClipperLib::IntPoint>& points, std::vector<double>& bulges,
                       const ClipperLib::Path& path, const std::vector<ArcCircle>& circles)
{
  // Builds an index for this one call; with many paths over the same circles, build it once and
  // use the other overload.
  PathToArcPolyline(points, bulges, path, cArcCircleIndex(circles));
}

void PathToArcPolyline(std::vector<ClipperLib::IntPoint>& points, std::vector<double>& bulges,
                       const ClipperLib::Path& path, const cArcCircleIndex& index)
{
  const std::vector<ArcCircle>& circles = index.GetCircles();
  // The path must not be the output vector itself, which is emptied here before the path is read.
  points.clear();
  bulges.clear();
  const size_t n = path.size();
  if (n == 0)
    return;
  std::vector<int> circleOf(n, -1);
  for (size_t i = 0; i < n; ++i)
    circleOf[i] = index.Find(path[i]);
  arc_recovery::SegmentLengthFilter filter{n > 1 ? arc_recovery::SquaredLength(path[0], path[1]) : 0};
  std::vector<ClipperLib::IntPoint> run;
  int runCircle = -1;
  // Runs of one or two points stay straight. An empty run adds nothing, so runCircle is never used
  // as an index while it is -1.
  auto emitRun = [&]() {
    if (run.size() >= 3)
      FitArcs(points, bulges, run, circles[size_t(runCircle)]);
    else
      for (const auto& p : run) {
        points.push_back(p);
        bulges.push_back(0);
      }
    run.clear();
    runCircle = -1;
  };
  for (size_t i = 0; i < n; ++i) {
    const int circle = circleOf[i];
    // The circle is compared first because asking the filter changes its state. A point on the
    // same circle that the filter turns down ends the run and begins a new one.
    if (runCircle >= 0 && circle == runCircle &&
        filter.IsSimilarSegmentLength(arc_recovery::SquaredLength(path[i], path[(i + 1) % n]))) {
      run.push_back(path[i]);
      continue;
    }
    emitRun();
    if (circle >= 0) {
      run.push_back(path[i]);
      runCircle = circle;
    } else {
      points.push_back(path[i]);
      bulges.push_back(0);
    }
  }
  if (!run.empty())
    emitRun();
}
