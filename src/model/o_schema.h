// The schematic document and what it shares with hierarchical modules: parts,
// persistent groups, sheets and assembly variant definitions.
#pragma once

#include "model/o_any.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class cLibraryRef;
class cSheetID;
class cSimulateDialog;
class cXmlChildReaders;
class cXmlReadContext;
class oHalcynTeamModel;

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
  // a third: a name is accepted when no other object of its set has it.
  bool AcceptsChild(const oAny* object, const QString& name) const override;
  // The name when it is free in the object's set, else a free one made from it (from
  // N$, B$ or U$ for an empty name).
  QString MakeUniqueName(const oAny* object, const QString& proposed) const override;
  // A group that goes deletes or releases its members first.
  void BeforeChildRemoved(oAny* child) override;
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
  // The persistent group of exactly that name, or null.
  oAny* FindGroup(const QString& name) const;
  // The first gate instance of the part over the sheets in order; with a gate, the
  // first that places that gate.
  oInstance* FindInstance(const oPart* part, const oAny* gate) const;
  // The net of that name over all sheets, or null.
  oNet* FindNet(const QString& name) const;
  // No part of the schematic or module has the name.
  bool IsPartNameFree(const QString& name) const;
  // Part names into the part table, net names into the net table; the partner board
  // is asked for its names of the kind through the project.
  void CollectUsedNames(const oAny* kind) override;
  // Whether a net of a sheet is in the net class.
  bool UsesNetClass(int netClass) const;
  // The schematic's embedded library with that reference (a module asks its schematic),
  // or null.
  oLibrary* FindLibrary(const cLibraryRef& reference) const;

  cSimulateDialog* GetSimulateDialog() const { return m_simulateDialog; }
  void SetSimulateDialog(cSimulateDialog* dialog) { m_simulateDialog = dialog; }

  // The frame positions of the nets and instances on every sheet; a schematic
  // without frames has none to compute.
  virtual void UpdateFramePositions() {}

protected:
  // Swaps the oAny part and everything of this class with the other object.
  void ExchangeSchematicBase(oSchematicBase& other);
  bool SchematicBaseEquals(const oSchematicBase& other) const;

private:
  QString m_description;
  cObjectList m_parts;
  cObjectList m_groups;
  cObjectList m_sheets;
  cObjectList m_variantDefs;
  cSimulateDialog* m_simulateDialog = nullptr;
};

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
  void Exchange(oAny* other) override;
  bool Equals(const oAny* other) const override;
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override;
  bool Empty() const override;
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
  QHash<QString, QString>& GetGlobalAttributes() { return m_globalAttributes; }
  const QHash<QString, QString>& GetGlobalAttributes() const { return m_globalAttributes; }
  const cObjectList& GetLibraries() const { return m_libraries; }
  const cObjectList& GetModules() const { return m_modules; }
  oHalcynTeamModel* GetTeamModel() const { return m_teamModel.get(); }
  // The text forms of the electrical-rule errors the user approved.
  const QStringList& GetApprovedErrors() const { return m_approvedErrors; }
  void SetApprovedErrors(const QStringList& texts) { m_approvedErrors = texts; }

  // Makes the variant of that name current (an empty name: none), with applyToParts
  // on every part too; the drawing's settings take the name as the definition has it.
  // False for an unknown name, which changes nothing.
  bool SetCurrentVariant(const QString& name, bool recordUndo, bool applyToParts);

  // The sheet of that number in the top schematic, or, with a module name, in the
  // first module of that name; null when there is none.
  oSheet* GetSheetByID(const cSheetID& id) const;
  // The running number of the sheet over the whole design: the top schematic's sheets
  // first, then the sheets of each module in list order; 0 when it is none of them.
  int GetGlobalSheetNumber(const oSheet* sheet) const;
  // The live sheets of the schematic and of all its modules.
  int GetTotalSheetCount() const;

  // The readers of the children of the list elements of <schematic> by item tag:
  // "part", "schematic_group", "variantdef", "library", "sheet", "class", "module"
  // and "attribute" (those of their models register themselves), and "halcynteam".
  static cXmlChildReaders& ChildReaders();

private:
  std::shared_ptr<oHalcynTeamModel> m_teamModel;
  QHash<QString, QString> m_globalAttributes;
  cObjectList m_libraries;
  cObjectList m_modules;
  QString m_xrefLabelFormat;
  QString m_xrefPartFormat;
  // Replaced when written by the approvals of the program's error list, when that list
  // holds this schematic's findings.
  mutable QStringList m_approvedErrors;
};

// Reads <schematic> into a new schematic that becomes the drawing's root.
void ReadXmlSchematic(cXmlReadContext& reader, oDrawing* drawing);

// The text form of an approved error as the file stores it ("," for a tab, "\" before a
// comma or backslash), and back.
QString EncodeApprovedErrorHash(const QString& text);
QString DecodeApprovedErrorHash(const QString& text);
