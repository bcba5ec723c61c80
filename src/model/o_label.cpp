/*
 * Implements labels, texts whose wording is taken from the net or bus they sit on instead of being
 * stored. ShowsXref splits most of the work: a plain label is handled by oText, while a
 * cross-reference label has its own drawing, box, marking and picking. For the latter GetValue
 * builds the text from the sheet reference found on the net, GetXrefMetrics measures it, and
 * DrawXref and GetLabelBox both use those measures, so outline and box stay in step. Simulation
 * labels carry their own text and are not saved.
 */
#include "model/o_label.h"

#include "UI/Inspector/PropertySet.h"
#include "font/textlayout.h"
#include "geometry/geomutils.h"
#include "geometry/overlap.h"
#include "kelvorc.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_segmen.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "optionvariables.h"
#include "output/anyplotdevice.h"
#include "settings.h"

#include <algorithm>

namespace LabelDetail {

// Added to half the text size for the outline's half height.
constexpr int32_t kOutlineMargin = 203200;
constexpr int32_t kOutlineWidth = 81280;
// Longest arm of the origin cross. A text of size 406400 would give arms of 203200, which are cut
// to 162560.
constexpr int32_t kMaxOriginCross = 162560;
// Cross-reference labels are picked at their origin like texts.
constexpr int32_t kPickReference = 812800;

// The format in force for cross-reference labels.
QString XrefFormat()
{
  return GetStringOrFallback(OptionVariables.xrefLabelFormat);
}

// A net name with an overbar open at its end closes it, so that the cross-reference
// part behind it is not overlined.
QString CloseOverbar(const QString& name)
{
  static const QString markup = QStringLiteral("\\!\r\n");
  // Names without any of these characters cannot hold an overbar, which spares the parser for
  // ordinary names.
  if (std::none_of(name.begin(), name.end(), [](QChar c) { return markup.contains(c); }))
    return name;
  // "!RST" leaves its bar open and becomes "!RST!"; a name that already closes it is returned
  // unchanged.
  return ParseTextMarkup(name).overbarAtEnd ? name + QLatin1Char('!') : name;
}

QString RowLetter(int row)
{
  // Row 1 gives 64 + 1, the letter A, and row 2 gives B. Row 0 stands for an unknown cell.
  return row ? QString(QChar(64 + row)) : QStringLiteral("?");
}

// Raised while a label's owner computes its box, which asks the label again.
int boxDepth = 0;

} // namespace LabelDetail

void oLabel::Set(int32_t ax, int32_t ay, int32_t aSize, int aRatio, int aFont, cRotation aRotation, int aLayer,
                 bool aXref)
{
  // The text is left empty because GetValue supplies it whenever it is needed.
  oText::Set(ax, ay, aSize, aRatio, aFont, aRotation, aLayer, QString(), alBottomLeft);
  m_xref = aXref;
}

bool oLabel::ShowsXref() const
{
  // The flag alone is not enough: a label on a bus, or one without an owner, is treated as plain
  // text even with m_xref set.
  const oAny* segment = Parent();
  return m_xref && segment && segment->Parent() && segment->Parent()->ToNet();
}

QString oLabel::GetXrefText() const
{
  // Call this only when ShowsXref is true, as the two owners are followed here without a test.
  const oNet* net = Parent()->Parent()->ToNet();
  // Quarter turns plus 4 when mirrored: R90, R180, MR0 and MR90 look backwards first.
  const int orientation = (GetRotation().word >> 10) & 7;
  // A rotation word of 1024 gives 1 and 4096 gives 4, both backwards; 0 and 3072 give 0 and 3,
  // both forwards. Angles between quarter turns are rounded down.
  const bool backwards = orientation == 1 || orientation == 2 || orientation == 4 || orientation == 5;
  int sheet = 0;
  uint8_t column = 0, row = 0;
  // The side the label points to is tried first; the other is used only if nothing was found
  // there.
  const bool found = backwards ? net->FindPreviousSheetReference(sheet, column, row) ||
                                   net->FindNextSheetReference(sheet, column, row)
                               : net->FindNextSheetReference(sheet, column, row) ||
                                   net->FindPreviousSheetReference(sheet, column, row);
  // A null string, not merely an empty one, tells GetValue to fall back to the name of the
  // segment.
  if (!found)
    return QString();
  QString text = LabelDetail::XrefFormat();
  // %F prints nothing, it only asks DrawXref for the outline. A format of "%F%N/%S.%C%R" with net
  // CLK, sheet 2, column 3 and row 1 gives "CLK/2.3A".
  text.replace(QLatin1String("%F"), QString());
  text.replace(QLatin1String("%S"), QString::number(sheet));
  text.replace(QLatin1String("%C"), column ? QString::number(column) : QStringLiteral("?"));
  text.replace(QLatin1String("%R"), LabelDetail::RowLetter(row));
  // The name goes in last: placeholders in it stay as they are.
  text.replace(QLatin1String("%N"), LabelDetail::CloseOverbar(net->GetName()));
  return text;
}

