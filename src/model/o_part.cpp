/*
 * Implements a schematic part: its own value, technology, attributes, variant entries and 3D
 * package overrides, and everything that follows when its device changes. What the part shows is
 * read through three pointers that lead either to its own fields or into one variant entry, so
 * SetVariant switches by moving pointers and edits must find the field behind them. Changes go
 * through ModifyObjectUndoable and are then announced by a project event, while the partner
 * board's elements are brought in line directly. The rest reads and writes the part as XML,
 * resolves its SPICE model and prefix, and finds its placed instances through a per-thread index.
 */
#include "model/o_part.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "kelvoassert.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_module.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_symbol.h"
#include "directories.h"
#include "messages.h"
#include "spice_simulation/spiceelements.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_spicepinmapping.h"
#include "model/spicemappingrules.h"
#include "model/parsexml.h"
#include "u_ctrl/commandtext.h"
#include "urns.h"
#include "application/version.h"
#include "model/o_instan.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "model/placementcount.h"
#include "settings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unordered_map>
#include <utility>
#include <vector>

// Its address matters as much as its content: m_populateInEffect points here while no variant
// entry is in effect, and ShowsOwnValues recognises that state by comparing with this address.
const bool oPart::AlwaysPopulated = true;

// ---- values in effect ----

bool oPart::ShowsOwnValues() const
{
  // Addresses are compared, not texts, so a variant entry that happens to hold the same value and
  // technology as the part still counts as another source.
  return m_technologyInEffect == &m_technology && m_valueInEffect == &m_value && m_populateInEffect == &AlwaysPopulated;
}

// Makes the entry for the definition the source of populate, value and technology. A null
// definition, or one for which the part has no entry, leads back to the part's own fields. With
// undoable false the part's undo handler stays suspended for the whole switch, and the flag is
// passed on so that the board's is suspended too.
void oPart::SetVariant(const oVariantDef* definition, bool undoable, bool tellBoard)
{
  cUndoHandler* undo = GetUndoHandler();
  if (!undoable)
    undo->Suspend();
  // The old state is copied before the pointers move; afterwards they would already deliver the
  // new values and TellBoardOfSwitch would find no difference.
  const QString oldTechnology = *m_technologyInEffect;
  const QString oldValue = GetValue();
  const bool oldPopulate = *m_populateInEffect;
  const oVariant* entry = definition ? FindVariantOfDef(definition) : nullptr;
  if (entry) {
    const bool* populate = nullptr;
    const QString* value = nullptr;
    const QString* technology = nullptr;
    entry->GetFieldPointers(&populate, &value, &technology);
    // Captures by value, so the lambda carries copies of the three local pointers. They lead into
    // the entry itself, which means later edits of the entry show at once without another switch.
    ModifyObjectUndoable(this, [=] {
      m_populateInEffect = populate;
      m_valueInEffect = value;
      m_technologyInEffect = technology;
    });
  } else if (!ShowsOwnValues()) {
    // Reached only when some pointer still leads elsewhere, so switching a part that shows its own
    // values records no change.
    ModifyObjectUndoable(this, [this] {
      m_populateInEffect = &AlwaysPopulated;
      m_valueInEffect = &m_value;
      m_technologyInEffect = &m_technology;
    });
  }
  // Must follow the pointer change, because the new state is read from the part and only the old
  // one is handed over.
  if (tellBoard)
    TellBoardOfSwitch(oldValue, oldPopulate, oldTechnology, undoable);
  if (!undoable)
    undo->Resume();
}

namespace PartDetail {

// The value shown for a value that may not be set.
QString ShownValue(const oPart* part, const QString& value, const QString& technology)
{
  // Null and empty differ here: a null string means that no value was set, while an empty one is a
  // value and is returned as it is.
  if (!value.isNull())
    return value;
  // A part whose device set asks for a user value shows an empty text until one is entered, not
  // the device's name. Without a device there is no name to fall back on either.
  if (part->IsUserValue() || !part->GetDevice())
    return QString("");
  return part->GetDevice()->GetFullName(technology, false);
}

// The board of the project, when the part's drawing has one as partner.
oBoard* PartnerBoard(const oPart* part)
{
  oDrawing* partner = const_cast<oPart*>(part)->GetPartnerDrawing(nullptr);
  return partner ? partner->GetBoard() : nullptr;
}

// Every attribute child of that name goes from the object, which stays even when it
// is left without children.
void RemoveAttributeChildren(oAny* object, const cObjectList& children, const QString& name)
{
  // The matching children are gathered first and removed in a second pass, so that the list is not
  // changed under the iterator.
  std::vector<oAny*> doomed;
  for (cObjectListIterator it(const_cast<cObjectList&>(children)); oAny* child = it.Current(); it.Next())
    if (child->ToAttribute() && child->GetName() == name)
      doomed.push_back(child);
  for (oAny* child : doomed)
    object->RemoveChild(child, true);
}

} // namespace PartDetail

// Carries the differences between the old state and the one now in effect over to the board
// element that bears the part's name. Without a partner board or such an element there is nothing
// to do. Runs after the pointers have been moved, since GetValue and GetAttribute read through
// them.
void oPart::TellBoardOfSwitch(const QString& oldValue, bool oldPopulate, const QString& oldTechnology, bool undoable)
{
  const oBoard* board = PartDetail::PartnerBoard(this);
  oElement* element = board ? board->FindElement(m_name) : nullptr;
  if (!element)
    return;
  const QString value = GetValue();
  const bool populate = *m_populateInEffect;
  const QString technology = *m_technologyInEffect;
  const bool valueChanged = value != oldValue || populate != oldPopulate;
  if (!valueChanged && technology == oldTechnology)
    return;
  // SetVariant has suspended only the handler of the part; the element's handler is asked for
  // separately and needs its own Suspend and Resume pair.
  cUndoHandler* boardUndo = element->GetUndoHandler();
  if (!undoable)
    boardUndo->Suspend();
  if (valueChanged) {
    // The suspend and resume events bracket the element's changes. A return added between the two
    // would leave the suspension standing.
    SendProjectEvent(this, peSuspendAnnotation);
    if (value != oldValue)
      element->ChangeValue(value);
    if (populate != oldPopulate)
      element->ChangePopulate(populate);
    SendProjectEvent(this, peResumeAnnotation);
  }
  if (technology != oldTechnology) {
    // Both tables come from the present device, as a variant switch changes the technology but not
    // the device. Example: with before A=1, B=2, C=3 and after B=2, C=4, D=5, the element loses A,
    // keeps B untouched, has C brought up to date and gains D.
    const QHash<QString, QString> before = GetTechnologyAttributes(oldTechnology);
    const QHash<QString, QString> after = GetTechnologyAttributes(technology);
    SendProjectEvent(this, peSuspendAnnotation);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
      if (!after.contains(it.key()))
        PartDetail::RemoveAttributeChildren(element, element->GetChildren(), it.key());
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
      if (!before.contains(it.key())) {
        element->SetAttribute(it.key(), it.value());
      } else if (before.value(it.key()) != it.value()) {
        const oAttribute* attribute = element->FindAttribute(it.key(), false);
        // Asks the part instead of taking the technology's value, because an attribute of the
        // part's own or a global one takes precedence and may not have changed at all. An element
        // without the attribute is left without it.
        const QString shown = GetAttribute(it.key(), false);
        if (attribute && attribute->GetEffectiveValue() != shown)
          element->SetAttribute(it.key(), shown);
      }
    }
    SendProjectEvent(this, peResumeAnnotation);
  }
  if (!undoable)
    boardUndo->Resume();
}

QString oPart::GetValue() const
{
  return PartDetail::ShownValue(this, *m_valueInEffect, *m_technologyInEffect);
}

// An entry answers for itself; null asks for the value in effect, which may come from another
// entry. The two getters for technology and populate below follow the same rule.
QString oPart::GetValue(const oVariant* entry) const
{
  return entry ? entry->GetValue() : GetValue();
}

// Ignores the variant in effect: the value and technology used are the part's own, with the same
// fallback to the device's full name when the value is null.
QString oPart::GetOwnValue() const
{
  return PartDetail::ShownValue(this, m_value, m_technology);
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
  return m_device && m_device->HasTechnology(technology);
}

oDeviceSet* oPart::GetDeviceSet() const
{
  return m_device ? m_device->GetDeviceSet() : nullptr;
}

oLibrary* oPart::GetLibrary() const
{
  const oDeviceSet* set = GetDeviceSet();
  return set ? set->GetLibrary() : nullptr;
}

// False without a device as well, so callers need no check of their own before asking.
bool oPart::IsUserValue() const
{
  const oDeviceSet* set = GetDeviceSet();
  return set && set->GetUserValue();
}

