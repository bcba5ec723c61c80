/*
 * Turns library objects into list rows and carries out what the rows' menus offer. A concrete row
 * class builds a fresh menu whose entries call its own slots; a slot then queues command events in
 * an editor window, or runs a dialog, a removal or a service request. Device sets, footprints and
 * symbols are addressed by the visible row text: SetUp writes it with the mark, GetObjectName
 * takes the mark off, and the suffix .dev, .fpt or .sym tells the kind. 3D packages are addressed
 * by their URN instead. The windows are looked up anew for each action rather than kept in the
 * rows.
 */
#include "editor/libraryitems.h"

#include "commands/commands.h"
#include "controls/iconset.h"
#include "dialogs/filedialog.h"
#include "dialogs/u_dialog.h"
#include "directories.h"
#include "editor/editorwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/editorwindows.h"
#include "editor/liblistwidget.h"
#include "editor/libraryremoval.h"
#include "editor/windowfiles.h"
#include "filelocation.h"
#include "library/web3dpackage.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "operations/async/libraryassets.h"
#include "operations/async/transactionmanager.h"
#include "texttools.h"
#include "urns.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <QTreeWidget>
#include <QVariant>

#include <algorithm>

namespace LibraryItems {

// The cast also gives null when the window found is not an editor window, so callers have one null
// test for both cases.
cEditorWindow* FindLibraryEditorWindow()
{
  return qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
}

QStringList NaturalNames(const QStringList& names)
{
  // The map sorts by key and drops repeats in one go. The menus rely on both: two devices with the
  // same footprint deliver its name twice, and the submenu shows it once.
  QMap<QString, QString> byKey;
  for (const QString& name : names)
    byKey.insert(MakeNaturalSortKey(name), name);
  return byKey.values();
}

QString StripMarks(const QString& text)
{
  // The removal works in place, hence the copy: "RES *" becomes "RES", and a text without a mark
  // comes back unchanged.
  QString name = text;
  name.remove(QStringLiteral(" *"));
  return name;
}

} // namespace LibraryItems

using namespace LibraryItems;

namespace {

// This must stay the same text that StripMarks removes. If the two differed, the mark would end up
// in the names of queued commands.
const QString Mark = QStringLiteral(" *");

// Decides, while a menu is being built, whether the entries for adding to a schematic or board are
// enabled. The slots look the window up again when they run.
bool HasWindowFor(const char* extension)
{
  return FindWindowForFile(QLatin1String(extension), false) != nullptr;
}

// Either location is enough: the library's own or the one its drawing records. A null library
// counts as not managed.
bool IsManagedLibrary(const oLibrary* library)
{
  const oDrawing* drawing = library ? library->GetOwnerDrawing() : nullptr;
  return (library && library->GetFileLocation().IsManaged()) || (drawing && drawing->GetLibraryLocation().IsManaged());
}

// Gives the text that follows the '@' in an add command. The library's own managed id comes first,
// then the id in the drawing's location, and the drawing's file path when that id is empty.
// Without a drawing the result is empty. Unlike IsManagedLibrary, this needs a library that is not
// null.
QString LibraryId(const oLibrary* library)
{
  if (library->GetFileLocation().IsManaged())
    return library->GetFileLocation().GetId();
  const oDrawing* drawing = library->GetOwnerDrawing();
  if (!drawing)
    return QString();
  const cFileLocation location = drawing->GetLibraryLocation();
  return location.GetId().isEmpty() ? drawing->GetFilePath() : location.GetId();
}

// Equal versions do not count as newer. The update entries of device sets, footprints and symbols
// depend on this comparison, whereas the icon in column 1 follows IsUpdateAvailable.
bool NewerVersionAvailable(const oLibraryAsset* asset)
{
  return asset->GetLatestVersion() > asset->GetVersionNumber();
}

// An object without a URN is never marked, however much it has been changed locally. Rows of 3D
// packages do not use this test; they look at the local change alone.
bool Marked(const oLibraryAsset* asset)
{
  return !asset->GetUrn().isEmpty() && asset->IsLocallyModified();
}

// A submenu of names (or of 3D packages, text the name and data the URN) whose chosen
// action goes to the slot.
template <class Receiver>
void AddNameMenu(QMenu* menu, const QString& title, const QStringList& names, Receiver* receiver,
                 void (Receiver::*slot)(QAction*), bool enabled)
{
  QMenu* sub = menu->addMenu(title);
  // The receiving slots read the data and append the suffix of the kind themselves, so the data
  // has to be the bare name.
  for (const QString& name : names)
    sub->addAction(name)->setData(name);
  sub->setEnabled(enabled);
  // With several rows selected the submenu stays visible but its entry in the parent menu is
  // disabled.
  sub->menuAction()->setEnabled(enabled);
  // One connection serves all entries of the submenu; the slot learns from the action it is given
  // which one was chosen.
  QObject::connect(sub, &QMenu::triggered, receiver, slot);
}

template <class Receiver>
void AddPackage3dMenu(QMenu* menu, const QString& title, const QList<oPackage3d*>& packages, Receiver* receiver,
                      void (Receiver::*slot)(QAction*), bool enabled)
{
  QMenu* sub = menu->addMenu(title);
  // The URN goes into the data because the slots find the package again through
  // FindPackage3dByUrn, which a name could not serve.
  for (const oPackage3d* package3d : packages)
    sub->addAction(package3d->GetName())->setData(package3d->GetUrn());
  sub->setEnabled(enabled);
  sub->menuAction()->setEnabled(enabled);
  QObject::connect(sub, &QMenu::triggered, receiver, slot);
}

template <class Receiver>
QAction* AddAction(QMenu* menu, const QString& text, Receiver* receiver, void (Receiver::*slot)(), bool enabled)
{
  QAction* action = menu->addAction(text);
  action->setEnabled(enabled);
  // The receiver is the row itself, so Qt removes the connection when the row is destroyed.
  QObject::connect(action, &QAction::triggered, receiver, slot);
  return action;
}

// Works on its own copy of the list and keeps packages of equal name in the order they came. The
// comparison is plain and case-sensitive, not the natural one of NaturalNames: "C10" comes before
// "C2" here.
QList<oPackage3d*> SortedByName(QList<oPackage3d*> packages)
{
  std::stable_sort(packages.begin(), packages.end(),
                   [](const oPackage3d* a, const oPackage3d* b) { return a->GetName() < b->GetName(); });
  return packages;
}

QStringList NamesOf(const QList<oDeviceSet*>& deviceSets)
{
  QStringList names;
  for (const oDeviceSet* deviceSet : deviceSets)
    names << deviceSet->GetName();
  return NaturalNames(names);
}

// A null library or a URN that yields no package ends quietly without opening anything.
void OpenPackage3dOnWeb(oLibrary* library, const QString& urn)
{
  if (oPackage3d* package3d = library ? library->FindPackage3dByUrn(urn, true) : nullptr)
    EditPackage3d(package3d);
}

// The library editor's queue begins with the command, its word and the end of the line.
void QueueInLibraryEditor(int code, const QString& word)
{
  // Without an open library window the command is dropped without a message.
  if (cEditorWindow* window = FindLibraryEditorWindow())
    window->QueueCommandWithName(code, word);
}

} // namespace

