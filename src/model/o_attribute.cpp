/*
 * Implements the attribute of the design database, a text that also has a name and a display mode,
 * together with the helpers that find, create, read and write attributes. The value is held as the
 * base class's text; while that is null the owner is asked for it, and the display mode then
 * decides how name and value are joined for showing. Edits go through the undoable modification
 * and afterwards raise a project event. The placeholder helpers split texts such as ">NAME=" into
 * a name and a display mode, from which new attributes can be made in the placeholder's place.
 */
#include "model/o_attribute.h"

#include "UI/Inspector/PropertySet.h"
#include "checks/o_projec.h"
#include "commands/undo.h"
#include "model/namecheck.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/parsexml.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "texttools.h"

#include <QStringList>

#include <algorithm>
#include <utility>

// Reading and writing the XML share this table, so a changed or moved word alters both the files
// written and the words accepted. The null entry ends it.
const char* const AttributeDisplayNames[] = {"off", "value", "name", "both", nullptr};

// Name R and value 10k give "R = 10k" under adBoth. A null value under adBoth still leaves the "R
// = " part.
QString FormatAttributeText(const QString& name, int display, const QString& value)
{
  switch (display) {
  case adValue:
    return value;
  case adName:
    return name;
  case adBoth:
    return name + QLatin1String(" = ") + value;
  default:
    return QString(QLatin1String(""));
  }
}

bool IsReservedAttributeName(const QString& name)
{
  static const char* const reserved[] = {
      ">NAME",          ">PART",           ">GATE",          ">XREF",         ">VALUE",         ">DRAWING_NAME",
      ">SHEET",         ">SHEETNR",        ">SHEETS",        ">LAST_DATE_TIME", ">PLOT_DATE_TIME", ">CONTACT_XREF",
      ">ASSEMBLY_VARIANT", ">MODULE",      ">SHEET_HEADLINE", ">SHEET_TOTAL", ">SHEETNR_TOTAL",  ">SHEETS_TOTAL"};
  // The table is spelled with the leading sign, which entry + 1 skips. So VALUE is reserved, while
  // ">VALUE" and "value" are not: the comparison is exact.
  for (const char* entry : reserved)
    if (name == QLatin1String(entry + 1))
      return true;
  return false;
}

// The position in the marker string is the display mode returned: "!" gives 0, a blank 1, "~" 2
// and "=" 3. "RATING=" thus gives RATING and 3. Without a marker the name stays whole and the mode
// is adValue. Only one character is cut, so "A==" leaves "A=". The test for an empty name must
// come first, since back() needs a character.
int SplitTrailingMarker(const QString& name, QString& baseName)
{
  static const QString markers = QStringLiteral("! ~=");
  const int mode = name.isEmpty() ? -1 : markers.indexOf(name.back());
  if (mode < 0) {
    baseName = name;
    return adValue;
  }
  baseName = name.left(name.size() - 1);
  return mode;
}

std::vector<tPlaceholderText> CollectPlaceholderTexts(oAny* container)
{
  std::vector<tPlaceholderText> result;
  if (!container)
    return result;
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      oText* text = child->ToText();
      // Attributes answer the cast to text as well, so they are left out explicitly even when
      // their value begins with the sign.
      if (!text || child->ToAttribute() || !text->GetText().startsWith(QLatin1Char('>')))
        continue;
      QString name;
      // A text of ">value~" gives VALUE and mode 2. A lone ">" still enters the result, with an
      // empty name and adValue. The entries point at the children and are good only while those
      // live.
      const int display = SplitTrailingMarker(ToUpperAscii(text->GetText().mid(1)), name);
      result.push_back({text, name, display});
    }
  return result;
}

// ---- the shown attribute ----

void oAttribute::Set(int32_t ax, int32_t ay, int32_t aSize, int aRatio, int aFont, cRotation aRotation, int aLayer,
                     int aDisplay, const QString& aName, const QString& aValue, int aAlignment)
{
  oText::Set(ax, ay, aSize, aRatio, aFont, aRotation, aLayer, aValue, aAlignment);
  display = aDisplay;
  name = aName;
}

