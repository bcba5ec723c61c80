/*
 * Builds the central area of an editor window and, for a library, drives the lists that browse its
 * contents. The constructor makes either the plain canvas layout or the library panes, and a null
 * splitterH afterwards marks a window without lists. The Fill methods create one row per object
 * and wire the row's update signal back to the core. Selecting a row feeds the preview and greys
 * related rows in the other lists, while activating one stores its name for the next fill.
 * Buttons, menus and double-clicks end in signals, row actions or commands queued in the library
 * editor window, with the 3D package import sometimes waiting for a login and a folder refresh
 * first.
 */
#include "editor/editorwindowcore.h"
#include "webapi/loginwindow.h"

#include "dialogs/widgets/splitter.h"
#include "editor/alertdisplay.h"
#include "editor/assetpreviewwidget.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/editorwindows.h"
#include "editor/liblistwidget.h"
#include "editor/libraryitems.h"
#include "kelvoassert.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "operations/async/updatemanagedfoldersinformation.h"
#include "webapi/libraryservice.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "texttools.h"
#include "u_ctrl/bannernotification.h"
#include "u_ctrl/commandline.h"
#include "u_ctrl/devicedisplay.h"
#include "u_ctrl/textbrowser.h"

#include <QAction>
#include <QBrush>
#include <QList>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace EditorWindowCoreState {
// These values index lists, buttons, lastNames and the related table in ListSelectionChanged, and
// the loops over the kinds run from 0 to 3. A new kind needs all of these enlarged, and the
// numbers must stay in step with those GetList documents.
enum : int { DeviceSets = 0, Footprints = 1, Packages3d = 2, Symbols = 3 };
}  // namespace EditorWindowCoreState

using namespace EditorWindowCoreState;

// The canvas is created before the branch because BuildLibraryPanes places it in a splitter and
// hands it to each list. Exactly 1 or 2 gives the plain layout; a combined value such as 3 takes
// the library branch, since the bits are compared and not masked.
cEditorWindowCore::cEditorWindowCore(QWidget* parent, cDrawWindow*& canvasOut, int editorBits) : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  commandLineBar = new cCommandLineBar(this);
  layout->addWidget(commandLineBar);
  banner = new cBannerNotification(this);
  layout->addWidget(banner);
  canvas = new cDrawWindow(this);
  if (editorBits == 1 || editorBits == 2) {
    alertDisplay = new cAlertDisplay(this);
    layout->addWidget(alertDisplay);
    layout->addWidget(canvas, 1);
    // The banner is linked to the partner window in this branch alone, so a library window does
    // not pass on its banner's actions or its hiding.
    connect(banner, &cBannerNotification::DoAction, this, &cEditorWindowCore::slotBannerActionClicked);
    connect(banner, &cBannerNotification::BannerHidden, this, &cEditorWindowCore::slotBannerHidden);
  } else {
    BuildLibraryPanes(editorBits);
    layout->addWidget(splitterH, 1);
  }
  // The caller's pointer is set last: code that runs during the construction above must use the
  // member canvas and not the caller's variable.
  canvasOut = canvas;
}

void cEditorWindowCore::SetAlertText(const QString& text)
{
  if (alertDisplay)
    alertDisplay->SetText(text);
}

