// The Browser page of the schematic design manager: the open schematic through one of
// three views (Parts, Nets, Groups), each a column of sections in a splitter whose
// chosen rows decide what the next section lists. Chosen rows are shown in the drawing
// while the design managers' "select in design" option is on; a double click opens the
// properties of a row's object. The page owns its eight lists and no design data.
#pragma once

#include "dialogs/widgets/designmanagerbase.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class IDesignDocument;
class QItemSelectionModel;
class QMenu;
class SchDesignManagerSectionView;
class cCenterAlignCheckboxDelegate;
class cMenuAddToGroup;
class cMenuRemoveFromGroup;
class cSchDesignManagerBaseModel;
class cSchDesignManagerGroupItemsModel;
class cSchDesignManagerGroupsModel;
class cSchDesignManagerItemsModel;
class cSchDesignManagerNetClassAndBusModel;
class cSchDesignManagerNetItemsModel;
class cSchDesignManagerNetsModel;
class cSchDesignManagerPartsModel;
class cSchDesignManagerSheetsModel;
class oAny;
class oDrawing;
class oSheet;

namespace Ui {
class NavigatorPage;
}

class NavigatorPage : public QWidget {
  Q_OBJECT
public:
  enum NavigatorViews { VIEW_Groups = 0, VIEW_Nets = 1, VIEW_Parts = 2 };
  Q_ENUM(NavigatorViews)

  using ObjectSet = BaseDesignManager::ObjectSet;

  explicit NavigatorPage(IDesignDocument* document = nullptr, QWidget* parent = nullptr);
  ~NavigatorPage() override;

  // Binds the page and every list to the document's drawing; null unbinds them.
  void SetDocument(IDesignDocument* document);
  IDesignDocument* GetDocument() const { return document; }
  oDrawing* GetDrawing() const { return drawing; }
  void SetView(NavigatorViews view);
  NavigatorViews GetView() const { return currentView; }
  // Shows the page's current state: the group tree in the Groups view, else the sheet
  // lists with the editor's current sheet chosen.
  void Refresh();
  void OnSheetOrganisation();
  void LoadGroupView();
  // One edit step's batch: every list follows it, whichever view is shown.
  void OnObjectsChanged(const ObjectSet& added, const ObjectSet& removed, const ObjectSet& changed);
  void OnNetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                           const std::vector<int>& changed);
  // Shows the chosen rows of the current view in the drawing again.
  void ReapplySelection();
  // The stored view under "View"; a missing or unknown name gives the Parts view.
  void RestoreState(BaseDesignManager::Reader reader);
  void SaveState(BaseDesignManager::Writer writer);

  // The object of the index's row (column 0); null without.
  static oAny* ObjectOfRow(const QModelIndex& index);
  // The objects of the selected rows in selection order, rows without object left out.
  static std::vector<oAny*> CollectSelectedRowObjects(const QItemSelectionModel* selection);
  // Queues the command text at the editor window of the drawing's canvas; nothing
  // without one.
  static void SendCommand(oDrawing* drawing, const QString& text);

  // The selection of the sheets list as its More menu sees it: "sheet", "module" or
  // "All Sheets" for one such row in column 0, "other" for anything else.
  static QString ClassifySheetSelection(const QItemSelectionModel* selection);
  // Deletes the design objects selected in the section in one undo step: gates that
  // need not be placed first, a locked object stopping the rest with its message, and
  // the chosen groups last.
  static void DeleteSelected(oDrawing* drawing, SchDesignManagerSectionView* section);
  // Deletes the outermost of the persistent groups selected in the section.
  static void DeleteSelectedGroups(oDrawing* drawing, SchDesignManagerSectionView* section);

  // The More menus of the sections, filled from the section's selection.
  void BuildSheetsMenu(const QItemSelectionModel* selection);
  void BuildPartsMenu(const QItemSelectionModel* selection);
  void BuildItemsMenu(const QItemSelectionModel* selection);
  void BuildNetsMenu(const QItemSelectionModel* selection);
  void BuildNetItemsMenu(const QItemSelectionModel* selection);
  void BuildNetClassesMenu(const QItemSelectionModel* selection);
  void BuildGroupsMenu(const QItemSelectionModel* selection);
  void BuildGroupItemsMenu(const QItemSelectionModel* selection);

  // Nonzero while the page itself changes a selection or the sheet shown.
  int BusyCount() const { return busy; }

  SchDesignManagerSectionView* SheetsSection() const { return sectionSheetsList; }
  SchDesignManagerSectionView* Section1() const { return section1; }
  SchDesignManagerSectionView* Section2() const { return section2; }
  SchDesignManagerSectionView* Section3() const { return section3; }
  SchDesignManagerSectionView* GroupsSection() const { return sectionGroups; }
  SchDesignManagerSectionView* GroupItemsSection() const { return sectionGroupItems; }
  cSchDesignManagerSheetsModel* SheetsModel() const { return sheetsModel; }
  cSchDesignManagerPartsModel* PartsModel() const { return partsModel; }
  cSchDesignManagerItemsModel* ItemsModel() const { return itemsModel; }
  cSchDesignManagerNetClassAndBusModel* NetClassAndBusModel() const { return netClassAndBusModel; }
  cSchDesignManagerNetsModel* NetsModel() const { return netsModel; }
  cSchDesignManagerNetItemsModel* NetItemsModel() const { return netItemsModel; }
  cSchDesignManagerGroupsModel* GroupsModel() const { return groupsModel; }
  cSchDesignManagerGroupItemsModel* GroupItemsModel() const { return groupItemsModel; }
  cCenterAlignCheckboxDelegate* CheckboxDelegate() const { return checkboxDelegate; }
  // The group menus the section menus fill; created by their first user.
  cMenuAddToGroup*& AddToGroupMenu() { return addToMenu; }
  cMenuRemoveFromGroup*& RemoveFromGroupMenu() { return removeFromMenu; }