// ---- cListItemBase ----

cListItemBase::cListItemBase(QTreeWidget* list, oLibrary* library, cEditorWindowCore* core)
  : QObject(nullptr), cTreeWidgetItemAlnumIcon(list), library(library), core(core)
{
}

// The base offers no actions. The list widget does not show a menu without actions, so a row class
// that keeps this version has no context menu.
QMenu* cListItemBase::BuildContextMenu()
{
  return new QMenu();
}

void cListItemBase::SetBold(bool on)
{
  // Starting from the column's present font changes the weight alone and keeps family and size.
  QFont font = this->font(0);
  font.setWeight(on ? QFont::Bold : QFont::Normal);
  setFont(0, font);
}

bool cListItemBase::IsSingleSelection() const
{
  // A row outside a cLibListWidget counts as single, since the cast then gives null. An empty
  // selection counts as single too, so the entries stay available for the current row.
  auto* list = qobject_cast<cLibListWidget*>(treeWidget());
  return !list || list->selectedItems().size() <= 1;
}

QString cListItemBase::GetObjectName() const
{
  // The displayed text is the source of the name. Whoever changes column 0 changes which object
  // the row's edit, rename and copy commands address.
  return StripMarks(text(0));
}

void cListItemBase::SetUp(const QString& name, bool marked, bool updateAvailable, const QString& updateTip)
{
  // Column 1 is left untouched without an update. For a marked "RES", column 0 reads "RES *" in
  // bold; an unmarked one reads "RES" in normal weight.
  if (updateAvailable) {
    SetColumnValue(1, QVariant::fromValue(GetSvgIcon(QStringLiteral("Update"))));
    setToolTip(1, updateTip);
  }
  SetColumnValue(0, marked ? name + Mark : name);
  SetBold(marked);
}

void cListItemBase::QueueEdit(const QString& suffix) const
{
  // A row showing "RES *" with the suffix ".dev" queues the edit command with the word "RES.dev".
  QueueInLibraryEditor(cmdEdit, GetObjectName() + suffix);
}

void cListItemBase::QueueRename(const QString& suffix) const
{
  // Only the present name goes along with the command; no new name is asked for or passed here.
  QueueInLibraryEditor(cmdRename, GetObjectName() + suffix);
}

