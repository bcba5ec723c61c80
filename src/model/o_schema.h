// The schematic document and what it shares with hierarchical modules: parts,
// persistent groups, sheets and assembly variant definitions.
#pragma once

#include "model/o_any.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class cLibraryRef;
class oBoard;
class cNameTable;
class cSheetID;
class cSimulateDialog;
class cXmlChildReaders;
class cXmlReadContext;
class oHalcynTeamModel;

// An offset name of a module part that another object already has: the module
// instance that produces it and the name.
struct cNameConflict {
  oModInst* instance = nullptr;
  QString name;
};

// A chain of module instances from the module whose objects are looked at (element 0,
// an instance of that module) out to the instance placed on a top-level sheet.
using cModInstPath = std::vector<oModInst*>;

// A part of a module as one path shows it, with its entry for the assembly variant that
// the path's innermost instance selects (null when it selects none).
struct cHierarchicalPart {
  oPart* part = nullptr;
  oVariant* variant = nullptr;
};
// Hierarchical part names to their parts; among equal names the entry inserted last
// comes first.
using cHierarchicalPartMap = std::multimap<QString, cHierarchicalPart>;
// New hierarchical names to the old ones.
using cRenameMap = std::map<QString, QString>;

// The schematic's list of module-instance paths, depth first: a module's own paths come
// before those of the modules it places. Rebuilt on demand once module instances came
// or went.
class cModInstPaths
{
public:
  // Rebuilds the list when it is empty or marked dirty; the cursor goes before the
  // first path.
  void Begin(const oSchematic* owner);
  void Rebuild(const oSchematic* owner);
  void Clear();
  void MarkDirty() { m_dirty = true; }
  // Moves the cursor to the next path; false past the last.
  bool Next() { return ++m_cursor < int(m_paths.size()); }
  cModInstPath Current() const { return m_paths.at(size_t(m_cursor)); }
  int Count() const { return int(m_paths.size()); }
  const std::vector<cModInstPath>& GetPaths() const { return m_paths; }

private:
  std::vector<cModInstPath> m_paths;
  bool m_dirty = true;
  int m_cursor = -1;
};

// The instance names of the path from the outermost to the innermost, joined by ':'.
QString GetModInstPathText(const cModInstPath& path);
// The name through every instance of the path, innermost first.
QString GetHierarchicalNameThroughPath(const cModInstPath& path, const QString& name);

class oSchematicBase : public oAny
{
public:
  explicit oSchematicBase(oAny* owner = nullptr) : oAny(owner) {}
  // Shares the four lists and the simulation dialog with the source.
  oSchematicBase(const oSchematicBase& other) = default;

  KELVO_OBJECT_CAST(SchematicBase)

  QString GetDescription() const override { return m_description; }
  void SetDescription(const QString& text) { m_description = text; }
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override { return {&m_parts, &m_groups, &m_sheets, &m_variantDefs}; }
  bool Empty() const override;
  // Parts, module instances and groups share one set of names, nets another and busses
  // a third: a name is accepted when no other object of its set has it (the object's
  // own present name always is).
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  // The name when it is free in the object's set, else a free one made from it (from
  // N$, B$ or U$ for an empty name).
  QString MakeUniqueName(const oAny* object, const QString& proposed) const override;

