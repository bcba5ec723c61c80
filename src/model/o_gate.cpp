/*
 * Places a library symbol at a position inside a device set and gives that placement a name, a
 * swap level and an add level. The symbol is held by pointer, so copying or exchanging gates
 * passes the pointer on and leaves the symbol itself alone. Drawing moves a copy of the
 * transformation to the position and then draws the symbol through it. User edits go through the
 * undo helpers, while the plain setters and Transform write the fields directly. The XML reader
 * attaches a gate to its device set only after the name and the symbol have been checked.
 */
#include "model/o_gate.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_smd.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"
#include "settings.h"

namespace GateDetail {

// Half the arms of the cross at the gate's position, and the room above the symbol
// for the two level texts.
constexpr int32_t CrossHalf = 162560;
// At the scale of the frame's strip width (1219200 for 3.81 mm) this is 1.016 mm. GetBoundingBox
// reserves two such lines and Draw counts down from the box top by the same amount, so both must
// use this constant.
constexpr int32_t LevelTextSize = 325120;

} // namespace GateDetail

// Without an owner drawing or a current device set the answer is no, whatever the layer flags say.
bool oGate::IsVisible(const uint8_t* layerFlags) const
{
  const oDrawing* drawing = GetOwnerDrawing();
  if (!drawing || !drawing->GetCurrentDeviceSet())
    return false;
  return oAny::IsVisible(layerFlags);
}

// Kinds the gate does not hold itself are decided by the parent; a gate without a parent refuses
// them.
bool oGate::CanChangeProperty(int kind) const
{
  if (kind == pkSwapLevel || kind == pkAddLevel || kind == pkName || kind == pkPosition)
    return true;
  return Parent() && Parent()->CanChangeProperty(kind);
}

void oGate::ChangeAddLevel(int value)
{
  ChangeFieldUndoable(this, m_addLevel, value);
}

void oGate::ChangeSwapLevel(int value)
{
  ChangeFieldUndoable(this, m_swapLevel, value);
}

void oGate::ChangeName(const QString& name)
{
  // An unchanged name is dropped here, so it never reaches the undo helper.
  if (name != m_name)
    ModifyObjectUndoable(this, [this, name] { SetName(name); });
}

bool oGate::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // The parent takes its values from the record first, and the gate then works on what it finds
  // there.
  bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkAddLevel))
    ChangeAddLevel(record.addLevel);
  if (record.Take(pkSwapLevel))
    ChangeSwapLevel(record.swapLevel);
  if (record.Take(pkName)) {
    // The parent must agree to the new name, which keeps names in the set distinct. A refusal is
    // shown and makes the result false, but a position in the record is still applied below.
    // Without a parent any name is taken.
    if (!Parent() || Parent()->AcceptsChild(this, record.name)) {
      ChangeName(record.name);
    } else {
      ShowError(TR("Gate name '%1' already exists!").arg(record.name));
      result = false;
    }
  }
  if (record.Take(pkPosition)) {
    cRotation none;
    // The call stands left of the && so that the gate is still placed when an earlier step has
    // already set the result to false.
    result = PlaceTransformed(none, record.x1, record.y1, record.dx1, record.dy1, true,
                              nullptr) &&
             result;
  }
  return result;
}

bool oGate::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that returns false keeps the symbol from being visited, and the caller gets the same
  // answer.
  const bool descend = visitor.Visit(this, transformation);
  if (descend && m_symbol)
    m_symbol->Accept(visitor, transformation);
  return descend;
}

void oGate::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  if (!m_symbol)
    return;
  // While the symbol draws, the settings name this gate as the drawn object. The former value is
  // put back afterwards, so nested drawing leaves the caller's state unchanged.
  const oAny* drawn = settings ? settings->drawnObject : nullptr;
  if (settings)
    settings->drawnObject = this;
  cTransformation placed = transformation;
  ApplyPlacement(placed);
  m_symbol->Draw(device, settings, placed);
  if (settings)
    settings->drawnObject = drawn;
  const bool symbolsShown = settings && settings->GetLayerInfo().IsShown(94);
  const oAny* set = Parent();
  if (set && set->IsCurrentEditObject() && device.IsScreenMode() && symbolsShown) {
    // The cross uses the caller's transformation and not the placed one, which already contains
    // the gate's position and would add it twice.
    const tPoint p = transformation.TransformPoint(tPoint(m_x, m_y));
    device.Line(p.x - GateDetail::CrossHalf, p.y, p.x + GateDetail::CrossHalf, p.y, 0, 94);
    device.Line(p.x, p.y - GateDetail::CrossHalf, p.x, p.y + GateDetail::CrossHalf, 0, 94);
  }
  if (settings && !settings->hidePinAnnotations && !device.IsDrawingCarriedObjects() &&
      device.GetMinTextSize() <= GateDetail::LevelTextSize && settings->GetLayerInfo().IsShown(93)) {
    // The box top already includes two text lines. With a symbol top at 1000000 the box top is
    // 1650240, so Add sits at 1325120 and Swap at 1000000, directly on the symbol, provided the
    // cross does not reach higher.
    const cBox box = GetBoundingBox();
    const QString add = TR("Add=%1").arg(QLatin1String(AddLevelWords[m_addLevel]));
    const QString swap = TR("Swap=%1").arg(m_swapLevel);
    device.Text(GateDetail::LevelTextSize, 8, tfProportional, cTransformation(cRotation(), box.left, box.top - GateDetail::LevelTextSize), add,
                93, alBottomLeft, GateDetail::LevelTextSize * 3 / 2);
    device.Text(GateDetail::LevelTextSize, 8, tfProportional, cTransformation(cRotation(), box.left, box.top - 2 * GateDetail::LevelTextSize),
                swap, 93, alBottomLeft, GateDetail::LevelTextSize * 3 / 2);
  }
}

