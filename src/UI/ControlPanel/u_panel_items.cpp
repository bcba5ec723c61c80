/*
 * Builds the entries of the control panel's tree from folders and files and gives them their
 * names, icons, descriptions, menus and previews. A folder reads its contents when it is expanded
 * and picks an item class for each file by its extension. A refresh travels from folder to
 * children; a child that answers false no longer exists on disk and is deleted by its folder.
 * Display() runs through the base class first, which clears the shared pane of the previous item's
 * links, and then lets the derived class add its own. The preview drawing is one cache for all
 * items, so it has to be loaded right before it is used.
 */
#include "UI/ControlPanel/u_panel_items.h"

#include "controls/iconset.h"
#include "cstools.h"
#include "directories.h"
#include "dialogs/u_dialog.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "languages.h"
#include "library/lbrtoc.h"
#include "library/librarydialogs.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_boardshape.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "print/print.h"
#include "texttools.h"
#include "editor/drawingimages.h"
#include "geometry/units.h"
#include "model/layerset.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_display.h"
#include "UI/ControlPanel/u_panel_main.h"
#include "UI/ControlPanel/u_panel_managed.h"
#include "operations/async/transactionmanager.h"
#include "UI/textwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextEdit>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>

namespace PanelItemState {
const QString descriptionFile = QStringLiteral("DESCRIPTION");
// A folder in the projects tree that holds this file is shown as a project.
const QString projectFile = QStringLiteral("kelvo.epf");

// An icon made from a null pixmap: column 1 of an item without a used mark.
const QIcon& NoIcon()
{
  // Created on the first call, because a QPixmap needs a running application. The icon counts as
  // null, and that is what ToggleUsed() tests to find items without a mark.
  static const QIcon icon{QPixmap()};
  return icon;
}

// The form in which directory children are remembered across a refresh.
QString KnownKey(const QString& path)
{
  // Links are resolved and upper case is dropped, so that two spellings of one entry give one key.
  // RefreshChild() stores the keys and Fill() looks them up, so both have to use this function.
  return QDir::toNativeSeparators(ResolveLink(path).toLower());
}

// The sort column and order the tree shows.
void HeaderSort(const QTreeWidget* tree, int& column, Qt::SortOrder& order)
{
  // The outputs are set even for an item outside a tree: column 0, ascending.
  column = 0;
  order = Qt::AscendingOrder;
  if (tree && tree->header()) {
    column = tree->header()->sortIndicatorSection();
    order = tree->header()->sortIndicatorOrder();
  }
}

// Needed after entries were added with sorting switched off, or one by one; it uses the order the
// header shows at that moment.
void SortChildren(QTreeWidgetItem* item)
{
  int column;
  Qt::SortOrder order;
  HeaderSort(item->treeWidget(), column, order);
  item->sortChildren(column, order);
}

// The filter "*" marks the projects branch, where files of all kinds are listed. Other branches
// have a pattern such as "*.lbr".
bool IsProjectsFilter(const QString& filter)
{
  return filter == QLatin1String("*");
}
}  // namespace PanelItemState

// ---- cPanelTreeBase

cPanelTreeBase::cPanelTreeBase(cPanelTreeBase* parent, const QString& name, const QIcon* closedIcon,
                               const QIcon* openIcon, bool editable, bool pinned)
    : QObject(parent), QTreeWidgetItem(parent)
{
  // An item has two parents of the same identity: the QObject side for signals and slots, the
  // QTreeWidgetItem side for its place in the tree.
  Init(name, closedIcon, openIcon, editable, pinned);
}

cPanelTreeBase::cPanelTreeBase(QTreeWidget* tree, const QString& name, const QIcon* closedIcon,
                               const QIcon* openIcon, bool editable, bool pinned)
    : QObject(tree), QTreeWidgetItem(tree)
{
  Init(name, closedIcon, openIcon, editable, pinned);
}

// The icons are kept as pointers and must outlive the item; a null pointer leaves the icon unset.
// The description is not read here: the constructors of the derived classes call Setup() once
// their own members are set.
void cPanelTreeBase::Init(const QString& name, const QIcon* closed, const QIcon* open, bool editable, bool isPinned)
{
  setText(0, name);
  closedIcon = closed;
  openIcon = open;
  if (closedIcon)
    setIcon(0, *closedIcon);
  pinned = isPinned;
  if (editable)
    setFlags(flags() | Qt::ItemIsEditable);
}

// Null while the item is in no tree, or in a widget of another class, so callers have to test the
// result.
cPanelTree* cPanelTreeBase::GetPanelTree() const
{
  return qobject_cast<cPanelTree*>(treeWidget());
}

// Climbs until a folder answers with its own path, so that relative image names in a file's
// description are found next to the file. The parent is named with its class because QObject has a
// parent() as well.
void cPanelTreeBase::SetDisplaySearchPath()
{
  if (auto* up = dynamic_cast<cPanelTreeBase*>(QTreeWidgetItem::parent()))
    up->SetDisplaySearchPath();
}

// Builds one string that puts all sorting rules in a row: pinned state, used mark if column 1 is
// sorted, type letter, extension on request, then the natural key of the name. An unpinned folder
// in ascending order starts with "1D" and a file with "1F", so folders come first.
QString cPanelTreeBase::SortKey(int column, Qt::SortOrder order) const
{
  const bool ascending = order == Qt::AscendingOrder;
  // Pinned items stay on top in both directions. Ascending they get "0" and sort first; descending
  // they get "1", and the reversed order puts them first again.
  QString key = (pinned == ascending) ? QStringLiteral("0") : QStringLiteral("1");
  // Sorting by the mark puts used items first, and the names order those with the same mark.
  if (column == 1) {
    key += used ? QLatin1Char('0') : QLatin1Char('1');
    column = 0;
  }
  key += QLatin1Char(typeChar);
  const QString columnText = text(column);
  // With the option set to 1 the extension comes before the name, so b.brd stands before a.sch.
  if (typeChar == 'F' && KelvoRc.GetInt(QStringLiteral("ControlPanel.View.Sort"), 0) == 1)
    key += GetFileExtension(columnText);
  key += MakeNaturalSortKey(columnText);
  // Upper case makes the comparison ignore the case of the names.
  return key.toUpper();
}

// Both keys are made with the column and order of this item's tree, since the pinned digit depends
// on the direction. Items of another class are left to Qt's own comparison.
bool cPanelTreeBase::operator<(const QTreeWidgetItem& other) const
{
  const auto* item = dynamic_cast<const cPanelTreeBase*>(&other);
  if (!item)
    return QTreeWidgetItem::operator<(other);
  int column;
  Qt::SortOrder order;
  PanelItemState::HeaderSort(treeWidget(), column, order);
  return SortKey(column, order) < item->SortKey(column, order);
}

// The default for items whose description is already stored: its first line goes into the summary,
// the whole text into the pane if the item is selected.
void cPanelTreeBase::Setup()
{
  SetSummaryText(GetFirstPlainTextLine(description));
  SetDescription(description, true);
}

void cPanelTreeBase::ExpandedChanged(bool expanded, bool interactive)
{
  Q_UNUSED(expanded);
  Q_UNUSED(interactive);
}

QString cPanelTreeBase::StatusText() const
{
  return GetPath(false, QString());
}

QString cPanelTreeBase::GetPath(bool forDrag, const QString& qualifier) const
{
  Q_UNUSED(forDrag);
  Q_UNUSED(qualifier);
  return QString();
}

