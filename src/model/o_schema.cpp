/*
 * Implements the container of sheets, parts, groups and variant definitions that the main
 * schematic and its modules share, and what the main schematic adds: libraries, modules, global
 * attributes and the XML form. Names are checked against tables that are refilled when stale, so
 * PrepareNameTable has to run before a table is consulted; oSchematic::NotifyChanged resets them
 * and marks the cached module paths dirty. Removing a child takes its dependants along through
 * BeforeChildRemoved and AfterChildRemoved. Events about nets and attributes enter HandleEvent,
 * are spread over the container's own sheets and then go to the parent. Chains of module
 * instances, innermost first, turn a part's name inside a module into its full name.
 */
#include "model/o_schema.h"

#include "model/o_modinst.h"
#include "model/o_schematicgroup.h"
#include "checks/designrules.h"
#include "checks/erc.h"
#include "commands/undo.h"
#include "commands/cutpaste.h"
#include "kelvoassert.h"
#include "library/lbrupdate.h"
#include "model/drawfile.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_part.h"
#include "model/o_drawin.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_module.h"
#include "checks/o_projec.h"
#include "geometry/nametable.h"
#include "model/o_net.h"
#include "model/selectables.h"
#include "model/o_device.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_segmen.h"
#include "model/o_symbol.h"
#include "model/o_wire.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "geometry/busnames.h"
#include "messages.h"
#include "optionvariables.h"
#include "model/parsexml.h"
#include "synchalcyn_ui/o_halcynteammodel.h"
#include "files.h"
#include "settings.h"
#include "texttools.h"
#include "u_ctrl/commandtext.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

// Raised by oSchematic::DeleteChild while it removes a part gate by gate, and lowered again before
// that method returns.
bool PartDeletionInProgress = false;

// ---- oSchematicBase ----

namespace SchematicDetail {
// The placed gates of the container's own sheets in sheet order; with a part, only its.
std::vector<oInstance*> PlacedInstances(const oSchematicBase& container, const oPart* part = nullptr)
{
  // The result is a snapshot, not a view of the sheets. Callers such as DeleteChild and
  // DeleteGlobalAttributes remove objects while they walk it, which would upset an iterator still
  // running over the live lists. A null part selects the instances of all parts.
  std::vector<oInstance*> instances;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(container.GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); oAny* object = it.Current(); it.Next())
      if (oInstance* instance = object->ToInstance(); !part || instance->GetPart() == part)
        instances.push_back(instance);
  return instances;
}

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

// Parts, module instances and schematic groups share one set of names.
bool IsPartKind(const oAny* object)
{
  return object->ToPart() || object->ToModInst() || object->ToSchematicGroup();
}

// Every module instance on the container's sheets, in sheet order; stops at the first
// for which visit answers true and returns it.
template <class Visit>
oModInst* FindModInstWhere(const oSchematicBase& container, Visit visit)
{
  // A visitor that returns false throughout turns this search into a plain walk over all
  // instances; FillNameTables and RecordOffsetNames use it that way and ignore the null result.
  for (cObjectListIterator sheets(const_cast<cObjectList&>(container.GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetModInsts()); oAny* entry = it.Current(); it.Next())
      if (visit(entry->ToModInst()))
        return entry->ToModInst();
  return nullptr;
}

// Enters a name as taken. The answer of MakeNextFreeName is dropped on purpose: a name that is in
// the table already needs no second entry, and the callers here only want it to be there
// afterwards.
void Record(cNameTable& table, const QString& name)
{
  // An empty name would make the table generate one.
  if (!name.isEmpty())
    table.MakeNextFreeName(name, QString(), false);
}

// The names the parts of modules take through instances with a positive offset: a new
// top part may not take them.
void RecordOffsetNames(const oSchematic& schematic, cNameTable& table)
{
  // The visitor returns false so that the walk reaches all instances. A module part R1 seen
  // through an instance with offset 100 appears as R101, so R101 is what gets recorded. Instances
  // without a positive offset add nothing, because their parts keep names that are qualified by
  // the instance.
  FindModInstWhere(schematic, [&table](const oModInst* instance) {
    const oModule* module = instance->GetModule();
    if (instance->GetOffset() > 0 && module)
      for (cObjectListIterator it(const_cast<cObjectList&>(module->GetParts())); oAny* part = it.Current(); it.Next())
        Record(table, MakeHierarchicalName(part->GetName(), instance->GetName(), instance->GetOffset()));
    return false;
  });
}

} // namespace SchematicDetail

// Name tables owned by one container, each with the seed for generated names of its kind. They are
// created by whichever getter is called first. oSchematic has its own versions of the three
// getters, which return tables shared by the whole process instead.
struct oSchematicBase::tOwnNameTables {
  cNameTable parts{QStringLiteral("U$")};
  cNameTable nets{QStringLiteral("N$")};
  cNameTable busses{QStringLiteral("B$")};
};

cNameTable& oSchematicBase::GetPartNameTable() const
{
  if (!m_ownNameTables)
    m_ownNameTables = std::make_shared<tOwnNameTables>();
  return m_ownNameTables->parts;
}

cNameTable& oSchematicBase::GetNetNameTable() const
{
  if (!m_ownNameTables)
    m_ownNameTables = std::make_shared<tOwnNameTables>();
  return m_ownNameTables->nets;
}

cNameTable& oSchematicBase::GetBusNameTable() const
{
  if (!m_ownNameTables)
    m_ownNameTables = std::make_shared<tOwnNameTables>();
  return m_ownNameTables->busses;
}

// Picks the table by the object's kind alone; the object's name and owner play no part, so a blank
// oPart or oBus can stand for its kind. Null means that the kind has no table: IsNameAcceptable
// then accepts the name, and GetNextFreeName falls back to oAny::MakeUniqueName.
cNameTable* oSchematicBase::GetNameTableFor(const oAny* object) const
{
  if (!object)
    return nullptr;
  if (SchematicDetail::IsPartKind(object))
    return &GetPartNameTable();
  if (object->ToNet())
    return &GetNetNameTable();
  if (object->ToBus())
    return &GetBusNameTable();
  return nullptr;
}

// A module is a direct child of the schematic, so one step up is enough. The result is null for a
// module that has no schematic as its parent, and callers have to allow for that.
const oSchematic* oSchematicBase::GetTopSchematic() const
{
  if (const oSchematic* schematic = ToSchematic())
    return schematic;
  return Parent() ? Parent()->ToSchematic() : nullptr;
}

// Brings the table for the object's kind up to date; it must run before IsNameAcceptable or a
// direct look into the table. The top schematic goes first because EnsureNameTable may refill the
// module tables too and lower their stale marks, after which the check further down finds nothing
// left to do.
void oSchematicBase::PrepareNameTable(const oAny* object) const
{
  const oSchematic* top = GetTopSchematic();
  if (top)
    top->EnsureNameTable(object);
  if (top == this)
    return;
  cNameTable* table = GetNameTableFor(object);
  if (table && table->TakeStale(true))
    const_cast<oSchematicBase*>(this)->FillNameTables(object);
}

// Adds the names in use to the table of the given kind; nothing is removed here, so a caller that
// needs a fresh table resets it first. The object only tells the kind. Board elements and board
// groups count as parts and signals as nets, so a question from the board side fills the matching
// schematic table.
void oSchematicBase::FillNameTables(const oAny* kind)
{
  using SchematicDetail::Record;
  if (!kind)
    return;
  if (SchematicDetail::IsPartKind(kind) || kind->ToElement() || kind->ToBoardGroup()) {
    cNameTable& table = GetPartNameTable();
    for (cObjectListIterator it(m_parts); oAny* part = it.Current(); it.Next())
      Record(table, part->GetName());
    for (cObjectListIterator it(m_groups); oAny* group = it.Current(); it.Next())
      if (group->ToSchematicGroup())
        Record(table, group->GetName());
    SchematicDetail::FindModInstWhere(*this, [&table](const oModInst* instance) {
      Record(table, instance->GetName());
      return false;
    });
  } else if (kind->ToNet() || kind->ToSignal()) {
    cNameTable& table = GetNetNameTable();
    SchematicDetail::ForEachNet(m_sheets, [&table](oNet* net) { Record(table, net->GetName()); });
  } else if (kind->ToBus()) {
    cNameTable& table = GetBusNameTable();
    for (cObjectListIterator sheets(m_sheets); oAny* sheet = sheets.Current(); sheets.Next())
      for (cObjectListIterator it(sheet->ToSheet()->GetBusses()); oAny* bus = it.Current(); it.Next())
        Record(table, bus->GetName());
  }
  // HandleEvent has no case for this type and simply passes it to the parent, which gives objects
  // outside this container the chance to add names. The sender tells them which container is
  // asking.
  cProjectEvent event(peCollectUsedNames, const_cast<oAny*>(kind));
  event.sender = this;
  HandleEvent(event);
}

// Busses are left out because HasBusAliasConflict reads the bus names from the sheets again each
// time it is asked, so a single new bus need not be entered.
void oSchematicBase::RegisterName(const oAny* object) const
{
  if (!object || object->ToBus())
    return;
  PrepareNameTable(object);
  if (cNameTable* table = GetNameTableFor(object))
    SchematicDetail::Record(*table, object->GetName());
}

// Looks only at the tables as they stand, so PrepareNameTable must have run. For a bus the name
// may be unused or belong to that very bus, and it must not clash with the alias of another one.
// An empty name is accepted.
bool oSchematicBase::IsNameAcceptable(const oAny* object, const QString& name) const
{
  if (!object || name.isEmpty())
    return true;
  if (const oBus* bus = object->ToBus()) {
    const oBus* found = FindBus(name, nullptr);
    return (!found || found == bus) && !HasBusAliasConflict(name, bus, false);
  }
  cNameTable* table = GetNameTableFor(object);
  // The last argument makes this a test without an entry. In test mode a null answer means the
  // name is free; in recording mode, as in ReplacePartNames, null means the opposite, that the
  // name was already taken.
  return !table || table->MakeNextFreeName(name, QString(), true).isNull();
}

// The shortcut for an unchanged name is needed because an object in the container has its own
// entry in the table and would be refused because of itself. It applies only to an object with a
// parent; a new object is tested even for the name it already carries.
bool oSchematicBase::AcceptsChild(const oAny* object, const QString& name) const
{
  if (!object)
    return true;
  // Renaming an object to the name it has changes nothing.
  if (object->Parent() && object->GetName() == name)
    return true;
  PrepareNameTable(object);
  return IsNameAcceptable(object, name);
}

// The conflict argument is not filled in here. The version in oSchematic does that when the clash
// comes from a part inside a module.
bool oSchematicBase::CheckNameWithInstances(const oAny* object, const QString& name, cNameConflict*) const
{
  PrepareNameTable(object);
  return IsNameAcceptable(object, name);
}

bool oSchematicBase::CheckProvisionalName(const oAny* object, const QString& name, cNameConflict* conflict) const
{
  // The table is refreshed before the object's own entry is taken out. CheckNameWithInstances
  // prepares it again, and if it were still stale then, the refill would bring the removed name
  // back.
  PrepareNameTable(object);
  const QString own = object ? object->GetName() : QString();
  // An object whose name contains an ampersand has the same name without it reserved in the part
  // table. That entry is lifted during the test, so a part that reserves R1 can be given R1
  // itself; afterwards the reservation is restored whatever the answer was.
  const bool provisional = HasAmpersand(own);
  const QString stripped = RemoveAmpersands(own);
  if (provisional)
    GetPartNameTable().Remove(stripped);
  const bool answer = CheckNameWithInstances(object, name, conflict);
  if (provisional)
    SchematicDetail::Record(GetPartNameTable(), stripped);
  return answer;
}

