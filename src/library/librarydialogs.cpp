/*
 * Shows the libraries of the table of contents in two dialogs: a picker that hands back the chosen
 * locations, and a manager with trees for the design, the libraries in use and the available ones.
 * Manager rows point to table entries, so a row can move between trees while its entry stays.
 * Downloads and updates are cLibraryUpdate objects linked by their next pointers; the success
 * slots end in Finished, which starts the following one. A failure halts the chain at
 * failedTransaction until the Retry link restarts it. TabChanged rewires four shared buttons to
 * the shown tab, and the selection slots set their texts and states.
 */
#include "library/librarydialogs.h"

#include "backup.h"
#include "commands/d_use.h"
#include "controls/iconset.h"
#include "directories.h"
#include "files.h"
#include "dialogs/widgets/treewidget.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "library/devicetreeview.h"
#include "library/lbrtoc.h"
#include "library/librarycache.h"
#include "library/libraryupdate.h"
#include "library/managedlibrarydialogs.h"
#include "library/u_lbr.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_schema.h"
#include "u_ctrl/textbrowser.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/textwindow.h"
#include "urns.h"
#include "webapi/libraryservice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

cLbrTocLibrary* ManagerRowLibrary(const QTreeWidgetItem* row)
{
  // The cast gives null for a null row and for the rows of unavailable libraries, which carry no
  // entry. Callers have to test the result before they use it.
  const auto* item = dynamic_cast<const cDeviceListItemLibraryWithIcons*>(row);
  return item ? item->library : nullptr;
}

// Tells the control panel (when there is one) that a library file changed.
void ManagerTellFileChanged(const QString& path)
{
  NotifyFileChanged(cControlPanel::Existing(), path, QString(), false, false, false);
}

bool ManagerHasLocalEdits(const cLbrTocLibrary* library)
{
  // A nonzero flag marks a copy with local changes. DownloadLibrary will not fetch an available
  // update over such a copy.
  return library->location.flag != 0;
}

// The window that edits the design, when it shows a drawing of that kind.
cEditorWindow* ManagerDesignWindow(const char* extension, bool schematic)
{
  // The cast drops windows of other types, and a window that holds no drawing yet counts as none.
  auto* window = qobject_cast<cEditorWindow*>(FindWindowForFile(QString::fromLatin1(extension), false));
  if (!window || !window->GetDrawing())
    return nullptr;
  const bool fits = schematic ? window->GetDrawing()->GetSchematic() != nullptr
                              : window->GetDrawing()->GetBoard() != nullptr;
  return fits ? window : nullptr;
}

void ManagerOpenLibraryEditor(cLbrTocLibrary* library)
{
  // A copy of the location stays valid whatever opening the window does to the entry.
  const cLibraryUniqueIdentifier location = library->location;
  OpenFileWindow(cControlPanel::Existing(), library->GetLocalPath(), 0, false, nullptr, 0, QString(), location);
}

// Transactions that start one another: each success starts the next.
struct tUpdateChain {
  // Links the update behind the last one. Appending A, B and C gives first = A, A->next = B and
  // B->next = C; the caller starts A and Finished starts the others. The struct does not own the
  // updates, so dropping it deletes nothing.
  void Append(cLibraryUpdate* update)
  {
    if (last)
      last->next = update;
    else
      first = update;
    last = update;
  }
  cLibraryUpdate* first = nullptr;
  cLibraryUpdate* last = nullptr;
};

QHBoxLayout* ManagerButtonRow()
{
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  return row;
}

} // namespace

// The names come out in italics for the rich-text status line: one name alone, two joined by
// "and", and from three on just the number, as in "3 libraries". An empty list gives an empty
// text.
QString JoinLibraryNames(const QStringList& names)
{
  if (names.isEmpty())
    return QString();
  if (names.size() == 1)
    return QStringLiteral("<i>%1</i>").arg(names.first());
  if (names.size() == 2)
    return QStringLiteral("<i>%1</i> and <i>%2</i>").arg(names.at(0), names.at(1));
  return QStringLiteral("%1 libraries").arg(names.size());
}

QString JoinAsHtmlList(const QStringList& texts)
{
  QString html = QStringLiteral("<ul>");
  for (const QString& text : texts)
    html += QStringLiteral("<li>%1</li>").arg(text);
  return html + QStringLiteral("</ul>");
}

// ---- cListLibrariesDialog

cListLibrariesDialog::cListLibrariesDialog(const QString& title, QWidget* parent)
    : cDialog(parent, title), tree(new QTreeWidget(this)), description(new cTextBrowser(this)), title(title)
{
  tree->setColumnCount(5);
  tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Version"), QString(), QStringLiteral("Author"),
                         QStringLiteral("Description")});
  tree->setAlternatingRowColors(true);
  tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setRootIsDecorated(false);
  connect(tree, &QTreeWidget::currentItemChanged, this, &cListLibrariesDialog::DisplayItemInfo);
  connect(tree, &QTreeWidget::itemSelectionChanged, this, &cListLibrariesDialog::UpdateButtonCount);
  GetContentLayout()->addWidget(tree, 300);
  for (cLbrTocLibrary* library : cLbrToc::Instance().GetLibraries()) {
    // A library without a local copy cannot be picked here, so it gets no row.
    if (!library->IsAvailable())
      continue;
    library->Refresh();
    new cDeviceListItemLibraryWithAuthor(tree, library);
  }
  // Sorting is switched on after the rows are in; with it on from the start, the tree would sort
  // at each insertion.
  tree->setSortingEnabled(true);
  tree->sortByColumn(0, Qt::AscendingOrder);
  tree->resizeColumnToContents(0);
  tree->resizeColumnToContents(1);
  tree->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

  QHBoxLayout* row = ManagerButtonRow();
  row->setSpacing(0);
  browseButton = new QPushButton(QStringLiteral("Browse..."), this);
  connect(browseButton, &QPushButton::clicked, this, &cListLibrariesDialog::Browse);
  row->addWidget(browseButton);
  row->addWidget(new cTreeWidgetSearch(tree, 0, TR("Search for Library Name")), 100);
  GetContentLayout()->addLayout(row);

  description->setOpenExternalLinks(true);
  connect(description, &QTextBrowser::anchorClicked, this, &cListLibrariesDialog::OpenLink);
  GetContentLayout()->addWidget(description, 100);
  // No selection signal has arrived yet, so the button's text and its disabled state are set by
  // hand once.
  UpdateButtonCount();
  SetDialogName(QStringLiteral("ListLibraries"), QSize(768, 720));
}

cListLibrariesDialog::~cListLibrariesDialog() = default;

bool cListLibrariesDialog::GetSelectedLibraries(QList<cLibraryUniqueIdentifier>& libraries) const
{
  // An empty result means that the dialog was left without a choice; the caller's list then keeps
  // what it held.
  if (result.isEmpty())
    return false;
  libraries = result;
  return true;
}

// Collects the locations before accept closes the dialog, because GetSelectedLibraries reads them
// from the result afterwards.
void cListLibrariesDialog::Ok()
{
  for (const QTreeWidgetItem* row : tree->selectedItems())
    if (const auto* item = dynamic_cast<const cDeviceListItemLibraryWithAuthor*>(row))
      result << item->library->location;
  accept();
}

void cListLibrariesDialog::OpenLink(const QUrl& Link)
{
  QDesktopServices::openUrl(Link);
  // Setting a source inside a slot of anchorClicked keeps QTextBrowser from following the link
  // itself, which would replace the description.
  description->setSource(QUrl());
}