// An own value, even an empty one, hides the owner's; only a null one asks further. The true
// leaves the owner's attribute texts out of its search, which could otherwise come back to this
// attribute and recurse without end.
QString oAttribute::GetEffectiveValue() const
{
  if (!GetOwnValue().isNull())
    return GetOwnValue();
  return Parent() ? Parent()->GetAttributeValue(name, true) : QString();
}

QString oAttribute::GetValue() const
{
  // This is the text as shown, not the bare value: callers that want the value itself need
  // GetEffectiveValue or GetOwnValue.
  return FormatAttributeText(name, display, GetEffectiveValue());
}

bool oAttribute::CanChangeProperty(int kind) const
{
  return kind == pkDisplay || oText::CanChangeProperty(kind);
}

cLayerSet oAttribute::GetSupportedProperties() const
{
  static const cLayerSet kinds{pkAlign,    pkLayer, pkSize,     pkRatio,   pkFont,
                               pkRotation, pkMirror, pkPosition, pkDisplay, cLayerSet::BSEND};
  return kinds;
}

cLayerSet oAttribute::GetContextCommands() const
{
  // Attribute, Delete, Lock, Mirror, Move, Rotate, Show; 163 keeps the owner's commands
  // from being offered for its attribute.
  static const cLayerSet commands{33, 48, 74, 83, 86, 127, 134, 163, cLayerSet::BSEND};
  return commands;
}

void oAttribute::ChangeDisplay(int value)
{
  ChangeFieldUndoable(this, display, value);
}

void oAttribute::ChangeName(const QString& text)
{
  if (text != name)
    ModifyObjectUndoable(this, [this, text] { SetName(text); });
}

bool oAttribute::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(pkDisplay))
    ChangeDisplay(record.display);
  return oText::ApplyPaintRoller(record);
}

// Null without an owner, when the owner is no instance, or when the instance has no part. The
// callers take null as the sign that the value belongs to the attribute itself.
oPart* oAttribute::GetGatePart() const
{
  const oInstance* gate = Parent() ? Parent()->ToInstance() : nullptr;
  return gate ? gate->GetPart() : nullptr;
}

// The event carries the name as it is now, so a rename must be done before the call. An attribute
// without an owner, or one owned by a group, raises nothing.
void oAttribute::RaiseValueEvent(const QString& value)
{
  oAny* owner = Parent();
  if (!owner || owner->ToBaseGroup())
    return;
  // A placed gate's values are its part's: the partner hears of the part.
  oPart* part = GetGatePart();
  cProjectEvent event(part ? pePartAttributeChanged : peBoardAttributeChanged, part ? static_cast<oAny*>(part) : owner);
  event.text1 = name;
  event.text2 = value;
  event.text3 = QString(QLatin1String(""));
  HandleEvent(event);
}

void oAttribute::SetNameAndValue(const QString& newName, const QString& value)
{
  oAny* owner = Parent();
  cUndoHandler* log = GetUndoHandler();
  // The old name is saved before the rename because the part needs both. Renaming RATING to VMAX
  // with value 50 calls SetAttribute with VMAX, 50 and RATING.
  const QString oldName = name;
  if (owner) {
    // The owner is redrawn once before the change, for the old look, and once after it, for the
    // new one. The two undo markers lie inside these redraws and enclose the modifications, so new
    // steps belong between them.
    owner->Redraw(IdentityTransformation, GetDrawWindow());
    if (log)
      log->AddMarker9(owner);
  }
  // An empty new name keeps the present one; the part then gets the same name as old and new.
  if (!newName.isEmpty())
    ModifyObjectUndoable(this, [this, newName] { SetName(newName); });
  // For a placed gate the value goes to the part, and this method leaves the attribute's own text
  // alone.
  if (oPart* part = GetGatePart())
    part->SetAttribute(name, value, oldName);
  else
    ModifyObjectUndoable(this, [this, value] { SetText(value); });
  if (owner) {
    if (log)
      log->AddMarker8(owner);
    owner->Redraw(IdentityTransformation, GetDrawWindow());
  }
  RaiseValueEvent(value);
}

