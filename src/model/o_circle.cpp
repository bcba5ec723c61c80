/*
 * Stores a circle as centre, radius, line width and layer, and covers its editing, drawing,
 * picking, polygon outlines and XML. A drag has two forms, told apart by flag bits: MarkAtPoint
 * sets them, IsCircumferenceMove reads them, and GetTransformedShape then moves the centre or
 * changes the radius. Draw and TransformUndoable both use GetTransformedShape, so preview and
 * stored result follow the same rule. Set, SetSecondPoint and Transform write the fields directly,
 * while the Change methods, SetRadius, SetLocked and TransformUndoable work through the undoable
 * helpers.
 */
#include "model/o_circle.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "geometry/shapes.h"
#include "model/o_drawin.h"
#include "model/o_smd.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

int PolygonOutlinePrecision(int options)
{
  // Bit 0x8 counts only together with 0x4: 0x4 gives coarse, 0xC medium, and 0x8 alone fine.
  if (!(options & 0x4))
    return tmFine;
  return (options & 0x8) ? tmMedium : tmCoarse;
}

void oCircle::Set(int32_t ax, int32_t ay, int32_t aRadius, int32_t aWidth, int aLayer)
{
  x = ax;
  y = ay;
  // No limit is applied here, so callers keep the radius within MaxRadius, and the layer must fit
  // in 8 bits.
  radius = aRadius;
  width = aWidth;
  layer = uint8_t(aLayer);
}

bool oCircle::IsCircumferenceMove() const
{
  // MarkAtPoint brings this state about: it sets 0x2F0, then clears 0x10 for a grab near the rim,
  // which leaves 0x2E0.
  return HasFlags(0xE0) && !HasFlags(0x10);
}

void oCircle::GetTransformedShape(const cTransformation& transformation, int32_t& cx, int32_t& cy,
                                  int32_t& r) const
{
  // TransformUndoable passes the circle's own fields as outputs. That works because the fields are
  // copied out first and the old radius is read before r is written.
  cx = x, cy = y, r = radius;
  if (IsCircumferenceMove()) {
    // The point at the right of the circle follows the cursor; the centre stays.
    const double dx = double(radius) + (double(transformation.offsetX) - transformation.originX);
    // With radius 100 and a cursor offset of (20, 50) from the origin, dx is 120 and dy 50, so the
    // radius becomes 130. A distance of 0 keeps the old radius.
    const double dy = double(transformation.offsetY) - transformation.originY;
    const double distance = std::trunc(std::hypot(dx, dy));
    if (distance != 0)
      r = int32_t(std::min(distance, double(MaxRadius)));
  } else {
    transformation.TransformPoint(cx, cy);
  }
  r = std::min(r, MaxRadius);
}

// ---- properties and undoable changes ----

bool oCircle::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkLayer:
  case pkWidth:
  case pkPosition:
  case pkRadius:
  case pkGroupRefs:
    return !locked;
  default:
    return false;
  }
}

cLayerSet oCircle::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkLayer, pkWidth, pkLocked, pkPosition, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oCircle::GetContextCommands() const
{
  // Copy, Delete, Dimension, Lock, Move, Show.
  static const cLayerSet commands{46, 48, 50, 74, 86, 134, cLayerSet::BSEND};
  return commands;
}

void oCircle::ChangeLayer(int aLayer)
{
  ChangeFieldUndoable(this, layer, aLayer);
}

void oCircle::ChangeWidth(int value)
{
  ChangeFieldUndoable(this, width, value);
}

void oCircle::SetRadius(int32_t value)
{
  ChangeFieldUndoable(this, radius, std::min(value, MaxRadius));
}

bool oCircle::SetLocked(bool on)
{
  ChangeFieldUndoable(this, locked, on);
  return true;
}

int32_t oCircle::SetSecondPoint(int32_t px, int32_t py)
{
  const double distance = std::trunc(std::hypot(double(px) - x, double(py) - y));
  radius = int32_t(std::min(distance, double(MaxRadius)));
  return radius;
}

