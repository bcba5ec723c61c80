/*
 * Shows the folders of managed libraries in the control panel's tree and runs the managed-library
 * commands of a library item. What the tree shows comes from records in the settings:
 * RefreshManagedFolders makes or moves a folder item for each named folder record, then has every
 * folder fill itself from the library records. A background transaction asks the service for news
 * and, on success, leads back to the same refresh. BuildManagedLibraries must run first, as it
 * sets up the shared state: the registry of folders by number, the libraries entry and the signal
 * connections.
 */
#include "UI/ControlPanel/u_panel_managed.h"

#include "controls/iconset.h"
#include "cstools.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library/librarydialogs.h"
#include "library/managedlibraries.h"
#include "library/managedlibrarydialogs.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/scanfile.h"
#include "operations/async/transactionmanager.h"
#include "operations/async/updatemanagedfoldersinformation.h"
#include "texttools.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "urns.h"
#include "webapi/libraryservice.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QUrl>

namespace PanelManagedState {
const QString folderPrefix = QStringLiteral("Lbr.Folder.");
const QString libraryPrefix = QStringLiteral("Lbr.Managed.");
const QString libraryUrnPrefix = QStringLiteral("urn:velm.kelvo:library:");

// The tree owns the items and may delete them at any time. A QPointer then reads as null instead
// of dangling, so an entry in this map does not prove that its folder still exists.
QMap<int, QPointer<cPanelTreeManagedFolder>>& Registry()
{
  static QMap<int, QPointer<cPanelTreeManagedFolder>> registry;
  return registry;
}

// Turns null by itself when the tree deletes the entry; RefreshManagedFolders then does nothing.
QPointer<cPanelTreeDir>& LibrariesItem()
{
  static QPointer<cPanelTreeDir> item;
  return item;
}

// The connected lambdas have no receiver object whose end would cut them off, so their handles are
// kept here. Without disconnecting them, each rebuild of the tree would add one more update per
// signal.
QList<QMetaObject::Connection>& Connections()
{
  static QList<QMetaObject::Connection> connections;
  return connections;
}

// Drops the bookkeeping but deletes no items. It also cuts the destroyed handler of the previous
// libraries entry; otherwise that entry, deleted after a rebuild, would clear the registry of the
// new one.
void Forget()
{
  Registry().clear();
  for (const QMetaObject::Connection& connection : Connections())
    QObject::disconnect(connection);
  Connections().clear();
}

// Number "12" and field "name" give "Lbr.Folder.12.name".
QString FolderKey(const QString& number, const char* field)
{
  return folderPrefix + number + QLatin1Char('.') + QLatin1String(field);
}

// The web service's name in the links of a folder's description.
QString ServiceName()
{
  return QStringLiteral("Kelvo Libraries");
}

// The item has two parents, one as a tree item and one as a QObject, hence the qualified parent()
// call. It must leave the old tree parent first, because Qt's addChild ignores an item that still
// has one.
void MoveItem(cPanelTreeBase* item, cPanelTreeBase* to)
{
  if (QTreeWidgetItem* from = item->QTreeWidgetItem::parent())
    from->removeChild(item);
  to->addChild(item);
  // The item's owner follows, or the old parent would delete it with itself.
  item->setParent(to);
}

// Follows the column and direction the header currently shows. An item that is in no tree has no
// header to ask and keeps its order.
void SortChildren(QTreeWidgetItem* item)
{
  if (QTreeWidget* tree = item->treeWidget())
    item->sortChildren(tree->header()->sortIndicatorSection(), tree->header()->sortIndicatorOrder());
}

// Known children by their normalised paths.
QMap<QString, bool> CollectLibraryPaths(cPanelTreeManagedFolder* folder)
{
  // Serves as a set: the keys matter, the value is true throughout.
  QMap<QString, bool> known;
  for (int i = 0; i < folder->childCount(); ++i)
    if (auto* child = dynamic_cast<cPanelTreeBase*>(folder->child(i)))
      known.insert(PanelItemState::KnownKey(child->GetPath(false, QString())), true);
  return known;
}
}  // namespace PanelManagedState

cSettingsStore& ManagedLibrarySettings()
{
  return GetDefaultSettingsStore();
}

