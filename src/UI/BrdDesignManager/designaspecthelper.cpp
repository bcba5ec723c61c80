/*
 * Drives up to three linked list sections (class, object and item), each a view over its own
 * model, for components, signals or groups. SetViews creates the models, attaches them, connects
 * the views and builds the context menus, in that order. A new choice in one section then rebuilds
 * the next one down, while drawing changes arrive as sets of objects and are applied to the
 * existing rows. The base class holds the views, models, document and type filter; the derived
 * classes supply models and menu entries, and the group variant also edits the drawing inside undo
 * steps.
 */
#include "UI/BrdDesignManager/designaspecthelper.h"

#include "UI/BrdDesignManager/brddesignmanager.h"
#include "UI/BrdDesignManager/designmanagersectionview.h"
#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "UI/BrdDesignManager/pcbcomponentmodels.h"
#include "UI/BrdDesignManager/pcbgroupmodels.h"
#include "UI/BrdDesignManager/pcbsignalmodels.h"
#include "commands/commandicon.h"
#include "commands/commands.h"
#include "commands/d_newgroup.h"
#include "commands/d_ungroup.h"
#include "commands/groupmenus.h"
#include "controls/iconset.h"
#include "dialogs/widgets/designmanagerbase.h"
#include "editor/drawwindow.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "u_ctrl/objectproperties.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPoint>
#include <QTimer>

#include <algorithm>
#include <unordered_set>

namespace DesignAspectHelperDetail {

// The menus speak in the panel's words.
QString MenuText(const char* text)
{
  return Translate("BrdDesignManager", text, nullptr);
}

}  // namespace DesignAspectHelperDetail

// ---- DesignAspectHelper ----

DesignAspectHelper::DesignAspectHelper(const QString& modeName, QObject* parent) : QObject(parent), modeName(modeName)
{
}

DesignAspectHelper::~DesignAspectHelper()
{
  ReleaseModels();
}

void DesignAspectHelper::ReleaseModels()
{
  // The loop runs over the addresses of the three members, so that each member itself is reset to
  // null and later null checks skip a model waiting for deletion.
  for (KelvoBaseModelClass** model : {&classModel, &objectModel, &itemModel}) {
    if (*model)
      (*model)->deleteLater();
    *model = nullptr;
  }
}

void DesignAspectHelper::SetViews(DesignManagerSectionView* ClassView, DesignManagerSectionView* ObjectView,
                                  DesignManagerSectionView* ItemView)
{
  classView = ClassView;
  objectView = ObjectView;
  itemView = ItemView;
  // The virtual CreateModels has to run first, because the views are given its results. Menus come
  // last: the types submenu lists what the item model shows, and the derived classes append to
  // menus the base class has just filled.
  CreateModels();
  if (classView)
    classView->SetModel(classModel, false);
  if (objectView)
    objectView->SetModel(objectModel, false);
  if (itemView)
    itemView->SetModel(itemModel, true);
  ConnectViews();
  BuildMenus();
}

// For a mode without a class section; the null view is skipped wherever the sections are walked.
void DesignAspectHelper::SetViews(DesignManagerSectionView* ObjectView, DesignManagerSectionView* ItemView)
{
  SetViews(nullptr, ObjectView, ItemView);
}

void DesignAspectHelper::CreateModels()
{
  ReleaseModels();
  visibleTypes.clear();
}

void DesignAspectHelper::TakeShownTypes()
{
  // Needs the item model, so the derived CreateModels calls it last. It makes the filter start
  // with every type the model can show.
  visibleTypes = itemModel ? itemModel->ShownTypes() : ObjectTypeSet();
}

// Links the sections in one direction: a change in the class view rebuilds the object model, and a
// change in the object view rebuilds the item model. A change of the visible types goes from this
// helper to the item view. The final UpdateSectionItem(nullptr) fills the item section for the
// state in which nothing is chosen yet, and does nothing without a document.
void DesignAspectHelper::ConnectViews()
{
  if (classView) {
    connect(classView->TreeView(), &QAbstractItemView::doubleClicked, this, &DesignAspectHelper::OnRowDoubleClicked);
    connect(classView, &DesignManagerSectionView::CurrentChanged, this, &DesignAspectHelper::UpdateSectionObject);
  }
  if (objectView) {
    connect(objectView->TreeView(), &QAbstractItemView::doubleClicked, this, &DesignAspectHelper::OnRowDoubleClicked);
    connect(objectView, &DesignManagerSectionView::CurrentChanged, this, &DesignAspectHelper::SelectionChanged);
    connect(objectView, &DesignManagerSectionView::CurrentChanged, this, &DesignAspectHelper::UpdateSectionItem);
  }
  if (itemView) {
    connect(itemView->TreeView(), &QAbstractItemView::doubleClicked, this, &DesignAspectHelper::OnRowDoubleClicked);
    connect(itemView, &DesignManagerSectionView::CurrentChanged, this, &DesignAspectHelper::SelectionChanged);
    connect(this, &DesignAspectHelper::VisibleTypesChanged, itemView, &DesignManagerSectionView::SetVisibleTypes);
  }
  if (document && objectModel) {
    objectModel->Rebuild(nullptr);
    ResizeSectionColumns();
  }
  UpdateSectionItem(nullptr);
}

