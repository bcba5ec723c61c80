/*
 * Stores a rectangle as unturned corners plus a rotation about their centre, and implements its
 * editing, drawing, picking and XML on that form. Points from outside are turned back by the
 * rotation before they are compared with the corners, and results are turned forward again. The
 * corner bits set by MarkAtPoint steer an edit: with some but not all set, Draw and
 * TransformUndoable reshape through GetCenter and MoveMarkedCorners, otherwise the whole rectangle
 * moves. Both take the same path, so the preview agrees with the change that is finally stored.
 */
#include "model/o_rectangle.h"

#include "UI/Inspector/PropertySet.h"
#include "editor/displaydevice.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "geometry/gridsnap.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_smd.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

void oRectangle::SetCorners(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2)
{
  // While the flag is set the corners keep their order, so (x1, y1) remains the fixed corner and
  // (x2, y2) the moving one. Otherwise each axis is sorted on its own: (5, 3) and (2, 9) become
  // (2, 3) and (5, 9).
  if (!HasFlags(0x2000)) {
    if (ax1 > ax2)
      std::swap(ax1, ax2);
    if (ay1 > ay2)
      std::swap(ay1, ay2);
  }
  x1 = ax1, y1 = ay1, x2 = ax2, y2 = ay2;
}

void oRectangle::Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int aLayer, cRotation aRotation)
{
  SetCorners(ax1, ay1, ax2, ay2);
  layer = uint8_t(aLayer);
  rotation = aRotation;
}

int32_t oRectangle::GetWidth() const
{
  // The corners may be unsorted during creation, hence the absolute value; the 64-bit difference
  // cannot overflow for corners far apart.
  return int32_t(std::llabs(int64_t(x2) - x1));
}

int32_t oRectangle::GetHeight() const
{
  return int32_t(std::llabs(int64_t(y2) - y1));
}

tPoint oRectangle::Turned(tPoint p, bool back) const
{
  if (rotation.GetAngle() == 0)
    return p;
  cRotation turn = rotation;
  if (back)
    turn.Negate();
  const int32_t cx = GetCenterX(), cy = GetCenterY();
  // Only the angle enters the transformation, not a mirror flag, and the centre maps onto itself.
  cTransformation t;
  t.Init(cRotation(uint16_t(turn.GetAngle())), cx, cy, cx, cy);
  return t.TransformPoint(p);
}

void oRectangle::GetCorners(tPoint corners[4]) const
{
  const int32_t cx = GetCenterX(), cy = GetCenterY();
  corners[0] = Turned(tPoint(x2, y2), false);
  corners[1] = Turned(tPoint(x1, y2), false);
  // The other two mirror the first two through the centre, so that the four stay a
  // parallelogram whatever the rounding did.
  corners[2] = tPoint(int32_t(2 * int64_t(cx) - corners[0].x), int32_t(2 * int64_t(cy) - corners[0].y));
  corners[3] = tPoint(int32_t(2 * int64_t(cx) - corners[1].x), int32_t(2 * int64_t(cy) - corners[1].y));
}

uint32_t oRectangle::ClassifyPoint(int32_t px, int32_t py) const
{
  // Turning the point back instead of the rectangle forward lets the thirds be tested along plain
  // x and y axes.
  const tPoint p = Turned(tPoint(px, py), true);
  return CornerMarksAt(p.x, p.y, GetCenterX(), GetCenterY(), GetWidth(), GetHeight());
}

bool oRectangle::IsReshaping() const
{
  // No bits and all four bits both mean a move of the whole; 0xC0, for instance, marks both x2
  // corners and so drags that side.
  const uint32_t marks = GetFlags() & 0xF0;
  return marks != 0 && marks != 0xF0;
}

