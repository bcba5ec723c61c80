// The board outline and its cut-outs for the exchange document: the detected contours
// as circles or as polygons with their arcs restored, and the raw outline objects of
// the board and of every placed package for boards whose outline is not detected. The
// round things met on the way (arcs, holes, circles) are the candidates that tell
// circles and arcs in the contours.
#include "cam_ui/processor/bxml.h"

#include "model/o_board.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_hole.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_spline.h"
#include "model/o_wire.h"

#include <cmath>
#include <map>

namespace BxmlOutline {

// Gathers raw outline objects and round candidates first, and only then interprets the detected
// contours. CollectOutline takes the board's own objects, then lists each library package in
// package coordinates, and then moves those lists through every element that uses them. This order
// matters: elements look up finished package lists, and Classify needs the candidates of the board
// and all elements together. Classify tries MatchCircle before it falls back to a polygon with
// arcs. Without a board shape the raw objects are still handed over.
constexpr int DimensionLayer = 20;
constexpr int MillingLayer = 46;

// The raw outline objects of one package, in package coordinates.
struct tPackageOutline {
  // Each candidate holds a centre and a full diameter, not a radius.
  std::vector<ArcCircle> candidates;
  std::vector<tBxmlOutlineSpline> splines;
  std::vector<tBxmlOutlineWire> wires;
  std::vector<tBxmlOutlineCircle> circles;
  std::vector<tBxmlOutlineHole> holes;
};

// What an object adds: a spline on any layer; a wire on the Dimension layer, with
// the circle of its arc; a hole; a circle on the Dimension or Milling layer.
void CollectObject(const oAny& object, tPackageOutline& into)
{
  if (const oSpline* spline = object.ToSpline()) {
    tBxmlOutlineSpline record;
    for (int i = 0; i < 4; ++i)
      record.points[size_t(i)] = spline->GetControlPoint(i);
    into.splines.push_back(record);
    return;
  }
  if (const oWire* wire = object.ToWire()) {
    if (wire->GetLayer() != DimensionLayer)
      return;
    int32_t cx, cy;
    bool counterClockwise;
    // If no centre can be computed, the wire is still recorded below and merely adds no candidate.
    if (wire->IsArc() && ComputeArcCenter(wire->x1, wire->y1, wire->x2, wire->y2, wire->GetCurve(), cx, cy,
                                          counterClockwise)) {
      const double distance = std::hypot(double(wire->x1) - cx, double(wire->y1) - cy);
      // The distance is cut to a whole number before doubling, so 1000.7 gives a diameter of 2000,
      // not 2001.
      into.candidates.push_back({cx, cy, int32_t(2 * int64_t(distance))});
    }
    into.wires.push_back({wire->x1, wire->y1, wire->x2, wire->y2, wire->GetCurve()});
    return;
  }
  if (const oHole* hole = object.ToHole()) {
    int32_t x, y;
    hole->GetCenter(x, y);
    // A hole counts twice: as a candidate for recognising contours and as a raw outline object.
    into.candidates.push_back({x, y, hole->GetDrill()});
    into.holes.push_back({x, y, hole->GetDrill()});
    return;
  }
  if (const oCircle* circle = object.ToCircle()) {
    if (circle->GetLayer() != DimensionLayer && circle->GetLayer() != MillingLayer)
      return;
    const int32_t diameter = 2 * circle->GetRadius();
    into.candidates.push_back({circle->GetX(), circle->GetY(), diameter});
    into.circles.push_back({circle->GetX(), circle->GetY(), diameter});
  }
}

tPoint Moved(const cTransformation& transformation, tPoint p)
{
  return transformation.TransformPoint(p);
}

// Turns one detected contour into a circle or a polygon of the given group. Other contours of two
// points or fewer enclose no area and are dropped.
void Classify(cBxmlBoard& board, const cContour& contour, const std::vector<ArcCircle>& candidates,
              const QString& group)
{
  const int32_t count = contour.GetCount();
  // Two points with a second y of 0 encode a circle: the first is the centre, the second's x the
  // diameter. Points (5000, 7000) and (3000, 0) give a circle of diameter 3000 about (5000, 7000).
  if (count == 2 && contour.GetPoint(1).y == 0) {
    board.AddCircle({contour.GetPoint(0).x, contour.GetPoint(0).y, group, contour.GetPoint(1).x});
    return;
  }
  if (count <= 2)
    return;
  ArcCircle match{};
  // The whole circle is tried first, since the path below would record it as a polygon made of
  // arcs.
  if (MatchCircle(contour, candidates, match)) {
    board.AddCircle({int32_t(match.x), int32_t(match.y), group, match.diameter});
    return;
  }
  ClipperLib::Path path;
  path.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i)
    path.emplace_back(contour.GetPoint(i).x, contour.GetPoint(i).y);
  tBxmlPolygon polygon;
  polygon.groupName = group;
  PathToArcPolyline(polygon.vertices, polygon.bulges, path, candidates);
  board.AddPolygon(polygon);
}

} // namespace BxmlOutline