void DesignAspectHelper::BuildMenus()
{
  // Null when the parent is no panel. The base object and item menus then still get their select
  // entry, but it has no handler.
  BrdDesignManager* panel = qobject_cast<BrdDesignManager*>(parent());
  BuildClassMenu(panel, classView);
  BuildObjectMenu(panel, objectView);
  BuildItemMenu(panel, itemView);
  for (DesignManagerSectionView* view : {classView, objectView, itemView})
    if (view) {
      view->SizeToContentsOnNextLoad();
      view->SizeToContentsIfPending();
    }
  // Set only after the class menu was built, since BuildClassMenu reads it to tell the first build
  // from later ones.
  menusBuilt = true;
}

void DesignAspectHelper::SetIdentifier(ContextMenuTreeView::Action* entry, const char* identifier)
{
  const QString id = QString::fromLatin1(identifier);
  // Kept as a dynamic property of the QAction, so that an entry can be told apart independently of
  // its translated text.
  entry->GetAction()->setProperty("identifier", id);
  connect(entry, &ContextMenuTreeView::Action::Triggered, entry, [id](const QModelIndex&, QItemSelectionModel*, bool) {
    Q_UNUSED(id);
  });
}

void DesignAspectHelper::BuildClassMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  Q_UNUSED(panel);
  if (!view)
    return;
  // Only the first build chooses the first class, once the event loop runs again.
  if (!menusBuilt)
    QTimer::singleShot(0, view, &DesignManagerSectionView::SelectFirstRow);
  view->ContextMenu()->Clear();
}

void DesignAspectHelper::BuildObjectMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  if (!view)
    return;
  ContextMenuTreeView::Menu* menu = view->ContextMenu();
  menu->Clear();
  ContextMenuTreeView::Action* select = menu->AddAction(SvgIcons::Group, DesignAspectHelperDetail::MenuText("Select in editor"));
  if (panel)
    connect(select, &ContextMenuTreeView::Action::Triggered, panel, &BrdDesignManager::UpdateEditorSelectionFromView);
  SetIdentifier(select, "show_select");
  menu->AddSeparator();
}

void DesignAspectHelper::BuildItemMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  if (!view)
    return;
  ContextMenuTreeView::Menu* menu = view->ContextMenu();
  menu->Clear();
  ContextMenuTreeView::Action* select =
      menu->AddAction(SvgIcons::Group, DesignAspectHelperDetail::MenuText("Show/Select in editor"));
  if (panel)
    connect(select, &ContextMenuTreeView::Action::Triggered, panel, &BrdDesignManager::UpdateEditorSelectionFromView);
  SetIdentifier(select, "show_select");
  // The trailing separator sets off whatever a derived class appends. QMenu collapses adjacent
  // separators and those at either end by default, so nothing odd appears when no entry follows.
  menu->AddSeparator();
  AddTypesMenu(menu);
  menu->AddSeparator();
}

// Turns a table of entries into menu actions. A mask of None becomes a null QVariant, which the
// menu treats as shown for any selection. The icon and the slot may be null; an entry without a
// slot, or built without a panel, appears but calls nothing.
void DesignAspectHelper::AddPanelEntries(BrdDesignManager* panel, ContextMenuTreeView::Menu* menu,
                                         const std::vector<PanelEntry>& entries)
{
  for (const PanelEntry& entry : entries) {
    const QString text = DesignAspectHelperDetail::MenuText(entry.text);
    const QVariant mask = entry.mask == DesignManagerContextActions::None ? QVariant() : QVariant::fromValue(entry.mask);
    ContextMenuTreeView::Action* action =
        entry.icon ? menu->AddAction(*entry.icon, text, mask) : menu->AddAction(text, mask);
    SetIdentifier(action, entry.identifier);
    // The panel is also the connection's context object, so the connection ends with it and the
    // captured pointer is not used after its destruction. The lambda drops the checked flag, which
    // the panel slots do not take.
    if (panel && entry.slot)
      connect(action, &ContextMenuTreeView::Action::Triggered, panel,
              [panel, slot = entry.slot](const QModelIndex& index, QItemSelectionModel* selection, bool) {
                (panel->*slot)(index, selection);
              });
  }
}

void DesignAspectHelper::AddTypesMenu(ContextMenuTreeView::Menu* menu)
{
  ContextMenuTreeView::Menu* types = menu->AddMenu(DesignAspectHelperDetail::MenuText("Types"));
  connect(types->AddAction(DesignAspectHelperDetail::MenuText("Show all types")), &ContextMenuTreeView::Action::Triggered,
          this, &DesignAspectHelper::ShowAllTypes);
  connect(types->AddAction(DesignAspectHelperDetail::MenuText("Show only this type")),
          &ContextMenuTreeView::Action::Triggered, this, &DesignAspectHelper::ShowOnlyThisType);
  types->AddSeparator();
  // Called again whenever the item menu is rebuilt. The earlier type actions go away with the old
  // popup, so their group and the map pointing at them have to be replaced here, before
  // SetVisibleTypes walks the map again.
  if (typeActionGroup)
    typeActionGroup->deleteLater();
  typeActions.clear();
  typeActionGroup = new QActionGroup(menu);
  // Not exclusive, so several types can be ticked at the same time.
  typeActionGroup->setExclusive(false);
  if (itemModel)
    for (eObjectType type : itemModel->ShownTypes()) {
      QAction* entry = types->AddAction(GetObjectTypeIcon(type), GetObjectTypeName(type))->GetAction();
      entry->setCheckable(true);
      entry->setChecked(true);
      typeActions.insert(entry, type);
      typeActionGroup->addAction(entry);
    }
  // The group's triggered signal comes from activating an entry, not from setChecked.
  // SetVisibleTypes can therefore update the ticks without ending up in TriggeredTypeAction again.
  connect(typeActionGroup, &QActionGroup::triggered, this, &DesignAspectHelper::TriggeredTypeAction);
}

