/*
 * Builds the main area of the control panel: a tree of design folders on the left and, on the
 * right, a stack that shows either the start page or the preview of the current row. The tree
 * hardly knows what its rows are; it casts each one to cPanelTreeBase and passes expanding,
 * clicks, drags, renames and menus on to it. Update signals of the control panel reach slotUpdate,
 * which refreshes or rebuilds the rows and then brings selection and preview back in step. The
 * top-level rows come from one table of folder kinds, and building them also creates missing user
 * folders on disk. The rename text is shared by all trees, and an empty text means that no rename
 * is running.
 */
#include "UI/ControlPanel/u_panel_main.h"

#include "application/version.h"
#include "cstools.h"
#include "dialogs/filedialog.h"
#include "directories.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "messages.h"
#include "library/u_lbr.h"
#include "u_ctrl/bannernotification.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "webapi/googleanalytics.h"
#include "webapi/libraryservice.h"
#include "webapi/startpagecontent.h"

#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <algorithm>
#include <memory>

namespace PanelTreeState {
// The old name of the row being renamed, or empty. itemChanged is raised for changes made by the
// program as well as by the user, and this text is how slotCommitData tells a rename from the
// rest.
QString& RenameText()
{
  static QString text;
  return text;
}
}  // namespace PanelTreeState

// ---- cPanelTree

cPanelTree::cPanelTree(QWidget* parent) : cTreeWidget(parent, QStringLiteral("ControlPanel.Header1"))
{
  // A double click activates the row, which runs its DefaultAction; expanding on it as well would
  // open or close the branch at the same time.
  setExpandsOnDoubleClick(false);
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setDragEnabled(true);
  setAcceptDrops(true);
  setAutoExpandDelay(750);
  // The sort column and order must be set before sorting is enabled, because enabling it sorts at
  // once by whatever the header indicator says.
  header()->setSortIndicator(0, Qt::AscendingOrder);
  setSortingEnabled(true);
  setRootIsDecorated(true);
  setColumnCount(4);
  setAlternatingRowColors(true);
  setHeaderLabels({TR("Name"), QString(), TR("Description"), TR("Last Modified")});
  setColumnWidth(1, 20);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { slotCurrentChanged(item); });
  connect(this, &QTreeWidget::itemActivated, this, &cPanelTree::slotActivated);
  connect(this, &QTreeWidget::itemClicked, this, &cPanelTree::slotClicked);
  connect(this, &QTreeWidget::itemCollapsed, this, &cPanelTree::slotItemCollapsed);
  connect(this, &QTreeWidget::itemExpanded, this, &cPanelTree::slotItemExpanded);
  connect(this, &QWidget::customContextMenuRequested, this, &cPanelTree::slotContextMenu);
  connect(this, &QTreeWidget::itemChanged, this, &cPanelTree::slotCommitData);
  // Expanding a directory inserts its children, so both signals ask for a fit. The request is
  // deferred, so the measuring sees the rows that slotItemExpanded has just caused to be filled
  // in.
  connect(this, &QTreeWidget::itemExpanded, this, &cPanelTree::FitNameColumnLater);
  connect(model(), &QAbstractItemModel::rowsInserted, this, &cPanelTree::FitNameColumnLater);
  // The window is looked up once, here. The parent passed in must already lie inside the control
  // panel, otherwise the tree never hears its update and sort signals.
  if (auto* panel = qobject_cast<cControlPanel*>(window())) {
    connect(panel, &cControlPanel::UpdateTree, this, &cPanelTree::slotUpdate);
    connect(panel, &cControlPanel::SortTree, this, &cPanelTree::slotSort);
  }
}

// C++ destroys the members of this class before the QTreeWidget base deletes its rows, so without
// the explicit clear the rows would outlive the icon list.
cPanelTree::~cPanelTree()
{
  // The items go while the icons they point to are still there, and tell nobody: the
  // main area around the tree is being destroyed too.
  blockSignals(true);
  clear();
  // A rename still open goes with the tree: another tree must not take its old name
  // for one of its own items.
  PanelTreeState::RenameText() = QString();
}