// Runs once from the constructor, after canvas exists. The order of the addWidget calls on
// splitterH fixes the indexes that show() relies on: the canvas splitter at 0, the list panes at 1
// to 4, the preview at 5 and the device pane at 6.
void cEditorWindowCore::BuildLibraryPanes(int editorBits)
{
  Q_UNUSED(editorBits);
  splitterH = new cSplitter(Qt::Horizontal, this, QStringLiteral("Lbr.DeviceEditor.SplitterH"));
  splitterVL = new cSplitter(Qt::Vertical, splitterH, QStringLiteral("Lbr.DeviceEditor.SplitterVL"));
  splitterH->addWidget(splitterVL);
  splitterVL->addWidget(canvas);
  descriptions = new cTextBrowser(splitterVL);
  splitterVL->addWidget(descriptions);
  // The drawing gets the room; the description a few lines, more when the user drags
  // the handle (the sizes the splitter keeps win over these).
  splitterVL->setStretchFactor(0, 1);
  splitterVL->setStretchFactor(1, 0);
  // Measuring in text lines makes the split follow the font. With a line spacing of 16 pixels the
  // sizes are 640 and 80, and the splitter scales them to the real height, so the drawing starts
  // with about eight times the height of the description.
  const int lines = descriptions->fontMetrics().lineSpacing();
  splitterVL->setSizes(QList<int>{40 * lines, 5 * lines});
  // A kept split that leaves the drawing less than a third of the height (what the
  // window kept before the drawing got the larger share: a strip of a few lines under
  // the description) is not restored; a larger description the user dragged is.
  splitterVL->SetLeastRestoredShare(0, 33);
  // The description is hidden until an object shows; its kept height must outlast that.
  splitterVL->SetRestoreWhenShown(true);
  splitterH->addWidget(MakeListPane(DeviceSets, TR("Device"), TR("Add Device...")));
  splitterH->addWidget(MakeListPane(Footprints, TR("Footprint"), TR("Add Footprint...")));
  splitterH->addWidget(MakeListPane(Packages3d, TR("3D Package"), TR("Import 3D Package")));
  splitterH->addWidget(MakeListPane(Symbols, TR("Symbol"), TR("Add Symbol...")));
  preview = new cAssetPreviewWidget(splitterH);
  splitterH->addWidget(preview);
  deviceDisplay = new cDeviceDisplay(descriptions, splitterH);
  splitterH->addWidget(deviceDisplay);

  // The button owns the menu as its parent, since setMenu does not take ownership. With a menu
  // set, a press opens it, which is why this button gets no clicked connection below while the
  // other three do.
  auto* importMenu = new QMenu(buttons[Packages3d]);
  connect(importMenu->addAction(TR("Import local 3D package")), &QAction::triggered, this,
          &cEditorWindowCore::SlotImport3dPackageLocal);
  connect(importMenu->addAction(TR("Add from web")), &QAction::triggered, this,
          [this] { SlotImport3dPackage(QStringLiteral("package3d-web-search")); });
  connect(importMenu->addAction(TR("Create with package generator")), &QAction::triggered, this,
          [this] { SlotImport3dPackage(QStringLiteral("package3d-generator")); });
  buttons[Packages3d]->setMenu(importMenu);

  connect(lists[DeviceSets], &QTreeWidget::itemActivated, this, &cEditorWindowCore::slotDevicesListItemActivated);
  connect(lists[DeviceSets], &QTreeWidget::itemSelectionChanged, this,
          &cEditorWindowCore::slotDevicesListItemSelectionChanged);
  connect(lists[DeviceSets], &QTreeWidget::itemDoubleClicked, this,
          &cEditorWindowCore::slotDeviceSetListItemDoubleClicked);
  connect(lists[Footprints], &QTreeWidget::itemActivated, this, &cEditorWindowCore::slotPackagesListItemActivated);
  connect(lists[Footprints], &QTreeWidget::itemSelectionChanged, this,
          &cEditorWindowCore::slotPackagesListItemSelectionChanged);
  connect(lists[Footprints], &QTreeWidget::itemDoubleClicked, this,
          &cEditorWindowCore::slotPackageListItemDoubleClicked);
  connect(lists[Packages3d], &QTreeWidget::itemSelectionChanged, this,
          &cEditorWindowCore::slotPackages3dListItemSelectionChanged);
  connect(lists[Packages3d], &QTreeWidget::itemDoubleClicked, this,
          &cEditorWindowCore::slotPackage3dListItemDoubleClicked);
  connect(lists[Symbols], &QTreeWidget::itemActivated, this, &cEditorWindowCore::slotSymbolsListItemActivated);
  connect(lists[Symbols], &QTreeWidget::itemSelectionChanged, this,
          &cEditorWindowCore::slotSymbolsListItemSelectionChanged);
  connect(lists[Symbols], &QTreeWidget::itemDoubleClicked, this,
          &cEditorWindowCore::slotSymbolListItemDoubleClicked);
  connect(buttons[DeviceSets], &QPushButton::clicked, this, &cEditorWindowCore::slotManageDevicesButtonClicked);
  connect(buttons[Footprints], &QPushButton::clicked, this, &cEditorWindowCore::slotManagePackagesButtonClicked);
  connect(buttons[Symbols], &QPushButton::clicked, this, &cEditorWindowCore::slotManageSymbolsButtonClicked);
  // The device pane starts the same two imports as the menu, with the same command texts.
  // SlotImport3dPackage compares the text to choose its path, so a changed spelling here must be
  // changed there too.
  connect(deviceDisplay, &cDeviceDisplay::CreateNewPackage, this,
          [this] { SlotImport3dPackage(QStringLiteral("package3d-generator")); });
  connect(deviceDisplay, &cDeviceDisplay::SearchForPackage, this,
          [this] { SlotImport3dPackage(QStringLiteral("package3d-web-search")); });
  connect(deviceDisplay, &cDeviceDisplay::EditorWindowCoreShow, this, qOverload<bool>(&cEditorWindowCore::show));
  // Both splitters keep their sizes whenever the window turns to another kind of object.
  if (auto* window = qobject_cast<cEditorWindow*>(parentWidget())) {
    connect(window, &cEditorWindow::StateChange, splitterH, &cSplitter::SaveState);
    connect(window, &cEditorWindow::StateChange, splitterVL, &cSplitter::SaveState);
  }
}

