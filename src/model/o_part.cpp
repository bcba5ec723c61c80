#include "model/o_part.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "kelvoassert.h"
#include "model/o_attribute.h"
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
#include "model/parsexml.h"
#include "u_ctrl/commandtext.h"
#include "urns.h"
#include "application/version.h"
#include "model/o_instan.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "settings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

namespace PartDetail {

// The value shown for a value that may not be set.
QString ShownValue(const oPart* part, const QString& value, const QString& technology)
{
  if (!value.isNull())
    return value;
  if (part->IsUserValue() || !part->GetDevice())
    return QString("");
  return part->GetDevice()->GetFullName(technology, false);
}

} // namespace PartDetail

QString oPart::GetValue() const
{
  return PartDetail::ShownValue(this, *m_valueInEffect, *m_technologyInEffect);
}

QString oPart::GetValue(const oVariant* entry) const
{
  return entry ? entry->GetValue() : GetValue();
}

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

bool oPart::IsUserValue() const
{
  const oDeviceSet* set = GetDeviceSet();
  return set && set->GetUserValue();
}

void oPart::SetDevice(oDevice* device)
{
  if (device && m_device && !m_overridePackage3dUrn.isEmpty()) {
    const oPackage* oldPackage = m_device->GetPackage();
    const oPackage* newPackage = device->GetPackage();
    if (oldPackage && newPackage && !oldPackage->Equals(newPackage))
      m_overrideLocallyModified = true;
  }
  if (device && !device->GetPackage()) {
    m_overridePackage3dUrn = QString("");
    m_overridePackageUrn = QString("");
    m_overrideLocallyModified = false;
  }
  m_device = device;
}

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

bool oPart::HasPackage3dOverride() const
{
  if (m_overridePackage3dUrn.isEmpty())
    return false;
  const QString own = m_package3d ? m_package3d->GetUrn() : QString("");
  return SplitAssetIdFromUrn(m_overridePackage3dUrn) != SplitAssetIdFromUrn(own);
}