// The number is that of a library record, not of a folder: "5" reads "Lbr.Managed.5.urn" and its
// siblings. Without a stored version the identifier gets -1, without a modification time 0.
cLibraryUniqueIdentifier ReadManagedLibraryLocation(const QString& number)
{
  cSettingsStore& store = ManagedLibrarySettings();
  const QString prefix = PanelManagedState::libraryPrefix + number + QLatin1Char('.');
  const QString urn = store.GetString(prefix + QStringLiteral("urn"));
  const int version = store.GetInt(prefix + QStringLiteral("version"), -1, true);
  const int modified = store.GetInt(prefix + QStringLiteral("modified"), 0, true);
  return cLibraryUniqueIdentifier(urn, version, modified, store.GetString(prefix + QStringLiteral("name")));
}

// Null for a number never registered as well as for a folder whose item was deleted. Looking up
// with value() adds no empty entry to the registry.
cPanelTreeManagedFolder* FindManagedFolder(int number)
{
  return PanelManagedState::Registry().value(number).data();
}

// ---- The folder item

cPanelTreeManagedFolder::cPanelTreeManagedFolder(cPanelTreeBase* parent, int folderNumber, const QString& folderName,
                                                 const QString& folderPath)
    : cPanelTreeDirBase(parent, folderName, &SvgIcons::ManagedFolder, &SvgIcons::ManagedFolder, true, false),
      number(folderNumber),
      name(folderName)
{
  // The callers here pass no path, so the folder's name stands in for it.
  path = folderPath.isEmpty() ? folderName : folderPath;
  // The two ways to begin the context menu: nothing, or the link to the folder's web page with a
  // separator. ContextMenu calls the one that menuFiller holds.
  fillers[0] = [](cPanelTreeManagedFolder*, QMenu*) {};
  fillers[1] = [](cPanelTreeManagedFolder* folder, QMenu* menu) {
    folder->AddMenuEntry(menu, TR("&View on Web"), SLOT(ViewManagedFolderOnWeb()));
    menu->addSeparator();
  };
  menuFiller = fillers[1];
  SetTypeChar(number == -2 ? 'I' : 'H');
  // The expand mark stays even without children, so an empty folder can still be opened.
  setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  Setup();
}

void cPanelTreeManagedFolder::Setup()
{
  // The folder exists only on the service: there is no description file to read, and
  // its name is no path on this computer.
  SetSummaryText(QString());
  SetDescription(QString(), true);
}

// A folder named "R&D/1%" goes in as "R%26D%2F1%25". With one arg call per value, a "%25" already
// put in would look like a place marker to the next call.
QString cPanelTreeManagedFolder::PageUrl() const
{
  // One pass, the name encoded: a marker or "/" in it stays part of the name.
  return GetHubPageUrl().arg(QString::number(number), QString::fromLatin1(QUrl::toPercentEncoding(name)));
}

// The text is built anew each time, so a changed role shows the next time the folder is displayed.
// Owner wins over member; without either record the role is "None."
void cPanelTreeManagedFolder::Display()
{
  using namespace PanelManagedState;
  cSettingsStore& store = ManagedLibrarySettings();
  const QString key = QString::number(number);
  const bool owner = store.GetInt(FolderKey(key, "user_is_owner"), 0, false) != 0;
  const bool member = store.GetInt(FolderKey(key, "user_is_member"), 0, false) != 0;
  const QString page = PageUrl();
  const QString role = owner ? TR("Owner.") : member ? TR("Member.") : TR("None.");
  QString text;
  if (owner)
    text = TR("As the owner of this managed folder, you can create, edit, and delete content as well as manage "
              "membership to this folder from its ") +
           QStringLiteral("<a href=\"%1\">%2</a>").arg(page.toHtmlEscaped(), ServiceName()) + TR(" page.");
  else if (member)
    text = TR("As a member in this managed folder, you can add, edit, or delete content to this folder.");
  else
    text = TR("This means that you don't have permission to edit the content in this managed folder or the managed "
              "folder was deleted.");
  // All five values go in with one arg call, because the page address, also part of the text for
  // owners, may contain percent sequences that a further call could replace. The name is escaped
  // so that "<" or "&" in it cannot become markup.
  const QString html =
      TR("<html><h2 align=center>This is a managed folder on <a href=\"%4\">%5</a>, a website built to share, "
         "collaborate on, and store Kelvo libraries and 3D models.</h2><p><b>Folder Name: </b><a "
         "href=\"%4\">%1</a></p><p><b>User Role: </b>%2</p><p>%3</p></html>")
          .arg(name.toHtmlEscaped(), role, text, page.toHtmlEscaped(), ServiceName());
  SetDescription(html, false);
  cPanelTreeBase::Display();
}

