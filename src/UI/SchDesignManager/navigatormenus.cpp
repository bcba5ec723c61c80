// The navigator's More menus and right-click menus, and what their entries do: sheet
// entries, part entries, the net class entry, the group entries and Properties. Each
// entry either queues command text at the editor, runs a command object directly, or
// changes groups inside an undo step of its own.
#include "UI/SchDesignManager/navigatorpage.h"

#include "UI/SchDesignManager/schdesignmanagernetclassandbusmodel.h"
#include "UI/SchDesignManager/schdesignmanagersectionview.h"
#include "UI/SchDesignManager/schdesignmanagertreeview.h"
#include "UI/kelvobasemodel.h"
#include "commands/commandicon.h"
#include "commands/commands.h"
#include "commands/d_edit.h"
#include "commands/d_manage.h"
#include "commands/d_newgroup.h"
#include "commands/d_ungroup.h"
#include "commands/groupmenus.h"
#include "controls/iconset.h"
#include "dialogs/widgets/userrole.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/o_basegroup.h"
#include "model/o_drawin.h"
#include "model/o_instan.h"
#include "model/o_module.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"
#include "u_ctrl/objectcontextmenu.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>

namespace NavigatorMenusDetail {

// Every selected row with a valid index holds a schematic group, and there is one.
bool SelectionHoldsOnlyGroups(const QItemSelectionModel* selection)
{
  if (!selection || !selection->hasSelection())
    return false;
  for (const QModelIndex& index : selection->selectedRows(0)) {
    if (!index.isValid())
      continue;
    oAny* object = NavigatorPage::ObjectOfRow(index);
    // One row of another kind is enough to refuse: two groups and a part selected together get no
    // group entries.
    if (!object || !object->ToSchematicGroup())
      return false;
  }
  return true;
}

// Exactly one row is selected, and it stands for a design object.
bool OneObjectRow(const QItemSelectionModel* selection)
{
  const QModelIndexList rows = selection ? selection->selectedRows(0) : QModelIndexList();
  // The size is tested first, so first() is never called on an empty list; a null selection gives
  // an empty list and therefore false.
  return rows.size() == 1 && NavigatorPage::ObjectOfRow(rows.first());
}

int SelectedRowCount(const QItemSelectionModel* selection)
{
  // Asking for column 0 yields one index per selected row, so a row with several columns counts
  // once.
  return selection && selection->hasSelection() ? selection->selectedRows(0).size() : 0;
}

oInstance* InstanceOfRow(const QModelIndex& index)
{
  // An invalid index, a row without an object and an object that is no instance all end as null,
  // so callers need a single test.
  oAny* object = index.isValid() ? NavigatorPage::ObjectOfRow(index) : nullptr;
  return object ? object->ToInstance() : nullptr;
}

// A right click on a row empties the tree's menu; over empty space the previous entries
// stay on offer. The tree's selection when the menu is to be filled, else null.
const QItemSelectionModel* ResetContextMenu(SchDesignManagerSectionView* section, const QModelIndex& clicked,
                                            ContextMenuTreeView::Menu*& menu)
{
  if (!clicked.isValid())
    return nullptr;
  // The caller's menu pointer is set only from here on. A caller must not use it unless the result
  // is non-null. If the click was on a row but nothing is selected, the menu has been emptied and
  // stays so.
  menu = section->GetContextMenu();
  menu->Clear();
  const QItemSelectionModel* selection = section->GetTreeView()->selectionModel();
  return selection && selection->hasSelection() ? selection : nullptr;
}

void RedrawCanvas(oDrawing* drawing)
{
  // A drawing may have no window, in which case there is nothing to redraw. The drawing itself
  // must not be null; the callers check that first.
  if (cDrawWindow* canvas = drawing->GetWindow())
    canvas->Redraw(false);
}

}  // namespace NavigatorMenusDetail

// ---- More menus ----