// Assigns without undo or event; ChangeFootprint wraps the call in ModifyObjectUndoable, while
// ReadXmlPart calls it directly on a part not yet inserted. The overrides are adjusted here so
// that they stay consistent with the new device's package.
void oPart::SetDevice(oDevice* device)
{
  // An override was chosen for the old package. If the new package differs in contents, the
  // override stays but is marked as locally modified. Needs m_device to be still the old device,
  // hence before the assignment.
  if (device && m_device && !m_overridePackage3dUrn.isEmpty()) {
    const oPackage* oldPackage = m_device->GetPackage();
    const oPackage* newPackage = device->GetPackage();
    if (oldPackage && newPackage && !oldPackage->Equals(newPackage))
      m_overrideLocallyModified = true;
  }
  // A device without a package has nothing that an override could apply to, so all three override
  // fields are reset together. A null device leaves them alone.
  if (device && !device->GetPackage()) {
    m_overridePackage3dUrn = QString("");
    m_overridePackageUrn = QString("");
    m_overrideLocallyModified = false;
  }
  m_device = device;
}

// Sets the 3D package and ends an override that it makes needless: one for the same asset in the
// same or an older version. With an override at version 3, a package at version 3 or 4 clears it,
// one at version 2 keeps it.
void oPart::SetPackage3d(oPackage3d* package)
{
  m_package3d = package;
  if (package && !m_overridePackage3dUrn.isEmpty() &&
      SplitAssetIdFromUrn(package->GetUrn()) == SplitAssetIdFromUrn(m_overridePackage3dUrn) &&
      GetUrnVersion(package->GetUrn()) >= GetUrnVersion(m_overridePackage3dUrn)) {
    m_overridePackage3dUrn = QString("");
    m_overridePackageUrn = QString("");
    m_overrideLocallyModified = false;
  }
}

// Only the asset ids are compared, not the versions that SetPackage3d looks at. A part without a
// 3D package is compared by an empty text.
bool oPart::HasPackage3dOverride() const
{
  if (m_overridePackage3dUrn.isEmpty())
    return false;
  const QString own = m_package3d ? m_package3d->GetUrn() : QString("");
  return SplitAssetIdFromUrn(m_overridePackage3dUrn) != SplitAssetIdFromUrn(own);
}

// Plain assignment of all three fields, with no undo and no events, unlike the single setters
// further down that serve changes to a part in a drawing.
void oPart::SetOverrides(const QString& package3dUrn, const QString& packageUrn, bool locallyModified)
{
  m_overridePackage3dUrn = package3dUrn;
  m_overridePackageUrn = packageUrn;
  m_overrideLocallyModified = locallyModified;
}

// ---- variant entries ----

oVariant* oPart::FindVariant(const QString& name) const
{
  // Names are compared without regard to case. The ToVariant results in this class are used
  // unchecked, which relies on FindList letting nothing but variant entries into m_variants.
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variants)); oAny* object = it.Current(); it.Next())
    if (object->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return object->ToVariant();
  return nullptr;
}

oVariant* oPart::FindVariantOfDef(const oVariantDef* definition) const
{
  // Matches by the identity of the definition, not by its name, so a definition of the same name
  // from another drawing finds no entry.
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variants)); oAny* object = it.Current(); it.Next())
    if (object->ToVariant()->GetDefinition() == definition)
      return object->ToVariant();
  return nullptr;
}

// True only for a part directly in a schematic. A part inside a module has no single current
// variant, because each module instance may choose its own; see CollectElementNames.
bool oPart::IsOfCurrentVariant(const oVariant* entry) const
{
  const cDrawingSettings* settings = GetDrawingSettings();
  return Parent() && Parent()->ToSchematic() && settings && entry->GetDefinition() &&
         settings->currentVariant == entry->GetDefinition()->GetName();
}

// A newly inserted entry of the variant now shown takes effect at once. The entry has to be in
// m_variants already, since SetVariant looks it up there by its definition.
void oPart::AfterChildInserted(oAny* child)
{
  oVariant* entry = child->ToVariant();
  if (!entry)
    return;
  if (IsOfCurrentVariant(entry))
    SetVariant(entry->GetDefinition(), true, true);
  SendProjectEvent(entry, peVariantChanged);
}

// The pointers in effect may lead into the entry, so they are turned back to the part's own fields
// before it leaves the list. Null is passed because the entry can still be found under its
// definition at this moment.
void oPart::BeforeChildRemoved(oAny* child)
{
  const oVariant* entry = child->ToVariant();
  if (entry && IsOfCurrentVariant(entry))
    SetVariant(nullptr, true, true);
}

// The event waits until the entry has left the list, so that a receiver that looks at the part's
// entries no longer meets it.
void oPart::AfterChildRemoved(oAny* child)
{
  if (child->ToVariant())
    SendProjectEvent(child, peVariantChanged);
}

// ---- attributes ----

const oSchematic* oPart::GetTopSchematic() const
{
  // Climbs through all parents, so a part of a module gets past the module to the schematic above
  // it, whereas Parent alone would yield the module.
  for (const oAny* object = Parent(); object; object = object->Parent())
    if (const oSchematic* schematic = object->ToSchematic())
      return schematic;
  return nullptr;
}

// Returns plain values. UpdateTechnologyAttributes asks the device itself with the second argument
// true and gets values that carry a leading letter, so the two tables must not be compared without
// stripping it.
QHash<QString, QString> oPart::GetTechnologyAttributes(const QString& technology) const
{
  return m_device ? m_device->GetTechnologyAttributes(technology, false, false) : QHash<QString, QString>();
}

// Looks in the order own attribute, global attribute of the schematic, attribute of the device in
// the technology in effect. A null result means that none of them has the name. With
// excludeReserved a reserved name yields null even when the part holds it.
QString oPart::GetAttribute(const QString& name, bool noGlobal, bool excludeReserved) const
{
  if (excludeReserved && IsReservedAttributeName(name))
    return QString();
  // Presence decides, not content: an own attribute with an empty value hides the global and the
  // device's one. A global attribute, by contrast, counts only when it is not empty.
  const auto own = m_attributes.constFind(name);
  if (own != m_attributes.constEnd())
    return own.value();
  if (!noGlobal)
    if (const oSchematic* schematic = GetTopSchematic()) {
      const QString global = schematic->GetGlobalAttributes().value(name);
      if (!global.isEmpty())
        return global;
    }
  return m_device ? m_device->GetAttributeValue(*m_technologyInEffect, name, excludeReserved) : QString();
}

QHash<QString, QString> oPart::GetAllAttributes(bool noGlobal, const oVariant* entry, bool excludeReserved) const
{
  // Builds the table from the weakest source to the strongest. Later inserts overwrite earlier
  // ones, which gives own attributes priority over global ones and these over the device's. The
  // entry only affects which technology the device is asked for.
  QHash<QString, QString> all = m_device ? m_device->GetTechnologyAttributes(GetTechnology(entry), false, excludeReserved)
                                         : QHash<QString, QString>();
  if (!noGlobal)
    if (const oSchematic* schematic = GetTopSchematic())
      for (auto it = schematic->GetGlobalAttributes().cbegin(); it != schematic->GetGlobalAttributes().cend(); ++it)
        all.insert(it.key(), it.value());
  for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it)
    if (!excludeReserved || !IsReservedAttributeName(it.key()))
      all.insert(it.key(), it.value());
  return all;
}

// Stores an attribute of the part's own, or drops it when the value is just what the technology
// gives, so that the part follows the technology again. If the technology gives TOL=5%, setting
// TOL to 5% removes the own entry, setting it to 1% stores one. A non-empty oldName that differs
// from name makes it a rename.
void oPart::SetAttribute(const QString& name, const QString& value, const QString& oldName)
{
  const QHash<QString, QString> technology = GetTechnologyAttributes(*m_technologyInEffect);
  // A name missing from the table yields a null string, which keeps technologyValue false for
  // attributes that the device does not know, even if value is empty.
  const QString fromTechnology = technology.value(oldName.isEmpty() ? name : oldName);
  const bool technologyValue = !fromTechnology.isNull() && value == fromTechnology;
  const bool rename = !oldName.isEmpty() && (name != oldName || technologyValue);
  if (rename)
    ModifyObjectUndoable(this, [this, oldName] { m_attributes.remove(oldName); });
  if (technologyValue)
    ModifyObjectUndoable(this, [this, name] { m_attributes.remove(name); });
  else
    ModifyObjectUndoable(this, [this, name, value] { m_attributes.insert(name, value); });
  // Sent in either case, also when the own entry was dropped and the shown value is now the
  // technology's.
  cProjectEvent event(pePartAttributeChanged, this);
  event.text1 = name;
  event.text2 = value;
  event.text3 = oldName;
  HandleEvent(event);
}

// Stores the value as the part's own even if it equals the technology's, which SetAttribute would
// drop. The event carries no old name.
void oPart::ChangeAttribute(const QString& name, const QString& value)
{
  ModifyObjectUndoable(this, [this, name, value] { m_attributes.insert(name, value); });
  cProjectEvent event(pePartAttributeChanged, this);
  event.text1 = name;
  event.text2 = value;
  HandleEvent(event);
}

