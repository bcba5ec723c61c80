#include "model/o_module.h"

#include "geometry/nametable.h"
#include "model/o_bus.h"
#include "model/o_modinst.h"
#include "model/o_net.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"

#include <algorithm>

oPort* oModule::FindPort(const QString& name) const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(m_ports)); oAny* object = it.Current(); it.Next()) {
    oPort* port = object->ToPort();
    if (port && (port->GetName() == name || port->GetMemberNames().contains(name)))
      return port;
  }
  return nullptr;
}

cObjectList* oModule::FindList(const oAny* object)
{
  if (object->ToPort())
    return &m_ports;
  return oSchematicBase::FindList(object);
}

cObjectListList oModule::GetChildLists()
{
  cObjectListList lists = oSchematicBase::GetChildLists();
  lists << &m_ports;
  return lists;
}

void oModule::Exchange(oAny* other)
{
  oModule* module = other ? other->ToModule() : nullptr;
  if (!module || module == this)
    return;
  ExchangeSchematicBase(*module);
  std::swap(m_name, module->m_name);
  m_ports.Swap(module->m_ports);
}

bool oModule::AcceptsChild(const oAny* object, const QString& name) const
{
  const oSchematic* schematic = GetTopSchematic();
  if (!schematic || !object || !object->ToPart() || (object->Parent() && object->GetName() == name))
    return oSchematicBase::AcceptsChild(object, name);
  return !schematic->CheckModulePartName(this, object, name, QString(), true, false, nullptr).isNull();
}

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
  const int bracket = busName.indexOf(QLatin1Char('['));
  const int base = port->GetName().indexOf(QLatin1Char('['));
  if (!port->GetMemberNames().contains(member) || bracket <= 0 || base < 0 ||
      !port->GetName().endsWith(busName.mid(bracket)))
    return QString();
  return busName.left(bracket) + member.mid(base);
}

// The outer connection of the instance's port at its sheet: the first net with a port
// reference to it, else (for a bus port) the member the first such bus maps it to,
// with the net of that name. A reference that is the skipped one marks it met and
// does not connect.
struct tConnection {
  const oNet* net = nullptr;
  QString mapped;
};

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

QString oModule::InstancePrefixedName(const oModInst* instance, const QString& name)
{
  return MakeHierarchicalName(name, instance->GetName(), 0);
}

void oModule::HierarchicalPartName(const cModInstPath& path, QString& name)
{
  name = GetHierarchicalNameThroughPath(path, name);
}

std::vector<cModInstPath> oModule::GetOwnModInstPaths() const
{
  std::vector<cModInstPath> own;
  if (const oSchematic* schematic = GetTopSchematic())
    for (const cModInstPath& path : schematic->GetModInstPaths().GetPaths())
      if (path.front()->GetModule() == this)
        own.push_back(path);
  return own;
}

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
    names[resolved] = resolvedClass;
  }
}

void oModule::ResolveNetThroughInstances(std::vector<HierarchyNameEntry>& entries, const QString& name,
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
    const bool throughInstance = !instance || std::find(path.begin(), path.end(), instance) != path.end();
    if (!throughInstance || (portReference && !met))
      continue;
    entries.push_back({partName, names[0], portReference ? names[1] : QString(), uint8_t(classes[0]),
                       uint8_t(classes[1])});
  }
}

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
        if (t == 0 && holder)
          netClass = holder->GetNetClass(mapped, netClass);
      }
    }
    if (!portReference || met)
      map.emplace(names[0], std::make_pair(names[1], uint8_t(netClass)));
  }
  return schematic ? schematic->GetModInstPaths().Count() : 0;
}
