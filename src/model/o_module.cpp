/*
 * Implements a module, a block of circuitry with its own ports, parts and sheets that module
 * instances place on other sheets. Edits to its size, prefix or ports go through undoable changes
 * and then reach the instances, while dependency checks refuse moves and pastes that would make a
 * module contain itself. Names inside a module are carried outwards along a path of instances, one
 * step per level, taking the outer net's name where a port is connected and a prefixed name where
 * it is not. CreateInstanceCopy uses the same resolution to build a stand-alone copy for one path.
 * The XML writer and reader at the centre of the code must agree on tags and list names.
 */
#include "model/o_module.h"

#include "UI/Inspector/PropertySet.h"
#include "checks/o_projec.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/namecheck.h"
#include "model/o_modinst.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_variant.h"
#include "model/parsexml.h"
#include "model/properties.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace ModuleDetail {

// Null for a module without a parent, so callers have to test the result before using it.
const oSchematicBase* OwnerBase(const oModule* module)
{
  return module->Parent() ? module->Parent()->ToSchematicBase() : nullptr;
}

// Every module instance on the sheets of the schematic or module, in sheet order.
std::vector<oModInst*> InstancesOn(const oSchematicBase* owner)
{
  // The iterator takes a non-const list, hence the cast; the loops only read.
  std::vector<oModInst*> instances;
  for (cObjectListIterator sheets(const_cast<cObjectList&>(owner->GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetModInsts()); oAny* object = it.Current(); it.Next())
      instances.push_back(object->ToModInst());
  return instances;
}

} // namespace ModuleDetail

// m_instance is not carried over; CreateInstanceCopy sets it on the copy itself.
oModule::oModule(const oModule& other)
  : oSchematicBase(other), m_name(other.m_name), m_prefix(other.m_prefix), m_dx(other.m_dx), m_dy(other.m_dy),
    m_ports(other.m_ports)
{
}

// Matches the full port name or, for a bus port, one of its members. The first hit in list order
// wins, so a bus port D[0..7] listed before a port D3 answers a search for D3.
oPort* oModule::FindPort(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_ports)); oAny* object = it.Current(); it.Next()) {
    oPort* port = object->ToPort();
    if (port && (port->GetName() == name || port->IsBusMember(name)))
      return port;
  }
  return nullptr;
}

// The coordinate has to match exactly, without tolerance, and the first port in list order is
// taken.
oPort* oModule::FindPortAt(int side, int32_t coord) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_ports)); oAny* object = it.Current(); it.Next()) {
    oPort* port = object->ToPort();
    if (port && port->GetSide() == side && port->GetCoord() == coord)
      return port;
  }
  return nullptr;
}

// The frame is centred on the module's origin and coord runs along the chosen side. With a size of
// 100 by 60, coordinate 10 gives (50, 10) on the right side and (10, -30) at the bottom. Any side
// value not listed is treated as the left side.
tPoint oModule::GetFramePoint(int side, int32_t coord) const
{
  switch (side) {
  case psBottom:
    return tPoint(coord, -(m_dy / 2));
  case psRight:
    return tPoint(m_dx / 2, coord);
  case psTop:
    return tPoint(coord, m_dy / 2);
  default:
    return tPoint(-(m_dx / 2), coord);
  }
}

void oModule::ChangePrefix(const QString& prefix)
{
  ChangeFieldUndoable(this, m_prefix, prefix);
}

// Grows the requested size until every port still lies on its side, then moves the connected
// wiring, stores the size and tells the instances. Ports are measured from the centre, so a port
// at -40 on the top side needs a width of 80, and a request for 50 becomes 80.
void oModule::SetSize(int32_t dx, int32_t dy)
{
  if (dx == m_dx && dy == m_dy)
    return;
  for (cObjectListIterator it(m_ports); oAny* object = it.Current(); it.Next()) {
    const oPort* port = object->ToPort();
    // Computed in 64 bits because doubling a large coordinate, or negating INT32_MIN, would
    // overflow 32 bits; the result is then capped at INT32_MAX.
    const int32_t needed = int32_t(std::min<int64_t>(2 * std::llabs(int64_t(port->GetCoord())), INT32_MAX));
    if (port->GetSide() == psBottom || port->GetSide() == psTop)
      dx = std::max(dx, needed);
    else
      dy = std::max(dy, needed);
  }
  // Checked again because fitting the ports may have brought the request back to the present size,
  // and then neither an undo step nor a notification is wanted.
  if (dx == m_dx && dy == m_dy)
    return;
  // Each edge moves by half the change, since the frame grows on both sides of the centre: from
  // 100 to 140 the edges move by 20. The difference is taken in 64 bits so that it can't overflow.
  const int32_t moveX = int32_t((int64_t(dx) - m_dx) / 2);
  const int32_t moveY = int32_t((int64_t(dy) - m_dy) / 2);
  // Runs while m_dx and m_dy still hold the old size; the shifts above are derived from those old
  // values as well.
  if (const oSchematicBase* owner = ModuleDetail::OwnerBase(this))
    const_cast<oSchematicBase*>(owner)->MovePortConnections(moveX, moveY, this, nullptr);
  ModifyObjectUndoable(this, [this, dx, dy] {
    m_dx = dx;
    m_dy = dy;
  });
  NotifyInstances(nullptr);
}