  // The tables of the names in use: parts, module instances and groups share the part
  // table (U$), nets and busses have theirs (N$, B$). The schematic's tables exist once
  // per process; a module makes its own on first use.
  virtual cNameTable& GetPartNameTable() const;
  virtual cNameTable& GetNetNameTable() const;
  virtual cNameTable& GetBusNameTable() const;
  // The table of the object's kind; null for an object of none.
  cNameTable* GetNameTableFor(const oAny* object) const;
  // Records the names of the kind's objects in its table (a board element counts as a
  // part, a board signal as a net) and lets the partner drawing add its own.
  void FillNameTables(const oAny* kind) override;
  // Records the object's name as used (parts and nets; other kinds are ignored).
  virtual void RegisterName(const oAny* object) const;
  // Whether the name is free in the object's table; a bus also must not clash with the
  // busses or aliases of the sheets. Any other object: true.
  bool IsNameAcceptable(const oAny* object, const QString& name) const;
  // IsNameAcceptable; the schematic also reports which module instance's offset name a
  // refused part name is.
  virtual bool CheckNameWithInstances(const oAny* object, const QString& name, cNameConflict* conflict) const;
  // CheckNameWithInstances while the object's own provisional name (R&1) does not count
  // as R1 in use.
  virtual bool CheckProvisionalName(const oAny* object, const QString& name, cNameConflict* conflict) const;
  // The name when free, else a free one from the prefix (the name when the prefix is
  // null); recorded. A bus always gets the next B$ name.
  virtual QString GetNextFreeName(const oAny* object, const QString& name, const QString& prefix) const;
  // A name marked with '&' before its number that the table of the kind ("Part",
  // "ModInst", "SchematicGroup", "Net" or "Bus") does not hold yet; recorded. A null
  // text for an empty name or another kind.
  QString MakeProvisionalName(const QString& typeName, const QString& name) const;
  // The prefix the next generated names of the object's kind start from.
  void SetNamePrefix(const oAny* object, const QString& prefix);
  // The first bus over the sheets with that (canonical) name, the excluded one left out.
  oBus* FindBus(const QString& name, const oBus* excluded) const;
  // The first bus whose name starts with the alias of the bus name and ':'; null
  // when the name has no alias.
  oBus* FindBusByAlias(const QString& name, const oBus* excluded) const;
  // Whether a bus of the sheets has the alias of the name for other members. With a bus
  // given, its own name does not count (with the segment rule: a bus of at most one
  // segment may take any alias).
  bool HasBusAliasConflict(const QString& name, const oBus* bus, bool segmentRule) const;
  // 0 when the bus may take the name; 1 when the name's alias is taken for other
  // members (shown as an error when asked); 2 when another bus has the name or its
  // alias for the same members.
  int CheckBusName(const oBus* bus, const QString& name, bool showMessage) const;
  // A sheet that goes takes its module instances, placed gates and (with a board)
  // nets out one by one first, so that each removal keeps its own rules; a part tells
  // the project; a group that goes deletes or releases its members first.
  void BeforeChildRemoved(oAny* child) override;
  // A part that went takes its device set out of the embedded library when nothing
  // else uses it.
  void AfterChildRemoved(oAny* child) override;
  // A part is contained when one of the sheets places it.
  bool ContainsObject(const oAny* object, bool direct) const override;
  QString GetTypeName() const override { return QStringLiteral("SchematicBase"); }

  const cObjectList& GetSheets() const { return m_sheets; }
  const cObjectList& GetParts() const { return m_parts; }
  const cObjectList& GetGroups() const { return m_groups; }
  const cObjectList& GetVariantDefs() const { return m_variantDefs; }
  int GetSheetCount() const { return m_sheets.Count(); }
  // Sheet n counted from 1 over the live sheets; any n of 1 or less gives the first
  // sheet, one beyond the last gives null.
  oSheet* GetSheet(int number) const;
  // The 1-based position of the sheet; 0 when the sheet is not listed.
  int GetSheetNumber(const oSheet* sheet) const;
  // The variant definition of that name, ignoring case; null when there is none.
  oVariantDef* FindVariantDef(const QString& name) const;
  // The definitions' names in list order; withDefault puts an empty name, the default
  // variant, first.
  QStringList GetVariantNames(bool withDefault) const;
  // The n-th live definition counted from 1; null for 0 (the default variant) and
  // beyond the last.
  oVariantDef* GetVariantDefByIndex(int n) const;
  // 0 for an empty name (the default variant), else the 1-based position of the
  // definition of that name in any letter case; the count of definitions when none
  // has it.
  int GetVariantIndex(const QString& name) const;
  // Orders the definitions as the names are listed; definitions no name matches move
  // to the front and take the unmatched names in turn. A list of another length than
  // the definitions changes nothing.
  void SetVariantDefOrder(const QStringList& names);
  // Under undo, and only when the text differs.
  void ChangeDescription(const QString& text) override;
  // Keeps same-named nets of all sheets in step (class and name) and attribute
  // displays in step with renamed part and group attributes, then hands the event on.
  bool HandleEvent(cProjectEvent& event) override;
  // Raised while HandleEvent works on an event.
  bool IsHandlingEvent() const { return m_handlingEvent; }
  // The displays of a part's attribute on its placed gates, or a group's attribute
  // children, named oldName take newName.
  void RenameAttributeDisplays(oAny* object, const QString& newName, const QString& oldName);
  // strict: only a schematic without sheets is empty; otherwise one empty sheet may
  // stay. Parts, a second sheet or variant definitions are never empty.
  bool Empty(bool strict) const override;
  // The persistent group of exactly that name, or null.
  oAny* FindGroup(const QString& name) const;
  // The first gate instance of the part over the sheets in order; with a gate, the
  // first that places that gate.
  oInstance* FindInstance(const oPart* part, const oAny* gate) const;
  // The sheet of FindInstance's answer: the first sheet, in sheet order, that places a
  // gate of the part (that gate when one is given), or null.
  oSheet* FindSheetOfPart(const oPart* part, const oAny* gate) const;
  // The first instance of the module over the sheets in order. A schematic asked with
  // ownSheetsOnly 0 goes on to the sheets of its modules in list order; a module asked
  // with 0 hands the question to its schematic with 1, so its own sheets stay unsearched.
  oModInst* FindModuleInstance(const oModule* module, int ownSheetsOnly) const;
  // The net of that name over all sheets, or null.
  oNet* FindNet(const QString& name) const;
  // The class of the first net of that name; the default when no sheet has one.
  int GetNetClass(const QString& name, int defaultClass) const;
  // No part of the schematic or module has the name; in the schematic also no part of
  // a module through a module instance (M1:R1, R101).
  bool IsPartNameFree(const QString& name) const;
  // Whether a net of a sheet is in the net class.
  bool UsesNetClass(int netClass) const;
  // The schematic's embedded library with that reference (a module asks its schematic),
  // or null.
  oLibrary* FindLibrary(const cLibraryRef& reference) const;