// Needs splitterH and canvas to exist and kind to be 0 to 3, as it writes lists and buttons
// unchecked. The list becomes a direct child of the pane, and show() depends on that when it
// reaches the pane through the list's parent.
QWidget* cEditorWindowCore::MakeListPane(int kind, const QString& title, const QString& buttonText)
{
  auto* pane = new QWidget(splitterH);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  lists[kind] = new cLibListWidget(canvas, title, pane);
  layout->addWidget(lists[kind], 100);
  buttons[kind] = new QPushButton(buttonText, pane);
  buttons[kind]->setObjectName(QStringLiteral("LbrEditorPushBtn"));
  layout->addWidget(buttons[kind]);
  return pane;
}

void cEditorWindowCore::SetSearchPath(const QString& folder)
{
  // The folder is stored even without a description browser, so GetSearchPath answers in every
  // editor kind. In the browser it replaces the earlier search paths and is not added to them.
  searchPath = folder;
  if (descriptions)
    descriptions->setSearchPaths(QStringList{folder});
}

void cEditorWindowCore::ToggleCommandLineFocus()
{
  commandLineBar->ToggleCommandLine();
}

// Any link missing on the way (parent of another type, no partner, partner without a core) ends it
// quietly. The visibility test matters because hiding a banner can come back through
// slotBannerHidden in the other window; a banner already hidden is left alone, so the two windows
// do not keep calling each other.
void cEditorWindowCore::HidePartnerBanner()
{
  auto* window = qobject_cast<cEditorWindow*>(parentWidget());
  cEditorWindow* partner = window ? window->GetPartnerWindow() : nullptr;
  cEditorWindowCore* core = partner ? partner->GetCore() : nullptr;
  if (core && core->banner->isVisible())
    core->banner->hide();
}

void cEditorWindowCore::slotBannerActionClicked(const QString& action)
{
  HidePartnerBanner();
  if (auto* window = qobject_cast<cEditorWindow*>(parentWidget()))
    window->HandleBannerLink(action);
}

void cEditorWindowCore::slotBannerHidden()
{
  HidePartnerBanner();
}

