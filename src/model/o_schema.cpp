#include "model/o_schema.h"

#include "model/o_modinst.h"
#include "model/o_schematicgroup.h"
#include "checks/designrules.h"
#include "checks/erc.h"
#include "commands/undo.h"
#include "kelvoassert.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_bus.h"
#include "model/o_part.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_module.h"
#include "checks/o_projec.h"
#include "geometry/nametable.h"
#include "model/o_net.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "model/parsexml.h"
#include "o_halcynteammodel.h"
#include "settings.h"
#include "u_ctrl/commandtext.h"

#include <QStringList>

#include <algorithm>

// ---- oSchematicBase ----

namespace SchematicDetail {
// Every net of every sheet, in sheet order.
template <class Visit>
void ForEachNet(const cObjectList& sheets, Visit visit)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(sheets)); oAny* sheet = it.Current(); it.Next())
    for (cObjectList* list : sheet->GetChildLists())
      for (cObjectListIterator nets(*list); oAny* object = nets.Current(); nets.Next())
        if (oNet* net = object->ToNet())
          visit(net);
}
} // namespace SchematicDetail

namespace SchematicDetail {

// The names in use in the set of the object's kind, the object itself left out; the
// default prefix of the set, empty for an object of no set.
QStringList NamesInUse(const oSchematicBase& container, const oAny* object, QString& prefix)
{
  QStringList names;
  const auto collect = [&](const cObjectList& list, bool (*kind)(const oAny*)) {
    for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* entry = it.Current(); it.Next())
      if (entry != object && kind(entry))
        names << entry->GetName();
  };
  const auto sheetLists = [&](cObjectList& (oSheet::*list)(), bool (*kind)(const oAny*)) {
    for (cObjectListIterator it(const_cast<cObjectList&>(container.GetSheets())); oAny* sheet = it.Current(); it.Next())
      collect((sheet->ToSheet()->*list)(), kind);
  };
  const auto any = [](const oAny*) { return true; };
  if (object->ToPart() || object->ToModInst() || object->ToSchematicGroup()) {
    prefix = QStringLiteral("U$");
    collect(container.GetParts(), any);
    collect(container.GetGroups(), [](const oAny* entry) { return entry->ToSchematicGroup() != nullptr; });
    sheetLists(&oSheet::GetModInsts, any);
  } else if (object->ToNet()) {
    prefix = QStringLiteral("N$");
    sheetLists(&oSheet::GetNets, any);
  } else if (object->ToBus()) {
    prefix = QStringLiteral("B$");
    sheetLists(&oSheet::GetBusses, any);
  }
  return names;
}

} // namespace SchematicDetail

bool oSchematicBase::AcceptsChild(const oAny* object, const QString& name) const
{
  QString prefix;
  return !object || !SchematicDetail::NamesInUse(*this, object, prefix).contains(name);
}

QString oSchematicBase::MakeUniqueName(const oAny* object, const QString& proposed) const
{
  QString prefix;
  const QStringList names = object ? SchematicDetail::NamesInUse(*this, object, prefix) : QStringList();
  if (prefix.isEmpty() || (!proposed.isEmpty() && !names.contains(proposed)))
    return proposed;
  cNameTable table(prefix);
  for (const QString& name : names)
    table.MakeNextFreeName(name, QString(), false);
  return table.MakeNextFreeName(QString(), proposed, false);
}

void oSchematicBase::BeforeChildRemoved(oAny* child)
{
  if (oSchematicGroup* group = child->ToSchematicGroup())
    group->DeleteGroupContents();
}

cObjectList* oSchematicBase::FindList(const oAny* object)
{
  if (object->ToPart())
    return &m_parts;
  if (object->ToSchematicGroup())
    return &m_groups;
  if (object->ToSheet())
    return &m_sheets;
  if (object->ToVariantDef())
    return &m_variantDefs;
  return nullptr;
}

bool oSchematicBase::Empty() const
{
  return m_parts.IsEmpty() && m_groups.IsEmpty() && m_sheets.IsEmpty() && m_variantDefs.IsEmpty();
}

