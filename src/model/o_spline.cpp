/*
 * Keeps a cubic Bezier curve in step with the straight wire it also is: methods that move P0 or P3
 * update oWire's ends, and the setters of those ends write back to the control points. While a
 * spline is being drawn, the clicked points are stored apart, and FitThroughPoints computes the
 * control points from them; dragging single handles uses the same fit. Code that cannot take a
 * curve gets temporary wire pieces, which whoever asked for them must delete. MarkAtPoint sets the
 * marks 0x10 to 0x80, and TransformUndoable reads them to move either the whole curve or some
 * handles.
 */
#include "model/o_spline.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/gridsnap.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

namespace SplineDetail {

constexpr int32_t DefaultWidth = 48768; // 0.1524 mm
constexpr int32_t MinPieceWidth = 8128;

// Rounds toward zero, so 13.3 becomes 13 and -13.3 becomes -13; a fitted control point may thus
// lie up to one unit off the exact solution.
int32_t Trunc(double value)
{
  return int32_t(std::trunc(value));
}

} // namespace SplineDetail

// ---- control points ----

void oSpline::SetControlPoint(tPoint point, int index)
{
  // An index outside 0 to 3 is ignored. Only indices 0 and 3 touch the wire, because P1 and P2
  // shape the curve without being points where anything connects.
  if (index < 0 || index > 3)
    return;
  controls[index] = point;
  if (index == 0)
    oWire::SetStart(point);
  else if (index == 3)
    oWire::SetEnd(point);
}

tPoint oSpline::GetControlPoint(int index) const
{
  if (index < 0 || index > 3)
    return tPoint(INT_MAX, INT_MAX);
  return controls[index];
}

tPoint oSpline::PointAt(double t) const
{
  return BezierPoint(controls, t);
}

// Solves the Bezier equation for P1 and P2 so that the given points lie at evenly spaced t; the
// first and last become P0 and P3. With a count of 0 the control points stay as they are, and only
// the wire's ends are refreshed from them.
void oSpline::FitThroughPoints(const tPoint* q, int count)
{
  using SplineDetail::Trunc;
  if (count >= 1) {
    const int n = std::min(count, 4);
    controls[0] = q[0];
    controls[3] = q[n - 1];
    // The x and y coordinates are independent, so the same formulas run once for each axis.
    for (bool x : {true, false}) {
      const auto v = [&](int i) { return double(x ? q[i].x : q[i].y); };
      double p1 = 0, p2 = 0;
      switch (n) {
      // A single point puts all four control points on one spot, which IsDegenerate reports.
      case 1:
        p1 = p2 = v(0);
        break;
      // P1 and P2 lie at one and two thirds of the chord, which gives a straight line with t
      // running evenly along it.
      case 2:
        p1 = 0.6666666666666666 * v(0) + 0.3333333333333333 * v(1);
        p2 = 0.3333333333333333 * v(0) + 0.6666666666666666 * v(1);
        break;
      // The middle point is reached at t = 1/2. Coordinates 0, 10, 0 give 13.33 for both P1 and
      // P2, stored as 13.
      case 3:
        p1 = 1.3333333333333333 * v(1) - 0.3333333333333333 * v(2);
        p2 = 1.3333333333333333 * v(1) - 0.3333333333333333 * v(0);
        break;
      // The inner points are reached at t = 1/3 and 2/3. Coordinates 0, 12, 12, 0 give 3 * 12 -
      // 1.5 * 12 = 18 for both P1 and P2, and B(1/3) = (12 * 18 + 6 * 18) / 27 = 12 as wanted.
      default:
        p1 = 3 * v(1) - 1.5 * v(2) + 0.3333333333333333 * v(3) - 0.8333333333333334 * v(0);
        p2 = 3 * v(2) - 1.5 * v(1) + 0.3333333333333333 * v(0) - 0.8333333333333334 * v(3);
        break;
      }
      (x ? controls[1].x : controls[1].y) = Trunc(p1);
      (x ? controls[2].x : controls[2].y) = Trunc(p2);
    }
  }
  oWire::SetStart(controls[0]);
  oWire::SetEnd(controls[3]);
}