void cListLibrariesDialog::DisplayItemInfo(QTreeWidgetItem* Item)
{
  // With no current row the cast fails and the last description stays on show.
  if (const auto* item = dynamic_cast<const cDeviceListItemLibraryWithAuthor*>(Item))
    description->setHtml(QStringLiteral("<html>") + item->library->description + QStringLiteral("</html>"));
}

void cListLibrariesDialog::UpdateButtonCount()
{
  const int count = tree->selectedItems().size();
  // The title doubles as the button's text: three selected rows turn "Use" into "Use (3)", while
  // none or one leaves it plain.
  SetOptionalButtonText(count > 1 ? QStringLiteral("%1 (%2)").arg(title).arg(count) : title);
  if (GetOkButton())
    GetOkButton()->setEnabled(count > 0);
}

// Takes files from disk instead of rows. The chosen paths become the result and the dialog closes
// at once, without going through Ok, so the selection in the tree is not added.
void cListLibrariesDialog::Browse()
{
  QStringList files;
  if (!AskLibrariesToUse(files))
    return;
  for (const QString& path : files)
    result << cLibraryUniqueIdentifier(path);
  accept();
}

// ---- cManageLibrariesDialog

cManageLibrariesDialog::cManageLibrariesDialog(bool selectDownloads, bool selectUpdates, QWidget* parent)
    : cDialog(parent, QStringLiteral("Library Manager"), DialogNoButtons), selectDownloads(selectDownloads),
      selectUpdates(selectUpdates)
{
  tabWidget = new QTabWidget(this);
  GetContentLayout()->addWidget(tabWidget, 150);
  tabWidget->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tabWidget, &QWidget::customContextMenuRequested, this, &cManageLibrariesDialog::OnCustomContextMenu);

  availableTree = new QTreeWidget(this);
  inUseTree = new QTreeWidget(this);
  inDesignTree = new QTreeWidget(this);
  for (QTreeWidget* tree : {availableTree, inUseTree, inDesignTree})
    BuildTree(tree);
  connect(availableTree, &QTreeWidget::itemSelectionChanged, this,
          &cManageLibrariesDialog::AvailableLibrarySelectionChanged);
  connect(inUseTree, &QTreeWidget::itemSelectionChanged, this, &cManageLibrariesDialog::UsedLibrarySelectionChanged);
  connect(inDesignTree, &QTreeWidget::itemSelectionChanged, this,
          &cManageLibrariesDialog::InDesignLibrarySelectionChanged);

  onlyLocalBox = new QCheckBox(TR("Only show local libraries"), this);
  // Set before the signal is connected, so that restoring the stored choice does not run the slot,
  // which would write the setting back.
  onlyLocalBox->setChecked(GetOnlyShowLocalLibraries());
  connect(onlyLocalBox, &QCheckBox::stateChanged, this, &cManageLibrariesDialog::ShowOnlyDownloadedLibrariesChecked);

  toggleButton = new QPushButton(QStringLiteral("Toggle"), this);
  updateButton = new QPushButton(QStringLiteral("Update"), this);
  deleteButton = new QPushButton(QStringLiteral("Delete"), this);
  editButton = new QPushButton(QStringLiteral("Edit"), this);
  deleteBundledButton = new QPushButton(TR("Delete Bundled Libraries"), this);
  deleteBundledButton->setToolTip(TR("Deletes all pre-installed libraries from Kelvo. These can be re-downloaded at "
                                     "any time from the available tab. Other managed and local libraries will "
                                     "remain."));
  // Both bundled buttons start disabled; SetBundledButtons enables the fitting one once the list
  // has loaded or the program turns out to be offline.
  deleteBundledButton->setEnabled(false);
  installBundledButton = new QPushButton(TR("Install Bundled Libraries"), this);
  installBundledButton->setToolTip(TR("Install the libraries that are bundled with Kelvo."));
  installBundledButton->setEnabled(false);
  connect(deleteBundledButton, &QPushButton::clicked, this, &cManageLibrariesDialog::RemoveBundledLibraries);
  connect(installBundledButton, &QPushButton::clicked, this, &cManageLibrariesDialog::InstallBundledLibraries);

  // BuildPage places the check box and the bundled buttons in its layouts, so these have to exist
  // by now.
  QWidget* availablePage = BuildPage(availableTree, tkAvailable);
  QWidget* inUsePage = BuildPage(inUseTree, tkInUse);
  QWidget* inDesignPage = BuildPage(inDesignTree, tkInDesign);

  auto* lower = new QHBoxLayout;
  description = new cTextBrowser(this);
  description->setOpenExternalLinks(true);
  connect(description, &QTextBrowser::anchorClicked, this, &cManageLibrariesDialog::OpenLink);
  lower->addWidget(description, 100);
  auto* buttons = new QVBoxLayout;
  buttons->setAlignment(Qt::AlignTop);
  for (QPushButton* button : {toggleButton, updateButton, deleteButton, editButton})
    buttons->addWidget(button);
  lower->addLayout(buttons);
  GetContentLayout()->addLayout(lower, 50);

  progressBar = new QProgressBar(this);
  GetContentLayout()->addWidget(progressBar);
  statusLabel = new QLabel(this);
  statusLabel->setTextFormat(Qt::RichText);
  connect(statusLabel, &QLabel::linkActivated, this, &cManageLibrariesDialog::StatusLinkActivated);
  GetContentLayout()->addWidget(statusLabel);

  // Filled while there is no tab yet. ShowsTree returns false at this stage, so the selection
  // slots leave the buttons alone.
  FillLibraryList();

  // Connected before the first tab is added: QTabWidget makes that tab current and reports it, and
  // this first run of TabChanged is what wires the four buttons.
  connect(tabWidget, &QTabWidget::currentChanged, this, &cManageLibrariesDialog::TabChanged);
  // The design's tab comes first and is therefore the one shown at the start. Without an open
  // design its page gets no tab and has to be hidden, because it is still a child of the dialog
  // and would otherwise appear on top of it.
  if (IsDesignOpen())
    tabWidget->addTab(inDesignPage, QStringLiteral("In Design"));
  else
    inDesignPage->hide();
  tabWidget->addTab(inUsePage, QStringLiteral("In Use"));
  tabWidget->addTab(availablePage, QStringLiteral("Available"));

  failedTransaction = nullptr;
  SetDialogName(QStringLiteral("ManageLibraries"), QSize(768, 720));
  // A window of its own, not one that stays above (and goes with) its opener.
  setParent(nullptr, windowFlags());
}

cManageLibrariesDialog::~cManageLibrariesDialog()
{
  // A failed transaction and the ones chained behind it were not started again:
  // nothing else would ever delete them.
  for (cLibraryUpdate* update = failedTransaction; update;) {
    // The link is read before the update is handed over for deletion.
    cLibraryUpdate* next = update->next;
    update->deleteLater();
    update = next;
  }
}

void cManageLibrariesDialog::BuildTree(QTreeWidget* tree)
{
  tree->setColumnCount(5);
  tree->setHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Version"),
                         QStringLiteral("Managed Folder"), QStringLiteral("Description")});
  tree->setAlternatingRowColors(true);
  tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setRootIsDecorated(false);
  // The signal also passes the previous row, which the lambda leaves out.
  connect(tree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { DisplayItemInfo(current); });
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &cManageLibrariesDialog::LibraryClicked);
  tree->setSortingEnabled(true);
  // Column 0 holds icons, so the rows are sorted by the name in column 1.
  tree->sortByColumn(1, Qt::AscendingOrder);
  tree->resizeColumnToContents(0);
  tree->resizeColumnToContents(3);
  tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