  // ---- Module hierarchy ----
  // Moves, under undo, the net and bus wire ends at the ports of every instance of the
  // module: with a port, the ends at that port by (dx, dy); without one, the ends at
  // each port by the offset of its side (right dx, left -dx, top dy, bottom -dy), as
  // when the sides of the frame move by half a change of its size. The offsets are
  // turned with each instance.
  void MovePortConnections(int32_t dx, int32_t dy, oModule* module, oPort* port);
  // The same on the sheets of this schematic or module (a schematic also inside its
  // modules). A pin or another port at a moved port's place stays where it is, joined
  // by a new net wire; collinear net wires are joined afterwards.
  void FollowPortMove(int32_t dx, int32_t dy, oModule* module, oPort* port);
  // For a part inside a module: the old hierarchical name of every instance path whose
  // innermost module owns the part, to its new one, sorted by the old names.
  std::map<QString, QString> BuildRenameMap(const oPart* part, const QString& oldName) const;

  cSimulateDialog* GetSimulateDialog() const { return m_simulateDialog; }
  void SetSimulateDialog(cSimulateDialog* dialog) { m_simulateDialog = dialog; }

  // What a selection may take on the sheets in order: shown attributes with a value and
  // the objects of the selection types, entering placed gates, module instances and
  // groups only.
  void GetAllSelectableObjects(std::vector<oAny*>& objects) const;
  // The selectable objects that may join a group and belong to none yet; groups
  // themselves are left out.
  void GetGroupableObjects(cObjectSet& objects) const;
  // The selectable schematic groups without members, in group order: a sheet lists
  // them with its own objects.
  void GetEmptyGroupsForSheet(std::vector<oAny*>& groups) const;
  // Renames the net on every sheet, the port references of matching busses held aside
  // meanwhile; true when a sheet changed a name.
  bool SyncPortsWithNetName(const QString& oldName, const QString& newName);
  bool RenameBusOnAllSheets(const QString& oldName, const QString& newName);

  // Records the frame cells of the nets and placed objects of every sheet in the
  // drawing's tables; a call while a run is in progress returns at once.
  virtual void UpdateFramePositions();
  // In the window's hover-only group annotation mode: marks every schematic group whose
  // boundary holds the point as hovered, the others not, and repaints them.
  void UpdateGroupHover(int32_t x, int32_t y);