// Returns a name that is free and enters it as taken in the same step, so two new objects that ask
// one after the other do not get the same name. With a null prefix the proposed name itself serves
// as the stem for generated ones. Without an object there is no kind and the name comes back
// unchanged.
QString oSchematicBase::GetNextFreeName(const oAny* object, const QString& name, const QString& prefix) const
{
  if (!object)
    return name;
  PrepareNameTable(object);
  // The proposal is ignored for a bus: an empty name makes the table generate the next one from
  // its own seed.
  if (object->ToBus())
    return GetBusNameTable().MakeNextFreeName(QString(), QString(), false);
  cNameTable* table = GetNameTableFor(object);
  if (!table)
    return oAny::MakeUniqueName(object, name);
  return table->MakeNextFreeName(name, prefix.isNull() ? name : prefix, false);
}

QString oSchematicBase::MakeUniqueName(const oAny* object, const QString& proposed) const
{
  return GetNextFreeName(object, proposed, QString());
}

// Takes the kind as a type name, so no object is needed. It does not refresh the table, which is
// left to the caller, and returns a null string for an empty name or a kind without a table.
QString oSchematicBase::MakeProvisionalName(const QString& typeName, const QString& name) const
{
  if (name.isEmpty())
    return QString();
  if (typeName == QLatin1String("Part") || typeName == QLatin1String("ModInst") ||
      typeName == QLatin1String("SchematicGroup"))
    return GetPartNameTable().MakeProvisionalName(name);
  if (typeName == QLatin1String("Net"))
    return GetNetNameTable().MakeProvisionalName(name);
  if (typeName == QLatin1String("Bus"))
    return GetBusNameTable().MakeProvisionalName(name);
  return QString();
}

// Only parts, module instances, schematic groups and nets can get another seed; busses keep
// theirs. The kinds let through all have a table, so the pointer needs no test.
void oSchematicBase::SetNamePrefix(const oAny* object, const QString& prefix)
{
  if (object && (SchematicDetail::IsPartKind(object) || object->ToNet()))
    GetNameTableFor(object)->SetSeed(prefix);
}

oBus* oSchematicBase::FindBus(const QString& name, const oBus* excluded) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* sheet = it.Current(); it.Next())
    if (oBus* bus = sheet->ToSheet()->FindBusByName(name, excluded))
      return bus;
  return nullptr;
}

oBus* oSchematicBase::FindBusByAlias(const QString& name, const oBus* excluded) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* sheet = it.Current(); it.Next())
    if (oBus* bus = sheet->ToSheet()->FindBusBySynonym(name, excluded))
      return bus;
  return nullptr;
}

// Tells whether the name clashes with the alias or name of a bus in use. Without a bus, any clash
// counts. With one and no segmentRule, its own name is passed over. With segmentRule, a bus of at
// most one segment never clashes, while one with several does, even with its own name, because
// renaming a single segment leaves the others under the old one.
bool oSchematicBase::HasBusAliasConflict(const QString& name, const oBus* bus, bool segmentRule) const
{
  // A blank bus stands for the kind. The names are filled in again even if the table is not marked
  // stale, since RegisterName does not enter busses.
  oBus kind;
  PrepareNameTable(&kind);
  const_cast<oSchematicBase*>(this)->FillNameTables(&kind);
  for (const QString& existing : GetBusNameTable().GetAllNames()) {
    if (!cBusName::Conflicts(name, existing))
      continue;
    if (bus) {
      if (!segmentRule && existing == bus->GetName())
        continue;
      if (segmentRule && bus->GetChildren().Count() <= 1)
        continue;
      if (!segmentRule && FindBus(existing, nullptr) == bus)
        continue;
    }
    return true;
  }
  return false;
}

// Answers 0 when no other bus is involved, 1 when the name clashes with an existing alias and must
// be refused, and 2 when another bus is already known by it without a clash. Only result 1 can
// show a message.
int oSchematicBase::CheckBusName(const oBus* bus, const QString& name, bool showMessage) const
{
  if (const oBus* aliased = FindBusByAlias(name, bus)) {
    // The bus is passed as null so that no name is excused, not even the one the bus has now.
    if (!HasBusAliasConflict(name, nullptr, false))
      return 2;
    if (showMessage)
      ShowError(MakeBusConflictMessage(name, aliased));
    return 1;
  }
  const oBus* other = FindBus(name, bus);
  return other && other != bus ? 2 : 0;
}

QString MakeBusConflictMessage(const QString& name, const oBus* bus)
{
  cBusName wanted(name);
  // Parse has to succeed before the synonym means anything. Without a bus, a readable name or an
  // alias, only the general text is returned. The three-argument form of arg replaces all markers
  // in one pass, so a percent sign in a bus name is not taken for a marker.
  if (bus && wanted.Parse() && !wanted.GetSynonym().isEmpty()) {
    cBusName existing(bus->GetName());
    existing.Parse();
    return TR("Error: Bus alias already exists. \nBus %1 exists with nets %2, and you are trying to define a new bus "
              "with same alias but with nets %3")
      .arg(wanted.GetSynonym(), existing.GetText(), wanted.GetText());
  }
  return TR("Error: Bus name conflict. ");
}

// Clears out what depends on a child while the child is still in place. For a sheet that means
// module instances, then gates, then nets, and finally the parts that have no gate left. Removing
// through RemoveChild, rather than letting the objects vanish with the sheet, gives each of them
// its own removal handling.
void oSchematicBase::BeforeChildRemoved(oAny* child)
{
  if (oSheet* sheet = child->ToSheet()) {
    const oDrawing* drawing = GetOwnerDrawing();
    // Nets are removed one by one only if the drawing has a partner; otherwise they stay on the
    // sheet and leave together with it.
    const bool paired = drawing && drawing->GetPartner();
    // The parts are noted before any gate goes, because afterwards the sheet no longer leads to
    // them. Each is listed once however many of its gates are here. A part that has already left
    // with its last gate no longer has this container as parent and is passed over at the end.
    std::vector<oPart*> parts;
    for (cObjectListIterator it(sheet->GetInstances()); oAny* instance = it.Current(); it.Next())
      if (oPart* part = instance->ToInstance()->GetPart(); part && std::find(parts.begin(), parts.end(), part) == parts.end())
        parts.push_back(part);
    // The busses of the other sheets bind the nets of the name that remain, as they
    // would after a reload; the sheet's own busses let go of every net.
    for (cObjectListIterator it(sheet->GetNets()); oAny* net = it.Current(); it.Next())
      HandOverBusReferences(net->ToNet(), sheet);
    for (cObjectListIterator it(sheet->GetBusses()); oAny* bus = it.Current(); it.Next()) {
      // This is a copy of the set: unlinking changes the bus's own links, so they cannot be walked
      // at the same time.
      const cObjectSet members = bus->GetOutgoingLinks();
      for (oAny* member : members)
        bus->UnlinkUndoable(member);
    }
    for (cObjectList* list : {&sheet->GetModInsts(), &sheet->GetInstances(), &sheet->GetNets()}) {
      if (list == &sheet->GetNets() && !paired)
        break;
      // Starts again from the head each time, since one removal may take further objects out of
      // the list and invalidate an iterator.
      while (oAny* object = list->First())
        sheet->RemoveChild(object, true);
    }
    // A part whose last gate went with the sheet goes too (and its device set when
    // nothing else uses it).
    for (oPart* part : parts)
      if (part->Parent() == this && part->GetPlacedInstances().empty())
        RemoveChild(part, true);
  } else if (child->ToPart()) {
    // Sent before the removal, so that receivers still find the part in its place.
    SendProjectEvent(child, pePartRemoving);
  } else if (oSchematicGroup* group = child->ToSchematicGroup()) {
    group->DeleteGroupContents();
  }
}

// Drops a device set once its last part is gone. This must happen after the removal:
// ContainsObject counts the parts still in the list, and the departing part would otherwise keep
// its own set in use.
void oSchematicBase::AfterChildRemoved(oAny* child)
{
  const oPart* part = child->ToPart();
  oDeviceSet* set = part ? part->GetDeviceSet() : nullptr;
  if (set && set->Parent() && !set->IsInOwner())
    set->Parent()->RemoveChild(set, true);
}

// A part counts as contained only if at least one of its gates is placed on a sheet; being in the
// part list is not enough.
bool oSchematicBase::ContainsObject(const oAny* object, bool direct) const
{
  if (const oPart* part = object->ToPart())
    return !SchematicDetail::PlacedInstances(*this, part).empty();
  return oAny::ContainsObject(object, direct);
}

// Null means that this kind is not kept in a list here. oSchematic tests for libraries and modules
// first and then falls back on this.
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
  return Empty(true);
}

// Sheets count from 1. For number 2 the first step brings the counter to 1 and the second to 0, so
// the second sheet is returned. A number of 0 or less gives the first sheet, and one beyond the
// last gives null.
oSheet* oSchematicBase::GetSheet(int number) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* object = it.Current(); it.Next())
    if (--number <= 0)
      return object->ToSheet();
  return nullptr;
}

// The inverse of GetSheet, also counted from 1. Zero means the sheet is not in this container, and
// GetGlobalSheetNumber relies on that to go on to the next module.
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

// Variant names are compared without regard to case, unlike the names of parts, nets and groups in
// this container.
oVariantDef* oSchematicBase::FindVariantDef(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variantDefs)); oAny* object = it.Current(); it.Next())
    if (object->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return object->ToVariantDef();
  return nullptr;
}

// With withDefault an additional entry stands ahead of the definitions, so that positions in the
// list agree with GetVariantIndex, where the first definition has index 1.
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

// The first placement of the part (of that gate when one is given) over the sheets in
// order, with the sheet that holds it.
static oInstance* FirstPlacement(const cObjectList& sheetList, const oPart* part, const oAny* gate,
                                 oSheet** sheetOut)
{
  for (cObjectListIterator sheets(const_cast<cObjectList&>(sheetList)); oAny* object = sheets.Current();
       sheets.Next()) {
    oSheet* sheet = object->ToSheet();
    for (cObjectListIterator it(sheet->GetInstances()); oAny* entry = it.Current(); it.Next()) {
      oInstance* instance = entry->ToInstance();
      if (instance->GetPart() == part && (!gate || instance->GetGate() == gate)) {
        if (sheetOut)
          *sheetOut = sheet;
        return instance;
      }
    }
  }
  return nullptr;
}

oInstance* oSchematicBase::FindInstance(const oPart* part, const oAny* gate) const
{
  return FirstPlacement(m_sheets, part, gate, nullptr);
}

oSheet* oSchematicBase::FindSheetOfPart(const oPart* part, const oAny* gate) const
{
  // FirstPlacement writes the sheet only when it finds something, so the null set here is the
  // answer for a part or gate that is not placed.
  oSheet* sheet = nullptr;
  FirstPlacement(m_sheets, part, gate, &sheet);
  return sheet;
}

// A schematic searches its own sheets first and then, unless restricted to them, those of its
// modules in list order. A module hands the question to the top schematic and restricts it to that
// schematic's own sheets.
oModInst* oSchematicBase::FindModuleInstance(const oModule* module, int ownSheetsOnly) const
{
  const oSchematic* schematic = ToSchematic();
  if (!schematic) {
    const oSchematic* top = ownSheetsOnly ? nullptr : GetTopSchematic();
    return top ? top->FindModuleInstance(module, 1) : nullptr;
  }
  const auto searchSheets = [module](const cObjectList& sheets) -> oModInst* {
    for (cObjectListIterator it(const_cast<cObjectList&>(sheets)); oAny* sheet = it.Current(); it.Next())
      for (cObjectListIterator inner(sheet->ToSheet()->GetModInsts()); oAny* object = inner.Current();
           inner.Next())
        if (oModInst* instance = object->ToModInst())
          if (instance->GetModule() == module)
            return instance;
    return nullptr;
  };
  if (oModInst* found = searchSheets(m_sheets))
    return found;
  if (ownSheetsOnly)
    return nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* object = it.Current();
       it.Next())
    if (oModInst* found = searchSheets(object->ToModule()->GetSheets()))
      return found;
  return nullptr;
}

