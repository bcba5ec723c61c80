// What the library editor does for managed libraries of the library service: making,
// copying, updating and reverting them around the service's dialogs, the backup those
// dialogs ask for, the marks of assets with newer versions and their updates, and the
// reminder of local changes that were not uploaded.
#include "editor/editorwindows.h"
#include "webapi/loginwindow.h"

#include "backup.h"
#include "commands/undo.h"
#include "dialogs/u_dialog.h"
#include "editor/drawwindow.h"
#include "editor/editorwindowcore.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library/libraryupdate.h"
#include "library/managedlibrarydialogs.h"
#include "messages.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "model/writereq.h"
#include "operations/async/libraryassets.h"
#include "operations/async/transactionmanager.h"
#include "u_ctrl/bannernotification.h"
#include "u_ctrl/pulldownmenu.h"
#include "UI/ControlPanel/u_panel.h"
#include "urns.h"
#include "webapi/libraryservice.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace ManagedLibraryActions {

// Settings key of the tip's "don't show again" choice: slotShowNewVersionTip reads it before
// showing the tip and writes it when the banner hides.
const char* const ShutUpTipsKey = "Lbr.ManagedShutUpTips";

// Looks the window up anew on each call, so a callback that may outlive the window holds no
// pointer to it. The cast gives null when no window is found or it is of another class, so callers
// must test the result.
cLibraryEditorWindow* LibraryEditor()
{
  return qobject_cast<cLibraryEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
}

// The marking rule of an asset report: latest is the service's version, own the
// asset's. True when the asset's mark changed.
template <class T>
bool MarkAsset(T* asset, int latest, int own, int threshold)
{
  // A report of -1 counts like one that is not newer and takes an existing mark away. Example: own
  // 3, threshold 4, stored latest -1. A report of 5 sets the mark, stores 5 and returns true; the
  // same report again returns false; a later report of 3 clears the mark, stores -1 and returns
  // true.
  if (latest == -1 || latest <= own) {
    if (!asset->IsUpdateAvailable())
      return false;
    asset->SetUpdateAvailable(false);
    asset->SetLatestVersion(-1);
    return true;
  }
  // The threshold is the version the caller takes as already handled or declined. With own 3 and
  // threshold 4, a report of 4 sets no new mark, but it does not clear an existing one either.
  if (latest <= threshold)
    return false;
  // Must be read before the mark is set below. An asset already marked for 5 that hears of 6
  // stores the 6 but reports no change, because the mark itself was on before.
  const bool changed = !asset->IsUpdateAvailable();
  if (latest > asset->GetLatestVersion()) {
    asset->SetUpdateAvailable(true);
    asset->SetLatestVersion(latest);
  }
  return changed;
}

// Keeps the order of the library's list. The pointers still belong to the library, so the result
// is good only as long as those assets exist.
template <class T>
QList<T*> Marked(const QList<T*>& assets)
{
  QList<T*> marked;
  for (T* asset : assets)
    if (asset->IsUpdateAvailable())
      marked << asset;
  return marked;
}

// The name is escaped so that characters such as < or & in it show as text and are not read as
// markup.
template <class T>
void AddLines(cItemList& list, const QString& kindWord, const QList<T*>& assets)
{
  for (const T* asset : assets)
    list.AddItem(QStringLiteral("%1 %2 (Version %3)")
                     .arg(kindWord, asset->GetName().toHtmlEscaped())
                     .arg(GetAssetVersion(asset)));
}

} // namespace ManagedLibraryActions

using namespace ManagedLibraryActions;

// ---- Making, copying, updating and reverting ----

void cLibraryEditorWindow::CreateManagedLibrary()
{
  CreateManagedLibrary(-3);
}

