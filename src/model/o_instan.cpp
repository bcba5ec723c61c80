/*
 * Implements one gate of a part placed on a sheet. The instance holds a placement and pointers to
 * its part and gate; names and values are worked out from the part on demand, and pins and
 * placeholder texts come from the gate's symbol, whose coordinates GetTransformation carries over
 * to the sheet. Smashing turns the placeholder texts into attribute children that belong to the
 * instance. The XML reader resolves part and gate by name, refuses a gate that is already placed,
 * and only then links, smashes where needed and inserts the instance.
 */
#include "model/o_instan.h"

#include "commands/commands.h"

#include "checks/o_projec.h"
#include "kelvoassert.h"
#include "model/o_attribute.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_label.h"
#include "model/o_module.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_spicepinmapping.h"
#include "model/o_sheet.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "model/parsexml.h"
#include "texttools.h"

namespace InstanceDetail {

// The placeholder texts of the symbol of the gate.
std::vector<tPlaceholderText> Placeholders(const oGate* gate)
{
  // The entries refer to texts owned by the symbol and are in its coordinates;
  // CreateAttributeFromText brings them to the sheet. A missing gate or symbol is passed on as
  // null.
  const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
  return CollectPlaceholderTexts(const_cast<oSymbol*>(symbol));
}

} // namespace InstanceDetail

void oInstance::Set(int32_t x, int32_t y, cRotation rotation, oPart* part, oGate* gate)
{
  SetPlacement(x, y, rotation);
  SetPartAndGate(part, gate);
}

bool oInstance::NamesGate() const
{
  // Decides whether the gate name is part of the instance name. A request gate is always named;
  // another gate only when the set has two or more that are not request gates. With one normal
  // gate A and a request gate P, part U1 shows as U1 and U1P; with normal gates A and B it shows
  // as U1A and U1B.
  if (!m_gate)
    return false;
  if (m_gate->GetAddLevel() == addRequest)
    return true;
  const oDeviceSet* set = m_gate->Parent() ? m_gate->Parent()->ToDeviceSet() : nullptr;
  int gates = 0;
  if (set)
    for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* gate = it.Current(); it.Next())
      gates += gate->ToGate()->GetAddLevel() != addRequest;
  return gates >= 2;
}

QString oInstance::GetName() const
{
  // Without a gate the name is empty even if a part is set.
  if (!m_gate)
    return QString("");
  const QString part = m_part ? m_part->GetName() : QString("");
  return NamesGate() ? part + m_gate->GetName() : part;
}

QString oInstance::GetInfoText()
{
  const QString part = m_part ? m_part->GetInfoText() : QString("");
  return NamesGate() ? TR("Gate: ") + m_gate->GetName() + QStringLiteral(", ") + part : part;
}

QString oInstance::GetValue() const
{
  return m_part ? m_part->GetValue() : QString("");
}

QString oInstance::GetTextVariable(const QString& name, int* mode, bool option) const
{
  // The value starts as null, meaning unanswered. A branch that yields a non-null string ends the
  // search even if that string is empty, so the difference between null and empty must be kept
  // here.
  QString value;
  if (name == QLatin1String("NAME")) {
    value = GetName();
  } else if (name == QLatin1String("GATE")) {
    value = m_gate ? m_gate->GetName() : QString("");
  } else if (name == QLatin1String("CONTACT_XREF")) {
    value = QString("");
  } else if (name == QLatin1String("XREF") && DrawsContactGate()) {
    // A contact shown below its coil has the label of its place drawn beside it; the
    // coil's own place would only repeat where the coil is.
    value = QString("");
  } else if (m_part && name == QLatin1String("SPICEMODEL") &&
             m_part->GetAttribute(QStringLiteral("SPICEMODEL"), false).isEmpty()) {
    // Reached only while the part has no text of its own for this attribute; a filled one is
    // answered by the general part branch below. A mapping made by the user supplies no model
    // name.
    const auto mapping = m_part->GetSpicePinMapping();
    value = mapping && !mapping->IsUserMap() ? mapping->GetModelName() : QString("");
  } else if (m_part && name == QLatin1String("SPICEEXTRA") &&
             m_part->GetAttribute(QStringLiteral("SPICEEXTRA"), false).isEmpty()) {
    value = QString("");
  } else if (m_part) {
    // A null answer from the part lets the sheet have its turn.
    value = m_part->GetOwnTextVariable(name);
  }
  // The sheet answers its own variables and asks the part's schematic or module for
  // the rest.
  if (value.isNull() && Parent())
    value = Parent()->GetTextVariable(name, mode, option);
  return value;
}