bool oGate::CompareWith(const oAny* other, tSymbolComparison symbolsAlike) const
{
  const oGate* gate = other ? other->ToGate() : nullptr;
  if (!gate || gate->m_name != m_name || gate->m_x != m_x || gate->m_y != m_y || gate->m_swapLevel != m_swapLevel ||
      gate->m_addLevel != m_addLevel)
    return false;
  // The comparison function is called only with two symbols. If one is missing, the gates match
  // only when both are missing.
  if (!m_symbol || !gate->m_symbol)
    return m_symbol == gate->m_symbol;
  return symbolsAlike(m_symbol, gate->m_symbol);
}

bool oGate::Equals(const oAny* other) const
{
  return CompareWith(other, [](const oSymbol* a, const oSymbol* b) { return a->Equals(b); });
}

void oGate::Exchange(oAny* other)
{
  oGate* gate = other ? other->ToGate() : nullptr;
  if (!gate || gate == this)
    return;
  // Swapping goes through a full copy, so a field added to the class is exchanged without a change
  // here.
  const oGate saved(*this);
  *this = *gate;
  *gate = saved;
}

cBox oGate::GetBoundingBox() const
{
  cBox box;
  if (m_symbol) {
    box = m_symbol->GetBoundingBox();
    // An empty symbol box is neither raised nor moved; the box then consists of the cross alone.
    if (!box.IsEmpty()) {
      box.top += 2 * GateDetail::LevelTextSize;
      box.Move(m_x, m_y);
    }
  }
  // The circle around the position keeps the box from being empty, even for a gate without a
  // symbol.
  box.IncludeCircle(m_x, m_y, GateDetail::CrossHalf);
  return box;
}

QString oGate::GetInfoText()
{
  const oLibrary* library = m_symbol ? m_symbol->GetLibrary() : nullptr;
  // The arg calls bind to the literal before the + does, so a percent sign in the gate's name is
  // not taken for a placeholder. The add level indexes the word table directly and must be one of
  // the eAddLevel values.
  return TR("Gate: ") + m_name +
         QStringLiteral(", %1, %2, %3, %4")
           .arg(m_symbol ? m_symbol->GetName() : QString())
           .arg(m_swapLevel)
           .arg(QLatin1String(AddLevelWords[m_addLevel]), library ? library->GetName() : QString());
}

QString oGate::GetTextVariable(const QString& name, int*, bool) const
{
  if (name == QLatin1String("NAME") || name == QLatin1String("GATE"))
    return m_name;
  return QString();
}

void oGate::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The parent fills the record first; the gate's own name, position and levels then overwrite
  // whatever it put in those fields.
  if (Parent())
    Parent()->GetProperties(record, brief);
  record.Mark(pkName);
  record.name = m_name;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.x1 = m_x;
  record.y1 = m_y;
  if (m_symbol) {
    record.Mark(pkSymbolName);
    record.symbol = m_symbol->GetName();
    if (!m_symbol->GetUrn().isEmpty()) {
      record.Mark(pkSymbolUrn);
      record.symbolUrn = m_symbol->GetUrn();
    }
    // A version number of -1 counts as no version and is not reported.
    if (!brief && m_symbol->GetVersionNumber() != -1) {
      record.Mark(pkSymbolVersion);
      record.symbolVersion = QString::number(m_symbol->GetVersionNumber());
    }
  }
  record.Mark(pkAddLevel);
  record.addLevel = m_addLevel;
  record.Mark(pkSwapLevel);
  record.swapLevel = m_swapLevel;
}

