/*
 * Runs the dialog that picks devices, footprints, symbols or 3D packages from the libraries in
 * use, and keeps the records of managed libraries downloaded from the library service. The dialog
 * fills its tree from a library table, through RebuildTree or SearchFor, shows the current row's
 * previews and description, and keeps the accepted rows for the GetSelected functions. The managed
 * part stores a download as a file plus numbered settings entries, loads those into the table and
 * merges the service's paged list into it. Rows point into the table, so a tree is emptied before
 * its table goes.
 */
#include "library/u_lbr.h"

#include "cstools.h"
#include "directories.h"
#include "filelocation.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "operations/async/assetsids.h"
#include "urns.h"
#include "webapi/assetrecords.h"
#include "webapi/contentserver.h"
#include "webapi/libraryservice.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include "controls/iconset.h"
#include "dialogs/widgets/splitter.h"
#include "editor/editorwindow.h"
#include "editor/objectviewer.h"
#include "editor/windowfiles.h"
#include "library/devicetreeview.h"
#include "library/librarydialogs.h"
#include "library/patterncombobox.h"
#include "u_ctrl/textbrowser.h"
#include "UI/ControlPanel/u_panel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QNetworkReply>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <memory>

namespace DeviceDialogDetail {

// The QPointer turns null by itself when the dialog is destroyed, for instance along with its
// parent window. Fetch then builds a new dialog instead of using a dangling pointer.
// SchematicInstance works the same way.
QPointer<cDeviceDialog>& BoardInstance()
{
  static QPointer<cDeviceDialog> instance;
  return instance;
}

QPointer<cDeviceDialog>& SchematicInstance()
{
  static QPointer<cDeviceDialog> instance;
  return instance;
}

// DisplayItemInfo calls made while one runs (a tree changed by the display itself) do
// nothing but the first-description step.
int& DisplayNesting()
{
  static int nesting = 0;
  return nesting;
}

QString Header(const QString& text)
{
  return QStringLiteral("<table width=100%><tr><td><b>") + text + QStringLiteral("</b></td></tr></table><hr>");
}

void AddSeparator(QString& body)
{
  if (!body.isEmpty())
    body += QStringLiteral("<br><br>");
}

QString VersionText(const QString& urn, bool modified)
{
  return FormatAssetVersionText(urn, modified, true);
}

QString DirectoryOf(const cLbrTocLibrary* library)
{
  return library ? QFileInfo(library->GetLocalPath()).absolutePath() : QString();
}

QCheckBox* AddBox(QHBoxLayout* row, const QString& text, bool checked)
{
  auto* box = new QCheckBox(text);
  box->setChecked(checked);
  row->addWidget(box);
  return box;
}

QToolButton* ClearButton(QWidget* parent)
{
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("clearButton"));
  button->setAutoRaise(true);
  button->setIcon(GetSvgIcon(QStringLiteral("ClearFind")));
  button->setToolTip(TR("Clear search text"));
  return button;
}

// Finds the table's library behind a row of any of the list classes; GetSelectedLibrary and
// GetSelectedNames rest on it. A package row may carry only a 3D package, and its library then
// comes from there. A null row or a row of another class gives null.
cLbrTocLibrary* LibraryOfRow(const QTreeWidgetItem* row)
{
  if (const auto* library = dynamic_cast<const cDeviceListItemLibrary*>(row))
    return library->library;
  if (const auto* package = dynamic_cast<const cDeviceListItemPackage*>(row))
    return package->package ? package->package->library : package->package3d->library;
  if (const auto* package3d = dynamic_cast<const cDeviceListItem3dPackage*>(row))
    return package3d->package3d->library;
  if (const auto* symbol = dynamic_cast<const cDeviceListItemSymbol*>(row))
    return symbol->symbol->library;
  if (const auto* device = dynamic_cast<const cDeviceListItem*>(row)) {
    if (cLbrTocLibrary* library = GetDeviceLibrary(row))
      return library;
    return device->package3d ? device->package3d->library : nullptr;
  }
  return nullptr;
}

} // namespace DeviceDialogDetail

using namespace DeviceDialogDetail;

// Empties the shared dialogs' trees, whose rows point into table records. Nothing is refilled
// here: an empty tree makes the next Exec call RebuildTree. A dialog that is managing libraries is
// passed over, since ManageLibraries rebuilds it at its end.
void ClearOpenAddDialogs()
{
  for (cDeviceDialog* dialog : {BoardInstance().data(), SchematicInstance().data()})
    if (dialog && !dialog->IsManagingLibraries())
      dialog->ClearTree();
}

// ---------------------------------------------------------------------------------

cDeviceDialog::cDeviceDialog(const QString& title, bool schematic, bool packages, bool packages3d, bool sharedToc,
                             bool wholeDeviceSets, const QString& headline)
    : cDialog(nullptr, title), schematic(schematic), packages(packages), packages3d(packages3d),
      sharedToc(sharedToc), wholeDeviceSets(wholeDeviceSets)
{
  // With sharedToc the dialog works on the program-wide table, which it must not delete. Otherwise
  // it makes a table of its own, and the destructor deletes that one.
  toc = sharedToc ? &cLbrToc::Instance() : new cLbrToc;
  BuildWidgets(headline);
  // Updates that arrive while ManageLibraries runs are ignored, as it rebuilds once when it is
  // done. Naming this as the context ends the connection with the dialog, which the shared table
  // can outlive.
  connect(toc, &cLbrToc::LibrariesStatusUpdated, this, [this] {
    if (!managingLibraries)
      RebuildTree();
  });
}

// Builds the tree, check boxes and search fields on the left and the previews and texts on the
// right, then makes the connections. Some widgets exist only in the schematic dialog, such as
// attributeField, popularBox and symbolPreview, so code that runs for both kinds tests them first.
void cDeviceDialog::BuildWidgets(const QString& headline)
{
  // The splitters and the tree header get names below this prefix, such as
  // Dialog.Add.Sch.Splitter1, which keeps the layouts of the schematic and the board dialog apart.
  const QString prefix = QStringLiteral("Dialog.Add.%1").arg(schematic ? QStringLiteral("Sch") : QStringLiteral("Brd"));
  QVBoxLayout* layout = GetContentLayout();
  if (!headline.isEmpty())
    layout->addWidget(new QLabel(headline, this));
  auto* splitter1 = new cSplitter(Qt::Horizontal, this, prefix + QStringLiteral(".Splitter1"));
  layout->addWidget(splitter1, 1);

  auto* left = new QWidget(splitter1);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  tree = new cDeviceTreeView(left, prefix + QStringLiteral(".Header1"), schematic);
  tree->setObjectName(QStringLiteral("DeviceTree"));
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  leftLayout->addWidget(tree, 1);
  // Searches of a hidden dialog fill this second tree. It has no parent widget, so the destructor
  // has to delete it. With sorting off its rows keep the order in which they were added.
  offscreenTree = new cDeviceTreeView(nullptr, QString(), schematic);
  offscreenTree->setSortingEnabled(false);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(2, 1);
  auto* boxes = new QHBoxLayout;
  if (schematic || packages) {
    padsBox = AddBox(boxes, TR("&Pads"), true);
    boxes->addSpacing(20);
    smdsBox = AddBox(boxes, TR("S&mds"), true);
    boxes->addSpacing(20);
  }
  descriptionBox = AddBox(boxes, TR("&Description"), true);
  boxes->addStretch();
  if (schematic) {
    popularBox = AddBox(boxes, TR("Hide Unpopular Parts"), false);
    popularBox->setToolTip(TR("Hides parts below a popularity threshold only if popularity data is available."));
    boxes->addSpacing(20);
  }
  previewBox = AddBox(boxes, TR("Pre&view"), true);
  grid->addLayout(boxes, 0, 2);

  auto* searchLabel = new QLabel(TR("&Search"), left);
  patternField = new cPatternComboBox(left);
  patternField->setObjectName(QStringLiteral("pattern"));
  // After a search the arrow keys step through the rows found, to a package variant,
  // while the typing stays in the field.
  patternField->SetResultView(tree);
  searchLabel->setBuddy(patternField);
  QToolButton* clearPattern = ClearButton(left);
  grid->addWidget(searchLabel, 1, 0);
  grid->addWidget(clearPattern, 1, 1);
  grid->addWidget(patternField, 1, 2);
  QToolButton* clearAttributes = nullptr;
  if (schematic) {
    auto* attributeLabel = new QLabel(TR("&Attributes"), left);
    attributeField = new cPatternComboBox(left);
    attributeField->setObjectName(QStringLiteral("attributes"));
    attributeLabel->setBuddy(attributeField);
    clearAttributes = ClearButton(left);
    grid->addWidget(attributeLabel, 2, 0);
    grid->addWidget(clearAttributes, 2, 1);
    grid->addWidget(attributeField, 2, 2);
  }
  leftLayout->addLayout(grid);
  // Searching and the library manager are offered only on the shared table. A dialog with its own
  // table lists just what AddLibraryFile put there.
  patternField->setEnabled(sharedToc);
  if (attributeField)
    attributeField->setEnabled(sharedToc);
  patternField->setFocus();

  rightPane = new cSplitter(Qt::Vertical, splitter1, prefix + QStringLiteral(".Splitter2"));
  QSplitter* previewHolder = rightPane;
  if (schematic) {
    auto* splitter3 = new cSplitter(Qt::Horizontal, rightPane, prefix + QStringLiteral(".Splitter3"));
    symbolPreview = new cObjectViewer(splitter3, false, 0, 0);
    symbolPreview->setObjectName(QStringLiteral("symbolPreview"));
    splitter3->addWidget(symbolPreview);
    previewHolder = splitter3;
  }
  // Beside a symbol preview the package preview and the thumbnail stand one above the other;
  // without one they lie side by side.
  auto* previews = new cSplitter(previewHolder);
  previews->setOrientation(schematic ? Qt::Vertical : Qt::Horizontal);
  packagePreview = new cObjectViewer(previews, false, 0, 0);
  packagePreview->setObjectName(QStringLiteral("packagePreview"));
  previews->addWidget(packagePreview);
  thumbnail = new cAssetThumbnailViewer(previews);
  previews->addWidget(thumbnail);
  previews->setSizes({1, 1});
  previewHolder->addWidget(previews);
  description = new cTextBrowser;
  description->setObjectName(QStringLiteral("description"));
  description->setOpenExternalLinks(true);
  description->setHtml(SearchHelpText(schematic));
  if (schematic) {
    auto* splitter4 = new cSplitter(Qt::Vertical, rightPane, prefix + QStringLiteral(".Splitter4"));
    splitter4->addWidget(description);
    attributeTable = new QTreeWidget(splitter4);
    attributeTable->setObjectName(QStringLiteral("attributeTable"));
    attributeTable->setColumnCount(2);
    attributeTable->setHeaderLabels({TR("Attribute"), TR("Value")});
    attributeTable->setRootIsDecorated(false);
    attributeTable->setAlternatingRowColors(true);
    attributeTable->setSortingEnabled(true);
    attributeTable->sortByColumn(0, Qt::AscendingOrder);
    splitter4->addWidget(attributeTable);
    splitter4->setSizes({200, 100});
    rightPane->addWidget(splitter4);
  } else {
    rightPane->addWidget(description);
  }
  // Sizes for a first start; the saved ones replace them when the splitters are shown.
  splitter1->setSizes({540, 460});
  rightPane->setSizes({360, 300});
  splitter1->setStretchFactor(0, 0);
  splitter1->setStretchFactor(1, 1);
  SetDialogName(schematic ? QStringLiteral("Add.Sch") : QStringLiteral("Add.Brd"), QSize(1028, 720));

  manageButton = AddButton(TR("Open Library Manager"), QDialogButtonBox::ActionRole);
  manageButton->setEnabled(sharedToc);
  connect(manageButton, &QPushButton::clicked, this, &cDeviceDialog::ManageLibraries);

  connect(clearPattern, &QToolButton::clicked, this, &cDeviceDialog::ClearSearch);
  if (clearAttributes)
    connect(clearAttributes, &QToolButton::clicked, this, &cDeviceDialog::ClearSearchAttr);
  for (cPatternComboBox* field : {patternField, attributeField})
    if (field) {
      // Typing only marks a search as due. It runs on StartSearch, or when OK is pressed and
      // accept finds the mark.
      connect(field, &QComboBox::editTextChanged, this, &cDeviceDialog::SetSearchPending);
      connect(field, &cPatternComboBox::StartSearch, this, &cDeviceDialog::Search);
    }
  for (QCheckBox* box : {padsBox, smdsBox})
    if (box)
      connect(box, &QCheckBox::stateChanged, this, &cDeviceDialog::SetSearchPending);
  connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { DisplayItemInfo(current); });
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &cDeviceDialog::TakeItem);
  // The clicked signal comes from the user's action and not from setChecked, so code that sets
  // this box or the popularity box does not set off the handler.
  connect(previewBox, &QCheckBox::clicked, this, &cDeviceDialog::TogglePreview);
  if (popularBox)
    connect(popularBox, &QCheckBox::clicked, this, &cDeviceDialog::ShowOnlyPopularParts);
  connect(description, &QTextBrowser::anchorClicked, this, &cDeviceDialog::OpenLink);
  connect(tree, &QWidget::customContextMenuRequested, this, &cDeviceDialog::OnCustomContextMenu);
  if (schematic)
    connect(tree, &QTreeWidget::itemExpanded, this, &cDeviceDialog::ShowPopularityOnExpandItem);
  firstDescription = true;
}