void NavigatorPage::RebuildMoreMenu(SchDesignManagerSectionView* section)
{
  // The sheet and group sections are recognised by themselves, while sections 1 to 3 are shared
  // between views and need currentView as well. Section 2, for example, lists nets in the nets
  // view and items in the parts view. A section that matches no branch keeps the menu it has.
  const QItemSelectionModel* selection = section->GetTreeView()->selectionModel();
  if (section == sectionSheetsList)
    BuildSheetsMenu(selection);
  else if (section == sectionGroups)
    BuildGroupsMenu(selection);
  else if (section == sectionGroupItems)
    BuildGroupItemsMenu(selection);
  else if (currentView == VIEW_Nets && section == section1)
    BuildNetClassesMenu(selection);
  else if (currentView == VIEW_Nets && section == section2)
    BuildNetsMenu(selection);
  else if (currentView == VIEW_Nets && section == section3)
    BuildNetItemsMenu(selection);
  else if (currentView == VIEW_Parts && section == section1)
    BuildPartsMenu(selection);
  else if (currentView == VIEW_Parts && section == section2)
    BuildItemsMenu(selection);
}

QString NavigatorPage::ClassifySheetSelection(const QItemSelectionModel* selection)
{
  const QModelIndexList rows = selection && selection->hasSelection() ? selection->selectedRows(0) : QModelIndexList();
  // Anything but one valid row in column 0 is "other", so two selected sheets are not reported as
  // "sheet".
  if (rows.size() != 1 || !rows.first().isValid() || rows.first().column() != 0)
    return QStringLiteral("other");
  // A row with an object is judged by the object's type alone; its text is not looked at.
  if (oAny* object = ObjectOfRow(rows.first()))
    return object->ToSheet() ? QStringLiteral("sheet") : object->ToModule() ? QStringLiteral("module")
                                                                            : QStringLiteral("other");
  // A row without an object can only be told by its displayed text, which must match this literal
  // exactly. Changing or translating the text in the model would make the row count as "other" and
  // offer it for deletion.
  return rows.first().data().toString() == QLatin1String("All Sheets") ? QStringLiteral("All Sheets")
                                                                       : QStringLiteral("other");
}

void NavigatorPage::BuildSheetsMenu(const QItemSelectionModel* selection)
{
  SchDesignManagerSectionView* section = sectionSheetsList;
  section->ClearMoreMenu();
  const int count = NavigatorMenusDetail::SelectedRowCount(selection);
  const QString kind = ClassifySheetSelection(selection);
  if (count > 0) {
    // Only a single selected row gets entries. A sheet gets the full set, the "All Sheets" row
    // gets none, and two or more rows leave the menu empty.
    if (count == 1 && kind == QLatin1String("sheet")) {
      section->AddMoreAction(tr("Add Sheet"), this, SLOT(SlotAddSheet()));
      const oSchematicBase* owner = drawing ? drawing->GetCurrentSchematicBase() : nullptr;
      // The last sheet is not offered for deletion. With one sheet the menu holds Add Sheet and
      // Edit Description; with two, Delete Selected stands between them.
      if (owner && owner->GetSheetCount() > 1)
        section->AddMoreAction(tr("Delete Selected"), this, SLOT(SlotDelSelectedSheetOrModule()));
      section->AddMoreAction(tr("Edit Description"), this, SLOT(SlotEditDescription()));
    } else if (count == 1 && kind != QLatin1String("All Sheets")) {
      section->AddMoreAction(tr("Delete Selected"), this, SLOT(SlotDelSelectedSheetOrModule()));
    }
  }
  section->UpdateMoreButton();
}

// Common builder for parts, items, nets and net items, which differ only in section and slots. The
// slots arrive as SLOT() strings, which the compiler does not check against the class, so renaming
// a slot means changing its string at the caller too.
void NavigatorPage::BuildSectionMenu(SchDesignManagerSectionView* section, const QItemSelectionModel* selection,
                                     const char* deleteSlot, const char* propertiesSlot)
{
  section->ClearMoreMenu();
  if (selection && selection->hasSelection()) {
    bool pin = false;
    // One pin anywhere in the selection withholds both entries, even if the other rows could be
    // deleted.
    for (oAny* object : CollectSelectedRowObjects(selection))
      pin = pin || object->ToPin();
    if (!pin) {
      section->AddMoreAction(tr("Delete Selected"), this, deleteSlot);
      // Properties shows one object, so it needs exactly one row, while deletion takes any number.
      if (selection->selectedRows(0).size() == 1)
        section->AddMoreAction(tr("Properties"), this, propertiesSlot);
    }
  }
  section->UpdateMoreButton();
}