// Switches between browsing the library's contents (true) and showing a drawing (false). It is an
// overload beside QWidget::show(), so a call without an argument merely shows the widget. Without
// library panes it does nothing.
void cEditorWindowCore::show(bool on)
{
  if (!splitterH)
    return;
  splitterVL->setVisible(!on);
  canvas->setVisible(!on);
  // Hiding the pane, the list's parent, takes the button below the list along with it.
  for (int kind = 0; kind < 4; ++kind)
    lists[kind]->parentWidget()->setVisible(on);
  if (on) {
    preview->Clear();
    preview->show();
    // Equal figures far above the real width are shared out in proportion, so the visible columns
    // come out equally wide; the hidden canvas splitter takes no room.
    splitterH->setSizes(QList<int>{10000, 10000, 10000, 10000, 10000, 10000});
  } else {
    preview->hide();
    // The drawing's splitter had every pane hidden, which left it no width at all
    // until its next layout: it takes its room now, before the sizes are handed out.
    splitterVL->refresh();
    // The canvas takes the width the lists had, but for the device pane of a device
    // set: that one gets the width its variant list needs, a quarter of the whole at
    // least and half of it at most, so that a wide window shows it whole.
    int total = 0;
    for (int size : splitterH->sizes())
      total += size;
    // Before the first layout the splitter can report zero for every pane; its own width then
    // stands in for the sum.
    if (total <= 0)
      total = splitterH->width();
    // isHidden asks whether the pane itself was hidden, so the answer also holds while the window
    // is not yet on screen. For a total of 1200, a wanted width of 200 is raised to 300, one of
    // 450 is kept and one of 800 is cut to 600.
    const int pane =
        deviceDisplay->isHidden() ? 0 : std::min(std::max(deviceDisplay->GetWantedWidth(), total / 4), total / 2);
    QList<int> sizes;
    // The canvas splitter is entry 0 and the others start at 0. With a total of 1200 and a device
    // pane of 300 the list ends as 900, 0, 0, 0, 0, 0, 300. The lower limit of 1 matters when the
    // splitter has no width yet.
    sizes << std::max(total - pane, 1);
    while (sizes.size() < splitterH->count())
      sizes << 0;
    const int deviceIndex = splitterH->indexOf(deviceDisplay);
    // An index of -1 means the pane is not in the splitter, and 0 belongs to the canvas, whose
    // size must not be overwritten.
    if (deviceIndex > 0)
      sizes[deviceIndex] = pane;
    splitterH->setSizes(sizes);
  }
}

QColor cEditorWindowCore::RelatedRowColour()
{
  return QColor(217, 217, 217, 255);
}

// ---- Filling the lists ----

namespace EditorWindowCoreState {

// Sorting off, the list emptied, a row per object, the marker column sized; the row
// of the name is handed back.
template <class Row, class Object>
QTreeWidgetItem* FillRows(cLibListWidget* list, const QList<Object*>& objects, oLibrary* library,
                          cEditorWindowCore* core, const QString& name, void (cEditorWindowCore::*updateSlot)())
{
  // With sorting on, the list would reorder itself for each inserted row. It is switched on again
  // after the last one, and the remembered row pointer stays valid because sorting moves items
  // without recreating them.
  list->setSortingEnabled(false);
  // Clearing deletes the old rows, so no row pointer obtained before a fill may be used after it.
  list->clear();
  QTreeWidgetItem* remembered = nullptr;
  for (Object* object : objects) {
    // The row adds itself to the list through its constructor, and the list owns it from then on.
    auto* row = new Row(list, object, library, core);
    row->setToolTip(0, GetFirstPlainTextLine(object->GetDescription()).trimmed());
    QObject::connect(row, &Row::UpdateRequested, core, updateSlot);
    // If several objects carry the name, the first in the library's order is kept. An unmatched
    // name leaves the result null, and the callers decide what that means.
    if (!remembered && object->GetName() == name)
      remembered = row;
  }
  list->resizeColumnToContents(1);
  list->setSortingEnabled(true);
  return remembered;
}

} // namespace EditorWindowCoreState

// Making a row current normally selects it, and ListSelectionChanged then clears the selection of
// the other lists. When several remembered names are found, the list filled last therefore keeps
// the selection.
void cEditorWindowCore::FillLibraryLists(oLibrary* library)
{
  if (!splitterH || !library)
    return;
  FillDeviceSetList(library, lastNames[DeviceSets]);
  FillFootprintList(library, lastNames[Footprints]);
  FillPackage3dList(library, lastNames[Packages3d]);
  FillSymbolList(library, lastNames[Symbols]);
}

void cEditorWindowCore::FillDeviceSetList(oLibrary* library, const QString& name)
{
  cLibListWidget* list = lists[DeviceSets];
  QTreeWidgetItem* row = FillRows<cListItemDeviceSets>(list, library->GetDeviceSets(), library, this, name,
                                                       &cEditorWindowCore::slotDeviceSetUpdateRequested);
  // Sorting comes before the choice of a row here, so that the fallback, row 0, is the first in
  // ascending order and not the first in library order. An empty list gives null for row 0 and
  // stays without a current row.
  list->sortByColumn(0, Qt::AscendingOrder);
  // The device set list always has a current row while it has rows.
  if (!row)
    row = list->topLevelItem(0);
  if (row)
    list->setCurrentItem(row);
}