QString oInstance::GetAttributeValue(const QString& name, bool skipOwnAttributes) const
{
  // NAME and GATE are answered here because they depend on the gate, which the part alone cannot
  // tell. The second argument is unused, and without a part other names give a null string.
  if (name == QLatin1String("NAME"))
    return GetName();
  if (name == QLatin1String("GATE"))
    return m_gate ? m_gate->GetName() : QString("");
  return m_part ? m_part->GetTextVariable(name, nullptr, false) : QString();
}

void oInstance::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

bool oInstance::UpdateSpiceFlags()
{
  // Both flags are cleared first, so a part that lost its device or mapping ends with neither. At
  // most one is set afterwards: digital is tested first, and a bridge model that is not digital
  // leaves both false.
  m_digital = m_analog = false;
  if (m_part && m_part->GetDevice() && m_part->GetSpicePinMapping()) {
    m_digital = m_part->IsDigitalModel();
    m_analog = !m_digital && !m_part->IsBridgeModel();
  }
  return true;
}

oAny* oInstance::FindAttribute(const QString& name, bool skipEmpty) const
{
  // With skipEmpty an empty name finds nothing; without it, an attribute whose name is empty can
  // match. The first match wins.
  if (skipEmpty && name.isEmpty())
    return nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->ToAttribute() && child->GetName() == name)
      return child;
  return nullptr;
}

oPin* oInstance::FindPinAt(int32_t x, int32_t y) const
{
  const oSymbol* symbol = m_gate ? m_gate->GetSymbol() : nullptr;
  if (!symbol)
    return nullptr;
  cTransformation placement;
  GetTransformation(placement);
  // The point must hit the transformed pin centre exactly, there is no tolerance. For an unrotated
  // instance at (1000, 2000), a pin at (100, 0) is found at (1100, 2000) and nowhere else. The pin
  // returned is the symbol's own, so its coordinates remain those of the symbol.
  for (cObjectList* list : const_cast<oSymbol*>(symbol)->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oPin* pin = child->ToPin()) {
        int32_t px = 0, py = 0;
        pin->GetCenter(px, py);
        placement.TransformPoint(px, py);
        if (px == x && py == y)
          return pin;
      }
  return nullptr;
}

void oInstance::PurgeAttributes()
{
  // Annotation is suspended until the matching event at the end; a return added in between would
  // leave it suspended.
  SendProjectEvent(this, peSuspendAnnotation);
  QHash<QString, QString> partAttributes;
  QSet<QString> placeholders;
  bool known = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    if (!child->ToAttribute())
      continue;
    const QString name = child->GetName();
    if (!IsReservedAttributeName(name)) {
      // The part's attributes and the placeholders are fetched at the first name that is not
      // reserved, and once for the whole loop.
      if (!known) {
        partAttributes = m_part ? m_part->GetAllAttributes(false, nullptr) : QHash<QString, QString>();
        for (const auto& placeholder : InstanceDetail::Placeholders(m_gate))
          placeholders.insert(placeholder.name);
        known = true;
      }
      // An attribute goes only if the symbol has a placeholder for it and the part supplies it.
      // One that was added to the instance without a placeholder, or that the part does not know,
      // is kept.
      if (!placeholders.contains(name) || !partAttributes.contains(name))
        continue;
    }
    // Redrawn while it is still a child with its place on the sheet.
    child->Redraw(IdentityTransformation, nullptr);
    RemoveChild(child, true);
  }
  SendProjectEvent(this, peResumeAnnotation);
}