// Tells every instance of this module that something changed; null stands for the module itself.
// Only instances on the sheet currently shown are redrawn. A module without a parent or a top
// schematic has nobody to tell, and the call does nothing.
void oModule::NotifyInstances(oAny* changed)
{
  const oSchematic* owner = Parent() ? GetTopSchematic() : nullptr;
  if (!owner)
    return;
  const oDrawing* drawing = GetOwnerDrawing();
  const oSheet* current = drawing ? drawing->GetCurrentSheet() : nullptr;
  for (oModInst* instance : owner->GetModuleInstances(this)) {
    instance->NotifyChanged(changed ? changed : this);
    if (current && instance->Parent() == current)
      instance->Redraw(IdentityTransformation, nullptr);
  }
}

// Finds the modules that contain the given one, directly or through others, by growing a set until
// a pass adds nothing. If A places B and B places C, then C yields C, B and A. With the list order
// A, B, C the first pass adds B, the second adds A and the third ends the loop.
QSet<oModule*> oModule::CollectDependentModules(oModule* module, bool withItself)
{
  QSet<oModule*> set{module};
  // If the module is null or its parent is no schematic, the set stays at its single starting
  // entry.
  const oSchematic* schematic = module && module->Parent() ? module->Parent()->ToSchematic() : nullptr;
  if (schematic) {
    // Repeated until nothing joins, so the order of the module list does not matter.
    for (bool grown = true; grown;) {
      grown = false;
      for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* object = it.Current();
           it.Next()) {
        oModule* candidate = object->ToModule();
        // Members are never examined twice, and a pass that continues the loop must have added
        // one, so the loop ends even if modules already place each other.
        if (set.contains(candidate))
          continue;
        for (const oModInst* instance : ModuleDetail::InstancesOn(candidate))
          if (set.contains(instance->GetModule())) {
            set.insert(candidate);
            grown = true;
            break;
          }
      }
    }
  }
  if (!withItself)
    set.remove(module);
  return set;
}

bool oModule::CheckSheetMove(oSheet* sheet)
{
  return CanMoveToModule(this, sheet, true);
}

// Decides whether a sheet, or a group on a sheet, may go into the target without closing a
// dependency circle. Other kinds of objects and null arguments are accepted, since they bring no
// instances along. With report set, the first conflict is shown to the user.
bool oModule::CanMoveToModule(oModule* target, oAny* object, bool report)
{
  if (!object || !target)
    return true;
  oSchematicGroup* group = object->ToSchematicGroup();
  // A sheet group stands in for a schematic group, so both end up on the same path below.
  if (const oSheetGroup* standIn = object->ToSheetGroup())
    group = standIn->GetGroup();
  oSheet* sheet = object->ToSheet();
  if (group)
    sheet = group->GetSheet();
  // Within the same module the set of placed modules does not change, so no circle can arise.
  if (!sheet || sheet->Parent() == target)
    return true;
  // Includes the target itself, so an instance of the target is refused too. If A places B, a
  // sheet with an instance of A can't move into B, because A is in the set collected for B.
  const QSet<oModule*> dependent = CollectDependentModules(target, true);
  std::vector<oModInst*> moved;
  // A group takes only its member instances along; the others on its sheet stay behind and must
  // not block the move.
  if (group) {
    for (cObjectListIterator it(sheet->GetModInsts()); oAny* instance = it.Current(); it.Next())
      if (group->GetMembers().contains(instance))
        moved.push_back(instance->ToModInst());
  } else {
    for (cObjectListIterator it(sheet->GetModInsts()); oAny* instance = it.Current(); it.Next())
      moved.push_back(instance->ToModInst());
  }
  for (const oModInst* instance : moved) {
    oModule* module = instance->GetModule();
    if (!dependent.contains(module))
      continue;
    if (report)
      ShowError(TR("Can't move to module %1. This would lead to cyclic dependency:\nModule %2, which is instantiated "
                   "by %3, depends on this module.")
                  .arg(target->GetName(), module ? module->GetName() : QString(""), instance->GetName()));
    return false;
  }
  return true;
}

// Works like CanMoveToModule but compares module names instead of pointers. The pasted content has
// module objects of its own, and one that shares its name with a dependent module counts as that
// module. Content that is not a schematic or module is accepted.
bool oModule::CanPasteToModule(oModule* target, const oAny* pasted, bool report)
{
  const oSchematicBase* content = pasted ? pasted->ToSchematicBase() : nullptr;
  if (!content || !target)
    return true;
  QSet<QString> names;
  for (const oModule* module : CollectDependentModules(target, true))
    names.insert(module->GetName());
  for (const oModInst* instance : ModuleDetail::InstancesOn(content)) {
    const QString moduleName = instance->GetModule() ? instance->GetModule()->GetName() : QString("");
    if (!names.contains(moduleName))
      continue;
    if (report)
      ShowError(TR("Can't paste to module %1. This would lead to cyclic dependency:\nModule %2, which is "
                   "instantiated by %3, depends on this module.")
                  .arg(target->GetName(), moduleName, instance->GetName()));
    return false;
  }
  return true;
}

