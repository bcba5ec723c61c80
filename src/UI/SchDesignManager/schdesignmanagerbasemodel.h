// The common base of the schematic design manager's lists. The row and change machinery
// is the design managers' item model base; this layer speaks the schematic lists'
// language (populate from the driving section's selection, accept objects below the
// chosen parents, rebuild when a step is too much for an update) and writes the type
// cell that every object row starts with.
#pragma once

#include "UI/kelvobasemodel.h"
#include "model/o_sheet.h"

class QItemSelectionModel;
class QStandardItem;

// Pointer values that a net class row stores for its sheet; readers must use this type.
Q_DECLARE_METATYPE(oSheet*)

class cSchDesignManagerBaseModel : public KelvoBaseModelClass {
  Q_OBJECT
public:
  explicit cSchDesignManagerBaseModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);

  // Set by change processing when only a rebuild shows the step correctly; the page
  // clears it and populates again.
  bool rebuildPending = false;

  // ---- Add hooks: append a row for a new object when this list shows its type. ----
  virtual void AddAttribute(oAttribute* object) {}
  virtual void AddBoardGroup(oBoardGroup* object) {}
  virtual void AddBus(oBus* object) {}
  virtual void AddCircle(oCircle* object) {}
  virtual void AddContact(oContact* object) {}
  virtual void AddContactRef(oContactRef* object) {}
  virtual void AddDimension(oDimension* object) {}
  virtual void AddElement(oElement* object) {}
  virtual void AddFrame(oFrame* object) {}
  virtual void AddHole(oHole* object) {}
  virtual void AddModInst(oModInst* object) {}
  virtual void AddNet(oNet* object) {}
  virtual void AddInstance(oInstance* object) {}
  virtual void AddJunction(oJunction* object) {}
  virtual void AddLabel(oLabel* object) {}
  virtual void AddPinRef(oSheet* sheet, oPinRef* object, oNet* net) {}
  virtual void AddPin(oAny* sheet, oPin* object, oAny* instance) {}
  virtual void AddPortRef(oSheet* sheet, oPortRef* object, oAny* owner) {}
  virtual void AddPort(oAny* sheet, oPort* object, oAny* instance) {}
  virtual void AddProbe(oProbe* object) {}
  virtual void AddRectangle(oRectangle* object) {}
  virtual void AddSchematicBase(oSchematicBase* object) {}
  virtual void AddSchematicGroup(oSchematicGroup* object) {}
  virtual void AddSignal(oSignal* object) {}
  virtual void AddVia(oVia* object) {}
  virtual void AddWire(oWire* object) {}
  virtual void AddText(oText* object) {}
  virtual void FillBoardGroupRow(int row, oBoardGroup* object) {}

  // Whether an inserted object belongs here: its parent is one of the chosen parents.
  virtual bool AcceptsObject(oAny* object);
  // Adds the object of every selected column-0 index, null for a label row; a null
  // entry accepts nothing, because a parent of an object with an owner is never null.
  void CollectSelection(QItemSelectionModel* selection) override;
  // Fills the list for the driving section's selection (may be null).
  virtual void Populate(QItemSelectionModel* selection) {}
  virtual ObjectTypeSet GetObjectTypes() const { return ObjectTypeSet(); }
  // Attaches another document (or none) and fills anew inside one model reset.
  void SetDocument(IDesignDocument* document) { SetDrawing(document); }
  virtual void ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                              const ParentSet& affectedOwners);
  // Removes the object's top-level row and its index entry.
  virtual void RemoveObject(oAny* object) { KelvoBaseModelClass::RemoveObjectRow(object); }
  virtual void Refresh() { RebuildInOneReset(nullptr); }

  // The row item of each listed object; a later registration replaces the earlier one.
  QStandardItem* ObjectIndexItem(oAny* object) const { return RowItemOf(object); }
  const ParentSet& AcceptedParents() const { return GetParentSet(); }
  static oAny* ParentOf(const oAny* object) { return ParentObjectOf(object); }
  void RegisterObject(QStandardItem* item, oAny* object) { RegisterRowItem(item, object); }
  void RegisterObject(const QModelIndex& index, oAny* object) { RegisterRowObject(index, object); }
  // Type name (as text, tool tip and sort text) and icon in column 0 of the row.
  void SetTypeCell(int row, oAny* object);
  // The cell's edit text; the cell is made when the row has none there yet.
  void SetCell(int row, int column, const QString& text);
  void AddObject(oAny* object) { AddObjectRows(object); }
  // Refills the row through its fill hook, or drops it when the object is no longer
  // accepted; module instance rows keep what they show.
  void UpdateRow(oAny* object) { RefillObjectRow(object, RowItemOf(object)); }
  void CollectAffectedOwners(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                             ParentSet& set) const
  {
    CollectChangedParents(inserted, removed, changed, set);
  }
  // The text of a cell without a value.
  static QString NoValueText() { return QStringLiteral("--"); }

  // ---- The item model base's operations under the names the schematic lists use. ----
  bool Accepts(oAny* object) final { return AcceptsObject(object); }
  void Rebuild(QItemSelectionModel* master) final { Populate(master); }
  ObjectTypeSet ShownTypes() const final { return GetObjectTypes(); }
  void ApplyPartialUpdate(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                          const ParentSet& parents) final
  {
    ProcessChanges(inserted, removed, changed, parents);
  }
  void RemoveObjectRow(oAny* object) final { RemoveObject(object); }
  void AppendAttributeRow(oAttribute* object) final { AddAttribute(object); }
  void AppendGroupRow(oBoardGroup* object) final { AddBoardGroup(object); }
  void AppendBusRow(oBus* object) final { AddBus(object); }
  void AppendCircleRow(oCircle* object) final { AddCircle(object); }
  void AppendContactRow(oContact* object) final { AddContact(object); }
  void AppendContactRefRow(oContactRef* object) final { AddContactRef(object); }
  void AppendDimensionRow(oDimension* object) final { AddDimension(object); }
  void AppendElementRow(oElement* object) final { AddElement(object); }
  void AppendFrameRow(oFrame* object) final { AddFrame(object); }
  void AppendHoleRow(oHole* object) final { AddHole(object); }
  void AppendModInstRow(oModInst* object) final { AddModInst(object); }
  void AppendNetRow(oNet* object) final { AddNet(object); }
  void AppendInstanceRow(oInstance* object) final { AddInstance(object); }
  void AppendJunctionRow(oJunction* object) final { AddJunction(object); }
  void AppendLabelRow(oLabel* object) final { AddLabel(object); }
  void AppendPinRefRow(oSheet* sheet, oPinRef* object, oNet* net) final { AddPinRef(sheet, object, net); }
  void AppendPinRow(oAny* context, oPin* object, oAny* owner) final { AddPin(context, object, owner); }
  void AppendPortRefRow(oSheet* sheet, oPortRef* object, oAny* owner) final { AddPortRef(sheet, object, owner); }
  void AppendPortRow(oAny* context, oPort* object, oAny* owner) final { AddPort(context, object, owner); }
  void AppendProbeRow(oProbe* object) final { AddProbe(object); }
  void AppendRectangleRow(oRectangle* object) final { AddRectangle(object); }
  void AppendSchematicBaseRow(oSchematicBase* object) final { AddSchematicBase(object); }
  void AppendSchematicGroupRow(oSchematicGroup* object) final { AddSchematicGroup(object); }
  void AppendSignalRow(oSignal* object) final { AddSignal(object); }
  void AppendViaRow(oVia* object) final { AddVia(object); }
  void AppendWireRow(oWire* object) final { AddWire(object); }
  void AppendTextRow(oText* object) final { AddText(object); }
  void FillGroupRow(int row, oBoardGroup* object) final { FillBoardGroupRow(row, object); }

protected:
  void AddAcceptedParent(oAny* object) { InsertParent(object); }
};