void oCircle::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.x1 = x, record.y1 = y;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.locked = locked;
  record.Mark(pkLocked);
  record.radius = radius;
  record.Mark(pkRadius);
  record.layer = layer;
  record.Mark(pkLayer);
  record.width = width;
  record.Mark(pkWidth);
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

bool oCircle::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);
  if (record.Take(pkRadius))
    SetRadius(record.radius);
  if (record.Take(pkWidth))
    ChangeWidth(record.width);
  PlaceFromRecord(record, cRotation(), x, y, false);
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return true;
}

bool oCircle::Equals(const oAny* other) const
{
  // Locked state, flags and groups are not compared: circles that differ in those alone are equal.
  const oCircle* circle = other ? other->ToCircle() : nullptr;
  return circle && circle->x == x && circle->y == y && circle->radius == radius && circle->width == width &&
         circle->layer == layer;
}

void oCircle::Exchange(oAny* other)
{
  if (oCircle* circle = other ? other->ToCircle() : nullptr)
    std::swap(*this, *circle);
}

// ---- geometry ----

cBox oCircle::GetBoundingBox() const
{
  // The radius follows the cursor during such a move, so the stored one bounds nothing and the
  // whole drawing area is answered.
  if (IsCircumferenceMove())
    return DrawingArea;
  // Half the line lies outside the radius: radius 100 and width 10 reach 105 from the centre.
  const int32_t c = radius + width / 2;
  return cBox(x - c, y - c, x + c, y + c);
}

void oCircle::GetCenter(int32_t& cx, int32_t& cy) const
{
  // In a circumference move the reference point is the right end of the circle, the same point
  // that GetTransformedShape lets follow the cursor.
  cx = IsCircumferenceMove() ? x + radius : x;
  cy = y;
}

bool oCircle::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  transformation->TransformPoint(x, y);
  if (transformation->rotation.IsMirrored())
    layer = uint8_t(GetMirroredLayer(this, layer));
  return true;
}

void oCircle::TransformUndoable(const cTransformation& transformation, bool)
{
  ModifyObjectUndoable(this, [this, transformation] {
    GetTransformedShape(transformation, x, y, radius);
    if (transformation.rotation.IsMirrored())
      layer = uint8_t(GetMirroredLayer(this, layer));
  });
}

bool oCircle::AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const
{
  if (aLayer != layer)
    return false;
  const int precision = PolygonOutlinePrecision(options);
  const int32_t h = width / 2;
  // Radius 100, width 20 and extension 5 give outer 115 and inner 85: the extension widens the
  // ring on both sides. At width 0, h is 0 and the disc grows outwards alone. SetCircle is given a
  // diameter, SetRing radii.
  const int32_t outer = radius + h + extension;
  if (width == 0) {
    calculator.SetCircle(x, y, 2 * outer, precision);
  } else {
    // An inner radius at or below 0 leaves the filled disc of the outer one.
    const int32_t inner = radius - h - extension;
    calculator.SetRing(x, y, inner, inner, outer, outer, true, precision);
  }
  return true;
}

// ---- drawing ----

bool oCircle::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  visitor.Visit(this, transformation);
  return true;
}

void oCircle::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& dragged)
{
  const cTransformation& transformation = DragTransformationOf(locked, dragged);
  const int drawnLayer = GetShownDrawLayer(settings, layer, transformation);
  if (drawnLayer < 0)
    return;
  int32_t cx, cy, r;
  GetTransformedShape(transformation, cx, cy, r);
  // The outer diameter is 2 * r + width, as half the line lies outside at either end. Output other
  // than the screen skips this test.
  if (device.IsScreenMode() && !device.IsCircleVisible(cx, cy, width + 2 * r))
    return;
  if (width == 0)
    device.Pie(cx, cy, 2 * r, uint16_t(drawnLayer));
  else
    device.Circle(cx, cy, r, width, uint16_t(drawnLayer));
}