// The flag asks for names of parts inside modules as well. The base FindPart ignores it, while the
// one in oSchematic also searches the full names.
bool oSchematicBase::IsPartNameFree(const QString& name) const
{
  return !FindPart(name, true);
}

// Nets of one name on several sheets of a container are the same net, so the first one found
// stands for all of them. The same name in a module belongs to another net and is not searched
// here.
oNet* oSchematicBase::FindNet(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* object = it.Current(); it.Next())
    if (const oSheet* sheet = object->ToSheet())
      if (oNet* net = sheet->FindNet(name))
        return net;
  return nullptr;
}

oPart* oSchematicBase::FindPart(const QString& name, bool, oVariant**) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_parts)); oAny* part = it.Current(); it.Next())
    if (part->GetName() == name)
      return part->ToPart();
  return nullptr;
}

// Reading the class from the first sheet that has the net is enough, because HandleEvent copies a
// changed class to the nets of that name on the other sheets. The default is for names without a
// net.
int oSchematicBase::GetNetClass(const QString& name, int defaultClass) const
{
  const oNet* net = FindNet(name);
  return net ? net->GetNetClass() : defaultClass;
}

// Exchanges the contents by swapping the lists, without copying objects. Whatever is cached about
// those contents has to be marked by the caller, as oSchematic::Exchange does for the module
// paths.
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

// The simulate dialog is exchanged with the rest but not compared: containers that differ only
// there count as equal.
bool oSchematicBase::SchematicBaseEquals(const oSchematicBase& other) const
{
  return m_description == other.m_description && m_parts.Equals(other.m_parts) &&
         m_groups.Equals(other.m_groups) && m_sheets.Equals(other.m_sheets) &&
         m_variantDefs.Equals(other.m_variantDefs);
}

bool oSchematicBase::UsesNetClass(int netClass) const
{
  bool used = false;
  SchematicDetail::ForEachNet(m_sheets, [&used, netClass](oNet* net) { used = used || net->netClass == netClass; });
  return used;
}

// Counts from 1, matching GetVariantIndex. Zero and negative numbers give null, as does a number
// beyond the last definition.
oVariantDef* oSchematicBase::GetVariantDefByIndex(int n) const
{
  if (n <= 0)
    return nullptr;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variantDefs)); oAny* object = it.Current(); it.Next())
    if (--n == 0)
      return object->ToVariantDef();
  return nullptr;
}

int oSchematicBase::GetVariantIndex(const QString& name) const
{
  if (name.isEmpty())
    return 0;
  int index = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_variantDefs)); oAny* object = it.Current(); it.Next()) {
    ++index;
    if (object->GetName().compare(name, Qt::CaseInsensitive) == 0)
      return index;
  }
  return index;
}

// Brings the definitions into the order of the names and renames those that no name matches.
// Nothing happens unless there are exactly as many names as definitions, which also guarantees a
// new name for each definition left over when the names are all different.
void oSchematicBase::SetVariantDefOrder(const QStringList& names)
{
  if (names.size() != m_variantDefs.Count())
    return;
  cUndoHandler* undo = GetUndoHandler();
  QStringList unmatched;
  for (const QString& name : names) {
    oVariantDef* definition = FindVariantDef(name);
    if (!definition) {
      unmatched << name;
      continue;
    }
    // The undo record has to be made before Take, while the definition is still at its old place.
    if (undo)
      undo->AddOrderEvent(definition);
    // Each match moves to the end, so the matched ones finish in the order of the names. With
    // definitions A, B, C and names C, X, A, the list becomes A, B, C and then B, C, A. B was
    // never moved, stands at the front and takes the name X, giving X, C, A.
    Take(definition);
    Insert(definition, nullptr);
  }
  // The definitions no name matched are left at the front: they take the new names.
  for (cObjectListIterator it(m_variantDefs); oAny* definition = it.Current(); it.Next()) {
    if (unmatched.isEmpty())
      break;
    definition->ChangeName(unmatched.takeFirst());
  }
  NotifyChanged(nullptr);
  cProjectEvent event(peVariantDefsChanged);
  HandleEvent(event);
}

void oSchematicBase::ChangeDescription(const QString& text)
{
  ChangeFieldUndoable(this, m_description, text);
}

namespace SchematicDetail {
// Gives the sheet's net of the old name the new one; where the sheet already has a
// net of the new name the old one's segments join it, so that no sheet is left with
// two nets of one name (a file like that would not load again).
void RenameNetOnSheet(oSheet* sheet, const QString& oldName, const QString& newName)
{
  oNet* net = sheet->FindNet(oldName);
  if (!net)
    return;
  oNet* target = sheet->FindNet(newName);
  // Both lookups can lead to the same net; then there is nothing to merge and a rename is enough.
  if (!target || target == net) {
    net->ChangeName(newName);
    return;
  }
  // The segments are listed first because MoveTo takes them out of the list that is being walked.
  std::vector<oAny*> segments;
  for (cObjectListIterator it(const_cast<cObjectList&>(net->GetChildren())); oAny* segment = it.Current(); it.Next())
    segments.push_back(segment);
  for (oAny* segment : segments)
    net->MoveTo(segment, target, false);
}
} // namespace SchematicDetail

bool oSchematicBase::HandleEvent(cProjectEvent& event)
{
  // Events raised by this handler's own changes still reach the project, which keeps
  // the board in step, but are not looked at here again.
  if (m_handlingEvent)
    return Parent() ? Parent()->HandleEvent(event) : false;
  // Stays raised until the parent has handled the event too, so anything that comes back here in
  // the meantime is only passed on and does not start another round over the sheets.
  m_handlingEvent = true;
  switch (event.type) {
  case peNetClassChanged:
    // The new class is copied to the nets of the same name on the other sheets of this container.
    // A net on a sheet of another container is ignored, because the same name there means another
    // net.
    if (oNet* net = event.object ? event.object->ToNet() : nullptr) {
      oSheet* own = net->GetSheet();
      if (own && own->Parent() == this)
        for (cObjectListIterator it(m_sheets); oAny* object = it.Current(); it.Next())
          if (object != own)
            if (oNet* other = object->ToSheet()->FindNet(net->GetName()))
              other->ChangeNetClass(net->netClass);
    }
    break;
  case peNetRenamed: {
    // Only the nets of this schematic's or module's own sheets share the name: a module
    // net of the same name as a top-level net is another net.
    const oNet* net = event.object ? event.object->ToNet() : nullptr;
    const oSheet* own = net ? net->GetSheet() : nullptr;
    const oProject* project = GetProject();
    // An object that is on no sheet, for instance one that is not a net at all, passes this test,
    // while a net on the sheet of another container does not. While the project is suspended no
    // names are spread. The first text of the event is the old name; the object already has the
    // new one.
    if (event.object && (!own || own->Parent() == this) && !(project && project->GetSuspendCount() != 0)) {
      const QString newName = event.object->GetName();
      if (newName != event.text1)
        for (cObjectListIterator it(m_sheets); oAny* object = it.Current(); it.Next())
          SchematicDetail::RenameNetOnSheet(object->ToSheet(), event.text1, newName);
    }
    break;
  }
  // The attribute's name is the first text, its name before a rename the third
  // (empty when only the value changed).
  case peGroupAttributeChanged:
    if (event.object && event.object->ToSchematicGroup() && !event.text3.isEmpty())
      RenameAttributeDisplays(event.object, event.text1, event.text3);
    break;
  case pePartAttributeChanged:
    if (event.object && event.object->ToPart() && !event.text3.isEmpty())
      RenameAttributeDisplays(event.object, event.text1, event.text3);
    break;
  default:
    break;
  }
  // The parent is told only after the container's own sheets agree, and its answer becomes the
  // result.
  const bool handled = Parent() ? Parent()->HandleEvent(event) : false;
  m_handlingEvent = false;
  return handled;
}

// Keeps shown attributes attached to an attribute that was renamed. For a part they are children
// of its placed instances, for a group children of the group itself. A group that belongs to
// another container is left alone.
void oSchematicBase::RenameAttributeDisplays(oAny* object, const QString& newName, const QString& oldName)
{
  if (!object || newName == oldName)
    return;
  const auto renameChildren = [&](oAny* owner) {
    // Matches are gathered first and renamed afterwards, so that no child list is being walked
    // while ChangeName does its work.
    std::vector<oAny*> matches;
    for (cObjectList* list : owner->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToAttribute() && child->GetName() == oldName)
          matches.push_back(child);
    for (oAny* attribute : matches)
      attribute->ChangeName(newName);
  };
  if (const oPart* part = object->ToPart()) {
    for (oInstance* instance : SchematicDetail::PlacedInstances(*this, part))
      renameChildren(instance);
  } else if (object->ToSchematicGroup() && object->Parent() == this) {
    renameChildren(object);
  }
}

// The strict form accepts only a container without sheets. The loose one also takes a single sheet
// that is itself empty, as a newly made schematic may have. Parts, groups, variant definitions or
// a second sheet rule out both.
bool oSchematicBase::Empty(bool strict) const
{
  if (!m_parts.IsEmpty() || m_sheets.Count() > 1 || !m_variantDefs.IsEmpty() || !m_groups.IsEmpty())
    return false;
  if (strict || m_sheets.IsEmpty())
    return m_sheets.IsEmpty();
  return m_sheets.First()->Empty(false);
}

// ---- oSchematic ----

oSchematic::oSchematic(oAny* owner) : oSchematicBase(owner), m_teamModel(std::make_shared<oHalcynTeamModel>(this))
{
  // The process-wide tables must not answer with the names of a schematic closed before.
  ResetSchematicNameTables();
}

oSchematic::~oSchematic()
{
  // The error handler is one object for the whole process and knows schematics by address, so it
  // must drop this one before the address becomes invalid.
  cErcErrorHandler::Instance().ForgetSchematic(this);
}

// Any change makes the derived data doubtful: frame cells, name tables, module paths and the ERC
// flag are all given up here. The paths are only marked; GetModInstPaths rebuilds them when they
// are next needed, so a series of changes costs little.
void oSchematic::NotifyChanged(oAny* object)
{
  if (cDrawingSettings* settings = GetDrawingSettings())
    settings->ClearFrameCells();
  ResetSchematicNameTables();
  m_modInstPaths->MarkDirty();
  m_ercFlag = 0;
  oSchematicBase::NotifyChanged(object);
}

// This table and the two below are shared by the whole process rather than owned by the schematic,
// which is why they have to be reset when a schematic is created or changed.
cNameTable& oSchematic::GetPartNameTable() const
{
  return PartNameTable();
}

cNameTable& oSchematic::GetNetNameTable() const
{
  return NetNameTable();
}

cNameTable& oSchematic::GetBusNameTable() const
{
  return BusNameTable();
}