void oSpline::SetThroughPoints(int32_t px, int32_t py, int count, int32_t aWidth, int aLayer)
{
  // A count above 4 is treated as 4, so further clicks replace the fourth point instead of running
  // past the array.
  throughCount = std::clamp(count, 0, 4);
  if (throughCount > 0)
    through[throughCount - 1] = tPoint(px, py);
  FitThroughPoints(through, throughCount);
  width = aWidth;
  // The layer is first put on 20 directly. ChangeLayer then moves it only if GetAllowedLayers
  // permits, so a spline outside a polygon stays on 20 whatever layer was passed.
  layer = 20;
  ChangeLayer(aLayer);
}

bool oSpline::GetThroughPoint(int index, tPoint& point) const
{
  if (index < 0 || index >= throughCount)
    return false;
  point = through[index];
  return true;
}

// Shows the curve through the fixed points plus the cursor. The cursor point goes into the slot
// after the fixed ones but throughCount does not grow, so the next call overwrites it until
// SetThroughPoints fixes it.
void oSpline::SetSecondPoint(int32_t px, int32_t py, int snap)
{
  const int c = throughCount;
  // A cursor closer than twice the width to the last fixed point on both axes changes nothing: at
  // width 48768 it must be at least 97536 units away in x or y. The sums are done in 64 bits
  // because the difference of two 32-bit coordinates can overflow.
  if (c > 0 && c < 4) {
    const tPoint& last = through[c - 1];
    if (std::llabs(int64_t(px) - last.x) < 2 * int64_t(width) && std::llabs(int64_t(py) - last.y) < 2 * int64_t(width))
      return;
  }
  // With four fixed points there is no slot left in the array.
  if (c >= 4)
    return;
  through[c] = tPoint(px, py);
  const oDrawing* drawing = GetOwnerDrawing();
  // Only the fixed points are snapped here; the cursor point is used as it was given.
  if (snap >= 0 && c > 0 && drawing) {
    cGridSnap grid;
    grid.SetFromGrid(drawing->GetGrid());
    for (int i = 0; i < c; ++i)
      grid.SnapPoint(through[i].x, through[i].y, 0);
  }
  FitThroughPoints(through, c + 1);
}

int32_t oSpline::SetSecondPoint(int32_t px, int32_t py)
{
  SetSecondPoint(px, py, 0);
  return 0;
}

bool oSpline::IsDegenerate() const
{
  return controls[0] == controls[1] && controls[1] == controls[2] && controls[2] == controls[3];
}

// The ends are copied from the control points rather than evaluated, so they equal P0 and P3
// exactly.
void oSpline::GetHandles(tPoint handles[4]) const
{
  handles[0] = controls[0];
  handles[1] = PointAt(1.0 / 3);
  handles[2] = PointAt(2.0 / 3);
  handles[3] = controls[3];
}

int oSpline::FindNearestHandle(int32_t px, int32_t py) const
{
  tPoint handles[4];
  GetHandles(handles);
  tPoint point(px, py);
  if (const oDrawing* drawing = GetOwnerDrawing()) {
    cGridSnap grid;
    grid.SetFromGrid(drawing->GetGrid());
    grid.SnapPoint(point.x, point.y, 0);
    for (tPoint& handle : handles)
      grid.SnapPoint(handle.x, handle.y, 0);
  }
  // Squared distances are enough for comparing, and doubles hold them where 32-bit integers would
  // overflow.
  double d[4];
  for (int i = 0; i < 4; ++i) {
    const double dx = double(handles[i].x) - point.x, dy = double(handles[i].y) - point.y;
    d[i] = dx * dx + dy * dy;
  }
  // The ends weigh three times as much: a middle handle wins only when clearly nearer.
  const double w[4] = {3, 1, 1, 3};
  // The weights multiply the squared distances, and the smallest product wins. With an end 10 away
  // and a middle handle 15 away, 300 stands against 225 and the middle handle is taken. On equal
  // products the handle with the lower number stays.
  int k = 0;
  if (d[1] * w[1] < d[0] * w[0])
    k = 1;
  if (d[2] * w[2] < d[k] * w[k])
    k = 2;
  if (d[k] * w[k] > d[3] * w[3])
    k = 3;
  return k + 1;
}

std::vector<oWire*> oSpline::ToWires() const
{
  std::vector<oWire*> wires;
  MakeSplineWires(controls, width, layer, wires);
  return wires;
}