void DesignAspectHelper::ResizeSectionColumns()
{
  for (DesignManagerSectionView* view : {classView, objectView, itemView})
    if (view) {
      view->SizeToContentsOnNextLoad();
      view->SizeToContentsIfPending();
    }
}

namespace {
// The three sections in the order their options are stored, with the middle part of
// their keys; ".Group" names the class section, not the groups view.
struct cAspectSectionKey {
  DesignManagerSectionView* view;
  const char* part;
};
}  // namespace

void DesignAspectHelper::SaveState(const std::function<void(const QString&, const QString&)>& setter) const
{
  const cAspectSectionKey sections[] = {{classView, ".Group"}, {objectView, ".Object"}, {itemView, ".Detail"}};
  for (const cAspectSectionKey& section : sections) {
    if (!section.view)
      continue;
    // The mode name keeps the settings of the modes apart: for the object section of the signal
    // mode the prefix is "NetMode.Object.", and the view's own key follows it. RestoreState has to
    // build the same prefix to find the values.
    const QString prefix = modeName + QLatin1String(section.part) + QLatin1Char('.');
    section.view->SaveOptions(
        [setter, prefix](const QString& key, const QString& value) { setter(prefix + key, value); });
  }
}

bool DesignAspectHelper::RestoreState(const std::function<QVariant(const QString&, const QVariant&)>& getter)
{
  const cAspectSectionKey sections[] = {{classView, ".Group"}, {objectView, ".Object"}, {itemView, ".Detail"}};
  bool found = false;
  for (const cAspectSectionKey& section : sections) {
    if (!section.view)
      continue;
    const QString prefix = modeName + QLatin1String(section.part) + QLatin1Char('.');
    // The |= operator does not short-circuit, so each present section is restored even after an
    // earlier one has already found something.
    found |= section.view->RestoreOptions(
        [getter, prefix](const QString& key, const QVariant& defaultValue) { return getter(prefix + key, defaultValue); });
  }
  // Brings the restored filter of the item view back into this helper, so that the ticks in the
  // types submenu agree with it. When nothing was found the current filter stays.
  if (found && itemView)
    SetVisibleTypes(itemView->VisibleTypes());
  return found;
}

// Passes the document to the views first, then to the models, and only then rebuilds, so that the
// rebuilt rows come from the new drawing. The item model is left out of the loop because
// UpdateSectionItem handles it. With a null document nothing is rebuilt here.
void DesignAspectHelper::SetDocument(IDesignDocument* newDocument)
{
  document = newDocument;
  for (DesignManagerSectionView* view : {classView, objectView, itemView})
    if (view)
      view->TreeView()->SetDocument(document);
  for (KelvoBaseModelClass* model : {classModel, objectModel, itemModel})
    if (model)
      model->SetDrawing(document);
  if (document) {
    for (KelvoBaseModelClass* model : {classModel, objectModel})
      if (model) {
        model->Rebuild(nullptr);
        ResizeSectionColumns();
      }
  }
  UpdateSectionItem(nullptr);
}

// Hands the current document to the models once more and refits the columns; unlike SetDocument it
// neither rebuilds a model nor touches the document of the views.
void DesignAspectHelper::Refresh()
{
  for (KelvoBaseModelClass* model : {classModel, objectModel, itemModel})
    if (model)
      model->SetDrawing(document);
  for (DesignManagerSectionView* view : {classView, objectView, itemView})
    if (view) {
      view->SizeToContentsOnNextLoad();
      view->SizeToContentsIfPending();
    }
}

void DesignAspectHelper::SelectObject(oAny* object)
{
  const std::pair<DesignManagerSectionView*, KelvoBaseModelClass*> sections[] = {
      {classView, classModel}, {objectView, objectModel}, {itemView, itemModel}};
  for (const auto& section : sections) {
    DesignManagerSectionView* view = section.first;
    if (!view || !section.second)
      continue;
    QAbstractItemView* tree = view->TreeView();
    QItemSelectionModel* selection = tree->selectionModel();
    if (!selection)
      continue;
    // The rows are requested in terms of the tree's own model, because its selection model accepts
    // only indexes of that model. If the section has no row for the object, the empty selection
    // combined with ClearAndSelect clears what was chosen there. The Rows flag extends the choice
    // to whole rows, which selectedRows(0) depends on elsewhere.
    const QItemSelection rows = section.second->SelectionForInView(object, tree->model());
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty()) {
      const QModelIndex first = rows.first().topLeft();
      QTimer::singleShot(0, tree, [tree, first]() {
        if (first.isValid())
          tree->scrollTo(first, QAbstractItemView::EnsureVisible);
      });
    }
  }
}