// Runs the creation dialog on the window's drawing. The backup connection and the creation
// callback must be in place before Execute, because the dialog may use them while it runs.
void cLibraryEditorWindow::CreateManagedLibrary(int ManagedFolderIdToHide)
{
  if (!CanClose(3, false))
    return;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  cCreateManagedLibraryDialog dialog(drawing->GetFilePath(), drawing->GetLibraryLocation().GetUrn(),
                                     ManagedFolderIdToHide, this);
  dialog.CollectPackage3dFolders(drawing->GetLibrary());
  connect(&dialog, &cCreateManagedLibraryDialog::DoBackup, this, &cLibraryEditorWindow::DoBackup);
  // Captures nothing on purpose: the work may end after this window and the dialog are gone. The
  // new file is opened only if the library editor found at that moment still shows the old file.
  dialog.SetCreationCallback([](const QString& oldFileName, const QString& newFileName, const cFileLocation& location) {
    // The user may have gone on to another library while the service worked.
    const cEditorWindow* editor = LibraryEditor();
    if (editor && editor->GetDrawing() && ComparePaths(editor->GetDrawing()->GetFilePath(), oldFileName) == 0)
      OpenFileWindow(cControlPanel::Instance(), newFileName, 0, false, nullptr, 0, QString(), location);
  });
  dialog.setModal(true);
  // Accepted but not yet through: the user hid the running work, which goes on without
  // this window.
  if (dialog.Execute() && !dialog.Succeeded())
    close();
}

// A library without a URN goes straight to creation. One with a URN first passes through the
// update dialog, and creation follows only if that dialog found the copy up to date and sign-in
// was not declined.
void cLibraryEditorWindow::slotCreateManagedLibrary()
{
  if (!CanClose(3, false))
    return;
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const cFileLocation location = drawing->GetLibraryLocation();
  if (!location.GetUrn().isEmpty()) {
    // A new version is made only of a copy that is up to date with the service.
    cUpdateManagedLibraryDialog dialog(location, false, this);
    dialog.SetSilentIfUpToDate(true);
    // The return value says too little here, so the outcome is read from the dialog. If an update
    // did go through, RunUpdateDialog has already begun to reopen the library, and creation must
    // not go on with the drawing about to be replaced.
    RunUpdateDialog(this, dialog);
    if (!dialog.WasUpToDate() || dialog.SignInDeclined())
      return;
  }
  CreateManagedLibrary(-3);
}

// Same path as creation, but the id of the hub the library lies in goes along as the folder to
// hide. The -2 is only a filler: without a drawing CreateManagedLibrary stops before it builds the
// dialog.
void cLibraryEditorWindow::slotCopyManagedLibrary()
{
  const oDrawing* drawing = GetDrawing();
  CreateManagedLibrary(drawing ? GetLibraryHubId(drawing->GetLibraryLocation()) : -2);
}

void cLibraryEditorWindow::slotUpdateManagedLibrary()
{
  if (!CanClose(3, false))
    return;
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  // A read-only resource keeps its unsaved edits: the update would replace them.
  if (IsReadOnlyResource() && GetDrawWindow()->GetUndoHandler().IsModified())
    return;
  cUpdateManagedLibraryDialog dialog(drawing->GetLibraryLocation(), false, this);
  RunUpdateDialog(this, dialog);
}

// Uses the update dialog with its second argument true, and does not ask CanClose first. An
// abandoned or failed revert leaves the drawing and its edits in place, since RunUpdateDialog
// reopens the library only after success.
void cLibraryEditorWindow::slotRevertManagedLibrary()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  cUpdateManagedLibraryDialog dialog(drawing->GetLibraryLocation(), true, this);
  RunUpdateDialog(this, dialog);
}

