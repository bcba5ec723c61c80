#include "UI/ControlPanel/u_panel_search.h"

#include "controls/iconset.h"
#include "dialogs/u_dialog.h"
#include "kelvoassert.h"
#include "library/patterncombobox.h"
#include "UI/ControlPanel/u_panel.h"
#include "UI/ControlPanel/u_panel_items.h"
#include "UI/ControlPanel/u_panel_main.h"

#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTreeWidget>

#include <optional>
#include <utility>

namespace PanelSearchState {
QPointer<cPanelTreeBase> startItem;
// The folders the running search has entered, by their place on disk.
QSet<QString> enteredFolders;

// Replaces the typed wildcard by its pattern, keeping one escaped by a backslash.
void ReplaceWildcard(QString& text, QChar wildcard, const QString& pattern)
{
  const QChar placeholder(0x0001);
  text.replace(QStringLiteral("\\\\") + wildcard, QString(placeholder));
  text.replace(wildcard, pattern);
  text.replace(placeholder, QStringLiteral("\\") + wildcard);
}

bool Stopped()
{
  return !cControlPanel::Existing() || cControlPanel::ProcessEventsAndCheckCancel();
}

// Whether the walk may read a folder it has not read yet. A folder that is one of its
// own ancestors on disk (a link up the tree) would be read without end, and one that lies
// outside the folder of its top-level entry is reached only through a link: both are
// listed, and not entered.
bool MayEnter(const cPanelTreeBase* item)
{
  const auto* folder = dynamic_cast<const cPanelTreeDir*>(item);
  if (!folder || folder->GetDirPath().isEmpty())
    return true;
  const QString real = QFileInfo(folder->GetDirPath()).canonicalFilePath();
  if (real.isEmpty())
    return false;
  QString top;
  for (const QTreeWidgetItem* up = item->QTreeWidgetItem::parent(); up; up = up->parent()) {
    const auto* above = dynamic_cast<const cPanelTreeDir*>(up);
    if (!above || above->GetDirPath().isEmpty())
      continue;
    const QString aboveReal = QFileInfo(above->GetDirPath()).canonicalFilePath();
    if (aboveReal == real)
      return false;
    if (!aboveReal.isEmpty())
      top = aboveReal;
  }
  return top.isEmpty() || real.startsWith(top + QLatin1Char('/'));
}

// Links can lead to one folder from many places of the tree, and from each place on to
// the next such folder: walked at every place, a few levels of them would keep the walk
// going longer than anyone waits. A folder is entered at the first place the walk
// reaches it and only tested itself at the others, which would show the same entries.
// The folders above the start item are not noted on the way up, where the walk sees
// only their entries after the start: it comes back for the others after the
// wrap-around.
bool FirstEntry(const cPanelTreeBase* item)
{
  const auto* folder = dynamic_cast<const cPanelTreeDir*>(item);
  if (!folder || folder->GetDirPath().isEmpty())
    return true;
  const QString real = QFileInfo(folder->GetDirPath()).canonicalFilePath();
  if (real.isEmpty())
    return true;
  if (enteredFolders.contains(real))
    return false;
  enteredFolders.insert(real);
  return true;
}

// A search started while another one lets the window work keeps its folders apart.
class cSearchScope {
public:
  cSearchScope() : outer(std::exchange(enteredFolders, QSet<QString>())) {}
  ~cSearchScope() { enteredFolders = std::move(outer); }
  cSearchScope(const cSearchScope&) = delete;
  cSearchScope& operator=(const cSearchScope&) = delete;

private:
  QSet<QString> outer;
};

cPanelTreeBase* Child(QTreeWidgetItem* item, int index)
{
  return dynamic_cast<cPanelTreeBase*>(item->child(index));
}

// Walks the children of the item from the index on in the walk direction; stopped
// tells a cancel or a closed window.
cPanelTreeBase* WalkChildren(QTreeWidgetItem* item, int from, QList<QRegExp>& patterns, bool forward, bool& stopped)
{
  stopped = false;
  for (int i = from; i >= 0 && i < item->childCount(); i += forward ? 1 : -1) {
    cPanelTreeBase* child = Child(item, i);
    if (!child)
      break;
    if (cPanelTreeBase* found = FindMatchingItem(child, patterns, forward, false, QString()))
      return found;
    if (Stopped()) {
      stopped = true;
      return nullptr;
    }
  }
  return nullptr;
}

void ShowStatus(const QString& text)
{
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->statusBar()->showMessage(text);
}
}  // namespace PanelSearchState