oAny* DesignAspectHelper::ObjectFromIndex(const QModelIndex& index) const
{
  if (!document || !index.isValid())
    return nullptr;
  // The object is looked up in column 0, whichever column was clicked.
  return AnyObjectFromVariant(index.sibling(index.row(), 0).data(UserRole::AnyObjectRole));
}

std::vector<oAny*> DesignAspectHelper::SelectedObjects(const QItemSelectionModel* selection) const
{
  std::vector<oAny*> objects;
  if (!document || !selection)
    return objects;
  // Rows without an object are skipped, so the result can be shorter than the selection. An object
  // shown in two rows appears twice; callers that need it once remove the repeats themselves.
  for (const QModelIndex& index : selection->selectedRows(0))
    if (oAny* object = ObjectFromIndex(index))
      objects.push_back(object);
  return objects;
}

// The single place where the filter changes after the models are made: it stores the set, adjusts
// the ticks and tells the item view through the signal. A type missing from the menu is still
// stored and passed on.
void DesignAspectHelper::SetVisibleTypes(const std::unordered_set<eObjectType>& t)
{
  visibleTypes = t;
  for (auto it = typeActions.begin(); it != typeActions.end(); ++it)
    it.key()->setChecked(visibleTypes.count(it.value()) > 0);
  emit VisibleTypesChanged(ObjectTypeSet(visibleTypes));
}

void DesignAspectHelper::OnParameterChanged()
{
  for (DesignManagerSectionView* view : {classView, objectView, itemView})
    if (view)
      view->OnParameterChanged();
}

void DesignAspectHelper::ShowAllTypes()
{
  SetVisibleTypes(itemModel ? itemModel->ShownTypes() : ObjectTypeSet());
}

// Works from the clicked row, not from the selection, so a click on empty space or on a row
// without an object leaves the filter as it is.
void DesignAspectHelper::ShowOnlyThisType(const QModelIndex& Index, QItemSelectionModel*)
{
  if (!Index.isValid())
    return;
  const oAny* object = AnyObjectFromVariant(Index.sibling(Index.row(), 0).data(UserRole::AnyObjectRole));
  if (!object)
    return;
  const int type = object->GetTypeId();
  if (type == otNone)
    return;
  SetVisibleTypes({eObjectType(type)});
}

void DesignAspectHelper::TriggeredTypeAction(QAction* a)
{
  const auto it = typeActions.constFind(a);
  if (it == typeActions.constEnd())
    return;
  ObjectTypeSet types = visibleTypes;
  // The action already has its new state when the group reports it. With types A, B and C visible,
  // unticking B arrives here unchecked and leaves A and C; ticking it again puts B back.
  if (a->isChecked())
    types.insert(it.value());
  else
    types.erase(it.value());
  SetVisibleTypes(types);
}

void DesignAspectHelper::RunPropertiesDialog(oAny* object)
{
  cMenuObjectProperties dialog(nullptr, object);
  dialog.Execute(QPoint(-1, -1));
}

void DesignAspectHelper::OnRowDoubleClicked(const QModelIndex& ModelIndex)
{
  if (!ModelIndex.isValid())
    return;
  oAny* object = AnyObjectFromVariant(ModelIndex.sibling(ModelIndex.row(), 0).data(UserRole::AnyObjectRole));
  // Pads, SMDs and contact references open no dialog on a double click.
  // SlotPropertiesFromSelection has no such exception.
  if (!object || object->ToSmd() || object->ToPad() || object->ToContactRef())
    return;
  // A part of a footprint is edited with its device.
  if (object->Parent() && object->Parent()->ToPackage())
    return;
  RunPropertiesDialog(object);
}

void DesignAspectHelper::SlotPropertiesFromSelection(const QModelIndex& Index)
{
  if (oAny* object = ObjectFromIndex(Index))
    RunPropertiesDialog(object);
}

void DesignAspectHelper::UpdateSectionClass()
{
  if (document && classModel) {
    classModel->Rebuild(nullptr);
    ResizeSectionColumns();
  }
}

void DesignAspectHelper::UpdateSectionObject(QItemSelectionModel* ClassSelection)
{
  if (document && objectModel) {
    objectModel->Rebuild(ClassSelection);
    ResizeSectionColumns();
  }
}

void DesignAspectHelper::UpdateSectionItem(QItemSelectionModel* ObjectSelection)
{
  if (!document || !itemModel)
    return;
  // The list leaves its view while it is rebuilt, which spares the view's proxies a
  // change for every row taken out and put in. An empty list with nothing chosen has no
  // rows to spare them, and leaving and coming back would reset each proxy after every
  // undone route step.
  const bool detached =
      itemView && (itemModel->rowCount() > 0 || (ObjectSelection && ObjectSelection->hasSelection()));
  if (detached)
    itemView->DetachModel();
  itemModel->Rebuild(ObjectSelection);
  if (itemView) {
    if (detached)
      itemView->ReattachModel();
    // The group members' columns follow the chosen groups: the view takes them anew
    // when they changed. With the same columns its proxies already show the rebuilt
    // rows, and new ones would reset the whole view after every undone route step.
    if (qobject_cast<PcbGroupItemsModel*>(itemModel) && !itemView->ShowsColumnsOf(itemModel))
      itemView->SetModel(itemModel, true);
  }
  ResizeSectionColumns();
}