// Relies on sender(), so it finds the update object only when called through that object's signal.
// It also ends that object's life, on both ways out.
void cLibraryEditorWindow::LibraryUpdateAvailable(int Version)
{
  auto* update = qobject_cast<cLibraryUpdate*>(sender());
  // The check answers the newest version; only a newer one than the window's is offered.
  const cFileLocation location = update ? update->GetFileLocation() : cFileLocation();
  // The location's own number wins; a negative one means the version is taken from the URN. With
  // number 7, an answer of 7 is dropped and 8 opens the dialog.
  const int own = location.number >= 0 ? location.number : GetUrnVersion(location.GetUrn());
  if (update && Version <= own) {
    // Deleted later and not at once, because this slot still runs inside a signal of that very
    // object.
    update->deleteLater();
    return;
  }
  // The dialog is given the update object, which therefore has to live until RunUpdateDialog has
  // returned.
  cUpdateManagedLibraryDialog dialog(update, Version, this);
  RunUpdateDialog(this, dialog);
  if (update)
    update->deleteLater();
}

// Returns false only when the dialog was not accepted. True does not mean success: an accepted
// dialog whose operation failed or did not finish gives true as well, without touching the
// drawing.
bool RunUpdateDialog(cEditorWindow* window, cUpdateManagedLibraryDialog& dialog)
{
  // DoBackup is a slot of the library editor, so other editor windows get only the merge
  // connection.
  if (auto* library = qobject_cast<cLibraryEditorWindow*>(window))
    QObject::connect(&dialog, &cUpdateManagedLibraryDialog::DoBackup, library, &cLibraryEditorWindow::DoBackup);
  // The lambda holds the dialog by reference. That is sound because the dialog is also the sender,
  // so the connection ends with it.
  QObject::connect(&dialog, &cUpdateManagedLibraryDialog::DoLibraryMerge, window,
                   [window, &dialog](oDrawing* Ancestor, oDrawing* Latest) {
                     oDrawing* drawing = window->GetDrawing();
                     oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
                     oLibrary* ancestor = Ancestor ? Ancestor->GetLibrary() : nullptr;
                     oLibrary* latest = Latest ? Latest->GetLibrary() : nullptr;
                     // Each way through this handler answers the dialog once, with finished or
                     // cancelled, so it is not left without a reply when one of the three
                     // libraries is absent.
                     if (!library || !ancestor || !latest) {
                       dialog.LibraryMergeCancelled();
                       return;
                     }
                     // The whole merge is one undo step. The dialog is told of the result while
                     // the step is still open, and the step is closed after a cancelled merge too.
                     drawing->BeginUndoStep(TR("Merge"));
                     const bool merged = library->Merge(ancestor, latest);
                     if (merged)
                       dialog.LibraryMergeFinished(drawing);
                     else
                       dialog.LibraryMergeCancelled();
                     drawing->EndUndoStep();
                   });
  if (!dialog.Execute())
    return false;
  // Only a library the service really produced replaces the drawing; after a failed
  // or abandoned operation the edits and their unsaved state stay.
  if (!dialog.IsDone() || dialog.HasFailed())
    return true;
  // The current state is declared saved before reopening, because the library file from the
  // service now takes the place of these edits. Doing this before the checks above would hide
  // unsaved work after a failure.
  cUndoHandler& undo = window->GetDrawWindow()->GetUndoHandler();
  undo.SetSavedPosition();
  undo.UpdateUndoState(1);
  ReopenLibrary(window, dialog.GetLibraryFilePath(), dialog.GetLibraryLocation());
  return true;
}

// Opens the file once the window is idle and until then tries again from the event loop. The
// caller may thus return before the new library is shown. A null window ends the attempts.
void ReopenLibrary(cEditorWindow* window, const QString& fileName, const cFileLocation& location)
{
  if (!window)
    return;
  if (window->StopIfIdle()) {
    OpenFileWindow(cControlPanel::Instance(), fileName, 0, false, nullptr, 0, QString(), location);
    return;
  }
  // The timer belongs to the window: it goes when the window goes.
  QPointer<cEditorWindow> guard(window);
  // A timer and not a loop: the window can only finish its work if control goes back to the event
  // loop. File name and location are copied, since the caller's references may be gone by then.
  QTimer::singleShot(1, window, [guard, fileName, location] { ReopenLibrary(guard.data(), fileName, location); });
}

