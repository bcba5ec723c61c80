/*
 * Flattens cubic Bezier curves into straight pieces and passes contour lists through Clipper and
 * Boost.Geometry to get unions, differences and offsets. A spline becomes points, the points
 * become temporary wires with a pen width, the wires become contours, and the union of these
 * contours gives the outline. Orientation matters on the way: contours are turned in one direction
 * before a non-zero union so that they add up instead of cancelling. Contour blocks are sized
 * before they are filled, so a change in what is written must also change the record count
 * computed for it.
 */
#include "geometry/spline.h"

#include "cstools.h"
#include "geometry/shapes.h"
#include "model/o_wire.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/union.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace spline_outline {

constexpr int32_t TwoMil = 16256;
constexpr int32_t FourMil = 32512;
constexpr int32_t OneMil = 8128;
constexpr int MaxSplinePieces = 128;

// A closed contour from points (closing point added), in a block of its own.
tContourList ContourFromPoints(const std::vector<tPoint>& points)
{
  // The block does not grow while points are added, so the room has to cover the closing point
  // that Close adds as well as the points themselves.
  tContourList block(NewContour(int32_t(points.size()) + 2, 0));
  if (!block)
    return block;
  for (const tPoint& p : points)
    block->AddPoint(p);
  block->Close(-1);
  return block;
}

size_t RecordsOf(const cContour* list)
{
  return GetContourListSize(list) / 8;
}

} // namespace spline_outline

using namespace spline_outline;

tPoint BezierPoint(const tPoint controls[4], double t)
{
  // Each level replaces the points by the interpolations between neighbours until one is left.
  // Going upwards in i allows this in place, because x[i + 1] still holds the value of the
  // previous level. With x values 0, 0, 8, 8 and t = 0.5 the levels give 0, 4, 8, then 2, 6, then
  // 4.
  double x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = controls[i].x;
    y[i] = controls[i].y;
  }
  for (int level = 3; level > 0; --level)
    for (int i = 0; i < level; ++i) {
      x[i] += (x[i + 1] - x[i]) * t;
      y[i] += (y[i + 1] - y[i]) * t;
    }
  return tPoint(RoundToInt(x[0]), RoundToInt(y[0]));
}

int GetSplineSegmentCount(const tPoint controls[4], int32_t width)
{
  // The length of the curve's first 64th stands for the length of a piece. If it lies between the
  // fine and the coarse limit, the curve gets 64 pieces.
  const tPoint first = BezierPoint(controls, 1.0 / 64);
  const double step = std::hypot(double(first.x) - controls[0].x, double(first.y) - controls[0].y);
  const double fine = std::min(TwoMil, width);
  // Wide pens tolerate longer pieces. For a width of 8128 the limit is 32512, so a first step of
  // 48768 gives 64 * 1.5 = 96 pieces.
  const double coarse = std::max<double>(FourMil, 2.0 * width);
  double count = 64;
  if (fine > step)
    // A first step of zero would need infinitely many pieces: the cap stands for it.
    count = step > 0 ? 64 * fine / step : MaxSplinePieces;
  else if (step > coarse)
    count = 64 * step / coarse;
  // Both branches above only raise the count, so the result lies between 64 and 128.
  return std::min(RoundToInt(count), MaxSplinePieces);
}

void GetSplinePoints(const tPoint controls[4], int count, const cTransformation* transformation,
                     std::vector<tPoint>& points)
{
  points.clear();
  if (count < 1)
    return;
  points.reserve(size_t(count) + 1);
  // The end points are copied, not computed, so the flattened curve meets its neighbours exactly,
  // without rounding.
  points.push_back(controls[0]);
  for (int i = 1; i < count; ++i)
    points.push_back(BezierPoint(controls, double(i) / count));
  points.push_back(controls[3]);
  // The transformation comes last, on the rounded points, so the flattening itself does not depend
  // on how the spline is placed.
  if (transformation)
    for (tPoint& p : points)
      p = transformation->TransformPoint(p);
}