cDeviceDialog::~cDeviceDialog()
{
  // The instance pointers are dropped first, so nothing called during the clean-up below can reach
  // a half-destroyed dialog through them.
  if (BoardInstance() == this)
    BoardInstance() = nullptr;
  if (SchematicInstance() == this)
    SchematicInstance() = nullptr;
  // The rows point into the table: they go first.
  tree->clear();
  delete offscreenTree;
  // AddLibraryFile may have switched the global technology listing off for a dialog with its own
  // table, so it is switched on again for the dialogs that follow.
  if (!sharedToc) {
    delete toc;
    ListTechnologies() = true;
  }
}

// Reads and clears the flag in one step, so an exact search in SearchFor leads to one rebuild in
// Fetch and not to one at every later call.
bool cDeviceDialog::TakeRebuildOnNextFetch()
{
  const bool rebuild = rebuildOnNextFetch;
  rebuildOnNextFetch = false;
  return rebuild;
}

// Compares the scan count noted at the last fill with the present one. A difference means that the
// libraries were scanned since, and the rows may then point to records that no longer exist.
bool cDeviceDialog::TreeIsStale() const
{
  return treeScans != GetTocScanCount();
}

void cDeviceDialog::MarkTreeFresh()
{
  treeScans = GetTocScanCount();
}

// Has to run before the rows of owner are deleted, because it asks each chosen row for its tree.
// Going backwards keeps the indexes still to be visited valid after removeAt.
void cDeviceDialog::ClearSelectionOf(const QTreeWidget* owner)
{
  for (int i = selection.size() - 1; i >= 0; --i)
    if (selection.at(i)->treeWidget() == owner)
      selection.removeAt(i);
}

// The selection is cleaned before the rows it points to are deleted, and the previews let go of
// their library objects. An empty tree counts as fresh, as it has no row that could point to an
// old record.
void cDeviceDialog::ClearTree()
{
  ClearSelectionOf(tree);
  tree->clear();
  if (symbolPreview)
    symbolPreview->SetObject(nullptr);
  packagePreview->SetObject(nullptr);
  description->setHtml(QString());
  MarkTreeFresh();
}

void cDeviceDialog::RebuildTree()
{
  ClearTree();
  FillLibraryTree(*toc, tree, schematic, packages, packages3d, wholeDeviceSets);
  // Marked once more after the filling, so that a scan made on the way does not leave the new rows
  // looking stale.
  MarkTreeFresh();
  // New rows start out visible, so a ticked box needs its filter applied again.
  if (popularBox && popularBox->isChecked())
    ShowOnlyPopularParts(true);
  if (tree->topLevelItemCount() == 0 && sharedToc)
    description->setHtml(EmptyTreeText());
}

// Explains an empty list: either no library is in use, or those in use hold nothing of the kind
// this dialog lists. Names and folders are escaped because the text is shown as HTML.
QString cDeviceDialog::EmptyTreeText() const
{
  QString kind;
  if (schematic && wholeDeviceSets)
    kind = TR("device sets");
  else if (schematic)
    kind = TR("devices");
  else if (packages3d)
    kind = TR("3D packages");
  else if (packages)
    kind = TR("footprints");
  else
    kind = TR("symbols");
  QStringList inUse;
  for (const cLbrTocLibrary* library : toc->GetLibraries())
    if (library->inUse)
      inUse << library->GetName().toHtmlEscaped();
  QStringList folders;
  for (const QString& folder : LibrarySearchFolders())
    folders << QDir::toNativeSeparators(folder).toHtmlEscaped();
  // The two-argument arg() fills both places in one pass, so a library name that happens to
  // contain %1 is not taken for a placeholder.
  const QString why = inUse.isEmpty()
                          ? TR("<b>No library is in use.</b><p>This list shows the %1 of the libraries in use, and no "
                               "library is in use now.")
                                .arg(kind)
                          : TR("<b>The libraries in use hold no %1.</b><p>In use: %2.").arg(kind, inUse.join(QStringLiteral(", ")));
  return why +
         TR("<p>To put a library in use, click <i>Open Library Manager</i> below and use it from the "
            "<i>Available</i> tab (<i>Browse...</i> there takes a library file from any folder), or type "
            "<tt>USE</tt> and the library's name or file in the editor's command line (<tt>USE *</tt> uses every "
            "library of the library folders).<p>A library saved into one of these folders is in use at once: %1.")
             .arg(folders.isEmpty() ? TR("none") : folders.join(QStringLiteral("; ")));
}