// Puts a tree and its search row on a page, then the extras of its kind. The design's page returns
// early without a bundled button; the available page gets the check box and the install button,
// and the page of libraries in use gets the delete button.
QWidget* cManageLibrariesDialog::BuildPage(QTreeWidget* tree, int kind)
{
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(tree);
  QHBoxLayout* row = ManagerButtonRow();
  auto* browse = new QPushButton(QStringLiteral("Browse..."), page);
  // The kind serves as an index here, so it has to lie in the range 0 to 2 that GetBrowseButton
  // checks.
  browseButtons[kind] = browse;
  row->addWidget(browse);
  row->addWidget(new cTreeWidgetSearch(tree, 1, TR("Search for Library Name")), 100);
  layout->addLayout(row);
  connect(browse, &QPushButton::clicked, this, &cManageLibrariesDialog::Browse);
  if (kind == tkInDesign)
    return page;
  if (kind == tkAvailable) {
    auto* boxRow = new QHBoxLayout;
    boxRow->addWidget(onlyLocalBox);
    layout->addLayout(boxRow);
  }
  auto* bundled = new QHBoxLayout;
  bundled->addWidget(kind == tkAvailable ? installBundledButton : deleteBundledButton);
  bundled->addStretch();
  layout->addLayout(bundled);
  return page;
}

bool cManageLibrariesDialog::Exec(const QPoint& position)
{
  // The list is requested before the dialog runs; when offline this just sets the status line and
  // the bundled buttons, and the rows made by the constructor stay.
  LoadLibraryList();
  return Execute(position);
}

// A tab is recognised by its title and not by its index, because the design's tab may be missing:
// index 0 is then "In Use" instead of "In Design". The texts have to match those given to addTab
// in the constructor. Other texts count as the available tab.
int cManageLibrariesDialog::GetTabKind(const QString& title)
{
  if (title == QLatin1String("In Design"))
    return tkInDesign;
  if (title == QLatin1String("In Use"))
    return tkInUse;
  return tkAvailable;
}

int cManageLibrariesDialog::GetTabKind(int index) const
{
  return GetTabKind(tabWidget->tabText(index));
}

QTreeWidget* cManageLibrariesDialog::GetTreeOfTab(int kind) const
{
  if (kind == tkInDesign)
    return inDesignTree;
  // A kind that is neither the design's nor the one in use falls back to the available tree.
  return kind == tkInUse ? inUseTree : availableTree;
}

QPushButton* cManageLibrariesDialog::GetBrowseButton(int kind) const
{
  return kind >= 0 && kind < 3 ? browseButtons[kind] : nullptr;
}

bool cManageLibrariesDialog::IsDesignOpen()
{
  return ManagerDesignWindow(".sch", true) || ManagerDesignWindow(".brd", false);
}

// Lists where the libraries of the open design come from. References are first resolved to known
// libraries; the rest is tried by name afterwards, and what is still unknown gets a placeholder
// location, from which FillLibraryList makes a warning row.
QList<cLibraryUniqueIdentifier> cManageLibrariesDialog::GetLibrariesInDesign()
{
  QList<cLibraryUniqueIdentifier> found;
  // The schematic is preferred; the board is asked when no schematic window is found.
  cEditorWindow* window = ManagerDesignWindow(".sch", true);
  if (!window)
    window = ManagerDesignWindow(".brd", false);
  if (!window)
    return found;
  const oDrawing* drawing = window->GetDrawing();
  const cObjectList* libraries = nullptr;
  if (const oSchematic* schematic = drawing->GetSchematic())
    libraries = &schematic->GetLibraries();
  else if (const oBoard* board = drawing->GetBoard())
    libraries = &board->GetLibraries();
  if (!libraries)
    return found;
  // References without a match wait until the loop is done, so that the name search below can
  // leave out locations that any other reference has already brought in.
  QList<cLibraryRef> unresolved;
  // The iterator takes a non-const list, hence the cast; the loop itself just reads.
  for (cObjectListIterator it(*const_cast<cObjectList*>(libraries)); oAny* object = it.Current(); it.Next()) {
    const cLibraryRef reference = object->ToLibrary()->GetLibraryRef();
    const QList<cLibraryUniqueIdentifier> matches = FindLibrariesByRef(reference, true);
    if (!matches.isEmpty())
      found << matches;
    else if (!unresolved.contains(reference))
      unresolved << reference;
  }
  for (const cLibraryRef& reference : unresolved) {
    // A URN names one particular managed library, so a library that merely has the same name is
    // not accepted in its place. The location is put together from the reference, with number -1
    // and no edit flag.
    if (!reference.GetUrn().isEmpty()) {
      cLibraryUniqueIdentifier location;
      location.kind = cFileLocation::flManagedItem;
      location.urn = reference.GetUrn();
      location.displayName = GetLibraryIdFromUrn(location.urn);
      location.baseName = reference.GetName();
      location.number = -1;
      location.flag = 0;
      found << location;
      continue;
    }
    bool added = false;
    for (const cLibraryUniqueIdentifier& location : FindLibrariesByName(reference.GetName(), false, false))
      if (!found.contains(location)) {
        found << location;
        added = true;
      }
    // When the name brings no new location, the base name alone is kept, so that the design's
    // library still shows up in the list.
    if (!added) {
      cLibraryUniqueIdentifier location;
      location.baseName = reference.GetName();
      found << location;
    }
  }
  return found;
}

// Adds a row that has no library entry behind it. ManagerRowLibrary returns null for it, so using
// and updating pass it over, and in the design's tab it keeps Use and Update disabled.
void cManageLibrariesDialog::CreateUnavailableLibraryItem(const cLibraryUniqueIdentifier& location)
{
  auto* row = new cTreeWidgetItemAlnumIcon(inDesignTree);
  row->setIcon(0, GetSvgIcon(QStringLiteral("Warning")));
  row->setToolTip(0, TR("Library unavailable"));
  row->setText(1, location.GetBaseName());
  if (location.IsManaged())
    row->setIcon(4, GetSvgIcon(QStringLiteral("Managed")));
}

// Rebuilds the three trees from the table of contents. A library gets a row in the tree in use or
// in the available tree, and a second one in the design's tree when the open design has it. Former
// selections are lost, since the old rows are deleted.
void cManageLibrariesDialog::FillLibraryList()
{
  for (QTreeWidget* tree : {availableTree, inUseTree, inDesignTree}) {
    tree->clear();
    // Off while rows are added, so that the tree does not sort at each insertion; switched on
    // again at the end.
    tree->setSortingEnabled(false);
  }
  cLbrToc& toc = cLbrToc::Instance();
  // Comes after the trees were cleared, so no row is left pointing to an entry that this call
  // removes.
  toc.RemoveMissingLibraries();
  // The libraries of the project's folder are offered with the others, also those
  // made before this run, which no library folder lists.
  const QString project = ExpandPathVariables(GetProjectDirectory());
  if (!project.isEmpty())
    toc.AddFolderLibraries(project);
  QList<cLibraryUniqueIdentifier> inDesign;
  const bool designOpen = IsDesignOpen();
  if (designOpen) {
    inDesign = GetLibrariesInDesign();
    inDesignTree->setFocus();
  }
  const QList<cLbrTocLibrary*> libraries = toc.GetLibraries();
  for (cLbrTocLibrary* library : libraries) {
    // Reported, and listed all the same.
    if (library->name.isEmpty())
      ReportAssertion(QStringLiteral("!l->name.isEmpty()"), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__);
    library->Refresh();
    // The in-use state alone decides which of the two trees takes the row.
    auto* row = new cDeviceListItemLibraryWithIcons(library->inUse ? inUseTree : availableTree, library);
    if (designOpen && inDesign.contains(library->location)) {
      auto* designRow = new cDeviceListItemLibraryWithIcons(inDesignTree, library);
      // Preselects what the opener asked for: with selectUpdates the design's libraries that have
      // an update, with selectDownloads those not downloaded yet.
      if ((selectUpdates && library->updateAvailable) || (selectDownloads && !library->IsDownloaded()))
        designRow->setSelected(true);
      // Takes out all equal locations, because GetLibrariesInDesign may list one several times.
      // What remains after the loop is in no table entry and becomes a warning row.
      inDesign.removeAll(library->location);
    }
    // Just the row in the main tree is hidden. The design's tree still shows a library that has no
    // local copy.
    if (!library->IsAvailable() && onlyLocalBox->isChecked())
      row->setHidden(true);
  }
  for (const cLibraryUniqueIdentifier& location : inDesign)
    CreateUnavailableLibraryItem(location);
  for (QTreeWidget* tree : {availableTree, inUseTree, inDesignTree}) {
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    tree->setSortingEnabled(true);
  }
}