namespace spline_outline {

// Straight temporary wires between consecutive differing points.
void SplineWiresAlong(const std::vector<tPoint>& path, int32_t width, int layer, std::vector<oWire*>& wires)
{
  for (size_t i = 1; i < path.size(); ++i) {
    // Short curves can round to the same point several times in a row. Such pairs would make wires
    // without length, so fewer wires than pieces may come out, and none if all points coincide.
    if (path[i] == path[i - 1])
      continue;
    auto* wire = new oWire;
    wire->Set(path[i - 1].x, path[i - 1].y, path[i].x, path[i].y, width, layer, 0);
    wires.push_back(wire);
  }
}

} // namespace spline_outline

void MakeSplineWires(const tPoint controls[4], int32_t width, int layer, std::vector<oWire*>& wires)
{
  wires.clear();
  std::vector<tPoint> path;
  // The spline is flattened without a transformation, so the wires lie in the coordinates of the
  // control points.
  GetSplinePoints(controls, GetSplineSegmentCount(controls, width), nullptr, path);
  SplineWiresAlong(path, width, layer, wires);
}

bool GetSplineOutline(const tPoint controls[4], int32_t width, int32_t clearance,
                      std::vector<tPoint>& points, const cTransformation* transformation)
{
  // The pieces are flattened with the drawn width; only the outline uses the wider pen.
  std::vector<tPoint> path;
  GetSplinePoints(controls, GetSplineSegmentCount(controls, width), transformation, path);
  std::vector<oWire*> wires;
  // A thin pen is raised to one mil so that the pieces have an area to unite: width 4000 with
  // clearance 1000 gives 6000 and is drawn with 8128.
  SplineWiresAlong(path, std::max(width + 2 * clearance, OneMil), 1, wires);
  const std::vector<const oAny*> objects(wires.begin(), wires.end());
  // The wires must live until this call returns, since it reads them through the plain pointers in
  // objects. It appends to points, so entries the caller left there stay in front of the outline.
  const bool found = MakeWireOutline(objects, true, points);
  for (oWire* wire : wires)
    delete wire;
  return found && !points.empty();
}

bool MakeWireOutline(const std::vector<const oAny*>& objects, bool largest, std::vector<tPoint>& points,
                     const std::vector<int32_t>* extensions)
{
  // Extensions are matched to objects by index, null objects included, so the two lists must have
  // the same length.
  if (extensions && extensions->size() != objects.size())
    return false;
  std::vector<tContourList> blocks;
  std::vector<const cContour*> lists;
  for (size_t i = 0; i < objects.size(); ++i) {
    const oAny* object = objects[i];
    if (!object)
      continue;
    const int32_t grow = extensions ? (*extensions)[i] : 0;
    // Each object gets a scratch block of its own. The handles in blocks keep these alive until
    // the union at the end has read them through lists.
    tContourList block(NewContour(ArcScratchRecords, 2));
    if (!block)
      return false;
    const oWire* wire = object->ToWire();
    if (wire && wire->IsArc()) {
      double cx, cy, radius, start, end;
      wire->GetArcCenter(cx, cy, &radius);
      // The arc contour is built from a start angle and a sweep, hence end - start below. The
      // growth is handed over separately from half the wire width.
      wire->GetArcAngles(start, end);
      BuildArcContour(block.get(), ArcScratchRecords, cx, cy, radius, wire->width / 2.0, grow, start,
                      end - start, false, wire->cap == 1, tmFine, tmFine);
    } else if (!object->AddToPolygonCalculator(*block, grow, object->GetLayer(), 0)) {
      // An object without a polygon contribution is left out, and the others still form the
      // outline. A failed allocation, in contrast, ends the whole call.
      continue;
    }
    // The plain pointer has to be taken before the move, which leaves the local handle empty. The
    // block itself stays where it is when the vector of handles grows.
    lists.push_back(block.get());
    blocks.push_back(std::move(block));
  }
  return MakeContourOutline(lists, largest, points);
}

