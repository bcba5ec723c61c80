/*
 * Builds a probe's displayed text from its parent's name, its type and the last simulation result,
 * and draws a marker that ties the text to the parent segment. The marker position is not stored:
 * Draw and GetBoundingBox each ask FindMarkerPoint for it, so it follows changes of the wires and
 * of the text position. Placement and font are left to oText, and the XML functions add only the
 * type to the text's own attributes.
 */
#include "model/o_probe.h"

#include "model/o_drawin.h"
#include "model/o_segmen.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include <utility>

void oProbe::Set(int32_t ax, int32_t ay, int32_t aSize, int aRatio, int aFont, cRotation aRotation, int aLayer)
{
  oText::Set(ax, ay, aSize, aRatio, aFont, aRotation, aLayer, QString(), alBottomLeft);
}

QString oProbe::GetValue() const
{
  // Indexed by type, so the order must match eType.
  static const char* const prefixes[] = {"V(", "Vp(", "I(", "DIG("};
  QString text = Parent() ? Parent()->GetName() : QString();
  // A type outside eType keeps the bare name instead of indexing past the table. For a parent
  // named N1, ptCurrent gives I(N1).
  if (!text.isNull() && type >= ptVoltage && type <= ptDigital)
    text = QLatin1String(prefixes[type]) + text + QLatin1Char(')');
  if (result.isNull())
    return text;
  if (type != ptDigital)
    return text + QLatin1String(" = ") + result;
  // A level reads as high from half a volt on; anything unreadable is low.
  QString number = result;
  // For example, 4.99V is parsed as 4.99 and shows 1, while 480mV leaves 480m, which is no number,
  // and shows 0.
  if (number.endsWith(QLatin1Char('V')))
    number.chop(1);
  bool ok = false;
  const double level = number.toDouble(&ok);
  return text + (ok && level >= 0.5 ? QLatin1String(" = 1") : QLatin1String(" = 0"));
}

bool oProbe::CanChangeProperty(int kind) const
{
  return oText::CanChangeProperty(kind) || (kind == pkXref && GetNet());
}

cLayerSet oProbe::GetSupportedProperties() const
{
  // Alignment, line distance and text are left out, matching the empty Change methods for them in
  // the class.
  static const cLayerSet kinds{pkLayer, pkSize, pkRatio, pkFont, pkRotation, pkPosition, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oProbe::GetContextCommands() const
{
  // Copy, Delete, Move, Rotate, Show; the segment's commands are offered too.
  static const cLayerSet commands{46, 48, 86, 127, 134, cLayerSet::BSEND};
  return commands;
}

bool oProbe::Equals(const oAny* other) const
{
  return other && other->ToProbe() && oText::Equals(other);
}

void oProbe::Exchange(oAny* other)
{
  if (oProbe* probe = other ? other->ToProbe() : nullptr)
    std::swap(*this, *probe);
}

bool oProbe::IsConnectedTo(const oAny* object) const
{
  return IsConnectedAtOrigin(object);
}

bool oProbe::FindMarkerPoint(tPoint p, tPoint& marker) const
{
  const oSegment* segment = Parent() ? Parent()->ToSegment() : nullptr;
  // The marker is left unset here, so callers may use it only after a true result.
  if (!segment)
    return false;
  // The nearest wire point to a spot down and left of the text.
  marker = segment->GetNearestWirePoint(tPoint(p.x - 1625600, p.y - 1625600));
  return true;
}

void oProbe::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  if (settings && !settings->GetLayerInfo().IsShown(GetLayer()))
    return;
  tPoint p;
  GetCenter(p.x, p.y);
  transformation.TransformPoint(p.x, p.y);
  tPoint n;
  // The search gets the transformed text position but the segment's stored wires, so the marker
  // settles on the wire point nearest to where the text is drawn.
  if (FindMarkerPoint(p, n)) {
    const uint16_t layer = uint16_t(GetLayer());
    // At 320000 units per millimetre, the lines are 0.381 mm wide and the square reaches 0.254 mm
    // from its centre.
    const int32_t width = 121920, h = 81280;
    device.Line(n.x, n.y, p.x, p.y, width, layer);
    device.Line(n.x - h, n.y - h, n.x - h, n.y + h, width, layer);
    device.Line(n.x - h, n.y + h, n.x + h, n.y + h, width, layer);
    device.Line(n.x + h, n.y + h, n.x + h, n.y - h, width, layer);
    device.Line(n.x + h, n.y - h, n.x - h, n.y - h, width, layer);
    device.Circle(p.x, p.y, h, width, layer);
  }
  oText::Draw(device, settings, transformation);
}

cBox oProbe::GetBoundingBox() const
{
  // A segment's box includes its probes: the owner's box is asked for only from the
  // outermost call.
  static int depth = 0;
  cBox box = oText::GetBoundingBox();
  tPoint p, n;
  GetCenter(p.x, p.y);
  if (FindMarkerPoint(p, n)) {
    // A radius of 2.54 mm around both ends covers the square and the circle of Draw; the line
    // between them then lies inside the box as well.
    box.IncludeCircle(n.x, n.y, 812800);
    box.IncludeCircle(p.x, p.y, 812800);
  }
  // The counter is shared by all probes, so while the segment gathers its box, other marked probes
  // add only their own extent and the recursion ends.
  if (HasFlags(ofMarked) && Parent() && depth == 0) {
    ++depth;
    box.Unite(Parent()->GetBoundingBox());
    --depth;
  }
  return box;
}

// ---- XML ----

void oProbe::WriteXml(cXmlWriter& writer) const
{
  // Files of the older format know no simulation data.
  if (XmlWriterSkipsObject(writer, this, false) || writer.Omits(xoSpice))
    return;
  writer << "<probe";
  WriteXmlTextElement(writer, true);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << XmlIntAttribute("probetype", type) << "/>\n";
  writer.SetUsed(xuSpice);
}

void ReadXmlProbe(cXmlReadContext& reader, oAny* owner)
{
  auto* probe = new oProbe(oProbe::ptVoltage, owner);
  cTextXmlFields fields;
  int type = oProbe::ptVoltage;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key != QLatin1String("probetype"))
      return fields.Read(probe, key, value, valid);
    // Without this attribute the probe stays a voltage probe.
    valid = ParseXmlIntKeeping(value, type);
    return true;
  });
  reader.SkipXmlElement();
  probe->SetType(type);
  fields.Insert(reader, owner, probe);
}