// ---- The bar

cSearchBar::cSearchBar()
{
  qRegisterMetaType<cSearchBar*>("cSearchBar*");
  setWindowTitle(tr("Search"));
  patternBox = new cPatternComboBox;
  patternBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  cancelButton = new QPushButton;
  cancelButton->setIcon(SvgIcons::Stop);
  cancelButton->setFlat(true);
  cancelButton->setEnabled(false);
  auto* clearButton = new QPushButton;
  clearButton->setObjectName(QStringLiteral("clearButton"));
  clearButton->setIcon(SvgIcons::ClearFind);
  clearButton->setFlat(true);
  clearButton->setToolTip(tr("Clear search text or hide bar"));
  auto* previous = new QPushButton(tr("< &Prev"));
  auto* next = new QPushButton(tr("> &Next"));
  addWidget(new cBuddyLabel(tr("&Search"), patternBox));
  addWidget(clearButton);
  addWidget(patternBox);
  addWidget(cancelButton);
  addWidget(previous);
  addWidget(next);
  connect(clearButton, &QPushButton::clicked, this, &cSearchBar::slotClearSearch);
  connect(patternBox, &cPatternComboBox::StartSearch, this, &cSearchBar::slotFindAgain);
  connect(cancelButton, &QPushButton::clicked, this, &cSearchBar::slotCancel);
  connect(previous, &QPushButton::clicked, this, &cSearchBar::slotFindPrev);
  connect(next, &QPushButton::clicked, this, &cSearchBar::slotFindNext);
}

QString cSearchBar::SearchText() const
{
  return patternBox->currentText();
}

void cSearchBar::slotFindAgain()
{
  cancelButton->setEnabled(true);
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->SetSearchCanceled(false);
  const QPointer<cSearchBar> self(this);
  emit Search(this);
  // The window, and the bar with it, may have gone while the search ran.
  if (self && !windowGone)
    cancelButton->setEnabled(false);
}

void cSearchBar::slotFindNext()
{
  forward = true;
  slotFindAgain();
}

void cSearchBar::slotFindPrev()
{
  forward = false;
  slotFindAgain();
}

void cSearchBar::slotCancel()
{
  if (cControlPanel* panel = cControlPanel::Existing())
    panel->SetSearchCanceled(true);
  cancelButton->setEnabled(false);
}

void cSearchBar::slotClearSearch()
{
  if (!patternBox->currentText().isEmpty())
    patternBox->setEditText(QString());
  else
    hide();
}

// ---- Patterns and the walk

QList<QRegExp> MakeSearchPatterns(const QString& text)
{
  QList<QRegExp> patterns;
  const QString special = QStringLiteral(".^$[](){}+\\");
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    QString pattern;
    for (const QChar c : word) {
      if (special.contains(c))
        pattern += QLatin1Char('\\');
      pattern += c;
    }
    PanelSearchState::ReplaceWildcard(pattern, QLatin1Char('?'), QStringLiteral("\\S"));
    PanelSearchState::ReplaceWildcard(pattern, QLatin1Char('*'), QStringLiteral("\\S*"));
    patterns << QRegExp(QStringLiteral("\\b") + pattern + QStringLiteral("\\b"), Qt::CaseInsensitive, QRegExp::RegExp);
  }
  return patterns;
}

bool ItemMatchesSearch(const cPanelTreeBase* item, QList<QRegExp>& patterns)
{
  if (patterns.isEmpty())
    return false;
  const QString summary = item->text(2);
  if (summary.isEmpty())
    return item->SearchText().indexOf(patterns.first()) >= 0;
  int missing = -1;
  for (int i = patterns.size() - 1; i >= 0; --i) {
    if (summary.indexOf(patterns[i]) >= 0)
      continue;
    if (missing >= 0)
      return false;
    missing = i;
  }
  return missing < 0 || item->SearchText().indexOf(patterns[missing]) >= 0;
}