// Works in two stages with separate marks: first the schematic's own table, then the tables of all
// modules for this kind. After a change the first question of a kind pays for the refill and later
// ones pass both tests quickly.
void oSchematic::EnsureNameTable(const oAny* object) const
{
  cNameTable* table = GetNameTableFor(object);
  if (!table)
    return;
  const bool partTable = table == &GetPartNameTable();
  if (table->TakeStale(true)) {
    const_cast<oSchematic*>(this)->FillNameTables(object);
    if (partTable)
      SchematicDetail::RecordOffsetNames(*this, *table);
  }
  const QString kind = object->GetTypeName();
  if (!IsKindStale(kind))
    return;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* entry = it.Current(); it.Next()) {
    oModule* module = entry->ToModule();
    // Cannot be null: the choice depends only on the object's kind, and that kind has just yielded
    // a table for the schematic.
    cNameTable* own = module->GetNameTableFor(object);
    // FillNameTables only adds, so the old names must go first. Lowering the stale mark by hand
    // keeps the module's own PrepareNameTable from filling the table a second time.
    own->Reset(false);
    own->TakeStale(true);
    module->FillNameTables(object);
  }
  // Whoever of the part kind asks first clears the shared flag, so the offset names are
  // recorded for a module instance's question as well as for a part's.
  if (partTable)
    SchematicDetail::RecordOffsetNames(*this, *table);
  ClearKindStale(kind);
}

// The base version decides; this one only explains a refusal. If the name R101 is refused and an
// instance with offset 100 belongs to a module that has a part R1, the conflict receives that
// instance and R1. If the clash is with an ordinary part, the conflict stays as it was.
bool oSchematic::CheckNameWithInstances(const oAny* object, const QString& name, cNameConflict* conflict) const
{
  const bool accepted = oSchematicBase::CheckNameWithInstances(object, name, conflict);
  if (accepted || !conflict || !object || !object->ToPart())
    return accepted;
  SchematicDetail::FindModInstWhere(*this, [&](oModInst* instance) {
    const QString own = StripInstanceOffset(name, instance->GetOffset());
    if (own.isEmpty() || !instance->GetModule() || !instance->GetModule()->FindPart(own))
      return false;
    conflict->instance = instance;
    conflict->name = own;
    return true;
  });
  return false;
}

// Checks an offset for an existing or a new instance and, on success without checkOnly, also
// exchanges the part names in the table. A positive offset is possible only directly in the main
// schematic and only once there, since two instances with one offset would give their parts names
// from the same range.
bool oSchematic::CheckModInstOffset(const oModInst* instance, const oSchematicBase* container, const oModule* module,
                                    int offset, bool showMessages, bool checkOnly) const
{
  if (offset % 100 != 0) {
    if (showMessages)
      ShowError(TR("Offset must be a multiple of %1!").arg(100));
    return false;
  }
  // The names that go with the present offset are already in the table, so there is nothing to
  // test or exchange.
  if (instance && offset == instance->GetOffset())
    return true;
  const QString name = instance ? instance->GetName() : QString();
  const int oldOffset = instance ? instance->GetOffset() : 0;
  if (offset > 0) {
    if (container != this) {
      if (showMessages)
        ShowError(TR("Offset notation is only available for module instances in main schematic!"));
      return false;
    }
    const oModInst* user =
      SchematicDetail::FindModInstWhere(*this, [offset](const oModInst* other) { return other->GetOffset() == offset; });
    if (user) {
      if (showMessages)
        ShowError(TR("Offset %1 is already used by instance '%2' of module '%3'!")
                    .arg(offset)
                    .arg(user->GetName(), user->GetModule() ? user->GetModule()->GetName() : QString()));
      return false;
    }
  }
  // Each pair holds the name a part gives up and the one it takes. For R1, moving from 100 to 200
  // gives R101 and R201. Setting an offset of 100 for the first time leaves the first name empty,
  // and returning to 0 leaves the second empty.
  std::vector<std::pair<QString, QString>> pairs;
  if (module)
    for (cObjectListIterator it(const_cast<cObjectList&>(module->GetParts())); oAny* part = it.Current(); it.Next())
      pairs.emplace_back(oldOffset > 0 ? MakeHierarchicalName(part->GetName(), name, oldOffset) : QString(),
                         offset > 0 ? MakeHierarchicalName(part->GetName(), name, offset) : QString());
  QString conflict;
  const bool free = ReplacePartNames(pairs, &conflict, checkOnly);
  if (!free && showMessages)
    ShowError(TR("Offset leads to a part naming conflict. '%1' is already in use!").arg(conflict));
  return free;
}

// The container is the owner of the sheet on which the instance stands. Because checkOnly is
// false, a positive answer has already entered the new part names, so the offset should really be
// set afterwards.
bool oSchematic::CheckOffsetOfInstance(const oModInst* instance, int offset, bool showMessages) const
{
  const oAny* sheet = instance ? instance->Parent() : nullptr;
  const oSchematicBase* container = sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
  return CheckModInstOffset(instance, container, instance ? instance->GetModule() : nullptr, offset, showMessages,
                            false);
}

bool oSchematic::CheckOffsetForNewInstance(const oSchematicBase* container, const oModule* module, int offset,
                                           bool showMessages, bool checkOnly) const
{
  return CheckModInstOffset(nullptr, container, module, offset, showMessages, checkOnly);
}

// Exchanges a whole group of names, or none of them. All old names are released before the first
// new one is tried, and a clash or checkOnly restores the table to its former state.
bool oSchematic::ReplacePartNames(const std::vector<std::pair<QString, QString>>& pairs, QString* conflict,
                                  bool checkOnly) const
{
  // A blank part stands for the kind. The refill has to come now; later it would wipe out or
  // duplicate the work done below.
  oPart kind;
  EnsureNameTable(&kind);
  cNameTable& table = GetPartNameTable();
  // All old names go first: an instance moving from offset 100 to 200 over R1 and R101
  // takes R201 that it gave up itself.
  QStringList released;
  // Only names that are really in the table are released and noted, so that undoing the exchange
  // does not enter names that were never there.
  for (const auto& pair : pairs)
    if (!pair.first.isEmpty() && !table.MakeNextFreeName(pair.first, QString(), true).isNull()) {
      table.Remove(pair.first);
      released << pair.first;
    }
  QStringList recorded;
  bool clash = false;
  for (const auto& pair : pairs) {
    if (pair.second.isEmpty())
      continue;
    // In this mode the call enters the name, and a null answer means it was already taken.
    // Entering the names at once also catches two pairs that want the same new name.
    if (!table.MakeNextFreeName(pair.second, QString(), false).isNull()) {
      recorded << pair.second;
      continue;
    }
    if (conflict)
      *conflict = pair.second;
    clash = true;
    break;
  }
  // The new names must go before the old ones return, as a name can be in both lists. With R1 and
  // R101 moving from 100 to 200, R101 and R201 are released and R201 and R301 entered. In the
  // reverse order R201 would be put back and then removed again.
  if (clash || checkOnly) {
    for (const QString& name : recorded)
      table.Remove(name);
    for (const QString& name : released)
      SchematicDetail::Record(table, name);
  }
  return !clash;
}

// Finds or tests a name for an object in a module. A part must be free in the module and also,
// under its offset name, in the main schematic for each instance with a positive offset. With
// check nothing stays recorded and a null string means refusal; otherwise the offset names of the
// returned name remain entered.
QString oSchematic::CheckModulePartName(const oModule* module, const oAny* object, const QString& name,
                                        const QString& prefix, bool check, bool registerName,
                                        std::vector<cNameConflict>* conflicts) const
{
  module->PrepareNameTable(object);
  if (check && !module->IsNameAcceptable(object, name))
    return QString();
  // The qualified calls here and below run the base versions directly and not an override in
  // oModule.
  if (registerName)
    module->oSchematicBase::RegisterName(object);
  QString result = check || registerName ? name : module->oSchematicBase::GetNextFreeName(object, name, prefix);
  if (!object || !object->ToPart())
    return result;
  cNameTable& table = GetPartNameTable();
  // Each round tries one name against all offset instances. With R5 and the offsets 100 and 200,
  // R105 may be entered before R205 turns out to be taken; R105 is then removed again, and the
  // next round starts with a provisional name.
  for (;;) {
    QStringList recorded;
    bool clash = false;
    SchematicDetail::FindModInstWhere(*this, [&](oModInst* instance) {
      if (instance->GetModule() != module || instance->GetOffset() <= 0)
        return false;
      const QString offsetName = MakeHierarchicalName(result, instance->GetName(), instance->GetOffset());
      if (!table.MakeNextFreeName(offsetName, QString(), false).isNull()) {
        recorded << offsetName;
        return false;
      }
      // The walk ends at the first clash, so each round adds at most one entry to the list.
      if (conflicts)
        conflicts->push_back({instance, offsetName});
      clash = true;
      return true;
    });
    if (clash || check)
      for (const QString& offsetName : recorded)
        table.Remove(offsetName);
    if (check)
      return clash ? QString() : result;
    if (!clash)
      return result;
    // A provisional name stands in until the user picks one whose offset names are free.
    result = module->MakeProvisionalName(object->GetTypeName(), result);
  }
}

QString oSchematic::GetName() const
{
  return Parent() ? Parent()->GetName() : QString("");
}

// The lookup and the change to the parts are passed to SwitchCurrentVariant as callbacks. Only the
// schematic's own parts are switched here, not those inside modules.
bool oSchematic::SetCurrentVariant(const QString& name, bool recordUndo, bool applyToParts)
{
  const auto find = [this](const QString& text) { return FindVariantDef(text); };
  return SwitchCurrentVariant(this, find, name, recordUndo, [this, recordUndo, applyToParts](oVariantDef* definition) {
    if (applyToParts)
      for (cObjectListIterator it(const_cast<cObjectList&>(GetParts())); oAny* part = it.Current(); it.Next())
        part->ToPart()->SetVariant(definition, recordUndo, false);
  });
}

void oSchematic::BeforeChildInserted(oAny* child)
{
  if (const oPart* part = child->ToPart()) {
    // The board's copy of the package follows the part's library before the element
    // arrives; a board that refuses reports why and keeps its copy, and the part is
    // inserted all the same.
    const oDevice* device = part->GetDevice();
    const oPackage* package = device ? device->GetPackage() : nullptr;
    oDrawing* partner = package ? GetPartnerDrawing(nullptr) : nullptr;
    if (oBoard* board = partner ? partner->GetBoard() : nullptr) {
      // The counter and the conflict lists are required by the call but not evaluated, since the
      // part is inserted in any case.
      uint32_t counter = 0;
      QStringList packageConflicts, package3dConflicts;
      board->UpdateLibraryPackage(package->GetLibrary(), package, part->GetPackage3d(), counter, packageConflicts,
                                  package3dConflicts);
    }
    return;
  }
  if (!child->ToModule())
    return;
  // If another module is already there, the layers were seen to when it arrived. The comparison
  // with the child allows for a list that already contains it.
  for (cObjectListIterator it(m_modules); oAny* module = it.Current(); it.Next())
    if (module != child)
      return;
  oDrawing* drawing = GetOwnerDrawing();
  if (drawing && (!drawing->FindLayer(90) || !drawing->FindLayer(88)))
    drawing->AddSchematicLayers();
}

// Sent after the insertion, so that a receiver finds the new child in its list.
void oSchematic::AfterChildInserted(oAny* child)
{
  if (child->ToPart())
    SendProjectEvent(child, pePartInserted);
  else if (child->ToVariantDef())
    SendProjectEvent(child, peVariantDefInserted);
}

// A module takes all its instances along, wherever they are placed: on the main sheets and on the
// sheets of the other modules. Its own sheets are not searched because they leave with it. The
// instances are collected first, since removing them changes the lists being walked.
void oSchematic::BeforeChildRemoved(oAny* child)
{
  if (const oModule* module = child->ToModule()) {
    std::vector<oAny*> instances;
    const auto collect = [&instances, module](const oSchematicBase& container) {
      for (cObjectListIterator sheets(const_cast<cObjectList&>(container.GetSheets())); oAny* sheet = sheets.Current();
           sheets.Next())
        for (cObjectListIterator it(sheet->ToSheet()->GetModInsts()); oAny* instance = it.Current(); it.Next())
          if (instance->ToModInst()->GetModule() == module)
            instances.push_back(instance);
    };
    collect(*this);
    for (cObjectListIterator it(m_modules); oAny* other = it.Current(); it.Next())
      if (other != child)
        collect(*other->ToModule());
    for (oAny* instance : instances)
      instance->Parent()->RemoveChild(instance, true);
    return;
  }
  if (child->ToVariantDef()) {
    SendProjectEvent(child, peVariantDefRemoving);
    return;
  }
  oSchematicBase::BeforeChildRemoved(child);
}