void cManageLibrariesDialog::TabChanged(int index)
{
  const int kind = GetTabKind(index);
  // The four buttons are shared by the tabs, so the old slots have to go first. Otherwise a change
  // from "In Use" to "Available" would leave the toggle button running both Remove and Add.
  for (QPushButton* button : {toggleButton, updateButton, deleteButton, editButton})
    disconnect(button, nullptr, nullptr, nullptr);
  if (kind == tkInDesign) {
    deleteButton->hide();
    connect(toggleButton, &QPushButton::clicked, this, &cManageLibrariesDialog::UseInDesign);
    connect(updateButton, &QPushButton::clicked, this, &cManageLibrariesDialog::UpdateInDesign);
    connect(editButton, &QPushButton::clicked, this, &cManageLibrariesDialog::EditInDesign);
    InDesignLibrarySelectionChanged();
  } else if (kind == tkInUse) {
    // The delete action works on the selection of the available tree, so its button is hidden on
    // the two other tabs.
    deleteButton->hide();
    deleteBundledButton->show();
    installBundledButton->hide();
    connect(toggleButton, &QPushButton::clicked, this, &cManageLibrariesDialog::Remove);
    connect(updateButton, &QPushButton::clicked, this, &cManageLibrariesDialog::UpdateUsed);
    connect(editButton, &QPushButton::clicked, this, &cManageLibrariesDialog::EditUsed);
    // Run by hand, because changing the tab changes no selection and the texts still belong to the
    // tab left behind.
    UsedLibrarySelectionChanged();
  } else {
    deleteButton->show();
    deleteBundledButton->hide();
    installBundledButton->show();
    connect(toggleButton, &QPushButton::clicked, this, &cManageLibrariesDialog::Add);
    connect(updateButton, &QPushButton::clicked, this, &cManageLibrariesDialog::UpdateAvailable);
    connect(deleteButton, &QPushButton::clicked, this, &cManageLibrariesDialog::DeleteOnlineLibraries);
    connect(editButton, &QPushButton::clicked, this, &cManageLibrariesDialog::EditAvailable);
    AvailableLibrarySelectionChanged();
  }
  // Without a current row in the new tab this clears the description.
  DisplayItemInfo(GetTreeOfTab(kind)->currentItem());
}

namespace {

QString ManagerCounted(const char* text, int count)
{
  // "Use" with a count of 3 gives "Use (3)"; with 0 or 1 the text stays plain.
  return count > 1 ? QStringLiteral("%1 (%2)").arg(QLatin1String(text)).arg(count) : QString::fromLatin1(text);
}

} // namespace

// The count is tested first because the constructor fills the trees before it adds a tab. The
// current index is then -1, whose empty title would pass for the available tab.
bool cManageLibrariesDialog::ShowsTree(const QTreeWidget* tree) const
{
  // A row moved out of a tree behind another tab changes that tree's selection; the
  // buttons belong to the tab that is shown.
  return tabWidget->count() > 0 && GetTreeOfTab(GetTabKind(tabWidget->currentIndex())) == tree;
}

void cManageLibrariesDialog::InDesignLibrarySelectionChanged()
{
  if (!ShowsTree(inDesignTree))
    return;
  const QList<QTreeWidgetItem*> rows = inDesignTree->selectedItems();
  // The total also counts warning rows, while the counters below count library entries. Comparing
  // the two disables an action as soon as one selected row does not fit it.
  const int n = rows.size();
  int u = 0;
  int p = 0;
  int e = 0;
  for (const QTreeWidgetItem* row : rows)
    if (const cLbrTocLibrary* library = ManagerRowLibrary(row)) {
      u += library->inUse ? 0 : 1;
      p += library->updateAvailable ? 1 : 0;
      e += library->IsAvailable() ? 1 : 0;
    }
  toggleButton->setText(ManagerCounted("Use", u));
  // With three rows selected, one of them already in use, u is 2 and n is 3: the button reads "Use
  // (2)" but stays disabled.
  toggleButton->setEnabled(u > 0 && u == n);
  editButton->setEnabled(n == 1 && e == 1);
  updateButton->setText(ManagerCounted("Update", p));
  updateButton->setEnabled(p > 0 && p == n);
}

void cManageLibrariesDialog::UsedLibrarySelectionChanged()
{
  if (!ShowsTree(inUseTree))
    return;
  const QList<QTreeWidgetItem*> rows = inUseTree->selectedItems();
  const int n = rows.size();
  int p = 0;
  for (const QTreeWidgetItem* row : rows)
    if (const cLbrTocLibrary* library = ManagerRowLibrary(row))
      p += library->updateAvailable ? 1 : 0;
  toggleButton->setText(ManagerCounted("Remove", n));
  toggleButton->setEnabled(n > 0);
  editButton->setEnabled(n == 1);
  updateButton->setText(ManagerCounted("Update", p));
  // One library with an update is enough here, unlike in the design's tab: UpdateSelectedLibraries
  // skips the rows that have none.
  updateButton->setEnabled(n >= 1 && p >= 1);
}

void cManageLibrariesDialog::AvailableLibrarySelectionChanged()
{
  if (!ShowsTree(availableTree))
    return;
  const QList<QTreeWidgetItem*> rows = availableTree->selectedItems();
  const int n = rows.size();
  int p = 0;
  int deletable = 0;
  for (const QTreeWidgetItem* row : rows)
    if (const cLbrTocLibrary* library = ManagerRowLibrary(row)) {
      p += library->updateAvailable ? 1 : 0;
      // Downloaded (owned or not) and owned without a download: every library the
      // delete action takes.
      if (library->location.IsManaged() && (library->IsDownloaded() || library->IsOwnedByCurrentUser()))
        ++deletable;
    }
  toggleButton->setText(ManagerCounted("Use", n));
  toggleButton->setEnabled(n > 0);
  // Null unless exactly one row is selected, so that the test for a local copy below has a single
  // library to ask.
  const cLbrTocLibrary* single = n == 1 ? ManagerRowLibrary(rows.first()) : nullptr;
  editButton->setEnabled(single && single->IsAvailable());
  updateButton->setText(ManagerCounted("Update", p));
  updateButton->setEnabled(n > 0 && p > 0);
  deleteButton->setText(ManagerCounted("Delete", deletable));
  deleteButton->setEnabled(n > 0 && deletable > 0);
}

void cManageLibrariesDialog::DisplayItemInfo(QTreeWidgetItem* Item)
{
  // No row clears the description; a warning row, which has no entry, leaves both the description
  // and the status as they are.
  if (!Item) {
    description->clear();
    return;
  }
  if (const cLbrTocLibrary* library = ManagerRowLibrary(Item)) {
    description->setHtml(QStringLiteral("<html>") + library->description + QStringLiteral("</html>"));
    // Showing a library wipes the status line, so code that also wants to report something has to
    // call ShowStatus afterwards, as Browse does.
    statusLabel->clear();
  }
}