std::vector<oWire*> oSpline::ToWalkPieces() const
{
  std::vector<oWire*> pieces;
  MakeSplineWires(controls, std::max(width, SplineDetail::MinPieceWidth), layer, pieces);
  // The link leads from a piece back to its spline, but the pieces are not inserted as children,
  // so nothing else will delete them.
  for (oWire* piece : pieces)
    piece->SetOwner(const_cast<oSpline*>(this));
  return pieces;
}

// ---- the wire's ends stay on P0 and P3 ----

void oSpline::SetX1(int32_t value)
{
  oWire::SetX1(value);
  controls[0].x = value;
}

void oSpline::SetY1(int32_t value)
{
  oWire::SetY1(value);
  controls[0].y = value;
}

void oSpline::SetX2(int32_t value)
{
  oWire::SetX2(value);
  controls[3].x = value;
}

void oSpline::SetY2(int32_t value)
{
  oWire::SetY2(value);
  controls[3].y = value;
}

void oSpline::SetStart(tPoint p)
{
  oWire::SetStart(p);
  controls[0] = p;
}

void oSpline::SetEnd(tPoint p)
{
  oWire::SetEnd(p);
  controls[3] = p;
}

void oSpline::SetEnds(tPoint a, tPoint b)
{
  SetStart(a);
  SetEnd(b);
}

// Swapping both pairs runs the same curve backwards, since B(t) becomes the former B(1 - t).
// SetEnds then brings the wire's ends into line.
void oSpline::Reverse()
{
  std::swap(controls[0], controls[3]);
  std::swap(controls[1], controls[2]);
  SetEnds(controls[0], controls[3]);
}

// ---- properties and undoable changes ----

bool oSpline::InPolygon() const
{
  return Parent() && Parent()->ToPolygon();
}

bool oSpline::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkLayer:
    return InPolygon();
  case pkWidth:
  case pkPosition:
  case pkPosition2:
    return !IsLocked();
  case pkGroupRefs:
    return true;
  default:
    return false;
  }
}

cLayerSet oSpline::GetAllowedLayers() const
{
  return InPolygon() ? oWire::GetAllowedLayers() : cLayerSet{20, cLayerSet::BSEND};
}

// A layer that is not allowed is ignored without notice, so callers that need to know must compare
// the layer afterwards.
void oSpline::ChangeLayer(int newLayer)
{
  if (newLayer != layer && GetAllowedLayers().Contains(newLayer))
    ModifyObjectUndoable(this, [this, newLayer] { layer = newLayer; });
}

void oSpline::ChangeWidth(int value)
{
  ChangeFieldUndoable(this, width, value);
}

cLayerSet oSpline::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkLayer, pkWidth, pkPosition, pkPosition2, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oSpline::GetContextCommands() const
{
  // Copy, Delete, Dimension, Lock, Move, Show, Polygonize.
  static const cLayerSet commands{46, 48, 50, 74, 86, 134, 105, cLayerSet::BSEND};
  return commands;
}

void oSpline::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The wire fills the record first; the values set below then take precedence.
  oWire::GetProperties(record, brief);
  record.x1 = controls[0].x, record.y1 = controls[0].y;
  record.x2 = controls[3].x, record.y2 = controls[3].y;
  for (int kind : {pkPosition, pkX, pkY, pkPosition2, pkX2, pkY2})
    record.Mark(kind);
  record.locked = IsLocked();
  record.Mark(pkLocked);
  record.layer = layer;
  record.Mark(pkLayer);
  record.width = width;
  record.Mark(pkWidth);
}

// A polygon edge is left to the wire's version. For a free spline the result turns false when a
// placement fails, but the remaining properties are still applied.
bool oSpline::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (InPolygon())
    return oWire::ApplyPaintRoller(record);
  bool placed = true;
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);
  if (record.Take(pkWidth))
    ChangeWidth(record.width);
  // Rotation is taken in its own statement because, to the right of the ||, it would be skipped
  // whenever a position is present.
  const bool turn = record.Take(pkRotation);
  if (record.Take(pkPosition) || turn) {
    cRotation upright;
    placed = PlaceTransformed(upright, record.x1, record.y1, record.dx1,
                              record.dy1, false, nullptr) && placed;
  }
  if (record.Take(pkPosition2)) {
    cRotation upright;
    // The call stands to the left of &&, so the second point is placed even if the first placement
    // failed.
    placed = PlaceTransformed(upright, record.x2, record.y2, record.dx2, record.dy2, false,
                              nullptr) && placed;
  }
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return placed;
}