// Asks for a new name, refuses one already taken within the same kind, and then lets queued
// commands make the copy and go on to edit. The library is not changed directly, so the method
// returns before the copy exists.
void cListItemBase::DuplicateObject(const QString& suffix, const QString& title, const QString& existsMessage) const
{
  cEditorWindow* window = FindLibraryEditorWindow();
  if (!window)
    return;
  const QString name = GetObjectName();
  // The present name is the proposal. Accepting it unchanged leads to the message that it already
  // exists, as the object itself is among the names compared.
  cStringDialog prompt(window, title, TR("Enter new name:"), name, -1, cObjectNameValidator::Instance());
  if (prompt.exec() != QDialog::Accepted)
    return;
  const QString newName = prompt.GetText();
  if (newName.isNull())
    return;
  // The suffix picks the kind whose names are compared, and anything but ".dev" and ".fpt" is
  // taken as a symbol. A footprint may therefore get the name of an existing symbol.
  QStringList existing;
  if (suffix == QLatin1String(".dev")) {
    for (const oDeviceSet* deviceSet : library->GetDeviceSets())
      existing << deviceSet->GetName();
  } else if (suffix == QLatin1String(".fpt")) {
    for (const oPackage* package : library->GetPackages())
      existing << package->GetName();
  } else {
    for (const oSymbol* symbol : library->GetSymbols())
      existing << symbol->GetName();
  }
  // The comparison is exact and case-sensitive: "res" is not refused because of "RES".
  if (existing.contains(newName)) {
    ShowError(existsMessage.arg(newName));
    return;
  }
  // For a device set "RES" duplicated as "RES2" the front of the queue finally reads: copy,
  // "RES.dev@", "RES2", end of command, edit, end of command. Events already waiting come after
  // these.
  ActivateWindow(window, false);
  // Each entry goes to the front: the last one first.
  window->QueueEventFirst(new cEvent(evEndOfCommand));
  window->QueueEventFirst(new cEvent(cmdEdit));
  window->QueueEventFirst(new cEvent(evEndOfCommand));
  window->QueueEventFirst(new cEvent(evWord, newName));
  window->QueueEventFirst(new cEvent(evWord, name + suffix + QLatin1Char('@')));
  window->QueueEventFirst(new cEvent(cmdCopy));
}

// Works only with a library editor window that has a drawing; that drawing supplies the undo step
// and the folder for the editor's search path.
void cListItemBase::EditDescription(oLibraryAsset* asset) const
{
  auto* window = qobject_cast<cLibraryEditorWindow*>(FindLibraryEditorWindow());
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  if (!drawing)
    return;
  // The added line end is part of the text compared below. Comparing with the bare description
  // instead would take an untouched text for a change.
  const QString initial = asset->GetDescription() + QLatin1Char('\n');
  cHtmlEditor editor(window, TR("Description of %1").arg(GetObjectName()), initial, false);
  editor.SetSearchPath(QFileInfo(drawing->GetFilePath()).absolutePath());
  if (editor.exec() != QDialog::Accepted)
    return;
  const QString text = editor.GetText();
  // Accepting without a change leaves no empty undo step behind.
  if (text == initial)
    return;
  // The change has to lie between the two calls to be undone as one step. Trimming takes off the
  // line end added above, along with other white space at both ends.
  drawing->BeginUndoStep(TR("Edit Description"));
  asset->ChangeDescription(text.trimmed());
  drawing->EndUndoStep();
}

// The references come from the virtual GetObjectReference, so the same loop gives "R1.fpt" and
// "R2.fpt" for two footprints and URNs for 3D packages. The result has at least one entry, because
// this row stands in when nothing is collected.
QStringList cListItemBase::SelectedReferences() const
{
  QStringList references;
  if (QTreeWidget* list = treeWidget())
    for (QTreeWidgetItem* item : list->selectedItems())
      if (auto* row = dynamic_cast<cListItemBase*>(item))
        references << row->GetObjectReference();
  if (references.isEmpty())
    references << GetObjectReference();
  return references;
}

// ---- Device sets ----

cListItemDeviceSets::cListItemDeviceSets(QTreeWidget* list, oDeviceSet* deviceSet, oLibrary* library,
                                         cEditorWindowCore* core)
  : cListItemBase(list, library, core), deviceSet(deviceSet)
{
  // Name, mark and update icon are read once, when the row is made. Later changes of the object do
  // not reach the row by themselves.
  SetUp(deviceSet->GetName(), Marked(deviceSet), deviceSet->IsUpdateAvailable(),
        TR("Update device to latest version"));
}

QString cListItemDeviceSets::GetObjectReference() const
{
  return GetObjectName() + QLatin1String(".dev");
}