// Looks for a candidate whose circle the whole contour follows, with short, nearly even sides and
// every tested corner at the radius. The first candidate that fits wins, so their order matters;
// match is left untouched when none does.
bool MatchCircle(const cContour& contour, const std::vector<ArcCircle>& candidates, ArcCircle& match)
{
  const int32_t n = contour.GetCount();
  if (n < 8)
    return false;
  // Lengths stay squared to save the roots, so the limits below apply to squares. The differences
  // are taken in double, where large coordinates cannot overflow.
  const auto squared = [&](int32_t a, int32_t b) {
    const double dx = double(contour.GetPoint(b).x) - contour.GetPoint(a).x;
    const double dy = double(contour.GetPoint(b).y) - contour.GetPoint(a).y;
    return dx * dx + dy * dy;
  };
  for (const ArcCircle& candidate : candidates) {
    const double r = candidate.diameter / 2.0;
    double h = squared(0, 1);
    bool fits = true;
    for (int32_t j = 0; j < n && fits; ++j) {
      // The last corner wraps to the first, so the closing side is tested too: a half circle
      // closed by its diameter fails there.
      const int32_t next = j + 1 < n ? j + 1 : 0;
      // Repeated points, such as a closing copy of the first, have no side to measure and would
      // fail the comparison with the side before.
      if (contour.GetPoint(next) == contour.GetPoint(j))
        continue;
      const double e = squared(j, next);
      // A side may be at most about 0.447 of the radius, which a regular polygon meets from 14
      // corners on. Neighbouring squared lengths may differ by a factor of 1.25: after a side of
      // 1000, lengths from about 895 to 1118 pass.
      if (e > 0.2 * r * r || 0.8 * h > e || 0.8 * e > h)
        fits = false;
      // Each side is compared with the one before it, not with the first, so lengths may drift
      // slowly around the contour.
      h = e;
      const double distance =
          std::hypot(double(contour.GetPoint(j).x) - candidate.x, double(contour.GetPoint(j).y) - candidate.y);
      // The corner may stray by a thousandth of the radius: 1000 units at a radius of 1000000.
      if (std::fabs(distance - r) > 0.001 * r)
        fits = false;
    }
    if (fits) {
      match = candidate;
      return true;
    }
  }
  return false;
}