// Compares shape, width and layer only; the lock, the group references and the clicked points do
// not count.
bool oSpline::Equals(const oAny* other) const
{
  const oSpline* spline = other ? other->ToSpline() : nullptr;
  return spline && std::equal(controls, controls + 4, spline->controls) && spline->width == width &&
         spline->layer == layer;
}

void oSpline::Exchange(oAny* other)
{
  if (oSpline* spline = other ? other->ToSpline() : nullptr)
    std::swap(*this, *spline);
}

// ---- geometry ----

cBox oSpline::GetBoundingBox() const
{
  // The box is seeded with P0 and grown by 65 samples, t running from 0 to 1 in steps of 1/64. The
  // circle around each sample takes in the drawn width and leaves some room for the curve between
  // samples.
  cBox box(controls[0].x, controls[0].y, controls[0].x, controls[0].y);
  for (int i = 0; i <= 64; ++i) {
    const tPoint p = PointAt(i / 64.0);
    box.IncludeCircle(p.x, p.y, 2 * width);
  }
  return box;
}

// x and y are input as well as output, so the caller must set them first. Unlike FindNearestHandle
// this neither snaps nor weighs the handles; on equal distances the earlier one wins.
void oSpline::GetCenter(int32_t& x, int32_t& y) const
{
  tPoint handles[4];
  GetHandles(handles);
  double best = -1;
  tPoint nearest = handles[0];
  for (const tPoint& handle : handles) {
    const double d = std::hypot(double(handle.x) - x, double(handle.y) - y);
    if (best < 0 || d < best)
      best = d, nearest = handle;
  }
  x = nearest.x, y = nearest.y;
}

bool oSpline::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  // Going through SetControlPoint keeps the wire's ends on P0 and P3.
  for (int i = 0; i < 4; ++i)
    SetControlPoint(transformation->TransformPoint(controls[i]), i);
  return true;
}

void oSpline::TransformUndoable(const cTransformation& transformation, bool keep)
{
  oAny* polygon = InPolygon() ? Parent() : nullptr;
  // Data calculated from the old edge no longer fits once the edge moves, so the polygon drops it
  // as part of the undoable change.
  if (polygon)
    ModifyObjectUndoable(polygon, [polygon] { polygon->ToPolygon()->SetCalculatedData(nullptr); });
  const int newLayer = transformation.rotation.IsMirrored() ? GetMirroredLayer(GetDrawingSettings()) : layer;
  const uint32_t marks = GetFlags() & 0xF0;
  // No marks and all four marks both mean the whole curve. With 0x20 alone only B(1/3) moves, and
  // the curve is fitted again through the three handles left in place.
  if (marks == 0 || marks == 0xF0) {
    ModifyObjectUndoable(this, [this, transformation] { Transform(&transformation); });
  } else {
    // Dragged handles reshape the curve so that it passes through them.
    tPoint handles[4];
    GetHandles(handles);
    for (int i = 0; i < 4; ++i)
      if (marks & (0x10u << i))
        handles[i] = transformation.TransformPoint(handles[i]);
    ModifyObjectUndoable(this, [this, handles] { FitThroughPoints(handles, 4); });
  }
  if (newLayer != layer) {
    ModifyObjectUndoable(this, [this, newLayer] { layer = newLayer; });
    if (polygon)
      polygon->ChangeLayer(newLayer);
  }
  // After RemoveChild the spline belongs to the polygon no more, so the method returns without
  // touching it again.
  if (!keep && polygon && Empty()) {
    polygon->RemoveChild(this);
    return;
  }
  NotifyChanged(this);
}

bool oSpline::AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const
{
  if (aLayer != layer)
    return false;
  // The extension is added on both sides, hence twice. The lower limit keeps a negative extension
  // from using up the width: 48768 with -25000 would give -1232 and becomes 8128.
  calculator.SetSplineOutline(controls, std::max(width + 2 * extension, SplineDetail::MinPieceWidth), tmFine,
                              ArcScratchRecords);
  if (calculator.IsTerminator())
    return false;
  // Unless bit 1 of the options is set, the outline is handed back counterclockwise.
  if (!(options & 1) && calculator.IsClockwise())
    calculator.Reverse();
  return true;
}

// ---- drawing ----