oSheet* oSchematicBase::GetSheet(int number) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* object = it.Current(); it.Next())
    if (--number <= 0)
      return object->ToSheet();
  return nullptr;
}

int oSchematicBase::GetSheetNumber(const oSheet* sheet) const
{
  int number = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* object = it.Current(); it.Next()) {
    ++number;
    if (object == sheet)
      return number;
  }
  return 0;
}

oVariantDef* oSchematicBase::FindVariantDef(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variantDefs)); oAny* object = it.Current(); it.Next())
    if (object->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return object->ToVariantDef();
  return nullptr;
}

QStringList oSchematicBase::GetVariantNames(bool withDefault) const
{
  QStringList names;
  if (withDefault)
    names << QString("");
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variantDefs)); oAny* object = it.Current(); it.Next())
    names << object->GetName();
  return names;
}

oAny* oSchematicBase::FindGroup(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_groups)); oAny* group = it.Current(); it.Next())
    if (group->GetName() == name)
      return group;
  return nullptr;
}

oInstance* oSchematicBase::FindInstance(const oPart* part, const oAny* gate) const
{
  for (cObjectListIterator sheets(const_cast<cObjectList&>(m_sheets)); oAny* object = sheets.Current();
       sheets.Next()) {
    oSheet* sheet = object->ToSheet();
    for (cObjectListIterator it(sheet->GetInstances()); oAny* entry = it.Current(); it.Next()) {
      oInstance* instance = entry->ToInstance();
      if (instance->GetPart() == part && (!gate || instance->GetGate() == gate))
        return instance;
    }
  }
  return nullptr;
}

bool oSchematicBase::IsPartNameFree(const QString& name) const
{
  cObjectList& parts = const_cast<cObjectList&>(m_parts);
  for (cObjectListIterator it(parts); oAny* part = it.Current(); it.Next())
    if (part->GetName() == name)
      return false;
  return true;
}

oNet* oSchematicBase::FindNet(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* object = it.Current(); it.Next())
    if (const oSheet* sheet = object->ToSheet())
      if (oNet* net = sheet->FindNet(name))
        return net;
  return nullptr;
}

void oSchematicBase::ExchangeSchematicBase(oSchematicBase& other)
{
  ExchangeAnyPart(other);
  std::swap(m_description, other.m_description);
  m_parts.Swap(other.m_parts);
  m_groups.Swap(other.m_groups);
  m_sheets.Swap(other.m_sheets);
  m_variantDefs.Swap(other.m_variantDefs);
  std::swap(m_simulateDialog, other.m_simulateDialog);
}

bool oSchematicBase::SchematicBaseEquals(const oSchematicBase& other) const
{
  return m_description == other.m_description && m_parts.Equals(other.m_parts) &&
         m_groups.Equals(other.m_groups) && m_sheets.Equals(other.m_sheets) &&
         m_variantDefs.Equals(other.m_variantDefs);
}

void oSchematicBase::CollectUsedNames(const oAny* kind)
{
  if (!kind)
    return;
  if (kind->ToPart() || kind->ToElement() || kind->ToBoardGroup()) {
    cNameTable& table = CurrentPartTable();
    for (cObjectListIterator it(m_parts); oAny* part = it.Current(); it.Next())
      table.MakeNextFreeName(part->GetName(), QString(), false);
  } else if (kind->ToNet() || kind->ToSignal()) {
    cNameTable& table = CurrentNetTable();
    SchematicDetail::ForEachNet(m_sheets, [&table](oNet* net) { table.MakeNextFreeName(net->name, QString(), false); });
  }
  cProjectEvent event(peCollectUsedNames, const_cast<oAny*>(kind));
  event.sender = this;
  HandleEvent(event);
}

bool oSchematicBase::UsesNetClass(int netClass) const
{
  bool used = false;
  SchematicDetail::ForEachNet(m_sheets, [&used, netClass](oNet* net) { used = used || net->netClass == netClass; });
  return used;
}

// ---- oSchematic ----

oSchematic::oSchematic(oAny* owner) : oSchematicBase(owner), m_teamModel(std::make_shared<oHalcynTeamModel>(this))
{
}