void cDeviceDialog::SetMultiSelection(bool on)
{
  tree->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Puts one library file into the dialog's own table; on the shared table it does nothing. The
// technology listing is a global switch and stays off until this dialog's destructor sets it
// again.
void cDeviceDialog::AddLibraryFile(const QString& path)
{
  if (sharedToc)
    return;
  ListTechnologies() = false;
  toc->UpdateLibraries(true, cLibraryUniqueIdentifier(path), false);
}

// Decides which rows OK and a double click may take. Library rows are ruled out first, so that the
// tests for a row without children below cannot mistake an empty library for a choice.
bool cDeviceDialog::IsValidChoice(const QTreeWidgetItem* row) const
{
  if (!row || dynamic_cast<const cDeviceListItemLibrary*>(row))
    return false;
  if (packages3d) {
    if (dynamic_cast<const cDeviceListItem3dPackage*>(row))
      return true;
    // Of the footprint rows, only those that carry no 3D package are accepted here.
    const auto* package = dynamic_cast<const cDeviceListItemPackage*>(row);
    return package && !package->package3d;
  }
  if (schematic) {
    // When single devices are wanted, a row that still has children is refused, and the user has
    // to go down to one of its variants.
    if (!wholeDeviceSets)
      return row->childCount() == 0;
    const auto* device = dynamic_cast<const cDeviceListItem*>(row);
    if (!device)
      return false;
    // When whole sets are wanted, the row of the set is the choice. Variant rows count only where
    // variantsSelectable is on.
    return device->deviceSet || variantsSelectable;
  }
  return row->childCount() == 0;
}

QString cDeviceDialog::GetRequiredKindName() const
{
  if (schematic && wholeDeviceSets)
    return TR("Devices");
  if (packages)
    return TR("Footprints");
  if (packages3d)
    return TR("3D packages");
  return TR("Symbols");
}

// Brings the tree and the previews up to date and then shows the dialog. Missing or rescanned
// libraries empty the tree first; only a tree that still has rows is checked against an open
// library window; an empty one is filled last. It returns false without showing anything when
// ConfirmCloseFile does not agree.
bool cDeviceDialog::Exec(const QPoint& position)
{
  if (sharedToc && toc->RemoveMissingLibraries() > 0)
    ClearTree();
  if (TreeIsStale())
    ClearTree();
  if (tree->topLevelItemCount() > 0) {
    const auto* window = qobject_cast<const cEditorWindow*>(FindWindowForFile(QStringLiteral(".lbr"), false));
    const oDrawing* drawing = window ? window->GetDrawing() : nullptr;
    const QString path = drawing ? drawing->GetFilePath() : QString();
    if (!path.isEmpty() && toc->IsLibraryInUse(toc->FindLocationByLocalPath(path))) {
      // Closing the window may save the library, which shows in a new modification time. The rows
      // then describe an old state and are rebuilt. With an unchanged time the tree keeps its
      // rows, its expansion and its current row.
      const QDateTime before = QFileInfo(path).lastModified();
      if (!ConfirmCloseFile(path))
        return false;
      if (QFileInfo(path).lastModified() != before)
        RebuildTree();
    }
  }
  if (tree->topLevelItemCount() == 0)
    RebuildTree();
  // The previews may show objects of a library that the one loaded library slot has
  // given up since: they are taken from the current row afresh.
  if (symbolPreview)
    symbolPreview->SetObject(nullptr);
  packagePreview->SetObject(nullptr);
  if (tree->currentItem())
    DisplayItemInfo(tree->currentItem());
  // Words typed but not searched for last time must not turn the first OK of this run into a
  // search.
  searchPending = false;
  tree->setFocus();
  // It opens where it was left, as long as that place is still on a screen: a click
  // meant for its search field must not land on another of its rows.
  QPoint place = position;
  if (place == QPoint(-1, -1) && wasShown) {
    const QRect left(leftAt, frameGeometry().size());
    for (const QScreen* screen : QGuiApplication::screens())
      if (screen->availableGeometry().intersects(left)) {
        place = leftAt;
        break;
      }
  }
  return Execute(place);
}

// Notes the position at every hide, however the dialog was closed, for the next Exec to start
// from.
void cDeviceDialog::hideEvent(QHideEvent* event)
{
  leftAt = pos();
  wasShown = true;
  cDialog::hideEvent(event);
}

// If the search words were changed but not yet looked for, OK runs that search and the dialog
// stays open with the result. Otherwise the valid rows among the selected ones are taken and the
// rest are passed over. With no valid row an error names the kind required, and the dialog stays
// open.
void cDeviceDialog::accept()
{
  if (searchPending) {
    patternField->AddToHistory();
    if (attributeField)
      attributeField->AddToHistory();
    Search();
    return;
  }
  QList<QTreeWidgetItem*> chosen;
  for (QTreeWidgetItem* row : tree->selectedItems())
    if (IsValidChoice(row))
      chosen << row;
  if (chosen.isEmpty()) {
    ShowError(TR("No valid assets have been selected. %1 required.").arg(GetRequiredKindName()));
    return;
  }
  // The member is set before the signal goes out, so receivers can already use the GetSelected
  // functions. A receiver keeps the dialog open by setting accepted to false.
  selection = chosen;
  bool accepted = true;
  emit AcceptSelection(accepted);
  if (accepted)
    cDialog::accept();
}

void cDeviceDialog::TakeItem(QTreeWidgetItem* Item)
{
  if (!Item)
    return;
  // Wait for the double click's own expansion to settle; the row may be gone then.
  QPointer<cDeviceDialog> self(this);
  QEventLoop wait;
  QTimer::singleShot(200, &wait, &QEventLoop::quit);
  wait.exec();
  // The wait runs other events, in which the dialog may be deleted or the tree refilled. So self
  // is tested before any member is used, and Item is looked up by its address among the selected
  // rows before the cast reads it.
  if (!self || !tree->selectedItems().contains(Item) || dynamic_cast<cDeviceListItemLibrary*>(Item))
    return;
  if (IsValidChoice(Item))
    accept();
}

void cDeviceDialog::OnCustomContextMenu(const QPoint& Point)
{
  // Only a managed library has a URN to copy, so other rows get no menu.
  const auto* row = dynamic_cast<const cDeviceListItemLibrary*>(tree->itemAt(Point));
  if (!row || !row->library->location.IsManaged())
    return;
  // CopyUrn reads the current row, so the row under the mouse is made current before the menu
  // opens.
  tree->setCurrentItem(tree->itemAt(Point));
  QMenu menu(this);
  menu.addAction(TR("Copy URN"), this, &cDeviceDialog::CopyUrn);
  menu.exec(tree->viewport()->mapToGlobal(Point));
}

void cDeviceDialog::CopyUrn()
{
  const auto* row = dynamic_cast<const cDeviceListItemLibrary*>(tree->currentItem());
  if (row)
    QApplication::clipboard()->setText(row->library->location.GetUrn());
}

void cDeviceDialog::OpenLink(const QUrl& Link)
{
  QDesktopServices::openUrl(Link);
  description->setSource(QUrl());
}

void cDeviceDialog::ManageLibraries()
{
  // While the flag is up, status updates do not rebuild the tree and ClearOpenAddDialogs leaves
  // this dialog alone. The one rebuild at the end, after the flag is down, shows everything the
  // manager changed.
  managingLibraries = true;
  cManageLibrariesDialog manager(this);
  manager.Exec();
  managingLibraries = false;
  raise();
  RebuildTree();
}

void cDeviceDialog::SetSearchPending()
{
  searchPending = true;
}

// Emptying one field still respects the other: with attribute words left the list is searched by
// them, and with none the full list comes back. ClearSearchAttr does the same the other way round.
void cDeviceDialog::ClearSearch()
{
  patternField->setEditText(QString());
  if (!attributeField || attributeField->currentText().isEmpty())
    RebuildTree();
  else
    SearchFor(QString(), true, QString());
  // Changing the field's text has marked a search as pending through editTextChanged. The list is
  // already up to date, so the mark is taken back; otherwise the next OK would search instead of
  // accepting.
  searchPending = false;
}

void cDeviceDialog::ClearSearchAttr()
{
  if (attributeField)
    attributeField->setEditText(QString());
  if (patternField->currentText().isEmpty())
    RebuildTree();
  else
    SearchFor(QString(), true, QString());
  searchPending = false;
}

void cDeviceDialog::TogglePreview()
{
  if (!previewBox->isChecked()) {
    rightPane->hide();
    return;
  }
  // With the box off DisplayItemInfo loads nothing, so the pane still shows an older row. The
  // current one is loaded before the pane appears again.
  DisplayItemInfo(tree->currentItem());
  rightPane->show();
}

// Runs when the user asks for a search from one of the fields. It either accepts the row already
// found, puts the full list back, or searches with the words of the fields.
void cDeviceDialog::Search()
{
  // The zero character keeps the two fields apart, so that ab with c gives other words than a with
  // bc.
  const QString words =
      patternField->currentText() + QChar(0) + (attributeField ? attributeField->currentText() : QString());
  // Enter again on the words the rows were found by, after stepping to a variant with the
  // arrow keys, takes that row.
  if (!searchPending && !searchedWords.isEmpty() && words == searchedWords && tree->currentItem() &&
      IsValidChoice(tree->currentItem()) && tree->currentItem()->isSelected()) {
    accept();
    return;
  }
  searchPending = false;
  // Two empty fields mean no search. Clearing searchedWords then keeps a further Enter from
  // accepting a row as if it had been found.
  if (patternField->currentText().isEmpty() && (!attributeField || attributeField->currentText().isEmpty())) {
    RebuildTree();
    searchedWords.clear();
  } else {
    SearchFor(QString(), true, QString());
    searchedWords = words;
  }
  if (popularBox)
    ShowOnlyPopularParts(popularBox->isChecked());
}

// Goes down from first through the first child each time and makes the row without children the
// whole selection. For a library with a set A whose variants are A1 and A2, that is A1. A start
// row without children is taken itself; it must not be null.
void cDeviceDialog::SelectLeafOf(QTreeWidgetItem* first, bool expand)
{
  QTreeWidgetItem* row = first;
  while (row->childCount() > 0) {
    if (expand)
      row->setExpanded(true);
    row = row->child(0);
  }
  selection = {row};
}

// Searches by a text of the form name@library, or by the dialog's fields when the name is empty.
// For R1@parts the @ is at 2, the name is R1 and the search is held to parts. The result is the
// number of matches, or the answer of RestrictToLibrary if that is not 1. A single match, or the
// first hit of an exact search, ends up in selection for the GetSelected functions.
int cDeviceDialog::SearchFor(const QString& pattern, bool interactive, const QString& filter3d)
{
  const int at = pattern.indexOf(QLatin1Char('@'));
  QString name = at < 0 ? pattern : pattern.left(at);
  const QString libraryName = at < 0 ? QString() : pattern.mid(at + 1);
  const QSize size = this->size();
  const QWidget* focused = QApplication::focusWidget();
  const bool typingInField =
      interactive && focused && (focused == patternField || focused == patternField->lineEdit());
  // What an earlier search chose is no answer to this one.
  selection.clear();
  bool exact = false;
  // A leading character with code 1 asks for an exact match. It is cut off before the search, and
  // the flag lets the next Fetch of the schematic dialog put the full list back.
  if (name.startsWith(QChar(1))) {
    name.remove(0, 1);
    exact = true;
    rebuildOnNextFetch = true;
  }
  cBusyCursor busy;
  if (at >= 0) {
    // Any answer but 1 ends the search before a tree is touched, though the earlier selection is
    // gone by then.
    const int restricted = toc->RestrictToLibrary(libraryName, true);
    if (restricted != 1)
      return restricted;
  }
  // A name given by the caller takes the place of the typed words and also leaves the attribute
  // field out of the search.
  const QString words = name.isEmpty() ? patternField->currentText() : name;
  const QString attributes = name.isEmpty() && attributeField ? attributeField->currentText() : QString();
  // A hidden dialog searches into the offscreen tree. With one match the answer is taken from
  // there and the main tree is not filled. Otherwise the rows are moved to the main tree, so that
  // the user can choose when the dialog is shown.
  const bool onScreen = isVisible();
  cDeviceTreeView* target = onScreen ? tree : offscreenTree;
  const auto clearMain = [this, interactive, &name] {
    ClearTree();
    if (!interactive)
      descriptionBox->setChecked(false);
    if (!name.isEmpty()) {
      // Without the blocker, writing the name into the field would mark a search as pending for
      // the very words being searched now.
      const QSignalBlocker quiet(patternField);
      patternField->setEditText(name);
    }
  };
  if (onScreen) {
    clearMain();
  } else {
    ClearSelectionOf(offscreenTree);
    offscreenTree->clear();
  }
  matchCount = toc->FindMatches(words, attributes, padsBox ? padsBox->isChecked() : true,
                                smdsBox ? smdsBox->isChecked() : true, interactive && descriptionBox->isChecked(),
                                target, schematic, packages, exact, wholeDeviceSets, filter3d, packages3d,
                                interactive && name.isEmpty());
  if (!onScreen) {
    // selection now points to a row of the offscreen tree, so that tree has to keep its rows until
    // the next hidden search. That search cleans the selection before it clears the tree.
    if (matchCount == 1 && offscreenTree->topLevelItem(0)) {
      SelectLeafOf(offscreenTree->topLevelItem(0), false);
      // The search may have rescanned what the main tree shows.
      if (TreeIsStale())
        ClearTree();
      return 1;
    }
    clearMain();
    // Sorting is off while rows move, so that adding one does not reorder the tree. Each row is
    // taken out with its children and belongs to the main tree after addTopLevelItem. Only then
    // can it be expanded, because a row outside a tree ignores setExpanded.
    tree->setSortingEnabled(false);
    while (offscreenTree->topLevelItemCount() > 0) {
      QTreeWidgetItem* row = offscreenTree->takeTopLevelItem(0);
      tree->addTopLevelItem(row);
      row->setExpanded(true);
    }
    tree->setSortingEnabled(true);
    FitIconColumn(tree);
  }
  MarkTreeFresh();
  // A device set found shows its package variants at once, to be picked with the arrow
  // keys or the mouse, as long as the rows stay few enough to look through.
  if (schematic && !wholeDeviceSets) {
    constexpr int MostRowsShown = 60;
    // Each set counts as one row plus its variants, so a library with 3 sets of 4 variants makes 3
    // x (1 + 4) = 15. With a total of 60 the rows are still opened, with 61 they stay as they are.
    int rows = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* library = tree->topLevelItem(i);
      for (int j = 0; j < library->childCount(); ++j)
        rows += 1 + library->child(j)->childCount();
    }
    if (rows <= MostRowsShown)
      for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* library = tree->topLevelItem(i);
        library->setExpanded(true);
        // A set with one variant stays closed, as there is nothing to choose between below it.
        for (int j = 0; j < library->childCount(); ++j)
          if (library->child(j)->childCount() > 1)
            library->child(j)->setExpanded(true);
      }
  }
  if (QTreeWidgetItem* first = tree->topLevelItem(0)) {
    QTreeWidgetItem* shown = first;
    // With several matches only an exact search chooses for the user, by opening the way down to
    // the first leaf. In other cases the first top-level row becomes current and selection stays
    // empty.
    if (matchCount == 1 || exact) {
      SelectLeafOf(first, true);
      shown = selection.first();
    }
    tree->scrollToItem(shown);
    tree->setCurrentItem(shown);
    // A user who searched from the field goes on typing there: Enter then searches
    // again instead of taking the row this search chose.
    if (!typingInField)
      tree->setFocus();
  } else {
    description->setHtml(TR("<b>Sorry, no match!</b><p>") + SearchHelpText(schematic));
  }
  // Whatever the new rows and texts did to the layout, the dialog gets back the size it had at the
  // start.
  resize(size);
  return matchCount;
}