// The menu has no parent, so whoever asks for it has to delete it.
QMenu* cPanelTreeManagedFolder::ContextMenu()
{
  auto* menu = new QMenu;
  menuFiller(this, menu);
  AddMenuEntry(menu, TR("&Use all"), SLOT(UseAllLibraries()));
  AddMenuEntry(menu, TR("Use &none"), SLOT(UseNoLibraries()));
  AddMenuEntry(menu, TR("&Search in folder"), SLOT(SearchInFolder()));
  return menu;
}

void cPanelTreeManagedFolder::DefaultAction()
{
  setExpanded(!isExpanded());
}

void cPanelTreeManagedFolder::ViewManagedFolderOnWeb()
{
  QDesktopServices::openUrl(QUrl::fromUserInput(PageUrl()));
}

// An empty folder has no libraries to switch, so neither the use records nor the panel are
// touched.
void cPanelTreeManagedFolder::UseFolder(bool use)
{
  if (childCount() == 0)
    return;
  UseManagedFolder(use, number);
  NotifyFileChanged(cControlPanel::Existing(), QString(), QString(), false, false, false);
}

void cPanelTreeManagedFolder::UseAllLibraries()
{
  UseFolder(true);
}

void cPanelTreeManagedFolder::UseNoLibraries()
{
  UseFolder(false);
}

// Brings the children in line with the library records. With a map of known paths it adds what the
// map lacks and deletes items whose library has no record left; with null it adds an item for
// every record of the folder and deletes no outdated ones, which suits only a folder without
// children.
void cPanelTreeManagedFolder::Fill(const QMap<QString, bool>* known)
{
  using namespace PanelManagedState;
  cSettingsStore& store = ManagedLibrarySettings();
  const QString key = QString::number(number);
  const QString storedName = store.GetString(FolderKey(key, "name"));
  // A rename on the service arrives through the settings. PageUrl and Display use the name and
  // follow it; the path keeps its first value.
  if (!storedName.isEmpty() && storedName != name) {
    name = storedName;
    setText(0, name);
  }
  // Collects the libraries that have both a record and a file; the clean-up below keeps just the
  // items of these.
  QSet<QString> ids;
  static const QRegularExpression pathKey(QStringLiteral("\\.path"));
  bool added = false;
  for (const QString& entry : store.GetList(libraryPrefix)) {
    if (!pathKey.match(entry).hasMatch())
      continue;
    // The list gives keys without the prefix: "5.path" yields record "5" and prefix
    // "Lbr.Managed.5".
    const QString record = entry.left(entry.lastIndexOf(QLatin1Char('.')));
    const QString prefix = libraryPrefix + record;
    // A library without a folder_id counts as -2, the number of the "Unknown Managed Folder" that
    // BuildManagedLibraries makes, and so turns up there.
    if (store.GetInt(prefix + QStringLiteral(".folder_id"), -2, false) != number)
      continue;
    const QString file = store.GetString(libraryPrefix + entry);
    const QString normalised = PanelItemState::KnownKey(file);
    // The file counts as gone only if neither spelling of its path leads to it. The dot added to
    // the prefix below matters: without it, removing record 5 would also remove record 51.
    if (!QFileInfo(file).isFile() && !QFileInfo(normalised).isFile()) {
      // The cached copy is gone: so are its records and its item.
      store.RemoveWithPrefix(prefix + QLatin1Char('.'));
      store.Save();
      // Runs backwards, since deleting a child moves the later ones down by one index.
      for (int i = childCount() - 1; i >= 0; --i)
        if (auto* item = dynamic_cast<cPanelTreeFileLbr*>(child(i)); item && item->GetPath(false, QString()) == file)
          delete item;
      continue;
    }
    const cLibraryUniqueIdentifier location = ReadManagedLibraryLocation(record);
    if (!known || !known->contains(normalised)) {
      new cPanelTreeFileLbr(this, file, location, true);
      added = true;
    }
    ids.insert(SplitAssetIdFromUrn(location.GetUrn()));
  }
  if (known) {
    // Items are matched by the asset id in their URN rather than by path, so one whose record
    // moved to another folder goes away here.
    for (int i = childCount() - 1; i >= 0; --i)
      if (auto* item = dynamic_cast<cPanelTreeFileLbr*>(child(i));
          item && !ids.contains(SplitAssetIdFromUrn(item->GetLocation().GetUrn())))
        delete item;
  }
  // Deleting leaves the remaining order intact, so only new items call for sorting.
  if (added)
    SortChildren(this);
  // An empty folder stays visible only to a user who may edit it, and comes back once it has a
  // library.
  setHidden(childCount() == 0 && !UserMayEditManagedFolder(key));
}