  // Copies the variant definitions, parts, groups and sheets of another schematic or
  // module (the source) into this one, filling the buffer's maps for the sheet copies;
  // the caller opens the undo step. The buffer's maps point to locals of this call only
  // while it runs.
  virtual void CopyContentFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation);
  // Leaves a duplicate that shares its lists with the source with empty lists of its
  // own, its own name tables and no simulation dialog.
  void ClearForCopy();

  // The schematic brings its tables up to date before a name question; a module asks
  // its schematic and fills its own tables when they are new.
  void PrepareNameTable(const oAny* object) const;
  // The top schematic: this one, or the owner of a module.
  const oSchematic* GetTopSchematic() const;
  // The part of exactly that name in the part list; the schematic also looks through
  // the module instances when asked for hierarchical names.
  virtual oPart* FindPart(const QString& name, bool hierarchical = false, oVariant** variant = nullptr) const;
  // The pin that a contact of the board element stands for, with the placed gate that
  // holds it; null (the instance untouched) when the element's part or the contact's
  // pin is not placed.
  oPin* FindPinOfContact(const oAny* element, const oAny* contact, oInstance** instance) const;
  // 1 for the only segment of its net (bus), 2 when it has siblings; plus 4 when a net
  // (bus) of its name is on more than one sheet.
  int GetSegmentNameSpread(const oSegment* segment) const;
  // Whether a bus on a sheet has the net among its members.
  bool IsBusMemberName(const QString& netName) const;
  // The first module instance of exactly that name on this container's own sheets.
  oModInst* FindModInst(const QString& name) const;
  // The first module instance of the module on this container's sheets; unless local
  // only, the schematic also looks inside its modules (a module asks its schematic).
  virtual oModInst* FindModInstOf(const oModule* module, bool localOnly) const;
  // Fills the map with the hierarchical name of every part of a module over every path
  // (a filter given: only the paths of that innermost module, only the paths through
  // that instance, only that part); answers the number of paths walked.
  int CollectHierarchicalParts(cHierarchicalPartMap& map, const oModule* moduleFilter, const oModInst* instanceFilter,
                               const oPart* partFilter) const;
  // The renames of the hierarchical part names that renaming the instance (or giving it
  // a new offset) causes, new name to old.
  void CollectPartRenamesForModInst(cRenameMap& map, const oModInst* instance, const QString& newName,
                                    int newOffset) const;
  // Old element name to new for the parts that the instance reaches, given its name and
  // offset before the change.
  void MapElementNamesForModInst(cRenameMap& map, const oModInst* instance, const QString& oldName,
                                 int oldOffset) const;
  // The board's elements and signals follow the instance's new name or offset (every
  // rename undoable, or plain for objects that a paste has just made).
  void RenameForModInstChange(oBoard* board, const oModInst* instance, const oModInst* before, bool plain) const;
  // Carries the renames out in passes, each entry once its new name is free of pending
  // old names; names that wait on each other for ever stop the program.
  static void RenameElementsInPasses(oBoard* board, cRenameMap map, bool plain);
  // The renames of the hierarchical names of a module part given a new name.
  void CollectPartRenamesForPart(cRenameMap& map, const oPart* part, const QString& newName) const;
  // The part that the hierarchical name stands for, or null.
  oPart* FindPartByHierarchicalName(const QString& name) const;
  // True when no part of this container has the name and none of a module is seen
  // under it (R1 inside M1 is M1:R1, or R101 through an offset of 100).
  bool IsHierarchicalPartName(const QString& name) const;

protected:
  // Swaps the oAny part and everything of this class with the other object.
  void ExchangeSchematicBase(oSchematicBase& other);
  bool SchematicBaseEquals(const oSchematicBase& other) const;

private:
  // Set while an event is handled, so that the events its own changes raise pass on
  // without being handled a second time.
  bool m_handlingEvent = false;
  QString m_description;
  cObjectList m_parts;
  cObjectList m_groups;
  cObjectList m_sheets;
  cObjectList m_variantDefs;
  cSimulateDialog* m_simulateDialog = nullptr;
  // A module's own name tables, shared with the copies undo keeps.
  struct tOwnNameTables;
  mutable std::shared_ptr<tOwnNameTables> m_ownNameTables;
};

// The text of the error shown when a bus name conflicts; for a name with an alias the
// existing bus's members are set against the new ones.
QString MakeBusConflictMessage(const QString& name, const oBus* bus);

