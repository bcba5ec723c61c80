// The controllers of the three views of the board design manager. A helper ties a
// stack of up to three sections (class, object, item) to its three list models: a
// selection in one section rebuilds the next section's list from it. It fills the
// sections' context menus with the entries every view shares, filters the item
// section by object type, opens the Properties dialog on a double click and hands the
// board's changes to its models.
#pragma once

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/kelvobasemodel.h"
#include "model/objecttypes.h"

#include <QIcon>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class BrdDesignManager;
class cMenuAddToGroup;
class cMenuRemoveFromGroup;
class oDrawing;
class DesignManagerSectionView;
class IDesignDocument;
class QAction;
class QActionGroup;
class QItemSelectionModel;
class oAny;

class DesignAspectHelper : public QObject {
  Q_OBJECT
public:
  using ObjectSet = KelvoBaseModelClass::ObjectSet;
  using ObjectTypeSet = std::unordered_set<eObjectType>;

  DesignAspectHelper(const QString& modeName, QObject* parent);
  // Releases the models later.
  ~DesignAspectHelper() override;

  const QString& ModeName() const { return modeName; }
  IDesignDocument* Document() const { return document; }
  DesignManagerSectionView* ClassView() const { return classView; }
  DesignManagerSectionView* ObjectView() const { return objectView; }
  DesignManagerSectionView* ItemView() const { return itemView; }
  KelvoBaseModelClass* ClassModel() const { return classModel; }
  KelvoBaseModelClass* ObjectModel() const { return objectModel; }
  KelvoBaseModelClass* ItemModel() const { return itemModel; }
  const ObjectTypeSet& VisibleTypes() const { return visibleTypes; }
  // The checkable entries of the Types submenu and their types.
  const QMap<QAction*, eObjectType>& TypeActions() const { return typeActions; }
  bool MenusBuilt() const { return menusBuilt; }

  void SetViews(DesignManagerSectionView* ClassView, DesignManagerSectionView* ObjectView,
                DesignManagerSectionView* ItemView);
  // For a helper without class section.
  void SetViews(DesignManagerSectionView* ObjectView, DesignManagerSectionView* ItemView);
  void SetDocument(IDesignDocument* document);
  // The models list the document anew.
  void Refresh();
  // Selects the rows that show the object in every section, clearing where none does.
  void SelectObject(oAny* object);
  void ResizeSectionColumns();
  // Each section's options under "<mode name>.Group.", ".Object." and ".Detail.".
  void SaveState(const std::function<void(const QString& key, const QString& value)>& setter) const;
  // True when any section found something; the Types menu then follows the item
  // section's restored type filter.
  bool RestoreState(const std::function<QVariant(const QString& key, const QVariant& defaultValue)>& getter);

  // Null without a document or for a row without object.
  oAny* ObjectFromIndex(const QModelIndex& index) const;
  // The objects of the selected rows in the order of the selection model.
  std::vector<oAny*> SelectedObjects(const QItemSelectionModel* selection) const;

signals:
  void VisibleTypesChanged(const std::unordered_set<eObjectType>& t);
  void SelectionChanged(QItemSelectionModel* Selection);

public slots:
  void SetVisibleTypes(const std::unordered_set<eObjectType>& t);
  void OnParameterChanged();
  void NetClassesUpdate(const std::vector<int>& Added, const std::vector<int>& Removed,
                        const std::vector<int>& Changed)
  {
    DoNetClassesUpdate(Added, Removed, Changed);
  }
  void PartialUpdate(const ObjectSet& Added, const ObjectSet& Removed, const ObjectSet& Changed,
                     bool IsSubDesignChange)
  {
    DoPartialUpdate(Added, Removed, Changed, IsSubDesignChange);
  }

protected slots:
  void ShowAllTypes();
  void ShowOnlyThisType(const QModelIndex& Index, QItemSelectionModel*);
  void TriggeredTypeAction(QAction* a);
  void OnRowDoubleClicked(const QModelIndex& ModelIndex);
  void UpdateSectionClass();
  void UpdateSectionObject(QItemSelectionModel* ClassSelection);
  void UpdateSectionItem(QItemSelectionModel* ObjectSelection);
  void SlotPropertiesFromSelection(const QModelIndex& Index);

protected:
  virtual void BuildClassMenu(BrdDesignManager* panel, DesignManagerSectionView* view);
  virtual void BuildObjectMenu(BrdDesignManager* panel, DesignManagerSectionView* view);
  virtual void BuildItemMenu(BrdDesignManager* panel, DesignManagerSectionView* view);
  // Drops the models; the derived helpers then make theirs.
  virtual void CreateModels();
  virtual void DoNetClassesUpdate(const std::vector<int>& Added, const std::vector<int>& Removed,
                                  const std::vector<int>& Changed)
  {
  }
  virtual void DoPartialUpdate(const ObjectSet& Added, const ObjectSet& Removed, const ObjectSet& Changed,
                               bool IsSubDesignChange);

  void ConnectViews();
  void BuildMenus();
  // The visible types become the item model's.
  void TakeShownTypes();
  // Refreshes the rows of one model after an edit step.
  static void ApplyToModel(KelvoBaseModelClass* model, const ObjectSet& Added, const ObjectSet& Removed,
                           const ObjectSet& Changed);
  void ReleaseModels();
  // Runs the Properties dialog of the object.
  static void RunPropertiesDialog(oAny* object);
  // The Types submenu with one checked entry per type the item model shows.
  void AddTypesMenu(ContextMenuTreeView::Menu* menu);
  // Entries that name what they do carry an identifier for the menus' users.
  static void SetIdentifier(ContextMenuTreeView::Action* entry, const char* identifier);
  // One entry that runs a slot of the panel on the section's selection.
  struct PanelEntry {
    const char* text;
    const char* identifier;
    const QIcon* icon;  // null: none
    DesignManagerContextActions::Action mask;  // None: always shown
    void (BrdDesignManager::*slot)(const QModelIndex&, QItemSelectionModel*);
  };
  static void AddPanelEntries(BrdDesignManager* panel, ContextMenuTreeView::Menu* menu,
                              const std::vector<PanelEntry>& entries);