void cManageLibrariesDialog::OpenLink(const QUrl& Link)
{
  QDesktopServices::openUrl(Link);
  description->setSource(QUrl());
}

// Shows or hides the rows without a local copy in the available tree, then stores the choice,
// which the constructor reads the next time.
void cManageLibrariesDialog::ShowOnlyDownloadedLibrariesChecked(int state)
{
  for (int i = 0; i < availableTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = availableTree->topLevelItem(i);
    if (const cLbrTocLibrary* library = ManagerRowLibrary(row))
      if (!library->IsAvailable())
        row->setHidden(state == Qt::Checked);
  }
  SetOnlyShowLocalLibraries(state == Qt::Checked);
}

void cManageLibrariesDialog::ShowStatus(const QString& text)
{
  statusLabel->setText(text);
}

void cManageLibrariesDialog::SetBundledButtons()
{
  const bool installed = IsLibraryCacheInstalled();
  // One of the two is enabled at a time, depending on the mark of this program version's cache.
  installBundledButton->setEnabled(!installed);
  deleteBundledButton->setEnabled(installed);
}

// ---- Loading the managed-library list

void cManageLibrariesDialog::LoadLibraryList()
{
  // Without a connection there is no list to fetch. The rows stay as they are, but the bundled
  // buttons still get their state, as that part needs no server.
  if (!LibraryService::IsSignedInAndOnline()) {
    ShowStatus(TR("Working offline"));
    SetBundledButtons();
    return;
  }
  ShowStatus(QStringLiteral("Fetching library updates..."));
  // Set before the download starts, because the success slot shows it when the list has arrived.
  doneMessage = QStringLiteral("Done loading libraries");
  cLibraryListDownload* download = DownloadLibraryList();
  connect(download, &cLibraryListDownload::Progress, this, &cManageLibrariesDialog::UpdateProgressBar);
  connect(download, &cLibraryListDownload::Fail, this, &cManageLibrariesDialog::DownloadLibraryListFail);
  connect(download, &cLibraryListDownload::Success, this, &cManageLibrariesDialog::DownloadLibraryListSuccess);
  // Started last, with the signals already connected, so that an early report is not lost.
  cLbrToc::Instance().StartLibraryListDownload();
}

cLibraryListDownload* cManageLibrariesDialog::DownloadLibraryList()
{
  // A relay for one request: the signals of the shared table are passed on through it. It has no
  // parent, and the slot for success or failure deletes it.
  auto* download = new cLibraryListDownload;
  cLbrToc& toc = cLbrToc::Instance();
  // One download each: the table reports every later list download as well.
  connect(&toc, &cLbrToc::DownloadLibraryListProgress, download, &cLibraryListDownload::Progress);
  connect(&toc, &cLbrToc::DownloadLibraryListFail, download, &cLibraryListDownload::Fail);
  connect(&toc, &cLbrToc::DownloadLibraryListSuccess, download, &cLibraryListDownload::Success);
  connect(download, &cLibraryListDownload::Fail, download, [download] { download->disconnect(&cLbrToc::Instance()); });
  connect(download, &cLibraryListDownload::Success, download,
          [download] { cLbrToc::Instance().disconnect(download); });
  // This connection lasts as long as the dialog, and a reload comes through here again. Without
  // the unique flag each reload would add one more warning for the same removed libraries.
  connect(&toc, &cLbrToc::DownloadLibraryListRemovedUrn, this, &cManageLibrariesDialog::ReportUserInvalidLibs,
          Qt::UniqueConnection);
  return download;
}

void cManageLibrariesDialog::DownloadLibraryListSuccess()
{
  // The sender is the relay, which is still emitting its signal, so it is deleted later and not at
  // once.
  if (QObject* download = sender())
    download->deleteLater();
  FillLibraryList();
  ShowStatus(doneMessage);
  SetBundledButtons();
}

void cManageLibrariesDialog::DownloadLibraryListFail(QString Message)
{
  if (QObject* download = sender())
    download->deleteLater();
  // The link target has to match the text that StatusLinkActivated compares. Rows and bundled
  // buttons stay as they were.
  ShowStatus(QStringLiteral("Error updating libraries: %1. <a href=\"#reload_library_list\">Reload</a>").arg(Message));
}

void cManageLibrariesDialog::ReportUserInvalidLibs(QList<QString> Removed)
{
  if (Removed.isEmpty())
    return;
  cItemList list(TR("Warning"), TR("The following libraries were not found on the server: "), QString());
  list.AddItems(Removed);
  // The list merely informs, so there is nothing to cancel.
  if (list.GetCancelButton())
    list.GetCancelButton()->hide();
  list.Execute(QPoint(-1, -1));
}

void cManageLibrariesDialog::UpdateProgressBar(qlonglong Received, qlonglong Total)
{
  ShowTransferProgress(progressBar, Received, Total);
}

void cManageLibrariesDialog::StatusLinkActivated(const QString& Link)
{
  if (Link == QLatin1String("#reload_library_list")) {
    LoadLibraryList();
  } else if (Link == QLatin1String("#retry_library_download")) {
    // With no failed update on record the link does nothing, for example when that update has
    // finished since.
    if (!failedTransaction)
      return;
    ShowStatus(failedTransaction->GetStatusText());
    // Starts the same object again. Its next pointer is untouched, so the updates that waited
    // behind it follow after a success.
    failedTransaction->Start();
  }
}

// ---- Using and removing libraries

void cManageLibrariesDialog::Add()
{
  MoveLibrariesToInUse(availableTree->selectedItems());
}

// Finds the rows of the available tree that belong to the selected design rows. They are needed
// because putting a library in use moves its row to another tree, while the design's row has to
// stay where it is.
void cManageLibrariesDialog::UseInDesign()
{
  QList<QTreeWidgetItem*> rows;
  for (const QTreeWidgetItem* designRow : inDesignTree->selectedItems()) {
    const cLbrTocLibrary* library = ManagerRowLibrary(designRow);
    if (!library)
      continue;
    for (int i = 0; i < availableTree->topLevelItemCount(); ++i)
      if (ManagerRowLibrary(availableTree->topLevelItem(i)) == library) {
        rows << availableTree->topLevelItem(i);
        break;
      }
  }
  MoveLibrariesToInUse(rows);
}

// Puts libraries with a local copy in use at once and downloads the others first. Those move
// later, one by one, when UseDownloadedLibrary handles their success.
void cManageLibrariesDialog::MoveLibrariesToInUse(const QList<QTreeWidgetItem*>& rows)
{
  QStringList names;
  tUpdateChain chain;
  for (QTreeWidgetItem* row : rows) {
    cLbrTocLibrary* library = ManagerRowLibrary(row);
    if (!library)
      continue;
    if (library->IsAvailable()) {
      names << library->GetName();
      UseLibraryItem(row);
      continue;
    }
    // Null for a local file or a copy with conflicting edits; since this call is not interactive,
    // the row is passed over without a question.
    cLibraryUpdate* update = DownloadLibrary(row, false);
    if (!update)
      continue;
    update->SetStatusText(QStringLiteral("Downloading <i>%1</i>...").arg(library->GetName()));
    connect(update, &cTransaction::Success, this, &cManageLibrariesDialog::UseDownloadedLibrary);
    names << library->GetName();
    chain.Append(update);
  }
  // Names the moved libraries together with those still to be downloaded, as Finished shows this
  // text when the last download is through.
  doneMessage = QStringLiteral("Moved %1 to <b>In Use</b>").arg(JoinLibraryNames(names));
  if (chain.first) {
    // Just the first one is started, after the whole chain is linked; an earlier start could
    // finish before its successor is known.
    chain.first->Start();
    ShowStatus(chain.first->GetStatusText());
  } else {
    ShowStatus(doneMessage);
  }
}