void cEditorWindowCore::FillFootprintList(oLibrary* library, const QString& name)
{
  cLibListWidget* list = lists[Footprints];
  QTreeWidgetItem* row = FillRows<cListItemPackage>(list, library->GetPackages(), library, this, name,
                                                    &cEditorWindowCore::slotPackageUpdateRequested);
  // No fallback as in the device set list: if the name is gone, no row is made current. The
  // current item follows its row through the sort below.
  if (row)
    list->setCurrentItem(row);
  list->sortByColumn(0, Qt::AscendingOrder);
}

void cEditorWindowCore::FillPackage3dList(oLibrary* library, const QString& name)
{
  cLibListWidget* list = lists[Packages3d];
  QTreeWidgetItem* row = FillRows<cListItemPackage3d>(list, library->GetPackages3d(), library, this, name,
                                                      &cEditorWindowCore::slotPackage3dUpdateRequested);
  if (row)
    list->setCurrentItem(row);
  list->sortByColumn(0, Qt::AscendingOrder);
}

void cEditorWindowCore::FillSymbolList(oLibrary* library, const QString& name)
{
  cLibListWidget* list = lists[Symbols];
  QTreeWidgetItem* row = FillRows<cListItemSymbol>(list, library->GetSymbols(), library, this, name,
                                                   &cEditorWindowCore::slotSymbolUpdateRequested);
  if (row)
    list->setCurrentItem(row);
  list->sortByColumn(0, Qt::AscendingOrder);
}

// ---- Selection, activation and double-click ----

namespace {

// The whole row text is the name, taken literally, with nothing after it but marks.
bool RowIsNamed(const QTreeWidgetItem* row, const QString& name)
{
  // For the name "R0402" the text "R0402 * *" leaves " * *", which is stripped to nothing and
  // matches, while "R0402A" leaves "A" and does not. A plain prefix test would mix up such names.
  const QString text = row->text(0);
  if (!text.startsWith(name))
    return false;
  QString rest = text.mid(name.size());
  while (rest.startsWith(QLatin1String(" *")))
    rest.remove(0, 2);
  return rest.isEmpty();
}

void GreyNamedRows(QTreeWidget* list, const QStringList& names)
{
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    for (const QString& name : names)
      if (RowIsNamed(row, name)) {
        row->setBackground(0, cEditorWindowCore::RelatedRowColour());
        break;
      }
  }
}

// Compares object pointers and not row texts, so two 3D packages with the same name are told apart
// and update marks in the text play no part.
void GreyPackage3dRows(QTreeWidget* list, const QList<oPackage3d*>& packages)
{
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (auto* row = dynamic_cast<cListItemPackage3d*>(list->topLevelItem(i)))
      if (packages.contains(row->GetPackage3d()))
        row->setBackground(0, cEditorWindowCore::RelatedRowColour());
}

} // namespace

// Works in a fixed order: clear the other selections, show the first selected object, remove old
// grey, paint new grey. An empty selection does just the removal and leaves the preview as it is.
void cEditorWindowCore::ListSelectionChanged(int kind)
{
  cLibListWidget* list = lists[kind];
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  if (!selected.isEmpty()) {
    // Their own handlers take back the grey of what they had selected.
    for (int other = 0; other < 4; ++other)
      if (other != kind)
        lists[other]->clearSelection();
    QTreeWidgetItem* first = selected.first();
    if (auto* row = dynamic_cast<cListItemDeviceSets*>(first))
      preview->FillPackageVariants(row->GetDeviceSet());
    else if (auto* row = dynamic_cast<cListItemPackage*>(first))
      preview->ShowPackage(row->GetPackage(), true);
    else if (auto* row = dynamic_cast<cListItemPackage3d*>(first))
      preview->ShowPackage3d(row->GetPackage3d(), true);
    else if (auto* row = dynamic_cast<cListItemSymbol*>(first))
      preview->ShowSymbol(row->GetSymbol(), true);
  }
  // Indexed by kind: the lists whose rows this kind may paint. Each list greyed in the branches
  // below must appear here, or its old grey would remain after the next selection.
  static const QList<int> related[4] = {
    {Footprints, Packages3d, Symbols}, {DeviceSets, Packages3d}, {DeviceSets, Footprints}, {DeviceSets}};
  for (int other : related[kind])
    for (int i = 0; i < lists[other]->topLevelItemCount(); ++i)
      lists[other]->topLevelItem(i)->setBackground(0, QBrush(Qt::transparent));
  // Grey adds up over the selected rows, so a multiple selection marks everything related to at
  // least one of them, whereas the preview follows just the first.
  for (QTreeWidgetItem* item : selected) {
    if (auto* row = dynamic_cast<cListItemDeviceSets*>(item)) {
      GreyNamedRows(lists[Footprints], row->GetUsedFootprintNames());
      GreyPackage3dRows(lists[Packages3d], row->GetUsedPackages3d());
      GreyNamedRows(lists[Symbols], row->GetUsedSymbolNames());
    } else if (auto* row = dynamic_cast<cListItemPackage*>(item)) {
      GreyNamedRows(lists[DeviceSets], row->GetDeviceSetNamesUsingFootprint());
      GreyPackage3dRows(lists[Packages3d], row->GetPackages3dOfFootprint());
    } else if (auto* row = dynamic_cast<cListItemPackage3d*>(item)) {
      GreyNamedRows(lists[DeviceSets], row->GetDeviceSetNamesUsing3dPackage());
      GreyNamedRows(lists[Footprints], row->GetInstanceFootprintNames());
    } else if (auto* row = dynamic_cast<cListItemSymbol*>(item)) {
      GreyNamedRows(lists[DeviceSets], row->GetDeviceSetNamesUsingSymbol());
    }
  }
}