// Derived classes call this first and then replace the text and add connections. The order
// matters: called last, it would remove their links and overwrite their HTML.
void cPanelTreeBase::Display()
{
  cPanelDisplay* pane = cPanelDisplay::Instance();
  if (pane) {
    // Null for receiver and slot removes the connections of all earlier items, so that a click or
    // a resize does not call an item that is no longer shown.
    QObject::disconnect(pane, &cTextBrowser::HyperlinkClicked, nullptr, nullptr);
    QObject::disconnect(pane, &cAbsPanelDisplay::Resized, nullptr, nullptr);
    connect(pane, &cTextBrowser::HyperlinkClicked, this, &cPanelTreeBase::OpenLink);
  }
  // The search path has to be set before the HTML, which may refer to images in the item's folder.
  SetDisplaySearchPath();
  QString html = description;
  // Plain text is converted by a temporary editor, which keeps its line breaks and escapes
  // characters such as "<".
  if (!Qt::mightBeRichText(html)) {
    QTextEdit converter;
    converter.setPlainText(html);
    html = converter.toHtml();
  }
  if (pane)
    pane->setHtml(html);
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->statusBar()->showMessage(QDir::toNativeSeparators(StatusText()));
  // Tested first, so that displaying the current item does not select it a second time.
  if (QTreeWidget* tree = treeWidget(); tree && tree->currentItem() != this)
    tree->setCurrentItem(this);
  // The device list belongs to a library's devices alone; slotDisplayDevice() shows it again when
  // one is displayed.
  if (cPanelDisplayList* list = cPanelDisplayList::Instance())
    list->hide();
}

// The result tells the owner whether the item may stay; false asks for its deletion. Children are
// rebuilt only if the item is open or already has some, so a branch that was never opened costs
// nothing.
bool cPanelTreeBase::Refresh(const QString& changedPath, bool dropPreview)
{
  Q_UNUSED(changedPath);
  Q_UNUSED(dropPreview);
  Setup();
  if (isExpanded() || childCount() > 0)
    Populate();
  return true;
}

// Items take no drops unless a derived class says so; files pass the question on to their folder.
bool cPanelTreeBase::CanDrop(const QString& path, Qt::DropAction action, Qt::KeyboardModifiers modifiers)
{
  Q_UNUSED(path);
  Q_UNUSED(action);
  Q_UNUSED(modifiers);
  return false;
}

bool cPanelTreeBase::Drop(const QString& path, Qt::DropAction action, Qt::KeyboardModifiers modifiers)
{
  Q_UNUSED(path);
  Q_UNUSED(action);
  Q_UNUSED(modifiers);
  return false;
}

bool cPanelTreeBase::Rename(const QString& newName)
{
  Q_UNUSED(newName);
  return false;
}

// The menu has no parent, so the caller has to delete it. Derived classes may return null for "no
// menu".
QMenu* cPanelTreeBase::ContextMenu()
{
  return new QMenu;
}

// Shows the closed icon at once, even on an expanded item. ExpandAsDirectory() puts the open one
// back through ShowIcon().
void cPanelTreeBase::SetIcons(const QIcon* closed, const QIcon* open)
{
  closedIcon = closed;
  openIcon = open;
  if (closedIcon)
    setIcon(0, *closedIcon);
}

// If the wanted icon is null the present one stays, which suits items that have just one.
void cPanelTreeBase::ShowIcon(bool open)
{
  if (const QIcon* icon = open ? openIcon : closedIcon)
    setIcon(0, *icon);
}

// The text is stored in either case. The pane belongs to the selected item, so a change in the
// background must not overwrite what it shows.
void cPanelTreeBase::SetDescription(const QString& html, bool showNow)
{
  description = html;
  if (!showNow || !isSelected())
    return;
  if (cPanelDisplay* pane = cPanelDisplay::Instance())
    pane->setHtml(description);
}

// With noIcon the mark and its tool tip disappear, but the state is still stored and still counts
// when the tree is sorted by column 1.
void cPanelTreeBase::SetUsed(bool isUsed, bool noIcon)
{
  used = isUsed;
  if (noIcon)
    setIcon(1, PanelItemState::NoIcon());
  else
    setIcon(1, used ? SvgIcons::UsedOn : SvgIcons::UsedOff);
  setToolTip(1, noIcon ? QString() : UsedToolTip());
}

void cPanelTreeBase::RemoveAllChildren()
{
  // Deleting a child takes it out of this item, so child(0) is the next one in each round.
  while (childCount() > 0) {
    QTreeWidgetItem* first = child(0);
    if (auto* item = dynamic_cast<cPanelTreeBase*>(first))
      delete item;
    else
      delete first;
  }
}

// The slot is given by SLOT() as text and is looked up at run time in the class of this item. A
// misspelt name therefore compiles and leaves a menu entry without effect.
QAction* cPanelTreeBase::AddMenuEntry(QMenu* menu, const QString& text, const char* slot, bool enabled)
{
  QAction* action = menu->addAction(text, this, slot);
  action->setEnabled(enabled);
  return action;
}

// A null icon in column 1 means that the item has no mark, and nothing is toggled. Derived classes
// add what the mark stands for.
void cPanelTreeBase::ToggleUsed()
{
  if (!icon(1).isNull())
    SetUsed(!used, false);
}

bool cPanelTreeBase::StartRename()
{
  QTreeWidget* tree = treeWidget();
  if (!tree || !CanRename())
    return false;
  // The text is handed over before editItem(), which opens the editor.
  cPanelTree::SetRenameText(text(0));
  tree->scrollToItem(this);
  tree->editItem(this, 0);
  return true;
}

// The handler for links in descriptions: it opens them outside and resets the pane's source.
void cPanelTreeBase::OpenLink(const QUrl& Link)
{
  QDesktopServices::openUrl(Link);
  if (cPanelDisplay* pane = cPanelDisplay::Instance())
    pane->setSource(QUrl());
}

// ---- cPanelTreeDirBase

void cPanelTreeDirBase::Populate()
{
  // Starts from nothing: all children go, and with no known entries Fill() adds the whole contents
  // again.
  RemoveAllChildren();
  Fill(nullptr);
}

void cPanelTreeDirBase::ExpandedChanged(bool expanded, bool interactive)
{
  ExpandAsDirectory(expanded, interactive);
}

// Shared by folders and library files, whose contents are both read on expansion. The busy flag
// keeps the rebuilding of children from starting a second run for the same item, and updates are
// off meanwhile so that the tree is painted once. Both must be set back at the end, so no early
// return may be added in between.
void cPanelTreeBase::ExpandAsDirectory(bool expanded, bool interactive)
{
  if (IsBusy())
    return;
  SetBusy(true);
  QTreeWidget* tree = treeWidget();
  if (tree)
    tree->setUpdatesEnabled(false);
  if (expanded) {
    // Children that are already there are compared with the disk and not built again, so that
    // their own open branches survive. The null path asks for the full comparison.
    if (childCount() > 0)
      Refresh(QString(), false);
    else
      Populate();
    // Scrolling to the last child first and then back to this item brings as many children into
    // view as fit, with the item itself still visible.
    if (interactive && childCount() > 0 && tree) {
      tree->scrollToItem(child(childCount() - 1));
      tree->scrollToItem(this);
    }
  }
  ShowIcon(expanded);
  // The pane changes only if the user did this on the current item, not when a branch is opened by
  // the program.
  if (interactive && tree && tree->currentItem() == this)
    Display();
  if (tree)
    tree->setUpdatesEnabled(true);
  SetBusy(false);
}