// Turns the renaming of a part in the enclosing schematic into renamings of the elements derived
// from it, and leaves all other events to the base class. The events SendElementRenames sends back
// carry names but are given no part, so they go on to the base class instead of being expanded
// again.
bool oModule::HandleEvent(cProjectEvent& event)
{
  // While the module works on an event, what its own changes raise is not looked at
  // again.
  if (IsHandlingEvent())
    return true;
  oPart* part = event.object ? event.object->ToPart() : nullptr;
  const oSchematicBase* owner = ModuleDetail::OwnerBase(this);
  if (event.type != pePartRenamed || !part || !owner)
    return oSchematicBase::HandleEvent(event);
  SendElementRenames(this, owner->BuildRenameMap(part, event.text1));
  return true;
}

// Sends the renames in an order where no new name is still in use as an old one. For A to B and B
// to C, the first pass holds A back because B is still a key, sends B to C, and the next pass
// sends A to B. The map is taken by value because it is used up.
bool SendElementRenames(oAny* sender, std::map<QString, QString> renames)
{
  while (!renames.empty()) {
    bool removed = false;
    for (auto it = renames.begin(); it != renames.end();) {
      // The new name is still waiting to be renamed itself; sending this entry now would make two
      // elements share it for a while.
      if (renames.count(it->second)) {
        ++it;
        continue;
      }
      cProjectEvent rename(pePartRenamed);
      rename.text1 = it->first;
      rename.text2 = it->second;
      rename.text3 = QString("");
      sender->HandleEvent(rename);
      // Erasing returns the next entry, so the iterator stays valid while the map shrinks.
      it = renames.erase(it);
      removed = true;
    }
    // A full pass without progress means the remaining entries wait for each other, as with A to B
    // and B to A. Those already sent stay in effect; the rest are dropped with an error. An entry
    // mapping a name to itself ends here too.
    if (!removed) {
      ShowError(TR("Cycle in renaming elements (%1 -> %2, ...)").arg(renames.begin()->first, renames.begin()->second));
      return false;
    }
  }
  return true;
}

bool oModule::CanChangeProperty(int kind) const
{
  return kind == pkModule;
}

void oModule::ChangeDescription(const QString& text)
{
  // An unchanged text leaves no undo step behind; ChangeName does the same.
  if (text != GetDescription())
    ModifyObjectUndoable(this, [this, text] { SetDescription(text); });
}

void oModule::ChangeName(const QString& name)
{
  if (name != m_name)
    ModifyObjectUndoable(this, [this, name] { SetName(name); });
}

// The size goes through SetSize, so it may end up larger than the record asks for if a port lies
// further out. A record without module properties changes nothing and still counts as success.
bool oModule::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  if (record.Take(pkModule)) {
    ChangePrefix(record.modulePrefix);
    SetSize(record.moduleDx, record.moduleDy);
  }
  return true;
}

// m_instance is left out of the comparison, so a copy made for an instance can equal a plain
// module if the contents match.
bool oModule::Equals(const oAny* other) const
{
  const oModule* module = other ? other->ToModule() : nullptr;
  return module && module->m_name == m_name && module->m_prefix == m_prefix && module->m_dx == m_dx &&
         module->m_dy == m_dy && m_ports.Equals(module->m_ports) && SchematicBaseEquals(*module);
}

// Swaps the whole content, including the instance link, while both objects keep their addresses. A
// field added to the class has to be swapped here too, or the two objects end up with mixed state.
// Exchanging with itself, or with something that is no module, does nothing.
void oModule::Exchange(oAny* other)
{
  oModule* module = other ? other->ToModule() : nullptr;
  if (!module || module == this)
    return;
  ExchangeSchematicBase(*module);
  std::swap(m_name, module->m_name);
  std::swap(m_prefix, module->m_prefix);
  std::swap(m_dx, module->m_dx);
  std::swap(m_dy, module->m_dy);
  m_ports.Swap(module->m_ports);
  std::swap(m_instance, module->m_instance);
}

cObjectList* oModule::FindList(const oAny* object)
{
  if (object->ToPort())
    return &m_ports;
  return oSchematicBase::FindList(object);
}

QString oModule::GetInfoText()
{
  return TR("Module: ") + m_name;
}

cObjectListList oModule::GetChildLists()
{
  cObjectListList lists = oSchematicBase::GetChildLists();
  lists << &m_ports;
  return lists;
}