// Merges many requests into one. Filling a folder with 200 files raises the insert signal again
// and again, but only the first call starts the timer, and the fit runs once when control is back
// in the event loop.
void cPanelTree::FitNameColumnLater()
{
  if (nameFitPending)
    return;
  nameFitPending = true;
  QTimer::singleShot(0, this, &cPanelTree::FitNameColumn);
}

// The width at which no open row and no visible header text of column 0 is cut. BuildTopLevelItems
// uses it directly, without the limit that FitNameColumn applies.
int cPanelTree::NameColumnNeeds() const
{
  // The view measures the open rows with their indentation, as resizeColumnToContents does.
  int needed = sizeHintForColumn(0);
  if (!header()->isHidden())
    needed = std::max(needed, header()->sectionSizeHint(0));
  return needed;
}

void cPanelTree::FitNameColumn()
{
  // Reset before the visibility test, so that a request made while the tree is hidden does not
  // block the one from showEvent.
  nameFitPending = false;
  // A hidden tree has no width to share yet: its first show fits it.
  if (!isVisible())
    return;
  int needed = NameColumnNeeds();
  // A deep tree must not push the descriptions out of the window: past two thirds of the
  // view the names are cut as before, and a width the user chose wider is kept.
  const int room = viewport()->width() * 2 / 3;
  if (room > 0)
    needed = std::min(needed, room);
  // The column only grows. In a view 900 wide the limit is 600: names that need 700 get 600, while
  // a column already at 650 keeps its width.
  if (needed > columnWidth(0))
    setColumnWidth(0, needed);
}

void cPanelTree::showEvent(QShowEvent* event)
{
  cTreeWidget::showEvent(event);
  FitNameColumnLater();
}

// The caller gets a pointer into fileIcons and rows keep such pointers, so the container must not
// move its elements when it grows, and an entry must not be removed while a row uses it. Each call
// adds an entry, even for a path asked before.
const QIcon* cPanelTree::IconForFile(const QString& path)
{
  static std::unique_ptr<QFileIconProvider> provider;
  if (!provider)
    provider = std::make_unique<QFileIconProvider>();
  fileIcons.push_back(provider->icon(QFileInfo(path)));
  return &fileIcons.back();
}

const QString& cPanelTree::GetRenameText()
{
  return PanelTreeState::RenameText();
}

void cPanelTree::SetRenameText(const QString& text)
{
  PanelTreeState::RenameText() = text;
}

void cPanelTree::slotItemExpanded(QTreeWidgetItem* Item)
{
  // The second argument says whether the user opened the row. During a drag the view opens
  // branches by itself when the pointer rests on them, and those count as not interactive.
  if (auto* item = dynamic_cast<cPanelTreeBase*>(Item))
    item->ExpandedChanged(true, !dragging);
}

void cPanelTree::slotItemCollapsed(QTreeWidgetItem* Item)
{
  if (auto* item = dynamic_cast<cPanelTreeBase*>(Item))
    item->ExpandedChanged(false, false);
}

void cPanelTree::slotActivated(QTreeWidgetItem* Item, int Column)
{
  Q_UNUSED(Column);
  if (auto* item = dynamic_cast<cPanelTreeBase*>(Item))
    item->DefaultAction();
}

void cPanelTree::slotClicked(QTreeWidgetItem* Item, int Column)
{
  // Column 1 holds the used mark; clicks on the other columns only select.
  if (Column != 1)
    return;
  if (auto* item = dynamic_cast<cPanelTreeBase*>(Item))
    item->ToggleUsed();
}

// Ends an in-place rename. It does nothing unless a rename text is set, so summary, date and icon
// changes pass through without effect.
void cPanelTree::slotCommitData(QTreeWidgetItem* RenamedItem, int Column)
{
  Q_UNUSED(Column);
  if (PanelTreeState::RenameText().isEmpty())
    return;
  auto* item = dynamic_cast<cPanelTreeBase*>(RenamedItem);
  if (!item)
    return;
  const QString old = PanelTreeState::RenameText();
  const QString renamed = item->text(0);
  // Cleared before Rename is called and before the old name is put back, because both can change
  // the item's text and so enter this slot again.
  PanelTreeState::RenameText() = QString();
  if (renamed == old)
    return;
  // Setting the old name again raises this signal once more, with no rename running.
  if (renamed.isEmpty() || !item->Rename(renamed))
    item->setText(0, old);
}

