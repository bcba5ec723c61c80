/*
 * Ties net segments to the pins of gate instances and the ports of module instances. A reference
 * holds two pointers, the placing object and the item placed, and derives its position, selection
 * and drawing from them instead of storing its own. Both classes hand their work to shared helpers
 * in PinRefs, which take the placing object as an argument. In XML the pointers become names, and
 * the readers look them up again on the segment's sheet, so the instances must be there before the
 * references are read.
 */
#include "model/o_pinref.h"

#include "geometry/decomposer.h"
#include "geometry/geomutils.h"
#include "model/o_pin.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/parsexml.h"
#include "model/o_modinst.h"
#include "model/o_port.h"

namespace PinRefs {

// The point of a pin or port placed by its instance; (0, 0) without one of them.
void PlacedPoint(const oAny* placed, const oAny* item, int32_t& x, int32_t& y)
{
  // The item's centre is in symbol or module coordinates and is carried over by the placement. A
  // pin at (812800, 0) under an unrotated instance at (2000000, 1000000) gives (2812800, 1000000).
  // Moving the instance thus moves the reference with it.
  x = y = 0;
  if (!placed || !item)
    return;
  item->GetCenter(x, y);
  cTransformation transformation;
  placed->GetTransformation(transformation);
  transformation.TransformPoint(x, y);
}

// Both null, or both there and equal.
bool SameObject(const oAny* a, const oAny* b)
{
  if (!a || !b)
    return a == b;
  // Tests identity first, so the comparison by content runs just for two distinct objects.
  // References in two copies of a drawing can therefore be equal.
  return a == b || a->Equals(b);
}

} // namespace PinRefs

void oPinRef::GetCenter(int32_t& x, int32_t& y) const
{
  PinRefs::PlacedPoint(m_instance, m_pin, x, y);
}

bool oPinRef::Equals(const oAny* other) const
{
  const oPinRef* reference = other ? other->ToPinRef() : nullptr;
  return reference && PinRefs::SameObject(m_instance, reference->m_instance) &&
         PinRefs::SameObject(m_pin, reference->m_pin);
}

void oPinRef::Exchange(oAny* other)
{
  CountPinRefPlacement();
  ExchangeAssignable(*this, other ? other->ToPinRef() : nullptr);
}

void oPortRef::GetCenter(int32_t& x, int32_t& y) const
{
  PinRefs::PlacedPoint(m_modInst, m_port, x, y);
}

bool oPortRef::Equals(const oAny* other) const
{
  const oPortRef* reference = other ? other->ToPortRef() : nullptr;
  return reference && PinRefs::SameObject(m_modInst, reference->m_modInst) &&
         PinRefs::SameObject(m_port, reference->m_port);
}

void oPortRef::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToPortRef() : nullptr);
}

namespace PinRefs {

uint32_t SelectAtPoint(oAny* reference, const oAny* placed, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                       const cContour* polygon, bool keep)
{
  // With keep set, an earlier selection survives even when the tests below fail and 0 is returned.
  if (!keep)
    reference->ClearFlags(ofSelected);
  // A reference can be selected only along with the object that places it, so instances have to be
  // selected before the references that depend on them.
  if (!placed || !placed->HasFlags(ofSelected))
    return 0;
  int32_t x = 0, y = 0;
  reference->GetCenter(x, y);
  // A null polygon means the rectangle alone decides; otherwise the point has to lie in both.
  if (!PointInRect(x, y, x1, y1, x2, y2) || (polygon && !PointInPolygon(x, y, polygon)))
    return 0;
  reference->SetFlags(ofSelected);
  return ofContainsSelected;
}

void Prune(oAny* reference, const oAny* placed)
{
  // Takes the mark away when the placing object is absent or does not carry it, and never sets it.
  // The marks of the instances must be final before this runs.
  if (reference->HasFlags(ofSelectionTest) && !(placed && placed->HasFlags(ofSelectionTest)))
    reference->ClearFlags(ofSelectionTest);
}

// The item offered after the reference, with the reference's context.
bool AcceptWith(oAny* reference, oAny* item, cDecomposer& visitor, const cTransformation& transformation)
{
  // The visitor decides by its answer for the reference whether the item is offered at all.
  // Neither answer reaches the caller, which gets true in each case.
  if (visitor.Visit(reference, transformation) && item)
    item->Accept(visitor, transformation);
  return true;
}

// The pin or port drawn where its instance places it, with the instance as the object
// being drawn (pin names and placeholders resolve against it).
template <class Placed> void DrawPlaced(Placed* placed, oAny* item, AnyPlotDevice& device, const cTransformation& transformation)
{
  if (!placed || !item)
    return;
  cTransformation placement = transformation;
  // Works on a copy, so the caller's transformation is still the sheet's for the next object.
  placed->ApplyPlacement(placement);
  cDrawingSettings* settings = placed->GetDrawingSettings();
  // The current object is remembered and put back after drawing; otherwise later objects would
  // resolve their names against this instance. Without settings the item is drawn all the same.
  oAny* saved = settings ? settings->currentObject : nullptr;
  if (settings)
    settings->currentObject = placed;
  item->DrawWithSettings(device, placement);
  if (settings)
    settings->currentObject = saved;
}

} // namespace PinRefs

uint32_t oPinRef::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                  const uint8_t* layerFlags, bool keep)
{
  return PinRefs::SelectAtPoint(this, m_instance, x1, x2, y1, y2, polygon, keep);
}

void oPinRef::SelectContents()
{
  PinRefs::Prune(this, m_instance);
}

bool oPinRef::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  return PinRefs::AcceptWith(this, m_pin, visitor, transformation);
}

void oPinRef::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  PinRefs::DrawPlaced(m_instance, m_pin, device, transformation);
}