class oSchematic : public oSchematicBase
{
public:
  explicit oSchematic(oAny* owner = nullptr);
  // The shallow copy the undo log keeps: the lists, the simulation dialog and the
  // publish model are shared with the source.
  oSchematic(const oSchematic& other) = default;
  ~oSchematic() override;

  KELVO_OBJECT_CAST(Schematic)

  // The name of the drawing.
  QString GetName() const override;
  QString GetTypeName() const override { return QStringLiteral("Schematic"); }
  oAny* Duplicate() const override { return new oSchematic(*this); }
  // The first module brings the schematic layers into a drawing that lacks them.
  void BeforeChildInserted(oAny* child) override;
  // Parts and variant definitions tell the project they came.
  void AfterChildInserted(oAny* child) override;
  // A module takes its instances with it; a variant definition tells the project.
  void BeforeChildRemoved(oAny* child) override;
  // A part goes with every gate of it on every sheet.
  int DeleteChild(oAny* child, int single = 1, bool wholePart = false) override;
  // Libraries and device sets the parts use, layers the sheets use.
  bool ContainsObject(const oAny* object, bool direct) const override;
  void Exchange(oAny* other) override;
  bool Equals(const oAny* other) const override;
  // Also brings the source schematic's device sets into the embedded libraries and
  // its modules (an equal module of the name is used, a different one is added under
  // a name with "$" and a letter), then makes the current assembly variant current
  // again so that the new parts show it.
  void CopyContentFrom(cGroupBuffer& buffer, oAny* source, const cTransformation& transformation) override;
  // Its own sheets, then every module's.
  void UpdateFramePositions() override;
  // Recomputes what the design derives from its objects: the member references of every
  // bus (modules first, without undo), the simulation flags of the placed gates, and
  // the sheet groups and placeholder attributes of the schematic groups. Loading
  // rebuilds only the bus references.
  void RefreshDerivedData();
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override;
  bool Empty() const override;
  // No global attributes, libraries or modules either.
  bool Empty(bool strict) const override;
  // Global attributes first, then the drawing.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  void WriteXml(cXmlWriter& writer) const override;

  // The cross-reference formats of labels and parts; empty for the program's default.
  const QString& GetXrefLabelFormat() const { return m_xrefLabelFormat; }
  const QString& GetXrefPartFormat() const { return m_xrefPartFormat; }
  // Plain setters for readers and set-up.
  void AssignXrefLabelFormat(const QString& format) { m_xrefLabelFormat = format; }
  void AssignXrefPartFormat(const QString& format) { m_xrefPartFormat = format; }
  // Under undo; nothing happens for the present format.
  void SetXrefLabelFormat(const QString& format);
  void SetXrefPartFormat(const QString& format);
  // The global attribute's value; a null text when the schematic has none of that name.
  QString GetGlobalAttribute(const QString& name) const;
  // Under undo; a new name is taken up by every placed gate whose symbol has a
  // placeholder for it.
  void SetGlobalAttribute(const QString& name, const QString& value);
  // The table as a whole under undo; changes maps each new name to its old one (empty
  // for an added attribute), and the gates' attribute displays follow them.
  void ReplaceGlobalAttributes(const QHash<QString, QString>& table, const QHash<QString, QString>& changes);
  // Removes the names the table has, with the gates' displays that show them without
  // a value of their own; false when none of the names was there.
  bool DeleteGlobalAttributes(const QStringList& names);
  QHash<QString, QString>& GetGlobalAttributes() { return m_globalAttributes; }
  const QHash<QString, QString>& GetGlobalAttributes() const { return m_globalAttributes; }
  const cObjectList& GetLibraries() const { return m_libraries; }
  const cObjectList& GetModules() const { return m_modules; }
  oHalcynTeamModel* GetTeamModel() const { return m_teamModel.get(); }
  // The text forms of the electrical-rule errors the user approved.
  const QStringList& GetApprovedErrors() const { return m_approvedErrors; }
  void SetApprovedErrors(const QStringList& texts) { m_approvedErrors = texts; }
  // 1 once an electrical rule check ran to its end; any change of the schematic clears it.
  uint8_t GetErcFlag() const { return m_ercFlag; }
  void SetErcFlag(uint8_t value) { m_ercFlag = value; }