void cBxml::CollectOutline()
{
  using namespace BxmlOutline;
  oBoard* pcb = drawing ? drawing->GetBoard() : nullptr;
  if (!pcb)
    return;

  tPackageOutline own;
  ForEachObject(pcb->GetChildren(), [&](oAny* object) { CollectObject(*object, own); });
  std::vector<ArcCircle> candidates = own.candidates;
  for (const tBxmlOutlineSpline& spline : own.splines)
    board->AddOutlineSpline(spline);
  for (const tBxmlOutlineWire& wire : own.wires)
    board->AddOutlineWire(wire);
  for (const tBxmlOutlineHole& hole : own.holes)
    board->AddOutlineHole(hole);
  for (const tBxmlOutlineCircle& circle : own.circles)
    board->AddOutlineCircle(circle);

  // Each package once; its elements move copies of what it holds.
  std::map<QString, tPackageOutline> packages;
  ForEachObject(pcb->GetLibraries(), [&](oAny* object) {
    const oLibrary* library = object->ToLibrary();
    if (!library)
      return;
    for (const oPackage* package : library->GetPackages()) {
      // The elements build the same text, library name, bar, package name, to find their list, so
      // both places must change together.
      tPackageOutline& lists = packages[library->GetName() + QLatin1Char('|') + package->GetName()];
      ForEachObject(package->GetChildren(), [&](oAny* child) { CollectObject(*child, lists); });
    }
  });

  ForEachObject(pcb->GetElements(), [&](oAny* object) {
    const oElement* element = object->ToElement();
    if (!element)
      return;
    const oLibrary* library = element->GetLibrary();
    const oPackage* package = element->GetPackage();
    const QString key = (library ? library->GetName() : QString()) + QLatin1Char('|') +
                        (package ? package->GetName() : QString());
    const auto found = packages.find(key);
    // An element whose package is not in the board's libraries adds nothing to the outline.
    if (found == packages.end())
      return;
    const tPackageOutline& lists = found->second;
    cTransformation transformation;
    element->GetTransformation(transformation);
    transformation.UpdateSinCos();
    const bool mirrored = element->GetRotation().IsMirrored();
    for (const ArcCircle& candidate : lists.candidates) {
      const tPoint centre = Moved(transformation, tPoint(int32_t(candidate.x), int32_t(candidate.y)));
      // Only the centre moves; the diameter is carried over as it is.
      candidates.push_back({centre.x, centre.y, candidate.diameter});
    }
    // The spline is taken by value because its points are overwritten; the shared list stays in
    // package coordinates for the next element.
    for (tBxmlOutlineSpline spline : lists.splines) {
      for (tPoint& point : spline.points)
        point = Moved(transformation, point);
      board->AddOutlineSpline(spline);
    }
    for (const tBxmlOutlineWire& wire : lists.wires) {
      const tPoint a = Moved(transformation, tPoint(wire.x1, wire.y1));
      const tPoint b = Moved(transformation, tPoint(wire.x2, wire.y2));
      // Mirroring reverses the sense in which an arc turns, so a curve of 90 becomes -90; rotation
      // and shift leave it alone.
      board->AddOutlineWire({a.x, a.y, b.x, b.y, mirrored ? -wire.curve : wire.curve});
    }
    for (const tBxmlOutlineCircle& circle : lists.circles) {
      const tPoint centre = Moved(transformation, tPoint(circle.x, circle.y));
      board->AddOutlineCircle({centre.x, centre.y, circle.diameter});
    }
    for (const tBxmlOutlineHole& hole : lists.holes) {
      const tPoint centre = Moved(transformation, tPoint(hole.x, hole.y));
      board->AddOutlineHole({centre.x, centre.y, hole.drill});
    }
  });

  const std::shared_ptr<oBoardShape> shape = pcb->GetBoardShape();
  if (!shape)
    return;
  board->SetSplineTable(shape->GetSplineTable());
  const oBoardShape::tContour outline = shape->GetOutline();
  // The flag is set before the return, so a board without a detected outline is recorded as such
  // and keeps only its raw objects.
  board->SetOutlineDetected(outline != nullptr);
  if (!outline)
    return;
  Classify(*board, *outline, candidates, QStringLiteral("outline"));
  // Cut-outs are classified only when an outline exists, against the same candidates; null entries
  // are passed over.
  for (const oBoardShape::tContour& cutout : shape->GetInnerContours())
    if (cutout)
      Classify(*board, *cutout, candidates, QStringLiteral("holes"));
}