QStringList cListItemDeviceSets::GetUsedFootprintNames() const
{
  QStringList names;
  // Devices without a footprint are passed over; footprints shared by several devices are reduced
  // to one entry by NaturalNames.
  for (const oDevice* device : LibraryLists::Of<oDevice>(deviceSet->GetDevices()))
    if (const oPackage* package = device->GetPackage())
      names << package->GetName();
  return NaturalNames(names);
}

// Repeats are recognised by the object, not by the name, so two different packages of the same
// name both stay in the list.
QList<oPackage3d*> cListItemDeviceSets::GetUsedPackages3d() const
{
  QList<oPackage3d*> packages;
  for (const oDevice* device : LibraryLists::Of<oDevice>(deviceSet->GetDevices()))
    for (oPackage3d* package3d : device->GetPackages3d())
      if (!packages.contains(package3d))
        packages << package3d;
  return SortedByName(packages);
}

QStringList cListItemDeviceSets::GetUsedSymbolNames() const
{
  QStringList names;
  // A device set with four gates that share one symbol gives that symbol's name four times here
  // and once in the result.
  for (const oGate* gate : LibraryLists::Of<oGate>(deviceSet->GetGates()))
    if (const oSymbol* symbol = gate->GetSymbol())
      names << symbol->GetName();
  return NaturalNames(names);
}

QMenu* cListItemDeviceSets::BuildContextMenu()
{
  auto* menu = new QMenu();
  // Removal works on the whole selection and stays enabled; the other actions concern one object
  // and are disabled when several rows are selected.
  const bool single = IsSingleSelection();
  AddAction(menu, TR("&Edit"), this, &cListItemDeviceSets::OpenInLibrary, single);
  AddAction(menu, TR("&Update to latest version"), this, &cListItemDeviceSets::UpdateToLatestVersion,
            single && NewerVersionAvailable(deviceSet));
  AddAction(menu, TR("&Duplicate"), this, &cListItemDeviceSets::Duplicate, single);
  AddAction(menu, TR("&Rename"), this, &cListItemDeviceSets::Rename, single);
  AddAction(menu, single ? TR("Re&move") : TR("Re&move All"), this, &cListItemDeviceSets::Remove, true);
  AddAction(menu, TR("Edit De&scription"), this, &cListItemDeviceSets::Description, single);
  menu->addSeparator();
  // In a library that is not managed the URN entry is left out altogether; in a managed one it is
  // shown but disabled for an object without a URN.
  if (IsManagedLibrary(library)) {
    AddAction(menu, TR("Copy URN"), this, &cListItemDeviceSets::CopyUrnToClipboard,
              single && !deviceSet->GetUrn().isEmpty());
    menu->addSeparator();
  }
  // Remembers whether at least one submenu was added, so that the separator after the group
  // appears once or not at all.
  bool submenus = false;
  const QStringList footprints = GetUsedFootprintNames();
  if (!footprints.isEmpty()) {
    AddNameMenu(menu, TR("Used &Footprints"), footprints, this, &cListItemDeviceSets::ProcessPackage, single);
    submenus = true;
  }
  const QList<oPackage3d*> packages3d = GetUsedPackages3d();
  if (!packages3d.isEmpty()) {
    AddPackage3dMenu(menu, TR("Used 3D Packages"), packages3d, this, &cListItemDeviceSets::ProcessPackage3d, single);
    submenus = true;
  }
  const QStringList symbols = GetUsedSymbolNames();
  if (!symbols.isEmpty()) {
    AddNameMenu(menu, TR("Used S&ymbols"), symbols, this, &cListItemDeviceSets::ProcessSymbol, single);
    submenus = true;
  }
  if (submenus)
    menu->addSeparator();
  // The entry needs an open schematic window at the moment the menu is built.
  AddAction(menu, TR("Add to Schematic"), this, &cListItemDeviceSets::AddToSchematic, single && HasWindowFor(".sch"));
  return menu;
}

void cListItemDeviceSets::ProcessPackage(QAction* action)
{
  // The data holds the bare footprint name, so the suffix is added here; for "0805" the command's
  // word is "0805.fpt".
  QueueInLibraryEditor(cmdEdit, action->data().toString() + QLatin1String(".fpt"));
}

void cListItemDeviceSets::ProcessPackage3d(QAction* action)
{
  OpenPackage3dOnWeb(library, action->data().toString());
}

void cListItemDeviceSets::ProcessSymbol(QAction* action)
{
  QueueInLibraryEditor(cmdEdit, action->data().toString() + QLatin1String(".sym"));
}

void cListItemDeviceSets::AddToSchematic()
{
  // Both windows must exist, and the library window must agree through CanClose before the
  // schematic is told to fetch from the library. The windows may have gone since the menu was
  // built, hence the fresh look-up.
  cEditorWindow* libraryWindow = FindLibraryEditorWindow();
  auto* schematic = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".sch"), false));
  if (!libraryWindow || !schematic || !libraryWindow->CanClose(3, false))
    return;
  // The word consists of the character U+0001, the name, '@' and the library's id or path.
  // AddToBoard builds its word without the leading character.
  schematic->QueueCommandWithName(cmdAdd, QChar(0x0001) + GetObjectName() + QLatin1Char('@') + LibraryId(library));
}