QString oLabel::GetValue() const
{
  // Tests for null, so an empty simulation text is shown as empty and does not bring the net name
  // back.
  if (m_simulation && !m_simulationText.isNull())
    return m_simulationText;
  const oAny* segment = Parent();
  if (!segment)
    return QString();
  if (ShowsXref()) {
    const QString text = GetXrefText();
    if (!text.isNull())
      return text;
  }
  // On a bus a set alias takes the place of the full name.
  if (const oBus* bus = segment->Parent() ? segment->Parent()->ToBus() : nullptr) {
    const QString alias = bus->GetAlias();
    if (!alias.isEmpty())
      return alias;
  }
  return segment->GetName();
}

bool oLabel::CanChangeProperty(int kind) const
{
  return oText::CanChangeProperty(kind) || (kind == pkXref && GetNet());
}

void oLabel::ChangeXref(bool on)
{
  // Labels without a net ignore the change and leave no undo step.
  if (GetNet())
    ChangeFieldUndoable(this, m_xref, on);
}

bool oLabel::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // The net is tested first, so on a label without one the xref entry is not taken from the
  // record.
  if (GetNet() && record.Take(pkXref))
    ChangeXref(record.xref);
  return oText::ApplyPaintRoller(record);
}

void oLabel::GetXrefMetrics(int32_t& halfHeight, int32_t& tipDistance, int32_t& length) const
{
  // For a size of 406400 this is 203200 + 203200 = 406400. The tip distance is the same, which
  // gives the outline a point with 45 degree sides.
  halfHeight = GetSize() / 2 + LabelDetail::kOutlineMargin;
  tipDistance = halfHeight;
  // A cell found later must not make the outline grow: "?" is measured as "99".
  QString text = ParseTextMarkup(GetValue()).plainText;
  text.replace(QLatin1Char('?'), QLatin1String("99"));
  const oDrawing* drawing = GetOwnerDrawing();
  const bool oldFont = drawing && drawing->GetKeepOldVectorFont();
  // Half the half height is added as room behind the text, 203200 in the example above.
  length = MeasureTextWidth(text, GetSize(), GetRatio(), GetEffectiveFont(true), oldFont) + halfHeight / 2;
}