void cPanelTree::slotContextMenu(const QPoint& pos)
{
  auto* item = dynamic_cast<cPanelTreeBase*>(currentItem());
  if (!item)
    return;
  // ContextMenu hands over a new menu, and the pointer deletes it after exec returns. The menu
  // belongs to the current row, not to the row at the given position. A chosen action may delete
  // the row, so the item is not used afterwards.
  std::unique_ptr<QMenu> menu(item->ContextMenu());
  if (menu && !menu->actions().isEmpty())
    menu->exec(viewport()->mapToGlobal(pos));
}

void cPanelTree::slotCurrentChanged(QTreeWidgetItem* item)
{
  // Moving to another row abandons the rename; the old name must not be applied to a later change
  // of a different row.
  PanelTreeState::RenameText() = QString();
  // While slotUpdate runs, the current row changes as rows vanish and are selected again. Those
  // steps are not displayed; slotUpdate displays the final row itself.
  if (item && !updating)
    if (auto* shown = dynamic_cast<cPanelTreeBase*>(item))
      shown->Display();
}

void cPanelTree::slotSort()
{
  sortItems(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
}

// Refreshes the tree after a change on disk or in the settings. The name "*" rebuilds all
// top-level rows, and any other name is passed to Refresh as the changed path. Without a path to
// select, the current row is remembered and found again. IsProject confines the work to the
// projects row, and like ForceOpen it lets the search open closed branches.
void cPanelTree::slotUpdate(QString Name, QString Selected, bool IsProject, bool Explicitely, bool ForceOpen)
{
  cBusyCursor busy;
  updating = true;
  bool byKey = false;
  if (Selected.isEmpty())
    if (auto* current = dynamic_cast<cPanelTreeBase*>(currentItem())) {
      // Kept as text and not as a pointer, because the refresh may delete the row.
      Selected = GetItemKey(current);
      byKey = true;
    }
  bool reselected = false;
  if (Name == QLatin1String("*")) {
    // A rebuild selects nothing, so reselected stays false and the preview is emptied below.
    BuildTopLevelItems(this);
  } else {
    QList<cPanelTreeBase*> items;
    if (IsProject) {
      if (projectsItem)
        items << projectsItem;
    } else {
      for (int i = 0; i < topLevelItemCount(); ++i)
        if (auto* item = dynamic_cast<cPanelTreeBase*>(topLevelItem(i)))
          items << item;
    }
    for (cPanelTreeBase* item : items) {
      // The result is not used: a top-level row stays even when its folder is gone, and only a
      // rebuild replaces it.
      item->Refresh(Name, Explicitely);
      if (!Selected.isEmpty() && SelectItemByPath(item, Selected, byKey, IsProject || ForceOpen))
        if (auto* current = dynamic_cast<cPanelTreeBase*>(currentItem())) {
          // Needed because slotCurrentChanged shows nothing while updating is set.
          current->Display();
          reselected = true;
        }
    }
  }
  if (cPanelDisplay* pane = cPanelDisplay::Instance()) {
    if (!reselected) {
      pane->setHtml(QString());
    } else if (Explicitely) {
      // Set anew, the pictures are fetched anew.
      const QString html = pane->toHtml();
      pane->setHtml(QString());
      pane->setHtml(html);
    }
  }
  updating = false;
}

// Depth-first search for the row with this path or key, which it makes current. Without expand
// only branches that are already open are searched. With it, closed ones are opened on the way,
// which is also what fills a directory's children, and are closed again if they did not hold the
// row.
bool cPanelTree::SelectItemByPath(cPanelTreeBase* item, const QString& path, bool byKey, bool expand)
{
  if (!item)
    return false;
  const QString text = byKey ? GetItemKey(item) : item->GetPath(false, QString());
  if (ComparePaths(text, path) == 0) {
    if (QTreeWidget* tree = item->treeWidget()) {
      tree->setCurrentItem(item);
      tree->scrollToItem(item);
    }
    if (expand)
      item->setExpanded(true);
    return true;
  }
  const bool wasExpanded = item->isExpanded();
  if (expand && !wasExpanded) {
    const QString own = item->GetPath(false, QString());
    // Opens only a branch that can contain the path. The added slash keeps similar names apart:
    // for the row "/p/a" and the path "/p/ab/x", the first five characters "/p/ab" differ from
    // "/p/a/", so the branch stays closed. A row without a path of its own cannot be ruled out and
    // is opened.
    if (own.isEmpty() ||
        ComparePaths((path + QLatin1Char('/')).left(own.size() + 1), own + QLatin1Char('/')) == 0)
      item->setExpanded(true);
  }
  if (item->isExpanded())
    for (int i = 0; i < item->childCount(); ++i)
      if (SelectItemByPath(dynamic_cast<cPanelTreeBase*>(item->child(i)), path, byKey, expand))
        return true;
  // Undoes only what this call opened; a branch the user had open stays open.
  if (expand && !wasExpanded)
    item->setExpanded(false);
  return false;
}

// Joins path and name of each row from the top level down to the item. The same file can be listed
// under two different rows, and the ancestors in the key keep those two apart where the path alone
// would not.
QString cPanelTree::GetItemKey(cPanelTreeBase* item)
{
  QString key;
  for (QTreeWidgetItem* part = item; part; part = part->parent()) {
    auto* base = dynamic_cast<cPanelTreeBase*>(part);
    key.prepend((base ? base->GetPath(true, QString()) : QString()) + part->text(0));
  }
  return key;
}

// Only the first of several dropped URLs counts. A URL that is not a local file, such as a web
// link, gives an empty text, so CanDrop and Drop must cope with an empty path.
QString cPanelTree::GetDroppedFileName(const QMimeData* data)
{
  if (!data || !data->hasUrls() || data->urls().isEmpty())
    return QString();
  return data->urls().first().toLocalFile();
}

void cPanelTree::mousePressEvent(QMouseEvent* event)
{
  // The middle button is kept from the base class, so it neither selects a row nor starts a drag.
  if (event->buttons() & Qt::MiddleButton)
    return;
  cTreeWidget::mousePressEvent(event);
}

void cPanelTree::keyPressEvent(QKeyEvent* event)
{
  // When StartRename refuses, the key ends here; passed on, it would reach the view's own edit
  // trigger and could open an editor on a row that must keep its name.
  if (event->key() == Qt::Key_F2)
    if (auto* item = dynamic_cast<cPanelTreeBase*>(currentItem()); item && !item->StartRename()) {
      event->accept();
      return;
    }
  cTreeWidget::keyPressEvent(event);
}

void cPanelTree::dragEnterEvent(QDragEnterEvent* event)
{
  // The base class runs first for its own bookkeeping, and the verdict set after it is the one
  // that counts. It accepts any URL; whether a row takes the file is decided in dragMoveEvent.
  cTreeWidget::dragEnterEvent(event);
  if (event->mimeData()->hasUrls() && !(event->mouseButtons() & Qt::MiddleButton))
    event->acceptProposedAction();
  else
    event->ignore();
}

void cPanelTree::dragMoveEvent(QDragMoveEvent* event)
{
  cTreeWidget::dragMoveEvent(event);
  auto* item = dynamic_cast<cPanelTreeBase*>(itemAt(event->pos()));
  if (event->mimeData()->hasUrls() && !(event->mouseButtons() & Qt::MiddleButton) && item) {
    // Marks the row under the pointer as the target. This also shows it in the preview, as any
    // change of the current row does.
    setCurrentItem(item);
    if (item->CanDrop(GetDroppedFileName(event->mimeData()), event->proposedAction(), event->keyboardModifiers())) {
      event->acceptProposedAction();
      return;
    }
  }
  event->ignore();
}

// The base class is not called, because it would try to insert the data as rows of its own. The
// item's Drop does the work on the files, and its result decides whether the drop is accepted.
void cPanelTree::dropEvent(QDropEvent* event)
{
  auto* item = dynamic_cast<cPanelTreeBase*>(itemAt(event->pos()));
  if (event->mimeData()->hasUrls() && item &&
      item->Drop(GetDroppedFileName(event->mimeData()), event->proposedAction(), event->keyboardModifiers()))
    event->acceptProposedAction();
  else
    event->ignore();
}

// Replaces the view's own version, which would remove the selected rows after a move. Top-level
// rows cannot be dragged. The parent call is qualified because a row inherits one from QObject and
// another from QTreeWidgetItem.
void cPanelTree::startDrag(Qt::DropActions supportedActions)
{
  Q_UNUSED(supportedActions);
  auto* item = dynamic_cast<cPanelTreeBase*>(currentItem());
  if (!item || !item->QTreeWidgetItem::parent())
    return;
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(item->GetPath(true, QString()))});
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  dragging = true;
  // Blocks until the drag ends, while hover and expand events keep arriving; the dragging flag
  // covers exactly this time. After an accepted move the row may be gone, so the item is used
  // again only when nothing was dropped.
  const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction);
  dragging = false;
  // Hovering moved the current item along.
  if (result == Qt::IgnoreAction)
    setCurrentItem(item);
}