bool oCircle::IsHidden(AnyPlotDevice& device) const
{
  return IsInFilteredLayerRange(device, layer) ? oAny::IsHidden(device) : true;
}

// ---- picking and marking ----

bool oCircle::MarkAtPoint(int32_t px, int32_t py, const cLayerSet&, bool selectedOnly, int options,
                          uint8_t& outFlag)
{
  if (HasFlags(ofMarked)) {
    if (!HasFlags(ofMarkedInside)) {
      SetFlags(0x2F0);
      // Grabbed near its rim, only the circumference follows the cursor.
      const double distance = std::trunc(std::hypot(double(px) - x, double(py) - y));
      // The rim zone starts beyond two thirds of the radius: at radius 100 the limit is 66, so a
      // grab at 67 changes the radius and one at 66 moves the circle. outFlag is written in this
      // case alone, so the caller must set it beforehand.
      if ((options & 0x4000000) && distance > double(2 * int64_t(radius) / 3)) {
        ClearFlags(0x10);
        outFlag = 1;
      }
    }
  } else if (selectedOnly && HasFlags(ofSelectionTest)) {
    SetFlags(0x2F0);
  }
  return HasFlags(ofPointMarks);
}

void oCircle::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  // For a ring of radius 100 and width 20, d = 103 is within 5 of the middle and gives 3, while d
  // = 108 is measured to the outer edge at 110 and gives 2. For a disc of radius 100, d = 40 gives
  // 40 from the centre and d = 60 gives 40 from the rim.
  const int64_t d = int64_t(std::trunc(std::hypot(double(px) - x, double(py) - y)));
  int64_t e = radius;
  if (width > 0) {
    // Off the ring's middle, the distance is measured to its nearer edge.
    if (std::llabs(d - e) > width / 4)
      e = std::max<int64_t>(d < e ? e - width / 2 : e + width / 2, 0);
  } else if (d < e / 2) {
    // Inside a disc the middle counts as its point.
    e = 0;
  }
  picks.Add(this, int32_t(std::min<int64_t>(std::llabs(d - e), INT32_MAX)));
}

uint32_t oCircle::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                  const uint8_t* layerFlags, bool keep)
{
  // The centre alone is passed on; the radius plays no part, so a circle that merely reaches into
  // the area does not count.
  return SelectPointInPolygon(this, x, y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

// ---- XML ----

void oCircle::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<circle" << m2s("x", x) << m2s("y", y) << XmlBoolAttribute("locked", locked, 0) << m2s("radius", radius)
         << m2s("width", width) << XmlIntAttribute("layer", layer);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

void ReadXmlCircle(cXmlReadContext& reader, oAny* owner)
{
  auto* circle = new oCircle(owner);
  // An attribute left out keeps these values, so a circle without a width is read as a filled
  // disc.
  int32_t x = 0, y = 0, radius = 0, width = 0;
  int layer = 0;
  bool locked = false;
  QString groupRefs;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("x"))
      valid = ParseXmlPosition(value, x);
    else if (key == QLatin1String("y"))
      valid = ParseXmlPosition(value, y);
    else if (key == QLatin1String("locked"))
      valid = ParseXmlBoolKeeping(value, locked);
    else if (key == QLatin1String("radius"))
      valid = ParseXmlSize(value, radius, oCircle::MaxRadius);
    else if (key == QLatin1String("width"))
      valid = ParseXmlSize(value, width, oCircle::MaxWidth);
    else if (key == QLatin1String("layer"))
      valid = ParseXmlLayerOf(circle, value, layer);
    else if (key == QLatin1String("grouprefs"))
      valid = ParseXmlString(value, groupRefs);
    else
      return false;
    return true;
  });
  reader.SkipXmlElement();
  circle->Set(x, y, radius, width, layer);
  circle->SetLockedFlag(locked);
  InsertXmlLayerObject(reader, owner, circle, groupRefs);
}

bool oCircle::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  return IsIncludedOnLayer(buffer, GetLayer());
}