bool GetSplineOutlineContour(const tPoint controls[4], int32_t width, int32_t clearance,
                             tContourList& contour, const cTransformation* transformation)
{
  // Cleared first, so that after a false return the caller does not hold an outline from an
  // earlier call.
  contour.reset();
  std::vector<tPoint> points;
  if (!GetSplineOutline(controls, width, clearance, points, transformation))
    return false;
  tContourList block(NewContour(int32_t(points.size()) + 1, 1));
  if (!block)
    return false;
  for (size_t i = 0; i < points.size(); ++i)
    block->SetPoint(int32_t(i), points[i].x, points[i].y);
  // Points are set by index here, so count and terminator are written by hand, and before the
  // orientation test, which needs a complete contour.
  block->count = int32_t(points.size());
  block->Terminate();
  if (block->IsClockwise())
    block->Reverse();
  // The flags are assigned as a whole, replacing whatever the new block held.
  block->flags = cContour::PolygonStart | cContour::EngineOuter;
  contour = std::move(block);
  return true;
}

bool MakeContourOutline(const std::vector<const cContour*>& outlines, bool largest,
                        std::vector<tPoint>& points)
{
  std::vector<tContourList> copies;
  std::vector<const cContour*> lists;
  for (const cContour* list : outlines)
    for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
      std::vector<tPoint> ring;
      c->AppendToVector(ring);
      // The union works on closed copies, so the caller's lists are neither reversed nor changed.
      tContourList copy = ContourFromPoints(ring);
      if (!copy || copy->IsTerminator())
        continue;
      // With all copies turned the same way, a hole adds to the winding of its outer contour
      // instead of cancelling it: inside it the number is 2, not 0, and the non-zero union fills
      // it.
      if (copy->IsClockwise())
        copy->Reverse();
      lists.push_back(copy.get());
      copies.push_back(std::move(copy));
    }
  tContourList united = UniteContours(lists);
  std::vector<const cContour*> rings;
  for (const cContour* c = united.get(); c && !c->IsTerminator(); c = c->Next())
    rings.push_back(c);
  // Holes in the union have a negative area, so sizes are compared without the sign. Contours of
  // equal size keep the order in which the union gave them.
  std::stable_sort(rings.begin(), rings.end(), [](const cContour* a, const cContour* b) {
    return std::fabs(ContourListArea(a, false)) > std::fabs(ContourListArea(b, false));
  });
  // Wires forming a closed loop unite to an outer boundary and a hole, and index 1 picks that
  // hole. If the union falls into separate pieces, the second largest contour may instead be the
  // outside of another piece.
  const size_t pick = largest ? 0 : 1;
  if (rings.size() <= pick)
    return false;
  std::vector<tPoint> ring;
  rings[pick]->AppendToVector(ring);
  tContourList chosen = ContourFromPoints(ring);
  if (!chosen || chosen->IsTerminator())
    return false;
  if (chosen->IsClockwise())
    chosen->Reverse();
  // points may already hold entries, so the ring is closed against the first point appended here
  // and not against points[0].
  const size_t before = points.size();
  chosen->AppendToVector(points);
  if (points.size() > before && points.back() != points[before])
    points.push_back(points[before]);
  return true;
}