// Deleting a part means removing its gates sheet by sheet, so that each sheet handles the loss of
// its own gate. Anything else follows the general rule in oAny.
int oSchematic::DeleteChild(oAny* child, int single, bool wholePart)
{
  oPart* part = child->ToPart();
  if (!part)
    return oAny::DeleteChild(child, single, wholePart);
  const oDrawing* drawing = GetOwnerDrawing();
  PartDeletionInProgress = true;
  for (oInstance* instance : SchematicDetail::PlacedInstances(*this, part)) {
    oAny* sheet = instance->Parent();
    // The area is redrawn before the gate goes, and only if its sheet is the current object of the
    // drawing.
    if (drawing && drawing->GetCurrentObject() == sheet)
      instance->RedrawBeforeChange(IdentityTransformation, nullptr);
    sheet->RemoveChild(instance, true);
  }
  // The last gate normally takes its part along; one that was never placed goes here.
  if (part->Parent() == this)
    RemoveChild(part, true);
  PartDeletionInProgress = false;
  return 1;
}

// For libraries, device sets and layers, containing means being used somewhere in the main
// schematic or in a module. The removal of unused device sets depends on this, so leaving out the
// modules would delete sets that module parts still need.
bool oSchematic::ContainsObject(const oAny* object, bool direct) const
{
  // Up to the first part that uses it: each part a group delete takes out asks this of
  // its device set, whose other parts mostly stand near the front.
  const auto anyPart = [this](auto test) {
    const auto inList = [&test](const oSchematicBase* owner) {
      for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetParts())); oAny* part = it.Current(); it.Next())
        if (test(part->ToPart()))
          return true;
      return false;
    };
    if (inList(this))
      return true;
    for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* module = it.Current(); it.Next())
      if (inList(module->ToModule()))
        return true;
    return false;
  };
  if (const oLibrary* library = object->ToLibrary())
    return anyPart([library](const oPart* part) {
      const oDeviceSet* set = part->GetDeviceSet();
      return set && set->Parent() == library;
    });
  if (const oDeviceSet* set = object->ToDeviceSet())
    return anyPart([set](const oPart* part) { return part->GetDevice() && part->GetDevice()->Parent() == set; });
  if (object->ToLayer()) {
    const auto sheetsUse = [object](const oSchematicBase& container) {
      for (cObjectListIterator it(const_cast<cObjectList&>(container.GetSheets())); oAny* sheet = it.Current(); it.Next())
        if (sheet->ContainsObject(object, false))
          return true;
      return false;
    };
    if (sheetsUse(*this))
      return true;
    for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* module = it.Current(); it.Next())
      if (sheetsUse(*module->ToModule()))
        return true;
    return false;
  }
  return oSchematicBase::ContainsObject(object, direct);
}

void oSchematic::Exchange(oAny* other)
{
  oSchematic* schematic = other ? other->ToSchematic() : nullptr;
  if (!schematic || schematic == this)
    return;
  ExchangeSchematicBase(*schematic);
  // The caches stay with their owners, but the paths in them point to module instances that have
  // just changed sides, so both have to be rebuilt.
  m_modInstPaths->MarkDirty();
  schematic->m_modInstPaths->MarkDirty();
  std::swap(m_teamModel, schematic->m_teamModel);
  std::swap(m_globalAttributes, schematic->m_globalAttributes);
  m_libraries.Swap(schematic->m_libraries);
  m_modules.Swap(schematic->m_modules);
  std::swap(m_xrefLabelFormat, schematic->m_xrefLabelFormat);
  std::swap(m_xrefPartFormat, schematic->m_xrefPartFormat);
  std::swap(m_approvedErrors, schematic->m_approvedErrors);
}

// An unchanged format is ignored so that it does not leave an empty step in the undo list.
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

// Global attributes, cross-reference formats and approved errors are not compared, so equal
// schematics may still differ in them.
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
  return Empty(true);
}

bool oSchematic::Empty(bool strict) const
{
  return oSchematicBase::Empty(strict) && m_globalAttributes.isEmpty() && m_libraries.IsEmpty() &&
         m_modules.IsEmpty();
}

QString oSchematic::GetGlobalAttribute(const QString& name) const
{
  const auto found = m_globalAttributes.constFind(name);
  return found == m_globalAttributes.constEnd() ? QString() : *found;
}

namespace SchematicDetail {
// The instance's attribute children of that name that show a value from elsewhere.
std::vector<oAny*> ValuelessAttributes(oInstance* instance, const QString& name)
{
  std::vector<oAny*> found;
  for (cObjectListIterator it(const_cast<cObjectList&>(instance->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oAttribute* attribute = child->ToAttribute())
      if (attribute->GetName() == name && attribute->GetOwnValue().isNull())
        found.push_back(attribute);
  return found;
}
} // namespace SchematicDetail

// Besides storing the value, a new attribute is shown on each placed gate that does not have one
// of that name. A known attribute needs no new displays.
void oSchematic::SetGlobalAttribute(const QString& name, const QString& value)
{
  // Has to be read before the insertion, after which the name would always be known.
  const bool known = m_globalAttributes.contains(name);
  ModifyObjectUndoable(this, [this, name, value] { m_globalAttributes.insert(name, value); });
  if (known)
    return;
  for (oInstance* instance : SchematicDetail::PlacedInstances(*this))
    if (!instance->FindAttribute(name, false))
      instance->SmashAttribute(name, value);
}

// The changes map each new name to its old one, with an empty old name for an attribute that was
// added. The table is replaced first, so that the displays adjusted afterwards already find the
// new values.
void oSchematic::ReplaceGlobalAttributes(const QHash<QString, QString>& table, const QHash<QString, QString>& changes)
{
  ModifyObjectUndoable(this, [this, table] { m_globalAttributes = table; });
  for (auto change = changes.constBegin(); change != changes.constEnd(); ++change) {
    const QString& newName = change.key();
    const QString& oldName = change.value();
    if (oldName == newName)
      continue;
    // A gate that already has an attribute of the new name is left as it is, or it would show two
    // of that name. When renaming, only displays without a value of their own follow, because the
    // others do not depend on the global attribute.
    for (oInstance* instance : SchematicDetail::PlacedInstances(*this)) {
      if (instance->FindAttribute(newName, false))
        continue;
      // An added attribute is shown with the new table's value, which the parts see
      // already: an empty own value would hide it.
      if (oldName.isEmpty()) {
        instance->SmashAttribute(newName, table.value(newName));
        continue;
      }
      for (oAny* attribute : SchematicDetail::ValuelessAttributes(instance, oldName))
        attribute->ChangeName(newName);
    }
  }
}

// Unknown names are skipped, and the answer tells whether at least one was deleted. Shown
// attributes that carry their own value stay on the gates.
bool oSchematic::DeleteGlobalAttributes(const QStringList& names)
{
  bool any = false;
  for (const QString& name : names) {
    if (!m_globalAttributes.contains(name))
      continue;
    any = true;
    ModifyObjectUndoable(this, [this, name] { m_globalAttributes.remove(name); });
    for (oInstance* instance : SchematicDetail::PlacedInstances(*this))
      for (oAny* attribute : SchematicDetail::ValuelessAttributes(instance, name))
        instance->RemoveChild(attribute, true);
  }
  return any;
}

QString oSchematic::GetTextVariable(const QString& name, int* mode, bool option) const
{
  const QString value = m_globalAttributes.value(name);
  // The test is for null, not for empty, so an attribute that is defined with an empty value still
  // hides a variable of the parent with the same name.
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

// Moves a sheet in front of the sheet that has the target number and rewrites both arguments for
// the caller. The result is the sheet's final position. On return, a source number of 0 together
// with a valid result means that a new sheet was made; if all three numbers are 0, nothing
// happened.
cSheetID oSchematic::MoveSheet(cSheetID& from, cSheetID& to)
{
  const auto nothing = [&from, &to] {
    from = to = cSheetID(0, QString(""));
    return cSheetID(0, QString(""));
  };
  if (from.module != to.module) {
    const cSheetID moved = MoveSheetToContainer(from, to);
    if (moved.number == 0)
      return nothing();
    return moved;
  }
  oSchematicBase* container = this;
  if (!from.module.isEmpty() && !(container = FindModule(from.module)))
    return nothing();
  container->NotifyChanged(nullptr);
  oAny* source = nullptr;
  oAny* destination = nullptr;
  oAny* beforeDestination = nullptr;
  int count = 0;
  // One pass finds the sheet to move, the sheet it goes in front of and the one just ahead of
  // that. If the target lies beyond the end there is no destination, and the last sheet remains as
  // the one ahead.
  for (cObjectListIterator it(const_cast<cObjectList&>(container->GetSheets())); oAny* sheet = it.Current();
       it.Next()) {
    ++count;
    if (count == from.number)
      source = sheet;
    if (count == to.number && to.number != from.number)
      destination = sheet;
    if (!destination)
      beforeDestination = sheet;
  }
  bool created = false;
  // A source number beyond the last sheet asks for a new one. With two sheets, a source of 9 and a
  // target of 9, it is appended as number 3 and the work is done. With a target of 1 it is
  // appended and then moved to the front by the code below.
  if (!source && count < from.number) {
    source = new oSheet(nullptr);
    container->Add(source);
    if (to.number >= count + 1) {
      from.number = 0;
      to.number = count + 1;
      return cSheetID(count + 1, to.module);
    }
    from.number = count + 1;
    created = true;
  }
  if (!destination && count < to.number)
    to.number = count + 1;
  // Going in front of the next sheet is where the sheet already stands, so that counts as no move,
  // just like equal numbers.
  if (!source || to.number == from.number || to.number == from.number + 1)
    return nothing();
  // The order event must precede Take, as it needs the sheet at its old position. The event that
  // shows the sheet is recorded on both sides of the move.
  if (cUndoHandler* undo = GetUndoHandler()) {
    undo->AddSheetChangeEvent(source, from.number < to.number ? beforeDestination : destination);
    undo->AddShowSheetEvent(source);
    undo->AddOrderEvent(source);
  }
  container->Take(source);
  container->Insert(source, destination);
  if (cUndoHandler* undo = GetUndoHandler())
    undo->AddShowSheetEvent(source);
  container->NotifyChanged(nullptr);
  // Taking the sheet out shifts those behind it forward by one. With four sheets, moving 1 in
  // front of 3 gives the order 2, 1, 3, 4, so the sheet ends up as number 2.
  if (from.number < to.number)
    --to.number;
  if (created)
    from.number = 0;
  return cSheetID(to.number, to.module);
}

// Moves a sheet between the main schematic and a module, or between modules, by building a copy
// and then removing the original. The parts must be copied first, since the gates of the new sheet
// are bound to them. A result with number 0 tells MoveSheet that the move was refused.
cSheetID oSchematic::MoveSheetToContainer(const cSheetID& from, const cSheetID& to)
{
  oSheet* source = GetSheetByID(from);
  oSheet* destination = GetSheetByID(to);
  oSchematicBase* target = destination && destination->Parent() ? destination->Parent()->ToSchematicBase() : nullptr;
  // A number beyond the last sheet finds no destination, so the container is looked up by name,
  // and the new sheet goes to its end.
  if (!destination)
    target = to.module.isEmpty() ? static_cast<oSchematicBase*>(this) : FindModule(to.module);
  if (!target)
    return to;
  // Nothing of the sheet may stay behind when the sheet goes: every plain object must
  // pass the copy test of a sheet.
  if (source) {
    cGroupBuffer probe;
    probe.netsAndBussesAsMembers = true;
    probe.toSheet = true;
    for (cObjectListIterator it(const_cast<cObjectList&>(source->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (!child->IsIncludedInCopy(probe)) {
        ShowError(TR("Sheet %1 can't be moved: its %2 would be left behind!")
                    .arg(source->GetSheetID().ToString(), child->GetTypeName()));
        return cSheetID(0, QString(""));
      }
  }

  auto* sheet = new oSheet(nullptr);
  if (source)
    sheet->SetDescription(source->GetDescription());
  target->Add(sheet, destination);
  // Without a source the empty sheet just added is the whole result.
  if (!source)
    return to;

  // The parts placed on the sheet come along, renamed where the target has the name.
  QHash<oPart*, oPart*> parts;
  // A part with several gates on the sheet is copied once, and the map leads each of its gates to
  // the same copy. Copies are added one at a time so that the next free name takes the earlier
  // ones into account.
  for (cObjectListIterator it(source->GetInstances()); oAny* object = it.Current(); it.Next()) {
    oPart* part = object->ToInstance()->GetPart();
    if (!part || parts.contains(part))
      continue;
    oPart* copy = part->CopyTo(IdentityTransformation)->ToPart();
    if (target->FindPart(copy->GetName()))
      copy->SetName(target->GetNextFreeName(copy, copy->GetName(), QString()));
    target->Add(copy);
    parts.insert(part, copy);
  }
  // The copy goes to a sheet: its plain objects pass as they would in a paste there.
  cGroupBuffer buffer;
  buffer.netsAndBussesAsMembers = true;
  buffer.toSheet = true;
  buffer.partMap = &parts;
  sheet->CopyContentFrom(buffer, source, IdentityTransformation);

  if (cUndoHandler* undo = GetUndoHandler()) {
    undo->AddShowSheetEvent(source);
    undo->AddSheetChangeEvent(nullptr, destination);
    undo->AddSheetChangeEvent(source, nullptr);
  }
  oAny* sourceOwner = source->Parent();
  const oSchematicBase* sourceContainer = sourceOwner ? sourceOwner->ToSchematicBase() : nullptr;
  // A container keeps at least one sheet. The replacement is added before the last one goes, so
  // that it is at no time without any.
  if (sourceContainer && sourceContainer->GetSheetCount() == 1)
    sourceOwner->Add(new oSheet(nullptr));
  // The removal also clears the original's gates and any part left without one. Parts that still
  // have gates on other sheets of the old container stay there.
  if (sourceOwner)
    sourceOwner->RemoveChild(source, true);
  return to;
}

// Numbers the main sheets first and then those of the modules in list order. With three main
// sheets, a module of two and another of one, the last module's sheet is number 6. Zero means the
// sheet is in none of them.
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

// The order is the one GetGlobalSheetNumber counts in, so the sheet with global number n is at
// position n minus 1.
std::vector<oSheet*> oSchematic::GetAllSheets() const
{
  std::vector<oSheet*> sheets;
  const auto add = [&sheets](const oSchematicBase* owner) {
    for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetSheets())); oAny* sheet = it.Current(); it.Next())
      sheets.push_back(sheet->ToSheet());
  };
  add(this);
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* module = it.Current(); it.Next())
    add(module->ToModule());
  return sheets;
}

// The number is limited to one past the container's last sheet, the place where an appended sheet
// would go. With three main sheets followed by a module of two, sheet 9 of that module gives 3
// plus 3, which is 6. An unknown module gives 0.
int oSchematic::GetSheetIndex(int number, const QString& module) const
{
  if (module.isEmpty())
    return std::min(number, GetSheetCount() + 1);
  int before = GetSheetCount();
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* object = it.Current(); it.Next()) {
    const oModule* entry = object->ToModule();
    if (entry->GetName() == module)
      return before + std::min(number, entry->GetSheetCount() + 1);
    before += entry->GetSheetCount();
  }
  return 0;
}

// The wanted name is turned to upper case and loses a .mod extension, so amp.mod finds the module
// AMP. The stored names are compared exactly as they are.
oModule* oSchematic::FindModule(const QString& name) const
{
  QString wanted = ToUpperAscii(name);
  const QString extension = ::GetFileExtension(wanted);
  if (extension.compare(QLatin1String(".mod"), Qt::CaseInsensitive) == 0)
    wanted.truncate(wanted.indexOf(extension));
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* module = it.Current(); it.Next())
    if (module->GetName() == wanted)
      return module->ToModule();
  return nullptr;
}

