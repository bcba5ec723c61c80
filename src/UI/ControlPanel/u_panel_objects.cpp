/*
 * Fills a library's tree item with one child per device set, footprint, symbol and 3D package, and
 * turns clicks and menu choices on them into previews or editor commands. Populate reads the
 * library through the preview drawing and builds the children. Each child names itself as object,
 * "@" and library, and the commands ADD, COPY, EDIT and PACKAGE are built on such names. Device
 * sets, footprints and symbols show themselves by a signal to their library item, while a 3D
 * package writes its own HTML and waits for a thumbnail from the shared download manager. Its
 * answers arrive later, so they are checked against the item's URN and selection.
 */
#include "UI/ControlPanel/u_panel_objects.h"

#include "commands/commands.h"
#include "controls/iconset.h"
#include "cstools.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "files.h"
#include "kelvoassert.h"
#include "library/managedlibraries.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "operations/async/assetthumbnailmanager.h"
#include "texttools.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "urns.h"
#include "webapi/libraryservice.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QTreeWidget>

namespace PanelObjectState {
bool IsOpen(const char* extension)
{
  return FirstPanelEditor(extension) != nullptr;
}

// With no control panel the text is dropped, so callers need no check of their own.
void ShowStatus(const QString& text)
{
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->statusBar()->showMessage(text);
}
}  // namespace PanelObjectState

// ---- Listing a library

void cPanelTreeFileLbr::Populate()
{
  // The tree's sorting state is remembered and put back at the end. With sorting left on, the tree
  // would sort again as items are inserted. An item that is in no tree has no such state, so the
  // pointer is tested at each use.
  QTreeWidget* tree = treeWidget();
  const bool sorting = tree && tree->isSortingEnabled();
  if (tree)
    tree->setSortingEnabled(false);
  cBusyCursor busy;
  // The old children go before the library is read, so a library that cannot be loaded leaves the
  // item empty and not with stale contents.
  RemoveAllChildren();
  // The library belongs to the preview drawing and is only borrowed while the children are built.
  // It is null when the load fails or there is no drawing; the code below then adds nothing but
  // still restores the sorting.
  const oLibrary* library = LoadPreviewDrawing(this) && GetPreviewDrawing() ? GetPreviewDrawing()->GetContentLibrary()
                                                                            : nullptr;
  if (library) {
    for (const oDeviceSet* set : library->GetDeviceSets())
      new cPanelTreeObjectDevice(this, set->GetName(), GetFirstPlainTextLine(set->GetDescription()));
    // The group is the tree parent of its footprints, while the library item is passed along
    // separately because paths and status texts come from it.
    auto* footprints = new cPackagesSymbolsTreeObject(this, QStringLiteral("Footprints"), 'X');
    for (const oPackage* package : library->GetPackages())
      new cPanelTreeObjectMacro(this, footprints, package->GetName(), GetFirstPlainTextLine(package->GetDescription()));
    auto* symbols = new cPackagesSymbolsTreeObject(this, QStringLiteral("Symbols"), 'Y');
    for (const oSymbol* symbol : library->GetSymbols())
      new cPanelTreeObjectSymbol(this, symbols, symbol->GetName(), GetFirstPlainTextLine(symbol->GetDescription()));
    const QList<oPackage3d*> packages3d = library->GetPackages3d();
    // Only this group depends on its contents: "Footprints" and "Symbols" are made even when they
    // stay empty.
    if (!packages3d.isEmpty()) {
      auto* group = new cPackagesSymbolsTreeObject(this, QStringLiteral("3D Packages"), 'X');
      for (const oPackage3d* package : packages3d)
        new cPanelTreeObjectPackage3d(this, group, GetLocation(), package);
    }
  }
  if (tree) {
    // The new children take the column and direction the header shows before automatic sorting is
    // restored, so they come in order even if it was off.
    sortChildren(tree->header()->sortIndicatorSection(), tree->header()->sortIndicatorOrder());
    tree->setSortingEnabled(sorting);
  } else {
    sortChildren(0, Qt::AscendingOrder);
  }
}

// ---- cPanelTreeObject

cPanelTreeObject::cPanelTreeObject(cPanelTreeBase* parent, const QString& name, const QIcon* icon, bool editable)
    : cPanelTreeBase(parent, name, icon, nullptr, editable, false), objectName(name)
{
}

QString cPanelTreeObject::StatusText() const
{
  return objectName + QLatin1Char('@') + LibraryStatusText();
}