bool oSpline::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that leaves out what is made for the walk only may keep what it is
  // handed: it gets the spline, never the pieces that are deleted below.
  if (visitor.TakesCurves() || visitor.IgnoresGeneratedObjects()) {
    visitor.Visit(this, transformation);
    return true;
  }
  // The pieces are deleted only after the last visit, so earlier ones still exist while later ones
  // are visited.
  const std::vector<oWire*> pieces = ToWalkPieces();
  for (oWire* piece : pieces)
    visitor.Visit(piece, transformation);
  for (oWire* piece : pieces)
    delete piece;
  return true;
}

void oSpline::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& dragged)
{
  const cTransformation& transformation = DragTransformationOf(IsLocked(), dragged);
  const int drawnLayer = transformation.rotation.IsMirrored() ? GetMirroredLayer(settings) : layer;
  if (settings && !settings->GetLayerInfo().IsShown(drawnLayer))
    return;
  if (InPolygon()) {
    // A polygon edge is drawn dashed: every third piece.
    std::vector<oWire*> pieces = ToWires();
    for (size_t i = 0; i < pieces.size(); i += 3)
      pieces[i]->Draw(device, settings, transformation);
    for (oWire* piece : pieces)
      delete piece;
    return;
  }
  tPoint mapped[4];
  cBox box;
  for (int i = 0; i < 4; ++i) {
    mapped[i] = transformation.TransformPoint(controls[i]);
    box.Unite(cBox(mapped[i].x, mapped[i].y, mapped[i].x, mapped[i].y));
  }
  // A Bezier curve stays within the hull of its control points, so their box covers its centre
  // line. The full diagonal, twice the distance from centre to corner, is used as the radius and
  // leaves a margin; the cap keeps it within int.
  if (device.IsScreenMode()) {
    const double diagonal = std::hypot(double(box.right) - box.left, double(box.top) - box.bottom);
    if (!device.IsCircleVisible(box.GetCenterX(), box.GetCenterY(), int(std::min(diagonal, 2e9))))
      return;
  }
  device.Spline(mapped, width, uint16_t(drawnLayer));
}

bool oSpline::IsHidden(AnyPlotDevice& device) const
{
  return IsInFilteredLayerRange(device, layer) ? oWire::IsHidden(device) : true;
}

// ---- picking and marking ----

void oSpline::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  // The starting value is also the largest distance reported, which keeps the result within 32
  // bits. Distances are measured to 73 points on the centre line, without subtracting the width.
  int64_t best = 1280000000;
  for (int i = 0; i <= 72; ++i) {
    const tPoint p = PointAt(i / 72.0);
    best = std::min(best, int64_t(std::hypot(double(p.x) - px, double(p.y) - py)));
  }
  picks.Add(this, int32_t(best));
}

bool oSpline::IsEndHeld(tPoint end) const
{
  return Parent() && Parent()->HasConnectionAt(end.x, end.y, layer, 0);
}

void oSpline::MarkOwnerAt(tPoint end, int options, uint8_t& outFlag)
{
  if (Parent())
    Parent()->MarkAtPoint(end.x, end.y, cLayerSet(layer), false, options, outFlag);
}

// Chooses the handles a following move takes along and passes the mark on to what is joined at a
// moving end. An end held by the owner is not marked through a neighbour or selection.
bool oSpline::MarkAtPoint(int32_t px, int32_t py, const cLayerSet&, bool selectedOnly, int options, uint8_t& outFlag)
{
  const tPoint first = controls[0], last = controls[3];
  const bool locked = IsLocked();
  if (!HasFlags(ofMarked)) {
    if (selectedOnly) {
      if (locked) {
        ClearFlags(0xF0);
      } else if ((HasFlags(0x1) && HasFlags(0x2)) || HasFlags(0x800)) {
        // When both ends are selected, one held end is enough to leave the whole spline unmarked;
        // the branches for a single end are not tried afterwards.
        if (!IsEndHeld(first) && !IsEndHeld(last)) {
          MarkOwnerAt(first, options, outFlag);
          MarkOwnerAt(last, options, outFlag);
          SetFlags(0xF0);
        }
      } else if (HasFlags(0x1) && !IsEndHeld(first)) {
        MarkOwnerAt(first, options, outFlag);
        SetFlags(0x10);
      } else if (HasFlags(0x2) && !IsEndHeld(last)) {
        MarkOwnerAt(last, options, outFlag);
        SetFlags(0x80);
      }
    } else if (!locked) {
      const tPoint p(px, py);
      // Only an exact hit on an end counts. On a closed curve, where first and last coincide, both
      // ends can be marked.
      if (p == first && !IsEndHeld(first))
        SetFlags(0x200 | 0x10);
      if (p == last && !IsEndHeld(last))
        SetFlags(0x200 | 0x80);
    }
  } else if (!HasFlags(ofMarkedInside)) {
    ClearFlags(0xF0);
    // Set before the owner is called below, so a call that comes back to this spline during the
    // spreading changes nothing.
    SetFlags(ofMarkedInside);
    SetFlags(0x10u << (FindNearestHandle(px, py) - 1));
    // Without Ctrl the whole spline moves; with it only the grabbed handle.
    if (!(options & 0x4000000))
      SetFlags(0xF0);
    if (HasFlags(0x10) && !locked && !IsEndHeld(first))
      MarkOwnerAt(first, options, outFlag);
    if (HasFlags(0x80) && !locked && !IsEndHeld(last))
      MarkOwnerAt(last, options, outFlag);
  }
  // True when at least one handle mark is set: 0x10 or more passes, while the low four bits alone
  // reach 15 at most.
  return (GetFlags() & 0xFF) > 15;
}