// Unsaved edits are written first so that the backup copy contains them; without any, the file is
// copied as it stands on disk.
void cLibraryEditorWindow::DoBackup()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const QString name = GetLocationFilePath(drawing->GetLibraryLocation());
  if (GetDrawWindow()->GetUndoHandler().IsModified()) {
    // The drawing's own file is saved as any save would; another name is taken as given.
    const bool ownFile = ComparePaths(name, drawing->GetFilePath()) == 0;
    WriteRequest request(drawing, ownFile ? QString() : QStringLiteral("@") + name, false);
    request.Run(false, false);
  }
  KeepBackupCopy(name);
}

// ---- Small actions of every editor window ----

void cEditorWindow::slotCopyUrnToClipboard()
{
  // Without a drawing the clipboard keeps its content; a library without a URN puts an empty text
  // there.
  if (const oDrawing* drawing = GetDrawing())
    QGuiApplication::clipboard()->setText(drawing->GetLibraryLocation().GetUrn(), QClipboard::Clipboard);
}

void cEditorWindow::slotViewOnWeb()
{
  const oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const QString assetId = SplitAssetIdFromUrn(drawing->GetLibraryLocation().GetUrn());
  QDesktopServices::openUrl(QUrl::fromUserInput(GetLibraryEditorUrl(assetId)));
}

// ---- Asset marks and updates ----

void cLibraryEditorWindow::AttachManaged(oDrawing* drawing)
{
  const cFileLocation location = drawing->GetLibraryLocation();
  // The check is skipped while the transaction manager has entries for this file. In that case
  // event() opens the creation dialog at the first paint instead.
  if (checkForUpdates && location.IsManaged() &&
      cTransactionManager::Instance().GetEntries(drawing->GetFilePath()).isEmpty()) {
    auto* update = new cLibraryUpdate(location);
    // The window is the parent, so the object goes with it at the latest. Before that each outcome
    // releases it: LibraryUpdateAvailable after an answer, the two connections below after a
    // failure or a cancel.
    update->setParent(this);
    connect(update, &cLibraryUpdate::UpdateAvailable, this, &cLibraryEditorWindow::LibraryUpdateAvailable);
    connect(update, &cLibraryUpdate::Fail, update, &QObject::deleteLater);
    connect(update, &cLibraryUpdate::Canceled, update, &QObject::deleteLater);
    update->Start();
  }
  RequestLibraryAssetData();
  assetUpdateManager->SetDrawing(drawing);
  // The update controls start disabled; LibraryAssetsData enables them once a report has changed a
  // mark.
  if (cPulldownMenu* menu = GetPulldownMenu())
    emit menu->DisableUpdateLibraryControls(true);
}

void cLibraryEditorWindow::RequestLibraryAssetData()
{
  // Deleting the old monitor also cuts its connection, so it can no longer deliver data about an
  // earlier library. The pointer is cleared because the return below may leave the window without
  // a monitor.
  delete assetMonitor;
  assetMonitor = nullptr;
  const oDrawing* drawing = GetDrawing();
  oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!library)
    return;
  assetMonitor = new LibraryAssetMonitor(this, library);
  connect(assetMonitor, &LibraryAssetMonitor::LibraryAssetData, this, &cLibraryEditorWindow::LibraryAssetsData);
  assetMonitor->Start();
}

