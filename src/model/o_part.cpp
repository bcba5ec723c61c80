#include "model/o_part.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "settings.h"

const bool oPart::AlwaysPopulated = true;

// ---- values in effect ----

bool oPart::ShowsOwnValues() const
{
  return m_technologyInEffect == &m_technology && m_valueInEffect == &m_value && m_populateInEffect == &AlwaysPopulated;
}

void oPart::SetVariant(const oVariantDef* definition, bool undoable, bool tellBoard)
{
  cUndoHandler* undo = GetUndoHandler();
  if (!undoable)
    undo->Suspend();
  const oVariant* entry = definition ? FindVariantOfDef(definition) : nullptr;
  if (entry) {
    const bool* populate = nullptr;
    const QString* value = nullptr;
    const QString* technology = nullptr;
    entry->GetFieldPointers(&populate, &value, &technology);
    ModifyObjectUndoable(this, [=] {
      m_populateInEffect = populate;
      m_valueInEffect = value;
      m_technologyInEffect = technology;
    });
  } else if (!ShowsOwnValues()) {
    ModifyObjectUndoable(this, [this] {
      m_populateInEffect = &AlwaysPopulated;
      m_valueInEffect = &m_value;
      m_technologyInEffect = &m_technology;
    });
  }
  // The board's elements follow once the project pairs a board with the schematic.
  (void)tellBoard;
  if (!undoable)
    undo->Resume();
}

QString oPart::GetValue() const
{
  return m_valueInEffect->isNull() ? QString("") : *m_valueInEffect;
}

QString oPart::GetValue(const oVariant* entry) const
{
  return entry ? entry->GetValue() : GetValue();
}

QString oPart::GetOwnValue() const
{
  return m_value.isNull() ? QString("") : m_value;
}

QString oPart::GetTechnology(const oVariant* entry) const
{
  return entry ? entry->GetTechnology() : *m_technologyInEffect;
}

bool oPart::GetPopulate(const oVariant* entry) const
{
  return entry ? entry->GetPopulate() : *m_populateInEffect;
}

bool oPart::HasTechnology(const QString& technology) const
{
  return true;
}

// ---- variant entries ----

oVariant* oPart::FindVariant(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variants)); oAny* object = it.Current(); it.Next())
    if (object->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return object->ToVariant();
  return nullptr;
}

oVariant* oPart::FindVariantOfDef(const oVariantDef* definition) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variants)); oAny* object = it.Current(); it.Next())
    if (object->ToVariant()->GetDefinition() == definition)
      return object->ToVariant();
  return nullptr;
}

bool oPart::IsOfCurrentVariant(const oVariant* entry) const
{
  const cDrawingSettings* settings = GetDrawingSettings();
  return Parent() && Parent()->ToSchematic() && settings && entry->GetDefinition() &&
         settings->currentVariant == entry->GetDefinition()->GetName();
}

void oPart::AfterChildInserted(oAny* child)
{
  oVariant* entry = child->ToVariant();
  if (!entry)
    return;
  if (IsOfCurrentVariant(entry))
    SetVariant(entry->GetDefinition(), true, true);
  SendProjectEvent(entry, peVariantChanged);
}

void oPart::BeforeChildRemoved(oAny* child)
{
  const oVariant* entry = child->ToVariant();
  if (entry && IsOfCurrentVariant(entry))
    SetVariant(nullptr, true, true);
}

void oPart::AfterChildRemoved(oAny* child)
{
  if (child->ToVariant())
    SendProjectEvent(child, peVariantChanged);
}

// ---- attributes ----

const oSchematic* oPart::GetTopSchematic() const
{
  for (const oAny* object = Parent(); object; object = object->Parent())
    if (const oSchematic* schematic = object->ToSchematic())
      return schematic;
  return nullptr;
}

QHash<QString, QString> oPart::GetTechnologyAttributes(const QString& technology) const
{
  // The device's technologies come with the library's devices.
  (void)technology;
  return {};
}

QString oPart::GetAttribute(const QString& name, bool noGlobal) const
{
  const auto own = m_attributes.constFind(name);
  if (own != m_attributes.constEnd())
    return own.value();
  if (!noGlobal)
    if (const oSchematic* schematic = GetTopSchematic()) {
      const QString global = schematic->GetGlobalAttributes().value(name);
      if (!global.isEmpty())
        return global;
    }
  return GetTechnologyAttributes(*m_technologyInEffect).value(name);
}

QHash<QString, QString> oPart::GetAllAttributes(bool noGlobal, const oVariant* entry) const
{
  QHash<QString, QString> all = GetTechnologyAttributes(GetTechnology(entry));
  if (!noGlobal)
    if (const oSchematic* schematic = GetTopSchematic())
      for (auto it = schematic->GetGlobalAttributes().cbegin(); it != schematic->GetGlobalAttributes().cend(); ++it)
        all.insert(it.key(), it.value());
  for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it)
    all.insert(it.key(), it.value());
  return all;
}

void oPart::SetAttribute(const QString& name, const QString& value, const QString& oldName)
{
  const QHash<QString, QString> technology = GetTechnologyAttributes(*m_technologyInEffect);
  const QString fromTechnology = technology.value(oldName.isEmpty() ? name : oldName);
  const bool technologyValue = !fromTechnology.isNull() && value == fromTechnology;
  const bool rename = !oldName.isEmpty() && (name != oldName || technologyValue);
  if (rename)
    ModifyObjectUndoable(this, [this, oldName] { m_attributes.remove(oldName); });
  if (technologyValue)
    ModifyObjectUndoable(this, [this, name] { m_attributes.remove(name); });
  else
    ModifyObjectUndoable(this, [this, name, value] { m_attributes.insert(name, value); });
  cProjectEvent event(pePartAttributeChanged, this);
  event.text1 = name;
  event.text2 = value;
  event.text3 = oldName;
  HandleEvent(event);
}