// Removes the part's own attribute and the instances' texts for it. A value from the device or a
// global attribute under the same name is not touched and shows through afterwards. The result is
// true whether or not the name was there.
bool oPart::DeleteAttribute(const QString& name)
{
  // The instances show the part's attribute in texts of their own, which go with it.
  for (oInstance* instance : GetPlacedInstances())
    PartDetail::RemoveAttributeChildren(instance, instance->GetChildren(), name);
  // Goes out while m_attributes still holds the attribute, so its value can be read during the
  // event.
  if (!name.isEmpty())
    SendProjectEvent(this, pePartAttributeDeleted, name);
  ModifyObjectUndoable(this, [this, name] { m_attributes.remove(name); });
  return true;
}

// The event carries the URN that was replaced; the new one can be read from the part. The next two
// setters work the same way.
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
  // Event texts are strings, so the former flag travels as 1 or 0.
  SendProjectEvent(this, pePartLocallyModifiedChanged, old ? QStringLiteral("1") : QStringLiteral("0"));
}

// Uses the single setters and not SetOverrides, so that each reset can be undone and is announced.
void oPart::ClearOverrides()
{
  SetOverridePackage3dUrn(QString(""));
  SetOverridePackageUrn(QString(""));
  SetOverrideLocallyModified(false);
}

// ---- name and value ----

void oPart::ChangeName(const QString& name)
{
  // Returns early so that an unchanged name makes neither an undo step nor a rename event.
  if (name == m_name)
    return;
  const QString old = m_name;
  ModifyObjectUndoable(this, [this, name] { m_name = name; });
  SendProjectEvent(this, pePartRenamed, old);
}

// Changes the value that the part shows now, wherever it is stored, and passes the change on to
// the variant entries.
void oPart::ChangeValue(const QString& value)
{
  // Compared with the shown text, not the stored one: entering the device's full name while no
  // value is set leaves m_value null, so the part goes on following the device.
  const QString old = GetValue();
  if (old == value)
    return;
  SetValueInEffect(value);
  // Every entry is offered the old and the new value, not just the one in effect, so that entries
  // which shared the former value can follow.
  for (cObjectListIterator it(m_variants); oAny* object = it.Current(); it.Next())
    object->ToVariant()->ReplaceValue(old, value);
  NotifyChanged(nullptr);
  SendProjectEvent(this, pePartValueChanged, value);
}

// Writes to the field that m_valueInEffect points at. Sends no event and does not redraw, which is
// left to the callers ChangeValue and ChangeFootprint.
void oPart::SetValueInEffect(const QString& value)
{
  // The value in effect is the part's own or the current entry's.
  if (m_valueInEffect == &m_value) {
    ModifyObjectUndoable(this, [this, value] { m_value = value; });
    return;
  }
  // The pointer in effect is const and says nothing about its owner. The entry is found by
  // comparing field addresses and then changed through its setter, so that the undo step belongs
  // to the entry.
  for (cObjectListIterator it(m_variants); oAny* object = it.Current(); it.Next()) {
    oVariant* entry = object->ToVariant();
    const QString* field = nullptr;
    entry->GetFieldPointers(nullptr, &field, nullptr);
    if (field == m_valueInEffect)
      ModifyObjectUndoable(entry, [entry, value] { entry->SetValue(value); });
  }
}

// Counterpart of SetValueInEffect for the technology, with the same search by field address when
// an entry is in effect.
void oPart::SetTechnologyInEffect(const QString& technology)
{
  if (m_technologyInEffect == &m_technology) {
    ModifyObjectUndoable(this, [this, technology] { m_technology = technology; });
    return;
  }
  for (cObjectListIterator it(m_variants); oAny* object = it.Current(); it.Next()) {
    oVariant* entry = object->ToVariant();
    const QString* field = nullptr;
    entry->GetFieldPointers(nullptr, nullptr, &field);
    if (field == m_technologyInEffect)
      ModifyObjectUndoable(entry, [entry, technology] { entry->SetTechnology(technology); });
  }
}

// ---- device changes ----

void oPart::ChangeTechnology(const QString& technology)
{
  // A text that the present device knows as a technology keeps device and 3D package. Otherwise it
  // is taken as the full name of some device of the set, which may change both.
  if (technology == *m_technologyInEffect)
    return;
  if (m_device && m_device->HasTechnology(technology))
    ChangeFootprint(m_device, technology, m_package3d);
  else
    ChangeDeviceByFullName(technology);
}

namespace PartDetail {

// The device's 3D package that stands for the part's present one.
oPackage3d* MatchingPackage3d(const oDevice* device, const oPackage3d* current)
{
  // Looks for the present package's URN among those of the new device. Null when the part has none
  // or the device does not offer it, and the part then ends up without a 3D package.
  return current ? device->FindPackage3dByUrn(current->GetUrn(), false) : nullptr;
}

} // namespace PartDetail

void oPart::ChangePackageVariant(const QString& name)
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return;
  // The text is first taken as a device name within the set, then as a full device name including
  // the technology.
  oDevice* device = set->FindDevice(name);
  if (!device) {
    ChangeDeviceByFullName(name);
    return;
  }
  // The technology is kept across the change. A device that lacks it is not taken, and the part
  // stays as it is.
  const QString technology = *m_technologyInEffect;
  if (device->HasTechnology(technology))
    ChangeFootprint(device, technology, PartDetail::MatchingPackage3d(device, m_package3d));
}

// Tries every technology of every device in the set and takes the first combination whose full
// name fits. A text that fits none changes nothing.
void oPart::ChangeDeviceByFullName(const QString& fullName)
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return;
  for (cObjectListIterator it(const_cast<cObjectList&>(set->GetDevices())); oAny* object = it.Current(); it.Next()) {
    oDevice* device = object->ToDevice();
    if (!device)
      continue;
    for (const QString& technology : device->GetTechnologies())
      if (device->GetFullName(technology, false) == fullName) {
        ChangeFootprint(device, technology, PartDetail::MatchingPackage3d(device, m_package3d));
        return;
      }
  }
}

// Accepts a URN or a name. Several packages may share a name, in which case the first is taken; a
// text that finds none keeps the present package.
void oPart::ChangePackage3d(const QString& text)
{
  if (!m_device)
    return;
  oPackage3d* package = nullptr;
  if (IsUrn(text)) {
    package = m_device->FindPackage3dByUrn(text, false);
  } else {
    const QList<oPackage3d*> packages = m_device->FindPackages3dByName(text);
    package = packages.isEmpty() ? nullptr : packages.first();
  }
  if (package)
    ChangeFootprint(m_device, *m_technologyInEffect, package);
}

