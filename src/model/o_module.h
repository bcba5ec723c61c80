// Hierarchical modules: a schematic of its own sheets and ports that sheets place as
// module instances.
#pragma once

#include "model/o_schema.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// A net of a module as one instance path shows it: the part's hierarchical name, the
// net names it resolves to and their classes.
struct HierarchyNameEntry {
  QString partName;
  QString netName;
  QString secondNetName;
  uint8_t netClass = 0;
  uint8_t secondNetClass = 0;
};

class oModule : public oSchematicBase
{
public:
  explicit oModule(oAny* owner = nullptr) : oSchematicBase(owner) {}
  oModule(const oModule& other) = default;

  KELVO_OBJECT_CAST(Module)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  // The port of that name, or the bus port one of whose member names it is; null
  // when there is none.
  oPort* FindPort(const QString& name) const;

  // A part's name must also leave free the offset names that the module's instances
  // give it in the schematic's part table.
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  QString GetNextFreeName(const oAny* object, const QString& name, const QString& prefix) const override;
  void RegisterName(const oAny* object) const override;

  // The instance name, ':' and the name.
  static QString InstancePrefixedName(const oModInst* instance, const QString& name);
  // The part name through each instance of the path, innermost first (R1 through M1 is
  // M1:R1, through an offset of 100 R101).
  static void HierarchicalPartName(const cModInstPath& path, QString& name);
  // The net name through each instance of the path: a net at a port of the module takes
  // the name and class of the outer net wired to the port; otherwise the instance name
  // goes in front.
  void ResolveNetName(const cModInstPath& path, QString& name, int& netClass) const;
  // The resolved name and class of the net over every path of this module.
  void CollectHierarchicalNetNames(std::map<QString, int>& names, const QString& name, int netClass) const;
  // Appends an entry per path of this module: the net name (and, with a port reference,
  // the second name) resolved through the ports, bus ports mapping members to the outer
  // bus. With an instance given only the paths through it count; with a port
  // reference only the paths on which it is met.
  void ResolveNetThroughInstances(std::vector<HierarchyNameEntry>& entries, const QString& name, const oPart* part,
                                  int netClass, const oModInst* instance, const oPortRef* portReference) const;
  // Resolves two net names together over every path of this module; the class of the
  // first name's outer net is carried along. An entry (first name to second name and
  // class) is added per path, with a port reference given only where it is met, which
  // leaves the second name in its prefixed form. Answers the number of all paths.
  int ResolveNetPair(std::multimap<QString, std::pair<QString, uint8_t>>& map, const QString& name1,
                     const QString& name2, const oPortRef* portReference) const;
  // The instance paths of this module, innermost instance first.
  std::vector<cModInstPath> GetOwnModInstPaths() const;

  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override;
  bool Empty() const override { return oSchematicBase::Empty() && m_ports.IsEmpty(); }
  oAny* Duplicate() const override { return new oModule(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Module"); }
  void WriteXml(cXmlWriter& writer) const override {}

private:
  QString m_name;
  cObjectList m_ports;
};