// The qualifier stands between the name and the "@". Name "DIP8" with qualifier ".fpt" in
// /lib/a.lbr gives "DIP8.fpt@/lib/a.lbr"; with an empty qualifier it gives "DIP8@/lib/a.lbr".
QString cPanelTreeObject::GetPath(bool forDrag, const QString& qualifier) const
{
  return objectName + qualifier + QLatin1Char('@') + LibraryPath(forDrag);
}

// Asks the direct tree parent, which is right for device sets because they hang on the library
// item itself. Classes whose items stand in a group must override this and LibraryPath. Without a
// parent the result is empty.
QString cPanelTreeObject::LibraryStatusText() const
{
  auto* up = dynamic_cast<cPanelTreeBase*>(QTreeWidgetItem::parent());
  return up ? up->StatusText() : QString();
}

QString cPanelTreeObject::LibraryPath(bool forDrag) const
{
  auto* up = dynamic_cast<cPanelTreeBase*>(QTreeWidgetItem::parent());
  return up ? up->GetPath(forDrag, QString()) : QString();
}

// ---- Device sets

cPanelTreeObjectDevice::cPanelTreeObjectDevice(cPanelTreeFileLbr* lbr, const QString& name,
                                               const QString& description)
    : cPanelTreeObject(lbr, name, &SvgIcons::LbrDevice), library(lbr)
{
  SetTypeChar('D');
  SetSummaryText(description);
  // The slot is overloaded, so the version that takes a single string has to be picked by type.
  connect(this, &cPanelTreeObjectDevice::DisplayDevice, library,
          QOverload<const QString&>::of(&cPanelTreeFileLbr::slotDisplayDevice));
}

QString cPanelTreeObjectDevice::GetPath(bool forDrag, const QString& qualifier) const
{
  const QString path = cPanelTreeObject::GetPath(forDrag, qualifier);
  // In the drag form the extension ends the whole text, whereas CopyToLibrary puts it before the
  // "@" as qualifier. Set "LM358" in /lib/a.lbr drags as "/", U+0001, then "LM358@/lib/a.lbr.dev".
  return forDrag ? QStringLiteral("/") + QChar(0x0001) + path + QStringLiteral(".dev") : path;
}

void cPanelTreeObjectDevice::Display()
{
  cPanelTreeBase::Display();
  emit DisplayDevice(QStringLiteral("device:") + objectName);
}

void cPanelTreeObjectDevice::DefaultAction()
{
  // The U+0001 in front is the same mark the drag form carries; footprints are added without it.
  RunInPanelEditor(".sch", cmdAdd, QChar(0x0001) + GetPath(false, QString()));
}

void cPanelTreeObjectDevice::CopyToLibrary()
{
  RunInPanelEditor(".lbr", cmdCopy, GetPath(false, QStringLiteral(".dev")));
}

void cPanelTreeObjectDevice::OpenInLibrary()
{
  // The library is opened first because the EDIT below is meant for its window. The location goes
  // along with the path, so OpenFileWindow need not look it up from the path.
  OpenFileWindow(cControlPanel::Existing(), LibraryPath(false), 0, false, nullptr, 0, QString(),
                 library->GetLocation());
  RunInPanelEditor(".lbr", cmdEdit, objectName + QStringLiteral(".dev"));
}

QMenu* cPanelTreeObjectDevice::ContextMenu()
{
  using namespace PanelObjectState;
  // The menu has no parent, so whoever receives it must delete it. Adding depends on an open
  // schematic and copying on an open library; opening has no condition because it brings up the
  // window itself.
  auto* menu = new QMenu;
  AddMenuEntry(menu, TR("&Add to Schematic"), SLOT(DefaultAction()), IsOpen(".sch"));
  AddMenuEntry(menu, TR("&Open in Library"), SLOT(OpenInLibrary()));
  AddMenuEntry(menu, TR("&Copy to Library"), SLOT(CopyToLibrary()), IsOpen(".lbr"));
  return menu;
}

// ---- Footprints and symbols

cPanelTreeObjectMacroSymbol::cPanelTreeObjectMacroSymbol(cPanelTreeFileLbr* lbr, cPanelTreeBase* group,
                                                         const QString& name, const QIcon* icon)
    : cPanelTreeObject(group, name, icon), library(lbr)
{
  SetTypeChar('M');
}

// The base version would ask the group, and the text after "@" would then be the group's and not
// the library's.
QString cPanelTreeObjectMacroSymbol::LibraryStatusText() const
{
  return library->StatusText();
}