// Changes device, technology and 3D package as one operation, in a fixed order: checks that may
// refuse, then a record of the old state, then the change, then attributes, values and variant
// entries, and the event last. False means refused with the part's device, technology and 3D
// package unchanged. True is also returned when nothing had to change.
bool oPart::ChangeFootprint(oDevice* device, const QString& technology, oPackage3d* package3d)
{
  if (!device)
    return false;
  // A copy, because the pointer in effect leads to a field that SetTechnologyInEffect overwrites
  // below.
  const QString oldTechnology = *m_technologyInEffect;
  if (device != m_device) {
    // A pin without pad would have no place on the board, whichever side it is on.
    const QString oldPins = m_device ? m_device->CheckPinsConnected() : QString();
    // An empty text means that all pins are connected. The old device is checked as well as the
    // new one, and the message lists each that has a problem. A mere change of technology or 3D
    // package skips this check.
    const QString newPins = device->CheckPinsConnected();
    if (!oldPins.isEmpty() || !newPins.isEmpty()) {
      QString message = TR("Can't change footprint of '%1'\n\n").arg(m_name);
      if (!oldPins.isEmpty())
        message += QStringLiteral("%1 %2\n").arg(m_device->GetFullName(oldTechnology, false), oldPins);
      if (!newPins.isEmpty())
        message += QStringLiteral("%1 %2\n").arg(device->GetFullName(technology, false), newPins);
      ShowError(message);
      return false;
    }
    // The board brings its copy of the package up to date first, so that part and
    // element never disagree about it; a board that refuses leaves both as they are.
    const oPackage* package = device->GetPackage();
    // A device without a package leaves the board out of it, as does a part whose drawing has no
    // partner board.
    if (oBoard* board = package ? PartDetail::PartnerBoard(this) : nullptr) {
      uint32_t counter = 0;
      QStringList packageConflicts, package3dConflicts;
      if (!board->UpdateLibraryPackage(package->GetLibrary(), package, package3d, counter, packageConflicts,
                                       package3dConflicts))
        return false;
    }
  } else if (technology == oldTechnology && package3d == m_package3d) {
    // Nothing differs, so no undo step and no event are made.
    return true;
  }
  oDevice* oldDevice = m_device;
  oPackage3d* oldPackage3d = m_package3d;
  if (device != oldDevice || technology != oldTechnology) {
    // Everything derived from the old device is collected before SetDevice runs; afterwards
    // m_device answers for the new one. Each entry gets a table for its own technology, which can
    // differ from the one in effect.
    const QHash<QString, QString> oldAttributes = GetTechnologyAttributes(oldTechnology);
    std::vector<std::pair<oVariant*, QHash<QString, QString>>> entries;
    for (cObjectListIterator it(m_variants); oAny* object = it.Current(); it.Next())
      entries.emplace_back(object->ToVariant(), GetTechnologyAttributes(object->ToVariant()->GetTechnology()));
    // A value that the old device gave (its full name or its VALUE attribute) is given
    // by the new one too; a typed value stays.
    const QString shown = GetValue();
    const QString valueAttribute = GetAttribute(QStringLiteral("VALUE"), false);
    // Example: a part without a user value that shows the full name R0603 gets R0805 when that is
    // the new device's full name. Device sets with user values are excluded, because there the
    // text was entered by hand.
    const bool derived = !IsUserValue() && ((oldDevice && shown == oldDevice->GetFullName(oldTechnology, false)) ||
                                            (!valueAttribute.isNull() && shown == valueAttribute));
    // The device goes first and the technology second; UpdateTechnologyAttributes reads both from
    // the part to learn the new attributes.
    if (device != oldDevice)
      ModifyObjectUndoable(this, [this, device] { SetDevice(device); });
    if (technology != oldTechnology)
      SetTechnologyInEffect(technology);
    UpdateTechnologyAttributes(oldAttributes, true, nullptr);
    const QString newValueAttribute = GetAttribute(QStringLiteral("VALUE"), false);
    if (!newValueAttribute.isNull())
      SetValueInEffect(newValueAttribute);
    else if (derived)
      SetValueInEffect(device->GetFullName(technology, false));
    const QString value = GetValue();
    // Entries that repeated the value shown before are moved along with it. This compares the
    // shown texts, so it also covers a value that came from the device's name.
    if (value != shown)
      for (const auto& entry : entries)
        entry.first->ReplaceValue(shown, value);
    for (const auto& entry : entries) {
      // The entry must take over the new technology before its attributes are updated, because
      // UpdateTechnologyAttributes asks the entry for it.
      entry.first->FollowDeviceChange(oldDevice, oldTechnology, device, technology);
      UpdateTechnologyAttributes(entry.second, true, entry.first);
    }
  }
  // Comes after SetDevice, which may mark an override as locally modified. SetPackage3d can then
  // still clear override and mark together when the new package satisfies it.
  if (package3d != m_package3d)
    ModifyObjectUndoable(this, [this, package3d] { SetPackage3d(package3d); });
  // Receives the former device and 3D package as extra objects, as the part itself can only tell
  // the new ones.
  cProjectEvent event(pePartDeviceChanged, this);
  event.object2 = oldDevice;
  event.object3 = oldPackage3d;
  HandleEvent(event);
  return true;
}

// Lists the element names that the part stands for on the board, each with the variant entry that
// applies there. Outside a module this is one pair, the part's name with null for the part itself.
QList<QPair<QString, const oVariant*>> oPart::CollectElementNames() const
{
  QList<QPair<QString, const oVariant*>> names;
  const oModule* module = GetModule();
  if (!module) {
    names.append(qMakePair(m_name, static_cast<const oVariant*>(nullptr)));
    return names;
  }
  // A part of a module stands for one element per path of module instances, each with
  // the entry of the variant that the path's innermost instance chooses.
  cHierarchicalPartMap map;
  module->CollectHierarchicalParts(map, module, nullptr, this);
  for (const auto& found : map)
    names.append(qMakePair(found.first, static_cast<const oVariant*>(found.second.variant)));
  return names;
}

// Brings own attributes and board elements from the old technology's attributes to those now
// valid. A null entry means the part itself and may change its own attributes; with an entry only
// the elements that show this entry are touched. The device and technology must have been changed
// before the call, while oldAttributes describes the state before it.
void oPart::UpdateTechnologyAttributes(const QHash<QString, QString>& oldAttributes, bool keepConstant,
                                       const oVariant* entry)
{
  const oBoard* board = PartDetail::PartnerBoard(this);
  std::vector<oElement*> elements;
  std::vector<QString> names;
  // Null elements are kept in the list on purpose: the second loop below also updates the part's
  // own attributes and must run once for a name that has no element on the board.
  for (const auto& name : CollectElementNames())
    if (name.second == entry) {
      names.push_back(name.first);
      elements.push_back(board ? board->FindElement(name.first) : nullptr);
    }
  // An entry of a variant that no element shows has nothing to bring in line; the part
  // itself still drops what its new technology lacks, even when no module instance
  // places it yet.
  if (names.empty() && entry)
    return;
  SendProjectEvent(this, peSuspendAnnotation);
  // With the second argument true each value starts with a letter, where C marks a constant
  // attribute. C10k thus stands for the constant value 10k. The letter is cut off before the value
  // is compared or stored.
  const QHash<QString, QString> attributes =
    m_device ? m_device->GetTechnologyAttributes(GetTechnology(entry), true, false) : QHash<QString, QString>();
  for (auto it = oldAttributes.cbegin(); it != oldAttributes.cend(); ++it) {
    // Attributes that the new technology still has are handled in the second loop; here only those
    // that vanished are removed.
    if (attributes.contains(it.key()))
      continue;
    if (!entry)
      DeleteAttribute(it.key());
    for (oElement* element : elements)
      if (element)
        PartDetail::RemoveAttributeChildren(element, element->GetChildren(), it.key());
  }
  for (oElement* element : elements) {
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
      const QString& name = it.key();
      QString value = it.value().mid(1);
      const bool constant = it.value().startsWith(QLatin1Char('C'));
      // New to the part altogether: the element gets it, whereas the part needs no entry of its
      // own because GetAttribute finds the value at the device.
      if (!oldAttributes.contains(name) && !m_attributes.contains(name)) {
        if (element)
          element->SetAttribute(name, value);
        continue;
      }
      // The former value comes from the old technology if that had the name, else from the part's
      // own attribute. If it equals the new one, neither the part nor the element is changed.
      const QString before = oldAttributes.contains(name) ? oldAttributes.value(name) : m_attributes.value(name);
      if (before == value)
        continue;
      if (!entry) {
        // An own value survives the change unless the new attribute is constant and keepConstant
        // is set. SetAttribute recognises the technology's value and drops the own entry instead
        // of storing a copy. If the own value stays, it also becomes the one the element is given.
        if (!m_attributes.contains(name) || (keepConstant && constant))
          SetAttribute(name, value);
        else
          value = m_attributes.value(name);
      }
      // Attributes that the element does not have are not created here; only existing ones that
      // show something else are updated.
      if (element)
        if (const oAttribute* attribute = element->FindAttribute(name, false))
          if (attribute->GetEffectiveValue() != value)
            element->SetAttribute(name, value);
    }
  }
  SendProjectEvent(this, peResumeAnnotation);
}

// The part is drawn through its instances, so the change is passed to all of them on every sheet
// of the owning schematic or module. A null object names the part itself as the source. A part
// without such an owner has no one to tell.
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

QString oPart::GetTextVariable(const QString& name, int* mode, bool option) const
{
  // A null answer means unknown and passes the question to the parent. An empty but set text, such
  // as an attribute without content, is an answer and ends the search.
  const QString value = GetOwnTextVariable(name);
  if (!value.isNull() || !Parent())
    return value;
  return Parent()->GetTextVariable(name, mode, option);
}

// Resolves the names that the part can answer itself, with attributes as the last resort. Null
// tells GetTextVariable to ask further up.
QString oPart::GetOwnTextVariable(const QString& name) const
{
  if (name == QLatin1String("VALUE"))
    return GetValue();
  if (name == QLatin1String("PART"))
    return m_name;
  // A contact shows where its coil, the first gate that must be placed, is.
  if (name == QLatin1String("XREF"))
    if (const oDeviceSet* set = GetDeviceSet())
      for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* object = it.Current(); it.Next())
        if (object->ToGate()->GetAddLevel() == addMust) {
          if (const oInstance* coil = FindInstance(object))
            return coil->GetXrefLabel();
          break;
        }
  // Global attributes are left out, as they do not belong to the part; the question then goes on
  // to the parent.
  return GetAttribute(name, true);
}

QString oPart::GetInfoText()
{
  // Builds one line from whatever is known, for example Part: R1, 0603, mylib, R0603, Value: 10k.
  // Absent pieces drop out together with their comma, and the value appears only when the device
  // set asks for one.
  QString text = QStringLiteral("Part: ") + m_name;
  if (m_device) {
    text += QStringLiteral(", ") + m_device->GetName();
    if (const oLibrary* library = GetLibrary())
      text += QStringLiteral(", ") + library->GetName();
    if (const oPackage* package = m_device->GetPackage())
      text += QStringLiteral(", ") + package->GetName();
  }
  if (m_package3d)
    text += QStringLiteral(", ") + m_package3d->GetName();
  if (IsUserValue())
    text += TR(", Value: ") + GetValue();
  return text;
}