// Answers whether anything changed; an unchanged call records no undo step and raises no event.
// Name, value and display change in one modification and so are undone together. Unlike
// SetNameAndValue, the value is written to the attribute's own text even on a gate.
bool oAttribute::Modify(const QString& newName, const QString& value, int newDisplay)
{
  const QString& own = GetOwnValue();
  // A null value (shown from the owner) differs from an empty own one.
  if (newName == name && value.isNull() == own.isNull() && value == own && newDisplay == display)
    return false;
  ModifyObjectUndoable(this, [this, newName, value, newDisplay] {
    SetName(newName);
    SetText(value);
    display = newDisplay;
  });
  RaiseValueEvent(value);
  return true;
}

void oAttribute::Exchange(oAny* other)
{
  if (oAttribute* attribute = other ? other->ToAttribute() : nullptr)
    std::swap(*this, *attribute);
}

QString oAttribute::GetInfoText()
{
  const QString owner = Parent() ? Parent()->GetInfoText() : QString();
  return QStringLiteral("Attribute of ") + owner;
}

void oAttribute::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  oText::GetProperties(record, brief);
  record.attributeName = name;
  record.Mark(pkAttributeName);
  // The effective value is reported, so an attribute with a null own value shows the one its owner
  // supplies.
  record.attributeValue = GetEffectiveValue();
  record.Mark(pkAttributeValue);
  record.display = display;
  record.Mark(pkDisplay);
}

uint32_t oAttribute::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                     const uint8_t* layerFlags, bool keep)
{
  if (!IsVisible(layerFlags))
    return 0;
  return oText::SelectInPolygon(x1, x2, y1, y2, polygon, layerFlags, keep);
}

bool oAttribute::MarkAtPoint(int32_t px, int32_t py, const cLayerSet& layers, bool selectedOnly, int options,
                             uint8_t& outFlag)
{
  if (oText::MarkAtPoint(px, py, layers, selectedOnly, options, outFlag))
    return true;
  // An attribute follows an owner that is being moved.
  if (Parent() && Parent()->HasFlags(0x1F0)) {
    // These are ofMarkedInside and the four point marks, but not ofMarked. ShowsReferenceLine
    // relies on that difference to tell an attribute carried along from one marked itself.
    SetFlags(0x2F0);
    return true;
  }
  return false;
}

// True guarantees an owner, and Draw and GetBoundingBox use Parent() unchecked on the strength of
// it. Without settings the layer test is skipped; with them the low three bits of the layer's
// flags must all be set, so 5 is not enough.
bool oAttribute::ShowsReferenceLine(const cDrawingSettings* settings) const
{
  const oAny* owner = Parent();
  if (!owner || (settings && (settings->GetLayerInfo().flags[GetLayer() & 0xFF] & 0x07) != 0x07))
    return false;
  // The owner's mask is ofMarked with ofSelected. An attribute with 0x2F0 beside an owner with
  // 0x100 gets no line, since both travel together; with ofMarked on the attribute it gets one.
  return HasFlags(ofMarked) || !owner->HasFlags(0x10F);
}

void oAttribute::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  oText::Draw(device, settings, transformation);
  if (!HasFlags(ofPointMarks) || !device.IsDrawingCarriedObjects() || !ShowsReferenceLine(settings))
    return;
  int32_t ox = 0, oy = 0, ax = 0, ay = 0;
  Parent()->GetCenter(ox, oy);
  GetCenter(ax, ay);
  // Only the attribute's end follows the drag; the owner's end stays at its stored centre.
  transformation.TransformPoint(ax, ay);
  device.Line(ox, oy, ax, ay, 0, uint16_t(GetLayer()));
}

// Draw's tests for point marks and carried objects are not repeated here, so the box can reach to
// the owner's centre for an attribute at rest too. It is not a tight box around the text.
cBox oAttribute::GetBoundingBox() const
{
  cBox box = oText::GetBoundingBox();
  // The repaint of a dragged attribute covers its line to the owner.
  if (const cDrawingSettings* settings = GetDrawingSettings())
    if (ShowsReferenceLine(settings)) {
      int32_t ox = 0, oy = 0;
      Parent()->GetCenter(ox, oy);
      box.IncludeCircle(ox, oy, 0);
    }
  return box;
}