// True tells the caller to keep the item, and a folder always stays; children that answer false
// are deleted here. An empty path means that anything may have changed and leads to Fill, while a
// given path is just passed on to the children there are.
bool cPanelTreeManagedFolder::Refresh(const QString& changedPath, bool dropPreview)
{
  // A closed folder without children has nothing to renew. RefreshManagedFolders calls Fill
  // directly and so is not held up by this.
  if (!isExpanded() && childCount() == 0)
    return true;
  QMap<QString, bool> known;
  for (int i = 0; i < childCount();) {
    auto* item = dynamic_cast<cPanelTreeBase*>(child(i));
    if (item && !item->Refresh(changedPath, dropPreview)) {
      delete item;
      // The index stays as it is, because the next child has moved into the deleted one's place.
      continue;
    }
    if (item && changedPath.isEmpty())
      known.insert(PanelItemState::KnownKey(item->GetPath(false, QString())), true);
    ++i;
  }
  if (changedPath.isEmpty())
    Fill(&known);
  return true;
}

// ---- The panel-wide part

void RefreshManagedFolders()
{
  using namespace PanelManagedState;
  cPanelTreeDir* libraries = LibrariesItem();
  cPanelTreeVirtualDir* managed = PanelItemState::ManagedLibrariesEntry();
  // Both entries are possible parents for the folders, so without either of them nothing can be
  // placed.
  if (!libraries || !managed)
    return;
  cSettingsStore& store = ManagedLibrarySettings();
  static const QRegularExpression nameKey(QStringLiteral("\\.name"));
  for (const QString& key : store.GetList(folderPrefix)) {
    if (!nameKey.match(key).hasMatch())
      continue;
    // "12.name" becomes "12" and then the number 12; keys that leave no plain number are passed
    // over.
    QString numberText = key;
    numberText.remove(QStringLiteral(".name"));
    bool numeric = false;
    const int number = numberText.toInt(&numeric);
    if (!numeric)
      continue;
    // Folders the user may edit belong directly under the libraries entry, all others under
    // "Managed Libraries". A change of rights therefore moves an existing item.
    const bool editable = UserMayEditManagedFolder(numberText);
    cPanelTreeManagedFolder* folder = Registry().value(number);
    // Null for a new folder and for one whose item was deleted; either way a fresh item is made
    // under the right parent, and the loop below fills it.
    if (!folder) {
      folder = new cPanelTreeManagedFolder(editable ? static_cast<cPanelTreeBase*>(libraries) : managed, number,
                                           store.GetString(folderPrefix + key), QString());
      Registry().insert(number, folder);
      continue;
    }
    // The hidden state belongs to the view's row, not to the item. It is lifted before a move and
    // set again at the new place.
    const bool hidden = folder->isHidden();
    folder->setHidden(false);
    const bool inManaged = folder->QTreeWidgetItem::parent() == managed;
    if (editable && inManaged)
      MoveItem(folder, libraries);
    else if (!editable && !inManaged)
      MoveItem(folder, managed);
    folder->setHidden(hidden);
  }
  // Runs after all folders exist and also reaches folder -2, which was registered directly. When a
  // library's folder_id changes from 3 to 7, folder 3 drops its item and folder 7 gains one in
  // this same pass.
  for (const QPointer<cPanelTreeManagedFolder>& folder : Registry()) {
    if (!folder)
      continue;
    const QMap<QString, bool> known = CollectLibraryPaths(folder);
    folder->Fill(&known);
  }
}