void oPart::ChangeAttribute(const QString& name, const QString& value)
{
  ModifyObjectUndoable(this, [this, name, value] { m_attributes.insert(name, value); });
  cProjectEvent event(pePartAttributeChanged, this);
  event.text1 = name;
  event.text2 = value;
  HandleEvent(event);
}

bool oPart::DeleteAttribute(const QString& name)
{
  // The smashed attributes of the gate instances go with the gate instances' own
  // attributes.
  if (!name.isEmpty())
    SendProjectEvent(this, pePartAttributeDeleted, name);
  ModifyObjectUndoable(this, [this, name] { m_attributes.remove(name); });
  return true;
}

void oPart::SetOverridePackage3dUrn(const QString& urn)
{
  const QString old = m_overridePackage3dUrn;
  ModifyObjectUndoable(this, [this, urn] { m_overridePackage3dUrn = urn; });
  SendProjectEvent(this, pePartPackage3dOverrideChanged, old);
}

void oPart::SetOverridePackageUrn(const QString& urn)
{
  const QString old = m_overridePackageUrn;
  ModifyObjectUndoable(this, [this, urn] { m_overridePackageUrn = urn; });
  SendProjectEvent(this, pePartPackageOverrideChanged, old);
}

void oPart::SetOverrideLocallyModified(bool on)
{
  const bool old = m_overrideLocallyModified;
  ModifyObjectUndoable(this, [this, on] { m_overrideLocallyModified = on; });
  SendProjectEvent(this, pePartLocallyModifiedChanged, old ? QStringLiteral("1") : QStringLiteral("0"));
}

void oPart::ClearOverrides()
{
  SetOverridePackage3dUrn(QString(""));
  SetOverridePackageUrn(QString(""));
  SetOverrideLocallyModified(false);
}

// ---- name and value ----

void oPart::ChangeName(const QString& name)
{
  if (name == m_name)
    return;
  const QString old = m_name;
  ModifyObjectUndoable(this, [this, name] { m_name = name; });
  SendProjectEvent(this, pePartRenamed, old);
}

void oPart::ChangeValue(const QString& value)
{
  const QString old = GetValue();
  if (old == value)
    return;
  // The value in effect is the part's own or the current entry's.
  if (m_valueInEffect == &m_value) {
    ModifyObjectUndoable(this, [this, value] { m_value = value; });
  } else {
    for (cObjectListIterator it(m_variants); oAny* object = it.Current(); it.Next()) {
      oVariant* entry = object->ToVariant();
      const QString* field = nullptr;
      entry->GetFieldPointers(nullptr, &field, nullptr);
      if (field == m_valueInEffect)
        ModifyObjectUndoable(entry, [entry, value] { entry->SetValue(value); });
    }
  }
  for (cObjectListIterator it(m_variants); oAny* object = it.Current(); it.Next())
    object->ToVariant()->ReplaceValue(old, value);
  NotifyChanged(nullptr);
  SendProjectEvent(this, pePartValueChanged, value);
}

void oPart::NotifyChanged(oAny* object)
{
  oAny* source = object ? object : this;
  const oSchematicBase* owner = Parent() ? Parent()->ToSchematicBase() : nullptr;
  if (!owner)
    return;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(owner->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); oAny* instance = it.Current(); it.Next())
      if (instance->ToInstance()->GetPart() == this)
        instance->NotifyChanged(source);
}

// ---- oAny ----

bool oPart::Equals(const oAny* other) const
{
  const oPart* part = other ? other->ToPart() : nullptr;
  if (!part || part->m_name != m_name || part->m_attributes != m_attributes || part->m_technology != m_technology ||
      part->m_value != m_value)
    return false;
  return m_device == part->m_device && m_package3d == part->m_package3d && m_variants.Equals(part->m_variants);
}

void oPart::Exchange(oAny* other)
{
  oPart* part = other ? other->ToPart() : nullptr;
  if (!part || part == this)
    return;
  ExchangeAnyPart(*part);
  std::swap(m_attributes, part->m_attributes);
  m_variants.Swap(part->m_variants);
  std::swap(m_name, part->m_name);
  std::swap(m_technology, part->m_technology);
  std::swap(m_technologyInEffect, part->m_technologyInEffect);
  std::swap(m_value, part->m_value);
  std::swap(m_valueInEffect, part->m_valueInEffect);
  std::swap(m_overridePackage3dUrn, part->m_overridePackage3dUrn);
  std::swap(m_overridePackageUrn, part->m_overridePackageUrn);
  std::swap(m_populateInEffect, part->m_populateInEffect);
  std::swap(m_overrideLocallyModified, part->m_overrideLocallyModified);
  std::swap(m_device, part->m_device);
  std::swap(m_package3d, part->m_package3d);
  std::swap(m_spicePinMapping, part->m_spicePinMapping);
}

cObjectList* oPart::FindList(const oAny* object)
{
  return object->ToVariant() ? &m_variants : nullptr;
}

cLayerSet oPart::GetSupportedProperties() const
{
  static const cLayerSet kinds{48, 49, 30, 31, 32};
  return kinds;
}

oPart* oPart::DuplicateBare() const
{
  auto* copy = new oPart(*this);
  copy->m_variants.Unshare();
  // The copy's values in effect still point into this part until they are re-linked.
  copy->m_populateInEffect = &AlwaysPopulated;
  copy->m_valueInEffect = &copy->m_value;
  copy->m_technologyInEffect = &copy->m_technology;
  return copy;
}