// ---- XML ----

void oAttribute::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<attribute" << XmlStringAttribute("name", name);
  // A null value is left out, and the reader's value starts null, so an attribute that shows its
  // owner's value still does so after saving and loading.
  if (!GetOwnValue().isNull())
    writer << XmlStringAttribute("value", GetOwnValue());
  WriteXmlTextElement(writer, true);
  writer << XmlEnumAttributeFromTable("display", display, AttributeDisplayNames, adValue) << "/>\n";
}

void ReadXmlAttribute(cXmlReadContext& reader, oAny* owner)
{
  // The object is made before its XML attributes are read because the layer is parsed with its
  // help. It is owned here until Insert hands it over; on a failure it is deleted below.
  auto* attribute = new oAttribute(owner);
  int32_t x = 0, y = 0, size = 0;
  int layer = 0, font = tfProportional, ratio = 8, align = alBottomLeft, display = adValue;
  cRotation rotation;
  bool locked = false;
  QString name, value;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& text, bool& valid) {
    int number = 0;
    if (key == QLatin1String("x")) {
      valid = ParseXmlPosition(text, x);
    } else if (key == QLatin1String("y")) {
      valid = ParseXmlPosition(text, y);
    } else if (key == QLatin1String("locked")) {
      valid = ParseXmlBoolKeeping(text, locked);
    } else if (key == QLatin1String("size")) {
      valid = ParseXmlSize(text, size, 64000000);
    } else if (key == QLatin1String("layer")) {
      valid = ParseXmlLayerOf(attribute, text, layer);
    } else if (key == QLatin1String("name")) {
      valid = ParseXmlName(text, name, ncmPlain);
    } else if (key == QLatin1String("value")) {
      valid = ParseXmlString(text, value);
    } else if (key == QLatin1String("font")) {
      valid = ParseXmlEnum(text, TextFontNames, font);
    } else if (key == QLatin1String("ratio")) {
      // The number is checked before it is taken over, so a ratio of 40 is reported invalid and
      // the default of 8 stays.
      valid = ParseXmlInt(text, number) && number >= 0 && number <= 31;
      if (valid)
        ratio = number;
    } else if (key == QLatin1String("rot")) {
      valid = ParseRotation(text, rotation);
    } else if (key == QLatin1String("display")) {
      valid = ParseXmlEnum(text, AttributeDisplayNames, display);
    } else if (key == QLatin1String("align")) {
      valid = ParseXmlEnum(text, TextAlignNames, align);
    } else {
      return false;
    }
    return true;
  });
  reader.SkipXmlElement();
  attribute->Set(x, y, size, ratio, font, rotation, layer, display, name, value, align);
  attribute->SetLockedFlag(locked);
  // Layer 0 is also the starting value, so a missing layer is refused like a layer of 0.
  if (layer == 0) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("layer"));
  } else if (name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  } else {
    owner->Insert(attribute);
    return;
  }
  delete attribute;
}

// ---- plain lists ----

void ReadXmlAttributeList(cXmlReadContext& reader, cAttributeList& list)
{
  QString name, value;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& text, bool& valid) {
    if (key == QLatin1String("name"))
      valid = ParseXmlName(text, name, ncmPlain);
    else if (key == QLatin1String("value"))
      valid = ParseXmlString(text, value);
    else
      return false;
    return true;
  });
  // Of two entries with the same name the first keeps its value and the second is reported. The
  // element is skipped in each case, so reading goes on behind it.
  if (name.isEmpty())
    reader.WarnXmlMissingAttribute(QStringLiteral("name"));
  else if (list.contains(name))
    reader.ReportXmlRedefinition(name);
  else
    list.insert(name, value);
  reader.SkipXmlElement();
}

void WriteXmlAttributeList(cXmlWriter& writer, const cAttributeList& list)
{
  QStringList names = list.keys();
  // Sorting makes the output independent of the order in which the container yields its keys.
  std::sort(names.begin(), names.end());
  for (const QString& name : names)
    writer << "<attribute" << XmlStringAttribute("name", name) << XmlStringAttribute("value", list.value(name))
           << "/>\n";
}