void cListItemDeviceSets::OpenInLibrary()
{
  QueueEdit(QStringLiteral(".dev"));
}

void cListItemDeviceSets::Duplicate()
{
  DuplicateObject(QStringLiteral(".dev"), TR("Duplicate device set"), TR("Device set '%1' already exists!"));
}

void cListItemDeviceSets::Rename()
{
  QueueRename(QStringLiteral(".dev"));
}

// Unlike the other row classes, this one hands the objects themselves to the window instead of
// their references. The selected rows are resolved anew through the library, and a row whose name
// is no longer found is left out.
void cListItemDeviceSets::Remove()
{
  cEditorWindow* window = FindLibraryEditorWindow();
  if (!window)
    return;
  QList<oAny*> found;
  QString kind;
  if (QTreeWidget* list = treeWidget())
    for (QTreeWidgetItem* item : list->selectedItems())
      if (auto* row = dynamic_cast<cListItemDeviceSets*>(item))
        if (oAny* object = library->FindAssetByFileName(row->GetObjectName() + QLatin1String(".dev"), kind))
          found << object;
  // The row's own device set is used only when nothing is selected. If rows are selected but none
  // of them can be resolved, the list stays empty.
  if (!treeWidget() || treeWidget()->selectedItems().isEmpty()) {
    found << deviceSet;
    kind = QStringLiteral("Device");
  }
  window->RemoveLibraryObjects(QStringLiteral(".dev"), found, kind, TR("devices"));
  // The refresh is the last step, and the row's members are not used after it.
  window->slotRefreshEditorWindowCoreLists();
}

void cListItemDeviceSets::Description()
{
  EditDescription(deviceSet);
}

void cListItemDeviceSets::CopyUrnToClipboard()
{
  QGuiApplication::clipboard()->setText(deviceSet->GetUrn());
}

void cListItemDeviceSets::UpdateToLatestVersion()
{
  // The row does not update anything itself; the work lies with whoever is connected to the
  // signal.
  emit UpdateRequested();
}

// ---- Footprints ----

cListItemPackage::cListItemPackage(QTreeWidget* list, oPackage* package, oLibrary* library, cEditorWindowCore* core)
  : cListItemBase(list, library, core), package(package)
{
  SetUp(package->GetName(), Marked(package), package->IsUpdateAvailable(), TR("Update footprint to latest version"));
}

QString cListItemPackage::GetObjectReference() const
{
  return GetObjectName() + QLatin1String(".fpt");
}

QList<oPackage3d*> cListItemPackage::GetPackages3dOfFootprint() const
{
  // The library is searched for the 3D packages that refer to this footprint, as the relation is
  // not kept in the row.
  return SortedByName(library->GetPackages3dOfPackage(package));
}

QStringList cListItemPackage::GetDeviceSetNamesUsingFootprint() const
{
  return NamesOf(library->GetDeviceSetsUsingPackage(package));
}

// Follows the pattern of the device set menu, with the URN entry present for every library and an
// extra entry that takes the footprint from a chosen library file.
QMenu* cListItemPackage::BuildContextMenu()
{
  auto* menu = new QMenu();
  const bool single = IsSingleSelection();
  AddAction(menu, TR("&Edit"), this, &cListItemPackage::OpenInLibrary, single);
  AddAction(menu, TR("&Update to latest version"), this, &cListItemPackage::UpdateToLatestVersion,
            single && NewerVersionAvailable(package));
  AddAction(menu, TR("&Update footprints from library"), this, &cListItemPackage::Update, single);
  AddAction(menu, TR("&Duplicate"), this, &cListItemPackage::Duplicate, single);
  AddAction(menu, TR("&Rename"), this, &cListItemPackage::Rename, single);
  AddAction(menu, single ? TR("Re&move") : TR("Re&move All"), this, &cListItemPackage::Remove, true);
  AddAction(menu, TR("Edit De&scription"), this, &cListItemPackage::Description, single);
  menu->addSeparator();
  AddAction(menu, TR("Copy URN"), this, &cListItemPackage::CopyUrnToClipboard, single && !package->GetUrn().isEmpty());
  menu->addSeparator();
  const QStringList deviceSets = GetDeviceSetNamesUsingFootprint();
  if (!deviceSets.isEmpty())
    AddNameMenu(menu, TR("Using De&viceSets"), deviceSets, this, &cListItemPackage::ProcessDeviceSet, single);
  const QList<oPackage3d*> packages3d = GetPackages3dOfFootprint();
  // Whichever of the two submenus exist, exactly one separator follows them; with neither, none is
  // added here.
  if (!packages3d.isEmpty()) {
    AddPackage3dMenu(menu, TR("Using 3D Packages"), packages3d, this, &cListItemPackage::ProcessPackage3d, single);
    menu->addSeparator();
  } else if (!deviceSets.isEmpty()) {
    menu->addSeparator();
  }
  AddAction(menu, TR("Add to Board"), this, &cListItemPackage::AddToBoard, single && HasWindowFor(".brd"));
  return menu;
}