void oPart::SetOverrides(const QString& package3dUrn, const QString& packageUrn, bool locallyModified)
{
  m_overridePackage3dUrn = package3dUrn;
  m_overridePackageUrn = packageUrn;
  m_overrideLocallyModified = locallyModified;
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
  return m_device ? m_device->GetTechnologyAttributes(technology, false, false) : QHash<QString, QString>();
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

QString oPart::GetTextVariable(const QString& name, int* mode, bool option) const
{
  if (name == QLatin1String("VALUE"))
    return GetValue();
  if (name == QLatin1String("PART"))
    return m_name;
  return GetAttribute(name, true);
}

QString oPart::GetInfoText()
{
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

void oPart::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<part" << XmlStringAttribute("name", m_name);
  if (const oLibrary* library = GetLibrary()) {
    const cLibraryRef reference = GetNamePair(library);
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
  if (IsUserValue() ? !m_value.isEmpty() : !m_value.isNull())
    writer << XmlStringAttribute("value", m_value);
  // Only a mapping of the part's own opens the body for SPICE: the device set's would
  // read back as the part's.
  const bool spice = !writer.Omits(xoSpice) && m_spicePinMapping && m_spicePinMapping->IsComplete();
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

void ReadXmlPart(cXmlReadContext& reader, oAny* owner)
{
  auto* part = new oPart(owner);
  reader.GetVariantNamesOfPart().clear();
  QXmlStreamAttributes attributes = reader.attributes();
  cLibraryRef reference;
  const bool hasLibrary = cLibraryRef::ReadXmlAttributes(reader, attributes, reference, QStringLiteral("library"));
  const cXmlFileVersion version = reader.GetFileVersion();
  const int nameMode = GetRoundedMajorVersion(version.major, version.minor) >= 7 ? 1 : 0;
  QString deviceSetName, deviceName, package3dUrn, overridePackage3dUrn, overridePackageUrn;
  bool locallyModified = false;
  for (int i = attributes.size() - 1; i >= 0 && !reader.hasError(); --i) {
    const QString attribute = attributes.at(i).qualifiedName().toString();
    const QString value = attributes.at(i).value().toString();
    QString text;
    bool valid = true;
    if (attribute == QLatin1String("name")) {
      valid = ParseXmlName(value, text, nameMode);
      if (valid)
        part->SetName(text);
    } else if (attribute == QLatin1String("deviceset")) {
      valid = ParseXmlName(value, deviceSetName, 0);
    } else if (attribute == QLatin1String("device")) {
      valid = value.isEmpty() ? AssignXmlText(QString(""), deviceName) : ParseXmlName(value, deviceName, 0);
    } else if (attribute == QLatin1String("package3d_urn")) {
      package3dUrn = value;
    } else if (attribute == QLatin1String("override_package3d_urn")) {
      overridePackage3dUrn = value;
    } else if (attribute == QLatin1String("override_package_urn")) {
      overridePackageUrn = value;
    } else if (attribute == QLatin1String("override_locally_modified")) {
      valid = ParseXmlBool(value, locallyModified);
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
  oLibrary* library = base && hasLibrary ? base->FindLibrary(reference) : nullptr;
  oDeviceSet* set = library ? library->FindDeviceSet(deviceSetName) : nullptr;
  oDevice* device = set ? set->FindDevice(deviceName) : nullptr;
  // The first failing check refuses the file.
  const auto check = [&] {
    if (part->GetName().isEmpty())
      return reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    if (base && !base->IsPartNameFree(part->GetName()))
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
  const qint64 line = reader.lineNumber();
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
  part->SetOverrides(overridePackage3dUrn, overridePackageUrn, locallyModified);
  if (!package3dUrn.isEmpty()) {
    if (oPackage3d* package = library->FindPackage3dByUrn(package3dUrn, false))
      part->SetPackage3d(package);
    else
      reader.WarnXmlUndefinedReference(QStringLiteral("package3d_urn"), package3dUrn);
  }
  owner->Insert(part);
  reader.AddUnplacedPart(part, line);
}

// ---- SPICE ----

namespace PartSpice {

std::shared_ptr<oSpicePinMapping> CompleteMapping(const std::shared_ptr<oSpicePinMapping>& mapping)
{
  return mapping && mapping->IsComplete() ? mapping : nullptr;
}

// Whether a line of the lower-cased text matches the whole pattern.
bool HasModelLine(const QString& text, const QString& pattern)
{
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

std::shared_ptr<oSpicePinMapping> oPart::GetSpicePinMapping() const
{
  if (HasOwnSpicePinMapping())
    return m_spicePinMapping;
  const oDeviceSet* set = GetDeviceSet();
  return set ? PartSpice::CompleteMapping(set->GetSpicePinMapping()) : nullptr;
}

void oPart::SetSpicePinMapping(std::shared_ptr<oSpicePinMapping> mapping)
{
  ModifyObjectUndoable(this, [this, mapping] { m_spicePinMapping = mapping; });
}

QString oPart::GetSpiceModelName() const
{
  const auto mapping = GetSpicePinMapping();
  if (!mapping)
    return QString("");
  return mapping->IsUserMap() ? GetAttribute(QStringLiteral("SPICEMODEL"), false) : mapping->GetModelName();
}

QString oPart::GetSpiceModel() const
{
  const auto mapping = GetSpicePinMapping();
  return mapping && !mapping->IsUserMap() ? mapping->GetModelText() : QString("");
}

QString oPart::GetSpicePrefix() const
{
  const auto mapping = GetSpicePinMapping();
  if (!mapping)
    return QString("");
  return mapping->IsUserMap() ? GetAttribute(QStringLiteral("SPICEPREFIX"), false) : mapping->GetSpicePrefix();
}

void oPart::GetSpiceModelText(QString& name, QString& text) const
{
  const auto mapping = GetSpicePinMapping();
  if (!mapping)
    return;
  text = GetSpiceModel().toLower();
  if (!text.isEmpty() && !mapping->IsUserMap())
    return;
  name = GetSpiceModelName();
  int place = 0;
  const QString path = FindSpiceModelFile(GetOwnerDrawing(), name, place);
  QFile file(path);
  if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
    text = QString::fromUtf8(file.readAll()).toLower();
}

QString oPart::FindSpiceModelFile(const oDrawing* drawing, const QString& name, int& place)
{
  const QString fileName = name + QStringLiteral(".mdl");
  QStringList candidates;
  QList<int> places;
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
  return !text.isEmpty() && PartSpice::HasModelLine(text, QStringLiteral("\\.model[\\s\\w]+d_source.*\\(input_file=.*"));
}

bool oPart::IsDigitalModel() const
{
  static const char* const kinds[] = {"d_buffer", "d_inverter", "d_and",    "d_nand",   "d_or",      "d_nor",
                                      "d_xor",    "d_xnor",     "d_tristate", "d_pullup", "d_pulldown", "d_dff",
                                      "d_jkff",   "d_tff",      "d_srff",   "d_dlatch", "d_srlatch", "d_state",
                                      "d_fdiv",   "d_ram",      "d_source"};
  QString name, text;
  GetSpiceModelText(name, text);
  if (text.isEmpty())
    return false;
  for (const char* kind : kinds)
    if (PartSpice::HasModelLine(text, QStringLiteral("\\.model[\\s\\w]+%1.*").arg(QLatin1String(kind))))
      return true;
  return false;
}

bool oPart::IsSpiceGround() const
{
  return GetAllAttributes(false, nullptr).contains(QStringLiteral("SPICEGROUND"));
}

bool oPart::NeedsSpiceModel() const
{
  if (IsSpiceGround())
    return false;
  QString prefix = GetAttribute(QStringLiteral("SPICEPREFIX"), false);
  if (prefix.isEmpty())
    prefix = m_name.left(1);
  return !prefix.isEmpty() && !SpicePrefixNeedsNoModel(prefix);
}

bool oPart::CheckSpicePrefix() const
{
  if (IsSpiceGround() || (m_device && m_device->IsNonGroundSupply(this)))
    return true;
  const QString prefix = GetAttribute(QStringLiteral("SPICEPREFIX"), false);
  const cSpiceElement* element = FindSpiceElement(prefix);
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
    const int pins = symbol ? symbol->CountPins() : 0;
    if (pins >= element->minPins)
      continue;
    fits = false;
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
  if (derived && makeGround && m_device && m_device->IsGroundSupply(this))
    return MakeSpiceGround();
  return true;
}

bool oPart::MakeSpiceGround()
{
  SetAttribute(QStringLiteral("SPICEGROUND"), QString(""));
  for (const char* name : {"SPICEMODEL", "SPICEPREFIX", "SPICEEXTRA"})
    DeleteAttribute(QLatin1String(name));
  return true;
}

std::vector<oInstance*> oPart::GetPlacedInstances() const
{
  std::vector<oInstance*> instances;
  const oSchematicBase* schematic = Parent() ? Parent()->ToSchematicBase() : nullptr;
  if (!schematic)
    return instances;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(schematic->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); oAny* entry = it.Current(); it.Next())
      if (entry->ToInstance()->GetPart() == this)
        instances.push_back(entry->ToInstance());
  return instances;
}

QHash<const oAny*, oInstance*> oPart::GetInstancesByGate() const
{
  QHash<const oAny*, oInstance*> instances;
  for (oInstance* instance : GetPlacedInstances())
    if (!instances.contains(instance->GetGate()))
      instances.insert(instance->GetGate(), instance);
  return instances;
}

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