void DesignAspectHelper::ApplyToModel(KelvoBaseModelClass* model, const ObjectSet& Added, const ObjectSet& Removed,
                                      const ObjectSet& Changed)
{
  if (!model)
    return;
  KelvoBaseModelClass::ParentSet parents;
  // Two passes: the first gathers the affected parents from all three sets, the second changes the
  // rows with that collection at hand.
  model->CollectChangedParents(Added, Removed, Changed, parents);
  model->ApplyPartialUpdate(Added, Removed, Changed, parents);
}

void DesignAspectHelper::DoPartialUpdate(const ObjectSet& Added, const ObjectSet& Removed, const ObjectSet& Changed,
                                         bool IsSubDesignChange)
{
  Q_UNUSED(IsSubDesignChange);
  for (KelvoBaseModelClass* model : {classModel, objectModel, itemModel})
    ApplyToModel(model, Added, Removed, Changed);
}

// ---- ComponentAspectHelper ----

void ComponentAspectHelper::BuildObjectMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  DesignAspectHelper::BuildObjectMenu(panel, view);
  if (!view)
    return;
  using namespace DesignManagerContextActions;
  // The base call has cleared the menu and added the common entries, so it must come before these
  // additions.
  ContextMenuTreeView::Menu* menu = view->ContextMenu();
  AddPanelEntries(panel, menu, {{"Delete", "comp_delete", &SvgIcons::Delete, None, &BrdDesignManager::DeleteObjects}});
  AddPanelEntries(panel, menu,
                  {{"Ripup between devices", "comp_ripup_between_components", &SvgIcons::RipupElementToElement, None,
                    &BrdDesignManager::RipupBetweenComponents}});
  // Exactly two devices: the rows of two selection ranges.
  menu->Actions().last()->SetSelectionCountRange(qMakePair(2, 2));
  AddPanelEntries(panel, menu,
                  {{"Fanout Device", "fanout_device", &SvgIcons::FanoutDevice, None, &BrdDesignManager::FanoutDevices}});
}

void ComponentAspectHelper::BuildItemMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  DesignAspectHelper::BuildItemMenu(panel, view);
  if (!view)
    return;
  using namespace DesignManagerContextActions;
  // The masks limit these entries to selections whose rows all share the bit, so one row without
  // ContactRef is enough to hide "Go to signal".
  AddPanelEntries(panel, view->ContextMenu(),
                  {{"Go to signal", "compitem_go_to_net", &SvgIcons::ConnectRouteAll, ContactRef,
                    &BrdDesignManager::ContactToSignal},
                   {"Quick route", "compitem_route", &SvgIcons::QuickRouteMultiAirwire, RouteSignal,
                    &BrdDesignManager::QuickRouteSignals},
                   {"Ripup signals", "compitem_ripup_signal", &SvgIcons::RipupSignal, RipupSignal,
                    &BrdDesignManager::RipupContactSignals}});
}

ComponentAspectHelper::ComponentAspectHelper(QObject* parent)
  : DesignAspectHelper(QStringLiteral("ComponentMode"), parent)
{
}

void ComponentAspectHelper::CreateModels()
{
  // The base call releases the previous models and has to come before the members are assigned, or
  // they would be overwritten without being deleted. The document may still be null here;
  // SetDocument passes it to the models later.
  DesignAspectHelper::CreateModels();
  classModel = new PcbComponentSetsModel(document, nullptr);
  objectModel = new PcbComponentSetModel(document, nullptr, nullptr);
  itemModel = new PcbComponentItemsModel(document, nullptr, nullptr);
  TakeShownTypes();
}

// ---- SignalAspectHelper ----

void SignalAspectHelper::BuildClassMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  DesignAspectHelper::BuildClassMenu(panel, view);
  if (!view)
    return;
  // Added after the base call, which empties the class menu. It has no mask and is therefore shown
  // for any selection, including none.
  ContextMenuTreeView::Action* edit = view->ContextMenu()->AddAction(DesignAspectHelperDetail::MenuText("Edit net classes..."));
  SetIdentifier(edit, "edit_net_classes");
  if (panel)
    connect(edit, &ContextMenuTreeView::Action::Triggered, panel, [panel] { panel->EditNetClasses(); });
}

void SignalAspectHelper::BuildObjectMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  DesignAspectHelper::BuildObjectMenu(panel, view);
  if (!view)
    return;
  using namespace DesignManagerContextActions;
  AddPanelEntries(panel, view->ContextMenu(),
                  {{"Ripup signals", "net_ripup", &SvgIcons::RipupSignal, None, &BrdDesignManager::RipupSignals},
                   {"Quick route", "net_route", &SvgIcons::QuickRouteMultiAirwire, RouteSignal,
                    &BrdDesignManager::QuickRouteSignals},
                   {"Fanout Signal", "net_fanout", &SvgIcons::FanoutSignal, None, &BrdDesignManager::FanoutSignals}});
}