void NavigatorPage::BuildPartsMenu(const QItemSelectionModel* selection)
{
  // Parts have a delete slot of their own because it also clears the items list, which would
  // otherwise go on showing the items of a deleted part.
  BuildSectionMenu(section1, selection, SLOT(SlotDelSelectedPart()), SLOT(SlotViewPartProperties()));
}

void NavigatorPage::BuildItemsMenu(const QItemSelectionModel* selection)
{
  BuildSectionMenu(section2, selection, SLOT(SlotDelSelectedItem()), SLOT(SlotViewItemProperties()));
}

void NavigatorPage::BuildNetsMenu(const QItemSelectionModel* selection)
{
  // As with parts, the delete slot for nets also clears the dependent list, here that of the net
  // items.
  BuildSectionMenu(section2, selection, SLOT(SlotDelSelectedNet()), SLOT(SlotViewNetProperties()));
}

void NavigatorPage::BuildNetItemsMenu(const QItemSelectionModel* selection)
{
  // Nothing hangs below this last list, so its delete slot only deletes and clears no other model.
  BuildSectionMenu(section3, selection, SLOT(SlotDelSelectedNetItem()), SLOT(SlotViewNetItemProperties()));
}

void NavigatorPage::BuildNetClassesMenu(const QItemSelectionModel* selection)
{
  section1->ClearMoreMenu();
  // Offered whatever is selected, since creating a class does not depend on a row.
  section1->AddMoreAction(tr("New Netclass ..."), this, SLOT(SlotNewNetClass()));
  if (selection && selection->hasSelection()) {
    // Net classes are edited in the net class dialog, never deleted here; buses are.
    bool netClass = false;
    // A single class row among several buses is enough to withhold Delete Selected for all of
    // them.
    for (const QModelIndex& index : selection->selectedRows(0))
      netClass = netClass || cSchDesignManagerNetClassAndBusModel::NetClassOf(index);
    if (!netClass)
      section1->AddMoreAction(tr("Delete Selected"), this, SLOT(SlotDelSelectedNCorBus()));
  }
  section1->UpdateMoreButton();
}

// Fills the "Add To" and "Remove From" submenus for the given objects and passes those that have
// entries to add. The callback lets the same code serve a section's More menu and a right-click
// menu. Both submenus are created once and shared by all callers, so they hold the objects of the
// latest call only.
void NavigatorPage::AddGroupMenus(const std::vector<oAny*>& objects, const std::function<void(QMenu*)>& add)
{
  if (!addToMenu)
    addToMenu = new cMenuAddToGroup(QStringLiteral("Add To"));
  if (!removeFromMenu)
    removeFromMenu = new cMenuRemoveFromGroup(QStringLiteral("Remove From"));
  // The submenus outlive a selection: without clearing, objects of an earlier one would still be
  // in them, possibly after they were deleted.
  addToMenu->ClearObjects();
  removeFromMenu->ClearObjects();
  for (oAny* object : objects) {
    addToMenu->AddObject(object);
    removeFromMenu->AddObject(object);
  }
  addToMenu->BuildMenu();
  removeFromMenu->BuildMenu();
  // Tested only after BuildMenu, which makes the entries; a submenu with nothing to choose is left
  // out.
  if (!addToMenu->isEmpty())
    add(addToMenu);
  if (!removeFromMenu->isEmpty())
    add(removeFromMenu);
}

void NavigatorPage::BuildGroupsMenu(const QItemSelectionModel* selection)
{
  SchDesignManagerSectionView* section = sectionGroups;
  section->ClearMoreMenu();
  // Stands outside the selection test, so a group can be created even while the list is empty.
  section->AddMoreAction(tr("New Empty Group"), this, SLOT(SlotGroupSectionNewGroup()))
      ->setIcon(GetCommandIcon(cmdNewgroup));
  if (NavigatorMenusDetail::SelectionHoldsOnlyGroups(selection)) {
    AddGroupMenus(CollectSelectedRowObjects(selection), [section](QMenu* menu) { section->AddMoreMenu(menu); });
    section->AddMoreAction(tr("Ungroup"), this, SLOT(SlotUngroupSelectedGroup()))->setIcon(GetCommandIcon(cmdUngroup));
    section->AddMoreAction(tr("Clear Group"), this, SLOT(SlotClearSelectedGroup()))
        ->setIcon(SvgIcons::PersistentGroupClear);
    section->AddMoreAction(tr("Delete"), this, SLOT(SlotDelSelectedGroup()))->setIcon(GetCommandIcon(cmdDelete));
  }
  // Kept apart from the group entries because the conditions differ: three selected groups get
  // Ungroup but no Properties, while one object row gets Properties whatever its kind.
  if (NavigatorMenusDetail::OneObjectRow(selection))
    section->AddMoreAction(tr("Properties"), this, SLOT(SlotViewGroupProperties()));
  section->UpdateMoreButton();
}