// ASSEMBLY_VARIANT has a value only in a copy made for an instance, where CreateInstanceCopy has
// set m_instance; elsewhere it is empty but not null. All other variables are asked of the parent,
// and without a parent the result is a null string.
QString oModule::GetTextVariable(const QString& name, int* mode, bool option) const
{
  if (name == QLatin1String("ASSEMBLY_VARIANT"))
    return m_instance ? m_instance->GetModuleVariantName() : QString("");
  return Parent() ? Parent()->GetTextVariable(name, mode, option) : QString();
}

void oModule::GetModuleProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.moduleName = m_name;
  record.modulePrefix = m_prefix;
  record.moduleDx = m_dx;
  record.moduleDy = m_dy;
  // The mark tells users of the record, such as ApplyPaintRoller, that the module fields are
  // filled in.
  record.Mark(pkModule);
  if (!brief) {
    record.description = GetDescription();
    record.Mark(pkDescription);
  }
}

// A new part is announced as an event with empty texts, which passes through HandleEvent and is
// therefore ignored while the module is already handling one. A new port changes how the module
// looks from outside, so the instances are notified instead.
void oModule::AfterChildInserted(oAny* child)
{
  if (child->ToPart()) {
    cProjectEvent event(pePartInserted, child);
    event.text1 = event.text2 = event.text3 = QString("");
    HandleEvent(event);
  } else if (child->ToPort()) {
    NotifyInstances(nullptr);
  }
}

cLayerSet oModule::GetSupportedProperties() const
{
  return cLayerSet{pkModule, cLayerSet::BSEND};
}

// Deleting a part means taking its gates off every sheet, and that branch returns without reaching
// the base class. For a port, the references on the wiring go first and the base class then
// deletes the port itself.
int oModule::DeleteChild(oAny* child, int single, bool wholePart)
{
  if (oPart* part = child->ToPart()) {
    const oDrawing* drawing = GetOwnerDrawing();
    const oSheet* current = drawing ? drawing->GetCurrentSheet() : nullptr;
    for (cObjectListIterator sheets(const_cast<cObjectList&>(GetSheets())); oAny* object = sheets.Current();
         sheets.Next()) {
      oSheet* sheet = object->ToSheet();
      // Gathered before anything is removed, because removing a gate changes the list being
      // iterated.
      std::vector<oAny*> gates;
      for (cObjectListIterator it(sheet->GetInstances()); oAny* instance = it.Current(); it.Next())
        if (instance->ToInstance()->GetPart() == part)
          gates.push_back(instance);
      for (oAny* instance : gates) {
        // Has to come before the removal, while the gate is still on the displayed sheet.
        if (sheet == current)
          instance->Redraw(IdentityTransformation, nullptr);
        sheet->RemoveChild(instance, true);
      }
    }
    return 1;
  }
  if (oPort* port = child->ToPort()) {
    // References left in the segments would point to a port that no longer exists.
    for (oPortRef* reference : CollectPortReferences(this, port))
      if (oAny* segment = reference->Parent())
        segment->RemoveChild(reference, false);
  }
  return oSchematicBase::DeleteChild(child, single, wholePart);
}

// The reader handles the lists in file order, so the order here matters: variant definitions come
// before the parts whose variants refer to them, and parts come before the sheets whose gates use
// them.
void oModule::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<module" << XmlStringAttribute("name", m_name, QString(""))
         << XmlStringAttribute("prefix", m_prefix, QString("")) << m2s("dx", m_dx) << m2s("dy", m_dy) << ">\n";
  if (!GetDescription().isEmpty())
    writer << "<description>" << XmlEscapeText(GetDescription()) << "</description>\n";
  WriteXmlObjectList(writer, "ports", m_ports);
  WriteXmlObjectList(writer, "variantdefs", GetVariantDefs());
  if (!GetGroups().IsEmpty() && !writer.Omits(xoPersistentGroups)) {
    WriteXmlObjectList(writer, "groups", GetGroups());
    // Notes that the file uses groups, but only if they were really written.
    writer.SetUsed(xuPersistentGroups);
  }
  WriteXmlObjectList(writer, "parts", GetParts());
  WriteXmlObjectList(writer, "sheets", GetSheets());
  writer << "</module>\n";
}

namespace ModuleDetail {

// The list elements of <module> and the readers of their items.
const struct {
  const char* list;
  const char* item;
  void (*read)(cXmlReadContext&, oAny*);
} kModuleLists[] = {
  {"ports", "port", ReadXmlPort},
  {"variantdefs", "variantdef", ReadXmlVariantDef},
  {"parts", "part", ReadXmlPart},
  {"groups", "schematic_group", ReadXmlSchematicGroup},
  {"sheets", "sheet", ReadXmlSheet},
};

// Exists for the side effect of its initialiser, which hooks the module reader into the
// schematic's child readers at program start.
const bool kModuleReaderRegistered = [] {
  oSchematic::ChildReaders().Register(QStringLiteral("module"), ReadXmlModule);
  return true;
}();

} // namespace ModuleDetail