void SignalAspectHelper::AddRipupMenu(BrdDesignManager* panel, ContextMenuTreeView::Menu* menu)
{
  using namespace DesignManagerContextActions;
  // All three entries have a mask, so when the selection matches none of them Update hides the
  // whole submenu instead of opening an empty one.
  ContextMenuTreeView::Menu* ripup = menu->AddMenu(SvgIcons::Ripup, DesignAspectHelperDetail::MenuText("Ripup"));
  AddPanelEntries(panel, ripup,
                  {{"Traces, Vias", "netitem_ripup_traces_vias", &SvgIcons::RipupDefault, RipupTracesVias,
                    &BrdDesignManager::RipupObjects},
                   {"Connected copper", "netitem_ripup_connected", &SvgIcons::RipupTracesVias, RipupConnectedCopper,
                    &BrdDesignManager::RipupConnectedCopper},
                   {"Connected copper on same layer", "netitem_ripup_connected_on_layer",
                    &SvgIcons::RipupConnectedCopperOnLayer, RipupConnectedCopper,
                    &BrdDesignManager::RipupConnectedCopperOnLayer}});
}

void SignalAspectHelper::BuildItemMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  DesignAspectHelper::BuildItemMenu(panel, view);
  if (!view)
    return;
  using namespace DesignManagerContextActions;
  AddRipupMenu(panel, view->ContextMenu());
  AddPanelEntries(panel, view->ContextMenu(),
                  {{"Go to device", "netitem_go_to_component", &SvgIcons::Package, ContactRef,
                    &BrdDesignManager::ContactToComponent},
                   {"Quick route", "netitem_route_airwire", &SvgIcons::QuickRouteAirwire, RouteAirwire,
                    &BrdDesignManager::QuickRouteAirwires}});
}

SignalAspectHelper::SignalAspectHelper(QObject* parent) : DesignAspectHelper(QStringLiteral("NetMode"), parent)
{
}

void SignalAspectHelper::CreateModels()
{
  DesignAspectHelper::CreateModels();
  classModel = new PcbNetClassCollectionModel(document, nullptr);
  objectModel = new PcbNetClassModel(document, nullptr, nullptr);
  itemModel = new PcbNetItemsModel(document, nullptr, nullptr);
  TakeShownTypes();
}

void SignalAspectHelper::DoNetClassesUpdate(const std::vector<int>& Added, const std::vector<int>& Removed,
                                            const std::vector<int>& Changed)
{
  // Only the class list is changed; the object and item sections are left as they are.
  if (classModel)
    classModel->ApplyNetClassesUpdate(Added, Removed, Changed);
}

// ---- GroupAspectHelper ----

GroupAspectHelper::GroupAspectHelper(QObject* parent) : DesignAspectHelper(QStringLiteral("GroupMode"), parent)
{
}

// Defined here, where the included group menu header makes the types held by the unique_ptr
// members complete, as their deletion requires.
GroupAspectHelper::~GroupAspectHelper() = default;

void GroupAspectHelper::CreateModels()
{
  DesignAspectHelper::CreateModels();
  objectModel = new PcbGroupsModel(document, nullptr);
  // A view does not take ownership of its delegate, which is why the tree is passed to the
  // delegate as it is created. The class model stays null in this mode.
  if (objectView)
    objectView->TreeView()->setItemDelegate(new cCenterAlignCheckboxDelegate(objectView->TreeView()));
  itemModel = new PcbGroupItemsModel(document, nullptr, nullptr);
  TakeShownTypes();
}

// The item list depends on the kind of change before this one. A sub-design change takes only
// removed objects out of it. The first ordinary change afterwards rebuilds it from the current
// group selection, since the skipped additions and changes cannot be applied as a difference any
// more. Ordinary changes after that are applied row by row again.
void GroupAspectHelper::DoPartialUpdate(const ObjectSet& Added, const ObjectSet& Removed, const ObjectSet& Changed,
                                        bool IsSubDesignChange)
{
  if (objectModel) {
    ApplyToModel(objectModel, Added, Removed, Changed);
    // The ungrouped row follows an undo or redo at once as well: no ordinary change
    // need come after it, and the row must never stand for an object the step took
    // out of the drawing.
    const bool anything = !Added.empty() || !Removed.empty() || !Changed.empty();
    if (auto* groups = qobject_cast<PcbGroupsModel*>(objectModel); groups && anything)
      groups->UpdateUngroupedRows(Added, Removed, Changed);
  }
  if (itemModel && !IsSubDesignChange) {
    if (!lastSubDesignChange)
      ApplyToModel(itemModel, Added, Removed, Changed);
    else if (objectView)
      UpdateSectionItem(objectView->TreeView()->selectionModel());
  } else if (itemModel && !Removed.empty()) {
    // The list waits for the next ordinary change to follow the groups, but no row may
    // outlive an object the undo or redo took out of the drawing.
    ApplyToModel(itemModel, ObjectSet(), Removed, ObjectSet());
  }
  // Stored last, because the branches above need the value from the previous call.
  lastSubDesignChange = IsSubDesignChange;
}

// ---- Group edits ----

oDrawing* GroupAspectHelper::GroupDrawing() const
{
  // Gives null both without a document and for a document that is no oDrawing; the group edits
  // then do nothing.
  return dynamic_cast<oDrawing*>(document);
}

std::vector<oAny*> GroupAspectHelper::ChosenIn(DesignManagerSectionView* view) const
{
  QItemSelectionModel* selection = view ? view->TreeView()->selectionModel() : nullptr;
  if (!selection || !selection->hasSelection())
    return {};
  return SelectedObjects(selection);
}

void GroupAspectHelper::RedrawGroupCanvas(oDrawing* drawing) const
{
  // A drawing may have no window, in which case there is nothing to redraw.
  if (cDrawWindow* canvas = drawing->GetWindow())
    canvas->Redraw(false);
}

