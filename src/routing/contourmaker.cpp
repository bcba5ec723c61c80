// Obstacle polygons: a board object's copper grown by the swell, by object kind.
#include "routing/contourmaker.h"

#include "checks/designrules.h"
#include "cstools.h"
#include "geometry/contour.h"
#include "geometry/spline.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_hole.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_smd.h"
#include "model/o_spline.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/obstructionpolygon.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/clear.hpp>
#include <boost/geometry/strategies/cartesian/area.hpp>
// Boost's rescaling policy trips a false maybe-uninitialized warning in the union.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry/algorithms/union.hpp>
#pragma GCC diagnostic pop
#include <boost/geometry/geometries/multi_polygon.hpp>

#include <algorithm>
#include <cmath>

namespace ObstacleShapes {

using tMultiPolygon = boost::geometry::model::multi_polygon<tPolygon>;

constexpr double DegreesToRadians = 3.14159265358979323846 / 180;

double RotationRadians(cRotation rotation)
{
  return rotation.GetDegrees() * DegreesToRadians;
}

// Half of the value, rounded up: 7 gives 4 and -7 gives -3, since the division already truncates
// negative values upwards. Boxes built on it are never narrower than the size asked for.
int32_t CeilHalf(int64_t value)
{
  return int32_t(value >= 0 ? (value + 1) / 2 : value / 2);
}

// The full width of a band with the swell on both sides: width 100 and swell 20 give 140. The sum
// is clamped, so a huge swell saturates instead of wrapping round.
int32_t Grown(int64_t width, int64_t swell)
{
  return int32_t(std::clamp<int64_t>(width + 2 * swell, INT32_MIN, INT32_MAX));
}

void SplineRing(const oSpline* spline, int32_t swell, tRing& ring)
{
  std::vector<tPoint> points;
  if (!GetSplineOutline(spline->GetControlPoints(), spline->width, swell, points, nullptr))
    return;
  // The ring holds its first corner once, so a closing point equal to it is dropped.
  if (points.size() > 1 && points.front() == points.back())
    points.pop_back();
  for (const tPoint& point : points)
    ring.push_back(tDoublePoint(point.x, point.y));
  // Rings of the router run clockwise.
  if (boost::geometry::area(ring) < 0)
    std::reverse(ring.begin(), ring.end());
}

void WireRing(const oWire* wire, int32_t swell, tRing& ring)
{
  if (wire->IsArc()) {
    double cx, cy, radius, start, end;
    wire->GetArcCenter(cx, cy, &radius);
    wire->GetArcAngles(start, end);
    ObstrUtils::MakeArcBand(tDoublePoint(cx, cy), radius, double(wire->width) + 2.0 * swell,
                            ObstrUtils::NormalizeAngle(start), ObstrUtils::NormalizeAngle(end), ring);
  } else if (wire->OneEnd() == wire->OtherEnd()) {
    // A wire of no length gives a band no direction to follow, so it becomes an octagon.
    // MakeOctagon takes the swell on its own, while MakeSegmentBand below needs it already added
    // to the width.
    ObstrUtils::MakeOctagon(wire->OneEnd(), wire->width, false, swell, ring);
  } else {
    ObstrUtils::MakeSegmentBand(wire->OneEnd(), wire->OtherEnd(), Grown(wire->width, swell), ring);
  }
  // A failed arc band or a segment that collapsed while snapping.
  if (ring.empty())
    MakeBoundingBoxBand(wire, swell, ring);
}

// A box band turned by the angle about the pivot.
void TurnedBoxBand(tPoint corner1, tPoint corner2, int32_t swell, tDoublePoint pivot, double angle,
                   tRing& ring)
{
  ObstrUtils::MakeBoxBand(corner1, corner2, swell, ring);
  ObstrUtils::RotatePoints(pivot, angle, ring);
}

void RectangleRing(const oRectangle* rectangle, int32_t swell, tRing& ring)
{
  const int64_t x1 = rectangle->GetX1(), y1 = rectangle->GetY1(), x2 = rectangle->GetX2(),
                y2 = rectangle->GetY2();
  // Summed in 64 bits, so far-off corners can't overflow. The middle is a whole number: corners at
  // 0 and 5 give 2.
  const tDoublePoint pivot(double((x1 + x2) / 2), double((y1 + y2) / 2));
  const cRotation rotation = rectangle->GetRotation();
  const double angle = ObstrUtils::NormalizeAngle(rotation.IsMirrored() ? -RotationRadians(rotation)
                                                                        : RotationRadians(rotation));
  TurnedBoxBand(tPoint(int32_t(x1), int32_t(y1)), tPoint(int32_t(x2), int32_t(y2)), swell, pivot, angle,
                ring);
}

void TextRing(const oText* text, int32_t swell, tRing& ring)
{
  int32_t left, bottom, right, top;
  if (!text->GetLayoutBox(left, bottom, right, top))
    return;
  int32_t ox = 0, oy = 0;
  text->GetCenter(ox, oy);
  const cRotation rotation = text->GetRotation();
  // Mirrored text has the x edges of its box reflected about the text's origin first; only then is
  // the box turned, by the negated angle.
  if (rotation.IsMirrored()) {
    left = int32_t(ObstrUtils::MirrorCoordinate(ox, left));
    right = int32_t(ObstrUtils::MirrorCoordinate(ox, right));
  }
  const double angle = ObstrUtils::NormalizeAngle(rotation.IsMirrored() ? -RotationRadians(rotation)
                                                                        : RotationRadians(rotation));
  TurnedBoxBand(tPoint(left, bottom), tPoint(right, top), swell, tDoublePoint(ox, oy), angle, ring);
}

// The square, round and octagonal shapes of pads and vias; false for the others.
bool SharedShapeRing(int shape, int32_t x, int32_t y, int32_t d, int32_t swell, tRing& ring)
{
  // False leaves the ring untouched: PadRing then tries its own long shapes, while ViaRing ends
  // with an empty ring, which counts as no obstacle.
  switch (shape) {
  case 0: {
    const int32_t m = CeilHalf(d);
    ObstrUtils::MakeBoxBand(tPoint(x - m, y - m), tPoint(x + m, y + m), swell, ring);
    return true;
  }
  case 1:
  case 2:
    ObstrUtils::MakeOctagon(tPoint(x, y), d, false, swell, ring);
    return true;
  default:
    return false;
  }
}

void PadRing(const oPad* pad, int layer, int32_t swell, tRing& ring)
{
  if (!pad->IsOnLayer(layer))
    return;
  int32_t x = 0, y = 0;
  pad->GetCenter(x, y);
  const int32_t d = pad->GetDiameter(layer);
  const int shape = pad->GetShape(layer);
  if (!SharedShapeRing(shape, x, y, d, swell, ring)) {
    const int32_t h = Grown(d, swell);
    if (shape == 3) {
      // With d 100 and swell 10 the segment runs from x - 50 to x + 50 in a band 120 wide.
      const int32_t m = CeilHalf(d);
      ObstrUtils::MakeSegmentBand(tPoint(x - m, y), tPoint(x + m, y), h, ring);
    } else if (shape == 4) {
      // This one starts at the centre and reaches d to one side only; the turn about the centre
      // below swings it to its place.
      ObstrUtils::MakeSegmentBand(tPoint(x, y), tPoint(x + d, y), h, ring);
    } else {
      return;
    }
  }
  ObstrUtils::RotatePoints(tDoublePoint(x, y), RotationRadians(pad->GetRotation()), ring);
}

void SmdRing(const oSmd* smd, int layer, int32_t swell, tRing& ring)
{
  if (!smd->IsOnLayer(layer))
    return;
  int32_t x = 0, y = 0;
  smd->GetCenter(x, y);
  const int64_t dx = smd->GetDx(), dy = smd->GetDy();
  // The corner radius: the rectangle shrinks by it and grows again by the swell plus it,
  // which gives the rounded corners as 45-degree cuts.
  const double radius = double(std::min(dx, dy)) * smd->GetRoundness() / 100 / 2;
  // Shrinking by the radius rounded down and growing by it rounded up never loses size: 7.5 takes
  // off 7 and adds 8. A 100 by 60 smd with roundness 50 has radius 15, so its box shrinks to 70 by
  // 30 and then grows by the swell plus 15.
  const int32_t o = int32_t(std::floor(radius)), q = int32_t(std::ceil(radius));
  const int32_t t = CeilHalf(dx), u = CeilHalf(dy);
  TurnedBoxBand(tPoint(x - t + o, y - u + o), tPoint(x + t - o, y + u - o), swell + q, tDoublePoint(x, y),
                RotationRadians(smd->GetRotation()), ring);
}

void ViaRing(const oVia* via, int layer, int32_t swell, tRing& ring)
{
  // The low four bits hold the first layer less one, the bits above them the last layer less one:
  // 0x31 covers layers 2 to 4. On other layers the ring stays empty.
  const cViaSpan span = via->GetSpan();
  if (layer < (span & 0x0F) + 1 || layer > (span >> 4) + 1)
    return;
  int32_t x = 0, y = 0;
  via->GetCenter(x, y);
  SharedShapeRing(via->GetShape(layer), x, y, via->GetDiameter(layer), swell, ring);
}

// The union of segment bands added one by one.
class cBandUnion {
public:
  // The number of polygons the union has now: 1 as long as the bands hang together. A
  // band that collapsed adds nothing. When the union falls apart the result goes on with
  // its first polygon.
  size_t Add(tPoint start, tPoint end, int32_t width)
  {
    ObstrUtils::MakeSegmentBand(start, end, width, m_band);
    // Once a band has been taken, a collapsed one still answers 1, so callers don't take a skipped
    // edge for a break.
    if (m_band.empty())
      return m_started ? 1 : 0;
    if (!m_started) {
      m_result.outer() = m_band;
      m_started = true;
      return 1;
    }
    tPolygon piece;
    piece.outer() = m_band;
    tMultiPolygon united;
    boost::geometry::union_(m_result, piece, united);
    if (!united.empty())
      m_result = std::move(united.front());
    return united.size();
  }
  bool IsStarted() const { return m_started; }
  const tPolygon& Result() const { return m_result; }

private:
  tPolygon m_result;
  tRing m_band;
  bool m_started = false;
};

// Joins bands along the contour edges and keeps the outer boundary of their union. A contour of n
// points gives n - 1 bands: no closing edge is added, unlike in MakeBoardKeepInContour, so there
// is one only if the last point repeats the first.
void PolygonRing(const oPolygon* polygon, int32_t swell, tRing& ring)
{
  const tContourList contours = polygon->GetContour(nullptr);
  if (!contours)
    return;
  const int32_t width = Grown(polygon->width, swell);
  cBandUnion bands;
  for (const cContour* contour = contours.get(); !contour->IsTerminator(); contour = contour->Next())
    for (int32_t i = 0; i + 1 < contour->GetCount(); ++i) {
      const size_t UnionOutputSize = bands.Add(contour->GetPoint(i), contour->GetPoint(i + 1), width);
      KELVO_ASSERT(UnionOutputSize == 1);
    }
  // The holes of the union are dropped: the polygon's interior blocks as well.
  if (bands.IsStarted())
    ring = bands.Result().outer();
}

} // namespace ObstacleShapes

