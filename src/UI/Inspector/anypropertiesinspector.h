// The inspector page of design objects: it collects one property record for what it
// inspects, lays out editor rows for the record's kinds group by group, keeps the rows
// up to date while the design changes and writes every edit back as one undo step.
// The concrete pages (one object, several objects) supply the objects and the rows.
#pragma once

#include "Document/Observer.h"
#include "UI/Inspector/PropertySet.h"
#include "UI/Inspector/inspector.h"
#include "dialogs/widgets/foldwidget.h"
#include "model/layerset.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QVBoxLayout;
class cAnyPropertiesInspector;
class cCheckBox;
class cCmdBusDialog;
class cDialogItem;
class cUnitEdit;
class cFoldWidget;
class cInspectorAttributeEditor;
class cInspectorGroupItemsEditor;
class cStringEdit;
class oAny;
class oDrawing;
class oNet;

// The kinds whose rows only ever show derived or library texts.
extern const cLayerSet ReadOnlyPropertyKinds;

// The kinds shown for one object: what it supports, its groups, and the texts and
// library references its class adds. The record tells whether a wire is an arc.
cLayerSet GetInspectorKinds(const oAny* object, const PrimitiveAttributeValues& record);

// The level above an object in the property groups: a module instance's module, else its
// owner.
oAny* OwnerLevelOf(oAny* object);

// Whether the object lies inside a package (a library's footprint or an element's).
bool LiesInPackage(const oAny* object);

// Tells the inspector of design changes that concern what it shows: the selected
// objects, their parts and their owners. Changes elsewhere leave the page alone.
class cInspectorDesignChangeObserver : public cObserver {
public:
  cInspectorDesignChangeObserver(oDrawing* drawing, cAnyPropertiesInspector* inspector);

  void OnObjectAdded(oAny* object) override;
  void OnObjectRemoved(oAny* object) override;
  void OnObjectChanged(oAny* object, oAny* oldCopy) override;
  // A changed selection has other owners.
  void OnObjectSelected(oAny* object) override;
  void OnObjectsSelected(const std::vector<oAny*>& objects) override;
  void OnObjectDeselected(oAny* object) override;
  void OnObjectsDeselected(const std::vector<oAny*>& objects) override;
  void Enable() override;
  // At the end of each outermost step: the changed rows, once, when something that
  // concerns the page changed.
  void ProcessChanges() override;
  // An undo changes objects as a step does, and not every undo is followed by the end
  // of a step (a command takes back a step that turned out refused, and goes on).
  void ProcessUndoneChanges() override { ProcessChanges(); }

  bool IsDirty() const { return dirty; }

private:
  // Whether the object, a part of it or one of its owners is selected in the drawing.
  bool Concerns(oAny* object) const;

  void ForgetSelectedOwners() { ownersKnown = false; }

  oDrawing* drawing;
  cAnyPropertiesInspector* inspector;
  bool dirty = false;
  // Every owner of a selected object, gathered once per step: a step that changes many
  // objects asks for each of them.
  mutable QSet<oAny*> selectedOwners;
  mutable bool ownersKnown = false;
};

// One section of the properties panel: the kinds to show for one object under its
// type name.
struct cPropertyGroup {
  cLayerSet kinds;
  QString title;
  oAny* object = nullptr;
};

class cAnyPropertiesInspector : public cInspector {
  Q_OBJECT
public:
  cAnyPropertiesInspector(QWidget* parent, const cInspectorViewState& state, bool dialogMode);
  ~cAnyPropertiesInspector() override;

  // ---- cInspector ----
  // The Properties dialog's OK: every editor accepts, names are checked, and all that
  // changed is applied as one step. False keeps the dialog open.
  bool Apply() override;
  // Apply, and the panel built afresh in any case.
  bool ApplyAndRebuild() override;
  void SetSuspendUpdates(std::function<void()> callable) override;
  void SetResumeUpdates(std::function<void()> callable) override;
  // The observer stays until the page goes: the page may leave the panel while its
  // observer is at work.
  void StopFollowingDrawing() override;

  // ---- the write path ----
  // A row's edit of one kind, applied to every inspected object in one step.
  void ChangeProperty(int kind);
  // The bus name editor's edit, committed in one step.
  void ApplyNameChange();
  // The record that applies one kind, or every changed one (pkSelf), to the object.
  PrimitiveAttributeValues MakeApplySet(oAny* object, int kind);
  void AfterApply(const PrimitiveAttributeValues& applied);

  // ---- attributes of the inspected objects, each one step ----
  // An object that has the attribute already takes the value; the others get a new one.
  bool AddAttribute(const QString& name, const QString& value, int display);
  bool RenameAttribute(const QString& oldName, const QString& newName, const QString& value);
  bool SetAttributeValue(const QString& name, const QString& value);
  bool RemoveAttribute(const QString& name);