  IDesignDocument* document = nullptr;
  DesignManagerSectionView* classView = nullptr;
  DesignManagerSectionView* objectView = nullptr;
  DesignManagerSectionView* itemView = nullptr;
  KelvoBaseModelClass* classModel = nullptr;
  KelvoBaseModelClass* objectModel = nullptr;
  KelvoBaseModelClass* itemModel = nullptr;
  ObjectTypeSet visibleTypes;
  QActionGroup* typeActionGroup = nullptr;
  QMap<QAction*, eObjectType> typeActions;
  bool menusBuilt = false;

private:
  QString modeName;
};

class ComponentAspectHelper : public DesignAspectHelper {
  Q_OBJECT
public:
  explicit ComponentAspectHelper(QObject* parent);

protected:
  void BuildObjectMenu(BrdDesignManager* panel, DesignManagerSectionView* view) override;
  void BuildItemMenu(BrdDesignManager* panel, DesignManagerSectionView* view) override;
  void CreateModels() override;
};

class SignalAspectHelper : public DesignAspectHelper {
  Q_OBJECT
public:
  explicit SignalAspectHelper(QObject* parent);

public slots:
  void NetClassesUpdate(const std::vector<int>& Added, const std::vector<int>& Removed,
                        const std::vector<int>& Changed)
  {
    DoNetClassesUpdate(Added, Removed, Changed);
  }

protected:
  void BuildClassMenu(BrdDesignManager* panel, DesignManagerSectionView* view) override;
  void BuildObjectMenu(BrdDesignManager* panel, DesignManagerSectionView* view) override;
  void BuildItemMenu(BrdDesignManager* panel, DesignManagerSectionView* view) override;
  // The "Ripup" submenu of the item section; it goes when none of its entries shows.
  void AddRipupMenu(BrdDesignManager* panel, ContextMenuTreeView::Menu* menu);
  void CreateModels() override;
  void DoNetClassesUpdate(const std::vector<int>& Added, const std::vector<int>& Removed,
                          const std::vector<int>& Changed) override;
};

class GroupAspectHelper : public DesignAspectHelper {
  Q_OBJECT
public:
  explicit GroupAspectHelper(QObject* parent);
  ~GroupAspectHelper() override;

  bool LastChangeWasSubDesignChange() const { return lastSubDesignChange; }

public slots:
  // Each edit is one undo step of a fixed name; the lists follow from the step's changes.
  void SlotGroupSectionNewGroup();
  // The chosen members, each once, make a new group.
  void SlotCreateNewGroup();
  void SlotClearSelectedGroup();
  // A chosen group inside another chosen one goes with its parent.
  void SlotDelSelectedGroup();
  void SlotUngroupSelectedGroup();
  void SlotViewGroupProperties();
  void SlotViewGroupItemProperties();
  // The menus of the two sections follow their selection.
  void OnGroupSelectionChanged(QItemSelectionModel* selection);
  void OnGroupItemSelectionChanged(QItemSelectionModel* selection);

public:
  // Whether the menu offers a group for the objects.
  bool PrepareAddToGroupMenu(const std::vector<oAny*>& objects);
  bool PrepareRemoveFromGroupMenu(const std::vector<oAny*>& objects);
  cMenuAddToGroup* AddToMenu() const { return addToMenu.get(); }
  cMenuRemoveFromGroup* RemoveFromMenu() const { return removeFromMenu.get(); }
  void PartialUpdate(const ObjectSet& Added, const ObjectSet& Removed, const ObjectSet& Changed,
                     bool IsSubDesignChange)
  {
    DoPartialUpdate(Added, Removed, Changed, IsSubDesignChange);
  }

protected:
  void BuildClassMenu(BrdDesignManager* panel, DesignManagerSectionView* view) override {}
  void BuildObjectMenu(BrdDesignManager* panel, DesignManagerSectionView* view) override;
  void BuildItemMenu(BrdDesignManager* panel, DesignManagerSectionView* view) override;
  void CreateModels() override;
  void DoPartialUpdate(const ObjectSet& Added, const ObjectSet& Removed, const ObjectSet& Changed,
                       bool IsSubDesignChange) override;

private:
  oDrawing* GroupDrawing() const;
  // The objects of the chosen rows of the section, in selection order.
  std::vector<oAny*> ChosenIn(DesignManagerSectionView* view) const;
  void RedrawGroupCanvas(oDrawing* drawing) const;
  // Without a drawing nothing happens; else one undo step of that name, then a redraw.
  void EditInGroupStep(const char* description, const std::function<void(oDrawing*)>& work);
  void ShowPropertiesOfCurrent(DesignManagerSectionView* view) const;
  // "Add To" and "Remove From" as plain menus, each when it has entries.
  void AddGroupMenus(QItemSelectionModel* selection, DesignManagerSectionView* view);
  // "Select in editor" when the helper belongs to a panel.
  void AddGroupSelectEntry(ContextMenuTreeView::Menu* menu);

  std::unique_ptr<cMenuAddToGroup> addToMenu;
  std::unique_ptr<cMenuRemoveFromGroup> removeFromMenu;

  bool lastSubDesignChange = false;
};