// ---------------------------------------------------------------------------------
// Preview, description and popularity

void cDeviceDialog::DisplayItemInfo(QTreeWidgetItem* Item)
{
  if (DisplayNesting() == 0) {
    ++DisplayNesting();
    // Where whole sets are to be chosen, a variant row is marked in gray when selected. For any
    // other row the style sheet is emptied again.
    const bool gray = wholeDeviceSets && IsVariantRow(Item);
    tree->setStyleSheet(gray ? QStringLiteral("QTreeWidget::item:selected { background: gray; } "
                                              "QTreeWidget::branch:selected { background: gray; }")
                             : QString());
    // With the preview off nothing is loaded from the libraries, which keeps stepping through rows
    // cheap. TogglePreview calls this method again when the box is ticked.
    if (previewBox->isChecked()) {
      if (attributeTable)
        attributeTable->clear();
      if (!Item) {
        if (symbolPreview)
          symbolPreview->SetObject(nullptr);
        packagePreview->SetObject(nullptr);
        description->setHtml(QString());
      } else {
        QString body;
        QString baseDirectory;
        // A library row shows only its own text and empties the previews. Other rows are handled
        // by what the dialog lists: 3D packages first, then devices, then footprints or symbols.
        if (const auto* libraryRow = dynamic_cast<const cDeviceListItemLibrary*>(Item)) {
          const cLbrTocLibrary* library = libraryRow->library;
          body = Header(library->name.toHtmlEscaped() +
                        FormatVersionText(library->location.number, library->location.flag != 0, true)) +
                 library->description;
          // Relative image names in a local library's description are looked up beside its file.
          // For a managed library no folder is given.
          if (!library->location.IsManaged())
            baseDirectory = DirectoryOf(library);
          if (symbolPreview)
            symbolPreview->SetObject(nullptr);
          packagePreview->SetObject(nullptr);
          if (schematic)
            thumbnail->hide();
          else if (packages)
            ClearThumbnail(thumbnail);
        } else if (packages3d) {
          ShowPackage3dInfo(Item, body);
        } else if (schematic) {
          ShowDeviceInfo(Item, body, baseDirectory);
        } else {
          ShowPackageInfo(Item, body, baseDirectory);
        }
        // The search path has to be set before the text, since the images of the new text are
        // looked up through it.
        description->setSearchPaths(QStringList(baseDirectory));
        description->setHtml(QStringLiteral("<html>") + body + QStringLiteral("</html>"));
      }
    }
    --DisplayNesting();
  }
  // Once per dialog the text just shown is replaced by the search help, or by the reason why the
  // list is empty. The previews of the row stay.
  if (firstDescription) {
    firstDescription = false;
    description->setHtml(tree->topLevelItemCount() == 0 && sharedToc ? EmptyTreeText() : SearchHelpText(schematic));
  }
}

// Shows the footprint and the 3D package of a row, whichever of them it has. A row of another
// class empties both views and leaves body as it came.
void cDeviceDialog::ShowPackage3dInfo(QTreeWidgetItem* row, QString& body)
{
  tTocPackage3d* package3d = nullptr;
  tTocPackage* package = nullptr;
  if (const auto* item = dynamic_cast<const cDeviceListItem3dPackage*>(row)) {
    package3d = item->package3d;
    package = item->package;
  } else if (const auto* item = dynamic_cast<const cDeviceListItemPackage*>(row)) {
    package3d = item->package3d;
    package = item->package;
  } else {
    packagePreview->SetObject(nullptr);
    ClearThumbnail(thumbnail);
    return;
  }
  if (package) {
    body += QStringLiteral("<b>Footprint: </b> ") + package->name + VersionText(package->urn, package->modified) +
            QStringLiteral("<p>") + package->description;
    package->library->PreviewPackage(package, packagePreview);
  } else {
    packagePreview->SetObject(nullptr);
  }
  ClearThumbnail(thumbnail);
  if (package3d) {
    AddSeparator(body);
    body += QStringLiteral("<b>3D Package: </b> ") + package3d->name +
            VersionText(package3d->urn, package3d->modified) + QStringLiteral("<p>") + package3d->description;
    // The thumbnail was cleared above, so a 3D package without a model leaves an empty viewer and
    // not the picture of the row before.
    if (IsPackage3dModel(package3d))
      package3d->library->ShowPackage3dThumbnail(package3d, thumbnail);
  }
}

void cDeviceDialog::ShowDeviceInfo(QTreeWidgetItem* row, QString& body, QString& baseDirectory)
{
  tTocDeviceSet* set = GetDeviceSetRecord(row);
  tTocDevice* device = GetDeviceRecord(row);
  const auto* item = dynamic_cast<const cDeviceListItem*>(row);
  tTocPackage3d* package3d = item ? item->package3d : nullptr;
  // If the row itself gives no set record, the set of its device is used. If there is none either,
  // body stays empty and the previews keep what they show.
  if (!set && device)
    set = device->deviceSet;
  if (!set)
    return;
  body = Header(set->name.toHtmlEscaped() + VersionText(set->urn, set->modified)) + set->description;
  // The thumbnail takes up room only for a 3D package with a model; for other rows it is hidden.
  thumbnail->setVisible(IsPackage3dModel(package3d));
  cLbrTocLibrary* library = set->library;
  if (!library->location.IsManaged())
    baseDirectory = DirectoryOf(library);
  // A row that carries its own device or 3D package shows the symbol, footprint, attributes and 3D
  // package. A row that only leads to a device record shows the symbol alone: the null in the
  // second branch leaves the package out, and packagePreview is emptied.
  if (item && (item->device || item->package3d) && device) {
    library->PreviewDevice(device, symbolPreview, packagePreview);
    if (device->package) {
      AddSeparator(body);
      body += QStringLiteral("<b>Footprint:</b> ") + device->package->name +
              VersionText(device->package->urn, device->package->modified) + QStringLiteral("<p>") +
              device->package->description;
    }
    if (attributeTable) {
      // No pointer to the new items is kept. The table given as parent owns them, and clear() in
      // DisplayItemInfo deletes them before the next row is shown.
      for (auto attribute = device->attributes.cbegin(); attribute != device->attributes.cend(); ++attribute)
        new QTreeWidgetItem(attributeTable, {attribute.key(), attribute.value()});
      attributeTable->resizeColumnToContents(0);
      attributeTable->resizeColumnToContents(1);
    }
    if (package3d) {
      AddSeparator(body);
      body += QStringLiteral("<b>3D Package:</b> ") + package3d->name +
              VersionText(package3d->urn, package3d->modified) + QStringLiteral("<p>") + package3d->description;
      if (IsPackage3dModel(package3d))
        library->ShowPackage3dThumbnail(package3d, thumbnail);
    }
  } else if (device) {
    library->PreviewDevice(device, symbolPreview, nullptr);
    packagePreview->SetObject(nullptr);
  }
}