  // ---- collecting and the panel ----
  // Collects the record afresh; with reset the record starts empty, else only its
  // present kinds are emptied first.
  void Reload(bool reset);
  void Rebuild();
  QWidget* BuildPanel(const QList<cPropertyGroup>& groups, QString& title);
  // Registers a row's editor under its kind: outside dialog mode its edits apply at
  // once; it is read-only unless the kind may change.
  void RegisterRowEditor(cDialogItem* editor, int kind, bool forceReadOnly = false);
  void UpdateReadOnly();
  // Makes the editor read-only for a reason of its row's own, which UpdateReadOnly
  // keeps whatever the kind allows.
  void KeepReadOnly(cDialogItem* editor);
  bool IsReadOnlyKind(int kind) const;
  void RefreshKind(int kind);
  void ShowMixedValue(cDialogItem* editor, int kind);
  // The item holds off the owner's updates around each edit, with the callables the
  // owner set so far; later ones reach it through SetSuspendUpdates and SetResumeUpdates.
  void PassUpdateHooks(cDialogItem* editor);

  // The concrete pages' share.
  virtual void CommitPendingEdits() {}
  virtual void RefreshNameEditor() {}
  virtual oDrawing* GetDrawing() const = 0;
  // Angles as real numbers (boards and packages) rather than whole degrees.
  virtual bool AllowsFreeAngles() const = 0;
  virtual bool IsInBoard() const = 0;
  virtual void AdjustShownKinds(cLayerSet& kinds) { (void)kinds; }
  virtual bool IsSingleObject() const { return false; }
  virtual int GetObjectCount() const { return GetObjects().size(); }
  // The type code of the objects, 37 when they differ.
  virtual int GetObjectType() const;
  // The type code shared by the objects' owners; 37 when they differ or one has none.
  virtual int GetOwnerType() const { return 37; }
  virtual bool HasNoCurrentVariant() const { return false; }
  // One record for all inspected objects: the kinds they all hold, the first object's
  // values, and as changeable the kinds every object may change.
  virtual void CollectProperties(PrimitiveAttributeValues& record);
  virtual void AdjustChangeableKinds(PrimitiveAttributeValues& record) { (void)record; }
  // Applies one kind, or every changed kind for pkSelf, to every inspected object;
  // false when one refused. Of several objects each takes only what the user changed,
  // not the values of the first.
  virtual bool ApplyProperty(int kind);
  // One object: the object, then its owners below the drawing's root. Several: the
  // kinds they share.
  virtual QList<cPropertyGroup> GetPropertyGroups();
  virtual bool IsMixed(int kind) const
  {
    (void)kind;
    return false;
  }
  virtual void AddLeadingSections(QVBoxLayout* layout) { (void)layout; }
  virtual void AddTrailingSections(QVBoxLayout* layout) { (void)layout; }
  virtual bool AddToGroup(const QString& groupName)
  {
    (void)groupName;
    return false;
  }
  // The attribute table of gate instances, elements or groups: folded under the
  // properties in the panel, a read-only row of the grid in dialog mode.
  virtual void AddAttributesSection(QVBoxLayout* layout);
  void AddAttributesRows(QGridLayout* grid, int& row);
  // "Items in Group" and the members' table below the rows of one inspected object,
  // when the objects are groups and the group has members.
  void AddGroupItemsRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object);
  // The rows of the kinds for one group's object, always in the same order whatever the
  // object; the row counter advances once per row.
  virtual void AddRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object);
  // The layers the layer rows offer: those every inspected object allows.
  virtual cLayerSet GetAllowedLayers() const;
  // The commands whose buttons the quick actions section offers; none here.
  virtual cLayerSet GetCommandCodes() const { return cLayerSet(); }
  // Appends the quick actions section, one button per command that applies here; null
  // and nothing appended when none applies.
  virtual cFoldWidget* AddQuickActions(QVBoxLayout* layout, const cLayerSet& commands);
  // The quick actions section built again for what the objects now allow.
  virtual void RebuildActionsPanel();
  // A new properties panel in the existing properties section.
  void RebuildPropertiesPanel();
  virtual void ClearPanel();
  virtual void LoadRotation();
  virtual QList<oAny*> GetObjects() const = 0;
  virtual void ResetCaches() {}
  // After a design change: only the rows whose values changed, and the derived texts.
  virtual void RefreshChangedRows();
  virtual void RefreshExtras() {}
  virtual void SaveFoldStates();

  // What the reference rows show: the name of the kind's library object, with its
  // version when the record holds one ("R (Version 3)"); the hierarchy as part@path.
  QString GetReferenceText(int nameKind) const;
  QString GetHierarchyText() const;

  const PrimitiveAttributeValues& GetProperties() const { return properties; }
  bool IsDialogMode() const { return dialogMode; }
  const std::map<int, std::vector<cDialogItem*>>& GetRowRegistry() const { return rowRegistry; }
  cInspectorDesignChangeObserver* GetObserver() const { return observer.get(); }
  QWidget* GetPropertiesWidget() const { return propertiesWidget; }
  cFoldWidget* GetPropertiesFold() const { return propertiesFold; }
  cFoldWidget* GetAttributesFold() const { return attributesFold; }
  cInspectorAttributeEditor* GetAttributeEditor() const;
  cInspectorGroupItemsEditor* GetGroupItemsEditor() const;