oModule* FindModuleForward(const oSchematic* schematic, const QString& name)
{
  return schematic ? schematic->FindModule(name) : nullptr;
}

std::vector<oPart*> oSchematic::GetAllParts() const
{
  std::vector<oPart*> parts;
  const auto add = [&parts](const oSchematicBase* owner) {
    for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetParts())); oAny* part = it.Current(); it.Next())
      parts.push_back(part->ToPart());
  };
  add(this);
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* module = it.Current(); it.Next())
    add(module->ToModule());
  return parts;
}

// Walks the nets on the sheets of the modules, down through their segments; the main schematic's
// own sheets are not visited.
std::vector<oPinRef*> oSchematic::GetAllPinRefs() const
{
  std::vector<oPinRef*> references;
  for (cObjectListIterator modules(const_cast<cObjectList&>(m_modules)); oAny* module = modules.Current();
       modules.Next())
    for (cObjectListIterator sheets(const_cast<cObjectList&>(module->ToModule()->GetSheets()));
         oAny* sheet = sheets.Current(); sheets.Next())
      for (cObjectListIterator nets(sheet->ToSheet()->GetNets()); oAny* net = nets.Current(); nets.Next())
        for (cObjectList* list : net->GetChildLists())
          for (cObjectListIterator segments(*list); oAny* segment = segments.Current(); segments.Next())
            for (cObjectList* children : segment->GetChildLists())
              for (cObjectListIterator it(*children); oAny* child = it.Current(); it.Next())
                if (oPinRef* reference = child->ToPinRef())
                  references.push_back(reference);
  return references;
}

bool oSchematic::IsNetClassUsed(int netClass) const
{
  if (UsesNetClass(netClass))
    return true;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* module = it.Current(); it.Next())
    if (module->ToModule()->UsesNetClass(netClass))
      return true;
  return false;
}

// Orders modules so that each comes after those placed on its sheets, by repeated passes over the
// ones still waiting. If A is listed before B but contains an instance of B, the first pass takes
// only B and the second takes A. Modules of equal standing keep their list order.
std::vector<oModule*> oSchematic::SortModulesByDependency() const
{
  std::vector<oModule*> pending;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* module = it.Current(); it.Next())
    pending.push_back(module->ToModule());
  std::vector<oModule*> sorted;
  QSet<const oModule*> placed;
  const auto ready = [&placed](const oModule* module) {
    for (cObjectListIterator sheets(const_cast<cObjectList&>(module->GetSheets())); oAny* sheet = sheets.Current();
         sheets.Next())
      for (cObjectListIterator it(sheet->ToSheet()->GetModInsts()); oAny* entry = it.Current(); it.Next()) {
        const oModule* used = entry->ToModInst()->GetModule();
        if (used && !placed.contains(used))
          return false;
      }
    return true;
  };
  bool progress = true;
  // A pass that places nothing ends the loop; without that test a cycle would keep it running for
  // ever.
  while (progress && !pending.empty()) {
    progress = false;
    for (auto it = pending.begin(); it != pending.end();) {
      if (ready(*it)) {
        placed.insert(*it);
        sorted.push_back(*it);
        it = pending.erase(it);
        progress = true;
      } else {
        ++it;
      }
    }
  }
  // Only a crafted file holds such a cycle; writing the modules still keeps them.
  sorted.insert(sorted.end(), pending.begin(), pending.end());
  return sorted;
}

// ---- Module hierarchy ----

namespace SchematicDetail {

// Appends the chain as a path for every module reached, then walks the instances on
// the container's sheets. A module already on the chain is not entered again: only a
// crafted file places modules in a cycle.
void CollectModInstPaths(std::vector<cModInstPath>& paths, const oSchematicBase* container, cModInstPath& chain)
{
  // The main schematic is the start and gets no path of its own. Stored paths therefore hold at
  // least one instance, and users may call front on them without a test.
  if (!container->ToSchematic())
    paths.push_back(chain);
  for (cObjectListIterator sheets(const_cast<cObjectList&>(container->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetModInsts()); oAny* entry = it.Current(); it.Next()) {
      oModInst* instance = entry->ToModInst();
      const oModule* module = instance->GetModule();
      const bool onChain = std::any_of(chain.begin(), chain.end(),
                                       [module](const oModInst* outer) { return outer->GetModule() == module; });
      // Instances without a module are left out, which is why the users of a path can follow
      // GetModule from its front without checking.
      if (!module || onChain)
        continue;
      // Each deeper instance is put at the front, so a path runs from the innermost instance
      // outwards. For M2 inside the module of M1 it is M2, M1.
      chain.insert(chain.begin(), instance);
      CollectModInstPaths(paths, module, chain);
      chain.erase(chain.begin());
    }
}

bool PathContains(const cModInstPath& path, const oModInst* instance)
{
  return std::find(path.begin(), path.end(), instance) != path.end();
}

} // namespace SchematicDetail

// Rebuilds the paths only if there are none or a change was reported since. The cursor goes back
// to before the first path on each call, even if the stored paths are still good.
void cModInstPaths::Begin(const oSchematic* owner)
{
  if (m_paths.empty() || m_dirty)
    Rebuild(owner);
  m_dirty = false;
  m_cursor = -1;
}

void cModInstPaths::Rebuild(const oSchematic* owner)
{
  Clear();
  cModInstPath chain;
  if (owner)
    SchematicDetail::CollectModInstPaths(m_paths, owner, chain);
}

void cModInstPaths::Clear()
{
  m_paths.clear();
  m_cursor = -1;
}

// Paths are stored from the inside out, so they are read backwards to put the outermost instance
// first: M2, M1 becomes M1:M2.
QString GetModInstPathText(const cModInstPath& path)
{
  QStringList names;
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    names << (*it)->GetName();
  return names.join(QLatin1Char(':'));
}

// Follows the path in its stored order, wrapping the name in one instance after the other. Without
// offsets, R1 on the path M2, M1 becomes M2:R1 and then M1:M2:R1.
QString GetHierarchicalNameThroughPath(const cModInstPath& path, const QString& name)
{
  QString result = name;
  for (const oModInst* instance : path)
    result = MakeHierarchicalName(result, instance->GetName(), instance->GetOffset());
  return result;
}

// The result is the cache itself, not a copy. A later call after a change rebuilds it, so paths
// should not be held on to across changes.
cModInstPaths& oSchematic::GetModInstPaths() const
{
  m_modInstPaths->Begin(this);
  return *m_modInstPaths;
}

void oSchematicBase::GetAllSelectableObjects(std::vector<oAny*>& objects) const
{
  cSelectableCollector collector(
    this, objects,
    [](const oAny* object) { return object->ToInstance() || object->ToModInst() || object->ToBaseGroup(); }, true);
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* sheet = it.Current(); it.Next())
    sheet->Accept(collector, IdentityTransformation);
}

// Leaves out groups themselves and objects that already belong to one.
void oSchematicBase::GetGroupableObjects(cObjectSet& objects) const
{
  std::vector<oAny*> all;
  GetAllSelectableObjects(all);
  for (oAny* object : all)
    if (object->IsGroupableType() && !object->ToBaseGroup() && !object->HasGroupRefs())
      objects.insert(object);
}