bool oInstance::Smash()
{
  // Removing the old attributes first keeps a second call from leaving two for a reserved
  // placeholder, and puts moved ones back where the symbol has them.
  PurgeAttributes();
  const QHash<QString, QString> partAttributes =
    m_part ? m_part->GetAllAttributes(false, nullptr) : QHash<QString, QString>();
  cTransformation placement;
  GetTransformation(placement);
  for (const auto& placeholder : InstanceDetail::Placeholders(m_gate)) {
    const QString& name = placeholder.name;
    // A placeholder needs something to show: a reserved name, an attribute on the instance or one
    // from the part. Otherwise it gets no attribute.
    if (!IsReservedAttributeName(name) && !FindAttribute(name, false) && !partAttributes.contains(name))
      continue;
    CreateAttributeFromText(placeholder.text, placeholder.display, name);
  }
  // Set even when there was nothing to create, for instance without a gate.
  m_smashed = true;
  return true;
}

oAttribute* oInstance::CreateAttributeFromText(const oText* text, int display, const QString& name)
{
  cTransformation placement;
  GetTransformation(placement);
  int32_t x = 0, y = 0;
  text->GetCenter(x, y);
  placement.TransformPoint(x, y);
  // The text's rotation in the symbol is combined with that of the instance: a text at 90 degrees
  // in an unmirrored instance at 90 degrees ends at 180. A mirrored instance also moves the text
  // to the mirrored layer.
  cRotation rotation = text->GetRotation();
  rotation.Concatenate(m_rotation);
  int layer = text->GetLayer();
  if (m_rotation.IsMirrored())
    layer = GetMirroredLayer(this, layer);
  // Created without an owner; Add makes it a child, and the redraw has to follow because before
  // that it belongs to no sheet.
  auto* attribute = new oAttribute(nullptr);
  attribute->Set(x, y, text->GetSize(), text->GetRatio(), text->GetEffectiveFont(false), rotation, layer, display,
                 name, QString(), text->GetAlignment());
  Add(attribute);
  attribute->Redraw(IdentityTransformation, nullptr);
  return attribute;
}

void oInstance::SmashAttribute(const QString& name, const QString& value)
{
  if (name.isEmpty())
    return;
  bool created = false;
  // The loop does not stop at the first match, so a symbol that shows the name twice yields two
  // attributes. Without a matching placeholder the value is not handed to the part either.
  for (const auto& placeholder : InstanceDetail::Placeholders(m_gate))
    if (placeholder.name == name) {
      CreateAttributeFromText(placeholder.text, placeholder.display, name);
      created = true;
    }
  // A value the part shows already (a global one, say) is not copied into it: an own
  // copy would hide every later change of the global value.
  if (created && m_part && m_part->GetAttribute(name, false) != value)
    m_part->ChangeAttribute(name, value);
}

