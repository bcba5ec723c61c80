#include "model/o_part.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "model/o_drawin.h"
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