void NavigatorPage::BuildGroupItemsMenu(const QItemSelectionModel* selection)
{
  SchDesignManagerSectionView* section = sectionGroupItems;
  section->ClearMoreMenu();
  // Every entry here works on the selected members, so without a selection the menu stays empty.
  if (selection && selection->hasSelection()) {
    section->AddMoreAction(tr("New Group"), this, SLOT(SlotCreateNewGroup()))->setIcon(GetCommandIcon(cmdNewgroup));
    AddGroupMenus(CollectSelectedRowObjects(selection), [section](QMenu* menu) { section->AddMoreMenu(menu); });
    if (selection->selectedRows(0).size() == 1)
      section->AddMoreAction(tr("Properties"), this, SLOT(SlotViewGroupItemProperties()));
  }
  section->UpdateMoreButton();
}

void NavigatorPage::SlotAboutToShowGroupsSectionMoreMenu()
{
  // Built again as the menu is about to open, so its entries fit the selection of that moment.
  BuildGroupsMenu(sectionGroups->GetTreeView()->selectionModel());
}

// ---- Right-click menus ----

void NavigatorPage::SlotSetupRightClickContextForPartsSection(QModelIndex)
{
  // The clicked index is not used: the entries are the same for every row. The row reaches the
  // slots with the Triggered signal, and they do nothing if it holds no instance.
  ContextMenuTreeView::Menu* menu = section1->GetContextMenu();
  menu->Clear();
  using Action = ContextMenuTreeView::Action;
  connect(menu->AddAction(TR("Package")), &Action::Triggered, this, &NavigatorPage::SlotNewPackage);
  menu->AddSeparator();
  connect(menu->AddAction(TR("Add Custom 3D Package")), &Action::Triggered, this, &NavigatorPage::SlotCustom3dPackage);
  connect(menu->AddAction(TR("Open Symbol")), &Action::Triggered, this, &NavigatorPage::SlotOpenSymbol);
  connect(menu->AddAction(TR("Open Device")), &Action::Triggered, this, &NavigatorPage::SlotOpenDevice);
}

void NavigatorPage::SlotSetupRightClickContextForGroupsSection(QModelIndex Index)
{
  // Stays null after a click on empty space, so it may be used only once the selection below has
  // been found non-null.
  ContextMenuTreeView::Menu* menu = nullptr;
  const QItemSelectionModel* selection = NavigatorMenusDetail::ResetContextMenu(sectionGroups, Index, menu);
  if (!selection)
    return;
  using Action = ContextMenuTreeView::Action;
  if (NavigatorMenusDetail::SelectionHoldsOnlyGroups(selection)) {
    AddGroupMenus(CollectSelectedRowObjects(selection), [menu](QMenu* submenu) { menu->AddMenu(submenu); });
    // The lambda drops the arguments of the signal. The slot reads the section's selection
    // instead, so the entry acts on all selected groups and not just on the clicked one.
    connect(menu->AddAction(GetCommandIcon(cmdUngroup), TR("Ungroup")), &Action::Triggered, this,
            [this] { SlotUngroupSelectedGroup(); });
    connect(menu->AddAction(SvgIcons::PersistentGroupClear, TR("Clear Group")), &Action::Triggered, this,
            [this] { SlotClearSelectedGroup(); });
    connect(menu->AddAction(GetCommandIcon(cmdDelete), TR("Delete")), &Action::Triggered, this,
            [this] { SlotDelSelectedGroup(); });
  }
  if (NavigatorMenusDetail::OneObjectRow(selection))
    connect(menu->AddAction(TR("Properties")), &Action::Triggered, this, [this] { SlotViewGroupProperties(); });
}