public slots:
  void SlotPropertiesFromSelection(QModelIndex Index);
  void SetupCurrentViewSlots();
  void SlotCurrentChanged(const QItemSelectionModel* Selection);
  void SlotSheetClicked(QModelIndex SelectedIndex);
  void SlotViewOptionChanged(QString ViewName);
  void SlotBtnFilterHelpClicked();
  void SlotPartClicked(const QItemSelectionModel* Selection);
  void SlotItemClicked(const QItemSelectionModel* Selection);
  void SlotSheetViewTreeExpanded(QModelIndex SelectedIndex);
  void SlotNetClassOrBusClicked(const QItemSelectionModel* Selection);
  void SlotNetClicked(const QItemSelectionModel* Selection);
  void SlotNetItemClicked(const QItemSelectionModel* Selection);
  void TEMPSLOT();
  void SlotAddSheet();
  void SlotDelSelectedSheetOrModule();
  void SlotDelSelectedPart();
  void SlotDelSelectedItem();
  void SlotDelSelectedNet();
  void SlotDelSelectedNetItem();
  void SlotDelSelectedNCorBus();
  void SlotNewNetClass();
  void SlotEditDescription();
  void SlotEditSelectedNCorBus() {}
  void SlotViewPartProperties();
  void SlotViewNetProperties();
  void SlotViewItemProperties();
  void SlotViewNetItemProperties();
  void SlotNewPackage(QModelIndex Index, QItemSelectionModel* SelectionModel);
  void SlotCustom3dPackage(QModelIndex Index, QItemSelectionModel* SelectionModel);
  void SlotOpenSymbol(QModelIndex Index, QItemSelectionModel* SelectionModel);
  void SlotOpenDevice(QModelIndex Index, QItemSelectionModel* SelectionModel);
  void SlotSetupRightClickContextForPartsSection(QModelIndex Index);
  void SlotResizeGroupsViewTree(QModelIndex SelectedIndex);
  void SlotGroupClicked(const QItemSelectionModel* Selection);
  void SlotGroupItemClicked(const QItemSelectionModel* Selection);
  void SlotGroupSectionNewGroup();
  void SlotClearSelectedGroup();
  void SlotDelSelectedGroup();
  void SlotUngroupSelectedGroup();
  void SlotViewGroupProperties();
  void SlotAboutToShowGroupsSectionMoreMenu();
  void SlotCreateNewGroup();
  void SlotViewGroupItemProperties();
  void SlotSetupRightClickContextForGroupsSection(QModelIndex Index);
  void SlotSetupRightClickContextForGroupItemsSection(QModelIndex Index);