std::vector<oPin*> oInstance::GetPins() const
{
  // The pins belong to the symbol and keep its coordinates; the list is empty without a gate or
  // symbol.
  std::vector<oPin*> pins;
  const oSymbol* symbol = m_gate ? m_gate->GetSymbol() : nullptr;
  if (symbol)
    for (cObjectList* list : const_cast<oSymbol*>(symbol)->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (oPin* pin = child->ToPin())
          pins.push_back(pin);
  return pins;
}

bool oInstance::Equals(const oAny* other) const
{
  const oInstance* instance = other ? other->ToInstance() : nullptr;
  if (!instance || instance->m_x != m_x || instance->m_y != m_y || instance->m_rotation != m_rotation)
    return false;
  // Two nulls are the same, a null and an object are not; different objects may still match
  // through their own Equals. The smashed and digital or analog flags are not compared here.
  const auto same = [](const oAny* a, const oAny* b) { return a == b || (a && b && a->Equals(b)); };
  return same(m_gate, instance->m_gate) && same(m_part, instance->m_part) && oStructured::Equals(other);
}

void oInstance::Exchange(oAny* other)
{
  oInstance* instance = other ? other->ToInstance() : nullptr;
  if (!instance || instance == this)
    return;
  // Fields are swapped one by one, so a new member has to be added here or it stays behind in the
  // old object. The placement is counted only when the part changes, not for a swap between two
  // instances of one part.
  ExchangeBounded(*instance);
  if (m_part != instance->m_part)
    CountInstancePlacement();
  std::swap(m_part, instance->m_part);
  std::swap(m_gate, instance->m_gate);
  std::swap(m_x, instance->m_x);
  std::swap(m_y, instance->m_y);
  std::swap(m_rotation, instance->m_rotation);
  std::swap(m_digital, instance->m_digital);
  std::swap(m_analog, instance->m_analog);
  std::swap(m_smashed, instance->m_smashed);
}

void oInstance::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, true))
    return;
  // Smashed is written as yes whatever m_smashed holds, so that reading the text back does not
  // smash the instance again and lose the places of its attributes.
  writer << "<instance" << XmlStringAttribute("part", m_part ? m_part->GetName() : QString(""))
         << XmlStringAttribute("gate", m_gate ? m_gate->GetName() : QString("")) << m2s("x", m_x) << m2s("y", m_y)
         << XmlStringAttribute("smashed", QStringLiteral("yes")) << XmlRotationAttribute("rot", m_rotation);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  // The start tag stays open until the first child that is written. An instance whose children are
  // all labels therefore ends as an empty element.
  bool body = false;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    const oLabel* label = child->ToLabel();
    if (label)
      continue;
    if (!body)
      writer << ">\n";
    body = true;
    child->WriteXml(writer);
  }
  writer << (body ? "</instance>\n" : "/>\n");
}