// The stored name is the object's own and not the row text, so update marks do not get into it.
// FillLibraryLists uses it to find the row again, since the row itself does not survive a refill.
// A null item fails the cast and changes nothing.
void cEditorWindowCore::ListItemActivated(int kind, QTreeWidgetItem* item)
{
  if (auto* row = dynamic_cast<cListItemBase*>(item))
    lastNames[kind] = row->GetObjectName();
}

// Column 1 holds the marker and asks for an update, provided the object has one available; column
// 0 opens the object. 3D packages are opened through SetupPackageView, the other kinds through
// OpenInLibrary.
void cEditorWindowCore::ListItemDoubleClicked(QTreeWidgetItem* item, int column)
{
  if (column == 1) {
    if (auto* row = dynamic_cast<cListItemDeviceSets*>(item)) {
      if (row->GetDeviceSet()->IsUpdateAvailable())
        emit DeviceSetUpdateRequested(row->GetDeviceSet());
    } else if (auto* row = dynamic_cast<cListItemPackage*>(item)) {
      if (row->GetPackage()->IsUpdateAvailable())
        emit PackageUpdateRequested(row->GetPackage());
    } else if (auto* row = dynamic_cast<cListItemPackage3d*>(item)) {
      if (row->GetPackage3d()->IsUpdateAvailable())
        emit Package3dUpdateRequested(row->GetPackage3d());
    } else if (auto* row = dynamic_cast<cListItemSymbol*>(item)) {
      if (row->GetSymbol()->IsUpdateAvailable())
        emit SymbolUpdateRequested(row->GetSymbol());
    }
  } else if (column == 0) {
    if (auto* row = dynamic_cast<cListItemDeviceSets*>(item))
      row->OpenInLibrary();
    else if (auto* row = dynamic_cast<cListItemPackage*>(item))
      row->OpenInLibrary();
    else if (auto* row = dynamic_cast<cListItemPackage3d*>(item))
      row->SetupPackageView();
    else if (auto* row = dynamic_cast<cListItemSymbol*>(item))
      row->OpenInLibrary();
  }
}

// The list slots from here on add nothing but the kind of their list, which the signal does not
// carry. The double-click slots need no kind, because the class of the row decides what happens.
void cEditorWindowCore::slotDevicesListItemActivated(QTreeWidgetItem* item, int)
{
  ListItemActivated(DeviceSets, item);
}
void cEditorWindowCore::slotDevicesListItemSelectionChanged()
{
  ListSelectionChanged(DeviceSets);
}
void cEditorWindowCore::slotDeviceSetListItemDoubleClicked(QTreeWidgetItem* item, int column)
{
  ListItemDoubleClicked(item, column);
}
void cEditorWindowCore::slotPackagesListItemActivated(QTreeWidgetItem* item, int)
{
  ListItemActivated(Footprints, item);
}
void cEditorWindowCore::slotPackagesListItemSelectionChanged()
{
  ListSelectionChanged(Footprints);
}
void cEditorWindowCore::slotPackageListItemDoubleClicked(QTreeWidgetItem* item, int column)
{
  ListItemDoubleClicked(item, column);
}
void cEditorWindowCore::slotPackages3dListItemSelectionChanged()
{
  ListSelectionChanged(Packages3d);
}
void cEditorWindowCore::slotPackage3dListItemDoubleClicked(QTreeWidgetItem* item, int column)
{
  ListItemDoubleClicked(item, column);
}
void cEditorWindowCore::slotSymbolsListItemActivated(QTreeWidgetItem* item, int)
{
  ListItemActivated(Symbols, item);
}
void cEditorWindowCore::slotSymbolsListItemSelectionChanged()
{
  ListSelectionChanged(Symbols);
}
void cEditorWindowCore::slotSymbolListItemDoubleClicked(QTreeWidgetItem* item, int column)
{
  ListItemDoubleClicked(item, column);
}