void oLabel::DrawXref(std::vector<std::unique_ptr<oAny>>* output, AnyPlotDevice& device,
                      const cDrawingSettings* settings, const cTransformation& transformation)
{
  using namespace LabelDetail;
  // One routine serves two uses: with an output list it creates wire and text objects for the
  // caller, without one it plots to the device. Both must give the same picture, so change the
  // geometry for both.
  int32_t h = 0, tip = 0, w = 0;
  GetXrefMetrics(h, tip, w);
  int32_t x = 0, y = 0;
  GetCenter(x, y);
  const tPoint origin = transformation.TransformPoint(tPoint(x, y));
  const int32_t size = GetSize();
  const int layer = GetLayer();
  // Used without an outline. With h put in, the y part comes to -(size / 2) - 40640, so the text
  // starts a little below the middle line.
  tPoint offset(tip, kMaxOriginCross - h);
  if (XrefFormat().contains(QLatin1String("%F"))) {
    cTransformation placed = transformation;
    cRotation rotation = GetRotation();
    // Afterwards placed maps points measured from the label's origin along its own direction, so
    // the corners below can be given unturned.
    placed.Move(rotation, x, y);
    const tPoint p1 = placed.TransformPoint(tPoint(tip, h));
    const tPoint p2 = placed.TransformPoint(tPoint(tip + w, h));
    const tPoint p3 = placed.TransformPoint(tPoint(tip, -h));
    const tPoint p4 = placed.TransformPoint(tPoint(tip + w, -h));
    // Five lines closing the flag: from the origin to both near corners, along the two long sides,
    // and across the far end.
    const tPoint lines[5][2] = {{origin, p1}, {p1, p2}, {origin, p3}, {p3, p4}, {p2, p4}};
    for (const auto& line : lines) {
      if (output) {
        auto wire = std::make_unique<oWire>(nullptr);
        wire->Set(line[0].x, line[0].y, line[1].x, line[1].y, kOutlineWidth, layer, 0);
        output->push_back(std::move(wire));
      } else {
        device.Line(line[0].x, line[0].y, line[1].x, line[1].y, kOutlineWidth, uint16_t(layer));
      }
    }
    // Inside the outline the text is moved down by half its size, which centres it on the origin's
    // line.
    offset = tPoint(tip, -size / 2);
  }
  cTransformation shifted = transformation;
  // The offset is measured along the label, so it is turned by the label's rotation before it is
  // added to the shift.
  const tPoint turned = cTransformation(cRotation(uint16_t(GetRotation().word)), 0, 0).TransformPoint(offset);
  shifted.offsetX += turned.x;
  shifted.offsetY += turned.y;
  if (output) {
    const tPoint at = shifted.TransformPoint(tPoint(x, y));
    auto text = std::make_unique<oText>(Parent());
    // The current wording is written into the new text as a fixed string, since an oText does not
    // look up the net.
    text->Set(at.x, at.y, size, GetRatio(), GetEffectiveFont(true), GetRotation(), layer, GetValue(), alBottomLeft);
    output->push_back(std::move(text));
    return;
  }
  // The text is drawn shifted, so an origin cross from oText would appear in the wrong place. It
  // is suppressed for that call, the former setting is restored, and the cross is drawn below at
  // the true origin.
  const bool suppressed = settings && settings->suppressTextOrigins;
  if (settings)
    settings->suppressTextOrigins = true;
  oText::Draw(device, settings, shifted);
  if (settings)
    settings->suppressTextOrigins = suppressed;
  if (CachedOptions.showTextOrigins && device.IsScreenMode()) {
    const int32_t r = std::min(size / 2, kMaxOriginCross);
    device.Line(origin.x - r, origin.y, origin.x + r, origin.y, 0, uint16_t(layer));
    device.Line(origin.x, origin.y - r, origin.x, origin.y + r, 0, uint16_t(layer));
  }
}

void oLabel::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  if (settings && !settings->GetLayerInfo().IsShown(GetLayer()))
    return;
  if (ShowsXref())
    DrawXref(nullptr, device, settings, transformation);
  else
    oText::Draw(device, settings, transformation);
  // The canvas links a selected label to the wiring it names.
  const oSegment* segment = Parent() ? Parent()->ToSegment() : nullptr;
  if (device.DrawsSelectionLinks() && segment && !segment->HasFlags(ofMarkedInside) && HasFlags(0xd0f)) {
    int32_t x = 0, y = 0;
    GetCenter(x, y);
    const tPoint at = transformation.TransformPoint(tPoint(x, y));
    // The link runs from the label's origin to the closest point on the segment's wires, with line
    // width 0.
    const tPoint wire = segment->GetNearestWirePoint(at);
    device.Line(wire.x, wire.y, at.x, at.y, 0, uint16_t(GetLayer()));
  }
}

bool oLabel::Equals(const oAny* other) const
{
  const oLabel* label = other ? other->ToLabel() : nullptr;
  return label && label->m_xref == m_xref && oText::Equals(other);
}

void oLabel::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToLabel() : nullptr);
}

cBox oLabel::GetLabelBox() const
{
  if (!ShowsXref())
    return oText::GetBoundingBox();
  int32_t h = 0, tip = 0, w = 0;
  GetXrefMetrics(h, tip, w);
  const int32_t cross = std::min(GetSize() / 2, LabelDetail::kMaxOriginCross);
  const int32_t far = tip + w + LabelDetail::kOutlineWidth;
  // The box is built in the label's own unturned coordinates: from the end of the origin cross
  // behind the tip to the two far corners including the line width. It is turned and moved into
  // place only at the end.
  cBox box(-cross, 0, -cross, 0);
  box.Unite(cBox(far, h + LabelDetail::kOutlineWidth, far, h + LabelDetail::kOutlineWidth));
  box.Unite(cBox(far, -h - LabelDetail::kOutlineWidth, far, -h - LabelDetail::kOutlineWidth));
  int32_t x = 0, y = 0;
  GetCenter(x, y);
  box.Transform(cTransformation(GetRotation(), x, y));
  return box;
}