// Reads one module element, attributes first and then the child lists, and inserts the module when
// it is complete. After a read error the loop stops, but the module read so far is still inserted
// and the name table restored.
void ReadXmlModule(cXmlReadContext& reader, oAny* schematic)
{
  using ModuleDetail::kModuleLists;
  // The module's variant definitions and the variants of its parts resolve within it.
  QHash<QString, oAny*>& variants = reader.GetNameTable(xntVariants);
  // A copy, since the table is emptied for this module; leaving early without putting it back
  // would lose the variants of the surrounding schematic.
  const QHash<QString, oAny*> saved = variants;
  variants.clear();
  auto* module = new oModule(schematic);
  ReadXmlAttributes(reader, [&](const QString& attribute, const QString& value, bool& valid) {
    if (attribute == QLatin1String("name")) {
      QString name;
      valid = ParseXmlObjectName(value, name, ncmNoColon);
      if (valid)
        module->SetName(name);
    } else if (attribute == QLatin1String("prefix")) {
      module->SetPrefix(value);
    } else if (attribute == QLatin1String("dx") || attribute == QLatin1String("dy")) {
      const bool horizontal = attribute == QLatin1String("dx");
      int size = horizontal ? module->GetDx() : module->GetDy();
      valid = ParseXmlSize(value, size, 320000000);
      // Uses the plain setters, so the fitting to ports in SetSize does not take part while
      // loading. A size that can't be parsed leaves the module's initial one in place.
      if (valid)
        horizontal ? module->SetDx(size) : module->SetDy(size);
    } else {
      // Reports the attribute as unknown to ReadXmlAttributes, as opposed to known with a bad
      // value, which is signalled through valid.
      return false;
    }
    return true;
  });
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    const QStringRef tag = reader.name();
    if (tag == QLatin1String("description")) {
      module->SetDescription(reader.ReadXmlElementText());
      continue;
    }
    const auto* list = std::find_if(std::begin(kModuleLists), std::end(kModuleLists),
                                    [&](const auto& entry) { return tag == QLatin1String(entry.list); });
    // An element outside the table is skipped as a whole, so reading continues with the next one.
    if (list == std::end(kModuleLists))
      reader.SkipUnexpectedXmlElement(true);
    else
      ReadXmlListElement(reader, QLatin1String(list->item), [&] { list->read(reader, module); });
  }
  schematic->Insert(module);
  variants = saved;
}

// Part names must also be free where the module's instances make them appear, so this and the next
// three methods ask the schematic's CheckModulePartName. They differ in the flags: the two tests
// set the first, registering sets the second, and the search for a free name sets neither. A null
// string means refusal, so the tests look for null and not for empty. A part already here under
// this very name is left to the base class.
bool oModule::AcceptsChild(const oAny* object, const QString& name) const
{
  const oSchematic* schematic = GetTopSchematic();
  if (!schematic || !object || !object->ToPart() || (object->Parent() && object->GetName() == name))
    return oSchematicBase::AcceptsChild(object, name);
  return !schematic->CheckModulePartName(this, object, name, QString(), true, false, nullptr).isNull();
}

// Returns true if the name is free. Several conflicts may turn up, but only the first is handed
// out, and conflict is left untouched when the name is free.
bool oModule::CheckNameWithInstances(const oAny* object, const QString& name, cNameConflict* conflict) const
{
  const oSchematic* schematic = GetTopSchematic();
  if (!schematic || !object || !object->ToPart())
    return oSchematicBase::CheckNameWithInstances(object, name, conflict);
  std::vector<cNameConflict> conflicts;
  const bool free = !schematic->CheckModulePartName(this, object, name, QString(), true, false, &conflicts).isNull();
  if (!free && conflict && !conflicts.empty())
    *conflict = conflicts.front();
  return free;
}

// Unlike the tests above it passes the prefix on and returns the name the schematic finds.
QString oModule::GetNextFreeName(const oAny* object, const QString& name, const QString& prefix) const
{
  const oSchematic* schematic = GetTopSchematic();
  if (!schematic || !object || !object->ToPart())
    return oSchematicBase::GetNextFreeName(object, name, prefix);
  return schematic->CheckModulePartName(this, object, name, prefix, false, false, nullptr);
}

void oModule::RegisterName(const oAny* object) const
{
  const oSchematic* schematic = GetTopSchematic();
  if (!schematic || !object || !object->ToPart()) {
    oSchematicBase::RegisterName(object);
    return;
  }
  schematic->CheckModulePartName(this, object, object->GetName(), QString(), false, true, nullptr);
}

// ---- Names through module instances ----