// Hands the object to the builder for its kind; the answer tells whether the ring got any points.
// The layer counts only for pads, smds and vias, so for other kinds the caller must pick objects
// of the right layer. A null object, a kind without a builder and a pad that isn't on the layer
// all give false and an empty ring.
bool MakeObstaclePolygon(const oAny* object, int layer, int32_t swell, tRing& ring)
{
  ring.clear();
  if (!object)
    return false;
  if (const oSpline* spline = object->ToSpline()) {
    ObstacleShapes::SplineRing(spline, swell, ring);
  } else if (const oWire* wire = object->ToWire()) {
    ObstacleShapes::WireRing(wire, swell, ring);
  } else if (const oCircle* circle = object->ToCircle()) {
    // The diameter out to the outer edge of the line: radius 50 and width 10 give 110. The inside
    // of the circle blocks as well.
    ObstrUtils::MakeOctagon(tPoint(circle->GetX(), circle->GetY()),
                            ObstacleShapes::Grown(circle->GetWidth(), circle->GetRadius()), false, swell,
                            ring);
  } else if (const oHole* hole = object->ToHole()) {
    int32_t x = 0, y = 0;
    hole->GetCenter(x, y);
    ObstrUtils::MakeOctagon(tPoint(x, y), hole->GetDrill(), false, swell, ring);
  } else if (const oRectangle* rectangle = object->ToRectangle()) {
    ObstacleShapes::RectangleRing(rectangle, swell, ring);
  } else if (const oText* text = object->ToText()) {
    ObstacleShapes::TextRing(text, swell, ring);
  } else if (object->ToContact()) {
    if (const oPad* pad = object->ToPad())
      ObstacleShapes::PadRing(pad, layer, swell, ring);
    else if (const oSmd* smd = object->ToSmd())
      ObstacleShapes::SmdRing(smd, layer, swell, ring);
  } else if (const oVia* via = object->ToVia()) {
    ObstacleShapes::ViaRing(via, layer, swell, ring);
  } else if (const oPolygon* polygon = object->ToPolygon()) {
    ObstacleShapes::PolygonRing(polygon, swell, ring);
  }
  return !ring.empty();
}