void cListItemPackage::ProcessDeviceSet(QAction* action)
{
  QueueInLibraryEditor(cmdEdit, action->data().toString() + QLatin1String(".dev"));
}

void cListItemPackage::ProcessPackage3d(QAction* action)
{
  OpenPackage3dOnWeb(library, action->data().toString());
}

void cListItemPackage::AddToBoard()
{
  cEditorWindow* libraryWindow = FindLibraryEditorWindow();
  auto* board = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".brd"), false));
  if (!libraryWindow || !board || !libraryWindow->CanClose(3, false))
    return;
  // A footprint "0805" is requested as "0805@" followed by the library's id or path.
  board->QueueCommandWithName(cmdAdd, GetObjectName() + QLatin1Char('@') + LibraryId(library));
}

void cListItemPackage::OpenInLibrary()
{
  QueueEdit(QStringLiteral(".fpt"));
}

void cListItemPackage::Duplicate()
{
  DuplicateObject(QStringLiteral(".fpt"), TR("Duplicate footprint"), TR("Footprint '%1' already exists!"));
}

void cListItemPackage::Rename()
{
  QueueRename(QStringLiteral(".fpt"));
}

void cListItemPackage::Remove()
{
  // The references of all selected rows go to the check. Only when it reports success are the
  // lists refreshed, and the window for that is looked up again after the removal.
  if (CheckAndRemoveLibraryObjects(eRemovalKind::Footprints, FindLibraryEditorWindow(), SelectedReferences(),
                                   TR("packages")))
    if (cEditorWindow* window = FindLibraryEditorWindow())
      window->slotRefreshEditorWindowCoreLists();
}

void cListItemPackage::Update()
{
  cEditorWindow* window = FindLibraryEditorWindow();
  if (!window)
    return;
  // Cancelling the dialog or choosing nothing leaves the queue untouched.
  QStringList names;
  if (!AskFileNames(names, TR("Update Footprint From Library"), QStringLiteral("Directories.Lbr"),
                    GetLibraryDirectories(), QString(), QStringLiteral(".lbr"), afMustExist | afShowDialog) ||
      names.isEmpty())
    return;
  // One library is asked for; of several chosen files the first counts.
  ActivateWindow(window, false);
  // Since each event goes to the front, the window reads them in reverse: update, then a word such
  // as "0805@" with the path of the library file, then the end of the command.
  window->QueueEventFirst(new cEvent(evEndOfCommand));
  window->QueueEventFirst(new cEvent(evWord, package->GetName() + QLatin1Char('@') + names.first()));
  window->QueueEventFirst(new cEvent(cmdUpdate));
}

void cListItemPackage::Description()
{
  EditDescription(package);
}

void cListItemPackage::CopyUrnToClipboard()
{
  QGuiApplication::clipboard()->setText(package->GetUrn());
}

void cListItemPackage::UpdateToLatestVersion()
{
  emit UpdateRequested();
}

// ---- 3D packages ----

cListItemPackage3d::cListItemPackage3d(QTreeWidget* list, oPackage3d* package3d, oLibrary* library,
                                       cEditorWindowCore* core)
  : cListItemBase(list, library, core), package3d(package3d)
{
  // The local change alone sets the mark here, without the URN condition the other kinds have.
  SetUp(package3d->GetName(), package3d->IsLocallyModified(), package3d->IsUpdateAvailable(),
        TR("Update 3D package to latest version"));
}

QString cListItemPackage3d::GetObjectReference() const
{
  // Commands and removal get the URN, so neither the mark nor a change of the row text affects
  // which package is meant.
  return package3d->GetUrn();
}

QStringList cListItemPackage3d::GetInstanceFootprintNames() const
{
  QStringList names;
  // These are the footprints the 3D package itself lists, whereas the device sets below are found
  // by asking the library.
  for (const oPackage* package : package3d->GetPackages())
    names << package->GetName();
  return NaturalNames(names);
}

QStringList cListItemPackage3d::GetDeviceSetNamesUsing3dPackage() const
{
  return NamesOf(library->GetDeviceSetsUsingPackage3d(package3d));
}