// ---- Updates asked for by the rows ----

void cEditorWindowCore::slotDeviceSetUpdateRequested()
{
  // The row is known just from sender(), so this slot has to be reached through a signal
  // connection such as the one FillRows makes. Called directly, it finds no row and emits nothing.
  if (auto* row = qobject_cast<cListItemDeviceSets*>(sender()))
    emit DeviceSetUpdateRequested(row->GetDeviceSet());
}
void cEditorWindowCore::slotPackageUpdateRequested()
{
  if (auto* row = qobject_cast<cListItemPackage*>(sender()))
    emit PackageUpdateRequested(row->GetPackage());
}
void cEditorWindowCore::slotPackage3dUpdateRequested()
{
  if (auto* row = qobject_cast<cListItemPackage3d*>(sender()))
    emit Package3dUpdateRequested(row->GetPackage3d());
}
void cEditorWindowCore::slotSymbolUpdateRequested()
{
  if (auto* row = qobject_cast<cListItemSymbol*>(sender()))
    emit SymbolUpdateRequested(row->GetSymbol());
}
void cEditorWindowCore::slotDeviceSetUpdateRejected()
{
  if (auto* row = qobject_cast<cListItemDeviceSets*>(sender()))
    emit DeviceSetUpdateRejected(row->GetDeviceSet());
}
void cEditorWindowCore::slotPackageUpdateRejected()
{
  if (auto* row = qobject_cast<cListItemPackage*>(sender()))
    emit PackageUpdateRejected(row->GetPackage());
}
void cEditorWindowCore::slotSymbolUpdateRejected()
{
  if (auto* row = qobject_cast<cListItemSymbol*>(sender()))
    emit SymbolUpdateRejected(row->GetSymbol());
}

// ---- Buttons ----

void cEditorWindowCore::slotManageDevicesButtonClicked()
{
  // The command goes to the library editor window that is looked up at the click, which need not
  // be this core's parent. Without such a window the click has no effect.
  if (cEditorWindow* window = LibraryItems::FindLibraryEditorWindow())
    window->QueueCommandWithName(cmdEdit, QStringLiteral("*.dev+"));
}
void cEditorWindowCore::slotManagePackagesButtonClicked()
{
  if (cEditorWindow* window = LibraryItems::FindLibraryEditorWindow())
    window->QueueCommandWithName(cmdEdit, QStringLiteral("*.fpt+"));
}
void cEditorWindowCore::slotManageSymbolsButtonClicked()
{
  if (cEditorWindow* window = LibraryItems::FindLibraryEditorWindow())
    window->QueueCommandWithName(cmdEdit, QStringLiteral("*.sym+"));
}

void cEditorWindowCore::SlotImport3dPackageLocal()
{
  // The target window is looked up before the dialog opens, so the user is not asked to choose
  // packages that no window could receive.
  cEditorWindow* window = LibraryItems::FindLibraryEditorWindow();
  if (!window)
    return;
  cDeviceDialog dialog(TR("Import Package"), false, false, true, true, false);
  dialog.SetMultiSelection(true);
  if (!dialog.Exec())
    return;
  const QHash<QString, QString> chosen = dialog.GetSelectedNames();
  // One copy command per chosen entry, its argument joined as key@value. QHash has no defined
  // order, so the copies may be queued in a different order from the one shown in the dialog.
  for (auto it = chosen.begin(); it != chosen.end(); ++it)
    window->QueueCommandWithName(cmdCopy, it.key() + QLatin1Char('@') + it.value());
}
namespace EditorWindowCoreState {

// The folder the library's 3D packages share among those the user may write to; -1
// when they lie in different folders or none is known.
int SharedPackage3dFolder(const oLibrary* library)
{
  // Packages without a folder, or in one where the user is neither owner nor member, are passed
  // over. Writable folders 7 and 7 give 7, and 7 and 9 give -1. Folder 7 beside a foreign folder 9
  // still gives 7.
  int shared = -1;
  bool first = true;
  for (const oPackage3d* package3d : library->GetPackages3d()) {
    const oPackage3d::tManagedFolder& folder = package3d->GetManagedFolder();
    if (!folder.present || !(folder.userIsOwner || folder.userIsMember))
      continue;
    if (first)
      shared = folder.id;
    else if (shared != folder.id)
      return -1;
    first = false;
  }
  return shared;
}

} // namespace EditorWindowCoreState