void oRectangle::MoveMarkedCorners(int32_t px, int32_t py, int32_t& ax1, int32_t& ay1, int32_t& ax2,
                                   int32_t& ay2) const
{
  // Preset to the present corners, so that both early returns hand back an unchanged rectangle.
  ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  const tMarkedSides sides = DecodeCornerMarks(GetFlags());
  if (!sides.Any())
    return;
  const tPoint target = Turned(tPoint(px, py), true);
  const int32_t nx1 = sides.x1 ? target.x : x1, ny1 = sides.y1 ? target.y : y1;
  const int32_t nx2 = sides.x2 ? target.x : x2, ny2 = sides.y2 ? target.y : y2;
  // Only an exactly zero extent is refused. A drag past the opposite side goes through with
  // reversed corners, which SetCorners sorts when the change is stored.
  if (nx1 == nx2 || ny1 == ny2)
    return;
  // The centre moved; turning its shift by the rotation and taking back the plain
  // shift keeps the unmoved side where the turned rectangle had it.
  const int32_t sx = int32_t((int64_t(nx1) + nx2) / 2 - GetCenterX());
  const int32_t sy = int32_t((int64_t(ny1) + ny2) / 2 - GetCenterY());
  tPoint turned(sx, sy);
  // The shift is a vector, so it is turned about the origin without any offset.
  if (rotation.GetAngle() != 0)
    turned = cTransformation(cRotation(uint16_t(rotation.GetAngle())), 0, 0).TransformPoint(turned);
  // Example: (0, 0) to (100, 40) at 90 degrees, with the x2 side dragged to 140 in unturned
  // coordinates. The centre shifts by (20, 0), which turns into (0, 20), so the correction is
  // (-20, 20) and the corners become (-20, 20) and (120, 60). The x1 side was drawn at y = 20 - 50
  // = -30 and still is, at 40 - 70 = -30.
  const int32_t dx = turned.x - sx, dy = turned.y - sy;
  ax1 = nx1 + dx, ay1 = ny1 + dy, ax2 = nx2 + dx, ay2 = ny2 + dy;
}

void oRectangle::GetCenter(int32_t& cx, int32_t& cy) const
{
  // During a reshape this is the middle of the dragged side or the dragged corner, not the centre.
  // Transforming that point gives the target that MoveMarkedCorners expects, so the side moves by
  // the drag distance wherever it was grabbed. With the x2 side of (0, 0) to (100, 40) marked, the
  // point is (100, 20) before turning.
  const tMarkedSides sides = DecodeCornerMarks(GetFlags());
  const tPoint p = Turned(tPoint(sides.x1 ? x1 : sides.x2 ? x2 : GetCenterX(),
                                 sides.y1 ? y1 : sides.y2 ? y2 : GetCenterY()),
                          false);
  cx = p.x, cy = p.y;
}

// ---- properties and undoable changes ----

bool oRectangle::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkLayer:
  case pkRotation:
  case pkGroupRefs:
    return !locked;
  case pkPosition:
  case pkPosition2:
    // The stored corners are unturned, so on a rotated rectangle they are not the corners seen on
    // the drawing.
    return !locked && rotation.word == 0;
  default:
    return false;
  }
}

cLayerSet oRectangle::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkLayer, pkLocked, pkRotation, pkMirror, pkPosition, pkPosition2, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oRectangle::GetContextCommands() const
{
  // Copy, Delete, Lock, Mirror, Move, Rotate, Show.
  static const cLayerSet commands{46, 48, 74, 83, 86, 127, 134, cLayerSet::BSEND};
  return commands;
}

void oRectangle::ChangeLayer(int aLayer)
{
  ChangeFieldUndoable(this, layer, aLayer);
}

bool oRectangle::SetLocked(bool on)
{
  ChangeFieldUndoable(this, locked, on);
  return true;
}

int32_t oRectangle::SetSecondPoint(int32_t px, int32_t py)
{
  // The first corner is the anchor. If sorting took place during creation, an anchor at x = 10
  // with the cursor at 4 would be stored as 4 to 10, and the next cursor position would move the
  // wrong end.
  SetCorners(x1, y1, px, py);
  return 0;
}

void oRectangle::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.x1 = x1, record.y1 = y1;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.x2 = x2, record.y2 = y2;
  for (int kind : {pkPosition2, pkX2, pkY2})
    record.Mark(kind);
  record.locked = locked;
  record.Mark(pkLocked);
  record.layer = layer;
  record.Mark(pkLayer);
  record.rotation = rotation.word;
  record.Mark(pkRotation);
  // The texts are formatted in the units of the drawing's grid, so they need an owning drawing.
  const oDrawing* drawing = GetOwnerDrawing();
  if (drawing && !brief) {
    cGridSnap snap;
    snap.SetFromGrid(drawing->GetGrid());
    record.SetWidthText(snap.FormatUnitValue(int32_t(int64_t(x2) - x1)));
    record.SetHeightText(snap.FormatUnitValue(int32_t(int64_t(y2) - y1)));
  }
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

bool oRectangle::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);
  // Both entries are taken before the test, since a short-circuiting condition would leave the
  // second one in the record. The corners are then set in one undoable step, as sorting needs both
  // points.
  const bool first = record.Take(pkPosition);
  const bool second = record.Take(pkPosition2);
  if (first || second) {
    const cPropertyPoint a = record.GetPoint(1), b = record.GetPoint(2);
    ModifyObjectUndoable(this, [this, a, b] { SetCorners(a.NewX(), a.NewY(), b.NewX(), b.NewY()); });
  }
  // This follows the corner change, so that the turn is about the new centre.
  if (record.Take(pkRotation)) {
    cRotation target(record.rotation);
    PlaceTransformed(target, GetCenterX(), GetCenterY(), 0, 0, false, nullptr);
  }
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return true;
}