namespace SplineClip {

void AddListPaths(ClipperLib::Clipper& clipper, const std::vector<const cContour*>& lists,
                  ClipperLib::PolyType type)
{
  for (const cContour* list : lists)
    for (const cContour* c = list; c && !c->IsTerminator(); c = c->Next()) {
      // Compact shapes hold a centre and radius or a line's data in place of corner points, so
      // reading them as a path would give nonsense. They are looked for only at the head of a
      // list.
      if (c == list && (c->IsCircleShape() || c->IsLineShape()))
        continue;
      ClipperLib::Path path;
      for (int32_t i = 0; i < c->GetCount(); ++i) {
        const tPoint p = c->GetPoint(i);
        path.emplace_back(p.x, p.y);
      }
      // Clipper closes paths by itself, so the repeated first point is dropped. What then has
      // fewer than three points has no area and is not added.
      if (path.size() > 1 && path.front() == path.back())
        path.pop_back();
      if (path.size() >= 3)
        clipper.AddPath(path, type, true);
    }
}

// Clipper gives outer paths a positive area (counter-clockwise with y up); the lists
// want them clockwise, so every path is written backwards.
cContour* WritePath(cContour* c, const ClipperLib::Path& path, int32_t flags)
{
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    c->AddPoint(int32_t(it->X), int32_t(it->Y));
  // An unchanged position means that no contour was finished here. Then no flags are written, and
  // the next path starts at the same place.
  cContour* next = c->Close(-1);
  if (next != c)
    c->Records()[1] = flags;
  return next;
}

} // namespace SplineClip

tContourList UniteContours(const std::vector<const cContour*>& lists)
{
  ClipperLib::Clipper clipper;
  SplineClip::AddListPaths(clipper, lists, ClipperLib::ptSubject);
  ClipperLib::Paths solution;
  clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  // One record ends the list, and each path takes two more than its points: a single square needs
  // 1 + 4 + 2 = 7.
  size_t records = 1;
  for (const auto& path : solution)
    records += path.size() + 2;
  tContourList result(NewContour(int32_t(records), 0));
  if (!result)
    return result;
  cContour* c = result.get();
  // Paths are written in Clipper's own direction, so outer contours and holes keep opposite
  // orientations. Unlike SubtractContours, nothing marks which hole belongs to which outer
  // contour.
  for (const auto& path : solution) {
    for (const auto& p : path)
      c->AddPoint(int32_t(p.X), int32_t(p.Y));
    c = c->Close(-1);
  }
  return result;
}


tContourList SubtractContours(const std::vector<const cContour*>& areas,
                              const std::vector<const cContour*>& cuts)
{
  ClipperLib::Clipper clipper;
  SplineClip::AddListPaths(clipper, areas, ClipperLib::ptSubject);
  SplineClip::AddListPaths(clipper, cuts, ClipperLib::ptClip);
  // A flat list of paths would not tell whose hole a path is. The tree keeps each hole as a child
  // of its outer contour.
  ClipperLib::PolyTree tree;
  clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  size_t records = 1;
  for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
    records += node->Contour.size() + 3;
  tContourList result(NewContour(int32_t(records), 0));
  if (!result)
    return result;
  cContour* c = result.get();
  // Outer contours and islands inside holes begin polygons; each is followed by its holes.
  for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
    // Holes are written together with their parent below. Islands inside a hole are no holes
    // themselves, so the walk over all nodes reaches them as polygons of their own.
    if (node->IsHole() || node->Contour.empty())
      continue;
    c = SplineClip::WritePath(c, node->Contour, cContour::PolygonStart);
    for (ClipperLib::PolyNode* hole : node->Childs)
      if (!hole->Contour.empty())
        c = SplineClip::WritePath(c, hole->Contour, 0);
  }
  return result;
}

tContourList CutCross(const cContour* area, int32_t x, int32_t y, int32_t width, int32_t length,
                      cRotation rotation)
{
  tContourList bars(NewContour(64));
  if (!bars)
    return nullptr;
  const cTransformation turn(rotation, 0, 0);
  // Both bars go into one list, the second starting where the first ends. They overlap at the
  // centre, where the non-zero rule still counts the area as cut.
  cContour* next = bars->SetTransformedShape(x, y, length, width, 0, 0, turn, 3);
  next->SetTransformedShape(x, y, width, length, 0, 0, turn, 3);
  return SubtractContours({area}, {bars.get()});
}

// Takes only the first contour of the list; a null or empty one leaves the path empty. The contour
// must consist of real points, as compact shapes are not filtered out here.
void ContourToPath(const cContour* contour, ClipperLib::Path& path)
{
  path.clear();
  if (!contour || contour->IsTerminator())
    return;
  for (int32_t i = 0; i < contour->GetCount(); ++i) {
    const tPoint p = contour->GetPoint(i);
    path.emplace_back(p.x, p.y);
  }
  if (path.size() > 1 && path.front() == path.back())
    path.pop_back();
  if (!ClipperLib::Orientation(path))
    ClipperLib::ReversePath(path);
}

