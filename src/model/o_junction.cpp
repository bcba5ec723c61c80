/*
 * Implements a junction as a dot of fixed size at one point of a net segment. Drawing, picking,
 * the bounding box and comparison all work from that point and the layer, without any stored size.
 * Marking for a drag is the part that depends on the owner: the junction asks its segment whether
 * something holds the point, and otherwise has the wiring there marked as well. Changes by the
 * user go through undoable placement, while loading fills a new junction completely before the
 * segment receives it.
 */
#include "model/o_junction.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "model/o_smd.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"
#include "settings.h"

namespace JunctionDetail {
// The dot is 40 mil across and picked like a 20 mil circle.
constexpr int32_t kDiameter = 325120;
// Half of the diameter above: at 8128 units to the mil, 20 mil make 162560.
constexpr int32_t kPickReference = 162560;
} // namespace JunctionDetail

bool oJunction::CanChangeProperty(int kind) const
{
  if (kind == pkPosition || kind == pkGroupRefs)
    return true;
  return Parent() && Parent()->CanChangeProperty(kind);
}

bool oJunction::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  bool placed = true;
  if (record.Take(pkPosition)) {
    // A junction has no direction, so a default rotation is passed just to satisfy the shared
    // placement routine.
    cRotation rotation;
    placed = PlaceTransformed(rotation, record.x1, record.y1, record.dx1, record.dy1,
                              true, nullptr);
  }
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  // Called in a statement of its own, so the owner gets the record even when the placement failed.
  const bool ownerResult = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  return placed && ownerResult;
}

bool oJunction::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  visitor.Visit(this, transformation);
  return true;
}

void oJunction::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  // Without settings there is no layer filter and the dot is drawn.
  if (settings && !settings->GetLayerInfo().IsShown(layer))
    return;
  const tPoint centre = transformation.TransformPoint(tPoint(x, y));
  // Only screen output skips dots outside the view; a plot or export receives them regardless of
  // position.
  if (device.IsScreenMode() && !device.IsCircleVisible(centre.x, centre.y, 2 * JunctionDetail::kDiameter))
    return;
  device.Dot(centre.x, centre.y, JunctionDetail::kDiameter, layer);
}

bool oJunction::Equals(const oAny* other) const
{
  const oJunction* junction = other ? other->ToJunction() : nullptr;
  return junction && junction->x == x && junction->y == y && junction->layer == layer;
}

void oJunction::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToJunction() : nullptr);
}

cBox oJunction::GetBoundingBox() const
{
  using JunctionDetail::kDiameter;
  // Reaches a full diameter to each side, so the box is 650240 units wide, twice the dot, and
  // leaves a margin around it.
  return cBox(x - kDiameter, y - kDiameter, x + kDiameter, y + kDiameter);
}

void oJunction::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  if (Parent())
    Parent()->GetProperties(record, brief);
  record.x1 = x;
  record.y1 = y;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

bool oJunction::IsConnectedTo(const oAny* object) const
{
  if (!object)
    return false;
  // The question is turned round, because the wire knows its own ends.
  if (object->ToWire())
    return object->IsConnectedTo(this);
  if (object->ToLabel()) {
    int32_t lx = 0, ly = 0;
    object->GetCenter(lx, ly);
    // A label connects only at exactly the same point; there is no tolerance.
    return lx == x && ly == y;
  }
  return false;
}

uint32_t oJunction::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                    const uint8_t* layerFlags, bool keep)
{
  return SelectPointInPolygon(this, x, y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

void oJunction::TransformUndoable(const cTransformation& transformation, bool)
{
  ModifyObjectUndoable(this, [this, transformation] { Transform(&transformation); });
}

cLayerSet oJunction::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkPosition, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oJunction::GetContextCommands() const
{
  // Delete, Move, Show.
  static const cLayerSet commands{48, 86, 134, cLayerSet::BSEND};
  return commands;
}

bool oJunction::MarkAtPoint(int32_t px, int32_t py, const cLayerSet&, bool selectedOnly, int options,
                            uint8_t& outFlag)
{
  if (HasFlags(ofMarkedInside))
    return false;
  const bool moving = (selectedOnly && HasFlags(ofSelectionTest)) || HasFlags(ofMarked);
  if (!moving) {
    // A junction that is not moving itself is marked when the given point is exactly its own, or
    // when selectedOnly is set, where the point does not matter.
    if ((px != x || py != y) && !selectedOnly)
      return false;
    SetFlags(ofMarkedInside | ofPointMarks);
    return true;
  }
  oAny* segment = Parent();
  // Something that connects here and is not moving along holds the junction in place, so it stays
  // unmarked.
  if (segment && segment->HasConnectionAt(x, y, layer, 0))
    return false;
  // Set before the segment is called, since the segment may ask this junction again and must then
  // find it done.
  SetFlags(ofMarkedInside | ofPointMarks);
  if (segment)
    segment->MarkAtPoint(x, y, cLayerSet(layer), false, options, outFlag);
  return true;
}

void oJunction::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  const int32_t distance = int32_t(VectorLength(double(px) - x, double(py) - y));
  picks.Add(this, ScalePickDistance(distance, JunctionDetail::kPickReference));
}

bool oJunction::Transform(const cTransformation* transformation)
{
  if (transformation)
    transformation->TransformPoint(x, y);
  return true;
}

// ---- XML ----

void oJunction::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<junction" << m2s("x", x) << m2s("y", y);
  // Groups are written only when the target format takes them, and their use is noted in the
  // writer. The layer is not written at all.
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

void ReadXmlJunction(cXmlReadContext& reader, oAny* segment)
{
  // The segment is set as owner here, but the junction becomes its child only with the Insert at
  // the end.
  auto* junction = new oJunction(segment);
  QString groupRefs;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("x"))
      valid = ParseXmlPosition(value, junction->x);
    else if (key == QLatin1String("y"))
      valid = ParseXmlPosition(value, junction->y);
    else if (key == QLatin1String("grouprefs"))
      valid = ParseXmlString(value, groupRefs);
    else
      return false;
    return true;
  });
  reader.SkipXmlElement();
  // Done after all attributes are read, so their order in the element does not matter; without
  // grouprefs the string is still null.
  junction->SetGroupRefsFromNamesAfterLoad(groupRefs);
  segment->Insert(junction);
}