QString cPanelTreeObjectMacroSymbol::LibraryPath(bool forDrag) const
{
  return library->GetPath(forDrag, QString());
}

void cPanelTreeObjectMacroSymbol::OpenInLibraryAs(const char* extension)
{
  OpenFileWindow(cControlPanel::Existing(), LibraryPath(false), 0, false, nullptr, 0, QString(),
                 library->GetLocation());
  RunInPanelEditor(".lbr", cmdEdit, objectName + QLatin1String(extension));
}

cPanelTreeObjectMacro::cPanelTreeObjectMacro(cPanelTreeFileLbr* lbr, cPanelTreeBase* group, const QString& name,
                                             const QString& description)
    : cPanelTreeObjectMacroSymbol(lbr, group, name, &SvgIcons::Package)
{
  SetSummaryText(description);
  connect(this, &cPanelTreeObjectMacro::DisplayMacro, library,
          QOverload<const QString&>::of(&cPanelTreeFileLbr::slotDisplayMacro));
}

QString cPanelTreeObjectMacro::GetPath(bool forDrag, const QString& qualifier) const
{
  const QString path = cPanelTreeObject::GetPath(forDrag, qualifier);
  // Name "DIP8" in /lib/a.lbr drags as "/DIP8@/lib/a.lbr.fpt", without the U+0001 of a device set.
  return forDrag ? QStringLiteral("/") + path + QStringLiteral(".fpt") : path;
}

void cPanelTreeObjectMacro::Display()
{
  cPanelTreeBase::Display();
  emit DisplayMacro(QStringLiteral("package:") + objectName);
}

void cPanelTreeObjectMacro::DefaultAction()
{
  RunInPanelEditor(".brd", cmdAdd, GetPath(false, QString()));
}

void cPanelTreeObjectMacro::CopyToLibrary()
{
  RunInPanelEditor(".lbr", cmdCopy, GetPath(false, QStringLiteral(".fpt")));
}

void cPanelTreeObjectMacro::OpenInLibrary()
{
  OpenInLibraryAs(".fpt");
}

void cPanelTreeObjectMacro::NewPackageVariantInLibrary()
{
  // PACKAGE gets the plain name and library, without the ".fpt" that COPY needs.
  RunInPanelEditor(".lbr", cmdPackage, GetPath(false, QString()));
}

QMenu* cPanelTreeObjectMacro::ContextMenu()
{
  using namespace PanelObjectState;
  auto* menu = new QMenu;
  cEditorWindow* lbr = FirstPanelEditor(".lbr");
  AddMenuEntry(menu, TR("&Add to Board"), SLOT(DefaultAction()), IsOpen(".brd"));
  AddMenuEntry(menu, TR("&Open in Library"), SLOT(OpenInLibrary()));
  AddMenuEntry(menu, TR("&Copy to Library"), SLOT(CopyToLibrary()), lbr != nullptr);
  // A new variant belongs to a device set, so the library window must have a drawing with a
  // current one. The tests run from left to right, and each guards the pointer the next one uses.
  const bool editsDeviceSet = lbr && lbr->GetDrawing() && lbr->GetDrawing()->GetCurrentDeviceSet();
  AddMenuEntry(menu, TR("&New package variant in Library"), SLOT(NewPackageVariantInLibrary()), editsDeviceSet);
  return menu;
}

cPanelTreeObjectSymbol::cPanelTreeObjectSymbol(cPanelTreeFileLbr* lbr, cPanelTreeBase* group, const QString& name,
                                               const QString& description)
    : cPanelTreeObjectMacroSymbol(lbr, group, name, &SvgIcons::WindowSymbol)
{
  SetSummaryText(description);
  connect(this, &cPanelTreeObjectSymbol::DisplaySymbol, library,
          QOverload<const QString&>::of(&cPanelTreeFileLbr::slotDisplaySymbol));
}

QString cPanelTreeObjectSymbol::GetPath(bool forDrag, const QString& qualifier) const
{
  const QString path = cPanelTreeObject::GetPath(forDrag, qualifier);
  return forDrag ? QStringLiteral("/") + path + QStringLiteral(".sym") : path;
}

void cPanelTreeObjectSymbol::Display()
{
  cPanelTreeBase::Display();
  emit DisplaySymbol(QStringLiteral("symbol:") + objectName);
}

void cPanelTreeObjectSymbol::CopyToLibrary()
{
  RunInPanelEditor(".lbr", cmdCopy, GetPath(false, QStringLiteral(".sym")));
}