// Returns before the service has answered. Until the transaction succeeds, the tree goes on
// showing what the settings hold.
void StartManagedFolderUpdate()
{
  // The service answers only a signed-in user; asking otherwise only fails.
  if (!LibraryService::IsSignedInAndOnline())
    return;
  // Connected before it is registered, so that not even an immediate success is missed.
  auto* update = new cUpdateManagedFolderInformation;
  // The settings hold the new folders once it succeeded.
  QObject::connect(update, &cTransaction::Success, [] { RefreshManagedFolders(); });
  cTransactionManager::Instance().Register(QStringLiteral("ManagedFoldersUpdate"), update, 0);
}

void BuildManagedLibraries(cPanelTreeDir* libraries, const QString& managedFolder)
{
  using namespace PanelManagedState;
  // Must come before anything is registered or connected, or it would wipe out the new entries
  // too.
  Forget();
  LibrariesItem() = libraries;
  auto* managed = new cPanelTreeVirtualDir(libraries, QStringLiteral("Managed Libraries"), managedFolder);
  // Made and registered by hand, since RefreshManagedFolders creates items only for folders with a
  // name record.
  auto* unknown = new cPanelTreeManagedFolder(managed, -2, TR("Unknown Managed Folder"), QString());
  unknown->UseEmptyMenuFiller();
  Registry().insert(-2, unknown);
  if (QTreeWidget* tree = libraries->treeWidget(); tree && tree->currentItem() == managed)
    managed->Display();
  // Shows the stored folders at once, without waiting for the service.
  RefreshManagedFolders();
  if (cControlPanel* panel = cControlPanel::Existing())
    Connections() << QObject::connect(panel, &cControlPanel::UpdateTree, [] { StartManagedFolderUpdate(); });
  if (QTreeWidget* tree = libraries->treeWidget()) {
    const QPointer<cPanelTreeDir> item(libraries);
    // The signal comes for every item of the tree, so the lambda compares it with the libraries
    // entry, held weakly in case it is deleted before the tree.
    Connections() << QObject::connect(tree, &QTreeWidget::itemExpanded, [item](QTreeWidgetItem* expanded) {
      if (item && expanded == item.data())
        StartManagedFolderUpdate();
    });
  }
  Connections() << QObject::connect(libraries, &QObject::destroyed, [] { Forget(); });
}

// ---- Managed-library operations of a library item

void cPanelTreeFileLbr::CreateManagedLibrary()
{
  // May be null, or a window that shows another library; inWindow below tells whether it is this
  // one.
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
  cCreateManagedLibraryDialog dialog(path, QString(), -3);
  const bool inWindow = window && window->GetDrawing() &&
                        ComparePaths(window->GetDrawing()->GetLibraryLocation().GetFilePath(), path) == 0;
  if (inWindow) {
    // Setting a parent would make the dialog a plain child widget; the Qt::Dialog flag keeps it a
    // window of its own.
    dialog.setParent(window, Qt::Dialog);
    dialog.CollectPackage3dFolders(window->GetDrawing()->GetLibrary());
  } else {
    // Without an open window the library comes from the preview drawing, or is null when that
    // cannot be loaded.
    dialog.CollectPackage3dFolders(LoadPreviewDrawing(this) ? GetPreviewDrawing()->GetLibrary() : nullptr);
  }
  // The window that showed the local library shows the new managed one.
  dialog.SetCreationCallback([](const QString& oldPath, const QString&, const cLibraryUniqueIdentifier& location) {
    // Looks the window up again when the callback runs, as the one found earlier may by then be
    // closed or show another file.
    auto* open = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
    if (open && open->ShowsFile(oldPath))
      OpenFileWindow(cControlPanel::Existing(), location.GetFilePath(), 0, false, nullptr, 0, QString(), location);
  });
  const bool accepted = dialog.Execute();
  if (accepted && !dialog.Succeeded() && inWindow && window)
    window->close();
}