namespace ModuleNames {

// The member of a bus port (D3 of D[0..7]) in the outer bus it connects to (DATA3 of
// DATA[0..7]); empty when the bus has another range or the name is no member.
QString MapMemberToBus(const oPort* port, const QString& member, const QString& busName)
{
  return port->MapMemberToBus(member, busName);
}

// The outer connection of the instance's port at its sheet: the first net with a port
// reference to it, else (for a bus port) the member the first such bus maps it to,
// with the net of that name. A reference that is the skipped one marks it met and
// does not connect.
struct tConnection {
  const oNet* net = nullptr;
  // May be filled while net is null, if the outer schematic has no net of the mapped name.
  QString mapped;
};

// The met flag is only ever set here, never cleared, so a caller can pass the same one for every
// step of a path and learn whether the skipped reference came up anywhere.
tConnection FindConnection(const oModInst* instance, const oPort* port, const QString& name,
                           const oPortRef* skipped, bool& met, bool throughBusses)
{
  tConnection connection;
  const oSheet* sheet = instance->Parent() ? instance->Parent()->ToSheet() : nullptr;
  if (!sheet || !port)
    return connection;
  const auto reference = [&](oAny* owner) {
    for (cObjectListIterator it(const_cast<cObjectList&>(owner->ToBounded()->GetChildren())); oAny* segment = it.Current();
         it.Next())
      if (const oPortRef* found = segment->ToSegment()->FindPortRef(instance, port)) {
        // Meeting the skipped reference ends the search in this net or bus, which then counts as
        // unconnected; the loops below go on with the next one.
        if (found != skipped)
          return true;
        met = true;
        return false;
      }
    return false;
  };
  for (cObjectListIterator it(const_cast<oSheet*>(sheet)->GetNets()); oAny* net = it.Current(); it.Next())
    if (reference(net)) {
      connection.net = net->ToNet();
      return connection;
    }
  if (!throughBusses || !port->IsBusPort())
    return connection;
  for (cObjectListIterator it(const_cast<oSheet*>(sheet)->GetBusses()); oAny* bus = it.Current(); it.Next())
    if (reference(bus)) {
      // The first connected bus decides, even if the mapping comes out empty; later busses are not
      // tried.
      connection.mapped = MapMemberToBus(port, name, bus->GetName());
      const oSchematicBase* owner = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
      if (owner && !connection.mapped.isEmpty())
        connection.net = owner->FindNet(connection.mapped);
      return connection;
    }
  return connection;
}

// The first port reference of the instance's port among the segments of the sheet's
// nets, or of its busses; the net or bus holding it goes to owner.
const oPortRef* FirstPortRef(const oModInst* instance, const oPort* port, bool busses, const oAny** owner)
{
  // The owner is written only when a reference is found, so callers must look at the result first.
  oSheet* sheet = instance->Parent() ? const_cast<oAny*>(instance->Parent())->ToSheet() : nullptr;
  if (!sheet || !port)
    return nullptr;
  for (cObjectListIterator it(busses ? sheet->GetBusses() : sheet->GetNets()); oAny* entry = it.Current(); it.Next())
    for (cObjectListIterator segments(const_cast<cObjectList&>(entry->ToBounded()->GetChildren()));
         oAny* segment = segments.Current(); segments.Next())
      if (const oPortRef* reference = segment->ToSegment()->FindPortRef(instance, port)) {
        *owner = entry;
        return reference;
      }
  return nullptr;
}

} // namespace ModuleNames

// Net names take no offset, hence the 0; part names are built with the instance's own offset
// instead.
QString oModule::InstancePrefixedName(const oModInst* instance, const QString& name)
{
  return MakeHierarchicalName(name, instance->GetName(), 0);
}

void oModule::HierarchicalPartName(const cModInstPath& path, QString& name)
{
  name = GetHierarchicalNameThroughPath(path, name);
}

// A path runs from the innermost instance outwards, so its front is the instance of this module
// and each later one places the module around the one before. If A1 in module B places A, and B is
// placed as B1 and B2, then A has the paths A1, B1 and A1, B2.
std::vector<cModInstPath> oModule::GetOwnModInstPaths() const
{
  std::vector<cModInstPath> own;
  if (const oSchematic* schematic = GetTopSchematic())
    for (const cModInstPath& path : schematic->GetModInstPaths().GetPaths())
      if (path.front()->GetModule() == this)
        own.push_back(path);
  return own;
}

// Carries a net name and its class out to the top level. At each step a port of that name leads to
// the outer net, whose name and class replace the present ones; without a connection the name is
// prefixed with the instance's name and the class stays. A net CLK tied to outer net MAIN becomes
// MAIN, and the next step looks for a port MAIN. Busses are not followed.
void oModule::ResolveNetName(const cModInstPath& path, QString& name, int& netClass) const
{
  for (const oModInst* instance : path) {
    QString candidate = InstancePrefixedName(instance, name);
    const oModule* module = instance->GetModule();
    bool met = false;
    const oPort* port = module ? module->FindPort(name) : nullptr;
    const ModuleNames::tConnection connection = ModuleNames::FindConnection(instance, port, name, nullptr, met, false);
    if (connection.net) {
      candidate = connection.net->GetName();
      netClass = connection.net->GetNetClass();
    }
    name = candidate;
  }
}

void oModule::CollectHierarchicalNetNames(std::map<QString, int>& names, const QString& name, int netClass) const
{
  for (const cModInstPath& path : GetOwnModInstPaths()) {
    QString resolved = name;
    int resolvedClass = netClass;
    ResolveNetName(path, resolved, resolvedClass);
    // Paths that end at the same outer net share one entry, and the last one sets the class.
    names[resolved] = resolvedClass;
  }
}