bool oRectangle::Equals(const oAny* other) const
{
  const oRectangle* r = other ? other->ToRectangle() : nullptr;
  // The stored form is compared, not the covered area: a rectangle of 100 by 40 at 90 degrees
  // differs from an unturned one of 40 by 100 in the same place.
  return r && r->rotation == rotation && r->x1 == x1 && r->y1 == y1 && r->x2 == x2 && r->y2 == y2 &&
         r->layer == layer;
}

void oRectangle::Exchange(oAny* other)
{
  if (oRectangle* r = other ? other->ToRectangle() : nullptr)
    std::swap(*this, *r);
}

// ---- geometry ----

cBox oRectangle::GetBoundingBox() const
{
  cBox box;
  if (rotation.word == 0) {
    box.Set(x1, y1, x2, y2);
    return box;
  }
  const int32_t cx = GetCenterX(), cy = GetCenterY();
  // The box is taken relative to the centre, because the transformation turns about the origin and
  // then moves the result to the centre.
  box.Set(x1 - cx, y1 - cy, x2 - cx, y2 - cy);
  box.Transform(cTransformation(rotation, cx, cy));
  return box;
}

bool oRectangle::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  const int32_t cx = GetCenterX(), cy = GetCenterY();
  int32_t nx = cx, ny = cy;
  transformation->TransformPoint(nx, ny);
  // Every corner moves as the centre does: width and height stay exact.
  const int32_t dx = nx - cx, dy = ny - cy;
  x1 += dx, x2 += dx, y1 += dy, y2 += dy;
  rotation = cRotation::ConcatenateFolding(rotation, transformation->rotation, true);
  if (transformation->rotation.IsMirrored())
    layer = uint8_t(GetMirroredLayer(this, layer));
  return true;
}

void oRectangle::TransformUndoable(const cTransformation& transformation, bool)
{
  ModifyObjectUndoable(this, [this, transformation] {
    if (!IsReshaping()) {
      Transform(&transformation);
      return;
    }
    int32_t rx, ry, ax1, ay1, ax2, ay2;
    // In a reshape the transformation acts on the dragged point only; its rotation is not added to
    // the rectangle's.
    GetCenter(rx, ry);
    transformation.TransformPoint(rx, ry);
    MoveMarkedCorners(rx, ry, ax1, ay1, ax2, ay2);
    SetCorners(ax1, ay1, ax2, ay2);
  });
}

bool oRectangle::AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const
{
  if (aLayer != layer)
    return false;
  // The centre is passed separately, so the transformation carries just the rotation.
  calculator.SetTransformedShape(GetCenterX(), GetCenterY(), GetWidth(), GetHeight(), extension, 0,
                                 cTransformation(rotation, 0, 0), PolygonOutlinePrecision(options));
  return true;
}

// ---- drawing ----

bool oRectangle::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  visitor.Visit(this, transformation);
  return true;
}

void oRectangle::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& dragged)
{
  const cTransformation& transformation = DragTransformationOf(locked, dragged);
  const int drawnLayer = GetShownDrawLayer(settings, layer, transformation);
  if (drawnLayer < 0)
    return;
  int32_t cx, cy, w, h;
  // The preview is computed into locals, leaving the stored corners untouched until
  // TransformUndoable runs.
  if (IsReshaping()) {
    int32_t rx, ry, ax1, ay1, ax2, ay2;
    GetCenter(rx, ry);
    transformation.TransformPoint(rx, ry);
    MoveMarkedCorners(rx, ry, ax1, ay1, ax2, ay2);
    cx = int32_t((int64_t(ax1) + ax2) / 2), cy = int32_t((int64_t(ay1) + ay2) / 2);
    w = int32_t(std::llabs(int64_t(ax2) - ax1)), h = int32_t(std::llabs(int64_t(ay2) - ay1));
  } else {
    cx = GetCenterX(), cy = GetCenterY();
    w = GetWidth(), h = GetHeight();
    // Plot devices place it at its own centre, as contacts; only the turn applies.
    if (device.mode != 3 || device.IsScreen())
      transformation.TransformPoint(cx, cy);
  }
  const cRotation turn = cRotation::Concatenated(rotation, transformation.rotation);
  // An extent of 1 would halve to 0 in integer arithmetic, while 2 halves to 1. The stored size is
  // not affected.
  if (w == 1)
    w = 2;
  if (h == 1)
    h = 2;
  // The radius is about one and a half times the longer side, well beyond the half diagonal at any
  // angle: 150 against 54 for 100 by 40.
  if (device.IsScreenMode() && !device.IsCircleVisible(cx, cy, std::max(w, h) / 2 * 3))
    return;
  // A rectangle the RECT command is drawing is mapped by the screen as a whole box.
  const bool creating = HasFlags(0x2000);
  // The switch is static and thus shared by all rectangles, so it is set only around this one call
  // and after the last early return.
  if (creating)
    cDisplayDevice::RectangleMapping = true;
  device.Rectangle(cx, cy, w, h, uint16_t(drawnLayer), 0, turn);
  if (creating)
    cDisplayDevice::RectangleMapping = false;
}