  // Makes the variant of that name current (an empty name: none), with applyToParts
  // on every part too; the drawing's settings take the name as the definition has it.
  // False for an unknown name, which changes nothing.
  bool SetCurrentVariant(const QString& name, bool recordUndo, bool applyToParts);

  // The sheet of that number in the top schematic, or, with a module name, in the
  // first module of that name; null when there is none.
  oSheet* GetSheetByID(const cSheetID& id) const;
  // Moves a sheet to the place of another under the caller's undo step. from and to
  // come back as the old and new numbers (from 0 when a new sheet was made); the
  // result names the sheet at its new place, number 0 when nothing moved.
  cSheetID MoveSheet(cSheetID& from, cSheetID& to);
  // Between the schematic and a module, or two modules: a new sheet in the target
  // takes a copy of the content and the parts it places; the source sheet goes (its
  // container keeps a new empty sheet when it was the only one). Answers to.
  cSheetID MoveSheetToContainer(const cSheetID& from, const cSheetID& to);
  // The running number of the sheet over the whole design: the top schematic's sheets
  // first, then the sheets of each module in list order; 0 when it is none of them.
  int GetGlobalSheetNumber(const oSheet* sheet) const;
  // The live sheets of the schematic and of all its modules.
  int GetTotalSheetCount() const;
  // The schematic's sheets, then each module's sheets in module order.
  std::vector<oSheet*> GetAllSheets() const;
  // The running index of sheet n of the schematic (empty module name) or of the module
  // of that name in the order of GetAllSheets; n is capped at one past the last sheet,
  // which stands for a new sheet at the end. 0 for an unknown module.
  int GetSheetIndex(int number, const QString& module) const;
  // The module of that name; amp, amp.mod and AMP.MOD all find AMP. Null when none.
  oModule* FindModule(const QString& name) const;
  // The schematic's parts, then each module's parts in module order.
  std::vector<oPart*> GetAllParts() const;
  // The pin references of the nets on the modules' sheets; the schematic's own sheets
  // are walked by the callers that need them.
  std::vector<oPinRef*> GetAllPinRefs() const;
  // The modules in the order they are written: each after every module it places.
  // Modules that place each other in a cycle never become ready; they follow in list
  // order, so that none is lost.
  std::vector<oModule*> SortModulesByDependency() const;
  // Whether a net on a sheet of the schematic or of any module is in the net class.
  bool IsNetClassUsed(int netClass) const;

  // Every change empties the schematic's name tables and the drawing's frame-reference
  // tables; the next question fills them from the design as it is.
  void NotifyChanged(oAny* object) override;

  // The module-instance paths, cursor before the first.
  cModInstPaths& GetModInstPaths() const;
  // Looks through the module instances too when asked for hierarchical names.
  oPart* FindPart(const QString& name, bool hierarchical = false, oVariant** variant = nullptr) const override;
  oModInst* FindModInstOf(const oModule* module, bool localOnly) const override;
  // Every module instance of the module over all sheets but the module's own.
  std::vector<oModInst*> GetModuleInstances(const oModule* module) const;
  // The instance part of a hierarchical name of the module's part: for an offset name,
  // the first top instance of the module with that offset; else the text before the
  // last ':'.
  QString GetModInstPathName(const QString& hierarchicalName, const QString& ownName, const oModule* module) const;
  // The references of every embedded library of exactly that name, in list order.
  QList<cLibraryRef> GetLibraryRefsByName(const QString& name) const;
  // Gives the embedded library of the reference the next free "@n" name (rcl becomes
  // rcl@1, or rcl@2 when a local rcl@1 exists); false when there is no such library.
  bool RenameLibraryToFreeName(const cLibraryRef& reference);
  // Brings the embedded library of the library's reference up to date from it: the one
  // device set of the given one's name, or every device set that the library also holds
  // (the names of those it lacks go to missing, when given); whole also takes the
  // library's description. True when the update went through or there was nothing to
  // update; flags receives the update's result bits.
  bool UpdateLibraryAsset(const oLibrary* library, const oDeviceSet* deviceSet, int& flags, bool whole,
                          QStringList* missing);
  // Whether path:net names a chain of module instances whose innermost module has the
  // net.
  bool HasHierarchicalName(const QString& name) const;