cPanelTreeBase* FindMatchingItem(cPanelTreeBase* item, QList<QRegExp>& patterns, bool forward, bool start,
                                 const QString& folder)
{
  using namespace PanelSearchState;
  std::optional<cSearchScope> scope;
  if (start) {
    startItem = item;
    scope.emplace();
  } else {
    if (ItemMatchesSearch(item, patterns))
      return item;
    if (item == startItem)
      return nullptr;
  }
  if (!FirstEntry(item))
    return nullptr;
  // Folders and libraries that were never opened are read so that their contents count.
  if (item->childCount() == 0 && MayEnter(item))
    item->Populate();
  bool stopped = false;
  if (cPanelTreeBase* found =
          WalkChildren(item, forward ? 0 : item->childCount() - 1, patterns, forward, stopped))
    return found;
  if (stopped || !start)
    return nullptr;
  cPanelTreeBase* current = item;
  for (;;) {
    auto* parent = dynamic_cast<cPanelTreeBase*>(current->QTreeWidgetItem::parent());
    if (parent) {
      if (!folder.startsWith(QLatin1Char('@')) && !parent->SearchText().contains(folder))
        return FindMatchingItem(current, patterns, forward, false, QString());
      const int index = parent->indexOfChild(current) + (forward ? 1 : -1);
      if (cPanelTreeBase* found = WalkChildren(parent, index, patterns, forward, stopped))
        return found;
      if (stopped)
        return nullptr;
      current = parent;
      continue;
    }
    if (!folder.isEmpty())
      return FindMatchingItem(current, patterns, forward, false, QString());
    QTreeWidget* tree = current->treeWidget();
    if (!tree)
      return nullptr;
    const int count = tree->topLevelItemCount();
    for (int i = tree->indexOfTopLevelItem(current) + (forward ? 1 : -1); i >= 0 && i < count;
         i += forward ? 1 : -1) {
      auto* entry = dynamic_cast<cPanelTreeBase*>(tree->topLevelItem(i));
      if (!entry)
        break;
      if (cPanelTreeBase* found = FindMatchingItem(entry, patterns, forward, false, QString()))
        return found;
      if (Stopped())
        return nullptr;
    }
    // Round the end: only the first (or last) entry is searched again.
    auto* wrap = dynamic_cast<cPanelTreeBase*>(tree->topLevelItem(forward ? 0 : count - 1));
    return wrap ? FindMatchingItem(wrap, patterns, forward, false, QString()) : nullptr;
  }
}

void cPanelTree::slotSearch(cSearchBar* SearchBar)
{
  using namespace PanelSearchState;
  QList<QRegExp> patterns = MakeSearchPatterns(SearchBar->SearchText());
  if (patterns.isEmpty())
    return;
  auto* start = dynamic_cast<cPanelTreeBase*>(currentItem());
  if (!start)
    start = dynamic_cast<cPanelTreeBase*>(topLevelItem(0));
  if (!start)
    return;
  QString shown = SearchBar->GetFolder();
  shown.remove(QRegExp(QStringLiteral("^@")));
  ShowStatus(shown.isEmpty() ? TR("Searching ...") : TR("Searching in '%1' ...").arg(shown));
  cPanelTreeBase* found = FindMatchingItem(start, patterns, SearchBar->IsForward(), true, SearchBar->GetFolder());
  if (found) {
    if (found == currentItem() && found->QTreeWidgetItem::parent())
      setCurrentItem(found->QTreeWidgetItem::parent());
    found->setExpanded(true);
    scrollToItem(found);
    setCurrentItem(found);
    return;
  }
  if (!cControlPanel::Existing())
    return;
  if (cControlPanel::ProcessEventsAndCheckCancel())
    ShowStatus(TR("Search canceled!"));
  else if (!shown.isEmpty())
    ShowStatus(TR("No match for search in '%1'!").arg(shown));
  else
    ShowStatus(TR("No match for search!"));
}