bool oRectangle::IsHidden(AnyPlotDevice& device) const
{
  return IsHiddenOffLayerRange(*this, device, layer, rotation);
}

// ---- picking and marking ----

bool oRectangle::MarkAtPoint(int32_t px, int32_t py, const cLayerSet&, bool selectedOnly, int options,
                             uint8_t& outFlag)
{
  // The flag ofMarkedInside lets this branch run once per marking; later calls keep the corner
  // bits chosen first.
  if (HasFlags(ofMarked) && !HasFlags(ofMarkedInside)) {
    SetFlags(ofMarkedInside);
    if (options & 0x4000000) {
      // A point in the middle thirds yields no bits, so the rectangle then moves as a whole.
      const uint32_t bits = ClassifyPoint(px, py);
      SetFlags(bits);
      if (bits)
        outFlag = 1;
    } else {
      SetFlags(ofPointMarks);
    }
  } else if (selectedOnly && HasFlags(ofSelectionTest)) {
    // The value contains all four corner bits, so IsReshaping stays false.
    SetFlags(0x2F0);
  }
  return HasFlags(ofPointMarks);
}

void oRectangle::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  tPoint c[4];
  GetCorners(c);
  int32_t best = INT32_MAX;
  // The distance is measured to the four turned sides, also for a point inside the filled area;
  // the modulo closes the outline from the last corner to the first.
  for (int i = 0; i < 4; ++i) {
    const tPoint& a = c[i];
    const tPoint& b = c[(i + 1) % 4];
    best = std::min(best, DistancePointSegment(a.x, a.y, b.x, b.y, px, py));
  }
  picks.Add(this, best);
}

uint32_t oRectangle::SelectInPolygon(int32_t ax1, int32_t ax2, int32_t ay1, int32_t ay2, const cContour* polygon,
                                     const uint8_t* layerFlags, bool keep)
{
  tPoint c[4];
  GetCorners(c);
  return SelectPointsInPolygon(this, c, 4, ax1, ax2, ay1, ay2, polygon, layerFlags, keep);
}

// ---- XML ----

void oRectangle::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // The corners are written unturned next to the rotation, which is the form ReadXmlRectangle
  // passes back to Set.
  writer << "<rectangle" << m2s("x1", x1) << m2s("y1", y1) << m2s("x2", x2) << m2s("y2", y2)
         << XmlBoolAttribute("locked", locked, 0) << XmlIntAttribute("layer", layer)
         << XmlRotationAttribute("rot", rotation);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

void ReadXmlRectangle(cXmlReadContext& reader, oAny* owner)
{
  auto* rectangle = new oRectangle(owner);
  // Values are collected first because attributes may come in any order and the corners must be
  // sorted together. Coordinates that are absent stay 0.
  int32_t corners[4] = {0, 0, 0, 0};
  int layer = 0;
  bool locked = false;
  cRotation rotation;
  QString groupRefs;
  static const char* const cornerNames[] = {"x1", "y1", "x2", "y2"};
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    for (int i = 0; i < 4; ++i)
      if (key == QLatin1String(cornerNames[i])) {
        valid = ParseXmlPosition(value, corners[i]);
        return true;
      }
    if (key == QLatin1String("locked"))
      valid = ParseXmlBoolKeeping(value, locked);
    else if (key == QLatin1String("layer"))
      valid = ParseXmlLayerOf(rectangle, value, layer);
    else if (key == QLatin1String("rot"))
      valid = ParseRotation(value, rotation);
    else if (key == QLatin1String("grouprefs"))
      valid = ParseXmlString(value, groupRefs);
    else
      return false;
    return true;
  });
  // Set runs after all attributes are read, and the object goes to its owner only once it is
  // complete.
  reader.SkipXmlElement();
  rectangle->Set(corners[0], corners[1], corners[2], corners[3], layer, rotation);
  rectangle->SetLockedFlag(locked);
  InsertXmlLayerObject(reader, owner, rectangle, groupRefs);
}

bool oRectangle::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  return IsIncludedOnLayer(buffer, GetLayer());
}