// Handles the folder items below this one first, each with its own subfolders, and then the own
// folder. An item that only groups several folders has an empty path and leaves the work to its
// children.
void cPanelTreeDirBase::UseLibraries(bool isUsed)
{
  for (int i = 0; i < childCount(); ++i)
    if (auto* dir = dynamic_cast<cPanelTreeDirBase*>(child(i)))
      isUsed ? dir->UseAllLibraries() : dir->UseNoLibraries();
  if (!path.isEmpty())
    UseLibraryFile(isUsed, path);
  NotifyFileChanged(cControlPanel::Existing(), QString(), QString(), false, false, false);
}

void cPanelTreeDirBase::SearchInFolder()
{
  QString folder = GetPath(false, QString());
  // An item without a folder of its own is passed on by its name with "@" in front, for example
  // "@Projects".
  if (folder.isEmpty())
    folder = QLatin1Char('@') + text(0);
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->SearchInFolder(folder);
}

void cPanelTreeDirBase::UseAllLibraries()
{
  UseLibraries(true);
}

void cPanelTreeDirBase::UseNoLibraries()
{
  UseLibraries(false);
}

// ---- cPanelTreeDir

cPanelTreeDir::cPanelTreeDir(QTreeWidget* tree, const QString& name, const QString& folderList,
                             const QString& extraFolders, const QString& filter, char type, bool generic)
    : cPanelTreeDirBase(tree, name, nullptr, nullptr, false, false), nameFilter(filter)
{
  Q_UNUSED(generic);
  SetTypeChar(type);
  setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  // The list is kept as it was given, with its variables. The expanded form is used below to look
  // for the folders on disk.
  directories = folderList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  QStringList folders;
  for (const QString& folder : directories)
    folders << ExpandPathVariables(folder);
  // Later duplicates and entries that are no folders are emptied, not removed, so the indexes stay
  // valid during the loop. Joining and splitting again then drops them: A;B;A with B missing
  // becomes A.
  for (int i = 0; i < folders.size(); ++i) {
    if (folders[i].isEmpty())
      continue;
    for (int j = i + 1; j < folders.size(); ++j)
      if (ComparePaths(folders[i], folders[j]) == 0)
        folders[j].clear();
    if (!QFileInfo(folders[i]).isDir())
      folders[i].clear();
  }
  folders = folders.join(QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  QStringList extras;
  for (const QString& extra : extraFolders.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (QFileInfo(ExpandPathVariables(extra)).isDir())
      extras << ExpandPathVariables(extra);
  // More than one source means that this item only groups them. One folder and one extra folder
  // already make 2, and the folder then becomes a child and not the item itself.
  several = folders.size() + extraFolders.split(QLatin1Char(';'), Qt::SkipEmptyParts).size() > 1;
  root = false;
  cPanelTreeDir* newProjectTarget = nullptr;
  if (!folders.isEmpty()) {
    root = true;
    // A grouping item keeps an empty path, which Fill(), Setup() and ContextMenu() test. The index
    // handed to the children counts from 1 and preserves the order of the list.
    if (several) {
      int index = 0;
      for (const QString& folder : folders)
        if (QFileInfo(folder).isDir()) {
          auto* child = new cPanelTreeDir(this, folder, nameFilter, ++index);
          if (!newProjectTarget)
            newProjectTarget = child;
        }
    } else {
      // With a single source the item stands for the folder itself, without a level in between.
      path = ResolveLink(folders.first());
      inProgramDirectory = IsInProgramFolder(path);
      Setup();
      newProjectTarget = this;
    }
  }
  for (const QString& extra : extras)
    BuildManagedLibraries(this, extra);
  // File > New > Project makes the folder in the first projects folder.
  if (newProjectTarget && PanelItemState::IsProjectsFilter(nameFilter))
    if (auto* panel = qobject_cast<cControlPanel*>(tree->window()))
      connect(panel, &cControlPanel::FileNewProject, newProjectTarget, &cPanelTreeDir::NewProject);
}

cPanelTreeDir::cPanelTreeDir(cPanelTreeBase* parent, const QString& folder, const QString& filter, int index)
    : cPanelTreeDirBase(parent,
                        folder == QLatin1String("/") ||
                                QRegularExpression(QStringLiteral("^[a-z]:/$"), QRegularExpression::CaseInsensitiveOption)
                                    .match(folder)
                                    .hasMatch()
                            ? QDir::toNativeSeparators(folder)
                            : QDir(folder).dirName(),
                        &SvgIcons::FolderClosed, &SvgIcons::FolderOpen, true, false),
      nameFilter(filter)
{
  // The entry for one folder. An index above 0 makes it one of the listed folders, which cannot be
  // renamed or deleted; 0 is an ordinary subfolder. A root such as "/" or "c:/" has no last name
  // part and is therefore shown in full.
  inProgramDirectory = IsInProgramFolder(folder);
  // The contents are not read yet, so the tree is told to offer expansion regardless.
  setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  // Listed folders get a letter by position, 1 gives "a" and 2 gives "b", so that sorting by name
  // does not mix them up. Other folders get "D", which sorts before the "F" of files.
  SetTypeChar(index > 0 ? char(0x60 + index) : 'D');
  several = false;
  root = index > 0;
  // For a link both ends are kept: path is the target, used for reading, while linkPath is the
  // link itself, used for dragging and for noticing that it was removed.
  if (QFileInfo(folder).isSymLink())
    linkPath = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  path = ResolveLink(folder);
  Setup();
}

// Ends the climb that started at the displayed item: from here on, relative names are looked up in
// this folder.
void cPanelTreeDir::SetDisplaySearchPath()
{
  if (cPanelDisplay* pane = cPanelDisplay::Instance())
    pane->setSearchPaths(QStringList{path});
}

// Hidden and system files count too. The callers have already found the project file, so a count
// of 1 can only mean that file.
bool cPanelTreeDir::HoldsOnlyTheProjectFile() const
{
  return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size() == 1;
}

// Reads what the folder looks like now: its description, whether it is a project, and what to show
// when there is no description. Refresh() calls it again when one of these may have changed, so
// the flags are reset first.
void cPanelTreeDir::Setup()
{
  using namespace PanelItemState;
  isProject = false;
  shownAsEmptyProject = false;
  shownAsOverview = false;
  if (!path.isEmpty())
    path = QDir::cleanPath(QDir(path).absolutePath());
  QString text;
  if (!path.isEmpty() && !several && QFileInfo(path).isDir()) {
    text = ReadDescription();
    // The top item of the projects branch is excluded: it has no parent item and is not a project,
    // even if a project file lies in its folder.
    if (IsProjectsFilter(nameFilter) && QTreeWidgetItem::parent()) {
      if (QFileInfo::exists(path + QLatin1Char('/') + projectFile)) {
        isProject = true;
        SetUsed(false, false);
        SetIcons(&SvgIcons::ProjectClosed, &SvgIcons::ProjectOpen);
        // A project with nothing but its project file has no description either, so the hint
        // replaces no text of the user.
        shownAsEmptyProject = HoldsOnlyTheProjectFile();
        if (shownAsEmptyProject)
          text = TR("<b>Empty Project</b><p>\nUse the context menu to create new schematic or board files within "
                    "this project.");
        else
          shownAsOverview = text.trimmed().isEmpty();
        // An empty project directory means that no project is open. It is tested first so that an
        // empty path is not compared with this folder.
        const QString current = ExpandPathVariables(GetProjectDirectory());
        SetUsed(!current.isEmpty() && ComparePaths(path, QDir::cleanPath(current)) == 0, false);
      } else {
        SetUsed(false, true);
        SetIcons(&SvgIcons::FolderClosed, &SvgIcons::FolderOpen);
      }
    }
  }
  // The overview repeats the name beside it: the row's summary stays empty.
  SetSummaryText(GetFirstPlainTextLine(text));
  SetDescription(shownAsOverview ? ProjectOverview() : text, true);
}

// Lists the drawings directly in the project folder, first schematics, then boards, then
// libraries, each kind sorted by name. The text is a snapshot, and that is why Refresh() runs
// Setup() again while it is shown.
QString cPanelTreeDir::ProjectOverview() const
{
  const QDir folder(path);
  QStringList drawings;
  const struct {
    const char* label;
    const char* filter;
  } kinds[] = {{QT_TR_NOOP("Schematic"), "*.sch"},
               {QT_TR_NOOP("Board"), "*.brd"},
               {QT_TR_NOOP("Library"), "*.lbr"}};
  for (const auto& kind : kinds) {
    QStringList names = folder.entryList({QLatin1String(kind.filter)}, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
      return MakeNaturalSortKey(a) < MakeNaturalSortKey(b);
    });
    // File names are escaped because they may contain characters such as "&" that mean something
    // in HTML. The label was only marked for translation above and is translated here.
    for (const QString& name : names)
      drawings << QStringLiteral("%1: %2").arg(TR(kind.label), name.toHtmlEscaped());
  }
  QString html = TR("<b>Project %1</b>").arg(folder.dirName().toHtmlEscaped()) + QStringLiteral("\n<p>\n");
  if (drawings.isEmpty())
    html += TR("No schematic or board yet: use the context menu to create new schematic or board files within "
               "this project.");
  else
    html += drawings.join(QStringLiteral("<br>\n")) + QStringLiteral("\n<p>\n") +
            TR("Select a drawing to see its preview; double-click it to open it.");
  return html;
}

// Reads the raw text with all its languages and notes the file's time, which
// CheckDescriptionChanged() compares later. An invalid time stands for "no file".
QString cPanelTreeDir::ReadDescriptionFile()
{
  QFile file(path + QLatin1Char('/') + PanelItemState::descriptionFile);
  if (!file.exists()) {
    descriptionTime = QDateTime();
    return QString();
  }
  QString text;
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    // Each line is trimmed and gets a line feed, including the last, so the result may differ
    // slightly from the bytes on disk.
    while (!stream.atEnd())
      text += stream.readLine().trimmed() + QLatin1Char('\n');
  }
  descriptionTime = QFileInfo(file).lastModified();
  return text;
}