void cPanelTreeObjectSymbol::OpenInLibrary()
{
  OpenInLibraryAs(".sym");
}

QMenu* cPanelTreeObjectSymbol::ContextMenu()
{
  auto* menu = new QMenu;
  AddMenuEntry(menu, TR("&Open in Library"), SLOT(OpenInLibrary()));
  AddMenuEntry(menu, TR("&Copy to Library"), SLOT(CopyToLibrary()), PanelObjectState::IsOpen(".lbr"));
  return menu;
}

// ---- Groups

cPackagesSymbolsTreeObject::cPackagesSymbolsTreeObject(cPanelTreeFileLbr* library, const QString& title, char type)
    : cPanelTreeBase(library, title, nullptr, nullptr, true, false)
{
  SetTypeChar(type);
}

// ---- 3D packages

QString ThumbnailProgressText(int percent)
{
  // Any negative value counts as unknown; 40 gives "40%".
  return percent < 0 ? QStringLiteral("Unknown progress") : QString::number(percent) + QLatin1Char('%');
}

// Only type "model" gets an icon, the same type for which Display asks for a thumbnail. The
// package pointer is read here and not kept.
cPanelTreeObjectPackage3d::cPanelTreeObjectPackage3d(cPanelTreeFileLbr* lbr, cPanelTreeBase* group,
                                                     const cLibraryUniqueIdentifier& libraryLocation,
                                                     const oPackage3d* package)
    : cPanelTreeObject(group, package->GetName(),
                       package->GetType() == QLatin1String("model") ? &SvgIcons::Package3d : nullptr),
      location(libraryLocation),
      library(lbr),
      urn(package->GetUrn()),
      description(package->GetDescription()),
      type(package->GetType()),
      modified(package->IsLocallyModified()),
      name(package->GetName())
{
}

QString cPanelTreeObjectPackage3d::LibraryStatusText() const
{
  return library->StatusText();
}

QString cPanelTreeObjectPackage3d::LibraryPath(bool forDrag) const
{
  return library->GetPath(forDrag, QString());
}

bool cPanelTreeObjectPackage3d::IsSelected() const
{
  // The thumbnail slots ask this before they touch the pane or the status bar, since the user may
  // have chosen another item during the download.
  return treeWidget() && isSelected();
}

QString cPanelTreeObjectPackage3d::BuildPackage3dHtml(bool withPicture) const
{
  QString html = QStringLiteral("<html><table width=100%><tr><td><b>") + name.toHtmlEscaped() +
                 FormatAssetVersionText(urn, modified, true) + QStringLiteral("</b></td><td align=right>") +
                 GetFileNamePart(library->GetPath(false, QString())) + QStringLiteral("</td></tr></table><hr>");
  // The image name must match the one SlotDisplay3dThumbnail registers. Without a picture an empty
  // pixmap is stored under it, so the thumbnail of a package shown earlier does not linger in the
  // pane.
  QString picture;
  if (withPicture)
    picture = QStringLiteral("<img src=CP_package3d.xpm>");
  else if (cPanelDisplay* pane = cPanelDisplay::Instance())
    pane->AddImage(QStringLiteral("CP_package3d.xpm"), QPixmap());
  QString web;
  // Only a folder the user may edit is worth sending the user to.
  if (location.IsManaged() && location.IsEditable())
    web = QStringLiteral("<div align = \"left\"><a href=\"%1\">View on Web</a></div>")
              .arg(GetPackagePageUrl(SplitAssetIdFromUrn(urn), name));
  return html + description + QStringLiteral("<p>") + picture + web + QStringLiteral("</html>");
}

void cPanelTreeObjectPackage3d::Display()
{
  cPanelTreeBase::Display();
  cPanelDisplay* pane = cPanelDisplay::Instance();
  if (pane)
    pane->clear();
  // The download slots ignore an item that is not selected, so it is selected before the download
  // starts.
  if (treeWidget())
    setSelected(true);
  if (pane)
    pane->setHtml(BuildPackage3dHtml(false));
  if (type != QLatin1String("model"))
    return;
  cAssetThumbnailManager* manager = cAssetThumbnailManager::Instance();
  // Old connections go first: showing the same item twice would otherwise connect it twice, and
  // each answer would be handled twice.
  DisconnectFromManager();
  connect(manager, &cAssetThumbnailManager::DownloadComplete, this, &cPanelTreeObjectPackage3d::SlotDisplay3dThumbnail);
  connect(manager, QOverload<const QString&, const QString&>::of(&cAssetThumbnailManager::DownloadError), this,
          &cPanelTreeObjectPackage3d::ShowDownloadError);
  connect(manager, QOverload<int, const QString&>::of(&cAssetThumbnailManager::DownloadProgress), this,
          &cPanelTreeObjectPackage3d::DownloadProgress);
  // The download starts after the connections are made, so even an answer given during this call
  // is received.
  manager->Download(urn);
}