void oModule::MapNetNamesThroughInstances(std::multimap<QString, std::pair<QString, uint8_t>>& map,
                                          const QString& oldName, const QString& newName,
                                          const oPortRef* portReference) const
{
  ResolveNetPair(map, oldName, newName, portReference);
}

// Follows the net along every path twice when a port reference is given: track 0 with the wiring
// as it is, track 1 as if that reference were absent. If a port P joins OUT through it alone,
// track 0 yields OUT and track 1 the prefixed P. Without a reference only track 0 runs and the
// second name stays null.
void oModule::ResolveNetThroughInstances(HierarchyNameList& entries, const QString& name,
                                         const oPart* part, int netClass, const oModInst* instance,
                                         const oPortRef* portReference) const
{
  for (const cModInstPath& path : GetOwnModInstPaths()) {
    QString names[2] = {name, name};
    int classes[2] = {netClass, netClass};
    QString partName = part ? part->GetName() : QString();
    bool met = false;
    for (const oModInst* step : path) {
      const oModule* module = step->GetModule();
      for (int t = 0; t < (portReference ? 2 : 1); ++t) {
        const oPort* port = module ? module->FindPort(names[t]) : nullptr;
        const ModuleNames::tConnection connection =
          ModuleNames::FindConnection(step, port, names[t], t == 1 ? portReference : nullptr, met, true);
        // A real net has precedence and brings its class; a bus member without a net gives only a
        // name, and an unconnected net gets the instance prefix.
        if (connection.net) {
          names[t] = connection.net->GetName();
          classes[t] = connection.net->GetNetClass();
        } else if (!connection.mapped.isEmpty()) {
          names[t] = connection.mapped;
        } else {
          names[t] = InstancePrefixedName(step, names[t]);
        }
      }
      if (part)
        partName = MakeHierarchicalName(partName, step->GetName(), step->GetOffset());
    }
    // With an instance given, only the paths through it count. With a reference given, paths that
    // never came across it are dropped, since both tracks would be the same there.
    const bool throughInstance = !instance || std::find(path.begin(), path.end(), instance) != path.end();
    if (!throughInstance || (portReference && !met))
      continue;
    entries.push_back({partName, names[0], portReference ? names[1] : QString(), uint8_t(classes[0]),
                       uint8_t(classes[1])});
  }
}

// Follows two names outwards in parallel and adds one map entry per path. The net class follows
// the first name only, and the given reference is ignored for the second only. When that reference
// is the first one found, the second name stays prefixed and no further net or bus is tried,
// unlike in FindConnection. The return value counts all instance paths of the schematic, not the
// entries added.
int oModule::ResolveNetPair(std::multimap<QString, std::pair<QString, uint8_t>>& map, const QString& name1,
                            const QString& name2, const oPortRef* portReference) const
{
  using ModuleNames::FirstPortRef;
  const oSchematic* schematic = GetTopSchematic();
  for (const cModInstPath& path : GetOwnModInstPaths()) {
    QString names[2] = {name1, name2};
    int netClass = 0;
    bool met = false;
    for (const oModInst* step : path) {
      const oModule* module = step->GetModule();
      const oSheet* sheet = step->Parent() ? step->Parent()->ToSheet() : nullptr;
      const oSchematicBase* holder = sheet && sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr;
      for (int t = 0; t < 2; ++t) {
        const QString local = names[t];
        // The prefixed name is the default for this step, replaced below if a connection is found.
        // The port lookup still needs the unprefixed name, which is why local is kept.
        names[t] = InstancePrefixedName(step, local);
        const oPort* port = module ? module->FindPort(local) : nullptr;
        const oAny* owner = nullptr;
        if (const oPortRef* reference = FirstPortRef(step, port, false, &owner)) {
          if (t == 1 && reference == portReference) {
            met = true;
          } else {
            names[t] = owner->GetName();
            if (t == 0)
              netClass = owner->ToNet()->GetNetClass();
          }
          continue;
        }
        const oPortRef* reference = port && port->IsBusPort() ? FirstPortRef(step, port, true, &owner) : nullptr;
        if (!reference)
          continue;
        if (t == 1 && reference == portReference) {
          met = true;
          continue;
        }
        const QString mapped = ModuleNames::MapMemberToBus(port, local, owner->GetName());
        if (mapped.isEmpty())
          continue;
        names[t] = mapped;
        // The present class is passed as the fallback for a member the outer schematic knows no
        // class for.
        if (t == 0 && holder)
          netClass = holder->GetNetClass(mapped, netClass);
      }
    }
    // A multimap, because different paths may lead to the same first name with different second
    // names.
    if (!portReference || met)
      map.emplace(names[0], std::make_pair(names[1], uint8_t(netClass)));
  }
  return schematic ? schematic->GetModInstPaths().Count() : 0;
}