QMenu* cListItemPackage3d::BuildContextMenu()
{
  auto* menu = new QMenu();
  const bool single = IsSingleSelection();
  // A folder the user neither owns nor belongs to is only inspected; otherwise the
  // library decides.
  const oDrawing* drawing = library->GetOwnerDrawing();
  // The location of the owning drawing is preferred; the library's own is consulted only when
  // there is no drawing.
  const bool inspect = package3d->IsInspectOnly() ||
                       !(drawing ? drawing->GetLibraryLocation() : library->GetFileLocation()).IsEditable();
  // Only the label depends on the rights. Both labels lead to SetupPackageView, which settles how
  // the package is opened.
  AddAction(menu, inspect ? TR("&Inspect") : TR("&Edit"), this, &cListItemPackage3d::SetupPackageView, single);
  AddAction(menu, TR("&Update to latest version"), this, &cListItemPackage3d::UpdateToLatestVersion,
            package3d->IsUpdateAvailable());
  AddAction(menu, single ? TR("Re&move") : TR("Re&move All"), this, &cListItemPackage3d::Remove, true);
  menu->addSeparator();
  AddAction(menu, TR("&Copy URN"), this, &cListItemPackage3d::CopyUrnToClipboard, single);
  AddAction(menu, TR("&View on Web"), this, &cListItemPackage3d::ViewOnWeb, single);
  menu->addSeparator();
  const QStringList deviceSets = GetDeviceSetNamesUsing3dPackage();
  if (!deviceSets.isEmpty())
    AddNameMenu(menu, TR("Using De&viceSets"), deviceSets, this, &cListItemPackage3d::ProcessDeviceSet, single);
  const QStringList footprints = GetInstanceFootprintNames();
  if (!footprints.isEmpty())
    AddNameMenu(menu, TR("Used &Footprints"), footprints, this, &cListItemPackage3d::ProcessPackage, single);
  return menu;
}

// The sender is known only while a signal is being delivered. Called in another way, or with an
// answer that has no records or no folder data, the method leaves the folder as it was and just
// opens the package.
void cListItemPackage3d::UpdatePackageInfo()
{
  // The folder data of the one asset asked for; records deleted with their folder give
  // the user no rights in it.
  if (const auto* request = qobject_cast<const cDownloadAssetList*>(sender())) {
    const QList<tLibraryInfo>& records = request->GetRecords();
    if (!records.isEmpty() && records.first().hubInformationPresent) {
      const tLibraryInfo& record = records.first();
      package3d->SetManagedFolder(oPackage3d::MakeManagedFolder(record.hub, record.userIsOwner,
                                                                record.userIsMember, record.hubDeleted, true));
    }
  }
  // This comes after the folder has been set, so that the choice between viewer and editor is made
  // with the new rights.
  OpenPackageView();
}

void cListItemPackage3d::Remove()
{
  // The references are URNs here; otherwise the course is that of the footprint rows, with a
  // refresh only after a successful removal.
  if (CheckAndRemoveLibraryObjects(eRemovalKind::Packages3d, FindLibraryEditorWindow(), SelectedReferences(),
                                   TR("packages 3D")))
    if (cEditorWindow* window = FindLibraryEditorWindow())
      window->slotRefreshEditorWindowCoreLists();
}

void cListItemPackage3d::ViewOnWeb()
{
  OpenPackage3dPage(package3d->GetUrn(), package3d->GetName());
}

void cListItemPackage3d::CopyUrnToClipboard()
{
  QGuiApplication::clipboard()->setText(package3d->GetUrn());
}

void cListItemPackage3d::UpdateToLatestVersion()
{
  emit UpdateRequested();
}

void cListItemPackage3d::ProcessDeviceSet(QAction* action)
{
  QueueInLibraryEditor(cmdEdit, action->data().toString() + QLatin1String(".dev"));
}

void cListItemPackage3d::ProcessPackage(QAction* action)
{
  QueueInLibraryEditor(cmdEdit, action->data().toString() + QLatin1String(".fpt"));
}

void cListItemPackage3d::SetupPackageView()
{
  // While any row's information request runs, or once the folder is known, the
  // package opens at once; otherwise the service is asked for its folder first.
  cTransactionManager& transactions = cTransactionManager::Instance();
  // The request name is shared by all rows. A second package opened while the first one's request
  // is pending therefore does not start another request.
  if (transactions.GetFirst(QLatin1String(Package3dRequestName)) || package3d->GetManagedFolder().present) {
    OpenPackageView();
    return;
  }
  // The service is asked by the asset id taken from the URN, in a list with this single entry;
  // that is why the answer's first record is the one used.
  auto* request =
    new cDownloadAssetList(QStringLiteral("packages"), QStringList{SplitAssetIdFromUrn(package3d->GetUrn())});
  // The three signals are connected before the request is registered, so that none can be missed.
  // Each of them ends in opening the package. If the row is destroyed in the meantime, Qt drops
  // the connections and nothing opens.
  connect(request, &cDownloadAssetList::Success, this, &cListItemPackage3d::UpdatePackageInfo);
  // Without an answer the package opens as one of an unknown folder; the reason is not
  // shown.
  connect(request, &cDownloadAssetList::Fail, this, &cListItemPackage3d::OpenPackageView);
  // A service that does not answer within the time-out is given up on the same way.
  connect(request, &cDownloadAssetList::Canceled, this, &cListItemPackage3d::OpenPackageView);
  // The row waits at most 4000 ms, that is four seconds, before the request is given up.
  transactions.Register(QLatin1String(Package3dRequestName), request, Package3dRequestTimeoutMs);
}