oSchematic::~oSchematic()
{
  cErcErrorHandler::Instance().ForgetSchematic(this);
}

QString oSchematic::GetName() const
{
  return Parent() ? Parent()->GetName() : QString("");
}

bool oSchematic::SetCurrentVariant(const QString& name, bool recordUndo, bool applyToParts)
{
  const auto find = [this](const QString& text) { return FindVariantDef(text); };
  return SwitchCurrentVariant(this, find, name, recordUndo, [this, recordUndo, applyToParts](oVariantDef* definition) {
    if (applyToParts)
      for (cObjectListIterator it(const_cast<cObjectList&>(GetParts())); oAny* part = it.Current(); it.Next())
        part->ToPart()->SetVariant(definition, recordUndo, false);
  });
}

void oSchematic::Exchange(oAny* other)
{
  oSchematic* schematic = other ? other->ToSchematic() : nullptr;
  if (!schematic || schematic == this)
    return;
  ExchangeSchematicBase(*schematic);
  std::swap(m_teamModel, schematic->m_teamModel);
  std::swap(m_globalAttributes, schematic->m_globalAttributes);
  m_libraries.Swap(schematic->m_libraries);
  m_modules.Swap(schematic->m_modules);
  std::swap(m_xrefLabelFormat, schematic->m_xrefLabelFormat);
  std::swap(m_xrefPartFormat, schematic->m_xrefPartFormat);
  std::swap(m_approvedErrors, schematic->m_approvedErrors);
}

void oSchematic::SetXrefLabelFormat(const QString& format)
{
  if (format != m_xrefLabelFormat)
    ModifyObjectUndoable(this, [this, format] { m_xrefLabelFormat = format; });
}

void oSchematic::SetXrefPartFormat(const QString& format)
{
  if (format != m_xrefPartFormat)
    ModifyObjectUndoable(this, [this, format] { m_xrefPartFormat = format; });
}

bool oSchematic::Equals(const oAny* other) const
{
  const oSchematic* schematic = other ? other->ToSchematic() : nullptr;
  return schematic && SchematicBaseEquals(*schematic) && m_libraries.Equals(schematic->m_libraries) &&
         m_modules.Equals(schematic->m_modules);
}

cObjectList* oSchematic::FindList(const oAny* object)
{
  if (object->ToLibrary())
    return &m_libraries;
  if (object->ToModule())
    return &m_modules;
  return oSchematicBase::FindList(object);
}

cObjectListList oSchematic::GetChildLists()
{
  cObjectListList lists = oSchematicBase::GetChildLists();
  lists << &m_libraries << &m_modules;
  return lists;
}

bool oSchematic::Empty() const
{
  return oSchematicBase::Empty() && m_libraries.IsEmpty() && m_modules.IsEmpty();
}

QString oSchematic::GetTextVariable(const QString& name, int* mode, bool option) const
{
  const QString value = m_globalAttributes.value(name);
  if (!value.isNull())
    return value;
  return Parent() ? Parent()->GetTextVariable(name, mode, option) : QString();
}

oSheet* oSchematic::GetSheetByID(const cSheetID& id) const
{
  if (id.module.isEmpty())
    return GetSheet(id.number);
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* object = it.Current(); it.Next())
    if (object->GetName() == id.module)
      return object->ToModule()->GetSheet(id.number);
  return nullptr;
}

int oSchematic::GetGlobalSheetNumber(const oSheet* sheet) const
{
  int before = 0;
  const oSchematicBase* owner = this;
  cObjectListIterator modules(const_cast<cObjectList&>(m_modules));
  while (owner) {
    if (const int number = owner->GetSheetNumber(sheet))
      return before + number;
    before += owner->GetSheetCount();
    oAny* module = modules.Current();
    owner = module ? module->ToModule() : nullptr;
    modules.Next();
  }
  return 0;
}

int oSchematic::GetTotalSheetCount() const
{
  int count = GetSheetCount();
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* module = it.Current(); it.Next())
    count += module->ToModule()->GetSheetCount();
  return count;
}

namespace SchematicDocument {


} // namespace SchematicDocument