// Shows a footprint row with its 3D package, or a symbol row, whose drawing also goes into
// packagePreview. A row of another class leaves body empty and the preview unchanged.
void cDeviceDialog::ShowPackageInfo(QTreeWidgetItem* row, QString& body, QString& baseDirectory)
{
  if (const auto* item = dynamic_cast<const cDeviceListItemPackage*>(row)) {
    tTocPackage* package = item->package;
    body = Header(package->name.toHtmlEscaped() + VersionText(package->urn, package->modified)) +
           package->description;
    thumbnail->setVisible(true);
    ClearThumbnail(thumbnail);
    if (tTocPackage3d* package3d = item->package3d) {
      AddSeparator(body);
      body += QStringLiteral("<b>3D Package:</b> ") + package3d->name +
              VersionText(package3d->urn, package3d->modified) + QStringLiteral("<p>") + package3d->description;
      if (IsPackage3dModel(package3d))
        package->library->ShowPackage3dThumbnail(package3d, thumbnail);
    }
    baseDirectory = DirectoryOf(package->library);
    package->library->PreviewPackage(package, packagePreview);
  } else if (const auto* item = dynamic_cast<const cDeviceListItemSymbol*>(row)) {
    tTocSymbol* symbol = item->symbol;
    body = Header(symbol->name.toHtmlEscaped() + VersionText(symbol->urn, symbol->modified)) + symbol->description;
    baseDirectory = DirectoryOf(symbol->library);
    symbol->library->PreviewSymbol(symbol, packagePreview);
  }
}