void cManageLibrariesDialog::UseLibraryItem(QTreeWidgetItem* row)
{
  cLbrTocLibrary* library = ManagerRowLibrary(row);
  if (!library)
    return;
  UseLibraryLocation(true, library->location);
  ManagerTellFileChanged(library->GetLocalPath());
  emit library->OnLibraryUpdated();
  QTreeWidget* tree = row->treeWidget();
  // A row can belong to one tree at a time. Taking it out passes it to this method without
  // deleting it, and adding it gives it to the tree in use.
  if (tree != inUseTree) {
    if (tree)
      tree->takeTopLevelItem(tree->indexOfTopLevelItem(row));
    inUseTree->addTopLevelItem(row);
  }
  // An added row does not rely on its place of insertion: the tree is sorted again by the column
  // and direction the user chose.
  inUseTree->sortItems(inUseTree->sortColumn(), inUseTree->header()->sortIndicatorOrder());
}

void cManageLibrariesDialog::Finished(cLibraryUpdate* update)
{
  // Forgotten before it goes: a later Retry must not start a deleted transaction.
  if (failedTransaction == update)
    failedTransaction = nullptr;
  // The status comes from the successor while there is one; the closing message waits for the end
  // of the chain.
  if (update->next) {
    update->next->Start();
    ShowStatus(update->next->GetStatusText());
  } else {
    ShowStatus(doneMessage);
  }
  // The update is still emitting its success signal, so it must not be deleted directly.
  // DownloadLibrary has already asked for the same deletion, and a second request does no harm.
  update->deleteLater();
}

// Runs when a download for use has succeeded. The row is looked up by its entry, because the trees
// may have been refilled since the download began and the row of that time deleted.
void cManageLibrariesDialog::UseDownloadedLibrary()
{
  auto* update = qobject_cast<cLibraryUpdate*>(sender());
  if (!update)
    return;
  // Collected before they are moved: UseLibraryItem takes rows out of this tree, which would shift
  // the indexes of a running loop.
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < availableTree->topLevelItemCount(); ++i)
    if (ManagerRowLibrary(availableTree->topLevelItem(i)) == update->GetEntry())
      rows << availableTree->topLevelItem(i);
  for (QTreeWidgetItem* row : rows)
    UseLibraryItem(row);
  // Called even when no row was found, or the chain would stop here.
  Finished(update);
}

void cManageLibrariesDialog::Remove()
{
  QStringList names;
  // selectedItems returns a list of its own, so rows can be taken out of the tree during the loop.
  for (QTreeWidgetItem* row : inUseTree->selectedItems()) {
    cLbrTocLibrary* library = ManagerRowLibrary(row);
    if (!library)
      continue;
    names << library->GetName();
    UseLibraryLocation(false, library->location);
    ManagerTellFileChanged(library->GetLocalPath());
    inUseTree->takeTopLevelItem(inUseTree->indexOfTopLevelItem(row));
    availableTree->addTopLevelItem(row);
    availableTree->sortItems(availableTree->sortColumn(), availableTree->header()->sortIndicatorOrder());
  }
  ShowStatus(QStringLiteral("Removed %1 from <b>In Use</b>").arg(JoinLibraryNames(names)));
}

// Adds library files from disk. A file new to the table gets a row, in the available tree when
// browsed from there and in the tree in use otherwise; a known one counts as a duplicate, except
// where the design's tab can put it in use.
void cManageLibrariesDialog::Browse()
{
  const int kind = GetTabKind(tabWidget->currentIndex());
  // Browsing from the design's tab means a library for the design: it is put in use.
  const bool use = kind != tkAvailable;
  QStringList files;
  if (AskLibrariesToUse(files, ExpandPathVariables(GetProjectDirectory()))) {
    int added = 0;
    int duplicates = 0;
    QList<QTreeWidgetItem*> rows;
    cLbrToc& toc = cLbrToc::Instance();
    for (const QString& path : files) {
      const cLibraryUniqueIdentifier location(path);
      if (cLbrTocLibrary* known = toc.FindLibrary(location)) {
        // From the design's page a library the manager lists out of use (one of the
        // project's folder, say) is put in use; elsewhere it counts as known.
        QTreeWidgetItem* offered = nullptr;
        // The search runs from the design's tab alone, and just for a library that is out of use;
        // in other cases the row stays null and the file counts as a duplicate.
        for (int i = 0; kind == tkInDesign && !known->inUse && !offered && i < availableTree->topLevelItemCount(); ++i)
          if (ManagerRowLibrary(availableTree->topLevelItem(i)) == known)
            offered = availableTree->topLevelItem(i);
        if (!offered) {
          ++duplicates;
          continue;
        }
        UseLibraryItem(offered);
        rows << offered;
        ++added;
        continue;
      }
      UseLibraryLocation(true, location);
      // Looked up again, because the call above should have entered the file in the table. A file
      // still unknown counts neither as added nor as a duplicate.
      cLbrTocLibrary* library = toc.FindLibrary(location);
      if (library) {
        auto* row = new cDeviceListItemLibraryWithIcons(use ? inUseTree : availableTree, library);
        library->Refresh();
        // Refresh may have changed the entry after the row was built, so the row is brought up to
        // date.
        row->RefreshLibraryItem();
        if (!use)
          UseLibraryLocation(false, location);
        rows << row;
        ++added;
      }
      ManagerTellFileChanged(path);
    }
    QTreeWidget* tree = GetTreeOfTab(kind);
    if (!rows.isEmpty()) {
      for (QTreeWidgetItem* row : rows) {
        // Browsing from the design's tab puts the rows in the tree in use, which is not the one
        // shown; such rows are not selected.
        if (row->treeWidget() != tree)
          continue;
        row->setSelected(true);
        tree->setFocus();
        tree->scrollToItem(row);
        DisplayItemInfo(row);
      }
      tree->sortItems(tree->sortColumn(), tree->header()->sortIndicatorOrder());
    }
    // Comes after DisplayItemInfo, which clears the status line.
    ShowStatus(QStringLiteral("Added %1 libraries (and %2 duplicates found).").arg(added).arg(duplicates));
  }
  // The manager is a window of its own, so it is brought to the front again after the file dialog.
  raise();
}

// ---- Downloading and updating

cLibraryUpdate* cManageLibrariesDialog::DownloadLibrary(QTreeWidgetItem* row, bool interactive)
{
  cLbrTocLibrary* library = ManagerRowLibrary(row);
  if (!library || !library->location.IsManaged())
    return nullptr;
  // Local edits matter just when an update is available. A library without one, such as a first
  // download, passes whatever its flag says.
  if (!library->updateAvailable || !ManagerHasLocalEdits(library)) {
    auto* update = new cLibraryUpdate(library);
    cLibraryUpdate::SetChained(update, true);
    connect(update, &cTransaction::Fail, this, &cManageLibrariesDialog::LibraryDownloadFail);
    connect(update, &cLibraryUpdate::Progress, this, &cManageLibrariesDialog::UpdateProgressBar);
    // Should the dialog be gone when it succeeds, nobody else deletes it.
    connect(update, &cTransaction::Success, update, &QObject::deleteLater);
    return update;
  }
  cButtonsOptionDialog question(this, TR("Library with local changes"),
                                TR("The library you're trying to update has local changes. You can edit your library "
                                   "in order to resolve the issue.<br><br>Please, select an action to proceed."),
                                {TR("Edit"), TR("Don't update")});
  // The interactive flag is tested first, so a batch call gets null without a dialog. Choice 0 is
  // "Edit", the first text of the list.
  if (interactive && question.Execute(QPoint(-1, -1)) && question.GetChoice() == 0) {
    ManagerOpenLibraryEditor(library);
    close();
  }
  return nullptr;
}