// The form for display: one language, with line feeds turned into <br> if the text is not already
// HTML. EditDescription() uses the raw text instead, so that no language is lost on saving.
QString cPanelTreeDir::ReadDescription()
{
  QString text = SelectLanguageText(ReadDescriptionFile());
  if (!Qt::mightBeRichText(text))
    text.replace(QLatin1String("\n"), QLatin1String("<br>\n"));
  return text;
}

// Two cases call for a new Setup(): the file exists with another time than the noted one, or it is
// gone although a time was noted.
void cPanelTreeDir::CheckDescriptionChanged()
{
  const QFileInfo file(path + QLatin1Char('/') + PanelItemState::descriptionFile);
  if (file.exists() ? file.lastModified() != descriptionTime : descriptionTime.isValid())
    Setup();
}

bool cPanelTreeDir::WriteDescription(const QString& text)
{
  QFile file(path + QLatin1Char('/') + PanelItemState::descriptionFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    ShowError(TR("Can't write to '%1'\n\n%2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    return false;
  }
  file.write(text.toUtf8());
  file.close();
  // Noted after closing, when the data has been written out. Otherwise the next refresh would take
  // this write for a change from outside.
  descriptionTime = QFileInfo(file).lastModified();
  return true;
}

void cPanelTreeDir::EditDescription()
{
  QString text = ReadDescriptionFile();
  const QString original = text;
  // Runs again only if writing failed. The editor then opens with the edited text, so the user's
  // work is kept and can be saved again or given up. Cancelling or leaving the text as it was ends
  // the loop without writing.
  for (;;) {
    cHtmlEditor editor(cControlPanel::Existing(), TR("Description of %1").arg(GetPath(false, QString())), text, false);
    editor.SetSearchPath(path);
    if (!editor.Execute())
      return;
    text = editor.GetText();
    if (text == original)
      return;
    if (WriteDescription(text))
      break;
  }
  const QString shown = SelectLanguageText(text);
  SetSummaryText(GetFirstPlainTextLine(shown));
  SetDescription(shown, true);
}

QString cPanelTreeDir::GetPath(bool forDrag, const QString& qualifier) const
{
  Q_UNUSED(qualifier);
  // A dragged link moves or copies as the link.
  return forDrag && !linkPath.isEmpty() ? linkPath : path;
}

// Adds the entries on disk that are not in the known map; null means that all are new. Grouping
// items return at once, as their children were made by the constructor.
void cPanelTreeDir::Fill(const QMap<QString, bool>* known)
{
  if (path.isEmpty() || several)
    return;
  QTreeWidget* tree = treeWidget();
  const bool sorting = tree && tree->isSortingEnabled();
  // With sorting on, the tree would sort at each insertion while the folder is read. The entries
  // are sorted once at the end, before the setting is restored.
  if (tree)
    tree->setSortingEnabled(false);
  cBusyCursor busy;
  {
    // Subfolders are listed whatever the filter says and inherit it; the filter applies to the
    // files in the second loop. New items attach themselves through the parent passed to their
    // constructor.
    QDirIterator folders(QDir(path, QString(), QDir::Unsorted, QDir::AllDirs | QDir::NoDotAndDotDot));
    while (folders.hasNext()) {
      const QString entry = folders.next();
      if (!known || !known->contains(PanelItemState::KnownKey(entry)))
        new cPanelTreeDir(this, entry, nameFilter, 0);
    }
  }
  {
    QDirIterator files(QDir(path, nameFilter, QDir::Unsorted, QDir::Files));
    while (files.hasNext()) {
      const QString entry = files.next();
      if (!known || !known->contains(PanelItemState::KnownKey(entry)))
        AddFileItem(entry, cLibraryUniqueIdentifier(), QString());
    }
  }
  PanelItemState::SortChildren(this);
  if (tree)
    tree->setSortingEnabled(sorting || tree->isSortingEnabled());
}

void cPanelTreeDir::AddFileItem(const QString& file, const cLibraryUniqueIdentifier& location, const QString& text)
{
  Q_UNUSED(text);
  // The extension decides first, then the contents. Project files, descriptions and backups get no
  // item, and they are sorted out before the text test, which would otherwise accept many of them.
  // What remains gets a generic item only if the extended view is on.
  const QString extension = GetFileExtension(file);
  auto is = [&extension](const char* known) { return ComparePaths(extension, QLatin1String(known)) == 0; };
  if (is(".brd"))
    new cPanelTreeFileBrd(this, file);
  else if (is(".cam"))
    new cPanelTreeFileCam(this, file);
  else if (is(".dbl"))
    new cPanelTreeFileDbl(this, file);
  else if (is(".dru"))
    new cPanelTreeFileDru(this, file);
  else if (is(".lbr"))
    new cPanelTreeFileLbr(this, file, location, false);
  else if (is(".sch"))
    new cPanelTreeFileSch(this, file);
  else if (is(".scr"))
    new cPanelTreeFileScr(this, file);
  else if (is(".ulp"))
    new cPanelTreeFileUlp(this, file);
  else if (is(".mdl"))
    new cPanelTreeFileMdl(this, file);
  else if (is(".epf"))
    return;
  else if (is(".txt"))
    new cPanelTreeFileTxt(this, file, &SvgIcons::Txt);
  else if (is(".pdf"))
    new cPanelTreeFile(this, file, GetPanelTree() ? GetPanelTree()->IconForFile(file) : nullptr, nullptr, true, false);
  else if (GetFileNamePart(file).compare(PanelItemState::descriptionFile, Qt::CaseInsensitive) == 0 ||
           IsBackupFile(file))
    return;
  else if (IsTextFile(file))
    new cPanelTreeFileTxt(this, file, &SvgIcons::Txt);
  else if (KelvoRc.GetInt(QStringLiteral("ControlPanel.View.Extended"), 1) != 0)
    new cPanelTreeFile(this, file, GetPanelTree() ? GetPanelTree()->IconForFile(file) : nullptr, nullptr, true, false);
}

// Refreshes one child and deletes it if it answers false. The result tells the caller whether the
// child is still there.
bool cPanelTreeDir::RefreshChild(cPanelTreeBase* child, const QString& changedPath, bool dropPreview,
                                 QMap<QString, bool>& known, bool& found)
{
  // Read before the refresh, because the child may be deleted afterwards.
  const QString childPath = child->GetPath(false, QString());
  if (!changedPath.isEmpty() && ComparePaths(childPath, changedPath) == 0)
    found = true;
  if (!child->Refresh(changedPath, dropPreview)) {
    delete child;
    return false;
  }
  // The map serves Fill(), which runs only for a null path, so it is not filled for a single
  // changed file. Paths that are empty belong to items without a file.
  if (changedPath.isNull() && !childPath.isEmpty())
    known.insert(PanelItemState::KnownKey(childPath), true);
  return true;
}

// A null path compares the folder completely with the disk, a given path updates just what that
// one file or folder concerns. False means that the folder is gone and its item must be deleted by
// the caller.
bool cPanelTreeDir::Refresh(const QString& changedPath, bool dropPreview)
{
  using namespace PanelItemState;
  // A link that went leaves what it pointed to, which says nothing about the item.
  if (!linkPath.isEmpty() && !QFileInfo(linkPath).isSymLink())
    return false;
  // Leaves early if the change lies outside this folder. For the folder /p/a and the changed file
  // /p/b/x.brd, the first four characters of the file's folder are /p/b, which differs, so nothing
  // below is touched.
  if (!changedPath.isEmpty() && !path.isEmpty() && ComparePaths(path, changedPath) != 0) {
    const QString folder = GetDirectoryPart(changedPath);
    if (ComparePaths(path, folder.left(path.size())) != 0)
      return true;
  }
  cBusyCursor busy;
  if (!path.isEmpty() && !several && !QFileInfo(path).isDir())
    return false;
  // Setup() is due if the folder became a project or stopped being one, or if the text shown is
  // made from the contents. In the other cases it is enough to look at the description file.
  if (!several && IsProjectsFilter(nameFilter) && !path.isEmpty() &&
      (QFileInfo::exists(path + QLatin1Char('/') + projectFile) != isProject ||
       (isProject && (shownAsOverview || shownAsEmptyProject != HoldsOnlyTheProjectFile()))))
    Setup();
  else if (!several && !path.isEmpty() &&
           (changedPath.isEmpty() || ComparePaths(changedPath, path + QLatin1Char('/') + descriptionFile) == 0))
    CheckDescriptionChanged();
  // A folder that was never opened has no children to compare; it reads its contents when it is
  // expanded.
  if (isExpanded() || childCount() > 0) {
    QMap<QString, bool> known;
    bool found = false;
    // The index moves on only past a child that stays. After a deletion the next child has taken
    // the same index, and counting on would skip it.
    for (int i = 0; i < childCount();) {
      auto* child = dynamic_cast<cPanelTreeBase*>(this->child(i));
      if (!child || RefreshChild(child, changedPath, dropPreview, known, found))
        ++i;
    }
    if (changedPath.isNull()) {
      // The children that were kept are in the map, so only entries that are new on disk are
      // added.
      Fill(&known);
    } else if (!changedPath.isEmpty() && !found && !path.isEmpty() &&
               ComparePaths(GetDirectoryPart(changedPath), path) == 0) {
      // A single new path that no child stood for and that lies directly in this folder. A file
      // must pass the filter by its extension: with "*.lbr" a new x.lbr gets an item and x.txt
      // does not, while the projects branch takes both.
      const QFileInfo changed(changedPath);
      if (changed.isDir()) {
        new cPanelTreeDir(this, changedPath, nameFilter, 0);
        SortChildren(this);
      } else if (changed.exists() &&
                 (IsProjectsFilter(nameFilter) ||
                  ComparePaths(GetFileExtension(changedPath), GetFileExtension(nameFilter)) == 0)) {
        AddFileItem(changedPath, cLibraryUniqueIdentifier(), QString());
        SortChildren(this);
      }
    }
  }
  if (isProject) {
    // The open project may have changed without any change in the folder, so the mark is set on
    // each refresh that gets this far.
    const QString current = ExpandPathVariables(GetProjectDirectory());
    SetUsed(!current.isEmpty() && ComparePaths(path, QDir::cleanPath(current)) == 0, false);
  }
  return true;
}

// Null if the item offers nothing, which is the case for a grouping item outside the library and
// project branches. The entries depend on three things: whether the folder comes with the program,
// whether it is a project, and whether it is one of the listed folders.
QMenu* cPanelTreeDir::ContextMenu()
{
  QMenu* menu = nullptr;
  bool search = false;
  const bool projects = PanelItemState::IsProjectsFilter(nameFilter);
  if (!path.isEmpty()) {
    menu = new QMenu;
    // Folders of the program can only be copied: none of the entries that change them is offered.
    if (inProgramDirectory) {
      AddMenuEntry(menu, TR("&Copy"), SLOT(CopyDir()));
      return menu;
    }
    if (QTreeWidgetItem::parent() || !several) {
      if (isProject) {
        AddMenuEntry(menu, IsUsed() ? TR("Close &Project") : TR("&Open Project"), SLOT(ToggleUsed()));
        QMenu* newMenu = menu->addMenu(TR("&New"));
        const QString current = ExpandPathVariables(GetProjectDirectory());
        // New files can be created from here only in the project that is open, so the submenu is
        // disabled for the others.
        newMenu->setEnabled(!current.isEmpty() && ComparePaths(QDir::cleanPath(current), path) == 0);
        const struct {
          const char* text;
          int kind;
        } kinds[] = {{"&Schematic", 1}, {"&Board", 2},
                     {"&Library", 3},   {nullptr, 0},
                     {"CAM &Job", 4},   {nullptr, 0},
                     {"&DAZ", 5},       {"S&cript", 6},
                     {"&Text", 7},      {nullptr, 0}};
        // An entry without a text stands for a separator. The texts are plain strings in the table
        // and are translated when the action is made; the number travels as the action's data.
        for (const auto& kind : kinds) {
          if (!kind.text) {
            newMenu->addSeparator();
            continue;
          }
          newMenu->addAction(Translate(KELVO_SOURCE_FILE, kind.text, nullptr))->setData(kind.kind);
        }
        AddMenuEntry(newMenu, TR("&Folder"), SLOT(NewDir()));
        AddMenuEntry(newMenu, TR("&Project"), SLOT(NewProject()));
        // The menu reports every action of this submenu here, including Folder and Project, which
        // also have slots of their own. Those two carry no number as data.
        connect(newMenu, &QMenu::triggered, this, &cPanelTreeDir::NewFile);
      } else {
        AddMenuEntry(menu, TR("New &Folder"), SLOT(NewDir()));
        if (projects)
          AddMenuEntry(menu, TR("New &Project"), SLOT(NewProject()));
      }
    }
    if (!root || !several) {
      menu->addSeparator();
      // The listed folders themselves stay where they are; only folders below them can be renamed,
      // copied or deleted.
      if (!root) {
        AddMenuEntry(menu, TR("&Rename"), SLOT(StartRename()));
        AddMenuEntry(menu, TR("&Copy"), SLOT(CopyDir()));
        AddMenuEntry(menu, TR("&Delete"), SLOT(DeleteDir()));
      }
      if (!several)
        AddMenuEntry(menu, TR("&Edit Description"), SLOT(EditDescription()));
      search = true;
    }
  }
  const bool libraries = nameFilter == QLatin1String("*.lbr");
  if (libraries || projects) {
    // A grouping item has no path and thus no menu so far, so one is created here.
    if (menu)
      menu->addSeparator();
    else
      menu = new QMenu;
    if (libraries && !QTreeWidgetItem::parent())
      AddMenuEntry(menu, TR("Open library &manager"), SLOT(OpenManageLibrariesDialog()));
    AddMenuEntry(menu, TR("&Use all"), SLOT(UseAllLibraries()));
    AddMenuEntry(menu, TR("Use &none"), SLOT(UseNoLibraries()));
    search = true;
  }
  // The menu exists whenever this flag is set, as both places that set it have made one.
  if (search)
    AddMenuEntry(menu, TR("&Search in folder"), SLOT(SearchInFolder()));
  return menu;
}

QString cPanelTreeDir::UsedToolTip() const
{
  if (!isProject)
    return QString();
  if (inProgramDirectory)
    return TR("A project that comes with the program: copy it to open it");
  return IsUsed() ? TR("The open project: click to close it") : TR("Click to open this project");
}

// A project is opened or closed, any other folder is expanded or collapsed. Projects that come
// with the program are treated like plain folders.
void cPanelTreeDir::DefaultAction()
{
  if (isProject && !inProgramDirectory)
    ToggleUsed();
  else
    setExpanded(!isExpanded());
}

void cPanelTreeDir::ToggleUsed()
{
  if (!isProject || inProgramDirectory)
    return;
  cControlPanel* panel = cControlPanel::Existing();
  if (!panel)
    return;
  // Read before closing, since the mark may change with it. CloseProject() is asked in both cases,
  // and if it returns false nothing else happens. A project that was open just stays closed;
  // otherwise this one is opened.
  const bool wasOpen = IsUsed();
  if (!panel->CloseProject())
    return;
  if (!wasOpen)
    panel->OpenProject(path, false);
}

void cPanelTreeDir::OpenManageLibrariesDialog()
{
  cManageLibrariesDialog dialog(cControlPanel::Existing());
  dialog.Exec();
  // The manager may have put libraries in or out of use and downloaded copies.
  NotifyFileChanged(cControlPanel::Existing(), QString(), QString(), false, false, false);
}

// ---- cPanelTreeVirtualDir

namespace PanelItemState {
// Returns a reference, so that the constructor and the destructor can set the one shared pointer.
// It is null while no such entry exists.
cPanelTreeVirtualDir*& ManagedLibrariesEntry()
{
  static cPanelTreeVirtualDir* entry = nullptr;
  return entry;
}
}  // namespace PanelItemState

// The description comes from the folder with the managed copies. It is read once here, so a later
// change of that file shows only in a new entry.
cPanelTreeVirtualDir::cPanelTreeVirtualDir(cPanelTreeBase* parent, const QString& name, const QString& managedFolder)
    : cPanelTreeDirBase(parent, name, &SvgIcons::FolderClosed, &SvgIcons::FolderOpen, true, false)
{
  SetTypeChar('L');
  QString text;
  QFile file(managedFolder + QLatin1Char('/') + PanelItemState::descriptionFile);
  if (file.open(QIODevice::ReadOnly))
    text = SelectLanguageText(QString::fromUtf8(file.readAll()).trimmed());
  SetDescription(text, false);
  SetSummaryText(GetFirstPlainTextLine(text));
  PanelItemState::ManagedLibrariesEntry() = this;
}

// Cleared only if it still points here: when the tree is rebuilt, a newer entry may have
// registered itself before this one is deleted.
cPanelTreeVirtualDir::~cPanelTreeVirtualDir()
{
  if (PanelItemState::ManagedLibrariesEntry() == this)
    PanelItemState::ManagedLibrariesEntry() = nullptr;
}

// Passes the change on to the children. Their results are not used, so no child is removed here.
bool cPanelTreeVirtualDir::Refresh(const QString& changedPath, bool dropPreview)
{
  for (int i = 0; i < childCount(); ++i)
    if (auto* item = dynamic_cast<cPanelTreeBase*>(child(i)))
      item->Refresh(changedPath, dropPreview);
  return true;
}

QMenu* cPanelTreeVirtualDir::ContextMenu()
{
  auto* menu = new QMenu;
  AddMenuEntry(menu, TR("&Use all"), SLOT(UseAllLibraries()));
  AddMenuEntry(menu, TR("Use &none"), SLOT(UseNoLibraries()));
  return menu;
}

void cPanelTreeVirtualDir::DefaultAction()
{
  setExpanded(!isExpanded());
}

// ---- File kinds

bool IsTextFile(const QString& path)
{
  // Judges by the first 1024 bytes: a control character below 0x20 that is no white space makes
  // the file binary. A tab (0x09) passes, a zero byte does not. Bytes from 0x80 on pass too, so
  // UTF-8 text is accepted, and an empty file counts as text.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray head = file.read(1024);
  // A file without data and a failed read both deliver no bytes; the error state tells them apart.
  if (head.isNull() && file.error() != QFileDevice::NoError)
    return false;
  for (const char c : head) {
    // Where char is signed, a byte such as 0xE4 would be negative and count as a control
    // character, and isspace() is not defined for such values.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && !std::isspace(byte))
      return false;
  }
  return true;
}

// Matches extensions such as .b#1 or .s##, but not .b#0. Made static so that the expression is
// compiled only once, as this runs for many files of a folder.
bool IsBackupFile(const QString& path)
{
  static const QRegularExpression backup(QStringLiteral("\\.[blsd]#[#1-9]"));
  return backup.match(GetFileExtension(path)).hasMatch();
}

// The time noted here is what Refresh() compares with later. Setup() is left to the constructors
// of the derived classes; a plain item of this class has no description to show.
cPanelTreeFile::cPanelTreeFile(cPanelTreeBase* parent, const QString& file, const QIcon* closedIcon,
                               const QIcon* openIcon, bool isGeneric, bool isManaged)
    : cPanelTreeBase(parent, GetFileNamePart(file), closedIcon, openIcon, true, false),
      path(file),
      generic(isGeneric),
      managed(isManaged)
{
  const QFileInfo info(path);
  inProgramDirectory = IsInProgramFolder(path);
  modified = info.lastModified();
  size = qint32(info.size());
  SetTypeChar('F');
}

QString cPanelTreeFile::GetModifiedText() const
{
  return modified.toString(Qt::SystemLocaleShortDate);
}

// For a managed copy the folder is left out and just the file name is shown.
QString cPanelTreeFile::StatusText() const
{
  return managed ? GetFileNamePart(path) : path;
}

QString cPanelTreeFile::GetPath(bool forDrag, const QString& qualifier) const
{
  Q_UNUSED(forDrag);
  Q_UNUSED(qualifier);
  return path;
}

// The base class has already put the path into the status bar; this message replaces it with path,
// time and size. A size of 1536 bytes appears as 1.5 kB.
void cPanelTreeFile::Display()
{
  cPanelTreeBase::Display();
  ShowDate();
  if (cControlPanel* panel = cControlPanel::Existing()) {
    const QString blanks(10, QLatin1Char(' '));
    panel->statusBar()->showMessage(QDir::toNativeSeparators(StatusText()) + blanks + QStringLiteral("Last Modified: ") +
                                    GetModifiedText() + blanks + QStringLiteral("Size: ") +
                                    QString::number(size / 1024.0, 'f', 1) + QStringLiteral(" kB"));
  }
}

// The tests go from cheap to costly: another path keeps the item untouched, a missing file answers
// false so that the folder deletes the item, and an unchanged time ends it. Only a file with a new
// time is set up again.
bool cPanelTreeFile::Refresh(const QString& changedPath, bool dropPreview)
{
  if (!changedPath.isEmpty() && ComparePaths(changedPath, path) != 0)
    return true;
  const QFileInfo info(path);
  if (!info.exists())
    return false;
  if (info.lastModified() == modified)
    return true;
  // Updated before the base class runs, or the next refresh would find the same difference again.
  modified = info.lastModified();
  size = qint32(info.size());
  return cPanelTreeBase::Refresh(changedPath, dropPreview);
}

// A file is no target itself: dropping onto it means dropping into the folder that holds it.
bool cPanelTreeFile::CanDrop(const QString& dropped, Qt::DropAction action, Qt::KeyboardModifiers modifiers)
{
  auto* up = dynamic_cast<cPanelTreeBase*>(QTreeWidgetItem::parent());
  return up && up->CanDrop(dropped, action, modifiers);
}

bool cPanelTreeFile::Drop(const QString& dropped, Qt::DropAction action, Qt::KeyboardModifiers modifiers)
{
  auto* up = dynamic_cast<cPanelTreeBase*>(QTreeWidgetItem::parent());
  return up && up->Drop(dropped, action, modifiers);
}

QMenu* cPanelTreeFile::ContextMenu()
{
  auto* menu = new QMenu;
  AddMenuEntry(menu, TR("&Open"), SLOT(DefaultAction()));
  AddMenuEntry(menu, QStringLiteral("Show in Explorer"), SLOT(OpenInFileManager()));
  // Managed copies and files of the program can be opened and copied, but not renamed or deleted
  // from here.
  if (!managed && !inProgramDirectory) {
    AddMenuEntry(menu, TR("&Rename"), SLOT(StartRename()));
    AddMenuEntry(menu, TR("&Delete"), SLOT(DeleteFile()));
  }
  AddMenuEntry(menu, TR("&Copy"), SLOT(CopyFile()));
  return menu;
}

// ExampleCopy() names the file to open, and an empty name ends the action. A generic file goes to
// the program the system has for it, the others open in a window of their own kind.
void cPanelTreeFile::DefaultAction()
{
  const QString file = ExampleCopy();
  if (file.isEmpty())
    return;
  if (generic) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return;
  }
  const cFileLocation location;
  OpenFileWindow(cControlPanel::Existing(), file, 0, false, nullptr, 0, QString(), location);
}

// The cache is shared by all items, so it is emptied only if the drawing in it was loaded from
// this file.
void cPanelTreeFile::DropPreviewOfThisFile(bool dropPreview)
{
  if (dropPreview && GetPreviewDrawing() && ComparePaths(GetPreviewDrawingName(), path) == 0)
    DropPreviewDrawing();
}

cPanelTreeFileDrawing::cPanelTreeFileDrawing(cPanelTreeBase* parent, const QString& file, const QIcon* closedIcon,
                                             const QIcon* openIcon, const QString& kindFallback, bool isManaged)
    : cPanelTreeFile(parent, file, closedIcon, openIcon, false, isManaged), fallback(kindFallback)
{
}


// The preview goes first, because the base class returns early if the time of the file is
// unchanged.
bool cPanelTreeFileDrawing::Refresh(const QString& changedPath, bool dropPreview)
{
  DropPreviewOfThisFile(dropPreview);
  return cPanelTreeFile::Refresh(changedPath, dropPreview);
}

cPanelTreeFileBrd::cPanelTreeFileBrd(cPanelTreeBase* parent, const QString& file)
    : cPanelTreeFileDrawing(parent, file, &SvgIcons::Brd, nullptr, QStringLiteral("<b>Kelvo Board</b>"))
{
  Setup();
}

cPanelTreeFileSch::cPanelTreeFileSch(cPanelTreeBase* parent, const QString& file)
    : cPanelTreeFileDrawing(parent, file, &SvgIcons::Sch, nullptr, QStringLiteral("<b>Kelvo Schematic</b>"))
{
  Setup();
}

cPanelTreeFileLbr::cPanelTreeFileLbr(cPanelTreeBase* parent, const QString& file,
                                     const cLibraryUniqueIdentifier& libraryLocation, bool isManaged)
    : cPanelTreeFileDrawing(parent, file, &SvgIcons::Lbr, &SvgIcons::LbrOpen, QStringLiteral("<b>Kelvo Library</b>"),
                            isManaged),
      location(libraryLocation)
{
  SetUsed(IsLibraryFileInUse(file), false);
  // The contents are known only after loading, so the tree offers expansion in advance, as for
  // folders.
  setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  // The manager is shared by the whole program. Qt removes the connection when this item is
  // deleted.
  connect(&cTransactionManager::Instance(), &cTransactionManager::NewTransactionStarted, this,
          &cPanelTreeFileLbr::NewLibraryTransaction);
  Setup();
}

void cPanelTreeFileLbr::ExpandedChanged(bool expanded, bool interactive)
{
  ExpandAsDirectory(expanded, interactive);
}

bool cPanelTreeFileLbr::Refresh(const QString& changedPath, bool dropPreview)
{
  // The cached drawing of a library is dropped on each refresh, whatever the caller asked for. A
  // true result also covers an unchanged file, so the mark and the location below are brought up
  // to date in that case too.
  if (!cPanelTreeFileDrawing::Refresh(changedPath, true))
    return false;
  Q_UNUSED(dropPreview);
  SetUsed(IsLibraryFileInUse(path), false);
  // A managed copy the table of contents does not know (yet) stays managed: a local
  // record would lose its URN, and with it its place in its managed folder.
  const cLibraryUniqueIdentifier found = FindLocationByLocalPath(path);
  if (!managed || found.IsManaged())
    location = found;
  return true;
}

// Opens the file itself, without the ExampleCopy() step of the base class, and hands over the
// location that tells the window which library this is.
void cPanelTreeFileLbr::DefaultAction()
{
  OpenFileWindow(cControlPanel::Existing(), path, 0, false, nullptr, 0, QString(), location);
}

QString cPanelTreeFileLbr::UsedToolTip() const
{
  return IsUsed() ? TR("In use: ADD lists the parts of this library. Click to stop using it")
                  : TR("Not in use: click to use this library, so that ADD lists its parts");
}

void cPanelTreeFileLbr::ToggleUsed()
{
  // The base class flips the mark first, so IsUsed() already gives the new state that is to be
  // stored.
  cPanelTreeBase::ToggleUsed();
  UseLibraryFile(IsUsed(), path);
}

cPanelTreeFileDbl::cPanelTreeFileDbl(cPanelTreeBase* parent, const QString& file)
    : cPanelTreeFileDrawing(parent, file, &SvgIcons::Dbl, nullptr, QStringLiteral("<b>Kelvo Design Block</b>"))
{
  Setup();
}

cPanelTreeFileCam::cPanelTreeFileCam(cPanelTreeBase* parent, const QString& file)
    : cPanelTreeFile(parent, file, &SvgIcons::Cam, nullptr, false, false)
{
  Setup();
}

cPanelTreeFileDru::cPanelTreeFileDru(cPanelTreeBase* parent, const QString& file)
    : cPanelTreeFile(parent, file, &SvgIcons::Dru, nullptr, false, false)
{
  Setup();
}

cPanelTreeFileMdl::cPanelTreeFileMdl(cPanelTreeBase* parent, const QString& file)
    : cPanelTreeFile(parent, file, &SvgIcons::Txt, nullptr, false, false)
{
  Setup();
}

cPanelTreeFileTxt::cPanelTreeFileTxt(cPanelTreeBase* parent, const QString& file, const QIcon* icon)
    : cPanelTreeFileTxt(parent, file, icon, true)
{
}

// The flag lets a derived class put off Setup() and call it in its own constructor. A virtual call
// made from here would not reach an override of the derived class, and the setup would run twice.
cPanelTreeFileTxt::cPanelTreeFileTxt(cPanelTreeBase* parent, const QString& file, const QIcon* icon, bool setup)
    : cPanelTreeFile(parent, file, icon ? icon : &SvgIcons::Txt, nullptr, false, false)
{
  if (setup)
    Setup();
}

cPanelTreeFileScr::cPanelTreeFileScr(cPanelTreeBase* parent, const QString& file)
    : cPanelTreeFileTxt(parent, file, &SvgIcons::Scr, false)
{
  Setup();
}

cPanelTreeFileUlp::cPanelTreeFileUlp(cPanelTreeBase* parent, const QString& file)
    : cPanelTreeFileTxt(parent, file, &SvgIcons::Ulp, false)
{
  Setup();
}

// ---- Printing boards and schematics through the preview cache

namespace PanelItemState {
// Returns the menu it was given, so that it can be wrapped around the call of the base class. The
// item's class must have a slot Print(), as the name is resolved at run time.
QMenu* WithPrintEntry(cPanelTreeFile* item, QMenu* menu)
{
  menu->addSeparator();
  item->AddMenuEntry(menu, TR("&Print..."), SLOT(Print()));
  return menu;
}

// The object to print of the cached drawing: the board, or sheet 1 of the schematic
// made the drawing's current sheet. Null when the file holds the other kind.
oAny* PrintableObject(bool board)
{
  oDrawing* drawing = GetPreviewDrawing();
  if (!drawing)
    return nullptr;
  if (board)
    return drawing->GetBoard();
  oSchematic* schematic = drawing->GetSchematic();
  oSheet* sheet = schematic ? schematic->GetSheet(1) : nullptr;
  if (sheet)
    drawing->SetCurrentObject(sheet);
  return sheet;
}

// Loads the file into the shared cache, asks with the print dialog and prints only if that is
// confirmed. A file without the wanted kind of drawing ends without a dialog.
void PrintPreviewFile(const QString& path, bool board)
{
  GetProgramPrinter();
  if (LoadPreviewDrawing(path))
    if (oAny* object = PrintableObject(board)) {
      oDrawing* drawing = GetPreviewDrawing();
      if (PrintWithDialog(cControlPanel::Existing(), object, drawing->GetFilePath(), true, true, false, 0, 0))
        PrintDrawing(drawing);
    }
  // The print changed the drawing's view: the next display loads the file anew.
  DropPreviewDrawing();
}
}  // namespace PanelItemState

QMenu* cPanelTreeFileBrd::ContextMenu()
{
  return PanelItemState::WithPrintEntry(this, cPanelTreeFile::ContextMenu());
}

void cPanelTreeFileBrd::Print()
{
  PanelItemState::PrintPreviewFile(path, true);
}

QMenu* cPanelTreeFileSch::ContextMenu()
{
  return PanelItemState::WithPrintEntry(this, cPanelTreeFile::ContextMenu());
}

void cPanelTreeFileSch::Print()
{
  PanelItemState::PrintPreviewFile(path, false);
}

// ---- The board preview

QString NoPreviewBlock()
{
  return QStringLiteral("<table cellspacing=0 cellpadding=40 border=1 width=100%><tr><td align=center><b>"
                        "No preview available.</b></td></tr></table>");
}

// The box of the board as it is made: its outline's, where it has one, so that texts
// and parts beyond the edge make it no larger.
cBox BoardOutlineBox(oBoard* board)
{
  // The shared pointer keeps the shape alive while its outline is read. Without a shape, or with
  // an outline that has no points, the bounding box of the whole board is used.
  const std::shared_ptr<oBoardShape> shape = board->GetBoardShape();
  const oBoardShape::tContour outline = shape ? shape->GetOutline() : oBoardShape::tContour();
  if (!outline || outline->GetCount() == 0)
    return board->GetBoundingBox();
  cBox box;
  // Joins boxes of zero size, one for each point. The points (0,0), (100,0), (100,80) and (0,80)
  // give a box 100 wide and 80 high.
  for (int32_t i = 0; i < outline->GetCount(); ++i) {
    const tPoint point = outline->GetPoint(i);
    box.Unite(cBox(point.x, point.y, point.x, point.y));
  }
  return box;
}

// Uses two boxes. The picture is fitted to everything on the board, while the size in the text is
// that of the outline. If a text reaches to 120 on a board 100 wide, the picture covers 120 and
// the size still says 100.
QString BuildBoardPreview(oDrawing* drawing, int divisor)
{
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  cPanelDisplay* pane = cPanelDisplay::Instance();
  int width = 0;
  int height = 0;
  if (!board || !pane || !GetPreviewArea(BoardPreviewReservedHeight, width, height))
    return NoPreviewBlock();
  // A design block passes 2 to place the board beside its sheet; the lower limit of 1 guards
  // against a division by zero.
  width /= std::max(1, divisor);
  const cBox box = board->GetBoundingBox();
  FitPreviewToBox(box, width, height);
  cLayerSet layers;
  layers.InsertRange(1, 255);
  // Read only, as the board editor would: the preview stores no palette of its own.
  const int palette = KelvoRc.GetInt(QStringLiteral("Brd.Palette"), 0, false);
  pane->AddImage(QStringLiteral("CP_board.xpm"),
                 RenderObjectPixmap(board, width, height, true, true, false, palette, false, layers, 0, 0, 0, 0, false));
  const cBox outline = BoardOutlineBox(board);
  // Both texts are inserted by one arg() call, so that a percent sign in the first is not taken
  // for the place of the second.
  return QStringLiteral("<img src=\"CP_board.xpm\"><br><b>%1</b>%2")
      .arg(TR("Size: "),
           outline.IsEmpty() ? QString()
                             : FormatSize(int(outline.right) - outline.left, int(outline.top) - outline.bottom,
                                          drawing->GetGrid().GetUnit()));
}

void cPanelTreeFileBrd::Display()
{
  cPanelTreeFile::Display();
  DisplayBrd();
}

// Also the slot for Resized, so the board is drawn again whenever the pane changes its size. Only
// that connection is replaced: links in the description keep the handler that the base Display()
// connected.
void cPanelTreeFileBrd::DisplayBrd()
{
  cPanelDisplay* pane = cPanelDisplay::Instance();
  if (!pane)
    return;
  QString html = QStringLiteral("<html>") + GetDescription() + QStringLiteral("<p>");
  // Has to come before GetPreviewDrawing(), because the cache may still hold the drawing of
  // another item.
  LoadPreviewDrawing(this);
  html += BuildBoardPreview(GetPreviewDrawing(), 1) + QStringLiteral("</html>");
  pane->setHtml(html);
  QObject::disconnect(pane, &cAbsPanelDisplay::Resized, nullptr, nullptr);
  connect(pane, &cAbsPanelDisplay::Resized, this, &cPanelTreeFileBrd::DisplayBrd);
  pane->setSource(QUrl());
}