  // The process-wide tables.
  cNameTable& GetPartNameTable() const override;
  cNameTable& GetNetNameTable() const override;
  cNameTable& GetBusNameTable() const override;
  // Fills the table of the object's kind when it needs filling, and refills the
  // modules' tables of a kind whose names went stale; the part table then also holds
  // the offset names of the parts of module instances with a positive offset.
  void EnsureNameTable(const oAny* object) const;
  // A part name is also refused when it is the offset name of a module part; the
  // conflict then names the module instance and the module part's name.
  bool CheckNameWithInstances(const oAny* object, const QString& name, cNameConflict* conflict) const override;
  // Whether a module instance (or a new one, without instance) on a sheet of the
  // container may take the offset: a multiple of 100, positive only in the top
  // schematic and for one instance there, and its parts' offset names must be free.
  // Unless only checking, the part table then holds the new offset names instead of
  // the old ones. The errors are shown when asked.
  bool CheckModInstOffset(const oModInst* instance, const oSchematicBase* container, const oModule* module,
                          int offset, bool showMessages, bool checkOnly) const;
  bool CheckOffsetOfInstance(const oModInst* instance, int offset, bool showMessages) const;
  bool CheckOffsetForNewInstance(const oSchematicBase* container, const oModule* module, int offset,
                                 bool showMessages, bool checkOnly) const;
  // Releases every old name of the pairs (old, new; either may be empty), then records
  // the new ones; a new name already taken is a conflict, stored when asked. After a
  // conflict, or when only checking, the table is left as it was. True without conflict.
  bool ReplacePartNames(const std::vector<std::pair<QString, QString>>& pairs, QString* conflict,
                        bool checkOnly) const;
  // The name question of a module's object, with the offset names that the module's
  // instances give a part: with check, the name or a null text when it or one of its
  // offset names is taken (the instances and names reported); with register, the name
  // recorded; otherwise a free name, made provisional until its offset names are free.
  QString CheckModulePartName(const oModule* module, const oAny* object, const QString& name, const QString& prefix,
                              bool check, bool registerName, std::vector<cNameConflict>* conflicts) const;

  // The readers of the children of the list elements of <schematic> by item tag:
  // "part", "schematic_group", "variantdef", "library", "sheet", "class", "module"
  // and "attribute" (those of their models register themselves), and "halcynteam".
  static cXmlChildReaders& ChildReaders();

private:
  std::shared_ptr<oHalcynTeamModel> m_teamModel;
  // Shared with the copies undo keeps; marked dirty by every change.
  std::shared_ptr<cModInstPaths> m_modInstPaths = std::make_shared<cModInstPaths>();
  QHash<QString, QString> m_globalAttributes;
  cObjectList m_libraries;
  cObjectList m_modules;
  QString m_xrefLabelFormat;
  QString m_xrefPartFormat;
  // Replaced when written by the approvals of the program's error list, when that list
  // holds this schematic's findings.
  mutable QStringList m_approvedErrors;
  uint8_t m_ercFlag = 0;
};

// The module of that name in the schematic (as oSchematic::FindModule), for code that
// only knows the schematic by its base.
oModule* FindModuleForward(const oSchematic* schematic, const QString& name);

// Set while a schematic part is deleted with all its gates, so that the board side
// following the deletion can tell it from the removal of a single gate.
extern bool PartDeletionInProgress;

// Holds PartDeletionInProgress set while it lives, and gives it back as it was.
class cPartDeletionScope
{
public:
  cPartDeletionScope() : m_was(PartDeletionInProgress) { PartDeletionInProgress = true; }
  ~cPartDeletionScope() { PartDeletionInProgress = m_was; }
  cPartDeletionScope(const cPartDeletionScope&) = delete;
  cPartDeletionScope& operator=(const cPartDeletionScope&) = delete;

private:
  bool m_was;
};

// Reads <schematic> into a new schematic that becomes the drawing's root.
void ReadXmlSchematic(cXmlReadContext& reader, oDrawing* drawing);

// The text form of an approved error as the file stores it ("," for a tab, "\" before a
// comma or backslash), and back.
QString EncodeApprovedErrorHash(const QString& text);
QString DecodeApprovedErrorHash(const QString& text);