void cLibraryEditorWindow::LibraryAssetsData(const QList<tLibraryInfo>& data)
{
  const oDrawing* drawing = GetDrawing();
  oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  // Marks are kept only while the library itself is the root of the drawing.
  if (!library || drawing->GetRootObject() != library)
    return;
  bool changed = false;
  for (const tLibraryInfo& entry : data) {
    if (entry.type == QLatin1String("package")) {
      oPackage3d* package3d = library->FindPackage3dByUrn(entry.urn, false);
      if (!package3d)
        continue;
      // The |= calls MarkAsset for every entry that was found. A short-circuiting || would stop
      // marking after the first change.
      changed |= MarkAsset(package3d, entry.version, GetUrnVersion(package3d->GetUrn()),
                           package3d->GetHandledVersion());
      // The folder decides whether the 3D package is inspected or edited.
      package3d->SetManagedFolder(oPackage3d::MakeManagedFolder(entry.hub, entry.userIsOwner, entry.userIsMember,
                                                                entry.hubDeleted, entry.hubInformationPresent));
    } else if (oLibraryAsset* asset = library->FindAssetByUrn(entry.urn, false)) {
      changed |= MarkAsset(asset, entry.version, asset->GetVersionNumber(), asset->GetDeclinedVersion());
    }
  }
  // Managed folders set above stay set even when no mark changed; only the refill of the lists is
  // saved.
  if (!changed)
    return;
  GetCore()->FillLibraryLists(library);
  if (cPulldownMenu* menu = GetPulldownMenu())
    emit menu->DisableUpdateLibraryControls(false);
}

void cLibraryEditorWindow::UpdateAsset(oDeviceSet* DeviceSet)
{
  assetUpdateManager->UpdateOne(DeviceSet);
}

void cLibraryEditorWindow::UpdateAsset(oPackage* Package)
{
  assetUpdateManager->UpdateOne(Package);
}

void cLibraryEditorWindow::UpdateAsset(oPackage3d* Package3d)
{
  assetUpdateManager->UpdateOne(Package3d);
}

void cLibraryEditorWindow::UpdateAsset(oSymbol* Symbol)
{
  assetUpdateManager->UpdateOne(Symbol);
}

// Asks for sign-in, collects the marked assets, has the user confirm the list, runs the update
// under a progress bar and then compares versions to see what really arrived.
void cLibraryEditorWindow::slotUpdateManagedAssets()
{
  if (!cLoginMessageDialog(this).Execute())
    return;
  const oDrawing* drawing = GetDrawing();
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!library)
    return;
  const QList<oSymbol*> symbols = Marked(library->GetSymbols());
  const QList<oPackage*> packages = Marked(library->GetPackages());
  const QList<oPackage3d*> packages3d = Marked(library->GetPackages3d());
  const QList<oDeviceSet*> deviceSets = Marked(library->GetDeviceSets());
  // The total of the progress bar: an updated asset and a failed one both advance it by one step.
  const int count = symbols.size() + packages.size() + packages3d.size() + deviceSets.size();
  if (count == 0) {
    ShowError(TR("No assets to be updated!"));
    return;
  }
  cItemList list(TR("Assets update"), TR("Assets to update:"), TR("Would you like to proceed?"));
  AddLines(list, QStringLiteral("Symbol"), symbols);
  AddLines(list, QStringLiteral("Footprint"), packages);
  AddLines(list, QStringLiteral("3D Package"), packages3d);
  AddLines(list, QStringLiteral("Device"), deviceSets);
  if (!list.Execute())
    return;

  cProgressBarDialog progress(this, TR("Updating assets"), TR("Updating Symbols"), count);
  // The signals are connected before StartUpdate, because the list may already finish inside that
  // call. The connection is kept so it can be cut once the wait is over.
  const QMetaObject::Connection updated =
      connect(assetUpdateManager, &cAssetUpdateManager::AssetUpdated, &progress,
              [&progress](oAny* asset) { progress.ProgressStep(1, asset ? asset->GetName() : QString()); });
  const QMetaObject::Connection failed =
      connect(assetUpdateManager, &cAssetUpdateManager::AssetUpdateFailed, &progress,
              [&progress](const QString& text) { progress.ProgressStep(1, text); });
  connect(&progress, &cProgressBarDialog::DownloadCanceled, assetUpdateManager,
          &cAssetUpdateManager::CancelRunningUpdates);
  connect(assetUpdateManager, &cAssetUpdateManager::AssetListUpdateFinished, &progress, &QDialog::accept);
  QHash<int, QList<oAny*>> assets;
  for (oSymbol* symbol : symbols)
    assets[cAssetUpdateManager::akSymbols] << symbol;
  for (oPackage* package : packages)
    assets[cAssetUpdateManager::akFootprints] << package;
  for (oPackage3d* package3d : packages3d)
    assets[cAssetUpdateManager::akPackages3d] << package3d;
  for (oDeviceSet* deviceSet : deviceSets)
    assets[cAssetUpdateManager::akDeviceSets] << deviceSet;
  assetUpdateManager->StartUpdate(assets);
  // A list that ended at once (nothing could be asked for) leaves nothing to wait for.
  if (assetUpdateManager->IsUpdating())
    progress.Execute();
  // The manager outlives this call, while the progress dialog lives until its end. Cutting both
  // connections keeps later signals from stepping a dialog that is done.
  disconnect(updated);
  disconnect(failed);

  const QList<cAssetUpdateManager::tRequested>& requested = assetUpdateManager->GetRequestedAssets();
  if (requested.isEmpty())
    return;
  // The library is fetched again, since the dialogs above let events run and the pointer from the
  // start may no longer be the window's library.
  const oLibrary* current = GetDrawing() ? GetDrawing()->GetLibrary() : nullptr;
  int done = 0;
  for (const cAssetUpdateManager::tRequested& item : requested) {
    QString kind;
    const oAny* asset = current ? current->FindAnyAssetByUrn(item.urn, false, kind) : nullptr;
    // Success is judged by the version now in the library. An asset requested at version 3 counts
    // when found at 4, but not when still at 3 or no longer found. One of two done gives the
    // message below.
    if (asset && GetAssetVersion(asset) > item.version)
      ++done;
  }
  if (done < requested.size())
    ShowError(TR("Not all assets were updated."));
}

