/*
 * Keeps the named assembly variants of a drawing and the value, technology and populate flag with
 * which a part differs in them, and reads, writes, edits and switches them. An entry points at its
 * definition and takes its name from there, so renaming a definition needs no change in the
 * entries. Definitions must be read before entries, because ReadXmlVariant binds an entry through
 * the name table that ReadXmlVariantDef fills. An entry is written relative to its part: what
 * equals the part's own setting is left out and filled in again on reading. The current variant is
 * held as a name in the drawing settings.
 */
#include "model/o_variant.h"

#include "checks/o_projec.h"
#include "commands/undo.h"
#include "kelvoassert.h"
#include "model/o_device.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/parsexml.h"
#include "settings.h"

namespace VariantDetail {

// Gives a null string when the object has no drawing settings, so callers can compare the result
// without a check of their own.
QString CurrentVariantName(const oAny* object)
{
  const cDrawingSettings* settings = object->GetDrawingSettings();
  return settings ? settings->currentVariant : QString();
}

} // namespace VariantDetail

// ---- oVariantDef ----

void oVariantDef::ChangeName(const QString& name)
{
  if (name == m_name)
    return;
  // The event goes out after the change, when m_name already holds the new name, so the old one
  // has to be copied first.
  const QString oldName = m_name;
  ModifyObjectUndoable(this, [this, name] { m_name = name; });
  SendProjectEvent(this, peVariantDefRenamed, oldName);
}

// Case counts here: "Lite" and "LITE" are unequal definitions, although the reader's name table
// has one key for both.
bool oVariantDef::Equals(const oAny* other) const
{
  const oVariantDef* definition = other ? other->ToVariantDef() : nullptr;
  return definition && definition->m_name == m_name;
}

void oVariantDef::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToVariantDef() : nullptr);
}

void oVariantDef::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<variantdef" << XmlStringAttribute("name", m_name)
         << XmlBoolAttribute("current", m_name == VariantDetail::CurrentVariantName(this), 0) << "/>\n";
}

void ReadXmlVariantDef(cXmlReadContext& reader, oAny* owner)
{
  auto* definition = new oVariantDef(owner);
  // Held back until the name has passed its checks, so a rejected definition does not become the
  // current variant.
  bool current = false;
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    if (name == QLatin1String("name")) {
      QString text;
      valid = ParseXmlString(value, text);
      definition->SetName(text);
    } else if (name == QLatin1String("current")) {
      valid = ParseXmlBoolKeeping(value, current);
    } else {
      return false;
    }
    return true;
  });
  reader.SkipXmlElement();
  const QString name = definition->GetName();
  const oSchematicBase* schematic = owner->ToSchematicBase();
  // A rejected definition falls through to the delete at the end. An accepted one is handed to the
  // owner and leaves by the early return, so it must not be deleted here.
  if (name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  } else if (schematic && schematic->FindVariantDef(name)) {
    reader.ReportXmlRedefinition(name);
  } else {
    if (current)
      if (cDrawingSettings* settings = owner->GetDrawingSettings())
        settings->currentVariant = name;
    owner->Insert(definition);
    // The key is in upper case, so an entry that spells the name "lite" still finds the definition
    // "Lite".
    reader.GetNameTable(xntVariants).insert(name.toUpper(), definition);
    return;
  }
  delete definition;
}

// ---- oVariant ----

void oVariant::Init(oVariantDef* definition, bool populate, const QString& value, const QString& technology)
{
  m_definition = definition;
  m_populate = populate;
  m_value = value;
  m_technology = technology;
}

// The populate flag and value change in one undoable step and the technology in a second one. When
// there is a part, both lie between the two undo markers set for it. The notification and the
// project event follow only after all fields hold their new values.
void oVariant::Set(bool populate, const QString& value, const QString& technology)
{
  if (populate == m_populate && value == m_value && technology == m_technology)
    return;
  oAny* part = Parent();
  cUndoHandler* undo = GetUndoHandler();
  if (part)
    undo->AddMarker9(part);
  // SetValue is virtual, so a derived entry's own handling of a value takes part in the change.
  // Assigning m_value here would bypass it.
  ModifyObjectUndoable(this, [this, populate, value] {
    m_populate = populate;
    SetValue(value);
  });
  if (technology != m_technology) {
    oPart* owner = part ? part->ToPart() : nullptr;
    const oDevice* device = owner ? owner->GetDevice() : nullptr;
    // Fetched while m_technology still names the old technology. After the next step the member
    // could no longer be used to ask for these attributes.
    const QHash<QString, QString> oldAttributes =
      device ? device->GetTechnologyAttributes(m_technology, false, false) : QHash<QString, QString>();
    ModifyObjectUndoable(this, [this, technology] { m_technology = technology; });
    if (owner)
      owner->UpdateTechnologyAttributes(oldAttributes, false, this);
  }
  NotifyChanged(nullptr);
  if (part)
    undo->AddMarker8(part);
  SendProjectEvent(this, peVariantChanged);
}