void oSchematicBase::GetEmptyGroupsForSheet(std::vector<oAny*>& groups) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_groups)); oAny* entry = it.Current(); it.Next())
    if (const oSchematicGroup* group = entry->ToSchematicGroup())
      if (group->IsSelectable() && group->GetMemberCount(false) == 0)
        groups.push_back(entry);
}

// Leads from a pad on the board back to the pin in the schematic: element name to part, pad name
// to gate and pin name, gate to its placed instance, and symbol to pin. A missing step gives null,
// for instance when the gate has not been placed.
oPin* oSchematicBase::FindPinOfContact(const oAny* element, const oAny* contact, oInstance** instance) const
{
  const oPart* part = element && contact ? FindPart(element->GetName(), true) : nullptr;
  const oDevice* device = part ? part->GetDevice() : nullptr;
  if (!device)
    return nullptr;
  QString gateName;
  const QString pinName = device->FindPinOfPadName(contact->GetName(), &gateName);
  if (pinName.isEmpty())
    return nullptr;
  const oDeviceSet* set = part->GetDeviceSet();
  const oGate* gate = set ? set->FindGate(gateName) : nullptr;
  // The part may have been found inside a module, so its gate is looked for in the part's own
  // container rather than in this one.
  const oSchematicBase* owner = part->Parent() ? part->Parent()->ToSchematicBase() : nullptr;
  oInstance* placed = gate && owner ? owner->FindInstance(part, gate) : nullptr;
  oPin* pin = placed && gate->GetSymbol() ? gate->GetSymbol()->FindPin(pinName) : nullptr;
  // The instance is reported only together with a pin; otherwise the caller's variable keeps its
  // value.
  if (pin && instance)
    *instance = placed;
  return pin;
}

// Tells how far a segment's name reaches. 1 stands for a single segment and 2 for several on its
// sheet; 4 is added if the name is on more than one sheet. A net with three segments here that
// also appears on another sheet gives 6. A segment outside any net or bus gives 0.
int oSchematicBase::GetSegmentNameSpread(const oSegment* segment) const
{
  const oAny* owner = segment ? segment->Parent() : nullptr;
  if (!owner || (!owner->ToNet() && !owner->ToBus()))
    return 0;
  int spread = owner->ToBounded()->GetChildren().Count() > 1 ? 2 : 1;
  int sheets = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* entry = it.Current(); it.Next()) {
    const oSheet* sheet = entry->ToSheet();
    if (owner->ToNet() ? sheet->FindNet(owner->GetName()) != nullptr
                       : sheet->FindBusByName(owner->GetName(), nullptr) != nullptr)
      ++sheets;
  }
  return sheets > 1 ? spread + 4 : spread;
}

bool oSchematicBase::IsBusMemberName(const QString& netName) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_sheets)); oAny* sheet = it.Current(); it.Next())
    if (sheet->ToSheet()->IsNameInBus(netName))
      return true;
  return false;
}

// Several libraries can share a name and differ in their URN, hence a list.
QList<cLibraryRef> oSchematic::GetLibraryRefsByName(const QString& name) const
{
  QList<cLibraryRef> references;
  for (cObjectListIterator it(const_cast<cObjectList&>(m_libraries)); oAny* entry = it.Current(); it.Next())
    if (const oLibrary* library = entry->ToLibrary()) {
      const cLibraryRef reference = GetNamePair(library);
      if (reference.GetName() == name)
        references << reference;
    }
  return references;
}

// A library with a URN takes the first suffixed name without a search. A local one goes on until
// no other local library has the name. False means the reference matched nothing.
bool oSchematic::RenameLibraryToFreeName(const cLibraryRef& reference)
{
  oLibrary* library = FindLibrary(reference);
  if (!library)
    return false;
  const cLibraryRef own = GetNamePair(library);
  QString name = MakeUniqueNameSuffix(own.GetName());
  // A cloud library is known by its URN; only local names must differ.
  while (own.GetUrn().isEmpty() && FindLibrary(cLibraryRef(name, QString())))
    name = MakeUniqueNameSuffix(name);
  library->ChangeName(name);
  return true;
}

// Updates the embedded copy of a library, either for one device set or for all of them. If the
// schematic has no copy, or an empty one, there is nothing to do, and that counts as success.
bool oSchematic::UpdateLibraryAsset(const oLibrary* library, const oDeviceSet* deviceSet, int& flags, bool whole,
                                    QStringList* missing)
{
  flags = 0;
  oLibrary* embedded = library ? FindLibrary(GetNamePair(library)) : nullptr;
  if (!embedded || embedded->Empty())
    return true;
  tLibraryUpdateContext update(this, embedded, library, deviceSet != nullptr);
  if (!update.IsValid())
    return false;
  // Every pair is prepared before anything changes: a refused one leaves the drawing
  // as it was.
  std::vector<std::pair<oDeviceSet*, const oDeviceSet*>> pairs;
  if (deviceSet) {
    if (oDeviceSet* old = embedded->FindDeviceSet(deviceSet->GetName()))
      pairs.emplace_back(old, deviceSet);
  } else {
    if (whole)
      update.PrepareWholeLibrary();
    // Starts from the embedded sets, so new sets of the incoming library are not paired here. Sets
    // the incoming library no longer has are only reported in the missing list.
    for (oDeviceSet* old : embedded->GetDeviceSets()) {
      if (const oDeviceSet* incoming = library->FindDeviceSet(old->GetName()))
        pairs.emplace_back(old, incoming);
      else if (missing)
        *missing << old->GetName();
    }
  }
  for (const auto& [old, incoming] : pairs)
    if (!update.Prepare(old, incoming, &flags))
      return false;
  return update.Execute(flags);
}

oModInst* oSchematicBase::FindModInst(const QString& name) const
{
  return SchematicDetail::FindModInstWhere(*this, [&name](const oModInst* instance) {
    return instance->GetName() == name;
  });
}

oModInst* oSchematicBase::FindModInstOf(const oModule* module, bool localOnly) const
{
  const oSchematic* top = GetTopSchematic();
  if (!localOnly && top && top != this)
    return top->FindModInstOf(module, true);
  return SchematicDetail::FindModInstWhere(*this, [module](const oModInst* instance) {
    return instance->GetModule() == module;
  });
}

// Extends the base search, which is limited to one container, to the sheets of the modules unless
// localOnly is set.
oModInst* oSchematic::FindModInstOf(const oModule* module, bool localOnly) const
{
  if (oModInst* found = oSchematicBase::FindModInstOf(module, true))
    return found;
  if (!localOnly)
    for (cObjectListIterator it(const_cast<cObjectList&>(m_modules)); oAny* entry = it.Current(); it.Next())
      if (oModInst* found = entry->ToModule()->FindModInstOf(module, true))
        return found;
  return nullptr;
}

std::vector<oModInst*> oSchematic::GetModuleInstances(const oModule* module) const
{
  std::vector<oModInst*> instances;
  for (oSheet* sheet : GetAllSheets()) {
    // The module's own sheets are skipped, since an instance of itself there would be a cycle.
    if (sheet->Parent() == module)
      continue;
    for (cObjectListIterator it(sheet->GetModInsts()); oAny* entry = it.Current(); it.Next())
      if (entry->ToModInst()->GetModule() == module)
        instances.push_back(entry->ToModInst());
  }
  return instances;
}

// Lists the parts inside modules under their full names, one entry for each path that reaches
// them; parts of the main schematic are not included. The module filter looks at the innermost
// module, the instance filter at the whole path. The result is the number of all paths, whatever
// the filters left out.
int oSchematicBase::CollectHierarchicalParts(cHierarchicalPartMap& map, const oModule* moduleFilter,
                                             const oModInst* instanceFilter, const oPart* partFilter) const
{
  const oSchematic* top = GetTopSchematic();
  if (!top)
    return 0;
  const std::vector<cModInstPath> paths = top->GetModInstPaths().GetPaths();
  for (const cModInstPath& path : paths) {
    const oModInst* inner = path.front();
    const oModule* module = inner->GetModule();
    if ((moduleFilter && module != moduleFilter) || (instanceFilter && !SchematicDetail::PathContains(path, instanceFilter)))
      continue;
    for (cObjectListIterator it(const_cast<cObjectList&>(module->GetParts())); oAny* entry = it.Current(); it.Next()) {
      oPart* part = entry->ToPart();
      if (partFilter && part != partFilter)
        continue;
      const QString name = GetHierarchicalNameThroughPath(path, part->GetName());
      // The variant comes from the innermost instance, so the same module part can show different
      // variants through different instances.
      oVariant* variant = inner->GetVariantDef() ? part->FindVariantOfDef(inner->GetVariantDef()) : nullptr;
      // Before the equal names already there: a lookup finds the entry made last.
      map.emplace_hint(map.lower_bound(name), name, cHierarchicalPart{part, variant});
    }
  }
  return int(paths.size());
}

// Predicts the full part names if the instance were renamed, so it has to run before the rename.
// The map leads from new to old: with M1 becoming AMP, AMP:R1 maps to M1:R1. Only the step that is
// the instance itself uses the new name and offset.
void oSchematicBase::CollectPartRenamesForModInst(cRenameMap& map, const oModInst* instance, const QString& newName,
                                                  int newOffset) const
{
  const oSchematic* top = GetTopSchematic();
  if (!top || !instance)
    return;
  for (const cModInstPath& path : top->GetModInstPaths().GetPaths()) {
    if (!SchematicDetail::PathContains(path, instance))
      continue;
    const oModule* module = path.front()->GetModule();
    for (cObjectListIterator it(const_cast<cObjectList&>(module->GetParts())); oAny* part = it.Current(); it.Next()) {
      QString renamed = part->GetName();
      for (const oModInst* step : path)
        renamed = step == instance ? MakeHierarchicalName(renamed, newName, newOffset)
                                   : MakeHierarchicalName(renamed, step->GetName(), step->GetOffset());
      map[renamed] = GetHierarchicalNameThroughPath(path, part->GetName());
    }
  }
}

// Does the same for a single module part, again from new to old and before the rename. A part of
// the main schematic adds nothing, as no path leads to it.
void oSchematicBase::CollectPartRenamesForPart(cRenameMap& map, const oPart* part, const QString& newName) const
{
  const oModule* module = part && part->Parent() ? part->Parent()->ToModule() : nullptr;
  const oSchematic* top = module ? module->GetTopSchematic() : nullptr;
  if (!top)
    return;
  for (const cModInstPath& path : top->GetModInstPaths().GetPaths())
    if (path.front()->GetModule() == module)
      map[GetHierarchicalNameThroughPath(path, newName)] = GetHierarchicalNameThroughPath(path, part->GetName());
}

// An own part wins over one inside a module. The hierarchical search builds the complete map on
// each call, which is worth knowing before using it in a loop. The variant is written only when
// the part was found that way.
oPart* oSchematic::FindPart(const QString& name, bool hierarchical, oVariant** variant) const
{
  if (oPart* part = oSchematicBase::FindPart(name))
    return part;
  if (!hierarchical)
    return nullptr;
  cHierarchicalPartMap map;
  CollectHierarchicalParts(map, nullptr, nullptr, nullptr);
  const auto found = map.find(name);
  if (found == map.end())
    return nullptr;
  if (variant)
    *variant = found->second.variant;
  return found->second.part;
}

oPart* oSchematicBase::FindPartByHierarchicalName(const QString& name) const
{
  cHierarchicalPartMap map;
  CollectHierarchicalParts(map, nullptr, nullptr, nullptr);
  const auto found = map.find(name);
  return found == map.end() ? nullptr : found->second.part;
}