void cPanelTreeObjectPackage3d::DisconnectFromManager()
{
  // The null signal and slot act as wildcards: every connection from the manager to this item
  // goes, and those of other items stay.
  QObject::disconnect(cAssetThumbnailManager::Instance(), nullptr, this, nullptr);
}

void cPanelTreeObjectPackage3d::SlotDisplay3dThumbnail(const QImage& Thumbnail, const QString& AssetUrn)
{
  // The manager is shared, so answers for other packages arrive here too. They must leave the
  // connections alone, as this item's own answer is still to come.
  if (AssetUrn != urn)
    return;
  if (!Thumbnail.isNull() && IsSelected()) {
    PanelObjectState::ShowStatus(QStringLiteral("Thumbnail downloaded."));
    if (cPanelDisplay* pane = cPanelDisplay::Instance()) {
      // The image is registered before the HTML that refers to it is set.
      pane->AddImage(QStringLiteral("CP_package3d.xpm"), QPixmap::fromImage(Thumbnail));
      pane->setHtml(BuildPackage3dHtml(true));
    }
  }
  // The request is finished even if nothing was shown, because the image was null or the item no
  // longer selected.
  DisconnectFromManager();
}

void cPanelTreeObjectPackage3d::ShowDownloadError(const QString& error, const QString& AssetUrn)
{
  if (AssetUrn != urn)
    return;
  if (IsSelected()) {
    // The page is written again without a picture, so name, description and link stay readable
    // after a failure.
    if (cPanelDisplay* pane = cPanelDisplay::Instance())
      pane->setHtml(BuildPackage3dHtml(false));
    PanelObjectState::ShowStatus(QStringLiteral("Error Downloading Thumbnail... ") + error);
  }
  DisconnectFromManager();
}

void cPanelTreeObjectPackage3d::DownloadProgress(int Total, const QString& AssetUrn)
{
  // Progress keeps the connections, since completion or an error is still to follow.
  if (IsSelected() && AssetUrn == urn)
    PanelObjectState::ShowStatus(QStringLiteral("Downloading Thumbnail... (%1)").arg(ThumbnailProgressText(Total)));
}

void cPanelTreeObjectPackage3d::ViewOnWeb()
{
  QDesktopServices::openUrl(QUrl::fromUserInput(GetPackagePageUrl(SplitAssetIdFromUrn(urn), name)));
}

void cPanelTreeObjectPackage3d::CopyToLibrary()
{
  // A 3D package is named by its URN before the "@", where the other objects use their name and
  // extension.
  RunInPanelEditor(".lbr", cmdCopy, urn + QLatin1Char('@') + LibraryPath(false));
}

QMenu* cPanelTreeObjectPackage3d::ContextMenu()
{
  auto* menu = new QMenu;
  AddMenuEntry(menu, TR("&View on web"), SLOT(ViewOnWeb()));
  AddMenuEntry(menu, TR("Copy to library"), SLOT(CopyToLibrary()), PanelObjectState::IsOpen(".lbr"));
  return menu;
}

// ---- The device set view's thumbnail

void cPanelTreeFileLbr::DisconnectThumbnails()
{
  // Only the connections recorded for the device set view are cut, not everything between the
  // manager and this item. The handles stay in the container; disconnecting one a second time does
  // nothing.
  for (QMetaObject::Connection& connection : thumbnailConnections)
    QObject::disconnect(connection);
}

void cPanelTreeFileLbr::slotDisplayPackage3dThumbnailError(const QString& error, const QString& AssetUrn)
{
  Q_UNUSED(AssetUrn);
  // An error ends the download for this view, so its connections are dropped; the progress slot
  // below keeps them.
  DisconnectThumbnails();
  PanelObjectState::ShowStatus(QStringLiteral("Error Downloading Thumbnail... (%1)").arg(error));
}

void cPanelTreeFileLbr::slotDisplayPackage3dThumbnailProgress(int Total, const QString& AssetUrn)
{
  Q_UNUSED(AssetUrn);
  PanelObjectState::ShowStatus(QStringLiteral("Downloading Thumbnail... (%1)").arg(ThumbnailProgressText(Total)));
}