// Writes the part's own fields and not those in effect, so the file does not depend on the variant
// shown at the moment; the entries follow as children. Features are reported through SetUsed only
// where they are really written.
void oPart::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<part" << XmlStringAttribute("name", m_name);
  if (const oLibrary* library = GetLibrary()) {
    const cLibraryRef reference = GetNamePair(library);
    // When ids of online libraries are left out, the reference is written with an alias that the
    // writer supplies from the library's name and URN.
    if (writer.Omits(xoOnlineLibraryIds)) {
      const QString alias = writer.GetLibraryAlias(reference.GetName(), reference.GetUrn());
      writer << reference.WriteXmlAttributes(QStringLiteral("library"), true, alias);
    } else {
      writer << reference.WriteXmlAttributes(QStringLiteral("library"), false);
    }
  }
  const oDeviceSet* set = GetDeviceSet();
  writer << XmlStringAttribute("deviceset", set ? set->GetName() : QString(""))
         << XmlStringAttribute("device", m_device ? m_device->GetName() : QString(""));
  if (!writer.Omits(xoPackages3d)) {
    if (m_package3d) {
      writer << XmlStringAttribute("package3d_urn", m_package3d->GetUrn());
      writer.SetUsed(xuPackages3d);
    }
    if (!m_overridePackage3dUrn.isEmpty()) {
      writer << XmlStringAttribute("override_package3d_urn", m_overridePackage3dUrn);
      writer.SetUsed(xuPackages3d);
      writer.SetUsed(xuOverridden3dPackages);
    }
  }
  writer << XmlStringAttribute("override_package_urn", m_overridePackageUrn, QString(""))
         << XmlBoolAttribute("override_locally_modified", m_overrideLocallyModified, 0)
         << XmlStringAttribute("technology", m_technology, QString(""));
  // For a user value an empty text says nothing and is left out. Otherwise an empty text was set
  // on purpose and is written, while null means that the device's name is shown.
  if (IsUserValue() ? !m_value.isEmpty() : !m_value.isNull())
    writer << XmlStringAttribute("value", m_value);
  // Only a mapping of the part's own opens the body for SPICE: the device set's would
  // read back as the part's.
  const bool spice = !writer.Omits(xoSpice) && m_spicePinMapping && m_spicePinMapping->IsComplete();
  // Without children the element is closed at once. The condition has to cover every kind of child
  // written below; a kind missing from it would be lost for parts that have nothing else.
  if (m_attributes.isEmpty() && m_variants.IsEmpty() && !spice) {
    writer << "/>\n";
    return;
  }
  writer << ">\n";
  if (spice) {
    m_spicePinMapping->WriteXml(writer);
    writer.SetUsed(xuSpice);
  }
  WriteXmlAttributeList(writer, m_attributes);
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variants)); oAny* entry = it.Current(); it.Next())
    entry->WriteXml(writer);
  writer << "</part>\n";
}

// Compares own values, not those in effect. The inexpensive text comparisons come first, the
// comparison of devices, packages and entries by contents last.
bool oPart::Equals(const oAny* other) const
{
  const oPart* part = other ? other->ToPart() : nullptr;
  if (!part || part->m_name != m_name || part->m_attributes != m_attributes || part->m_technology != m_technology ||
      part->m_value != m_value)
    return false;
  // Parts of two drawings (a pasted module, a compared library) refer to devices and 3D
  // packages of their own libraries: these compare by contents, the device by its set's
  // name too, since devices of two sets may look alike.
  const auto devicesAlike = [](const oDevice* a, const oDevice* b) {
    if (a == b)
      return true;
    if (!a || !b || !a->Equals(b))
      return false;
    const oDeviceSet* setA = a->GetDeviceSet();
    const oDeviceSet* setB = b->GetDeviceSet();
    return (setA ? setA->GetName() : QString()) == (setB ? setB->GetName() : QString());
  };
  const auto packagesAlike = [](const oPackage3d* a, const oPackage3d* b) {
    return a == b || (a && b && a->Equals(b));
  };
  return devicesAlike(m_device, part->m_device) && packagesAlike(m_package3d, part->m_package3d) &&
         m_variants.Equals(part->m_variants);
}

// Another kind of object, null or the part itself leaves everything as it was. ExchangeAnyPart
// takes care of the state held by the base class, and the swaps below deal with the members of
// this one.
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

// Decides which children the part takes: variant entries go to m_variants, and for other objects
// null reports that there is no list.
cObjectList* oPart::FindList(const oAny* object)
{
  return object->ToVariant() ? &m_variants : nullptr;
}

cLayerSet oPart::GetSupportedProperties() const
{
  static const cLayerSet kinds{48, 49, 30, 31, 32};
  return kinds;
}

// Copies the part without its variant entries, which DuplicateTree adds. The copy shows its own
// values even if this part currently shows those of an entry.
oPart* oPart::DuplicateBare() const
{
  auto* copy = new oPart(*this);
  // The copy constructor took the list over from this part. It has to be detached before
  // DuplicateTree inserts entries into the copy.
  copy->m_variants.Unshare();
  // The copy's values in effect still point into this part until they are re-linked.
  copy->m_populateInEffect = &AlwaysPopulated;
  // These are the addresses of the copy's own fields; without them an edit of the original would
  // show in the copy, and the pointers would dangle once the original is deleted.
  copy->m_valueInEffect = &copy->m_value;
  copy->m_technologyInEffect = &copy->m_technology;
  return copy;
}

namespace {

// Gives the reader's table of part names for one owner, so that checking a name need not walk the
// part list each time. On first use it is filled with the parts the owner already holds; of
// several with the same name the first stays.
QHash<QString, oAny*>& ReadPartNames(cXmlReadContext& reader, const oAny* owner)
{
  bool* filled = nullptr;
  QHash<QString, oAny*>& names = reader.GetOwnedNames(xntParts, owner, filled);
  if (!*filled) {
    *filled = true;
    if (const oSchematicBase* base = owner->ToSchematicBase())
      for (cObjectListIterator it(const_cast<cObjectList&>(base->GetParts())); oAny* part = it.Current(); it.Next())
        if (!names.contains(part->GetName()))
          names.insert(part->GetName(), part);
  }
  return names;
}

} // namespace

oAny* ReadPartNamed(cXmlReadContext& reader, const oAny* owner, const QString& name)
{
  return ReadPartNames(reader, owner).value(name);
}