// ---- Top-level entries

namespace PanelTreeState {
// One kind of folder, shown as one top-level row.
struct tFolderKind {
  // The rows sort by this character, so it and not the place in the table sets their order.
  // BuildTopLevelItems also tests for 'A' and 'Z'.
  char type;
  const char* name;
  // The key GetPanelDirectories is called with; it is also part of the name under which the file
  // dialog is opened.
  const char* kind;
  const char* filter;
  // Fills the DESCRIPTION file of a newly made user folder.
  const char* label;
  // Returns the configured folders as a list separated by ";".
  QString (*getter)(int flags);
};

const tFolderKind folderKinds[] = {
    {'A', "Libraries", "Lbr", "*.lbr", "Libraries",
     GetLibraryDirectories},
    {'B', "Design Blocks", "Dbl", "*.dbl",
     "Design Blocks", GetDesignBlockDirectories},
    {'C', "Design Rules", "Dru", "*.dru",
     "Design Rules", GetDesignRulesDirectories},
    {'D', "User Language Programs", "Ulp", "*.ulp",
     "DAZ Files", GetUlpDirectories},
    {'E', "Scripts", "Scr", "*.scr", "SCR Scripts",
     GetScriptDirectories},
    {'F', "CAM Jobs", "Cam", "*.cam", "CAM Files",
     GetCamDirectories},
    {'G', "SPICE Models", "SimModels", "*.mdl",
     "SPICE Models", GetSimulationModelDirectories},
    {'Z', "Projects", "Epf", "*", "Projects",
     GetProjectsDirectories},
};

// Compares exactly, including case; null for an unknown kind.
const tFolderKind* FindKind(const QString& kind)
{
  for (const tFolderKind& entry : folderKinds)
    if (kind == QLatin1String(entry.kind))
      return &entry;
  return nullptr;
}

// The names and labels of the table, translated where they are shown.
QString Translated(const char* text)
{
  return Translate(KELVO_SOURCE_FILE, text, nullptr);
}

// Built once, at the first call, and the same text is returned from then on.
const QString& LibrariesDescription()
{
  static const QString text =
      TR("<h3>Libraries</h3>\n"
         "<p>Local libraries are the library files in the folders of the directory preferences (Options &gt; "
         "Directories).</p>\n"
         "<p>Managed libraries are the public libraries of the <a href=\"%1\">library service</a>, sorted by their "
         "managed folders.</p>\n"
         "<p>The libraries supplied with the program come without any guarantee of accuracy; check every part "
         "against its data sheet.</p>\n"
         "<p>To choose the libraries in use, right-click on Libraries and pick \"Open library manager\". The "
         "ADD command of the schematic and layout editors takes parts from the libraries in use.</p>\n"
         "<p>The file library.txt in the doc folder tells more.</p>")
          .arg(GetLibraryServiceUrl());
  return text;
}

// The file of that name that the program brings in a folder of the list; empty when
// it brings none.
QString FindSuppliedFile(const QString& folderList, const QString& name)
{
  // The first hit in list order wins, and folders outside the program's own are passed over even
  // when they hold a file of that name.
  for (const QString& folder : folderList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (!IsInProgramFolder(folder))
      continue;
    const QString candidate = ExpandPathVariables(folder) + QLatin1Char('/') + name;
    if (QFileInfo(candidate).isFile())
      return candidate;
  }
  return QString();
}

// Offers the start-up file of the kind (the script "kelvo.scr", the rules
// "default.dru") that the program brings for the newly made user folder of its list.
// Without such a file, or without anybody to answer, nothing is asked.
void OfferStartupFile(const QString& title, const QString& question, const QString& kind,
                      const QString& folderList, const QString& name, const QString& extension)
{
  // A -C command runs unattended even where windows can be seen: nobody waits at the
  // panel to answer a question, and the command would wait for ever.
  if (IsUnattendedRun() || HasStartCommand())
    return;
  // The target is looked up as the writable folder of the list, so GetPanelDirectories must have
  // created the folder before it calls this function.
  const QString supplied = FindSuppliedFile(folderList, name);
  const QString folder = ExpandPathVariables(FindWritableFolder(folderList));
  if (supplied.isEmpty() || folder.isEmpty())
    return;
  const QString target = folder + QLatin1Char('/') + name;
  // The copy would not replace it.
  if (QFileInfo::exists(target))
    return;
  // The three values go in with a single arg call, so a "%1" inside a path is not taken for a
  // placeholder. The Ignore button serves as "Choose File...", and any answer other than it or Yes
  // copies nothing.
  const int answer = AskWithButtonTexts(
      mkInfo | mbYes | mbIgnore | mbNo,
      question.arg(QDir::toNativeSeparators(supplied), QDir::toNativeSeparators(folder), name),
      {{mbYes, TR("&Copy")}, {mbIgnore, TR("C&hoose File...")}, {mbNo, TR("&Don't Copy")}});
  QString source = supplied;
  if (answer == mbIgnore) {
    QString chosen;
    if (!AskFileName(chosen, title, QStringLiteral("Directories.") + kind, GetDirectoryPart(supplied), name,
                     extension, afShowDialog) ||
        chosen.isEmpty())
      return;
    if (!QFileInfo(chosen).isFile()) {
      ShowError(TR("'%1' is not a file: nothing was copied.").arg(QDir::toNativeSeparators(chosen)));
      return;
    }
    // Only what the program brings is copied for the user; a file of the user's own
    // goes into the folder by the user's hand.
    if (!IsInProgramFolder(chosen)) {
      ShowError(TR("'%1' was not copied: only a file that comes with the program is copied here.\n\n"
                   "To use a file of your own, copy it into '%2' under the name %3.")
                    .arg(QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(folder), name));
      return;
    }
    source = chosen;
  } else if (answer != mbYes) {
    return;
  }
  if (!QFile::copy(source, target))
    ShowError(TR("Can't copy '%1' to '%2'").arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
}
}  // namespace PanelTreeState

// Returns the folder list of the kind as configured, and on the way creates those user folders
// that do not exist yet. Everything inside the loop happens only for a folder made just now: with
// one existing, one missing and one program folder in the list, only the missing one is created,
// offered a start-up file and given a description. An unknown kind gives an empty list.
QString GetPanelDirectories(const QString& kind)
{
  using namespace PanelTreeState;
  const tFolderKind* entry = FindKind(kind);
  if (!KELVO_ASSERT(entry))
    return QString();
  const QString list = entry->getter(0);
  for (const QString& folder : list.split(QLatin1Char(';'))) {
    const QString path = ExpandPathVariables(folder);
    if (path.isEmpty() || IsInProgramFolder(path) || QFileInfo::exists(path))
      continue;
    // A folder that cannot be made is passed over without a message and stays in the returned
    // list.
    if (!QDir().mkpath(path))
      continue;
    if (kind == QLatin1String("Scr"))
      OfferStartupFile(TR("Script"),
                       TR("Copy the start-up script into your folder?\n\n"
                          "The program comes with the start-up script %1, which an editor runs when it opens. "
                          "A copy in %2 (named %3) runs in its place, and you can change it there.\n\n"
                          "Don't Copy copies nothing: the program's own script is run."),
                       kind, list, QStringLiteral("kelvo.scr"), QStringLiteral(".scr"));
    else if (kind == QLatin1String("Dru"))
      OfferStartupFile(TR("Design Rules"),
                       TR("Copy the default design rules into your folder?\n\n"
                          "The program comes with the design rules %1. New boards take their rules from %3 in %2, "
                          "where you can change them.\n\n"
                          "Don't Copy copies nothing: new boards get the built-in rules."),
                       kind, list, QStringLiteral("default.dru"), QStringLiteral(".dru"));
    QFile description(path + QStringLiteral("/DESCRIPTION"));
    if (description.open(QIODevice::WriteOnly | QIODevice::Truncate))
      description.write(TR("<b>User %1</b>\n<p>\nThis folder contains user %1 files.")
                            .arg(Translated(entry->label))
                            .toUtf8());
  }
  return list;
}

// Empties the tree and makes one row per folder kind. It runs at start-up and again for each "*"
// update, and it can touch the disk and ask questions through GetPanelDirectories.
void BuildTopLevelItems(cPanelTree* tree)
{
  using namespace PanelTreeState;
  const QString& librariesDescription = LibrariesDescription();
  tree->setIconSize(QSize(16, 16));
  // Off while rows are added, so the tree sorts once at the end and not after each insertion.
  tree->setSortingEnabled(false);
  const bool first = tree->topLevelItemCount() == 0;
  if (!first)
    tree->clear();
  // The clear above deleted the row this pointer referred to, so it must not survive until the new
  // projects row is made.
  tree->SetProjectsItem(nullptr);
  for (const tFolderKind& entry : folderKinds) {
    const bool libraries = entry.type == 'A';
    // A kind without configured folders gets no row. Libraries are the exception, as that row also
    // takes the managed library folder.
    if (!libraries && entry.getter(0).isEmpty())
      continue;
    auto* item = new cPanelTreeDir(tree, Translated(entry.name), GetPanelDirectories(QLatin1String(entry.kind)),
                                   libraries ? GetManagedLibraryDirectory() : QString(),
                                   QLatin1String(entry.filter), entry.type, false);
    if (libraries)
      item->SetDescription(librariesDescription, true);
    if (entry.type == 'Z')
      tree->SetProjectsItem(item);
  }
  tree->setCurrentItem(nullptr);
  // Measuring polishes the tree, which restores the widths of the last run first: a
  // Name column the user left wider stays so.
  if (first) {
    const int needed = tree->NameColumnNeeds();
    if (needed > tree->columnWidth(0))
      tree->setColumnWidth(0, needed);
  }
  tree->setSortingEnabled(true);
}

// ---- cPanelMain

cPanelMain::cPanelMain(QWidget* parent) : cSplitter(Qt::Horizontal, parent, QStringLiteral("ControlPanel.Splitter"))
{
  setChildrenCollapsible(false);
  setContentsMargins(0, 0, 0, 0);
  tree = new cPanelTree(this);
  addWidget(tree);

  auto* preview = new QSplitter(Qt::Vertical);
  auto* display = new cPanelDisplay(preview);
  auto* list = new cPanelDisplayList(preview);
  preview->addWidget(display);
  preview->addWidget(list);
  preview->setStretchFactor(0, 3);
  preview->setStretchFactor(1, 1);
  list->hide();

  cStartPageContent* start = cStartPageContent::Instance();
  connect(start, &cStartPageContent::KelvoUpdateAvailable, this, &cPanelMain::SetUpdateAvailable);
  stack = new QStackedWidget;
  stack->setObjectName(QStringLiteral("ControlPanelStackedDisplay"));
  // The order fixes the page numbers: 0 is the start page and 1 the preview, as HomeToggled and
  // PreviewToggled expect.
  stack->addWidget(start->GetView());
  stack->addWidget(preview);

  auto* column = new QWidget;
  column->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(column);
  layout->setObjectName(QStringLiteral("ControlPanelStackedDisplayContainer"));
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* toolBar = new QToolBar;
  toolBar->setObjectName(QStringLiteral("ControlPanelToolBar"));
  toolBar->setFloatable(false);
  toolBar->setMovable(false);
  toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  toolBar->setIconSize(QSize(16, 16));
  homeButton = new QPushButton(TR("Home"));
  homeButton->setObjectName(QStringLiteral("ControlPanelStartPageBtn"));
  homeButton->setCheckable(true);
  previewButton = new QPushButton(TR("Preview"));
  previewButton->setObjectName(QStringLiteral("ControlPanelPreviewBtn"));
  previewButton->setCheckable(true);
  updateButton = new QPushButton;
  updateButton->setObjectName(QStringLiteral("ControlPanelUpdateBtn"));
  toolBar->addWidget(homeButton);
  toolBar->addWidget(previewButton);
  auto* spacer = new QWidget;
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  toolBar->addWidget(spacer);
  // A widget in a tool bar is shown and hidden through the action that addWidget returns, so the
  // action is kept and not just the button.
  updateAction = toolBar->addWidget(updateButton);
  updateAction->setVisible(false);

  banner = new cBannerNotification;
  layout->addWidget(toolBar);
  layout->addWidget(banner);
  layout->addWidget(stack);

  connect(homeButton, &QPushButton::toggled, this, &cPanelMain::HomeToggled);
  connect(previewButton, &QPushButton::toggled, this, &cPanelMain::PreviewToggled);
  connect(updateButton, &QPushButton::pressed, this, &cPanelMain::UpdateAvailableLink);

  addWidget(column);
  // Comes after the connections, so that HomeToggled runs and selects the start page.
  homeButton->setChecked(true);
  // The tree is filled before HideStartPage is connected; otherwise a change of the current row
  // during the build could switch away from the start page.
  BuildTopLevelItems(tree);
  setOpaqueResize(true);
  connect(tree, &QTreeWidget::currentItemChanged, this, &cPanelMain::HideStartPage);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

cPanelMain::~cPanelMain() = default;

// The two buttons act as a pair, and only the one switched on does anything. Switching the other
// off raises its signal with false, which returns at once, so the two slots do not call each other
// endlessly.
void cPanelMain::HomeToggled(bool checked)
{
  if (!checked)
    return;
  homeButton->setChecked(true);
  previewButton->setChecked(false);
  stack->setCurrentIndex(0);
}

void cPanelMain::PreviewToggled(bool checked)
{
  if (!checked)
    return;
  previewButton->setChecked(true);
  homeButton->setChecked(false);
  stack->setCurrentIndex(1);
}

// Runs whenever the current row of the tree changes, so that choosing a row brings its preview to
// the front.
void cPanelMain::HideStartPage()
{
  previewButton->setChecked(true);
}

void cPanelMain::ShowStartPage()
{
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("controlpanel"), QStringLiteral("click"),
                                        QStringLiteral("start-page"), 0);
  homeButton->setChecked(true);
}

void cPanelMain::SetUpdateAvailable(QString Version, QString Url, QString Text)
{
  const QVersionNumber own = QVersionNumber::fromString(GetVersionString());
  const QVersionNumber offered = QVersionNumber::fromString(Version);
  // Versions are compared number by number, not as text: 9.10 is newer than 9.9. An equal or older
  // offer is ignored, and so is a version text that cannot be read, which yields an empty version
  // number.
  if (QVersionNumber::compare(offered, own) <= 0)
    return;
  ShowStartPage();
  updateAction->setVisible(true);
  updateButton->setText(!Text.isEmpty() ? Text : QStringLiteral("%1 %2").arg(TR("Update to"), Version));
  updateLink = Url;
}

void cPanelMain::UpdateAvailableLink()
{
  // The link was stored by SetUpdateAvailable, which also makes the button visible. fromUserInput
  // accepts an address without a scheme.
  QDesktopServices::openUrl(QUrl::fromUserInput(updateLink));
  GoogleAnalytics::Instance().SendEvent(QStringLiteral("controlpanel"), QStringLiteral("click"),
                                        QStringLiteral("update"), 0);
}