// Three paths lead to LAUNCH. A managed library already determines the folder and queues the
// command at once. Otherwise a web search goes straight to the folder choice without a default,
// and any other command first needs a login and fresh folder information. Without an open library
// nothing happens.
void cEditorWindowCore::SlotImport3dPackage(const QString& command)
{
  auto* window = qobject_cast<cLibraryEditorWindow*>(LibraryItems::FindLibraryEditorWindow());
  const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  const oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!library)
    return;
  const cFileLocation location = drawing->GetLibraryLocation();
  if (location.IsManaged()) {
    // A library the user may not change gets no folder: LAUNCH then asks for one.
    const QString folder =
        window->IsReadOnly() ? QString() : QString::number(GetLibraryHubId(location));
    ActivateWindow(window, false);
    // The events are pushed in reverse, each ahead of the one before: LAUNCH, pushed last, is read
    // first, then the command, the folder, one more word and the end. The position of a word gives
    // it its meaning, so none may be dropped.
    window->QueueEventFirst(new cEvent(evEndOfCommand));
    window->QueueEventFirst(new cEvent(evWord, QString()));
    window->QueueEventFirst(new cEvent(evWord, folder));
    window->QueueEventFirst(new cEvent(evWord, command));
    window->QueueEventFirst(new cEvent(cmdLaunch));
    return;
  }
  if (command == QLatin1String("package3d-web-search")) {
    ShowManagedFolderSelectionFrom3dPackage(command, QString());
    return;
  }
  if (!cLoginMessageDialog(window).Execute())
    return;
  // Worked out now and captured as a plain number, so the reply handler holds no pointer to the
  // library, which may be closed while the request runs. With no shared folder, -1 is passed on as
  // the text "-1".
  const int folder = EditorWindowCoreState::SharedPackage3dFolder(library);
  // The folder choice offers the user's folders as the service knows them now.
  auto* request = new cUpdateManagedFolderInformation;
  // Both outcomes release the request with deleteLater, because it is still emitting its signal
  // while the handler runs. The connections are made before Start, so that an early result is not
  // missed.
  connect(request, &cTransaction::Fail, this, [request](const QString& error) {
    request->deleteLater();
    ShowError(TR("Managed Folder information request failed: %1").arg(error));
  });
  connect(request, &cTransaction::Success, this, [this, request, command, folder] {
    request->deleteLater();
    ShowManagedFolderSelectionFrom3dPackage(command, QString::number(folder));
  });
  request->Start();
}

void cEditorWindowCore::ShowManagedFolderSelectionFrom3dPackage(const QString& command,
                                                                const QString& DefaultManagedFolder)
{
  // The window is looked up afresh, since this may run long after the click, when the service has
  // replied and the window may have been closed.
  auto* window = qobject_cast<cLibraryEditorWindow*>(LibraryItems::FindLibraryEditorWindow());
  if (!window)
    return;
  ActivateWindow(window, false);
  // Pushed in reverse like the events in SlotImport3dPackage, but the folder stands one place
  // later: after LAUNCH and the command comes another word and then the default folder. The
  // sequence closes with evEndOfLine instead of evEndOfCommand.
  window->QueueEventFirst(new cEvent(evEndOfLine));
  window->QueueEventFirst(new cEvent(evWord, DefaultManagedFolder));
  window->QueueEventFirst(new cEvent(evWord, QString()));
  window->QueueEventFirst(new cEvent(evWord, command));
  window->QueueEventFirst(new cEvent(cmdLaunch));
}