// Reads one part in stages: attributes, lookup of library, set and device, checks, children, and
// only then insertion into the owner. Until that point the part belongs to this function, which
// deletes it on every error.
void ReadXmlPart(cXmlReadContext& reader, oAny* owner)
{
  auto* part = new oPart(owner);
  // This list belongs to the part being read, so the names left by the part before it are cleared.
  reader.GetVariantNamesOfPart().clear();
  const QXmlStreamAttributes attributes = reader.attributes();
  cLibraryRef reference;
  cLibraryRef::cTakenAttributes libraryAttributes;
  const bool hasLibrary =
      cLibraryRef::ReadXmlAttributes(reader, attributes, reference, QStringLiteral("library"), libraryAttributes);
  const cXmlFileVersion version = reader.GetFileVersion();
  // The rule for names depends on the version that wrote the file: mode 1 from rounded major
  // version 7 on, mode 0 before.
  const int nameMode = GetRoundedMajorVersion(version.major, version.minor) >= 7 ? 1 : 0;
  QString deviceSetName, deviceName, package3dUrn, overridePackage3dUrn, overridePackageUrn;
  bool locallyModified = false;
  for (int i = attributes.size() - 1; i >= 0 && !reader.hasError(); --i) {
    // The library reference has been read as a whole above; the attributes it used must not be
    // reported as unknown.
    if (libraryAttributes.Contains(i))
      continue;
    const QString attribute = attributes.at(i).qualifiedName().toString();
    const QString value = attributes.at(i).value().toString();
    QString text;
    bool valid = true;
    if (attribute == QLatin1String("name")) {
      valid = ParseXmlObjectName(value, text, nameMode);
      if (valid)
        part->SetName(text);
    } else if (attribute == QLatin1String("deviceset")) {
      valid = ParseXmlObjectName(value, deviceSetName, 0);
    } else if (attribute == QLatin1String("device")) {
      // An empty device name is legitimate and must not go through the name parser. The technology
      // below is treated the same way.
      valid = value.isEmpty() ? AssignXmlText(QString(""), deviceName) : ParseXmlObjectName(value, deviceName, 0);
    } else if (attribute == QLatin1String("package3d_urn")) {
      package3dUrn = value;
    } else if (attribute == QLatin1String("override_package3d_urn")) {
      overridePackage3dUrn = value;
    } else if (attribute == QLatin1String("override_package_urn")) {
      overridePackageUrn = value;
    } else if (attribute == QLatin1String("override_locally_modified")) {
      valid = ParseXmlBoolKeeping(value, locallyModified);
    } else if (attribute == QLatin1String("technology")) {
      valid = value.isEmpty() ? AssignXmlText(QString(""), text) : ParseXmlName(value, text, 0);
      if (valid)
        part->SetOwnTechnology(text);
    } else if (attribute == QLatin1String("value")) {
      part->SetOwnValue(value);
    } else {
      reader.WarnXmlUnknownAttribute(attribute);
    }
    if (!valid)
      reader.ReportXmlInvalidValue(attribute, value);
  }
  const oSchematicBase* base = owner->ToSchematicBase();
  // Each lookup depends on the one before, and a failure simply carries null onwards. No error is
  // reported yet, so that the checks can name the first link that is missing.
  oLibrary* library = base && hasLibrary ? base->FindLibrary(reference) : nullptr;
  oDeviceSet* set = library ? library->FindDeviceSet(deviceSetName) : nullptr;
  oDevice* device = set ? set->FindDevice(deviceName) : nullptr;
  // The first failing check refuses the file.
  const auto check = [&] {
    if (part->GetName().isEmpty())
      return reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    // The parts read before are looked up in the reader's table; a schematic's name may
    // also be taken by a part inside one of its modules.
    if (base && (ReadPartNamed(reader, base, part->GetName()) ||
                 (base->ToSchematic() && base->FindPartByHierarchicalName(part->GetName()))))
      return reader.ReportXmlRedefinition(part->GetName());
    if (!hasLibrary)
      return reader.ReportXmlInvalidAttribute(QStringLiteral("library"));
    if (deviceSetName.isEmpty())
      return reader.ReportXmlInvalidAttribute(QStringLiteral("deviceset"));
    if (!library)
      return reader.RaiseXmlError(
        TR("tag <%1> references undefined library '%2'").arg(QStringLiteral("part"), FormatLibraryId(reference)));
    if (!set)
      return reader.ReportXmlUndefinedReference(QStringLiteral("deviceset"), deviceSetName);
    if (!device)
      return reader.ReportXmlUndefinedReference(QStringLiteral("device"), deviceName);
    if (!device->HasTechnology(part->GetOwnTechnology()))
      return reader.ReportXmlUndefinedReference(QStringLiteral("technology"), part->GetOwnTechnology());
  };
  if (!reader.hasError())
    check();
  if (reader.hasError()) {
    delete part;
    return;
  }
  // Remembered before the children are read, since the reader then moves on and the line would no
  // longer be that of the part's start tag.
  const qint64 line = reader.lineNumber();
  // Set before the children, so that ReadXmlVariant and ReadXmlSpice are handed a part that
  // already has its device.
  part->SetDevice(device);
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("attribute"))
      ReadXmlAttributeList(reader, part->GetOwnAttributes());
    else if (tag == QLatin1String("variant"))
      ReadXmlVariant(reader, part);
    else if (tag == QLatin1String("spice"))
      ReadXmlSpice(reader, part);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  if (reader.hasError()) {
    delete part;
    return;
  }
  // Comes after SetDevice, which would clear the overrides for a device without a package, and
  // before SetPackage3d, which drops an override that the package read from the file already
  // satisfies.
  part->SetOverrides(overridePackage3dUrn, overridePackageUrn, locallyModified);
  if (!package3dUrn.isEmpty()) {
    // The library is non-null here because the checks have passed. An unknown 3D package is merely
    // a warning, and the part is kept without one.
    if (oPackage3d* package = library->FindPackage3dByUrn(package3dUrn, false))
      part->SetPackage3d(package);
    else
      reader.WarnXmlUndefinedReference(QStringLiteral("package3d_urn"), package3dUrn);
  }
  // From here on the part is the owner's and must not be deleted in this function any more.
  owner->Insert(part);
  QHash<QString, oAny*>& names = ReadPartNames(reader, owner);
  // If the table is filled only by the call just above, it already contains the inserted part; the
  // test covers that case.
  if (!names.contains(part->GetName()))
    names.insert(part->GetName(), part);
  reader.AddUnplacedPart(part, line);
}

// ---- SPICE ----

namespace PartSpice {

// Treats an incomplete mapping like none at all, so that callers need only check for null.
std::shared_ptr<oSpicePinMapping> CompleteMapping(const std::shared_ptr<oSpicePinMapping>& mapping)
{
  return mapping && mapping->IsComplete() ? mapping : nullptr;
}

// Whether a line of the lower-cased text matches the whole pattern.
bool HasModelLine(const QString& text, const QString& pattern)
{
  // Anchored at both ends and applied to one line at a time. The adc_bridge pattern, for example,
  // fits .model conv adc_bridge(in_low=1), but not a line where other text precedes .model.
  const QRegularExpression expression(QStringLiteral("^(?:%1)$").arg(pattern), QRegularExpression::CaseInsensitiveOption);
  const QStringList lines = text.toLower().split(QLatin1Char('\n'));
  for (const QString& line : lines)
    if (expression.match(line).hasMatch())
      return true;
  return false;
}

} // namespace PartSpice

bool oPart::HasOwnSpicePinMapping() const
{
  return PartSpice::CompleteMapping(m_spicePinMapping) != nullptr;
}

// The part's own complete mapping has priority. An incomplete one is passed over and the device
// set's is used, again only if it is complete. Null means that there is no usable mapping.
std::shared_ptr<oSpicePinMapping> oPart::GetSpicePinMapping() const
{
  if (HasOwnSpicePinMapping())
    return m_spicePinMapping;
  const oDeviceSet* set = GetDeviceSet();
  return set ? PartSpice::CompleteMapping(set->GetSpicePinMapping()) : nullptr;
}

// A null mapping is accepted and makes the device set's apply again. The shared pointer is
// captured by value, which keeps the mapping alive as long as the change is held.
void oPart::SetSpicePinMapping(std::shared_ptr<oSpicePinMapping> mapping)
{
  ModifyObjectUndoable(this, [this, mapping] { m_spicePinMapping = mapping; });
}

QString oPart::GetSpiceModelName() const
{
  const auto mapping = GetSpicePinMapping();
  if (!mapping)
    return QString("");
  // With a user map the model is named by the SPICEMODEL attribute, which each part may set
  // differently. Otherwise the mapping brings its own name.
  return mapping->IsUserMap() ? GetAttribute(QStringLiteral("SPICEMODEL"), false) : mapping->GetModelName();
}

QString oPart::GetSpiceModel() const
{
  const auto mapping = GetSpicePinMapping();
  // A user map carries no model text here; its model is found as a file by name in
  // GetSpiceModelText.
  return mapping && !mapping->IsUserMap() ? mapping->GetModelText() : QString("");
}

QString oPart::GetSpicePrefix() const
{
  const auto mapping = GetSpicePinMapping();
  if (!mapping)
    return QString("");
  return mapping->IsUserMap() ? GetAttribute(QStringLiteral("SPICEPREFIX"), false) : mapping->GetSpicePrefix();
}

// Delivers the model in lower case, taken from the mapping or else from a model file. The name is
// filled in only when the mapping has no text, so an empty name beside a non-empty text is a
// normal result. Without a mapping both arguments keep what the caller passed.
void oPart::GetSpiceModelText(QString& name, QString& text) const
{
  const auto mapping = GetSpicePinMapping();
  if (!mapping)
    return;
  text = GetSpiceModel().toLower();
  if (!text.isEmpty() && !mapping->IsUserMap())
    return;
  name = GetSpiceModelName();
  // No model name names no file.
  if (name.isEmpty())
    return;
  int place = 0;
  const QString path = FindSpiceModelFile(GetOwnerDrawing(), name, place);
  QFile file(path);
  // If no file is found or it cannot be read, text remains empty, which the model tests below take
  // as no model.
  if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
    text = QString::fromUtf8(file.readAll()).toLower();
}

// Accepts a name that is a single path component: opamp passes, while lib/opamp, an empty name and
// the two dot names do not.
bool oPart::IsPlainSpiceFileName(const QString& name)
{
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

// Returns the first readable model file and reports through place where it was: 1 beside the
// drawing, 2 in a user folder, 3 in one of the remaining folders, 0 with an empty path when there
// is none. The two lists run in parallel and must be extended together.
QString oPart::FindSpiceModelFile(const oDrawing* drawing, const QString& name, int& place)
{
  const QString fileName = name + QStringLiteral(".mdl");
  QStringList candidates;
  QList<int> places;
  // A drawing that has not been saved has no folder to look in.
  if (drawing && !drawing->GetFilePath().isEmpty()) {
    candidates << QFileInfo(drawing->GetFilePath()).absolutePath() + QLatin1Char('/') + fileName;
    places << 1;
  }
  const QStringList userFolders = GetSimulationModelDirectories(dsWithoutSystem).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const QString& folder : GetSimulationModelDirectories(0).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    candidates << folder + QLatin1Char('/') + fileName;
    places << (userFolders.contains(folder) ? 2 : 3);
  }
  for (int i = 0; i < candidates.size(); ++i) {
    QFile file(candidates.at(i));
    // A file that exists but cannot be opened is passed over, so a readable one further down the
    // list can still be used.
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
      place = places.at(i);
      return candidates.at(i);
    }
  }
  place = 0;
  return QString();
}