void NavigatorPage::SlotSetupRightClickContextForGroupItemsSection(QModelIndex Index)
{
  ContextMenuTreeView::Menu* menu = nullptr;
  const QItemSelectionModel* selection = NavigatorMenusDetail::ResetContextMenu(sectionGroupItems, Index, menu);
  if (!selection)
    return;
  using Action = ContextMenuTreeView::Action;
  // Offered for any kind of object, since members of a new group need not be groups themselves.
  connect(menu->AddAction(GetCommandIcon(cmdNewgroup), TR("New Group")), &Action::Triggered, this,
          [this] { SlotCreateNewGroup(); });
  AddGroupMenus(CollectSelectedRowObjects(selection), [menu](QMenu* submenu) { menu->AddMenu(submenu); });
  if (NavigatorMenusDetail::OneObjectRow(selection))
    connect(menu->AddAction(TR("Properties")), &Action::Triggered, this, [this] { SlotViewGroupItemProperties(); });
}

// ---- Sheet, net class and part actions ----

void NavigatorPage::SlotAddSheet()
{
  if (!drawing)
    return;
  // One step around the loop, so that a single undo takes back all sheets added here.
  drawing->BeginUndoStep(QStringLiteral("Add Sheet"));
  for (oAny* object : CollectSelectedRowObjects(sectionSheetsList->GetTreeView()->selectionModel()))
    if (oSheet* sheet = object->ToSheet()) {
      // The sheet's parent decides the word: a sheet of a module gives ".m999", one directly in
      // the schematic ".s999". So the new sheet is asked for on the same level as the selected
      // one.
      const bool inModule = sheet->Parent() && sheet->Parent()->ToModule();
      RunEditCommand(drawing, inModule ? QStringLiteral(".m999") : QStringLiteral(".s999"));
    }
  drawing->EndUndoStep();
}

void NavigatorPage::SlotEditDescription()
{
  // The text names no sheet; the selected row is not passed along.
  if (drawing)
    SendCommand(drawing, QStringLiteral("DESCRIPTION"));
}

void NavigatorPage::SlotNewNetClass()
{
  if (drawing)
    SendCommand(drawing, QStringLiteral("CLASS"));
}

void NavigatorPage::SlotNewPackage(QModelIndex Index, QItemSelectionModel*)
{
  if (!drawing)
    return;
  // For a part named IC1 the text is "Package IC1". A row that stands for no instance sends
  // nothing.
  if (oInstance* instance = NavigatorMenusDetail::InstanceOfRow(Index))
    SendCommand(drawing, QStringLiteral("Package %1").arg(instance->GetName()));
}

void NavigatorPage::SlotCustom3dPackage(QModelIndex Index, QItemSelectionModel*)
{
  if (!drawing)
    return;
  // Runs the command directly with the instance itself, so no name has to be put into command text
  // as for Package.
  if (oInstance* instance = NavigatorMenusDetail::InstanceOfRow(Index))
    RunCustom3dCommand(drawing, instance);
}

void NavigatorPage::SendOpenLibraryCommand(const QModelIndex& index, const QString& request)
{
  // A missing drawing is folded into a missing instance, so the one test below covers both.
  oInstance* instance = drawing ? NavigatorMenusDetail::InstanceOfRow(index) : nullptr;
  if (!instance)
    return;
  bool failed = false;
  QString command;
  MakeOpenLibraryCommand(instance, request, failed, command);
  // A failed build has told the user why; its empty text queues nothing.
  SendCommand(drawing, failed ? QString() : command);
}

void NavigatorPage::SlotOpenSymbol(QModelIndex Index, QItemSelectionModel*)
{
  SendOpenLibraryCommand(Index, QStringLiteral("_OpenLbrSym"));
}

void NavigatorPage::SlotOpenDevice(QModelIndex Index, QItemSelectionModel*)
{
  SendOpenLibraryCommand(Index, QStringLiteral("_OpenLbrDev"));
}

// ---- Properties ----

