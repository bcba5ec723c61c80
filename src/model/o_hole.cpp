/*
 * Gives a drilled hole its behaviour: a centre, a drill, a lock and the inherited group references
 * are edited, drawn, hit-tested, turned into contours and stored as XML. Edits by commands go
 * through the undo helpers, while loading uses the plain setters. The stop mask opening is not
 * stored: it is derived from the drill and the drawing's design rules whenever bounds or drawing
 * need it, so it follows a change of either. Layer numbers select the part of the hole that is
 * meant: 20 the outline, 45 the drill, 29 and 30 the stop openings.
 */
#include "model/o_hole.h"

#include "UI/Inspector/PropertySet.h"
#include "autorouter/shapestack.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "commands/cutpaste.h"
#include "output/drillsymbols.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "model/o_circle.h"
#include "model/o_drawin.h"
#include "model/o_smd.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <algorithm>
#include <utility>

void oHole::Set(int32_t ax, int32_t ay, int32_t aDrill)
{
  x = ax, y = ay, drill = aDrill;
}

int32_t oHole::GetStopFrame() const
{
  const oDrawing* drawing = GetOwnerDrawing();
  const cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr;
  return rules ? rules->GetStopMaskFrame(drill) : 0;
}

// ---- properties and undoable changes ----

bool oHole::CanChangeProperty(int kind) const
{
  // The lock blocks the position alone; drill and group references stay changeable on a locked
  // hole.
  switch (kind) {
  case pkDrill:
  case pkGroupRefs:
    return true;
  case pkPosition:
    return !locked;
  default:
    return false;
  }
}

cLayerSet oHole::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkDrill, pkLocked, pkPosition, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oHole::GetContextCommands() const
{
  // Copy, Delete, Lock, Move, Show.
  static const cLayerSet commands{46, 48, 74, 86, 134, cLayerSet::BSEND};
  return commands;
}

void oHole::ChangeDrill(int value)
{
  ChangeFieldUndoable(this, drill, value);
}

bool oHole::SetLocked(bool on)
{
  ChangeFieldUndoable(this, locked, on);
  return true;
}

void oHole::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The centre goes into x1 and y1 but is marked under three kinds, so it is found as a whole
  // position and as a single coordinate. The brief argument makes no difference.
  record.x1 = x, record.y1 = y;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.drill = drill;
  record.Mark(pkDrill);
  record.locked = locked;
  record.Mark(pkLocked);
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

bool oHole::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // The position comes before the lock: a record that carries both places the hole while its
  // previous lock state still holds. A hole has no angle, hence the default rotation.
  if (record.Take(pkDrill))
    ChangeDrill(record.drill);
  if (record.Take(pkPosition)) {
    cRotation upright;
    PlaceTransformed(upright, record.x1, record.y1, record.dx1, record.dy1, false,
                     nullptr);
  }
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return true;
}

bool oHole::Equals(const oAny* other) const
{
  // Lock and group references do not count: a locked and an unlocked hole with the same centre and
  // drill are equal.
  const oHole* hole = other ? other->ToHole() : nullptr;
  return hole && hole->x == x && hole->y == y && hole->drill == drill;
}

void oHole::Exchange(oAny* other)
{
  // Swaps whole objects through the defaulted copy operations, so a field added to the class is
  // exchanged without a change here. Null or an object of another type changes nothing.
  if (oHole* hole = other ? other->ToHole() : nullptr)
    std::swap(*this, *hole);
}

bool oHole::ContainsObject(const oAny* object, bool) const
{
  const oLayer* layer = object ? object->ToLayer() : nullptr;
  if (!layer)
    return false;
  // Accepts 45 as well, which IsOnLayer leaves out; a contour for 45 is therefore refused although
  // the layer contains the hole.
  const int number = layer->GetLayer();
  return number == 20 || number == 29 || number == 30 || number == 45;
}

// ---- geometry ----

cBox oHole::GetBoundingBox() const
{
  // The drill symbol may be larger than the hole.
  const int32_t h = std::max(drill + GetStopFrame(), DrillSymbols.diameter + DrillSymbols.width) / 2;
  // Half the larger diameter, around the centre: drill 1000 with frame 200 against a symbol of 800
  // gives h = 600, a box 1200 wide.
  return cBox(x - h, y - h, x + h, y + h);
}

bool oHole::Transform(const cTransformation* transformation)
{
  if (transformation)
    transformation->TransformPoint(x, y);
  return true;
}

void oHole::TransformUndoable(const cTransformation& transformation, bool)
{
  // The lambda holds its own copy of the transformation, so it does not depend on the caller's
  // object.
  ModifyObjectUndoable(this, [this, transformation] { Transform(&transformation); });
}