// A double click acts in column 0, where the icons are, and for managed libraries. It downloads a
// missing copy or updates an old one.
void cManageLibrariesDialog::LibraryClicked(QTreeWidgetItem* Item, int Col)
{
  cLbrTocLibrary* library = ManagerRowLibrary(Item);
  if (Col != 0 || !library || !library->location.IsManaged())
    return;
  // The backup is made before the download can replace the file.
  if (!library->localPath.isEmpty() && QFileInfo::exists(library->localPath))
    KeepBackupCopy(library->localPath);
  // A local copy without a newer version leaves nothing to do.
  if (library->IsAvailable() && !library->updateAvailable)
    return;
  cLibraryUpdate* update = DownloadLibrary(Item, true);
  if (!update)
    return;
  // Read before the start, because a finished download changes the answer; both messages need the
  // state from before.
  const bool available = library->IsAvailable();
  ShowStatus(QStringLiteral("%1 <i>%2</i>...")
               .arg(available ? QStringLiteral("Updating") : QStringLiteral("Downloading"), library->GetName()));
  doneMessage = QStringLiteral("%1 <i>%2</i>")
                  .arg(available ? QStringLiteral("Updated") : QStringLiteral("Downloaded"), library->GetName());
  connect(update, &cTransaction::Success, this, &cManageLibrariesDialog::LibraryUpdated);
  // Connected after LibraryUpdated, so the rows are already refreshed when the edit button is
  // looked at.
  connect(update, &cTransaction::Success, this, [this, library] {
    // The row may be gone by then; the entry's row in the current tree is looked up.
    QTreeWidget* tree = GetTreeOfTab(GetTabKind(tabWidget->currentIndex()));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (ManagerRowLibrary(tree->topLevelItem(i)) == library) {
        EnableEditButtonForSelectedItem(tree->topLevelItem(i));
        return;
      }
  });
  update->Start();
}

void cManageLibrariesDialog::UpdateAvailable()
{
  UpdateSelectedLibraries(availableTree->selectedItems());
}

void cManageLibrariesDialog::UpdateUsed()
{
  UpdateSelectedLibraries(inUseTree->selectedItems());
}

void cManageLibrariesDialog::UpdateInDesign()
{
  UpdateSelectedLibraries(inDesignTree->selectedItems());
}

// Updates the selected libraries one after another. With one row selected, local edits lead to the
// question in DownloadLibrary; with several, the edited ones are left out and named together in
// one warning. Three rows, one of them edited, give a chain of two and a warning with one name.
void cManageLibrariesDialog::UpdateSelectedLibraries(const QList<QTreeWidgetItem*>& rows)
{
  const int n = rows.size();
  QStringList updated;
  QStringList conflicts;
  tUpdateChain chain;
  for (QTreeWidgetItem* row : rows) {
    cLbrTocLibrary* library = ManagerRowLibrary(row);
    if (!library)
      continue;
    if (!library->localPath.isEmpty() && QFileInfo::exists(library->localPath))
      KeepBackupCopy(library->localPath);
    if (!library->updateAvailable)
      continue;
    cLibraryUpdate* update = DownloadLibrary(row, n == 1);
    if (!update) {
      // DownloadLibrary also returns null for a library that is not managed, so the edits are
      // checked before it is called a conflict.
      if (ManagerHasLocalEdits(library))
        conflicts << library->GetName();
      continue;
    }
    connect(update, &cTransaction::Success, this, &cManageLibrariesDialog::LibraryUpdated);
    update->SetStatusText(QStringLiteral("Updating <i>%1</i>...").arg(library->GetName()));
    updated << library->GetName();
    chain.Append(update);
  }
  doneMessage = QStringLiteral("Updated %1").arg(JoinLibraryNames(updated));
  // With a single row the question has already told the user, so no second message follows.
  if (n != 1 && !conflicts.isEmpty())
    ShowMessage(mkWarning | mbOk,
                (conflicts.size() == 1
                   ? TR("This library has local changes: <br> %1 <br>Please, update it individually in order to fix "
                        "possible update conflicts.")
                   : TR("These libraries have local changes: <br> %1 <br>Please, update them individually in order "
                        "to fix possible update conflicts."))
                  .arg(JoinAsHtmlList(conflicts)),
                true);
  // An empty chain leaves the status line alone: no update was started, so the closing text would
  // be untrue.
  if (chain.first) {
    chain.first->Start();
    ShowStatus(chain.first->GetStatusText());
  }
}

void cManageLibrariesDialog::RefreshLibraryItemInTree(cLbrTocLibrary* library, QTreeWidget* tree)
{
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (auto* row = dynamic_cast<cDeviceListItemLibraryWithIcons*>(tree->topLevelItem(i)))
      if (row->library == library) {
        row->RefreshLibraryItem();
        // A tree holds one row per library, so the search ends here.
        break;
      }
  // The refreshed texts may belong in another place, so the tree is sorted again.
  tree->sortItems(tree->sortColumn(), tree->header()->sortIndicatorOrder());
}

void cManageLibrariesDialog::LibraryUpdated()
{
  auto* update = qobject_cast<cLibraryUpdate*>(sender());
  if (!update)
    return;
  if (cLbrTocLibrary* library = update->GetEntry()) {
    // The entry may have two rows, one in the design's tree and one in another, so the three trees
    // are gone through.
    for (QTreeWidget* tree : {availableTree, inUseTree, inDesignTree})
      RefreshLibraryItemInTree(library, tree);
    ManagerTellFileChanged(library->GetLocalPath());
  }
  // Outside the test for the entry, so that the chain goes on without one.
  Finished(update);
}

// Keeps the failed update for the Retry link. Finished is not called, so the rest of the chain
// waits behind it; if the dialog goes first, its destructor deletes them.
void cManageLibrariesDialog::LibraryDownloadFail(QString Error)
{
  ShowStatus(
    QStringLiteral("Error downloading library: %1 <a href=\"#retry_library_download\">Retry</a>").arg(Error));
  // Brings the bar back to an empty state, whatever range the broken transfer had set.
  progressBar->setMaximum(100);
  progressBar->reset();
  if (auto* update = qobject_cast<cLibraryUpdate*>(sender()))
    failedTransaction = update;
}

void cManageLibrariesDialog::EnableEditButtonForSelectedItem(QTreeWidgetItem* Item)
{
  const QTreeWidget* tree = GetTreeOfTab(GetTabKind(tabWidget->currentIndex()));
  const QList<QTreeWidgetItem*> rows = tree->selectedItems();
  // The button belongs to the selection. If the user has moved on to another library during the
  // download, or selected several, it keeps its state.
  if (rows.size() == 1 && ManagerRowLibrary(rows.first()) && ManagerRowLibrary(rows.first()) == ManagerRowLibrary(Item))
    editButton->setEnabled(true);
}

// ---- Editing

void cManageLibrariesDialog::EditLibrary(QTreeWidgetItem* row)
{
  cLbrTocLibrary* library = ManagerRowLibrary(row);
  if (!library)
    return;
  // The manager closes after the editor was asked for; a row without an entry leaves it open.
  ManagerOpenLibraryEditor(library);
  close();
}

void cManageLibrariesDialog::EditAvailable()
{
  // The edit button needs a single selected row, so the first one is the one meant.
  const QList<QTreeWidgetItem*> rows = availableTree->selectedItems();
  if (!rows.isEmpty())
    EditLibrary(rows.first());
}

void cManageLibrariesDialog::EditUsed()
{
  const QList<QTreeWidgetItem*> rows = inUseTree->selectedItems();
  if (!rows.isEmpty())
    EditLibrary(rows.first());
}