uint32_t oGate::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                const uint8_t* layerFlags, bool keep)
{
  // Only the gate's position counts here, not the extent of its symbol.
  return SelectPointInPolygon(this, m_x, m_y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

void oGate::TransformUndoable(const cTransformation& transformation, bool)
{
  // The lambda holds its own copy of the transformation, so it does not depend on the caller's
  // object.
  ModifyObjectUndoable(this, [this, transformation] { Transform(&transformation); });
}

cLayerSet oGate::GetSupportedProperties() const
{
  return cLayerSet{pkName, pkSwapLevel, pkAddLevel, pkPosition, cLayerSet::BSEND};
}

cLayerSet oGate::GetContextCommands() const
{
  return cLayerSet{46, 48, 86, 87, 134, cLayerSet::BSEND};
}

void oGate::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  // The coordinates become double before the subtraction, so the difference of two far apart
  // points cannot overflow 32 bits.
  const int32_t distance = int32_t(VectorLength(double(x) - m_x, double(y) - m_y));
  picks.Add(this, ScalePickDistance(distance, 0));
}

bool oGate::Transform(const cTransformation* transformation)
{
  // A null transformation leaves the gate where it is and still counts as success.
  if (transformation)
    transformation->TransformPoint(m_x, m_y);
  return true;
}

void oGate::ApplyPlacement(cTransformation& transformation) const
{
  cRotation none;
  transformation.Move(none, m_x, m_y);
}

void oGate::Set(int32_t x, int32_t y, int swapLevel, int addLevel, const QString& name, oSymbol* symbol)
{
  m_x = x;
  m_y = y;
  m_swapLevel = swapLevel;
  m_addLevel = addLevel;
  m_name = name;
  m_symbol = symbol;
}

oGate* oGate::CopyIntoDeviceSet(oDeviceSet* deviceSet) const
{
  // A gate of that name wins as it stands: its position, levels and symbol are not compared with
  // or changed to those of this gate.
  if (oGate* existing = deviceSet->FindGate(m_name))
    return existing;
  auto* copy = static_cast<oGate*>(Duplicate());
  deviceSet->Add(copy);
  oLibrary* library = deviceSet->GetLibrary();
  // The duplicate still points at the source's symbol, so the pointer is replaced by the symbol of
  // the target library.
  if (m_symbol && library)
    copy->m_symbol = m_symbol->CopyIntoLibrary(library, nullptr, false);
  return copy;
}

bool oGate::HasXrefText() const
{
  return m_symbol && m_symbol->HasXrefText();
}

void oGate::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // The defaults passed for addlevel and swaplevel are the values ReadXmlGate starts from, so both
  // places must change together.
  writer << "<gate" << XmlStringAttribute("name", m_name)
         << XmlStringAttribute("symbol", m_symbol ? m_symbol->GetName() : QString("")) << m2s("x", m_x)
         << m2s("y", m_y) << XmlEnumAttributeFromTable("addlevel", m_addLevel, AddLevelWords, addNext)
         << XmlIntAttributeDefault("swaplevel", m_swapLevel, 0) << "/>\n";
}

void ReadXmlGate(cXmlReadContext& reader, oAny* deviceSet)
{
  // The gate knows its owner from the start but is not yet in the owner's list, so a plain delete
  // is enough if reading fails.
  auto* gate = new oGate(deviceSet);
  int32_t x = 0, y = 0;
  int addLevel = addNext, swapLevel = 0;
  QString name, symbolName;
  ReadXmlAttributes(reader, [&](const QString& key, const QString& value, bool& valid) {
    if (key == QLatin1String("name"))
      valid = ParseXmlObjectName(value, name, 0);
    else if (key == QLatin1String("symbol"))
      valid = ParseXmlObjectName(value, symbolName, 0);
    else if (key == QLatin1String("x"))
      valid = ParseXmlPosition(value, x);
    else if (key == QLatin1String("y"))
      valid = ParseXmlPosition(value, y);
    else if (key == QLatin1String("addlevel"))
      valid = ParseXmlEnum(value, AddLevelWords, addLevel);
    else if (key == QLatin1String("swaplevel"))
      valid = ParseXmlIntKeeping(value, swapLevel);
    else
      return false;
    return true;
  });
  reader.SkipXmlElement();
  const oDeviceSet* set = deviceSet->ToDeviceSet();
  const oLibrary* library = set ? set->GetLibrary() : nullptr;
  oSymbol* symbol = library && !symbolName.isEmpty() ? library->FindSymbol(symbolName) : nullptr;
  // The checks form one chain, so an element yields at most one of these reports, and a name
  // already in the set is found before the symbol is looked at.
  if (name.isEmpty())
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  else if (set && set->FindGate(name))
    reader.ReportXmlRedefinition(name);
  else if (symbolName.isEmpty())
    reader.ReportXmlInvalidAttribute(QStringLiteral("symbol"));
  else if (!symbol)
    reader.ReportXmlUndefinedReference(QStringLiteral("symbol"), symbolName);
  // This covers errors from the attributes as well as from the chain above. Past this point the
  // name is unique and the symbol is not null.
  if (reader.hasError()) {
    delete gate;
    return;
  }
  gate->Set(x, y, swapLevel, addLevel, name, symbol);
  deviceSet->Insert(gate);
  // Gates are entered by name only once accepted, so a lookup cannot find a deleted one.
  reader.GetNameTable(xntGates).insert(name, gate);
}

void oGate::PropagateMarks()
{
  // The gate is marked first, then its symbol, which is no child of the gate and needs its own
  // call.
  SetFlagsRecursive(ofSelected, true);
  if (m_symbol)
    m_symbol->PropagateMarks();
}