void oSchematic::WriteXml(cXmlWriter& writer) const
{
  writer << "<schematic" << XmlStringAttribute("xreflabel", m_xrefLabelFormat, QString(""))
         << XmlStringAttribute("xrefpart", m_xrefPartFormat, QString("")) << ">\n";
  if (!GetDescription().isEmpty())
    writer << "<description>" << XmlEscapeText(GetDescription()) << "</description>\n";
  m_teamModel->WriteXml(writer);
  WriteXmlObjectList(writer, "libraries", m_libraries);
  writer << "<attributes>\n";
  WriteXmlAttributeList(writer, m_globalAttributes);
  writer << "</attributes>\n";
  WriteXmlObjectList(writer, "variantdefs", GetVariantDefs());
  writer << "<classes>\n";
  if (const oDrawing* drawing = GetOwnerDrawing())
    if (const cDesignRules* rules = drawing->GetDesignRules())
      rules->WriteXmlNetClasses(writer);
  writer << "</classes>\n";
  if (!m_modules.IsEmpty())
    WriteXmlObjectList(writer, "modules", m_modules);
  if (!GetGroups().IsEmpty() && !writer.Omits(xoPersistentGroups)) {
    WriteXmlObjectList(writer, "groups", GetGroups());
    writer.SetUsed(xuPersistentGroups);
  }
  WriteXmlObjectList(writer, "parts", GetParts());
  WriteXmlObjectList(writer, "sheets", GetSheets());
  cErcErrorHandler& errors = cErcErrorHandler::Instance();
  if (errors.HoldsApprovalsOf(this))
    m_approvedErrors = errors.GetApprovedErrors();
  if (!m_approvedErrors.isEmpty()) {
    writer << "<errors>\n";
    for (const QString& text : m_approvedErrors)
      writer << "<approved" << XmlStringAttribute("hash", EncodeApprovedErrorHash(text)) << "/>\n";
    writer << "</errors>\n";
  }
  writer << "</schematic>\n";
}

cXmlChildReaders& oSchematic::ChildReaders()
{
  static cXmlChildReaders readers = [] {
    cXmlChildReaders table;
    table.Register(QStringLiteral("sheet"), ReadXmlSheet);
    table.Register(QStringLiteral("variantdef"), ReadXmlVariantDef);
    table.Register(QStringLiteral("part"), ReadXmlPart);
    table.Register(QStringLiteral("schematic_group"), ReadXmlSchematicGroup);
    table.Register(QStringLiteral("attribute"), [](cXmlReadContext& reader, oAny* schematic) {
      ReadXmlAttributeList(reader, schematic->ToSchematic()->GetGlobalAttributes());
    });
    table.Register(QStringLiteral("class"), [](cXmlReadContext& reader, oAny* schematic) {
      oDrawing* drawing = schematic->GetOwnerDrawing();
      if (cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr)
        rules->ReadXmlNetClass(reader);
      else
        reader.SkipXmlElement();
    });
    return table;
  }();
  return readers;
}

QString EncodeApprovedErrorHash(const QString& text)
{
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('\t')) {
      result += QLatin1Char(',');
      continue;
    }
    if (c == QLatin1Char(',') || c == QLatin1Char('\\'))
      result += QLatin1Char('\\');
    result += c;
  }
  return result;
}

QString DecodeApprovedErrorHash(const QString& text)
{
  QString result;
  result.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char(','))
      result += QLatin1Char('\t');
    else if (c != QLatin1Char('\\'))
      result += c;
    else if (++i < text.size())
      result += text.at(i);
  }
  return result;
}

namespace SchematicDocument {

// The list elements of <schematic> and the tag of their items.
const struct {
  const char* list;
  const char* item;
} kSchematicLists[] = {
  {"parts", "part"},         {"attributes", "attribute"}, {"groups", "schematic_group"},
  {"variantdefs", "variantdef"}, {"libraries", "library"},   {"sheets", "sheet"},
  {"classes", "class"},      {"modules", "module"},
};

void ReadApproved(cXmlReadContext& reader, oSchematic* schematic)
{
  QStringList texts = schematic->GetApprovedErrors();
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool&) {
    if (name != QLatin1String("hash"))
      return false;
    texts << DecodeApprovedErrorHash(value);
    return true;
  });
  schematic->SetApprovedErrors(texts);
  reader.SkipXmlElement();
}