// Frame for the group edits: all changes made by the work function fall into one undo step, and
// the canvas is redrawn once after it closes. The function runs before this method returns, so
// callers may capture their local lists by reference.
void GroupAspectHelper::EditInGroupStep(const char* description, const std::function<void(oDrawing*)>& work)
{
  oDrawing* drawing = GroupDrawing();
  if (!drawing)
    return;
  drawing->BeginUndoStep(QString::fromLatin1(description));
  work(drawing);
  drawing->EndUndoStep();
  RedrawGroupCanvas(drawing);
}

void GroupAspectHelper::SlotGroupSectionNewGroup()
{
  // Starts the command with no members, unlike SlotCreateNewGroup, which requires at least one.
  EditInGroupStep("New Group", [](oDrawing* drawing) { RunNewGroupCommand(drawing, {}); });
}

void GroupAspectHelper::SlotCreateNewGroup()
{
  // A member shown in two rows (under two chosen groups) joins once.
  std::vector<oAny*> members;
  // The set only detects repeats, while the vector keeps the order of the selection: rows A, B, A
  // give A, B.
  std::unordered_set<oAny*> seen;
  for (oAny* object : ChosenIn(itemView))
    if (seen.insert(object).second)
      members.push_back(object);
  if (!members.empty())
    EditInGroupStep("New Group", [&members](oDrawing* drawing) { RunNewGroupCommand(drawing, members); });
}

void GroupAspectHelper::SlotClearSelectedGroup()
{
  const std::vector<oAny*> chosen = ChosenIn(objectView);
  if (chosen.empty())
    return;
  EditInGroupStep("Clear Group", [&chosen](oDrawing*) {
    // The members drop their references too: a group emptied only on its own side
    // would get them back from the written board.
    for (oAny* object : chosen)
      if (oBoardGroup* group = object->ToBoardGroup())
        group->RemoveAllReferencesUndoable();
  });
}

void GroupAspectHelper::SlotDelSelectedGroup()
{
  std::vector<oBaseGroup*> groups;
  for (oAny* object : ChosenIn(objectView))
    if (oBaseGroup* group = object->ToBaseGroup())
      if (std::find(groups.begin(), groups.end(), group) == groups.end())
        groups.push_back(group);
  // Deleting a group takes its sub-groups along; deleting them again would touch freed
  // objects.
  std::unordered_set<oBaseGroup*> inside;
  // The sub-groups of all chosen groups are gathered before any is struck from the list, so the
  // order of selection does not matter. With G1, its sub-group G2 and an unrelated G3 chosen, G2
  // lands in the set and only G1 and G3 are deleted.
  for (oBaseGroup* group : groups)
    for (oBaseGroup* sub : group->GetSubGroupsRecursive())
      inside.insert(sub);
  groups.erase(std::remove_if(groups.begin(), groups.end(),
                              [&inside](oBaseGroup* group) { return inside.count(group) > 0; }),
               groups.end());
  if (groups.empty())
    return;
  EditInGroupStep("Delete Groups", [&groups](oDrawing*) {
    for (oBaseGroup* group : groups)
      if (oAny* owner = group->Parent())
        owner->DeleteChild(group);
  });
}

void GroupAspectHelper::SlotUngroupSelectedGroup()
{
  const std::vector<oAny*> chosen = ChosenIn(objectView);
  if (chosen.empty())
    return;
  EditInGroupStep("Ungroup", [&chosen](oDrawing* drawing) {
    for (oAny* object : chosen)
      RunUngroupCommand(drawing, object);
  });
}

void GroupAspectHelper::ShowPropertiesOfCurrent(DesignManagerSectionView* view) const
{
  if (!GroupDrawing() || !view)
    return;
  // Takes the view's current row, not the selection. The menus offer the entry only when exactly
  // one row with an object is selected.
  if (oAny* object = ObjectFromIndex(view->TreeView()->currentIndex()))
    RunPropertiesDialog(object);
}

void GroupAspectHelper::SlotViewGroupProperties()
{
  ShowPropertiesOfCurrent(objectView);
}

void GroupAspectHelper::SlotViewGroupItemProperties()
{
  ShowPropertiesOfCurrent(itemView);
}

// ---- Group menus ----

void GroupAspectHelper::BuildObjectMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  DesignAspectHelper::BuildObjectMenu(panel, view);
  if (view)
    connect(view, &DesignManagerSectionView::CurrentChanged, this, &GroupAspectHelper::OnGroupSelectionChanged,
            Qt::UniqueConnection);
}

void GroupAspectHelper::BuildItemMenu(BrdDesignManager* panel, DesignManagerSectionView* view)
{
  DesignAspectHelper::BuildItemMenu(panel, view);
  if (view)
    connect(view, &DesignManagerSectionView::CurrentChanged, this, &GroupAspectHelper::OnGroupItemSelectionChanged,
            Qt::UniqueConnection);
}

bool GroupAspectHelper::PrepareAddToGroupMenu(const std::vector<oAny*>& objects)
{
  if (!addToMenu)
    addToMenu = std::make_unique<cMenuAddToGroup>(QStringLiteral("Add To"));
  else
    addToMenu->ClearObjects();
  for (oAny* object : objects)
    addToMenu->AddObject(object);
  addToMenu->BuildMenu();
  return !addToMenu->isEmpty();
}