// Takes the extent unturned and lists its corners clockwise from the bottom left. The answer is
// true in every case and no layer is looked at, so it says nothing about whether the object is
// present on one.
bool MakeObstacleExtentBox(const oAny* object, int32_t swell, tRing& ring)
{
  ring.clear();
  const cBox box = object ? object->GetExtent() : cBox();
  const double s = swell;
  ring.push_back(tDoublePoint(box.left - s, box.bottom - s));
  ring.push_back(tDoublePoint(box.left - s, box.top + s));
  ring.push_back(tDoublePoint(box.right + s, box.top + s));
  ring.push_back(tDoublePoint(box.right + s, box.bottom - s));
  return true;
}

bool MakeObstacleRing(const oAny* object, int32_t swell, int layer, bool useExtentBox, tPolygon& polygon)
{
  // Empties the outer and inner rings, so a polygon used for one object after another carries
  // nothing over.
  boost::geometry::clear(polygon);
  return useExtentBox ? MakeObstacleExtentBox(object, swell, polygon.outer())
                      : MakeObstaclePolygon(object, layer, swell, polygon.outer());
}

// Objects without a ring are skipped. After false the list may therefore hold fewer polygons than
// ObjList has objects, and the indexes no longer pair up. Two empty lists answer true.
bool MakeObstaclePolygons(bool orthogonalBend, const std::vector<oAny*>& ObjList,
                          const std::vector<int32_t>& SwellList, int32_t reduction, int layer,
                          std::vector<tPolygon>& polygons)
{
  polygons.clear();
  // Without a swell for every object there is nothing sound to build.
  if (!KELVO_ASSERT(ObjList.size() == SwellList.size()))
    return false;
  polygons.reserve(ObjList.size());
  tPolygon polygon;
  for (size_t i = 0; i < ObjList.size(); ++i) {
    const bool useExtentBox = orthogonalBend && IsAxisAligned(ObjList[i]);
    if (MakeObstacleRing(ObjList[i], SwellList[i] - reduction, layer, useExtentBox, polygon))
      polygons.push_back(polygon);
  }
  return polygons.size() == ObjList.size();
}