void cListItemPackage3d::OpenPackageView()
{
  // Reached directly or after the folder request has ended; the rights are judged at this moment,
  // not when the menu was built.
  if (package3d->IsInspectOnly())
    ViewPackage3d(package3d);
  else
    EditPackage3d(package3d);
}

// ---- Symbols ----

cListItemSymbol::cListItemSymbol(QTreeWidget* list, oSymbol* symbol, oLibrary* library, cEditorWindowCore* core)
  : cListItemBase(list, library, core), symbol(symbol)
{
  // As with device sets and footprints, the mark needs both a URN and a local change.
  SetUp(symbol->GetName(), Marked(symbol), symbol->IsUpdateAvailable(), TR("Update symbol to latest version"));
}

QString cListItemSymbol::GetObjectReference() const
{
  return GetObjectName() + QLatin1String(".sym");
}

QStringList cListItemSymbol::GetDeviceSetNamesUsingSymbol() const
{
  // Device sets using the symbol through several gates still appear once, because NamesOf passes
  // the names through NaturalNames.
  return NamesOf(library->GetDeviceSetsUsingSymbol(symbol));
}

QMenu* cListItemSymbol::BuildContextMenu()
{
  auto* menu = new QMenu();
  const bool single = IsSingleSelection();
  AddAction(menu, TR("&Edit"), this, &cListItemSymbol::OpenInLibrary, single);
  AddAction(menu, TR("&Update to latest version"), this, &cListItemSymbol::UpdateToLatestVersion,
            single && NewerVersionAvailable(symbol));
  AddAction(menu, TR("&Duplicate"), this, &cListItemSymbol::Duplicate, single);
  AddAction(menu, TR("&Rename"), this, &cListItemSymbol::Rename, single);
  AddAction(menu, single ? TR("Re&move") : TR("Re&move All"), this, &cListItemSymbol::Remove, true);
  AddAction(menu, TR("Edit De&scription"), this, &cListItemSymbol::Description, single);
  menu->addSeparator();
  // When neither the URN entry nor a submenu follows, a separator is left at the end of the menu;
  // QMenu hides such separators by default.
  if (IsManagedLibrary(library)) {
    AddAction(menu, TR("Copy URN"), this, &cListItemSymbol::CopyUrnToClipboard, single && !symbol->GetUrn().isEmpty());
    menu->addSeparator();
  }
  const QStringList deviceSets = GetDeviceSetNamesUsingSymbol();
  if (!deviceSets.isEmpty())
    AddNameMenu(menu, TR("Using De&viceSets"), deviceSets, this, &cListItemSymbol::ProcessDeviceSet, single);
  return menu;
}

void cListItemSymbol::ProcessDeviceSet(QAction* action)
{
  // The entry opens the chosen device set, so the suffix is that of the device set and not of the
  // symbol.
  QueueInLibraryEditor(cmdEdit, action->data().toString() + QLatin1String(".dev"));
}

void cListItemSymbol::OpenInLibrary()
{
  QueueEdit(QStringLiteral(".sym"));
}

void cListItemSymbol::Duplicate()
{
  // The suffix ".sym" leads DuplicateObject into its last branch, where the new name is compared
  // with the library's symbols.
  DuplicateObject(QStringLiteral(".sym"), TR("Duplicate symbol"), TR("Symbol '%1' already exists!"));
}

void cListItemSymbol::Rename()
{
  QueueRename(QStringLiteral(".sym"));
}

void cListItemSymbol::Remove()
{
  // A check that is declined or fails leaves the lists as they are, without a refresh.
  if (CheckAndRemoveLibraryObjects(eRemovalKind::Symbols, FindLibraryEditorWindow(), SelectedReferences(),
                                   TR("symbols")))
    if (cEditorWindow* window = FindLibraryEditorWindow())
      window->slotRefreshEditorWindowCoreLists();
}

void cListItemSymbol::Description()
{
  EditDescription(symbol);
}

void cListItemSymbol::CopyUrnToClipboard()
{
  QGuiApplication::clipboard()->setText(symbol->GetUrn());
}

void cListItemSymbol::UpdateToLatestVersion()
{
  emit UpdateRequested();
}