bool GroupAspectHelper::PrepareRemoveFromGroupMenu(const std::vector<oAny*>& objects)
{
  if (!removeFromMenu)
    removeFromMenu = std::make_unique<cMenuRemoveFromGroup>(QStringLiteral("Remove From"));
  else
    removeFromMenu->ClearObjects();
  for (oAny* object : objects)
    removeFromMenu->AddObject(object);
  removeFromMenu->BuildMenu();
  return !removeFromMenu->isEmpty();
}

void GroupAspectHelper::AddGroupMenus(QItemSelectionModel* selection, DesignManagerSectionView* view)
{
  const std::vector<oAny*> objects = SelectedObjects(selection);
  ContextMenuTreeView::Menu* menu = view->ContextMenu();
  if (PrepareAddToGroupMenu(objects))
    menu->AddMenu(addToMenu.get());
  if (PrepareRemoveFromGroupMenu(objects))
    menu->AddMenu(removeFromMenu.get());
}

void GroupAspectHelper::AddGroupSelectEntry(ContextMenuTreeView::Menu* menu)
{
  // Without a panel no entry is added at all, whereas the base menus add one without a handler.
  BrdDesignManager* panel = qobject_cast<BrdDesignManager*>(parent());
  if (!panel)
    return;
  ContextMenuTreeView::Action* select =
      menu->AddAction(SvgIcons::Group, DesignAspectHelperDetail::MenuText("Select in editor"));
  connect(select, &ContextMenuTreeView::Action::Triggered, panel, &BrdDesignManager::UpdateEditorSelectionFromView);
  SetIdentifier(select, "show_select");
}

// Replaces the whole object menu each time the selection changes, so the entries suit the
// selection before a right click opens it. Without a selection the menu stays empty.
void GroupAspectHelper::OnGroupSelectionChanged(QItemSelectionModel* selection)
{
  if (!objectView)
    return;
  ContextMenuTreeView::Menu* menu = objectView->ContextMenu();
  menu->Clear();
  if (!selection || !selection->hasSelection())
    return;
  AddGroupSelectEntry(menu);
  const QModelIndexList rows = selection->selectedRows(0);
  bool allGroups = true;
  for (const QModelIndex& index : rows) {
    if (!index.isValid())
      continue;
    oAny* object = ObjectFromIndex(index);
    // One row that is no board group, such as a row without an object, is enough to withhold the
    // group commands from the whole selection, so those commands are offered for board groups
    // only.
    if (!object || !object->ToBoardGroup()) {
      allGroups = false;
      break;
    }
  }
  const auto text = [](const char* source) { return DesignAspectHelperDetail::MenuText(source); };
  if (allGroups) {
    menu->AddSeparator();
    AddGroupMenus(selection, objectView);
    connect(menu->AddAction(GetCommandIcon(cmdUngroup), text("Ungroup")), &ContextMenuTreeView::Action::Triggered,
            this, [this] { SlotUngroupSelectedGroup(); });
    connect(menu->AddAction(SvgIcons::PersistentGroupClear, text("Clear Group")),
            &ContextMenuTreeView::Action::Triggered, this, [this] { SlotClearSelectedGroup(); });
    connect(menu->AddAction(GetCommandIcon(cmdDelete), text("Delete")), &ContextMenuTreeView::Action::Triggered,
            this, [this] { SlotDelSelectedGroup(); });
  }
  // Properties describes a single object, so it needs exactly one row, but not necessarily a
  // group: it is also offered when the group commands are withheld.
  if (rows.size() == 1 && ObjectFromIndex(rows.first()))
    connect(menu->AddAction(text("Properties")), &ContextMenuTreeView::Action::Triggered, this,
            [this] { SlotViewGroupProperties(); });
  menu->AddSeparator();
}

// Counterpart of OnGroupSelectionChanged for the members. The types submenu is added in both
// branches, because Clear has discarded the old one and the filter must stay reachable with
// nothing selected.
void GroupAspectHelper::OnGroupItemSelectionChanged(QItemSelectionModel* selection)
{
  if (!itemView)
    return;
  ContextMenuTreeView::Menu* menu = itemView->ContextMenu();
  menu->Clear();
  if (!selection || !selection->hasSelection()) {
    menu->AddSeparator();
    AddTypesMenu(menu);
    return;
  }
  AddGroupSelectEntry(menu);
  menu->AddSeparator();
  AddTypesMenu(menu);
  menu->AddSeparator();
  const auto text = [](const char* source) { return DesignAspectHelperDetail::MenuText(source); };
  // Offered for any selection; SlotCreateNewGroup itself does nothing when no selected row yields
  // an object.
  connect(menu->AddAction(GetCommandIcon(cmdNewgroup), text("New Group")), &ContextMenuTreeView::Action::Triggered,
          this, [this] { SlotCreateNewGroup(); });
  AddGroupMenus(selection, itemView);
  const QModelIndexList rows = selection->selectedRows(0);
  if (rows.size() == 1 && ObjectFromIndex(rows.first()))
    connect(menu->AddAction(text("Properties")), &ContextMenuTreeView::Action::Triggered, this,
            [this] { SlotViewGroupItemProperties(); });
  menu->AddSeparator();
}