uint32_t oPortRef::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                   const uint8_t* layerFlags, bool keep)
{
  return PinRefs::SelectAtPoint(this, m_modInst, x1, x2, y1, y2, polygon, keep);
}

void oPortRef::SelectContents()
{
  PinRefs::Prune(this, m_modInst);
}

bool oPortRef::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  return PinRefs::AcceptWith(this, m_port, visitor, transformation);
}

void oPortRef::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  PinRefs::DrawPlaced(m_modInst, m_port, device, transformation);
}

void oPinRef::SetPin(oAny* pin)
{
  // Setting the same pin again makes no undo step. The instance is left alone, so the new pin has
  // to belong to the symbol of that instance's gate.
  if (pin != m_pin)
    ModifyObjectUndoable(this, [this, pin] { m_pin = pin; });
}

void oPinRef::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  // An instance is written as part and gate name, the pair ReadXmlPinRef uses to find it on the
  // sheet. The pin name is unique just within the gate's symbol.
  const oPart* part = m_instance ? m_instance->GetPart() : nullptr;
  const oAny* gate = m_instance ? m_instance->GetGate() : nullptr;
  writer << "<pinref" << XmlStringAttribute("part", part ? part->GetName() : QString(""), QString(""))
         << XmlStringAttribute("gate", gate ? gate->GetName() : QString(""), QString(""))
         << XmlStringAttribute("pin", m_pin ? m_pin->GetName() : QString(""), QString("")) << "/>\n";
}

void oPortRef::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<portref" << XmlStringAttribute("moduleinst", m_modInst ? m_modInst->GetName() : QString(""), QString(""))
         << XmlStringAttribute("port", m_port ? m_port->GetName() : QString(""), QString("")) << "/>\n";
}

namespace PinRefs {

// Takes the named attributes of the element as upper-cased names; the rest of the
// element is skipped.
void ReadNames(cXmlReadContext& reader, std::initializer_list<std::pair<const char*, QString*>> names)
{
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    for (const auto& entry : names)
      if (attribute == QLatin1String(entry.first)) {
        valid = ParseXmlObjectName(value, *entry.second, 0);
        // Handled even if the value was bad; valid carries that result. An attribute outside the
        // list returns false.
        return true;
      }
    return false;
  });
  reader.SkipXmlElement();
}

} // namespace PinRefs

void ReadXmlPinRef(cXmlReadContext& reader, oAny* segment)
{
  QString partName, gateName, pinName;
  // Reads past the whole element first, so each early return below leaves the reader behind it. An
  // attribute that was not given leaves its name empty, and the checks report it.
  PinRefs::ReadNames(reader, {{"part", &partName}, {"gate", &gateName}, {"pin", &pinName}});
  if (gateName.isEmpty())
    return reader.ReportXmlInvalidAttribute(QStringLiteral("gate"));
  if (pinName.isEmpty())
    return reader.ReportXmlInvalidAttribute(QStringLiteral("pin"));
  if (partName.isEmpty())
    return reader.ReportXmlInvalidAttribute(QStringLiteral("part"));
  oSheet* sheet = segment->GetSheet();
  oInstance* instance = sheet ? sheet->FindInstanceByName(partName, gateName) : nullptr;
  if (!instance)
    return reader.RaiseXmlError(TR("attributes part '%1' and gate '%2' reference undefined instance on this sheet in tag <%3>")
                                  .arg(partName, gateName, QStringLiteral("pinref")));
  // The pin found is the one in the symbol itself, shared by all instances that use this symbol.
  // That is why a reference needs the instance as well to say which placed pin it means.
  const oSymbol* symbol = instance->GetGate() ? instance->GetGate()->GetSymbol() : nullptr;
  oAny* pin = symbol ? symbol->FindPin(pinName) : nullptr;
  if (!pin)
    return reader.ReportXmlUndefinedReference(QStringLiteral("pin"), pinName);
  const oSegment* owner = segment->ToSegment();
  // One segment refers to a given pin of an instance once; a repeat is skipped with a warning and
  // the first reference stays.
  if (owner && owner->FindPinRef(instance, pin)) {
    reader.AddXmlWarning(TR("ignoring redefinition of pinref to part '%1', gate '%2', pin '%3'").arg(partName, gateName, pinName));
    return;
  }
  // Created after the last check, so no error path has anything to delete, and Insert hands it to
  // the segment.
  auto* reference = new oPinRef(segment);
  reference->Set(instance, pin);
  segment->Insert(reference);
}

void ReadXmlPortRef(cXmlReadContext& reader, oAny* segment)
{
  QString modInstName, portName;
  PinRefs::ReadNames(reader, {{"moduleinst", &modInstName}, {"port", &portName}});
  if (modInstName.isEmpty())
    return reader.ReportXmlInvalidAttribute(QStringLiteral("moduleinst"));
  if (portName.isEmpty())
    return reader.ReportXmlInvalidAttribute(QStringLiteral("port"));
  // Same course as for pins, with one name for the module instance in place of part and gate.
  oSheet* sheet = segment->GetSheet();
  oModInst* modInst = sheet ? sheet->FindModInst(modInstName) : nullptr;
  if (!modInst)
    return reader.ReportXmlUndefinedReference(QStringLiteral("moduleinst"), modInstName);
  // The port comes from the module, not from its instance, so it too is shared by all instances of
  // that module.
  oPort* port = modInst->GetModule() ? modInst->GetModule()->FindPort(portName) : nullptr;
  if (!port)
    return reader.ReportXmlUndefinedReference(QStringLiteral("port"), portName);
  auto* reference = new oPortRef(segment);
  reference->Set(modInst, port);
  segment->Insert(reference);
}