// Hands out addresses inside this entry, so a later change shows through them at once and they
// must not be used after the entry is gone. A null argument skips that field.
void oVariant::GetFieldPointers(const bool** populate, const QString** value, const QString** technology) const
{
  if (populate)
    *populate = &m_populate;
  if (value)
    *value = &m_value;
  if (technology)
    *technology = &m_technology;
}

// Example: the entry has technology "A" and value "74A", and the part goes from "A" to "B". The
// technology becomes "B" and the new default value is asked for with "B". The value "74A" is
// compared with what the old device gave for "A"; if they match, it is replaced by the new
// default.
void oVariant::FollowDeviceChange(const oDevice* oldDevice, const QString& oldTechnology, const oDevice* newDevice,
                                  const QString& newTechnology)
{
  // The old default value must be asked for with the technology the entry had before this call,
  // which the next step may overwrite.
  const QString previousTechnology = m_technology;
  // An entry that had chosen a technology other than the part's old one keeps its choice.
  if (m_technology == oldTechnology && oldTechnology != newTechnology)
    ModifyObjectUndoable(this, [this, newTechnology] { m_technology = newTechnology; });
  // An empty default, or no new device, leaves the entry's value as it is.
  const QString value = newDevice ? newDevice->GetDefaultValue(m_technology) : QString();
  if (!value.isEmpty() && oldDevice) {
    const oDeviceSet* oldSet = oldDevice->GetDeviceSet();
    // A value the old device gave follows the new device. A set of typed values derives
    // nothing, so the new device's library value is taken whenever it has one.
    if ((oldSet && oldSet->GetUserValue()) || m_value == oldDevice->GetDefaultValue(previousTechnology))
      ModifyObjectUndoable(this, [this, value] { SetValue(value); });
  }
  SendProjectEvent(this, peVariantChanged);
}

void oVariant::ReplaceValue(const QString& oldValue, const QString& newValue)
{
  if (m_value == oldValue)
    ModifyObjectUndoable(this, [this, newValue] { SetValue(newValue); });
}

QString oVariant::GetName() const
{
  return m_definition ? m_definition->GetName() : QString("");
}

bool oVariant::Equals(const oAny* other) const
{
  const oVariant* entry = other ? other->ToVariant() : nullptr;
  if (!entry || entry->m_value != m_value || entry->m_technology != m_technology || entry->m_populate != m_populate)
    return false;
  // If a definition is missing, the entries match only when both lack one. Otherwise the
  // definitions are compared by name, so entries of different drawings can be equal.
  if (!m_definition || !entry->m_definition)
    return m_definition == entry->m_definition;
  return m_definition->Equals(entry->m_definition);
}

void oVariant::Exchange(oAny* other)
{
  ExchangeAssignable(*this, other ? other->ToVariant() : nullptr);
}

void oVariant::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  const oPart* part = Parent() ? Parent()->ToPart() : nullptr;
  writer << "<variant" << XmlStringAttribute("name", GetName()) << XmlBoolAttribute("populate", m_populate, 1);
  // The reader takes a missing attribute as the part's own technology, so only a different one is
  // written. An empty technology that is set, not null, is written too when it differs.
  if (part && !m_technology.isNull() && m_technology != part->GetOwnTechnology())
    writer << XmlStringAttribute("technology", m_technology);
  const QString ownValue = part ? part->GetOwnValue() : QString("");
  if (m_value != ownValue)
    writer << XmlStringAttribute("value", m_value);
  writer << "/>\n";
}