bool oHole::AddToPolygonCalculator(cContour& calculator, int extension, int layer, int options) const
{
  if (!IsOnLayer(layer))
    return false;
  // Bit 0 of the options asks for a true circle, otherwise the outline is approximated with the
  // precision taken from the options. The extension counts on both sides: drill 800 with extension
  // 200 gives a diameter of 1200. The stop frame is not added, not even on 29 and 30.
  if (options & 1)
    calculator.SetCircleShape(x, y, drill + 2 * extension);
  else
    calculator.SetCircle(x, y, drill + 2 * extension, PolygonOutlinePrecision(options));
  return true;
}

// ---- drawing ----

bool oHole::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  if (!visitor.Visit(this, transformation))
    return true;
  int32_t cx = x, cy = y;
  transformation.TransformPoint(cx, cy);
  // VisitHole gets the transformed centre and the radius. When it answers true, the hole is dealt
  // with and no outline circle follows.
  if (visitor.VisitHole(cx, cy, drill / 2) || visitor.IgnoresGeneratedObjects())
    return true;
  // The circle keeps untransformed coordinates because the visitor receives the transformation
  // with it. It lives on the stack, so a visitor must not keep its address.
  oCircle circle(Parent());
  circle.Set(x, y, drill / 2, 0, 20);
  visitor.Visit(&circle, transformation);
  return true;
}

void oHole::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& dragged)
{
  // A locked hole stays in a move preview, but a copy or paste carries it along.
  const cTransformation& transformation = DragTransformationOf(locked, dragged);
  int32_t cx = x, cy = y;
  transformation.TransformPoint(cx, cy);
  // Skipping is for screens; other devices get the hole wherever it lies. The margin allows for a
  // symbol that reaches past the hole.
  if (device.IsScreenMode() && !device.IsCircleVisible(cx, cy, drill + 1625600))
    return;
  // Null settings mean that all layers are drawn.
  const auto shown = [settings](int layer) { return !settings || settings->GetLayerInfo().IsShown(layer); };
  if (shown(20)) {
    device.Circle(cx, cy, drill / 2, 0, 20);
    if (device.drillMarkers)
      device.DrawMarker(cx, cy, drill, IdentityTransformation);
  }
  // A hole goes through the whole board: a drill device writes it into the file of the
  // through span, not of a span of the first layer alone.
  if (shown(45))
    device.Drill(cx, cy, drill, 45, ThroughViaSpan);
  const int32_t frame = GetStopFrame();
  for (int layer : {29, 30})
    if (shown(layer))
      DrawPadShape(device, psRound, cx, cy, drill, frame, transformation.rotation, uint16_t(layer), 0);
}

bool oHole::IsHidden(AnyPlotDevice& device) const
{
  if (device.objectFilter[0] || device.objectFilter[2])
    return true;
  return oAny::IsHidden(device);
}

// ---- picking and area selection ----

void oHole::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  // The difference is taken in double, since two far apart int32_t coordinates could overflow:
  // 2000000000 minus -2000000000 does not fit.
  const int32_t distance = int32_t(VectorLength(double(px) - x, double(py) - y));
  picks.Add(this, ScalePickDistance(distance, drill / 2));
}

uint32_t oHole::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                const uint8_t* layerFlags, bool keep)
{
  // Just the centre is tested; a hole whose rim reaches into the area stays unselected.
  return SelectPointInPolygon(this, x, y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

// ---- XML ----

void oHole::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<hole" << m2s("x", x) << m2s("y", y) << m2s("drill", drill);
  // An unlocked hole gets no attribute, which the reader takes as false.
  if (locked && !writer.Omits(xoLocked)) {
    writer << XmlBoolAttribute("locked", locked, 0);
    writer.SetUsed(xuLocked);
  }
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

void ReadXmlHole(cXmlReadContext& reader, oAny* owner)
{
  auto* hole = new oHole(owner);
  // Values are gathered first and set together afterwards, so the order of the attributes does not
  // matter and an absent one leaves 0 or false.
  int32_t x = 0, y = 0, drill = 0;
  bool locked = false;
  QString groupRefs;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("x"))
      valid = ParseXmlPosition(value, x);
    else if (key == QLatin1String("y"))
      valid = ParseXmlPosition(value, y);
    else if (key == QLatin1String("drill"))
      valid = ParseXmlSize(value, drill, 64000000);
    else if (key == QLatin1String("locked"))
      valid = ParseXmlBoolKeeping(value, locked);
    else if (key == QLatin1String("grouprefs"))
      valid = ParseXmlString(value, groupRefs);
    else
      return false;
    return true;
  });
  reader.SkipXmlElement();
  hole->Set(x, y, drill);
  hole->SetLockedFlag(locked);
  hole->SetGroupRefsFromNamesAfterLoad(groupRefs);
  owner->Insert(hole);
}

bool oHole::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  // A copy to a board or a package takes the hole without asking the general rule.
  return buffer.toBoard || buffer.toPackage || oAny::IsIncludedInCopy(buffer);
}