// Turns a vector along x by the object's angle, or takes a wire's own direction, and compares its
// smaller part with its larger. A ratio up to 0.1, about 5.7 degrees off an axis, passes: a wire
// from (0, 0) to (1000, 80) does, one to (1000, 150) doesn't. For an arc the line between its ends
// counts. Kinds without a branch answer false.
bool IsAxisAligned(const oAny* object)
{
  if (!object)
    return false;
  tDoublePoint v(1000000, 0);
  double angle = 0;
  if (const oWire* wire = object->ToWire()) {
    v = tDoublePoint(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1);
  } else if (const oRectangle* rectangle = object->ToRectangle()) {
    const cRotation rotation = rectangle->GetRotation();
    angle = rotation.IsMirrored() ? -ObstacleShapes::RotationRadians(rotation)
                                  : ObstacleShapes::RotationRadians(rotation);
  } else if (const oText* text = object->ToText()) {
    const cRotation rotation = text->GetRotation();
    angle = rotation.IsMirrored() ? -ObstrUtils::MirrorAngle(ObstacleShapes::RotationRadians(rotation))
                                  : ObstacleShapes::RotationRadians(rotation);
  } else if (const oPad* pad = object->ToPad()) {
    const int shape = pad->GetNominalShape();
    if (shape != 0 && shape != 3 && shape != 4)
      return true;
    angle = ObstacleShapes::RotationRadians(pad->GetRotation());
  } else if (const oSmd* smd = object->ToSmd()) {
    // A square smd with a roundness of 70 or more passes at any angle, as a round one would.
    if (smd->GetDx() == smd->GetDy() && smd->GetRoundness() > 69)
      return true;
    angle = ObstacleShapes::RotationRadians(smd->GetRotation());
  } else if (object->ToVia()) {
    return true;
  } else {
    return false;
  }
  v = ObstrUtils::RotatePoint(v, tDoublePoint(0, 0), ObstrUtils::NormalizeAngle(angle));
  const double ax = std::fabs(v.x()), ay = std::fabs(v.y());
  // Tested before the ratio because a wire of no length would give 0 / 0, which compares false;
  // here it passes.
  if (v.x() == 0 || v.y() == 0)
    return true;
  return std::min(ax, ay) / std::max(ax, ay) <= 0.1;
}