void ReadXmlVariant(cXmlReadContext& reader, oAny* owner)
{
  auto* entry = new oVariant(owner);
  QString name;
  bool populate = true;
  bool hasValue = false;
  bool hasTechnology = false;
  const cXmlFileVersion version = reader.GetFileVersion();
  // The version is packed into one number so that a single comparison orders it: 6.4.1 gives
  // 0x060401 and passes, 6.4.0 gives 0x060400 and does not.
  const bool emptyTechnologyCounts = (version.major << 16 | version.minor << 8 | version.patch) > 0x060400;
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("name")) {
      valid = ParseXmlString(value, name);
    } else if (attribute == QLatin1String("populate")) {
      valid = ParseXmlBoolKeeping(value, populate);
    } else if (attribute == QLatin1String("value")) {
      entry->SetValue(value);
      hasValue = true;
    } else if (attribute == QLatin1String("technology")) {
      // In a file up to 6.4.0 an empty technology counts as if the attribute were absent, so the
      // part's own is used. In a later file it is a choice and is kept as an empty string that is
      // not null.
      if (value.isEmpty()) {
        if (emptyTechnologyCounts) {
          entry->SetTechnology(QString(""));
          hasTechnology = true;
        }
      } else {
        QString technology;
        valid = ParseXmlName(value, technology, 0);
        if (valid) {
          entry->SetTechnology(technology);
          hasTechnology = true;
        }
      }
    } else {
      return false;
    }
    return true;
  });
  reader.SkipXmlElement();
  entry->SetPopulate(populate);
  oPart* part = owner->ToPart();
  QSet<QString>& namesOfPart = reader.GetVariantNamesOfPart();
  oAny* definition = reader.GetNameTable(xntVariants).value(name.toUpper());
  if (name.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  } else if (part && namesOfPart.contains(name)) {
    reader.ReportXmlRedefinition(name);
  } else if (!definition || !definition->ToVariantDef()) {
    reader.ReportXmlUndefinedReference(QStringLiteral("name"), name);
  } else if (part && part->FindVariantOfDef(definition->ToVariantDef())) {
    // Bound by its name in upper case, a second entry of the definition under another
    // spelling would be written as a second entry of the same name.
    reader.AddXmlWarning(TR("redefinition of name '%1' in tag <%2>").arg(name, reader.name().toString()));
  } else if (!part) {
    // A board element keeps no entries: the current variant's entry is applied to it.
    if (hasTechnology && !entry->GetTechnology().isEmpty())
      reader.AddXmlWarning(TR("ignoring attribute %1 in tag <%2>")
                               .arg(XmlStringAttribute("technology", entry->GetTechnology()), reader.name().toString()));
    if (name.compare(VariantDetail::CurrentVariantName(owner), Qt::CaseInsensitive) == 0) {
      // The value is still null when the tag had no value attribute, and then the element keeps
      // the one it has.
      if (!entry->GetValue().isNull())
        owner->ChangeValue(entry->GetValue());
      owner->ChangePopulate(populate);
    }
  } else if (hasTechnology && !part->HasTechnology(entry->GetTechnology())) {
    reader.ReportXmlUndefinedReference(QStringLiteral("technology"), entry->GetTechnology());
  } else {
    // These two defaults are the counterpart of what WriteXml leaves out. They need the part's own
    // settings, so they are filled in only once the entry is known to belong to a part.
    if (!hasValue)
      entry->SetValue(part->GetOwnValue());
    if (!hasTechnology)
      entry->SetTechnology(part->GetOwnTechnology());
    entry->Init(definition->ToVariantDef(), populate, entry->GetValue(), entry->GetTechnology());
    namesOfPart.insert(name);
    owner->Insert(entry);
    return;
  }
  delete entry;
}

// Both definitions are looked up before anything changes, so an unknown name can be refused
// without leaving traces. The objects follow first, then the settings take the new name, and the
// undo event comes last with both definitions.
bool SwitchCurrentVariant(oAny* owner, const std::function<oVariantDef*(const QString&)>& find,
                          const QString& name, bool recordUndo, const std::function<void(oVariantDef*)>& apply)
{
  cDrawingSettings* settings = owner->GetDrawingSettings();
  // Has to be found while the settings still hold the old name. It stays null when no variant was
  // current.
  oVariantDef* from = settings && !settings->currentVariant.isEmpty() ? find(settings->currentVariant) : nullptr;
  oVariantDef* to = name.isEmpty() ? nullptr : find(name);
  if (!name.isEmpty() && !to)
    return false;
  apply(to);
  if (settings)
    settings->currentVariant = to ? to->GetName() : QString();
  if (recordUndo)
    owner->GetUndoHandler()->AddVariantChangeEvent(to, from, false);
  return true;
}

// The written entry refers to its definition by name, and reading it back fails with an undefined
// reference if the definition was not written along with it.
void oVariant::MarkReferencedObjects()
{
  if (m_definition)
    m_definition->MarkReferencedObjects();
  SetFlags(ofContainsSelected);
}