std::vector<tAttributePlaceholder> CollectAttributePlaceholders(oAny* container)
{
  std::vector<tAttributePlaceholder> placeholders;
  if (!container)
    return placeholders;
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      const oText* text = child->ToText();
      if (!text || !text->IsPlaceholder())
        continue;
      QString name;
      const int display = SplitTrailingMarker(text->GetText().mid(1).toUpper(), name);
      placeholders.push_back({text, name, display});
    }
  return placeholders;
}

// The comparison is exact and the collected names are in upper case, so the name must be given in
// upper case too: "Rating" does not find ">Rating".
bool HasAttributePlaceholder(const std::vector<tAttributePlaceholder>& placeholders, const QString& name)
{
  return std::any_of(placeholders.begin(), placeholders.end(),
                     [&name](const tAttributePlaceholder& placeholder) { return placeholder.name == name; });
}

// The attribute returned has no owner: the caller must insert or delete it. The mirrored flag
// alone decides the layer, so it has to agree with the placement, and the context serves only to
// find the mirror layer.
oAttribute* MakeAttributeAtPlaceholder(const oText* placeholder, const cTransformation& placement, bool mirrored,
                                       const oAny* context, int display, const QString& name, const QString& value)
{
  int32_t x, y;
  placeholder->GetCenter(x, y);
  placement.TransformPoint(x, y);
  cRotation rotation = placeholder->GetRotation();
  cTransformation turned = placement;
  // The placement is const, so a scratch copy is turned. The copy is not read again; what counts
  // is the rotation as this call leaves it.
  turned.Move(rotation, 0, 0);
  const int layer = mirrored ? GetMirroredLayer(context, placeholder->GetLayer()) : placeholder->GetLayer();
  auto* attribute = new oAttribute();
  attribute->Set(x, y, placeholder->GetSize(), placeholder->GetRatio(), placeholder->GetEffectiveFont(false), rotation,
                 layer, display, name, value, placeholder->GetAlignment());
  return attribute;
}

oAttribute* FindAttributeChild(const oAny* owner, const QString& name, bool skipReserved)
{
  if (!owner || (skipReserved && IsReservedAttributeName(name)))
    return nullptr;
  // The cast is needed because GetChildLists is not const; nothing is changed here. With several
  // attributes of the name, the first in list order is returned.
  for (cObjectList* list : const_cast<oAny*>(owner)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oAttribute* attribute = child->ToAttribute())
        if (attribute->GetName() == name)
          return attribute;
  return nullptr;
}

void RemoveReservedAttributeChildren(oAny* owner)
{
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (const oAttribute* attribute = child->ToAttribute())
        if (IsReservedAttributeName(attribute->GetName())) {
          // The redraw comes first, while the child still has its place under the owner. The true
          // keeps the owner even if this was its last child, as its lists are still being walked.
          // The loop relies on the iterator surviving the removal of its current child.
          child->RedrawBeforeChange(IdentityTransformation, nullptr);
          owner->RemoveChild(child, true);
        }
}

// The owner is set but its child lists are not touched, so the caller still has to insert the
// attribute. The drawing must not be null.
oAttribute* MakeAttributeInTextSettings(const oDrawing* drawing, oAny* owner, int32_t x, int32_t y,
                                        cRotation rotation, int layer, int display, const QString& name,
                                        const QString& value)
{
  auto* attribute = new oAttribute(owner);
  const cDrawingSettings& settings = drawing->GetSettings();
  attribute->Set(x, y, settings.textSize.GetCurrent(), settings.textRatio, settings.textFont, rotation, layer,
                 display, name, value, settings.textAlign);
  return attribute;
}

// The matches are gathered first, so a caller can change the child lists while going through the
// result. Unlike FindAttributeChild, this needs an owner that is not null.
std::vector<oAttribute*> FindAttributeChildren(oAny* owner, const QString& name)
{
  std::vector<oAttribute*> found;
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oAttribute* attribute = child->ToAttribute())
        if (attribute->GetName() == name)
          found.push_back(attribute);
  return found;
}