// Parts that no sheet places are dropped, so that every part of a schematic read has
// a gate on some sheet.
void DropUnplacedParts(cXmlReadContext& reader)
{
  for (const auto& entry : reader.GetUnplacedParts()) {
    oAny* part = entry.second;
    reader.AddXmlWarning(TR("ignoring unused part '%2'").arg(part->GetName()), true, entry.first);
    if (oDrawing* drawing = part->GetOwnerDrawing())
      drawing->DropPostLoadActions(part);
    if (oAny* owner = part->Parent())
      owner->Take(part);
    reader.RemoveUnplacedPart(part);
    delete part;
  }
}

// Busses come before the nets in a sheet, so their member references are made again
// once the whole file is read; a later net rename then rewrites their specifications.
void RebindBusMembers(oDrawing* drawing)
{
  oSchematic* schematic = drawing->GetSchematic();
  if (!schematic)
    return;
  std::vector<const oSchematicBase*> owners{schematic};
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* module = it.Current(); it.Next())
    owners.push_back(module->ToModule());
  for (const oSchematicBase* owner : owners)
    for (cObjectListIterator sheets(const_cast<cObjectList&>(owner->GetSheets())); oAny* sheet = sheets.Current();
         sheets.Next())
      for (cObjectListIterator it(sheet->ToSheet()->GetBusses()); oAny* bus = it.Current(); it.Next())
        bus->ToBus()->UpdateMemberReferences(false);
}

const bool kSchematicReaderRegistered = [] {
  RegisterSchematicPostLoadUpdate(RebindBusMembers);
  RegisterDrawingElementReader(QStringLiteral("schematic"),
                               [](cXmlReadContext& reader, oDrawing* drawing, const cFileLocation&) {
                                 ReadXmlSchematic(reader, drawing);
                               });
  return true;
}();

} // namespace SchematicDocument

void ReadXmlSchematic(cXmlReadContext& reader, oDrawing* drawing)
{
  using namespace SchematicDocument;
  auto* schematic = new oSchematic(drawing);
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool&) {
    if (name == QLatin1String("xreflabel"))
      schematic->AssignXrefLabelFormat(value);
    else if (name == QLatin1String("xrefpart"))
      schematic->AssignXrefPartFormat(value);
    else
      return false;
    return true;
  });
  const cXmlChildReaders& readers = oSchematic::ChildReaders();
  while (reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("description")) {
      schematic->SetDescription(reader.ReadXmlElementText());
      continue;
    }
    if (tag == QLatin1String("halcynteam")) {
      schematic->GetTeamModel()->ReadXml(reader);
      continue;
    }
    if (tag == QLatin1String("errors")) {
      ReadXmlListElement(reader, QStringLiteral("approved"), [&] { ReadApproved(reader, schematic); });
      continue;
    }
    const auto* list = std::find_if(std::begin(kSchematicLists), std::end(kSchematicLists),
                                    [&](const auto& entry) { return tag == QLatin1String(entry.list); });
    if (list == std::end(kSchematicLists))
      reader.SkipUnexpectedXmlElement(true);
    else
      ReadXmlListElement(reader, QLatin1String(list->item), [&] { readers.Read(reader, schematic); });
  }
  if (!reader.hasError())
    DropUnplacedParts(reader);
  drawing->SetSchematic(schematic);
}

oLibrary* oSchematicBase::FindLibrary(const cLibraryRef& reference) const
{
  const oAny* object = this;
  while (object && !object->ToSchematic())
    object = object->Parent();
  if (!object)
    return nullptr;
  cObjectList& libraries = const_cast<cObjectList&>(object->ToSchematic()->GetLibraries());
  for (cObjectListIterator it(libraries); oAny* entry = it.Current(); it.Next())
    if (oLibrary* library = entry->ToLibrary())
      if (GetNamePair(library) == reference)
        return library;
  return nullptr;
}