public slots:
  void ResetAfterStateChanged() override;
  // The value row's "overwrites device name" box; the base has no device name to show.
  virtual void OverwritesDeviceNameSlot(bool on) { (void)on; }

protected:
  // The sheets a net lies on, each with the frame rows and columns it covers there.
  void AddAllocationTable(oNet* net, QGridLayout* grid, int& row);
  // The page follows the drawing's changes from here on.
  void ObserveDrawing(oDrawing* drawing);
  // The rotation as the rotation fields give it ("SMR90").
  QString GetRotationText() const;
  // Every changed kind (pkSelf) applied to several objects: the kinds the user edited,
  // all that each object is to take, as the record holds the values of only one of
  // them. None otherwise: each object takes what MakeApplySet gives.
  std::optional<cLayerSet> GetEditedKinds(int kind, int objectCount);
  PrimitiveAttributeValues MakeApplySet(oAny* object, int kind, const std::optional<cLayerSet>& edited);

  const bool dialogMode;
  bool nameNeedsCheck = false;
  int nameCheckMode = 0;
  // The name row's bus editor, and the value row's line (null for a text's lines).
  cCmdBusDialog* busNameEditor = nullptr;
  cStringEdit* valueEditor = nullptr;
  bool forceRebuild = false;
  std::unique_ptr<cInspectorDesignChangeObserver> observer;
  bool followsDrawing = true;
  std::map<int, std::vector<cDialogItem*>> rowRegistry;
  QSet<cDialogItem*> keptReadOnly;
  QPointer<QWidget> propertiesWidget;
  QVBoxLayout* mainLayout = nullptr;
  QPointer<cFoldWidget> actionsFold;
  QPointer<cFoldWidget> propertiesFold;
  QPointer<cFoldWidget> attributesFold;
  QPointer<cInspectorAttributeEditor> attributeEditor;
  QPointer<cInspectorGroupItemsEditor> groupItemsEditor;
  std::function<void()> suspendUpdates;
  std::function<void()> resumeUpdates;
  PrimitiveAttributeValues properties;
  // The record as collected, before any edit: what the user changed is the difference.
  PrimitiveAttributeValues collected;
  int angleInt = 0;
  double angleReal = 0;
  bool spin = false;
  bool mirror = false;

  // ---- the rows, each builder adding its rows for the kinds it finds in the set ----
  // The name; a bus is named through the bus editor, which spans the row.
  void AddNameRow(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object);
  // A module instance's part-name offset and its module's variant.
  void AddOffsetRow(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object);
  void AddVariantRow(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object);
  // A module's name, prefix and frame size; its ports when the group is the module.
  void AddModuleRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object);
  void AddValueRow(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddAttributeRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddInfoRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddLineRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddTextRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddLayerRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddPolygonRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddPinRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object);
  void AddPadRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddNetClassRow(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddViaLengthRow(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddFrameRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddXrefRow(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddLibraryRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddFlagRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddDescriptionRow(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddGroupOptionRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddGroupsRow(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object);
  // Placement and geometry: the points, the angle with mirror and spin, a wire's curve,
  // an arc's centre, radius and angles, a dimension's lines and unit.
  void AddPointRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddRotationRows(const cLayerSet& kinds, QGridLayout* grid, int& row, bool freeAngles);
  void AddCurveRow(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddArcRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  void AddDimensionRows(const cLayerSet& kinds, QGridLayout* grid, int& row);
  // A length editor on the field, in the drawing's unit.
  cUnitEdit* MakeLengthEdit(int32_t* field);
  // The editor in column 1 of a new row, registered, with its label for a buddy.
  void PlaceEditorRow(QGridLayout* grid, int& row, const QString& label, cDialogItem* editor, int kind,
                      bool forceReadOnly = false);
  // A check box row: a plain label and the box, which has a text of its own only where
  // the box needs a remark.
  cCheckBox* PlaceCheckRow(QGridLayout* grid, int& row, const QString& label, bool* field, int kind,
                          const QString& boxText = QString());

private:
  // The two callables around a change of this page; when one is missing the change
  // still goes through, unsuspended, and the omission is reported.
  bool BeginOwnChange();
  void EndOwnChange(bool suspended);
};