void ReadXmlInstance(cXmlReadContext& reader, oAny* sheet)
{
  // The instance knows its sheet from here on but is not in the sheet's list until the Insert at
  // the end; until then this function owns it.
  auto* instance = new oInstance(sheet);
  QString partName, gateName, groups;
  int32_t x = 0, y = 0;
  bool smashed = false;
  cRotation rotation;
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("part")) {
      valid = ParseXmlObjectName(value, partName, 0);
    } else if (attribute == QLatin1String("gate")) {
      valid = ParseXmlObjectName(value, gateName, 0);
    } else if (attribute == QLatin1String("x")) {
      valid = ParseXmlPosition(value, x);
    } else if (attribute == QLatin1String("y")) {
      valid = ParseXmlPosition(value, y);
    } else if (attribute == QLatin1String("smashed")) {
      valid = ParseXmlBoolKeeping(value, smashed);
    } else if (attribute == QLatin1String("rot")) {
      cRotation parsed;
      // Accepts only angles that are multiples of 1024 units: 2048 passes, while 512 leaves 512
      // under the mask and is refused, and the rotation stays at its default.
      valid = ParseRotation(value, parsed) && (parsed.GetAngle() & 0x3FF) == 0;
      if (valid)
        rotation = parsed;
    } else if (attribute == QLatin1String("grouprefs")) {
      groups = value;
    } else {
      return false;
    }
    return true;
  });
  // The placement is set before the children are read, so ReadXmlAttribute gets an instance that
  // is already in position.
  instance->SetPlacement(x, y, rotation);
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("attribute"))
      ReadXmlAttribute(reader, instance);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  // If the sheet's parent is neither a schematic nor a module, no part can be found and the
  // undefined reference below is reported.
  const oSchematicBase* owner = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
  oPart* part = nullptr;
  if (owner)
    if (oAny* named = ReadPartNamed(reader, owner, partName))
      part = named->ToPart();
  const oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
  oGate* gate = set && !gateName.isEmpty() ? set->FindGate(gateName) : nullptr;
  // The gates placed in the owner, its modules and this sheet, taken in once each and
  // then as they are read: a sheet of thousands of parts walked them for each.
  bool* filled = nullptr;
  QSet<QPair<const oAny*, const oAny*>>& placed = reader.GetPlacedGates(sheet, filled);
  const auto takeIn = [&placed](const cObjectList& instances) {
    for (cObjectListIterator it(const_cast<cObjectList&>(instances)); oAny* object = it.Current(); it.Next())
      placed.insert(qMakePair<const oAny*, const oAny*>(object->ToInstance()->GetPart(), object->ToInstance()->GetGate()));
  };
  if (!*filled) {
    *filled = true;
    // Taking in the sheet itself covers it even if the owner's list does not hold it; a pair met
    // twice does no harm in a set.
    takeIn(sheet->ToSheet()->GetInstances());
  }
  if (owner) {
    // This call is for the owner's own flag, which filled points at from now on; takeIn goes on
    // adding to the set obtained above.
    reader.GetPlacedGates(owner, filled);
    if (!*filled) {
      *filled = true;
      // A schematic brings in the sheets of its modules too, a module just its own.
      std::vector<const oSchematicBase*> owners{owner};
      if (const oSchematic* schematic = owner->ToSchematic())
        for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* module = it.Current();
             it.Next())
          owners.push_back(module->ToModule());
      for (const oSchematicBase* base : owners)
        for (cObjectListIterator it(const_cast<cObjectList&>(base->GetSheets())); oAny* other = it.Current(); it.Next())
          takeIn(other->ToSheet()->GetInstances());
    }
  }
  // The pair is needed because parts of one device set share its gate objects: U1 with gate A and
  // U2 with gate A are different entries, a second U1 with gate A is refused.
  const auto placedHere = [&] { return placed.contains(qMakePair<const oAny*, const oAny*>(part, gate)); };
  // The empty first branch keeps an earlier error as the one reported. Missing names are tested
  // before failed lookups, and the duplicate test comes last, when both pointers are known to be
  // set.
  if (reader.hasError()) {
  } else if (gateName.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("gate"));
  } else if (partName.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("part"));
  } else if (!part) {
    reader.ReportXmlUndefinedReference(QStringLiteral("part"), partName);
  } else if (!gate) {
    reader.ReportXmlUndefinedReference(QStringLiteral("gate"), gateName);
  } else if (placedHere()) {
    reader.RaiseXmlError(TR("gate '%1' of part '%2' already used").arg(gateName, partName));
  }
  if (reader.hasError()) {
    delete instance;
    return;
  }
  // Has to precede Smash, which takes its placeholders from the gate and their attributes from the
  // part.
  instance->SetPartAndGate(part, gate);
  reader.RemoveUnplacedPart(part);
  // Major and minor are packed into one number for the comparison: 9.2 becomes 0x0902, 8.7 becomes
  // 0x0807 and is older, 9.10 becomes 0x090A and is newer.
  const cXmlFileVersion version = reader.GetFileVersion();
  // Files before 9.2 did not always store the attributes of their instances.
  if (!smashed && (version.major << 8 | version.minor) < 0x0902)
    instance->Smash();
  // A loaded instance counts as smashed whatever its element said, in line with what WriteXml puts
  // out.
  instance->MarkSmashed();
  if (!groups.isEmpty())
    instance->SetGroupRefsFromNamesAfterLoad(groups);
  sheet->Insert(instance);
  // The sheets are walked only once, so a new pair must be added here for a later duplicate to be
  // noticed.
  placed.insert(qMakePair<const oAny*, const oAny*>(part, gate));
}

cLayerSet oInstance::GetContextCommands() const
{
  static const cLayerSet codes{cmdMaptomodel, cmdAttribute,  cmdCopy,     cmdDelete,      cmdGateswap, cmdInvoke,
                               cmdAddmodel,   cmdMirror,     cmdMove,     cmdName,        cmdPackage,  cmdPattern,
                               cmdPinbreakout, cmdPintobus,  cmdRemovemodel, cmdReplace,  cmdReposition, cmdRotate,
                               cmdShow,       cmdSmash,      cmdSourcesetup, cmdTechnology, cmdValue, cLayerSet::BSEND};
  return codes;
}