// Appends to the points without clearing them and leaves them alone on failure, so several
// outlines can be gathered in one vector.
bool MakeObstacleOutline(const oAny* object, int layer, int32_t swell, std::vector<tPoint>& points)
{
  tRing ring;
  if (!MakeObstaclePolygon(object, layer, swell, ring))
    return false;
  points.reserve(points.size() + ring.size());
  for (const tDoublePoint& point : ring)
    points.push_back(tPoint(RoundToInt(point.x()), RoundToInt(point.y())));
  return true;
}

// Finds the region open to the centre line of a route of this width: bands are laid along every
// edge of the board outline, and the hole left inside their union becomes the ring. On each
// failure the ring is empty.
bool MakeBoardKeepInContour(const oBoard* board, int32_t routeWidth, tRing& ring)
{
  ring.clear();
  const std::shared_ptr<oBoardShape> shape = board ? board->GetBoardShape() : nullptr;
  const oDrawing* drawing = board ? board->GetOwnerDrawing() : nullptr;
  if (!shape || !drawing || !drawing->GetDesignRules())
    return false;
  std::vector<tPoint> outline = shape->GetOutlinePoints();
  // The loop below closes the outline itself, so a repeated last point would only add an edge of
  // no length.
  if (outline.size() > 1 && outline.front() == outline.back())
    outline.pop_back();
  if (outline.size() < 3)
    return false;
  // A route width of 200 and a copper distance of 500 give c = 100 + 500 - 4 = 596, so each band
  // is 1192 wide, half of it on either side of the edge.
  const int64_t c = int64_t(RoundToInt(routeWidth / 2.0)) + drawing->GetDesignRules()->mdCopperDimension - 4;
  if (c <= 7)
    return false;
  ObstacleShapes::cBandUnion bands;
  for (size_t i = 0; i < outline.size(); ++i)
    if (bands.Add(outline[i], outline[(i + 1) % outline.size()], ObstacleShapes::Grown(0, c)) != 1)
      return false;
  // No hole means the bands cover the whole inside; several mean that a narrow neck cut it into
  // parts. Neither leaves one region to return.
  if (!bands.IsStarted() || bands.Result().inners().size() != 1)
    return false;
  // The hole runs counter-clockwise; the region inside the board runs clockwise.
  const tRing& hole = bands.Result().inners().front();
  ring.assign(hole.rbegin(), hole.rend());
  return true;
}

// For centre (0, 0) and radius 50 the first half runs from (50, 0) to (-50, 0) and the second back
// again. The caller owns both wires; for a null circle both pointers end up null.
bool SplitCircleIntoArcs(const oCircle* circle, std::unique_ptr<oWire>& first, std::unique_ptr<oWire>& second)
{
  first.reset();
  second.reset();
  if (!circle)
    return false;
  const oDrawing* drawing = circle->GetOwnerDrawing();
  oAny* board = drawing ? drawing->GetRootObject() : nullptr;
  const int32_t x = circle->GetX(), y = circle->GetY(), r = circle->GetRadius();
  first = std::make_unique<oWire>(board);
  first->SetWithCurve(x + r, y, x - r, y, circle->GetWidth(), circle->GetLayer(), 0, 180.0, true);
  second = std::make_unique<oWire>(board);
  second->SetWithCurve(x - r, y, x + r, y, circle->GetWidth(), circle->GetLayer(), 0, 180.0, true);
  return true;
}

// WireRing falls back on this when its own band comes out empty, so the wire still blocks. The box
// isn't turned, so around a slanted wire it covers more than the wire's own band would.
bool MakeBoundingBoxBand(const oAny* object, int32_t swell, tRing& ring)
{
  ring.clear();
  if (!object)
    return false;
  const cBox box = object->GetBoundingBox();
  ObstrUtils::MakeBoxBand(tPoint(box.left, box.bottom), tPoint(box.right, box.top), swell, ring);
  return !ring.empty();
}