bool oPart::IsBridgeModel() const
{
  QString name, text;
  GetSpiceModelText(name, text);
  return !text.isEmpty() && (PartSpice::HasModelLine(text, QStringLiteral("\\.model[\\s\\w]+adc_bridge.*")) ||
                             PartSpice::HasModelLine(text, QStringLiteral("\\.model[\\s\\w]+dac_bridge.*")));
}

bool oPart::IsDigitalSourceModel() const
{
  QString name, text;
  GetSpiceModelText(name, text);
  return !text.isEmpty() && IsDigitalSourceModelText(text);
}

bool oPart::IsDigitalModel() const
{
  QString name, text;
  GetSpiceModelText(name, text);
  if (text.isEmpty())
    return false;
  // The model text is in lower case already, so the kind names are lowered to match it. One
  // fitting line is enough.
  for (const QString& kind : SpiceDigitalModelNames)
    if (PartSpice::HasModelLine(text, QStringLiteral("\\.model[\\s\\w]+%1.*").arg(kind.toLower())))
      return true;
  return false;
}

bool oPart::IsSpiceGround() const
{
  // Presence alone decides, because MakeSpiceGround sets the attribute with an empty value. A test
  // for content would miss it.
  return GetAllAttributes(false, nullptr).contains(QStringLiteral("SPICEGROUND"));
}

// Without a SPICEPREFIX the first letter of the part's name is used, so R1 is judged as R.
// Prefixes that are described by a value alone need no model, and ground needs none either.
bool oPart::RequiresSpiceModel() const
{
  if (IsSpiceGround())
    return false;
  QString prefix = GetAttribute(QStringLiteral("SPICEPREFIX"), false);
  if (prefix.isEmpty())
    prefix = m_name.left(1);
  return !prefix.isEmpty() && !SpiceValueOnlyPrefixes.contains(prefix, Qt::CaseInsensitive);
}

// Checks the prefix and the pin count of every gate, showing a message for each violation. Ground
// and other supply parts are not simulated as elements of their own and pass at once.
bool oPart::CheckSpicePrefix() const
{
  if (IsSpiceGround() || (m_device && m_device->IsNonGroundSupply(this)))
    return true;
  const QString prefix = GetAttribute(QStringLiteral("SPICEPREFIX"), false);
  const QList<tSpiceElementSyntax> forms = GetSpiceElementForms(prefix);
  // The first form stands for the prefix and supplies the pin limits. The pointer leads into the
  // local list, so that list has to outlive its use.
  const tSpiceElementSyntax* element = forms.isEmpty() ? nullptr : &forms.first();
  if (!element) {
    ShowError(TR("[Part: %1] Invalid SPICE prefix.").arg(m_name));
    return false;
  }
  bool fits = true;
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return true;
  for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* object = it.Current(); it.Next()) {
    const oSymbol* symbol = object->ToGate() ? object->ToGate()->GetSymbol() : nullptr;
    // A gate without a symbol counts as having no pins.
    const int pins = symbol ? symbol->CountPins() : 0;
    if (pins >= element->minPins)
      continue;
    // The loop goes on after a failure, so that all gates are reported in one run.
    fits = false;
    // A negative maxPins stands for no upper limit. With limits 2 and 4 the message says between 2
    // and 3 replaced by the actual pair, here 2 and 4; with equal limits it gives a single number.
    if (element->maxPins < 0)
      ShowError(TR("[Part: %1] A part with this prefix should have at least %2 pin(s).").arg(m_name).arg(element->minPins));
    else if (element->minPins < element->maxPins)
      ShowError(TR("[Part: %1] A part with this prefix should have between %2 and %3 pin(s).")
                  .arg(m_name)
                  .arg(element->minPins)
                  .arg(element->maxPins));
    else
      ShowError(TR("[Part: %1] A part with this prefix should have %2 pin(s).").arg(m_name).arg(element->minPins));
  }
  return fits;
}

// Sees to it that the part has a SPICEPREFIX: an existing one, else the mapping's, else the first
// letter of the name. Supply parts that are not ground are left without.
bool oPart::EnsureSpicePrefix(bool makeGround)
{
  if (m_device && m_device->IsNonGroundSupply(this))
    return true;
  QString prefix = GetAttribute(QStringLiteral("SPICEPREFIX"), false);
  bool derived = false;
  if (prefix.isEmpty()) {
    prefix = GetSpicePrefix();
    if (prefix.isEmpty())
      prefix = m_name.left(1);
    derived = true;
  }
  SetAttribute(QStringLiteral("SPICEPREFIX"), prefix);
  // Only a prefix that had to be derived lets a ground supply become ground; one that was set
  // explicitly is respected.
  if (derived && makeGround && m_device && m_device->IsGroundSupply(this))
    return MakeSpiceGround();
  return true;
}

// Marks the part by an attribute whose presence counts, then removes the other SPICE attributes.
// That includes the SPICEPREFIX which EnsureSpicePrefix has set just before.
bool oPart::MakeSpiceGround()
{
  SetAttribute(QStringLiteral("SPICEGROUND"), QString(""));
  for (const char* name : {"SPICEMODEL", "SPICEPREFIX", "SPICEEXTRA"})
    DeleteAttribute(QLatin1String(name));
  return true;
}

namespace PartDetail {

using tPlacement = std::pair<oAny*, oInstance*>;

// The placed instances of each part of one schematic with their sheets, in the order
// of its sheets and their lists: one walk answers the question a group delete asks for
// each part, which walked every sheet each time. Kept while InstancePlacementCount
// stands; a removal only leaves entries that are checked against the lists. While
// instances are placed one by one (an undo) each question would make it anew, so it is
// made only once the count has stood since the question before. One for each thread.
struct tPlacedIndex {
  // The index describes one schematic at a time, recognised by its address. A madeAt of 0 means
  // that it has not been made yet. lastSchematic and lastAsked remember the latest question that
  // the index could not answer.
  const oSchematicBase* schematic = nullptr;
  uint64_t madeAt = 0;
  const oSchematicBase* lastSchematic = nullptr;
  uint64_t lastAsked = 0;
  std::unordered_map<const oPart*, std::vector<tPlacement>> placed;
  // The instances placed one by one since the walk, up to the count takenUpTo, by the
  // part they had; only questions the order does not matter to use them.
  uint64_t takenUpTo = 0;
  std::unordered_map<const oPart*, std::vector<const oInstance*>> since;
};

// Being local to the thread, the index needs no lock, and each thread makes its own.
thread_local tPlacedIndex placedIndex;

// Fixes the order that PlacementsOf promises: sheet by sheet, and within a sheet as its list runs.
template <class Visit>
void ForEachPlacement(const oSchematicBase& schematic, Visit visit)
{
  for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic.GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); oAny* entry = it.Current(); it.Next())
      visit(sheet, entry->ToInstance());
}

// Replaces the whole index, including the later placements in since, as the walk has just seen
// them too. All counts start at the same value.
void MakePlacedIndex(tPlacedIndex& index, const oSchematicBase& schematic, uint64_t count)
{
  index.placed.clear();
  index.since.clear();
  index.schematic = &schematic;
  index.madeAt = count;
  index.takenUpTo = count;
  ForEachPlacement(schematic, [&index](oAny* sheet, oInstance* instance) {
    index.placed[instance->GetPart()].emplace_back(sheet, instance);
  });
}