// Puts a popularity bar into the fifth column of the variants when their parent row is opened, so
// bars are made only for rows that were looked at. Rows with children, rows without popularity
// data and rows with a value of 0 get none.
void cDeviceDialog::ShowPopularityOnExpandItem(QTreeWidgetItem* Item)
{
  if (!Item || tree->columnCount() < 5)
    return;
  // The bars are half as high as the opened row: a row of 20 pixels gives bars of 10.
  const int height = tree->visualItemRect(Item).height() / 2;
  for (int i = 0; i < Item->childCount(); ++i) {
    auto* child = dynamic_cast<cDeviceListItem*>(Item->child(i));
    int popularity = 0;
    if (!child || child->childCount() > 0 || !GetPopularity(child->device, popularity) || popularity <= 0)
      continue;
    auto* holder = new QWidget;
    holder->setStyleSheet(QStringLiteral("* { background-color: transparent;}"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(holder);
    bar->setObjectName(QStringLiteral("popularity"));
    bar->setFixedWidth(72);
    bar->setFixedHeight(height);
    bar->setRange(0, 100);
    bar->setValue(popularity);
    bar->setTextVisible(false);
    bar->setStyleSheet(QStringLiteral("* { background-color: transparent; background-image: "
                                      "url(:/qss/icons/popularity_bar_background.svg); background-repeat: no-repeat; "
                                      "background-position: center;}::chunk { background-color: #0696D7; width:") +
                       QStringLiteral("8") + QStringLiteral("px; margin-right:") + QStringLiteral("1") +
                       QStringLiteral("px;}"));
    layout->addWidget(bar, 0, Qt::AlignVCenter);
    // The tree takes over the holder and everything in it. When the parent row is closed and
    // opened again, the new holder replaces the earlier one.
    tree->setItemWidget(child, 4, holder);
  }
}

// Works from the inside out: variants are hidden first, then sets that show no variant, then
// libraries that show nothing. With hide false the same conditions come out false, so the call
// also brings all of these rows back.
void cDeviceDialog::ShowOnlyPopularParts(bool hide)
{
  const int threshold = KelvoRc.GetInt(QStringLiteral("Dialog.Add.Sch.Popularity.Threshold"), 0, true);
  // Missing data does not make a part unpopular. With a threshold of 30 a popularity of 12 is
  // hidden, while 30 and an unknown value stay visible.
  const auto unpopular = [threshold](const tTocDevice* device) {
    int popularity = 0;
    return GetPopularity(device, popularity) && popularity < threshold;
  };
  for (int l = 0; l < tree->topLevelItemCount(); ++l) {
    QTreeWidgetItem* library = tree->topLevelItem(l);
    int visible = 0;
    for (int i = 0; i < library->childCount(); ++i) {
      auto* child = dynamic_cast<cDeviceListItem*>(library->child(i));
      if (!child)
        continue;
      if (child->childCount() > 0) {
        bool anyShown = false;
        for (int g = 0; g < child->childCount(); ++g) {
          auto* grandChild = dynamic_cast<cDeviceListItem*>(child->child(g));
          if (!grandChild)
            continue;
          const bool hidden = hide && unpopular(GetDeviceRecord(grandChild));
          grandChild->setHidden(hidden);
          anyShown = anyShown || !hidden;
        }
        child->setHidden(hide && !anyShown);
        if (anyShown)
          ++visible;
      } else if (const tTocDevice* device = GetDeviceRecord(child)) {
        const bool hidden = hide && unpopular(device);
        child->setHidden(hidden);
        if (!hidden)
          ++visible;
      }
    }
    library->setHidden(hide && visible == 0);
  }
}

// ---------------------------------------------------------------------------------
// The choice

oDevice* cDeviceDialog::GetSelectedDevice(QString* technology, oPackage3d** package3d) const
{
  // Answers only for a single chosen row in a dialog that lists devices. The early returns do not
  // write *package3d, so the caller has to give it a value beforehand.
  if (selection.size() != 1 || !schematic || packages3d)
    return nullptr;
  const auto* row = dynamic_cast<const cDeviceListItem*>(selection.first());
  const tTocDevice* record = row ? GetDeviceRecord(row) : nullptr;
  // A row that carries neither a device nor a 3D package of its own stands for no particular
  // variant, and gives null even if a record can be found through it.
  if (!row || !(row->device || row->package3d) || !record)
    return nullptr;
  oDevice* device = record->GetDevice(technology);
  // The 3D package is looked up in the library of the device's set, and only when the device
  // itself was obtained; otherwise the caller gets null for both.
  if (package3d)
    *package3d = device && row->package3d ? record->deviceSet->library->FindPackage3d(row->package3d, false) : nullptr;
  return device;
}

// The counterpart of GetSelectedDevice for footprints: it needs one chosen row in a dialog that is
// not schematic and lists packages. Here too *package3d is written only after the row has passed
// the tests.
oPackage* cDeviceDialog::GetSelectedPackage(oPackage3d** package3d) const
{
  if (selection.size() != 1 || schematic || !packages)
    return nullptr;
  const auto* row = dynamic_cast<const cDeviceListItemPackage*>(selection.first());
  if (!row || !row->package)
    return nullptr;
  oPackage* package = row->package->GetPackage();
  if (package3d)
    *package3d = package && row->package3d ? row->package->library->FindPackage3d(row->package3d, false) : nullptr;
  return package;
}

// In a 3D dialog IsValidChoice also lets footprint rows without a 3D package through. For those
// the result is null.
oPackage3d* cDeviceDialog::GetSelectedPackage3d() const
{
  if (selection.size() != 1 || !packages3d)
    return nullptr;
  const auto* row = dynamic_cast<const cDeviceListItem3dPackage*>(selection.first());
  return row ? row->package3d->library->FindPackage3d(row->package3d, true) : nullptr;
}

// With no row or with several rows chosen the caller gets a default identifier, not that of the
// first row.
cLibraryUniqueIdentifier cDeviceDialog::GetSelectedLibrary() const
{
  const cLbrTocLibrary* library = selection.size() == 1 ? LibraryOfRow(selection.first()) : nullptr;
  return library ? library->location : cLibraryUniqueIdentifier();
}

// Maps the chosen assets to the files of their libraries, with the URN as key for 3D packages and
// the name for all others. Equal names from two libraries share one entry, since the hash holds a
// key once.
QHash<QString, QString> cDeviceDialog::GetSelectedNames() const
{
  QHash<QString, QString> names;
  for (const QTreeWidgetItem* row : selection) {
    const cLbrTocLibrary* library = LibraryOfRow(row);
    if (!library)
      continue;
    const QString file = toc->GetLocationFilePath(library->location);
    if (packages3d) {
      if (const auto* item = dynamic_cast<const cDeviceListItem3dPackage*>(row))
        names.insert(item->package3d->urn, file);
    } else if (schematic) {
      const tTocDevice* record = GetDeviceRecord(row);
      const oDevice* device = record ? record->GetDevice() : nullptr;
      const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
      if (!set)
        continue;
      const auto* item = dynamic_cast<const cDeviceListItem*>(row);
      // A row for a whole set overwrites an entry of the same name, while a variant row only adds
      // a missing one. Three variants of one set therefore give one entry, with the file of the
      // first.
      if ((item && item->deviceSet) || !names.contains(set->GetName()))
        names.insert(set->GetName(), file);
    } else if (const auto* package = dynamic_cast<const cDeviceListItemPackage*>(row)) {
      names.insert(package->package->name, file);
    } else if (const auto* symbol = dynamic_cast<const cDeviceListItemSymbol*>(row)) {
      names.insert(symbol->symbol->name, file);
    }
  }
  return names;
}

// Gives, for sets of which single variants were chosen, the variants left out. The first row of a
// set enters all its variant names and each row then removes its own: with A, B and C in the set
// and A and C chosen, only B remains. Rows for whole sets add nothing.
QHash<QString, QSet<QString>> cDeviceDialog::GetUnselectedVariants() const
{
  QHash<QString, QSet<QString>> variants;
  for (const QTreeWidgetItem* row : selection) {
    const auto* item = dynamic_cast<const cDeviceListItem*>(row);
    if (!item || item->deviceSet)
      continue;
    const tTocDevice* record = GetDeviceRecord(row);
    const oDevice* device = record ? record->GetDevice() : nullptr;
    const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
    if (!set)
      continue;
    if (!variants.contains(set->GetName())) {
      QSet<QString>& names = variants[set->GetName()];
      for (const oDevice* variant : LibraryLists::Of<oDevice>(set->GetDevices()))
        names.insert(variant->GetName());
    }
    variants[set->GetName()].remove(device->GetName());
  }
  return variants;
}

namespace DeviceDialogDetail {

// Returns the shared dialog and creates it at the first call. Later calls get the same object,
// with its rows and search words, and change only the title and the parent.
cDeviceDialog* Fetch(QPointer<cDeviceDialog>& instance, QWidget* parent, const QString& title, bool schematic)
{
  LibraryFileChanged(QString());
  if (instance)
    instance->setWindowTitle(title);
  else
    instance = new cDeviceDialog(title, schematic, true, false, true, false);
  // An exact search may have left only its hits in the tree, so the full list is put back before
  // the dialog is used again.
  if (schematic && instance->TakeRebuildOnNextFetch())
    instance->RebuildTree();
  // setParent without flags would make the dialog a plain child inside the parent, so its present
  // flags are passed along to keep it a window. With the same parent the call is left out, as it
  // would also hide the dialog.
  if (instance->parentWidget() != parent)
    instance->setParent(parent, instance->windowFlags());
  return instance;
}

} // namespace DeviceDialogDetail

cDeviceDialog* GetBoardDeviceDialog(QWidget* parent, const QString& title)
{
  return Fetch(BoardInstance(), parent, title, false);
}

cDeviceDialog* GetSchematicDeviceDialog(QWidget* parent, const QString& title)
{
  return Fetch(SchematicInstance(), parent, title, true);
}

// Has to be called while the library table still exists, because the destructor of each dialog
// clears a tree whose rows point into that table.
void DeleteSharedDeviceDialogs()
{
  delete BoardInstance().data();
  delete SchematicInstance().data();
  BoardInstance() = nullptr;
  SchematicInstance() = nullptr;
}

QString SearchHelpText(bool devices)
{
  if (devices)
    return TR("<i>Search pattern</i> can be one or more words, separated by blanks. These words are searched case "
              "insensitively in the device names and descriptions (if <i>Description</i> is checked), and must "
              "<u>all</u> match.<p>The wildcard character '*' matches any number of non-whitespace characters, while "
              "'?' matches exactly <u>one</u> of these characters.<p>If <i>Pads</i> is checked, devices that contain "
              "PADs will be included in the search.<p>If <i>Smds</i> is checked, devices that contain SMDs will be "
              "included in the search.<p>If attribute search patterns 'name=value' (e.g.: tolerance=5%) are given, "
              "these patterns have to match additionally. An attribute search pattern without the character '=' is "
              "searched in the attribute names and values.<p>To find all NAND devices from the 74xx series, enter: "
              "<tt>74* nand</tt>");
  return TR("<i>Search pattern</i> can be one or more words, separated by blanks. These words are searched case "
            "insensitively in the package names and descriptions (if <i>Description</i> is checked), and must "
            "<u>all</u> match.<p>The wildcard character '*' matches any number of non-whitespace characters, while "
            "'?' matches exactly <u>one</u> of these characters.<p>If <i>Pads</i> is checked, packages that contain "
            "PADs will be included in the search.<p>If <i>Smds</i> is checked, packages that contain SMDs will be "
            "included in the search.<p>For example, to find all QFP packages enter: <tt>QFP*</tt>");
}

// Returns 0 if there is no candidate, 1 if location was set, and -1 if the user cancels or no row
// is chosen. A single candidate is taken without asking. location is written only when the result
// is 1.
int PickLibrary(const QList<cLibraryUniqueIdentifier>& locations, QWidget* parent, const QString& title,
                const QString& text, cLibraryUniqueIdentifier& location)
{
  if (locations.isEmpty())
    return 0;
  if (locations.size() == 1) {
    location = locations.first();
    return 1;
  }
  // The lines stand in the order of locations, so the chosen row number is also the index into
  // that list. The id in brackets tells libraries with equal names apart.
  QStringList lines;
  for (const cLibraryUniqueIdentifier& candidate : locations)
    lines << candidate.GetBaseName() + QStringLiteral(" (") + candidate.GetId() + QLatin1Char(')');
  cPromptListDialog dialog(parent, title, text, lines, 0);
  if (!dialog.Execute() || dialog.GetCurrentRow() < 0)
    return -1;
  location = locations.at(dialog.GetCurrentRow());
  return 1;
}

// ---------------------------------------------------------------------------------
// Managed-library records

namespace ManagedRecordDetail {

// The entries of one library share a number after this prefix, as in Lbr.Managed.3.urn and
// Lbr.Managed.3.path. The .urn entry is what makes a record: loading and searching look for it.
const char* const RecordPrefix = "Lbr.Managed.";

QString Prefix()
{
  return QString::fromLatin1(RecordPrefix);
}

QString RecordKey(int number, const char* field)
{
  return QStringLiteral("%1%2.%3").arg(Prefix()).arg(number).arg(QLatin1String(field));
}

// The name is stored once per folder, outside the records, so all libraries of a folder share it.
QString FolderNameKey(int folderId)
{
  return QStringLiteral("Lbr.Folder.%1.name").arg(folderId);
}

// The last record number considered in this run; new records are numbered above it.
int& LastRecordNumber()
{
  static int number = 0;
  return number;
}

// A name from the service becomes one component below the managed-library folder and
// never a way out of it.
bool IsPlainComponent(const QString& name)
{
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace ManagedRecordDetail

// Creates the folder if it is not there, so callers can write into it straight away. When a
// development environment is set, its libraries lie in a subfolder named after it, apart from the
// others.
QString GetManagedLibraryDirectory()
{
  const QString environment = GetDevEnvironment();
  QString folder = GetAppDataDirectory();
  if (!environment.isNull())
    folder += QLatin1Char('/') + environment;
  folder += QStringLiteral("/lbr");
  QDir().mkpath(folder);
  return folder;
}

// Variables in the path are expanded first, and neither case nor the kind of slash matters. The
// managed folder itself passes as well.
bool IsInManagedLibraryDirectory(const QString& path)
{
  return ToSlashes(ExpandPathVariables(path).toLower()).startsWith(ToSlashes(GetManagedLibraryDirectory().toLower()));
}

// Compares whole path components after cleaning, without regard to case. With the managed folder
// /a/lbr, the folder /a/lbr/x passes. /a/lbr itself fails because it has no further component,
// /a/lbr2/x differs in the second one, and /a/lbr/../x is cleaned to /a/x.
bool IsFolderInsideManagedLibraryDirectory(const QString& folder)
{
  const auto parts = [](const QString& path) {
    return QDir::cleanPath(ToSlashes(ExpandPathVariables(path)).toLower()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  };
  const QStringList managed = parts(GetManagedLibraryDirectory());
  const QStringList inner = parts(folder);
  if (managed.isEmpty() || inner.size() <= managed.size())
    return false;
  return std::equal(managed.begin(), managed.end(), inner.begin());
}

// Moves the managed-library records out of the general settings into a file of their own,
// libraries.rc. It does nothing once that file can be read, or when a development environment is
// set.
void MigrateManagedLibrarySettings()
{
  using namespace ManagedRecordDetail;
  cSettingsStore& store = GetDefaultSettingsStore();
  // Read has to stand first in the condition: it also loads the store, which is needed in a
  // development environment too.
  if (store.Read(GetManagedLibraryDirectory() + QStringLiteral("/libraries.rc")) || !GetDevEnvironment().isNull())
    return;
  const QString prefix = Prefix();
  const QStringList mainKeys = KelvoRc.GetList(prefix);
  if (mainKeys.isEmpty()) {
    // If the main settings have no records, those of the user settings file are copied and that
    // file is left as it is. Records found in the main settings are removed there after the copy.
    cSettingsStore earlier(true);
    earlier.Read(GetUserSettingsFileName());
    for (const QString& key : earlier.GetList(prefix))
      store.Set(prefix + key, earlier.GetString(prefix + key));
  } else {
    for (const QString& key : mainKeys)
      store.Set(prefix + key, KelvoRc.GetString(prefix + key));
    KelvoRc.RemoveWithPrefix(prefix);
  }
  store.Save();
}

// Finds the number of the record that holds this URN, or -1 if there is none. Callers use it both
// to test whether a library has a record and to build the keys of its entries.
int FindManagedRecordIndex(const QString& urn)
{
  using namespace ManagedRecordDetail;
  cSettingsStore& store = GetDefaultSettingsStore();
  for (const QString& key : store.GetList(Prefix())) {
    if (!key.endsWith(QLatin1String(".urn")) || store.GetString(Prefix() + key) != urn)
      continue;
    // GetList gives the keys without the prefix, so 3.urn yields 3. A key that does not start with
    // a number yields 0 and is passed over, which is why 0 is never returned as a record number.
    const int number = key.section(QLatin1Char('.'), 0, 0).toInt();
    if (number != 0)
      return number;
  }
  return -1;
}

void RemoveManagedRecord(const QString& urn)
{
  const int number = FindManagedRecordIndex(urn);
  if (number < 0)
    return;
  cSettingsStore& store = GetDefaultSettingsStore();
  // The dot after the number matters: without it, removing record 1 would also remove the records
  // 10 to 19.
  store.RemoveWithPrefix(QStringLiteral("%1%2.").arg(ManagedRecordDetail::Prefix()).arg(number));
  store.Save();
}

// The next new record is looked for from 1 upwards again, so numbers that have become free are
// used first.
void ResetManagedRecordNumbers()
{
  ManagedRecordDetail::LastRecordNumber() = 0;
}

// Writes a download to its own folder below the managed-library folder, then creates or updates
// the record for it. The order keeps a failed write from changing a record. On failure error is
// set and path keeps the caller's value. The store is changed in memory only; InstallDownload
// saves it.
bool StoreDownloadedLibrary(const QByteArray& data, const QString& urn, int version, bool hasUrns, const QString& name,
                            const QString& author, const QString& userId, QString& path, int folderId,
                            QString& error)
{
  using namespace ManagedRecordDetail;
  const QString root = GetManagedLibraryDirectory();
  const QString folderName = UrnToFolderName(urn);
  if (!IsPlainComponent(folderName) || !QDir(root).mkpath(folderName)) {
    error = QStringLiteral("Error creating sub-directory %1 in %2").arg(folderName, root);
    return false;
  }
  // parts becomes parts.lbr, while Parts.LBR stays as it is. The record keeps the name without the
  // added ending.
  const QString fileName =
    name.endsWith(QLatin1String(".lbr"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".lbr");
  if (!IsPlainComponent(fileName)) {
    error = QStringLiteral("Error creating download file %1").arg(fileName);
    return false;
  }
  QFile file(root + QLatin1Char('/') + folderName + QLatin1Char('/') + fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = QStringLiteral("Error creating download file %1").arg(file.fileName());
    return false;
  }
  if (file.write(data) != data.size()) {
    file.close();
    error = QStringLiteral("Error writing download file %1").arg(file.fileName());
    return false;
  }
  path = file.fileName();
  file.close();
  cSettingsStore& store = GetDefaultSettingsStore();
  // A known URN keeps its record number, so a new version overwrites the old entries. For a new
  // URN the next free number is searched: with records 1 and 2 present and the counter at 0, the
  // loop stops at 3.
  int number = FindManagedRecordIndex(urn);
  if (number < 0) {
    number = LastRecordNumber();
    do
      ++number;
    while (!store.GetList(QStringLiteral("%1%2.").arg(Prefix()).arg(number)).isEmpty());
    LastRecordNumber() = number;
  }
  store.Set(RecordKey(number, "urn"), urn);
  store.Set(RecordKey(number, "name"), name);
  store.Set(RecordKey(number, "path"), path);
  store.Set(RecordKey(number, "author"), author);
  // An empty user id leaves an id stored earlier in place.
  if (!userId.isEmpty())
    store.Set(RecordKey(number, "user_id"), userId);
  store.SetInt(RecordKey(number, "version"), version);
  store.SetInt(RecordKey(number, "modified"), 0);
  store.SetInt(RecordKey(number, "has_urns"), hasUrns ? 1 : 0);
  // Only a real folder id is recorded. An unknown one, such as -2, leaves an earlier entry as it
  // is, and a record without the entry is picked up by CompleteFolderIds.
  if (folderId > 0)
    store.SetInt(RecordKey(number, "folder_id"), folderId);
  return true;
}

bool cLbrTocLibrary::InstallDownload(const QByteArray& data, int version, bool hasUrns, bool modified,
                                     const QString& name, const QString& author, const QString& userId,
                                     const QString& description, int folderId, QString& error)
{
  // StoreDownloadedLibrary writes the file and the record first. If it fails, the library keeps
  // its present version, path and texts.
  QString path = localPath;
  if (!StoreDownloadedLibrary(data, location.GetUrn(), version, hasUrns, name, author, userId, path, folderId, error))
    return false;
  // A merged copy holds the user's edits: its record says so, or the next start would
  // take it for a plain download and a later update would replace the edits unasked.
  if (modified)
    GetDefaultSettingsStore().SetInt(
      ManagedRecordDetail::RecordKey(FindManagedRecordIndex(location.GetUrn()), "modified"), 1);
  // Saved after the modified mark is set, so that the file never holds the record of a merged copy
  // without its mark.
  GetDefaultSettingsStore().Save();
  downloaded = true;
  updateAvailable = false;
  localPath = path;
  normalizedLocalPath = ToSlashes(path.toLower());
  // The URN stays the same, while version, modified flag and name are those of the download. The
  // flag in the identifier has to match the modified entry of the record.
  location = cLibraryUniqueIdentifier(location.GetUrn(), version, modified ? 1 : 0, name);
  this->name = name;
  this->author = author;
  ownerId = userId;
  this->description = description;
  this->hasUrns = hasUrns;
  toc->CheckDuplicateName(this);
  Refresh();
  // A library in use is registered again, since its identifier may now name another version.
  if (inUse)
    UseLibraryLocation(true, location);
  return true;
}

// Makes a library in the table from each stored record and puts it in use. One that the table
// already has is only refreshed and keeps its other data.
void cLbrToc::LoadManagedLibraries()
{
  using namespace ManagedRecordDetail;
  cSettingsStore& store = GetDefaultSettingsStore();
  const QStringList keys = store.GetList(Prefix());
  for (const QString& key : keys) {
    if (!key.endsWith(QLatin1String(".urn")))
      continue;
    // For the key 3.urn the last 4 characters are cut off, which gives Lbr.Managed.3 as the start
    // of the other keys.
    const QString record = Prefix() + key.left(key.size() - 4);
    const QString urn = store.GetString(record + QStringLiteral(".urn"));
    const int version = store.GetInt(record + QStringLiteral(".version"), -1, true);
    const int modified = store.GetInt(record + QStringLiteral(".modified"), 0, true);
    const QString name = store.GetString(record + QStringLiteral(".name"));
    const QString author = store.GetString(record + QStringLiteral(".author"));
    const QString userId = store.GetString(record + QStringLiteral(".user_id"));
    const QString path = store.GetString(record + QStringLiteral(".path"));
    const bool hasUrns = store.GetInt(record + QStringLiteral(".has_urns"), 0, true) != 0;
    // The value -2 stands for an unknown folder. CompleteFolderIds looks for it to ask the service
    // about the library.
    const int folderId = store.GetInt(record + QStringLiteral(".folder_id"), -2, false);
    const cLibraryUniqueIdentifier location(urn, version, modified, name);
    QString folderName = store.GetString(FolderNameKey(folderId));
    if (folderName.isEmpty())
      folderName = TR("Unknown Managed Folder");
    cLbrTocLibrary* library = FindLibrary(location);
    if (library) {
      library->Refresh();
    } else {
      library = Append(new cLbrTocLibrary(this, location, false));
      library->name = name;
      library->author = author;
      library->ownerId = userId;
      library->localPath = path;
      library->normalizedLocalPath = ToSlashes(path.toLower());
      library->downloaded = true;
      library->hasUrns = hasUrns;
      library->folderName = folderName;
      library->folderId = folderId;
    }
    library->inUse = true;
  }
}

// Sets the mark twice: in the table for this run, and in the record, where LoadManagedLibraries
// reads it at the next start. A path that belongs to no managed library changes nothing.
void MarkManagedLibraryModified(const QString& path)
{
  for (cLbrTocLibrary* library : cLbrToc::Instance().GetLibraries()) {
    if (!library->location.IsManaged() || ComparePaths(library->localPath, path) != 0)
      continue;
    library->location.flag = 1;
    const int number = FindManagedRecordIndex(library->location.GetUrn());
    cSettingsStore& store = GetDefaultSettingsStore();
    if (number >= 0)
      store.SetInt(ManagedRecordDetail::RecordKey(number, "modified"), 1);
    store.Save();
    return;
  }
}

bool GetOnlyShowLocalLibraries()
{
  return KelvoRc.GetInt(QStringLiteral("Option.OnlyShowLocalLibraries"), 0, true) != 0;
}

void SetOnlyShowLocalLibraries(bool on)
{
  KelvoRc.SetInt(QStringLiteral("Option.OnlyShowLocalLibraries"), on ? 1 : 0);
  KelvoRc.Save();
}

// ---------------------------------------------------------------------------------
// The managed-library list of the library service

int ParseManagedLibraryJson(const QJsonObject& object, QString& id, QString& name, QString& userName, QString& userId,
                            QString& summary, QString& description, QString& folderName, int& folderId)
{
  id = JsonIdToText(object.value(QLatin1String("id")));
  name = object.value(QLatin1String("name")).toString();
  userName = object.value(QLatin1String("user_name")).toString();
  userId = JsonIdToText(object.value(QLatin1String("user_id")));
  summary = object.value(QLatin1String("summary")).toString();
  description = object.value(QLatin1String("description")).toString();
  const QJsonValue hub = object.value(QLatin1String("hub"));
  // Without a hub the folder is unknown and gets -2, the value that AddOrUpdateManagedLibrary does
  // not store a name for. With a hub but no hub_name the number serves as the name.
  if (hub.isUndefined() || hub.isNull()) {
    folderId = -2;
    folderName = TR("Unknown Managed Folder");
  } else {
    folderId = JsonIdToText(hub).toInt();
    folderName = object.contains(QLatin1String("hub_name")) ? object.value(QLatin1String("hub_name")).toString()
                                                             : QString::number(folderId);
  }
  // The version is that of the last saved snapshot in the array, so the search runs from the end.
  // Points of other types and versions that are no whole number are skipped: 7.5 is passed over, 7
  // is returned. With no usable point the result is -1.
  const QJsonArray points = object.value(QLatin1String("save_points")).toArray();
  for (int i = points.size() - 1; i >= 0; --i) {
    const QJsonObject point = points.at(i).toObject();
    const QJsonValue version = point.value(QLatin1String("version"));
    if (point.value(QLatin1String("type")).toString() != QLatin1String("savedSnapshot") || !version.isDouble())
      continue;
    const double number = version.toDouble();
    if (number == double(int(number)))
      return int(number);
  }
  return -1;
}

// Starts a chain of requests: each page is handled by ProcessLibraryList, which asks for the next
// one until the end is reached. serverLibraries gathers what all pages list, so it has to start
// empty.
void cLbrToc::StartLibraryListDownload()
{
  serverLibraries.clear();
  RequestLibraryListPage(0);
}

void cLbrToc::RequestLibraryListPage(int start)
{
  QNetworkReply* reply = cContentServer::Instance().ListLibraries(start);
  connect(reply, &QNetworkReply::finished, this, &cLbrToc::ProcessLibraryList);
}

// Takes in one page and then asks for the next or finishes the list. A network error, content that
// does not parse or missing counts end the chain with a failure signal; libraries taken in up to
// then stay in the table.
void cLbrToc::ProcessLibraryList()
{
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (!reply)
    return;
  // The reply is still sending its signal here, so it is released later and not deleted at once.
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    emit DownloadLibraryListFail(reply->errorString());
    return;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
  const QJsonObject page = document.object();
  if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
      !page.value(QLatin1String("results")).isArray()) {
    emit DownloadLibraryListFail(TR("Invalid content"));
    return;
  }
  for (const QJsonValue& library : page.value(QLatin1String("results")).toArray())
    UpdateManagedLibraryFromJson(library.toObject(), true);
  const QJsonValue start = page.value(QLatin1String("start"));
  const QJsonValue rows = page.value(QLatin1String("rows"));
  const QJsonValue total = page.value(QLatin1String("numberOfResults"));
  if (!start.isDouble() || !rows.isDouble() || !total.isDouble()) {
    emit DownloadLibraryListFail(TR("Invalid content"));
    return;
  }
  // With 120 libraries in pages of 50 the received counts are 50, 100 and 150. The last is no
  // longer below 120, so the list is complete.
  const qint64 received = qint64(start.toDouble()) + qint64(rows.toDouble());
  const qint64 count = qint64(total.toDouble());
  // A page that brings nothing before the end would be asked for again and again.
  if (rows.toDouble() <= 0 && received < count) {
    emit DownloadLibraryListFail(TR("Invalid content"));
    return;
  }
  emit DownloadLibraryListProgress(received, count);
  if (received < count) {
    RequestLibraryListPage(int(received));
    return;
  }
  // Removed libraries can be told only after the last page. Before that, any library of a later
  // page would look as if it had gone.
  const QStringList removed = CollectRemovedLibraries();
  if (!removed.isEmpty())
    emit DownloadLibraryListRemovedUrn(removed);
  emit DownloadLibraryListSuccess();
}

void cLbrToc::UpdateManagedLibraryFromJson(const QJsonObject& object, bool listed)
{
  QString id, name, userName, userId, summary, description, folderName;
  int folderId = -2;
  const int version =
    ParseManagedLibraryJson(object, id, name, userName, userId, summary, description, folderName, folderId);
  // Without a usable snapshot the library is neither added nor counted as listed.
  if (version < 0)
    return;
  AddOrUpdateManagedLibrary(id, version, name, userName, userId, summary, description, folderName, folderId);
  // Only entries of the full list count here. ProcessLibraryUpdates passes false, since its
  // answers cover single libraries and say nothing about which others exist.
  if (listed)
    serverLibraries.push_back(cLibraryUniqueIdentifier(MakeLibraryUrn(id), version, 0, name));
}

void cLbrToc::AddOrUpdateManagedLibrary(const QString& id, int version, const QString& name, const QString& userName,
                                        const QString& userId, const QString& summary, const QString& description,
                                        const QString& folderName, int folderId)
{
  using namespace ManagedRecordDetail;
  const QString urn = MakeLibraryUrn(id);
  const cLibraryUniqueIdentifier location(urn, version, 0, name);
  cLbrTocLibrary* library = FindLibrary(location);
  // A library seen for the first time is only offered, not used, until the user decides.
  if (!library) {
    library = Append(new cLbrTocLibrary(this, location, false));
    library->inUse = false;
  }
  library->folderId = folderId;
  library->folderName = folderName;
  cSettingsStore& store = GetDefaultSettingsStore();
  if (folderId != -2)
    store.Set(FolderNameKey(folderId), folderName);
  // A library without a local copy takes over whatever the service says. A downloaded one keeps
  // the texts and the version of its copy, and a newer version only sets updateAvailable.
  if (!library->downloaded) {
    library->location.number = version;
    library->location.baseName = name;
    library->name = name;
    library->description = summary + QLatin1Char('\n') + description;
    library->author = userName;
    library->ownerId = userId;
    CheckDuplicateName(library);
  } else if (library->NeedsUpdate(version)) {
    library->updateAvailable = true;
  }
  const int number = FindManagedRecordIndex(urn);
  // The folder is also written to the record, if the library has one. That is how a record without
  // a folder id gets completed.
  if (number > 0)
    store.SetInt(RecordKey(number, "folder_id"), folderId);
}

// Drops managed libraries that the service no longer lists and returns their names with URNs for a
// message. Local libraries stay, and so do downloaded ones, which still work from their copy but
// have no update to wait for.
QStringList cLbrToc::CollectRemovedLibraries()
{
  QStringList removed;
  for (int i = 0; i < libraries.size();) {
    cLbrTocLibrary* library = libraries.at(i);
    const bool listed = std::find(serverLibraries.begin(), serverLibraries.end(), library->location) !=
                        serverLibraries.end();
    if (!library->location.IsManaged() || listed) {
      ++i;
      continue;
    }
    if (library->downloaded) {
      library->updateAvailable = false;
      ++i;
      continue;
    }
    // The text is built before Remove, which takes the library out of the table. The index stays
    // where it is, because the next library moves up into its place.
    removed << QStringLiteral("%1 (%2)").arg(library->name, library->location.GetUrn());
    Remove(library, true);
  }
  return removed;
}

// Asks the service for the folders of records that have none. It needs a signed-in user. The
// answers come back through ProcessLibraryUpdates and reach the records in
// AddOrUpdateManagedLibrary.
void cLbrToc::CompleteFolderIds()
{
  using namespace ManagedRecordDetail;
  if (!cUserSession::Instance().IsSignedIn())
    return;
  cSettingsStore& store = GetDefaultSettingsStore();
  static const QRegularExpression urnKey(QStringLiteral(".*\\.urn"));
  QStringList ids;
  for (const QString& key : store.GetList(Prefix())) {
    if (!urnKey.match(key).hasMatch())
      continue;
    const QString record = Prefix() + QString(key).remove(QStringLiteral(".urn"));
    if (store.GetInt(record + QStringLiteral(".folder_id"), -2, false) == -2)
      ids << SplitAssetIdFromUrn(store.GetString(record + QStringLiteral(".urn")));
  }
  if (!ids.isEmpty())
    RequestLibraryDetails(ids);
}

// The request is released on either outcome: by the connection below when it fails, and by
// ProcessLibraryUpdates when it succeeds.
void cLbrToc::RequestLibraryDetails(const QStringList& ids)
{
  auto* request = new cDownloadAssetList(QStringLiteral("libraries"), ids);
  connect(request, &cDownloadAssetList::Success, this, &cLbrToc::ProcessLibraryUpdates);
  connect(request, &cDownloadAssetList::Fail, request, &QObject::deleteLater);
  request->Start();
}

void cLbrToc::ProcessLibraryUpdates()
{
  auto* request = qobject_cast<cDownloadAssetList*>(sender());
  if (!request)
    return;
  request->deleteLater();
  // An answer that does not parse gives an empty object, so the loop below has nothing to do.
  const QJsonObject answer = QJsonDocument::fromJson(request->GetResult().toByteArray()).object();
  for (const QJsonValue& library : answer)
    UpdateManagedLibraryFromJson(library.toObject(), false);
}

cManagedLibraryDeleter::cManagedLibraryDeleter(const cLibraryUniqueIdentifier& location, QObject* parent)
    : QObject(parent), location(location)
{
}

void cManagedLibraryDeleter::DeleteFromServer()
{
  // The id is percent-encoded, so a slash or a question mark in it stays part of the id and does
  // not change the address.
  const QString url = cContentServer::Instance().GetAddress() + QStringLiteral("/libraries/") +
                    QString::fromLatin1(QUrl::toPercentEncoding(SplitAssetIdFromUrn(location.GetUrn())));
  QNetworkReply* reply = cContentServer::Instance().Delete(url);
  connect(reply, &QNetworkReply::finished, this, &cManagedLibraryDeleter::DeleteFinished);
}

// The local copy is touched only after the service has confirmed the deletion. If the request
// fails, the file, the record and the table entry all stay, and the user can try again.
void cManagedLibraryDeleter::DeleteFinished()
{
  auto* reply = qobject_cast<QNetworkReply*>(sender());
  if (!reply)
    return;
  reply->deleteLater();
  if (reply->error() != QNetworkReply::NoError) {
    emit LibraryDeleteFailed(reply->errorString());
    return;
  }
  DeleteLocalCopy();
  DropLibrary(location, false);
  emit LibraryDeleted();
}

void cManagedLibraryDeleter::DeleteLocalCopy()
{
  // The path is asked for first, while the record and the table entry still exist.
  const QString path = GetLocationFilePath(location);
  if (FindManagedRecordIndex(location.GetUrn()) < 0)
    return;
  // The record goes even when the folder test below fails. In that case the files stay on disk and
  // are no longer listed as a download.
  RemoveManagedRecord(location.GetUrn());
  // Records are a file the user may edit: only a copy's own folder inside the
  // managed-library folder goes, never that folder itself with every other library
  // and the records, nor anything outside it.
  const QString folder = QFileInfo(path).absolutePath();
  if (path.isEmpty() || !IsFolderInsideManagedLibraryDirectory(folder))
    return;
  QDir(folder).removeRecursively();
  DropLibrary(location, true);
}
