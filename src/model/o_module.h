// Hierarchical modules: a schematic of its own sheets and ports that sheets place as
// module instances.
#pragma once

#include "model/o_schema.h"

#include <QSet>
#include <QVector>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class cXmlReadContext;

// A net of a module as one instance path shows it: the part's hierarchical name, the
// net names it resolves to and their classes.
struct HierarchyNameEntry {
  QString partName;
  QString netName;
  QString secondNetName;
  uint8_t netClass = 0;
  uint8_t secondNetClass = 0;
};

// The entries of a net over the instance paths. Implicitly shared: a list handed out
// stays as it was while the schematic changes.
using HierarchyNameList = QVector<HierarchyNameEntry>;

class oModule : public oSchematicBase
{
public:
  // The frame of a new module: 30.48 mm by 20.32 mm.
  static constexpr int32_t kDefaultDx = 9753600;
  static constexpr int32_t kDefaultDy = 6502400;

  explicit oModule(oAny* owner = nullptr) : oSchematicBase(owner) {}
  // Shares the port list with the source; the print instance is not copied.
  oModule(const oModule& other);
  oModule& operator=(const oModule& other) = delete;

  KELVO_OBJECT_CAST(Module)

  const QString& GetPrefix() const { return m_prefix; }
  void SetPrefix(const QString& prefix) { m_prefix = prefix; }
  int32_t GetDx() const { return m_dx; }
  int32_t GetDy() const { return m_dy; }
  // Plain setters, without undo or checks.
  void SetDx(int32_t value) { m_dx = value; }
  void SetDy(int32_t value) { m_dy = value; }
  const cObjectList& GetPorts() const { return m_ports; }

  // The port of that name, or the bus port one of whose member names it is; null
  // when there is none. Case-sensitive.
  oPort* FindPort(const QString& name) const;
  oPort* FindPortAt(int side, int32_t coord) const;
  // The point of the frame where a port of that side and coordinate sits.
  tPoint GetFramePoint(int side, int32_t coord) const;
  void ChangePrefix(const QString& prefix);
  // Resizes the frame under undo, never below what its ports need; the wire ends at
  // the ports of every instance move with the sides.
  void SetSize(int32_t dx, int32_t dy);
  // Tells every instance of the module that it changed (the changed object, or the
  // module).
  void NotifyInstances(oAny* changed);

  // The instance that a print copy of the module stands for; null in a drawing.
  oModInst* GetInstance() const { return m_instance; }
  void SetInstance(oModInst* instance) { m_instance = instance; }

  // The modules that instantiate the module directly or through others, with or
  // without the module itself.
  static QSet<oModule*> CollectDependentModules(oModule* module, bool withItself);
  // Whether a sheet, or a group with the sheet that holds it, may go into the target
  // without the target coming to instantiate itself; the refusal is shown when asked.
  static bool CanMoveToModule(oModule* target, oAny* object, bool report);
  // Whether the module takes the sheet, which then may not bring along an instance of
  // a module that depends on this one; a refusal is shown.
  bool CheckSheetMove(oSheet* sheet);
  // The same for pasted content from another drawing, by module names.
  static bool CanPasteToModule(oModule* target, const oAny* pasted, bool report);

  // A part's name must also leave free the offset names that the module's instances
  // give it in the schematic's part table.
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  QString GetNextFreeName(const oAny* object, const QString& name, const QString& prefix) const override;
  // The same check, naming the first module instance whose offset name of the part
  // is taken.
  bool CheckNameWithInstances(const oAny* object, const QString& name, cNameConflict* conflict) const override;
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
  void ResolveNetThroughInstances(HierarchyNameList& entries, const QString& name, const oPart* part,
                                  int netClass, const oModInst* instance, const oPortRef* portReference) const;
  // Resolves two net names together over every path of this module; the class of the
  // first name's outer net is carried along. An entry (first name to second name and
  // class) is added per path, with a port reference given only where it is met, which
  // leaves the second name in its prefixed form. Answers the number of all paths.
  // The signal names of the net before and after a rename (old and new name; or one
  // name twice and a port reference: with the port to without it) over every path, each
  // with the class.
  void MapNetNamesThroughInstances(std::multimap<QString, std::pair<QString, uint8_t>>& map, const QString& oldName,
                                   const QString& newName, const oPortRef* portReference) const;
  int ResolveNetPair(std::multimap<QString, std::pair<QString, uint8_t>>& map, const QString& name1,
                     const QString& name2, const oPortRef* portReference) const;
  // The instance paths of this module, innermost instance first.
  std::vector<cModInstPath> GetOwnModInstPaths() const;
  // A module without owner that shows this one as the path sees it, for printing: its
  // parts carry their hierarchical names and the values of the innermost instance's
  // module variant, its nets the names they resolve to, and its instance is the
  // innermost one of the path. The caller deletes it.
  oModule* CreateInstanceCopy(const cModInstPath& path) const;

  // Name, prefix and size, and with the long form the description.
  void GetModuleProperties(PrimitiveAttributeValues& record, bool brief) const;

  // ---- oAny ----
  // Renames of parts inside the module become element renames, one per instance path.
  bool HandleEvent(cProjectEvent& event) override;
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  bool CanChangeProperty(int kind) const override;
  void ChangeDescription(const QString& text) override;
  void ChangeName(const QString& name) override;
  bool ApplyPaintRoller(PrimitiveAttributeValues& record) override;
  oAny* Duplicate() const override { return new oModule(*this); }
  bool Empty() const override { return oSchematicBase::Empty() && m_ports.IsEmpty(); }
  bool Equals(const oAny* other) const override;
  void Exchange(oAny* other) override;
  QString GetFileExtension() const override { return QStringLiteral(".mod"); }
  cObjectList* FindList(const oAny* object) override;
  QString GetInfoText() override;
  cObjectListList GetChildLists() override;
  // ASSEMBLY_VARIANT is the module variant of the instance a print copy stands for.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override
  {
    GetModuleProperties(record, brief);
  }
  QString GetTypeName() const override { return QStringLiteral("Module"); }
  void AfterChildInserted(oAny* child) override;
  // A module source brings its ports along.
  void CopyContentFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation) override;
  // Marks the module with everything in it for a selection-only writer, then lets each
  // sheet mark what its objects need: a copied instance takes its whole module along.
  void SelectContents() override;
  cLayerSet GetSupportedProperties() const override;
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  void WriteXml(cXmlWriter& writer) const override;

private:
  QString m_name;
  QString m_prefix;
  int32_t m_dx = kDefaultDx;
  int32_t m_dy = kDefaultDy;
  cObjectList m_ports;
  oModInst* m_instance = nullptr;
};

// Sends each rename of the map up from the sender as an element rename (project event
// 24 without object: old name, new name), an entry only once no other entry still has
// its new name as old name. Renames that form a cycle are shown as an error and not
// sent; those sent before stand. False after a cycle.
bool SendElementRenames(oAny* sender, std::map<QString, QString> renames);

// Reads <module> into a new module of the schematic.
void ReadXmlModule(cXmlReadContext& reader, oAny* schematic);