// The part's instances on the sheet, in no particular order and perhaps some twice, for
// a question the order does not matter to (the box to draw again). The index takes in
// the instances placed one by one since it was made instead of walking again: an undo
// places instance after instance and draws each part again between them, and walked
// every sheet for each part.
std::vector<const oInstance*> InstancesOnSheet(const oPart* part, const oSchematicBase& schematic, oSheet* sheet)
{
  tPlacedIndex& index = placedIndex;
  // Captures nothing, so that it can be passed as a plain function; the map to fill travels as the
  // context pointer.
  const auto takeIn = [](void* context, const void* instance, const void* owner) {
    (*static_cast<decltype(tPlacedIndex::since)*>(context))[static_cast<const oPart*>(owner)].push_back(
        static_cast<const oInstance*>(instance));
  };
  uint64_t now = 0;
  // Makes the index anew if it is for another schematic, was never made, or the placements since
  // takenUpTo can no longer be listed. Entries added by an incomplete visit do no harm, because
  // MakePlacedIndex clears the map.
  if (index.schematic != &schematic || index.madeAt == 0 || index.takenUpTo < index.madeAt ||
      !VisitInstancePlacementsSince(index.takenUpTo, now, takeIn, &index.since))
    MakePlacedIndex(index, schematic, now = InstancePlacementCount());
  // The next question takes in only placements after this count, so none is entered twice by
  // repeated calls.
  index.takenUpTo = now;
  std::vector<const oInstance*> found;
  const cObjectList& instances = sheet->GetInstances();
  // Index entries may be outdated. The list is asked whether it still contains the instance before
  // GetPart is called on it, since a removed instance may no longer exist; the part is compared
  // because it may have changed.
  if (const auto placed = index.placed.find(part); placed != index.placed.end())
    for (const tPlacement& placement : placed->second)
      if (placement.first == sheet && instances.Contains(placement.second) && placement.second->GetPart() == part)
        found.push_back(placement.second);
  // An instance can appear here and in placed as well. Uniting the same box twice gives the same
  // box, so duplicates are not filtered out.
  if (const auto later = index.since.find(part); later != index.since.end())
    for (const oInstance* instance : later->second)
      if (instances.Contains(instance) && instance->GetPart() == part)
        found.push_back(instance);
  return found;
}

// The part's placements in the order of the walk.
std::vector<tPlacement> PlacementsOf(const oPart* part, const oSchematicBase& schematic)
{
  std::vector<tPlacement> placements;
  const uint64_t count = InstancePlacementCount();
  tPlacedIndex& index = placedIndex;
  // Requires the exact count, unlike InstancesOnSheet: later placements are known without their
  // position, and here the order matters.
  if (index.madeAt != count || index.schematic != &schematic) {
    // Example: at count 7 the first question walks the sheets and notes the 7, the second finds it
    // unchanged and makes the index, the third uses it. If the count rises to 8 in between, the
    // walk is done directly again.
    const bool settled = index.lastAsked == count && index.lastSchematic == &schematic;
    index.lastAsked = count;
    index.lastSchematic = &schematic;
    if (!settled) {
      ForEachPlacement(schematic, [&](oAny* sheet, oInstance* instance) {
        if (instance->GetPart() == part)
          placements.emplace_back(sheet, instance);
      });
      return placements;
    }
    MakePlacedIndex(index, schematic, count);
  }
  const auto found = index.placed.find(part);
  if (found == index.placed.end())
    return placements;
  // Sheet, instance and part are checked in this order, each before the next is touched, because
  // sheets and instances may have been removed since the index was made.
  for (const tPlacement& placement : found->second)
    if (schematic.GetSheets().Contains(placement.first) &&
        placement.first->ToSheet()->GetInstances().Contains(placement.second) &&
        placement.second->GetPart() == part)
      placements.push_back(placement);
  return placements;
}

} // namespace PartDetail

std::vector<oInstance*> oPart::GetPlacedInstances() const
{
  std::vector<oInstance*> instances;
  const oSchematicBase* schematic = Parent() ? Parent()->ToSchematicBase() : nullptr;
  if (!schematic)
    return instances;
  for (const PartDetail::tPlacement& placement : PartDetail::PlacementsOf(this, *schematic))
    instances.push_back(placement.second);
  return instances;
}

// If a gate is placed more than once, the first in the order of the sheets stands for it.
QHash<const oAny*, oInstance*> oPart::GetInstancesByGate() const
{
  QHash<const oAny*, oInstance*> instances;
  for (oInstance* instance : GetPlacedInstances())
    if (!instances.contains(instance->GetGate()))
      instances.insert(instance->GetGate(), instance);
  return instances;
}

// Counts placed gates only as long as all of them are must gates: three such gates give 3, but two
// together with one of another level give 0.
int oPart::CountPlacedMustGates() const
{
  int count = 0;
  for (const oInstance* instance : GetPlacedInstances()) {
    if (!instance->GetGate() || instance->GetGate()->GetAddLevel() != addMust)
      return 0;
    ++count;
  }
  return count;
}

// ---- set-up, lookups and copies ----

void oPart::Init(const QString& name, const QString& value, oDevice* device, const QString& technology,
                 oPackage3d* package3d)
{
  // Fills a new part by plain assignment, without undo or events.
  m_name = name;
  QString ownValue = value;
  // An empty value is replaced by the device's VALUE attribute if that has content. Otherwise it
  // is stored as passed, so a null value lets the part show the device's full name.
  if (ownValue.isEmpty() && device) {
    const QString fromLibrary = device->GetAttributeValue(technology, QStringLiteral("VALUE"), false);
    if (!fromLibrary.isEmpty())
      ownValue = fromLibrary;
  }
  m_value = ownValue;
  m_device = device;
  m_technology = technology;
  m_package3d = package3d;
}

oModule* oPart::GetModule() const
{
  return Parent() ? Parent()->ToModule() : nullptr;
}

// Null for a null gate, for a part without an owner and for a gate that is not placed.
oInstance* oPart::FindInstance(const oAny* gate) const
{
  const oSchematicBase* owner = Parent() ? Parent()->ToSchematicBase() : nullptr;
  return owner && gate ? owner->FindInstance(this, gate) : nullptr;
}

oInstance* oPart::FindInstanceByGateName(const QString& name) const
{
  const oDeviceSet* set = GetDeviceSet();
  if (!set)
    return nullptr;
  // An empty name stands for the part's only gate, which is ambiguous with several.
  if (name.isEmpty() && set->HasMultipleGates())
    return nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* object = it.Current(); it.Next()) {
    const oGate* gate = object->ToGate();
    if (!gate)
      continue;
    // With an empty name the first gate is taken that is not placed on request only; with a name
    // it has to match exactly. The search ends at that gate, even if it has no instance and the
    // result is null.
    if (name.isEmpty() ? gate->GetAddLevel() != addRequest : gate->GetName() == name)
      return FindInstance(gate);
  }
  return nullptr;
}

// Copies the part with its variant entries. The result belongs to the caller and is in no list
// yet.
oAny* oPart::DuplicateTree() const
{
  oPart* copy = DuplicateBare();
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variants)); oAny* entry = it.Current(); it.Next()) {
    oAny* entryCopy = entry->DuplicateTree();
    // The copy lies in no list of the drawing yet: its entries go in without undo.
    entryCopy->SetOwner(copy);
    copy->Insert(entryCopy);
  }
  return copy;
}

oAny* oPart::CopyTo(const cTransformation& transformation) const
{
  // Making the copy is no change to the drawing, so nothing of it should be recorded. The handler
  // has to be resumed before the return.
  cUndoHandler* handler = GetUndoHandler();
  handler->Suspend();
  auto* copy = static_cast<oPart*>(DuplicateTree());
  copy->ClearGroupRefs();
  handler->Resume();
  (void)transformation;
  // The transformation has no effect: a part has no position of its own, only its instances do.
  return copy;
}

void oPart::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  const oDrawing* drawing = GetOwnerDrawing();
  // Only instances on the current sheet are drawn; without one there is nothing to show.
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return;
  for (cObjectListIterator it(sheet->GetInstances()); oAny* instance = it.Current(); it.Next())
    if (instance->ToInstance()->GetPart() == this)
      instance->Draw(device, settings, transformation);
}

// Unites the boxes of the part's instances on the current sheet, like the selection made in Draw.
// The box stays as constructed if there are none.
cBox oPart::GetBoundingBox() const
{
  cBox box;
  const oDrawing* drawing = GetOwnerDrawing();
  oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!sheet)
    return box;
  // A part is drawn again for each of its gates a group delete takes out.
  if (const oSchematicBase* schematic = Parent() ? Parent()->ToSchematicBase() : nullptr;
      schematic && schematic->GetSheets().Contains(sheet)) {
    for (const oInstance* instance : PartDetail::InstancesOnSheet(this, *schematic, sheet))
      box.Unite(instance->GetBoundingBox());
    return box;
  }
  // Plain walk for a sheet that is not among those of the part's owner, which the index does not
  // cover.
  for (cObjectListIterator it(sheet->GetInstances()); oAny* instance = it.Current(); it.Next())
    if (instance->ToInstance()->GetPart() == this)
      box.Unite(instance->GetBoundingBox());
  return box;
}

// Marks what the part depends on: its module, device set, 3D package and the objects its variant
// entries refer to. The whole device set is marked, not just the device in use.
void oPart::MarkReferencedObjects()
{
  SetFlags(ofContainsSelected);
  if (oModule* module = GetModule())
    module->SetFlags(ofContainsSelected);
  if (oDeviceSet* set = GetDeviceSet())
    set->PropagateMarks();
  if (m_package3d)
    m_package3d->PropagateMarks();
  for (cObjectListIterator it(m_variants); oAny* variant = it.Current(); it.Next())
    variant->ToVariant()->MarkReferencedObjects();
}