tContourList OffsetContour(const cContour* contour, int32_t distance)
{
  ClipperLib::Path path;
  ContourToPath(contour, path);
  // The second value is the arc tolerance: rounded corners may deviate from the true arc by 320
  // units, which is 0.001 mm. The first is the miter limit, which round joins do not use.
  ClipperLib::ClipperOffset offsetter(2.0, 320.0);
  // As a closed line the contour is widened to both sides, which normally gives an outer and an
  // inner path.
  offsetter.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedLine);
  ClipperLib::Paths solution;
  offsetter.Execute(solution, distance);
  ClipperLib::SimplifyPolygons(solution, ClipperLib::pftEvenOdd);
  // The path with the most points is taken, the first one on a tie. Around a square the outer path
  // has arc points at its four corners, while the inner one has just four points.
  const ClipperLib::Path* best = nullptr;
  for (const auto& candidate : solution)
    if (!best || candidate.size() > best->size())
      best = &candidate;
  // If the offset yields nothing, the caller gets a copy of the input, so it owns the result in
  // either case.
  if (!best || best->empty())
    return tContourList(CopyContourList(contour));
  tContourList result(NewContour(int32_t(best->size()) + 2, 0));
  if (!result)
    return result;
  for (const auto& p : *best)
    result->AddPoint(int32_t(p.X), int32_t(p.Y));
  result->Close(-1);
  return result;
}

// Boost's rescaling policy trips a false maybe-uninitialized warning once inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
tBgMultiPolygon* ContoursToMultiPolygon(const cContour* list, bool expandShapes)
{
  namespace bg = boost::geometry;
  // The caller owns the result, also when a null list leaves it empty.
  auto* result = new tBgMultiPolygon;
  if (!list)
    return result;
  bool first = true;
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next()) {
    // Declared inside the loop because source may point into it until the ring has been read.
    tContourList expanded;
    const cContour* source = c;
    if (expandShapes && c == list && (c->IsLineShape() || c->IsCircleShape())) {
      expanded.reset(NewContour(260, 2));
      if (c->IsLineShape()) {
        const tPoint a = c->GetPoint(0), b = c->GetPoint(1);
        expanded->SetRoundedLine(a.x, a.y, b.x, b.y, c->GetPoint(2).x, tmFine);
      } else {
        const tPoint centre = c->GetPoint(0);
        expanded->SetCircle(centre.x, centre.y, 2 * c->GetPoint(1).x, tmFine);
      }
      source = expanded.get();
    }
    tBgPolygon polygon;
    // Each contour becomes the outer ring of a polygon of its own, also when it was a hole in the
    // list. That is why holes end up filled.
    auto& ring = polygon.outer();
    for (int32_t i = 0; i < source->GetCount(); ++i) {
      const tPoint p = source->GetPoint(i);
      ring.emplace_back(p.x, p.y);
    }
    if (ring.size() >= 3 && ring.front().x() == ring.back().x() && ring.front().y() == ring.back().y())
      ring.pop_back();
    // Boost's polygon type is clockwise by default and gives such rings a positive area, so a
    // negative one is turned round.
    if (bg::area(polygon) < 0)
      std::reverse(ring.begin(), ring.end());
    // The polygon type stores its rings closed; the library's own correction closes
    // the ring again without changing its (now positive) orientation.
    bg::correct(polygon);
    if (first) {
      result->push_back(polygon);
      first = false;
      continue;
    }
    // The union needs an output separate from its inputs, so it is built in a fresh object and
    // then moved over the old result.
    tBgMultiPolygon united;
    bg::union_(*result, polygon, united);
    *result = std::move(united);
  }
  return result;
}
#pragma GCC diagnostic pop