// ---- XML ----

void oSpline::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // ToWires is used here rather than ToWalkPieces, so a thin spline is written with its real
  // width.
  if (writer.Omits(xoSplines)) {
    // Older files know straight wires only.
    for (oWire* piece : ToWires()) {
      piece->WriteXml(writer);
      delete piece;
    }
    return;
  }
  writer << "<spline" << m2s("width", width) << XmlIntAttribute("layer", layer) << XmlBoolAttribute("locked", locked, 0);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << ">\n";
  for (const tPoint& p : controls)
    writer << "<vertex" << m2s("x", p.x) << m2s("y", p.y) << "/>\n";
  writer << "</spline>\n";
}

void ReadXmlSpline(cXmlReadContext& reader, oAny* owner)
{
  // Held by the unique pointer until Insert, so the early return for too few vertices also frees
  // the spline.
  auto spline = std::make_unique<oSpline>(owner);
  int32_t width = SplineDetail::DefaultWidth;
  bool hasWidth = false, locked = false;
  QString groupRefs;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    int layer = 0;
    if (key == QLatin1String("width")) {
      hasWidth = true;
      valid = ParseXmlSize(value, width, 64000000);
    } else if (key == QLatin1String("layer")) {
      valid = ParseXmlIntKeeping(value, layer); // a spline of its own always lies on Dimension
    } else if (key == QLatin1String("locked")) {
      valid = ParseXmlBoolKeeping(value, locked);
    } else if (key == QLatin1String("grouprefs")) {
      valid = ParseXmlString(value, groupRefs);
    } else {
      return false;
    }
    return true;
  });
  std::vector<tPoint> vertices;
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    // The curve has four control points; further vertices have no place in it.
    if (reader.name() != QLatin1String("vertex") || vertices.size() == 4) {
      reader.SkipUnexpectedXmlElement(true);
      continue;
    }
    tPoint p;
    bool hasX = false, hasY = false;
    ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
      if (key == QLatin1String("x"))
        hasX = true, valid = ParseXmlPosition(value, p.x);
      else if (key == QLatin1String("y"))
        hasY = true, valid = ParseXmlPosition(value, p.y);
      else
        return false;
      return true;
    });
    // A vertex lacking a coordinate is not added, so the spline is dropped unless four complete
    // ones remain. If both are missing, only x is reported.
    if (!hasX)
      reader.WarnXmlMissingAttribute(QStringLiteral("x"));
    else if (!hasY)
      reader.WarnXmlMissingAttribute(QStringLiteral("y"));
    else
      vertices.push_back(p);
    reader.SkipXmlElement();
  }
  // A missing width is only reported; the spline then keeps the default of 48768.
  if (!hasWidth)
    reader.WarnXmlMissingAttribute(QStringLiteral("width"));
  if (vertices.size() < 4)
    return;
  for (int i = 0; i < 4; ++i)
    spline->SetControlPoint(vertices[size_t(i)], i);
  spline->layer = 20;
  spline->width = width;
  spline->locked = locked;
  spline->SetGroupRefsFromNamesAfterLoad(groupRefs);
  owner->Insert(spline.release());
}