void cPanelTreeFileLbr::CopyManagedLibrary()
{
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
  // If this very library is open, its window is asked first, and a refusal ends the copying before
  // any dialog appears.
  if (window && window->GetDrawing() && window->GetDrawing()->GetLibraryLocation() == location &&
      !window->CanClose(3, false))
    return;
  // Stays -2, the unknown folder's number, when the table of contents does not list this library.
  int folder = -2;
  for (const cLbrTocLibrary* library : cLbrToc::Instance().GetLibraries())
    if (library->location == location) {
      folder = library->GetFolderId();
      break;
    }
  // The dialog uploads the file of the path it is given: the path, not a display name.
  cCreateManagedLibraryDialog dialog(path, location.GetUrn(), folder);
  dialog.CollectPackage3dFolders(LoadPreviewDrawing(this) ? GetPreviewDrawing()->GetLibrary() : nullptr);
  dialog.Execute();
}

void cPanelTreeFileLbr::CopyUrnToClipboard()
{
  cSettingsStore& store = ManagedLibrarySettings();
  // This text goes to the clipboard if no record has the path, so the former content is replaced
  // in any case.
  QString text = TR("No URN defined");
  for (const QString& key : store.GetList(PanelManagedState::libraryPrefix)) {
    if (!key.endsWith(QLatin1String(".path")))
      continue;
    // Exact: the records keep the path as the cache wrote it.
    if (store.GetString(PanelManagedState::libraryPrefix + key) != path)
      continue;
    // From "5.path" the part before the first dot gives "Lbr.Managed.5.urn".
    text = store.GetString(PanelManagedState::libraryPrefix + key.section(QLatin1Char('.'), 0, 0) +
                           QStringLiteral(".urn"));
    break;
  }
  QApplication::clipboard()->setText(text);
}

void cPanelTreeFileLbr::DeleteLibrary()
{
  // Both kinds of deletion, local and on the server, end in the same slot, connected before the
  // dialog runs.
  cDeleteManagedLibraryDialog dialog(nullptr, {location});
  connect(&dialog, &cDeleteManagedLibraryDialog::LibraryLocallyDeleted, this, &cPanelTreeFileLbr::LibraryDeleted);
  connect(&dialog, &cDeleteManagedLibraryDialog::LibraryDeletedFromServer, this, &cPanelTreeFileLbr::LibraryDeleted);
  dialog.Execute();
}

void cPanelTreeFileLbr::LibraryDeleted(const cLibraryUniqueIdentifier& Library)
{
  Q_UNUSED(Library);
  // Names no file. For a managed folder's Refresh an empty path is what brings on Fill, which
  // removes items without a record.
  NotifyFileChanged(cControlPanel::Existing(), QString(), QString(), false, false, false);
}

void cPanelTreeFileLbr::NewLibraryTransaction(const QString& LibraryPath)
{
  // Transactions for other libraries are ignored; this item reacts only to its own path.
  if (LibraryPath != path)
    return;
  cTransaction* transaction = cTransactionManager::Instance().GetFirst(LibraryPath);
  if (!transaction)
    return;
  // Shows the progress reached so far at once, rather than waiting for the next step.
  SetSummaryText(TR("(Managing... %1% complete.)").arg(transaction->GetProgress()));
  // Unique connections let this method run repeatedly for the same transaction without the
  // handlers being called twice.
  connect(transaction, &cTransaction::Step, this, &cPanelTreeFileLbr::HandleTransactionUpdate, Qt::UniqueConnection);
  connect(transaction, &cTransaction::Success, this, &cPanelTreeFileLbr::HandleTransactionEnd, Qt::UniqueConnection);
  connect(transaction, &cTransaction::Fail, this, &cPanelTreeFileLbr::HandleTransactionEnd, Qt::UniqueConnection);
  connect(transaction, &cTransaction::Canceled, this, &cPanelTreeFileLbr::HandleTransactionEnd, Qt::UniqueConnection);
}

void cPanelTreeFileLbr::HandleTransactionUpdate(int size)
{
  SetSummaryText(TR("(Managing... %1% complete.)").arg(size));
}

// Success, failure and cancelling all end here: the progress text gives way to the first line of
// the description, read again from the file.
void cPanelTreeFileLbr::HandleTransactionEnd()
{
  SetSummaryText(GetFirstPlainTextLine(ReadFileDescription(path)));
}

void cPanelTreeFileLbr::ViewOnWeb()
{
  QDesktopServices::openUrl(QUrl::fromUserInput(GetLibraryEditorUrl(SplitAssetIdFromUrn(location.GetUrn()))));
}