// A name that an own part has is not hierarchical, even if a module part would appear under it
// because of an offset.
bool oSchematicBase::IsHierarchicalPartName(const QString& name) const
{
  return !oSchematicBase::FindPart(name) && FindPartByHierarchicalName(name);
}

// With offset notation the name holds no path, so the instance is found by its offset: R101
// against R1 gives 100. Otherwise everything before the last colon is the path, so M1:M2:R1 gives
// M1:M2. A name without a colon comes back whole.
QString oSchematic::GetModInstPathName(const QString& hierarchicalName, const QString& ownName,
                                       const oModule* module) const
{
  const int offset = GetOffsetBetweenNames(hierarchicalName, ownName);
  if (offset > 0)
    if (const oModInst* instance = SchematicDetail::FindModInstWhere(*this, [&](const oModInst* candidate) {
          return candidate->GetModule() == module && candidate->GetOffset() == offset;
        }))
      return instance->GetName();
  const int colon = hierarchicalName.lastIndexOf(QLatin1Char(':'));
  return colon < 0 ? hierarchicalName : hierarchicalName.left(colon);
}

// Splits at the last colon, so M1:M2:GND asks for the net GND in the module reached by M1:M2. A
// name with no colon, or with nothing ahead of it, has no path and is refused.
bool oSchematic::HasHierarchicalName(const QString& name) const
{
  const int colon = name.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0)
    return false;
  const QString path = name.left(colon);
  const QString net = name.mid(colon + 1);
  for (const cModInstPath& candidate : GetModInstPaths().GetPaths())
    if (GetModInstPathText(candidate) == path)
      return candidate.front()->GetModule()->FindNet(net) != nullptr;
  return false;
}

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
  if (!m_modules.IsEmpty()) {
    // A reader binds module instances to modules read before them.
    writer << "<modules>\n";
    for (const oModule* module : SortModulesByDependency())
      module->WriteXml(writer);
    writer << "</modules>\n";
  }
  if (!GetGroups().IsEmpty() && !writer.Omits(xoPersistentGroups)) {
    WriteXmlObjectList(writer, "groups", GetGroups());
    writer.SetUsed(xuPersistentGroups);
  }
  WriteXmlObjectList(writer, "parts", GetParts());
  WriteXmlObjectList(writer, "sheets", GetSheets());
  // If the error handler currently works on this schematic, its list is the newer one and replaces
  // the stored list. Otherwise the approvals from the last reading are written back unchanged.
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

// The table is built on first use and returned by non-const reference, so readers for further tags
// can be registered on it.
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
      // Net classes belong to the drawing's design rules, not to the schematic. Without rules the
      // element must still be skipped, so that the reader stands at the next one.
      if (cDesignRules* rules = drawing ? drawing->GetDesignRules() : nullptr)
        rules->ReadXmlNetClass(reader);
      else
        reader.SkipXmlElement();
    });
    return table;
  }();
  return readers;
}

// Writes tabs as commas and puts a backslash before real commas and backslashes, so the two kinds
// of comma can be told apart. The text a, tab, b, comma, c becomes a,b\,c and
// DecodeApprovedErrorHash restores it exactly.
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
  // The new text is added to those already read, since this runs once for each approved element.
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
    // QString::arg fills the lowest-numbered marker present, so the part's name lands in the only
    // one, although that is number 2.
    reader.AddXmlWarning(TR("ignoring unused part '%2'").arg(part->GetName()), true, entry.first);
    // Actions waiting for the end of loading may still refer to the part, so they are dropped
    // before it is deleted. This comes ahead of Take because the drawing is found through the
    // part's owners.
    if (oDrawing* drawing = part->GetOwnerDrawing())
      drawing->DropPostLoadActions(part);
    if (oAny* owner = part->Parent())
      owner->Take(part);
    reader.RemoveUnplacedPart(part);
    delete part;
  }
}

// Busses come before the nets in a sheet, so their member references are made again
// once the whole file is read; a later net rename then rewrites their bus names.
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

// The file names the variant current but keeps each part's own values: the parts show
// the variant's, as the board of the pair holds them, or the pair would not match.
void ApplyReadVariant(oDrawing* drawing)
{
  oSchematic* schematic = drawing->GetSchematic();
  const QString name = drawing->GetSettings().currentVariant;
  // Applied without undo, as it belongs to loading, and with the change carried through to the
  // parts.
  if (schematic && !name.isEmpty())
    schematic->SetCurrentVariant(name, false, true);
}

// The constant exists for its initializer, which registers the reader and the step after loading
// when the program's static objects are set up. Busses are bound again before the variant is
// applied.
const bool kSchematicReaderRegistered = [] {
  RegisterSchematicPostLoadUpdate([](oDrawing* drawing) {
    RebindBusMembers(drawing);
    ApplyReadVariant(drawing);
  });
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
  // The new schematic knows its drawing from the start, so the readers can reach layers and rules,
  // but the drawing receives it only at the end.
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
    // Known list elements are read item by item through the registered readers; other tags are
    // skipped as unexpected.
    const auto* list = std::find_if(std::begin(kSchematicLists), std::end(kSchematicLists),
                                    [&](const auto& entry) { return tag == QLatin1String(entry.list); });
    if (list == std::end(kSchematicLists))
      reader.SkipUnexpectedXmlElement(true);
    else
      ReadXmlListElement(reader, QLatin1String(list->item), [&] { readers.Read(reader, schematic); });
  }
  // After an error the sheets may not have been read, and parts would look unplaced only for that
  // reason, so they are not dropped then.
  if (!reader.hasError())
    DropUnplacedParts(reader);
  drawing->SetSchematic(schematic);
}

oLibrary* oSchematicBase::FindLibrary(const cLibraryRef& reference) const
{
  // Libraries belong to the schematic alone. A module climbs to its owner and so finds the same
  // ones; outside a schematic there are none to find.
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

// ---- Module hierarchy ----

namespace SchematicHierarchy {

// The segment's wire ends and junctions at A go to B under undo. A pin or the port of
// another module instance at A does not move with them: a new net wire from A to B keeps
// it connected.
void FollowPortPoint(oSegment* segment, const oModInst* instance, tPoint from, tPoint to)
{
  bool wireNeeded = false;
  std::vector<oAny*> children;
  for (cObjectListIterator it(const_cast<cObjectList&>(segment->GetChildren())); oAny* child = it.Current(); it.Next())
    children.push_back(child);
  for (oAny* child : children) {
    int32_t x = 0, y = 0;
    if (oWire* wire = child->ToWire()) {
      // The flag remembers which end lay on the old point. Only that end moves, so the wire stays
      // attached at its other end.
      const bool first = wire->GetEndPoint(false) == from;
      if (first || wire->GetEndPoint(true) == from)
        ModifyObjectUndoable(wire, [wire, first, to] { wire->MoveEnd(!first, to, true); });
    } else if (oJunction* junction = child->ToJunction()) {
      if (tPoint(junction->x, junction->y) == from)
        ModifyObjectUndoable(junction, [junction, to] {
          junction->x = to.x;
          junction->y = to.y;
        });
    } else if (const oPortRef* reference = child->ToPortRef()) {
      // The reference of this very instance travels with its port and needs no wire. Another
      // instance's port at the same point stays behind and does.
      if (reference->GetModInst() != instance) {
        reference->GetCenter(x, y);
        wireNeeded |= tPoint(x, y) == from;
      }
    } else if (const oPinRef* reference = child->ToPinRef()) {
      reference->GetCenter(x, y);
      wireNeeded |= tPoint(x, y) == from;
    }
  }
  // A bus segment is joined by a bus wire: a net wire inside a bus would show as a net.
  const bool bus = segment->GetBus() != nullptr;
  const int layer = bus ? 92 : 91;
  if (wireNeeded) {
    auto* wire = new oWire(segment);
    wire->Set(from.x, from.y, to.x, to.y, bus ? OptionVariables.busWireWidth : OptionVariables.netWireWidth, layer, 0);
    segment->Add(wire);
  }
  segment->Optimize(cLayerSet(layer));
}

} // namespace SchematicHierarchy

// Starts at the top schematic whichever container was asked, because instances of the module can
// stand on any sheet.
void oSchematicBase::MovePortConnections(int32_t dx, int32_t dy, oModule* module, oPort* port)
{
  if (oSchematic* schematic = const_cast<oSchematic*>(GetTopSchematic()))
    schematic->FollowPortMove(dx, dy, module, port);
}

// Lets net and bus segments follow a port that moves, or all ports when the module's frame grows
// and no port is given. It has to run before the ports themselves move: their present centres are
// taken as the old points. The distances are in the module's own coordinates.
void oSchematicBase::FollowPortMove(int32_t dx, int32_t dy, oModule* module, oPort* port)
{
  if (!module)
    return;
  for (cObjectListIterator sheets(m_sheets); oAny* object = sheets.Current(); sheets.Next()) {
    oSheet* sheet = object->ToSheet();
    std::vector<oModInst*> instances;
    for (cObjectListIterator it(sheet->GetModInsts()); oAny* entry = it.Current(); it.Next())
      if (entry->ToModInst()->GetModule() == module)
        instances.push_back(entry->ToModInst());
    for (oModInst* instance : instances) {
      cTransformation placement;
      instance->GetTransformation(placement);
      // A shift has a direction but no position, so only the rotation of the placement applies to
      // it. On an instance turned by a quarter, a move along x inside the module becomes one along
      // y on the sheet.
      const cTransformation turn(placement.rotation, 0, 0);
      for (cObjectListIterator it(const_cast<cObjectList&>(module->GetPorts())); oAny* entry = it.Current(); it.Next()) {
        oPort* candidate = entry->ToPort();
        if (port && candidate != port)
          continue;
        oSegment* segment = sheet->FindSegmentOfPortRef(instance, candidate);
        if (!segment)
          continue;
        int32_t x = 0, y = 0;
        candidate->GetCenter(x, y);
        const tPoint from = placement.TransformPoint(tPoint(x, y));
        // A frame that grows moves each side outwards by its own share.
        tPoint offset(dx, dy);
        if (!port) {
          // With dx 5 and dy 3, a port on a side whose vector is (-1, 0) moves by (-5, 0); the
          // growth in the other direction does not affect it.
          const tPoint side = oPort::SideVector(candidate->GetSide());
          offset = tPoint(side.x * dx, side.y * dy);
        }
        offset = turn.TransformPoint(offset);
        if (offset == tPoint(0, 0))
          continue;
        SchematicHierarchy::FollowPortPoint(segment, instance, from, tPoint(from.x + offset.x, from.y + offset.y));
      }
    }
  }
  // Only the schematic goes on into modules. A module's call ends with its own sheets, so each
  // module is handled once.
  if (const oSchematic* schematic = ToSchematic())
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* entry = it.Current();
         it.Next())
      entry->ToModule()->FollowPortMove(dx, dy, module, port);
}

// Runs after the part was renamed: the old name is passed in and the new one read from the part.
// The map leads from old to new, the reverse of the CollectPartRenames methods. A module used by
// two instances gives two entries, one for each path; parts of the main schematic give none.
std::map<QString, QString> oSchematicBase::BuildRenameMap(const oPart* part, const QString& oldName) const
{
  std::map<QString, QString> renames;
  const oModule* module = part && part->Parent() ? part->Parent()->ToModule() : nullptr;
  const oSchematic* schematic = GetTopSchematic();
  if (!module || !schematic)
    return renames;
  for (const cModInstPath& path : schematic->GetModInstPaths().GetPaths()) {
    if (path.empty() || path.front()->GetModule() != module)
      continue;
    const QString oldPath = GetHierarchicalNameThroughPath(path, oldName);
    const QString newPath = GetHierarchicalNameThroughPath(path, part->GetName());
    if (oldPath != newPath)
      renames[oldPath] = newPath;
  }
  return renames;
}