void cManageLibrariesDialog::EditInDesign()
{
  const QList<QTreeWidgetItem*> rows = inDesignTree->selectedItems();
  if (!rows.isEmpty())
    EditLibrary(rows.first());
}

// ---- Deleting managed libraries

void cManageLibrariesDialog::DeleteOnlineLibraries()
{
  // The locations are copied out of the entries, so the deletion dialog does not depend on rows
  // that vanish while it runs.
  std::vector<cLibraryUniqueIdentifier> locations;
  for (const QTreeWidgetItem* row : availableTree->selectedItems())
    if (const cLbrTocLibrary* library = ManagerRowLibrary(row))
      if (library->location.IsManaged() && (library->IsAvailable() || library->IsOwnedByCurrentUser()))
        locations.push_back(library->location);
  if (locations.empty())
    return;
  // The warning comes up just when the open design has one of the chosen libraries. Any answer but
  // Yes ends here, before something is deleted.
  if (IsDesignOpen()) {
    QString lines;
    for (const cLibraryUniqueIdentifier& location : GetLibrariesInDesign())
      if (std::find(locations.begin(), locations.end(), location) != locations.end())
        lines += QStringLiteral(" ") + location.GetBaseName() + QStringLiteral("\n");
    if (!lines.isEmpty() &&
        ShowMessage(mkWarning | mbYes | mbNo,
                    TR("The following libraries are used in the current design:\n\n%1\nAre you sure you want to "
                       "delete them? Parts from the libraries will remain in your design.")
                      .arg(lines)) != mbYes)
      return;
  }
  cDeleteManagedLibraryDialog dialog(this, locations);
  connect(&dialog, &cDeleteManagedLibraryDialog::LibraryLocallyDeleted, this,
          &cManageLibrariesDialog::LibraryLocallyDeleted);
  connect(&dialog, &cDeleteManagedLibraryDialog::LibraryDeletedFromServer, this,
          &cManageLibrariesDialog::LibraryDeletedFromServer);
  dialog.Execute(QPoint(-1, -1));
  // Not before the dialog is done: the two slots below find the row of a deleted library among the
  // selected ones.
  availableTree->clearSelection();
  deleteButton->setEnabled(false);
}

// The row and its entry stay, unlike after a deletion on the server. The entry announces its new
// state, and the search ends at the first match.
void cManageLibrariesDialog::LibraryLocallyDeleted(const cLibraryUniqueIdentifier& LibraryId)
{
  for (const QTreeWidgetItem* row : availableTree->selectedItems())
    if (cLbrTocLibrary* library = ManagerRowLibrary(row))
      if (library->location == LibraryId) {
        emit library->OnLibraryUpdated();
        ManagerTellFileChanged(QString());
        return;
      }
}

void cManageLibrariesDialog::LibraryDeletedFromServer(const cLibraryUniqueIdentifier& LibraryId)
{
  for (QTreeWidgetItem* row : availableTree->selectedItems())
    if (cLbrTocLibrary* library = ManagerRowLibrary(row))
      if (library->location == LibraryId) {
        emit library->OnLibraryUpdated();
        ManagerTellFileChanged(QString());
        // The row is gone after this, so the method returns without going on with the loop. The
        // entry is still needed for the design's tree.
        delete row;
        RefreshDeletedFromServerLibraryInDesign(library);
        return;
      }
}

void cManageLibrariesDialog::RefreshDeletedFromServerLibraryInDesign(cLbrTocLibrary* Library)
{
  // Collected first, because deleting a row shifts the indexes of those behind it.
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < inDesignTree->topLevelItemCount(); ++i)
    if (ManagerRowLibrary(inDesignTree->topLevelItem(i)) == Library)
      rows << inDesignTree->topLevelItem(i);
  for (QTreeWidgetItem* row : rows) {
    delete row;
    // The design still has the library, so a warning row takes the place of the deleted one.
    CreateUnavailableLibraryItem(Library->location);
  }
  inDesignTree->sortItems(inDesignTree->sortColumn(), inDesignTree->header()->sortIndicatorOrder());
}

// ---- Copying a URN

void cManageLibrariesDialog::OnCustomContextMenu(const QPoint& Point)
{
  Q_UNUSED(Point);
  const QTreeWidget* tree = GetTreeOfTab(GetTabKind(tabWidget->currentIndex()));
  // The menu is for the current row of the shown tree, not for the place of the click. A local
  // file or a warning row gets no menu.
  const cLbrTocLibrary* library = ManagerRowLibrary(tree->currentItem());
  if (!library || !library->location.IsManaged())
    return;
  QMenu menu(this);
  QAction* copy = menu.addAction(TR("Copy Urn"));
  connect(copy, &QAction::triggered, this, [this] { CopyUrn(); });
  menu.exec(QCursor::pos());
}

void cManageLibrariesDialog::CopyUrn(QTreeWidget* tree)
{
  // A local file has no URN to copy: the clipboard keeps what it holds.
  const cLbrTocLibrary* library = ManagerRowLibrary(tree->currentItem());
  if (library && library->location.IsManaged())
    QApplication::clipboard()->setText(library->location.GetUrn());
}

void cManageLibrariesDialog::CopyUrn()
{
  CopyUrn(GetTreeOfTab(GetTabKind(tabWidget->currentIndex())));
}

// ---- The bundled libraries

void cManageLibrariesDialog::InstallBundledLibraries()
{
  // Used in two cases: after a full installation, and when the user settles for a partial one.
  const auto showInstalled = [this] {
    ManagerTellFileChanged(QString());
    // The table learns of the new copies only from their records.
    cLbrToc::Instance().LoadManagedLibraries();
    FillLibraryList();
    deleteBundledButton->setEnabled(true);
    installBundledButton->setEnabled(false);
  };
  for (;;) {
    ShowStatus(TR("Installing bundled libraries..."));
    // The installation blocks the event loop, so the status has to be painted now to be seen
    // during the work.
    statusLabel->repaint();
    QApplication::processEvents();
    int code = 0;
    QString message;
    if (InstallLibraryCache(code, message)) {
      showInstalled();
      ShowStatus(TR("Bundled libraries installed."));
      return;
    }
    ShowStatus(QString());
    // The other failures carry a message and would not go away by trying again. A failed store has
    // none, so the user is asked instead.
    if (code != lcStoreFailed) {
      ShowError(message);
      return;
    }
    const int answer = ShowMessage(mkError | mbYes | mbNo | mbCancel,
                                   TR("One or more libraries failed to install. Would you like to try downloading "
                                      "them again?"));
    if (answer == mbYes)
      continue;
    // "No" accepts the libraries that did install: they are shown and the cache is marked
    // installed, while -1 leaves the automatic installation as it was. "Cancel" sets no mark and
    // leaves the rows and buttons unchanged.
    if (answer == mbNo) {
      showInstalled();
      MarkLibraryCacheInstalled(1, -1);
    }
    return;
  }
}

void cManageLibrariesDialog::RemoveBundledLibraries()
{
  ShowStatus(TR("Removing bundled libraries..."));
  statusLabel->repaint();
  QApplication::processEvents();
  QString message;
  // Fails just when the list does not load, before a copy is touched, so the rows and buttons can
  // stay as they are.
  if (!RemoveLibraryCache(message)) {
    ShowError(message);
    ShowStatus(QString());
    return;
  }
  ManagerTellFileChanged(QString());
  // The rows are built anew from the table, which the removal has already changed.
  FillLibraryList();
  deleteBundledButton->setEnabled(false);
  installBundledButton->setEnabled(true);
  ShowStatus(TR("Bundled libraries removed."));
}