// Shows the tip only for a writable library with local changes while online, and only if the user
// has not turned it off.
void cLibraryEditorWindow::slotShowNewVersionTip(bool IsOnline, bool LocallyModified)
{
  if (KelvoRc.GetInt(QLatin1String(ShutUpTipsKey), 0, true) != 0)
    return;
  if (IsReadOnly() || !IsOnline || !LocallyModified)
    return;
  cBannerNotification* banner = GetCore()->GetBanner();
  banner->SetMessage(TR("Your managed library has local changes. To upload these changes, select 'Create new "
                        "version' from the 'library' menu."),
                     true);
  // One handler at a time: the tip may be shown again before the banner went.
  disconnect(tipHandler);
  // The choice is stored when the banner hides, also when the box is not ticked. The handler then
  // cuts itself off, so the same banner hiding after some other message does not overwrite the
  // setting.
  tipHandler = connect(banner, &cBannerNotification::BannerHidden, this, [this, banner] {
    KelvoRc.SetBool(QLatin1String(ShutUpTipsKey), banner->IsDontShowAgainChecked());
    disconnect(tipHandler);
  });
}

// Uses the first paint as the sign that the window is on screen, and then takes up a creation for
// which the transaction manager still has entries. All events go on to the base class.
bool cLibraryEditorWindow::event(QEvent* event)
{
  if (event->type() == QEvent::Paint && !firstPaintHandled) {
    // Set before the entries are looked at, so the test happens once per window, whatever its
    // result.
    firstPaintHandled = true;
    const oDrawing* drawing = GetDrawing();
    // The zero timer lets the paint event finish first; the modal dialog would otherwise run its
    // own event loop inside it.
    if (drawing && !cTransactionManager::Instance().GetEntries(drawing->GetFilePath()).isEmpty())
      QTimer::singleShot(0, this, [this] { CreateManagedLibrary(-3); });
  }
  return cEditorWindow::event(event);
}