void NavigatorPage::ViewSelectedProperties(SchDesignManagerSectionView* section)
{
  const QItemSelectionModel* selection = section->GetTreeView()->selectionModel();
  if (!selection || !selection->hasSelection())
    return;
  // Shows the first valid row of the selection and returns; further selected rows are ignored.
  for (const QModelIndex& index : selection->selectedRows(0))
    if (index.isValid()) {
      SlotPropertiesFromSelection(index);
      return;
    }
}

void NavigatorPage::SlotViewPartProperties()
{
  ViewSelectedProperties(section1);
}

void NavigatorPage::SlotViewNetProperties()
{
  ViewSelectedProperties(section2);
}

void NavigatorPage::SlotViewItemProperties()
{
  // Reads the same section as the net slot above: which objects it finds there depends on the
  // current view.
  ViewSelectedProperties(section2);
}

void NavigatorPage::SlotViewNetItemProperties()
{
  ViewSelectedProperties(section3);
}

void NavigatorPage::SlotViewGroupProperties()
{
  // Takes the tree's current index, not the first selected row as ViewSelectedProperties does.
  if (document)
    SlotPropertiesFromSelection(sectionGroups->GetTreeView()->currentIndex());
}

void NavigatorPage::SlotViewGroupItemProperties()
{
  if (document)
    SlotPropertiesFromSelection(sectionGroupItems->GetTreeView()->currentIndex());
}

// ---- Group actions ----

NavigatorPage::ObjectSet NavigatorPage::SelectedObjectSet(SchDesignManagerSectionView* section) const
{
  // Collected as a set, so an object that stands in several rows is handled once. Rows without an
  // object are skipped, and without a selection the set is empty, which the callers test before
  // they open an undo step.
  ObjectSet objects;
  const QItemSelectionModel* selection = section->GetTreeView()->selectionModel();
  if (selection && selection->hasSelection())
    for (const QModelIndex& index : selection->selectedRows(0))
      if (oAny* object = ObjectOfRow(index))
        objects.insert(object);
  return objects;
}

void NavigatorPage::SlotCreateNewGroup()
{
  if (!document || !drawing)
    return;
  const ObjectSet objects = SelectedObjectSet(sectionGroupItems);
  if (objects.empty())
    return;
  drawing->BeginUndoStep(QStringLiteral("New Group"));
  RunNewGroupCommand(drawing, std::vector<oAny*>(objects.begin(), objects.end()));
  drawing->EndUndoStep();
}

void NavigatorPage::SlotGroupSectionNewGroup()
{
  if (!document || !drawing)
    return;
  drawing->BeginUndoStep(QStringLiteral("New Group"));
  // The empty list makes a group without members, whatever is selected in either list.
  RunNewGroupCommand(drawing, {});
  drawing->EndUndoStep();
}

void NavigatorPage::SlotUngroupSelectedGroup()
{
  if (!document || !drawing)
    return;
  // The groups are gathered before the first one is dissolved, so the loop does not depend on a
  // selection that may change as groups vanish from the list.
  const ObjectSet groups = SelectedObjectSet(sectionGroups);
  if (groups.empty())
    return;
  // Opened only after the tests above, so that an empty selection leaves no empty step behind.
  drawing->BeginUndoStep(QStringLiteral("Ungroup"));
  for (oAny* group : groups)
    RunUngroupCommand(drawing, group);
  drawing->EndUndoStep();
  NavigatorMenusDetail::RedrawCanvas(drawing);
}

void NavigatorPage::SlotClearSelectedGroup()
{
  if (!document || !drawing)
    return;
  const ObjectSet groups = SelectedObjectSet(sectionGroups);
  if (groups.empty())
    return;
  drawing->BeginUndoStep(QStringLiteral("Clear Group"));
  // The members let go of the group too: a group emptied only on its own side would
  // get them back from the written file.
  for (oAny* object : groups)
    if (oSchematicGroup* group = object->ToSchematicGroup())
      group->RemoveAllReferencesUndoable();
  drawing->EndUndoStep();
  NavigatorMenusDetail::RedrawCanvas(drawing);
}

void NavigatorPage::SlotDelSelectedGroup()
{
  // The called function checks the drawing and the selection, opens its own undo step, and leaves
  // out a group that lies inside another selected one, because that goes with the outer group.
  DeleteSelectedGroups(drawing, sectionGroups);
}