// Builds a module as seen through one path, with part and net names resolved to the top level and
// the variant of its innermost instance applied. The copy has no owner and belongs to the caller.
// Parts have to be done before sheets, because the gates of the new sheets are bound to the new
// parts.
oModule* oModule::CreateInstanceCopy(const cModInstPath& path) const
{
  auto* copy = new oModule(*this);
  copy->SetOwner(nullptr);
  oModInst* instance = path.empty() ? nullptr : path.front();
  copy->m_instance = instance;
  const oVariantDef* variant = instance ? instance->GetVariantDef() : nullptr;

  // The copy's own parts: the original ones keep their names and values in effect.
  QHash<const oAny*, oPart*> parts;
  if (oAny* first = GetParts().First()) {
    // FindList picks the list by the kind of object, so it needs a first element. The list is
    // detached from the original's before the duplicates go in.
    copy->FindList(first)->Unshare();
    for (cObjectListIterator it(const_cast<cObjectList&>(GetParts())); oAny* object = it.Current(); it.Next()) {
      oPart* part = object->Duplicate()->ToPart();
      QString name = part->GetName();
      HierarchicalPartName(path, name);
      part->SetName(name);
      // Parts that do not know this variant keep the one they have.
      if (variant && part->FindVariantOfDef(variant))
        part->SetVariant(variant, false, false);
      part->SetOwner(copy);
      copy->Insert(part);
      // Keyed by the original part, which the gates of the duplicated sheets still refer to.
      parts.insert(object, part);
    }
  }

  // The copy's own sheets, whose gates, pin and port references point into the copy.
  if (oAny* first = GetSheets().First()) {
    copy->FindList(first)->Unshare();
    for (cObjectListIterator it(const_cast<cObjectList&>(GetSheets())); oAny* object = it.Current(); it.Next()) {
      oSheet* original = object->ToSheet();
      oSheet* sheet = original->DuplicateTree()->ToSheet();
      sheet->SetOwner(copy);
      copy->Insert(sheet);
      QHash<const oAny*, oAny*> images;
      // Matches originals and copies by position alone, so it relies on the duplicated sheet
      // keeping its instances in the original order.
      const auto pair = [&images](cObjectList& from, cObjectList& to) {
        cObjectListIterator copies(to);
        for (cObjectListIterator it(from); oAny* entry = it.Current(); it.Next(), copies.Next())
          images.insert(entry, copies.Current());
      };
      pair(original->GetInstances(), sheet->GetInstances());
      pair(original->GetModInsts(), sheet->GetModInsts());
      for (cObjectListIterator it(sheet->GetInstances()); oAny* entry = it.Current(); it.Next()) {
        oInstance* gate = entry->ToInstance();
        // A part without a copy stays as it is, through the default value of the lookup.
        gate->SetPartAndGate(parts.value(gate->GetPart(), gate->GetPart()), gate->GetGate());
      }
      // The pin and port references in the duplicated wiring may still name instances of the
      // original sheet; each is pointed to the copy at the same position. The pin or port itself
      // is kept, and a reference with no match in the table is left alone.
      const auto rebind = [&images](cObjectList& owners) {
        for (cObjectListIterator it(owners); oAny* owner = it.Current(); it.Next())
          for (cObjectListIterator segments(const_cast<cObjectList&>(owner->ToBounded()->GetChildren()));
               oAny* segment = segments.Current(); segments.Next())
            for (cObjectListIterator children(const_cast<cObjectList&>(segment->ToBounded()->GetChildren()));
                 oAny* child = children.Current(); children.Next()) {
              if (oPinRef* reference = child->ToPinRef()) {
                oAny* image = images.value(reference->GetInstance(), nullptr);
                if (image)
                  reference->Set(image->ToInstance(), reference->GetPin());
              } else if (oPortRef* reference = child->ToPortRef()) {
                oAny* image = images.value(reference->GetModInst(), nullptr);
                if (image)
                  reference->Set(image->ToModInst(), reference->GetPort());
              }
            }
      };
      rebind(sheet->GetNets());
      rebind(sheet->GetBusses());
      for (cObjectListIterator it(sheet->GetNets()); oAny* entry = it.Current(); it.Next()) {
        QString name = entry->GetName();
        int netClass = entry->ToNet()->GetNetClass();
        // The path consists of the original instances, so the names are looked up on the original
        // outer sheets and not in the copy.
        ResolveNetName(path, name, netClass);
        entry->SetName(name);
      }
    }
  }
  return copy;
}

void oModule::SelectContents()
{
  // Modules of a crafted file may place each other; each is marked once per call.
  static QSet<const oModule*> marking;
  if (marking.contains(this))
    return;
  marking.insert(this);
  SetFlagsRecursive(ofSelected | ofContainsSelected, true);
  for (cObjectListIterator it(const_cast<cObjectList&>(GetSheets())); oAny* sheet = it.Current(); it.Next())
    sheet->SelectContents();
  // Taken out again so that the next call can select the module anew; an early return before this
  // point would block it for good.
  marking.remove(this);
}