protected:
  // Fills the section's More menu for the current view.
  void RebuildMoreMenu(SchDesignManagerSectionView* section);
  // Takes the More button's menu and connections away, then fills the menu anew.
  void RenewSectionMenu(SchDesignManagerSectionView* section);

private:
  void BuildSectionMenu(SchDesignManagerSectionView* section, const QItemSelectionModel* selection,
                        const char* deleteSlot, const char* propertiesSlot);
  // Fills the shared "Add To" and "Remove From" menus with the objects; each one that
  // has entries afterwards is handed to the adder.
  void AddGroupMenus(const std::vector<oAny*>& objects, const std::function<void(QMenu*)>& add);
  // Runs the delete on the section with the page busy throughout.
  void DeleteInSection(SchDesignManagerSectionView* section);
  void ViewSelectedProperties(SchDesignManagerSectionView* section);
  void SendOpenLibraryCommand(const QModelIndex& index, const QString& request);
  ObjectSet SelectedObjectSet(SchDesignManagerSectionView* section) const;

  void SetupSection(SchDesignManagerSectionView* section, const QString& title, cSchDesignManagerBaseModel* model,
                    bool typeFilter);
  void SetupSheetsList();
  void SetupHelpButton();
  void SizeSectionsToContents();
  void SelectCurrentSheet();
  void SelectSheetRow(oSheet* sheet);
  void ReapplySheetClick();
  void EditSheetOfRow(const QModelIndex& index);
  // ShowRowsInDesign with the page's options, while the page is busy.
  void Show(const QItemSelectionModel* selection);
  void SelectUngroupedInDesign(const QItemSelectionModel* selection);
  void ShowOwnerOfUngroupedRow(const QModelIndex& index);
  int NetClassNumberOfRow(const QModelIndex& index) const;
  void ConnectSheetsList();

  Ui::NavigatorPage* form;
  IDesignDocument* document = nullptr;
  oDrawing* drawing = nullptr;
  NavigatorViews currentView = VIEW_Parts;
  QList<cSchDesignManagerBaseModel*> sheetViewModels;
  QList<cSchDesignManagerBaseModel*> groupViewModels;
  QList<SchDesignManagerSectionView*> sheetViewSections;
  QList<SchDesignManagerSectionView*> groupViewSections;
  cMenuAddToGroup* addToMenu = nullptr;
  cMenuRemoveFromGroup* removeFromMenu = nullptr;
  int busy = 0;
  SchDesignManagerSectionView* sectionSheetsList = nullptr;
  SchDesignManagerSectionView* section1 = nullptr;
  SchDesignManagerSectionView* section2 = nullptr;
  SchDesignManagerSectionView* section3 = nullptr;
  SchDesignManagerSectionView* sectionGroups = nullptr;
  SchDesignManagerSectionView* sectionGroupItems = nullptr;
  cSchDesignManagerSheetsModel* sheetsModel = nullptr;
  cSchDesignManagerPartsModel* partsModel = nullptr;
  cSchDesignManagerItemsModel* itemsModel = nullptr;
  cSchDesignManagerNetClassAndBusModel* netClassAndBusModel = nullptr;
  cSchDesignManagerNetsModel* netsModel = nullptr;
  cSchDesignManagerNetItemsModel* netItemsModel = nullptr;
  cSchDesignManagerGroupsModel* groupsModel = nullptr;
  cSchDesignManagerGroupItemsModel* groupItemsModel = nullptr;
  cCenterAlignCheckboxDelegate* checkboxDelegate = nullptr;
};