cBox oLabel::GetBoundingBox() const
{
  cBox box = GetLabelBox();
  // The segment's box is added, and computing that asks its labels again. The counter makes those
  // inner calls return their own box only, which ends the recursion; it is shared by all labels,
  // so it must return to 0 here.
  if (Parent() && LabelDetail::boxDepth == 0) {
    ++LabelDetail::boxDepth;
    box.Unite(Parent()->GetBoundingBox());
    --LabelDetail::boxDepth;
  }
  return box;
}

void oLabel::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  oText::GetProperties(record, brief);
  if (GetNet()) {
    record.xref = m_xref;
    record.Mark(pkXref);
  }
}

bool oLabel::IsConnectedTo(const oAny* object) const
{
  return IsConnectedAtOrigin(object);
}

cLayerSet oLabel::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkAlign, pkLayer, pkSize, pkRatio, pkFont, pkRotation, pkTextMarker, pkXref,
                               pkPosition, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oLabel::GetContextCommands() const
{
  // Align, Copy, Delete, Mirror, Move, Rotate, Show.
  static const cLayerSet commands{30, 46, 48, 83, 86, 127, 134, cLayerSet::BSEND};
  return commands;
}

bool oLabel::MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                         uint8_t& outFlag)
{
  if (!ShowsXref())
    return oText::MarkAtPoint(px, py, layers, selectedOnly, options, outFlag);
  if (HasFlags(ofMarkedInside))
    return false;
  int32_t x = 0, y = 0;
  GetCenter(x, y);
  oAny* segment = Parent();
  // Both owners exist at this point because ShowsXref was true, so the segment is used without a
  // test.
  if (HasFlags(ofMarked)) {
    // A moving label takes the wiring at its point along, unless a pin holds it there.
    if (segment->HasConnectionAt(x, y, kNetLayer, 0))
      return false;
    // Set before the segment is called, so that the label answers at once if the marking comes
    // round to it again.
    SetFlags(ofMarkedInside | ofPointMarks);
    uint8_t flag = 0;
    segment->MarkAtPoint(x, y, cLayerSet(kNetLayer), false, options, flag);
    return true;
  }
  // An unmarked label joins only when the moved point is exactly its origin, unless selectedOnly
  // is set.
  if ((px != x || py != y) && !selectedOnly)
    return false;
  SetFlags(ofMarkedInside | ofPointMarks);
  return true;
}

void oLabel::CollectHits(int32_t px, int32_t py, cPickList& picks)
{
  if (!ShowsXref()) {
    oText::CollectHits(px, py, picks);
    return;
  }
  if (!picks.Accepts(this))
    return;
  int32_t x = 0, y = 0;
  GetCenter(x, y);
  const int32_t distance = int32_t(VectorLength(double(px) - x, double(py) - y));
  picks.Add(this, ScalePickDistance(distance, LabelDetail::kPickReference));
}

// ---- XML ----

void oLabel::WriteXml(cXmlWriter& writer) const
{
  // Simulation labels are results and not part of the design, so they stay out of the file.
  if (XmlWriterSkipsObject(writer, this, false) || m_simulation)
    return;
  int32_t x = 0, y = 0;
  GetCenter(x, y);
  writer << "<label" << m2s("x", x) << m2s("y", y) << m2s("size", GetSize()) << XmlIntAttribute("layer", GetLayer())
         << XmlEnumAttributeFromTable("font", GetFont(), TextFontNames, tfProportional)
         << XmlIntAttributeDefault("ratio", GetRatio(), 8) << XmlRotationAttribute("rot", GetRotation());
  // The alignment is written only when it differs from bottom left and the target format knows it;
  // its use is then noted in the writer.
  if (GetAlignment() != alBottomLeft && !writer.Omits(xoLabelAlign)) {
    writer << XmlEnumAttributeFromTable("align", GetAlignment(), TextAlignNames, alBottomLeft);
    writer.SetUsed(xuLabelAlign);
  }
  writer << XmlBoolAttribute("xref", m_xref, 0);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

void ReadXmlLabel(cXmlReadContext& reader, oAny* segment)
{
  auto* label = new oLabel(segment);
  // Text attributes are gathered here first and reach the label in the closing Insert, once all of
  // them are known.
  cTextXmlFields fields;
  bool xref = false;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("xref"))
      valid = ParseXmlBoolKeeping(value, xref);
    else if (key == QLatin1String("align"))
      valid = ParseXmlEnum(value, TextAlignNames, fields.align);
    else
      return fields.Read(label, key, value, valid);
    return true;
  });
  reader.SkipXmlElement();
  // Set directly and without undo, since the label is still being loaded and not yet in the
  // segment.
  label->SetXref(xref);
  fields.Insert(reader, segment, label);
}
