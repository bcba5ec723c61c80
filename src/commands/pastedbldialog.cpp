/*
 * Turns the design-block folders into a tree of entries and returns the file path of the block the
 * user accepts. A block is read in two depths: a search makes do with the header, while previewing
 * or expanding an entry reads the file whole and adds children for its schematic, sheets and
 * boards. The block entry owns the loaded block; its children and the preview hold plain pointers
 * into it, so they have to let go before the block is deleted. Search text becomes word patterns
 * that hide or show entries, and the first match is then selected and previewed.
 */
#include "commands/pastedbldialog.h"

#include "controls/iconset.h"
#include "cstools.h"
#include "directories.h"
#include "dialogs/widgets/splitter.h"
#include "editor/drawwindow.h"
#include "editor/objectviewer.h"
#include "kelvoassert.h"
#include "library/patterncombobox.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_designblock.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "u_ctrl/textbrowser.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSize>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVector>
#include <QWidget>

#include <vector>

namespace PasteDbl {

// The label of a sheet entry: its number, after the module's name for module sheets.
QString SheetLabel(const oSheet* sheet)
{
  const cSheetID id = sheet->GetSheetID();
  // Sheet 2 without a module reads "Sheet: 2"; sheet 2 of a module PSU reads "PSU: 2".
  if (id.module.isEmpty())
    return QStringLiteral("Sheet: %1").arg(id.number);
  return QStringLiteral("%1: %2").arg(id.module).arg(id.number);
}

// The alternatives of a search text, each a list of case-insensitive word patterns:
// "?" stands for one non-blank character, "*" for any run of them.
std::vector<std::vector<QRegularExpression>> BuildPatterns(const QString& text)
{
  // The text is split at "||" first and then at blanks. "amp* 5? || usb" gives two alternatives:
  // the words amp\S* and 5\S, and the single word usb.
  std::vector<std::vector<QRegularExpression>> alternatives;
  for (const QString& alternative : text.split(QStringLiteral("||"), QString::SkipEmptyParts)) {
    std::vector<QRegularExpression> words;
    for (const QString& word : alternative.split(QLatin1Char(' '), QString::SkipEmptyParts)) {
      QString pattern;
      for (const QChar c : word) {
        // Each character is handled on its own, so everything but the two wildcards is escaped:
        // the dot in "3.3V" matches only a dot.
        if (c == QLatin1Char('?'))
          pattern += QStringLiteral("\\S");
        else if (c == QLatin1Char('*'))
          pattern += QStringLiteral("\\S*");
        else
          pattern += QRegularExpression::escape(QString(c));
      }
      words.emplace_back(pattern, QRegularExpression::CaseInsensitiveOption);
    }
    // An alternative of blanks alone has no words, and Matches would take an empty word list as
    // met by any text. Dropping it keeps "usb || " from matching everything.
    if (!words.empty())
      alternatives.push_back(std::move(words));
  }
  return alternatives;
}

// One alternative is enough, but all of its words must be found, in any order. The patterns are
// not anchored, so "amp" also hits "Preamp". An empty search text gives no alternatives and
// therefore matches every entry.
bool Matches(const std::vector<std::vector<QRegularExpression>>& alternatives, const QString& text)
{
  if (alternatives.empty())
    return true;
  for (const auto& words : alternatives) {
    bool all = true;
    for (const QRegularExpression& word : words)
      if (!word.match(text).hasMatch()) {
        all = false;
        break;
      }
    if (all)
      return true;
  }
  return false;
}

} // namespace PasteDbl

using namespace PasteDbl;

// ---- Entries ----

cDblTreeItem::cDblTreeItem(QTreeWidget* tree, eType type, const QString& label)
    : QTreeWidgetItem(tree, QStringList{label}), m_type(type)
{
}

cDblTreeItem::cDblTreeItem(QTreeWidgetItem* parent, eType type, const QString& label)
    : QTreeWidgetItem(parent, QStringList{label}), m_type(type)
{
}

// takeChildren detaches the children before they are deleted, so the base destructor finds none
// left to delete a second time.
cDblTreeItem::~cDblTreeItem()
{
  // The children point into the block: they go first.
  qDeleteAll(takeChildren());
  // Drawings and sheets held by the other entry types belong to the block, so deleting them here
  // would free them twice.
  if (m_type == dtBlock)
    delete m_object;
}

// Gives null for other entry types and for a block entry whose file has not been read or could not
// be read.
oDesignblock* cDblTreeItem::GetBlock() const
{
  return m_type == dtBlock && m_object ? m_object->ToDesignblock() : nullptr;
}

oDesignblock* cDblTreeItem::Load(bool full)
{
  if (m_type != dtBlock)
    return nullptr;
  if (oDesignblock* block = GetBlock()) {
    // A block that was read whole also serves a header-only request, so a search never throws away
    // a full block and the children built from it.
    if (!full || !block->IsHeaderOnly())
      return block;
    // The children point into the block that is about to be replaced, so they go before it does.
    qDeleteAll(takeChildren());
    delete m_object;
    m_object = nullptr;
  }
  // The path was stored under Qt::UserRole when the entry was made. A failed read leaves no block,
  // so the next call tries the file again.
  m_object = LoadDesignBlockFile(data(0, Qt::UserRole).toString(), !full);
  return GetBlock();
}

QString cDblTreeItem::GetDescription() const
{
  if (!m_object)
    return QString();
  // Board and schematic entries hold the drawing, but the description is taken from the drawing's
  // root object, which may be absent.
  if (m_type == dtBoard || m_type == dtSchematic)
    if (const oDrawing* drawing = m_object->ToDrawing())
      return drawing->GetRootObject() ? drawing->GetRootObject()->GetDescription() : QString();
  return m_object->GetDescription();
}

// Blocks give their own attributes, drawings the global attributes of their board or schematic. An
// entry with nothing loaded gives an empty hash, so callers need no check of their own.
QHash<QString, QString> cDblTreeItem::GetAttributes() const
{
  if (!m_object)
    return {};
  if (const oDesignblock* block = GetBlock())
    return block->GetAttributes();
  if (const oDrawing* drawing = m_object->ToDrawing()) {
    if (const oBoard* board = drawing->GetBoard())
      return board->GetGlobalAttributes();
    if (const oSchematic* schematic = drawing->GetSchematic())
      return schematic->GetGlobalAttributes();
  }
  return {};
}

QString cDblTreeItem::GetSearchText(int scopes) const
{
  QString text = this->text(0);
  // Folders have no object behind them, so they are searched by label alone whatever the scopes
  // are.
  if (m_type == dtFolder)
    return text;
  if (scopes & 1)
    text += QLatin1Char(' ') + GetDescription();
  // With scopes 3 both parts are added, with 2 only the attributes. Names go in along with values,
  // so a search can hit either.
  if ((scopes & 2) && m_type != dtSheet) {
    const QHash<QString, QString> values = GetAttributes();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
      text += QLatin1Char(' ') + it.key() + QLatin1Char(' ') + it.value();
  }
  return text;
}

// ---- Search bar ----

cDblSearchBar::cDblSearchBar(QWidget* parent, const QStringList& scopes)
{
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
  auto* row = new QHBoxLayout;
  for (const QString& scope : scopes) {
    auto* box = new QCheckBox(scope, parent);
    box->setChecked(true);
    row->addWidget(box);
    row->addSpacing(20);
    scopeBoxes << box;
  }
  row->addStretch(1);
  addLayout(row, 0, 0, 1, 3);
  auto* label = new QLabel(TR("&Search"), parent);
  clearButton = new QToolButton(parent);
  clearButton->setAutoRaise(true);
  clearButton->setIcon(SvgIcons::ClearFind);
  clearButton->setObjectName(QStringLiteral("clearButton"));
  clearButton->setToolTip(TR("Clear search text"));
  combo = new cPatternComboBox(parent);
  label->setBuddy(combo);
  addWidget(label, 1, 0);
  addWidget(clearButton, 1, 1);
  addWidget(combo, 1, 2);
  setColumnStretch(2, 1);
  connect(combo, &cPatternComboBox::StartSearch, this, &cDblSearchBar::Search);
  connect(combo, &QComboBox::editTextChanged, this, &cDblSearchBar::SetSearchPending);
  connect(clearButton, &QToolButton::clicked, this, &cDblSearchBar::ClearSearch);
}

int cDblSearchBar::GetScopes() const
{
  // The bits follow the order of the labels given to the constructor, and GetSearchText relies on
  // that order: the dialog has to pass Description first and Attributes second. Both boxes checked
  // give 1 | 2 = 3.
  int scopes = 0;
  for (int i = 0; i < scopeBoxes.size(); ++i)
    if (scopeBoxes[i]->isChecked())
      scopes |= 1 << i;
  return scopes;
}

QString cDblSearchBar::GetText() const
{
  return combo->currentText();
}

QCheckBox* cDblSearchBar::GetScopeBox(int index) const
{
  // QList::value gives null for an index out of range instead of asserting.
  return scopeBoxes.value(index);
}

void cDblSearchBar::SetSearchPending()
{
  searchPending = true;
}

void cDblSearchBar::ClearSearch()
{
  if (!combo->currentText().isEmpty())
    combo->setEditText(QString());
}

void cDblSearchBar::Search()
{
  if (searchPending)
    emit StartSearch();
}

// ---- Dialog ----

cPasteDblDialog::cPasteDblDialog(cDrawWindow* window)
    : cDialog(window, TR("Paste Design Block")), preferBoard(window && window->IsBoardOrFootprintView())
{
  auto* split = new cSplitter(Qt::Horizontal, this, QString());
  auto* left = new QWidget(split);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  tree = new QTreeWidget(left);
  tree->setColumnCount(1);
  tree->setHeaderLabels({TR("Design block")});
  tree->setRootIsDecorated(true);
  tree->setAlternatingRowColors(true);
  tree->setSortingEnabled(true);
  tree->sortByColumn(0, Qt::AscendingOrder);
  leftLayout->addWidget(tree);
  searchBar = new cDblSearchBar(left, {TR("Description"), TR("Attributes")});
  leftLayout->addLayout(searchBar);
  split->addWidget(left);

  auto* right = new cSplitter(Qt::Vertical, split, QString());
  preview = new cObjectViewer(right, false, 0, 0);
  right->addWidget(preview);
  description = new cTextBrowser(right);
  description->setOpenExternalLinks(true);
  right->addWidget(description);
  attributes = new QTreeWidget(right);
  attributes->setColumnCount(2);
  attributes->setHeaderLabels({TR("Attribute"), TR("Value")});
  attributes->setRootIsDecorated(false);
  attributes->setAlternatingRowColors(true);
  attributes->setSortingEnabled(true);
  attributes->sortByColumn(0, Qt::AscendingOrder);
  right->addWidget(attributes);
  split->addWidget(right);
  GetContentLayout()->addWidget(split);

  connect(searchBar, &cDblSearchBar::StartSearch, this, &cPasteDblDialog::SlotSearch);
  connect(tree, &QTreeWidget::currentItemChanged, this, &cPasteDblDialog::SetPreview);
  connect(tree, &QTreeWidget::itemExpanded, this, &cPasteDblDialog::Expand);
  connect(tree, &QTreeWidget::itemCollapsed, this, &cPasteDblDialog::Collapse);
  connect(tree, &QTreeWidget::itemDoubleClicked, this, &cPasteDblDialog::UseItem);
  Fill();
  tree->setFocus();
  SetDialogName(QStringLiteral("AddDesignblock"), QSize(768, 720));
}

cPasteDblDialog::~cPasteDblDialog()
{
  // The child widgets are destroyed after this body has run, so the preview still exists here. The
  // tree's entries delete their blocks at that later point, and by then the preview must hold no
  // object of theirs.
  preview->SetObject(nullptr);
}

void cPasteDblDialog::Fill()
{
  tree->clear();
  // Empty parts are skipped, so "a;;b" counts as two folders.
  const QStringList folders = GetDesignBlockDirectories().split(QLatin1Char(';'), QString::SkipEmptyParts);
  // With several folders each gets an entry of its own at the top level. A single folder would
  // only add a needless level, so its contents go straight into the tree.
  if (folders.size() >= 2) {
    for (const QString& folder : folders) {
      auto* entry = new cDblTreeItem(tree, cDblTreeItem::dtFolder, QFileInfo(folder).fileName());
      entry->setIcon(0, SvgIcons::FolderClosed);
      entry->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      AddFolderContents(entry, folder);
    }
  } else if (folders.size() == 1) {
    AddFolderContents(nullptr, folders.first());
  }
  if (tree->currentItem())
    tree->scrollToItem(tree->currentItem());
  tree->resizeColumnToContents(0);
  tree->sortByColumn(0, Qt::AscendingOrder);
}

// Adds the block files of a folder and calls itself for each subfolder. A null parent puts the
// entries at the top level. No block file is opened here; the entries just remember their paths.
void cPasteDblDialog::AddFolderContents(QTreeWidgetItem* parent, const QString& folder)
{
  const QDir dir(folder);
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& info : entries) {
    if (info.isDir()) {
      // baseName ends at the first dot, so it is empty for a name such as ".git", which is skipped
      // even where the system does not treat it as hidden.
      if (info.isHidden() || info.baseName().isEmpty())
        continue;
      cDblTreeItem* entry = parent ? new cDblTreeItem(parent, cDblTreeItem::dtFolder, info.fileName())
                                   : new cDblTreeItem(tree, cDblTreeItem::dtFolder, info.fileName());
      entry->setIcon(0, SvgIcons::FolderClosed);
      AddFolderContents(entry, info.filePath());
      continue;
    }
    // For a link the target's suffix decides whether it is a block file, but the label and the
    // stored path remain those of the link.
    const QString resolved = info.isSymLink() ? info.symLinkTarget() : info.filePath();
    if (!resolved.toLower().endsWith(QLatin1String(".dbl")))
      continue;
    cDblTreeItem* entry = parent ? new cDblTreeItem(parent, cDblTreeItem::dtBlock, info.completeBaseName())
                                 : new cDblTreeItem(tree, cDblTreeItem::dtBlock, info.completeBaseName());
    // Load reads the file from this path, and Ok returns it as the user's choice.
    entry->setData(0, Qt::UserRole, info.filePath());
    // The children appear only once the block is loaded; without a forced indicator the entry
    // would offer nothing to expand.
    entry->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  }
}

bool cPasteDblDialog::LoadFully(cDblTreeItem* item)
{
  // This must be noted before Load, which may replace a header-only block. A block that was
  // already whole has its children, and building them again would list each one twice.
  const bool hadFull = item->GetBlock() && !item->GetBlock()->IsHeaderOnly();
  oDesignblock* block = item->Load(true);
  if (!block)
    return false;
  if (hadFull)
    return true;
  if (oDrawing* drawing = block->GetSchematic(false)) {
    auto* schematicEntry = new cDblTreeItem(item, cDblTreeItem::dtSchematic, QStringLiteral("Schematic"));
    // The child only borrows the drawing; the block keeps ownership, as it does for the sheets and
    // boards below.
    schematicEntry->SetObject(drawing);
    schematicEntry->setIcon(0, SvgIcons::Sch);
    if (const oSchematic* schematic = drawing->GetSchematic())
      for (oSheet* sheet : schematic->GetAllSheets()) {
        auto* sheetEntry = new cDblTreeItem(schematicEntry, cDblTreeItem::dtSheet, SheetLabel(sheet));
        sheetEntry->SetObject(sheet);
      }
  }
  for (int i = 0; i < block->GetBoardCount(); ++i) {
    auto* boardEntry = new cDblTreeItem(item, cDblTreeItem::dtBoard, QStringLiteral("Board"));
    boardEntry->SetObject(block->GetBoard(i, false));
    boardEntry->setIcon(0, SvgIcons::Brd);
  }
  return true;
}

void cPasteDblDialog::Expand(QTreeWidgetItem* item)
{
  // The cast holds because every entry put into this tree is a cDblTreeItem. A plain
  // QTreeWidgetItem added here would break this and the other casts.
  auto* entry = static_cast<cDblTreeItem*>(item);
  if (entry->GetType() == cDblTreeItem::dtFolder) {
    entry->setIcon(0, SvgIcons::FolderOpen);
    return;
  }
  // Expanding is one of the two moments at which a block is read whole, the other being its
  // preview. If the read fails, the entry is folded up again with the tree's signals blocked, so
  // Collapse is not called for it.
  if (entry->GetType() == cDblTreeItem::dtBlock && !LoadFully(entry)) {
    const QSignalBlocker blocker(tree);
    entry->setExpanded(false);
  }
}

void cPasteDblDialog::Collapse(QTreeWidgetItem* item)
{
  auto* entry = static_cast<cDblTreeItem*>(item);
  if (entry->GetType() == cDblTreeItem::dtFolder)
    entry->setIcon(0, SvgIcons::FolderClosed);
}

// Adds rows without removing old ones and so counts on SetPreview having cleared the table. The
// hash has no order of its own; the table's sorting arranges the rows.
void cPasteDblDialog::ShowDescription(const QString& text, const QHash<QString, QString>& values)
{
  description->setHtml(text);
  for (auto it = values.constBegin(); it != values.constEnd(); ++it)
    new QTreeWidgetItem(attributes, QStringList{it.key(), it.value()});
}

void cPasteDblDialog::SetPreview(QTreeWidgetItem* item, QTreeWidgetItem*)
{
  attributes->clear();
  auto* entry = static_cast<cDblTreeItem*>(item);
  if (entry) {
    switch (entry->GetType()) {
    case cDblTreeItem::dtBoard:
      preview->SetObject(entry->GetObject() ? entry->GetObject()->ToDrawing()->GetRootObject() : nullptr);
      ShowDescription(entry->GetDescription(), entry->GetAttributes());
      break;
    case cDblTreeItem::dtBlock: {
      if (!LoadFully(entry)) {
        preview->SetObject(nullptr);
        description->clear();
        break;
      }
      oDesignblock* block = entry->GetBlock();
      // LoadFully has succeeded at this point, so the block cannot be null.
      currentBlock = block;
      oDrawing* board = block->GetBoard(0, false);
      oDrawing* schematicDrawing = block->GetSchematic(false);
      const oSchematic* schematic = schematicDrawing ? schematicDrawing->GetSchematic() : nullptr;
      oSheet* sheet = schematic ? schematic->GetSheet(1) : nullptr;
      if (schematic && schematic->GetSheetCount() == 0)
        sheet = nullptr;
      // A block with both a board and a sheet shows the board when the dialog was opened from a
      // board or footprint window, and sheet 1 otherwise. With only one of them that one is shown,
      // and with neither the preview is emptied.
      oAny* shown = nullptr;
      if (preferBoard && board)
        shown = board->GetRootObject();
      else if (sheet)
        shown = sheet;
      else if (board)
        shown = board->GetRootObject();
      preview->SetObject(shown);
      ShowDescription(block->GetDescription(), block->GetAttributes());
      break;
    }
    case cDblTreeItem::dtSchematic: {
      const oDrawing* drawing = entry->GetObject() ? entry->GetObject()->ToDrawing() : nullptr;
      const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
      if (schematic && schematic->GetSheetCount() > 0)
        preview->SetObject(schematic->GetSheet(1));
      ShowDescription(entry->GetDescription(), entry->GetAttributes());
      break;
    }
    case cDblTreeItem::dtSheet:
      preview->SetObject(entry->GetObject());
      description->setHtml(entry->GetDescription());
      break;
    case cDblTreeItem::dtFolder:
      break;
    }
  }
  attributes->resizeColumnToContents(0);
  attributes->resizeColumnToContents(1);
}

void cPasteDblDialog::SlotSearch()
{
  const cBusyCursor busy;
  // Descriptions and attributes come from the loaded block, so headers have to be read before any
  // entry is matched. Blocks that are already loaded are kept as they are.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    auto* entry = static_cast<cDblTreeItem*>(tree->topLevelItem(i));
    if (entry->GetType() == cDblTreeItem::dtBlock)
      entry->Load(false);
    for (int j = 0; j < entry->childCount(); ++j) {
      auto* child = static_cast<cDblTreeItem*>(entry->child(j));
      if (child->GetType() == cDblTreeItem::dtBlock)
        child->Load(false);
    }
  }
  tree->clearSelection();
  const auto alternatives = BuildPatterns(searchBar->GetText());
  const int scopes = searchBar->GetScopes();
  const auto filter = [&](QTreeWidgetItem* item) {
    auto* entry = static_cast<cDblTreeItem*>(item);
    item->setHidden(!Matches(alternatives, entry->GetSearchText(scopes)));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    auto* entry = static_cast<cDblTreeItem*>(tree->topLevelItem(i));
    if (entry->GetType() != cDblTreeItem::dtFolder) {
      filter(entry);
      continue;
    }
    for (int j = 0; j < entry->childCount(); ++j)
      filter(entry->child(j));
  }
  // The first entry that is shown and matches, in tree order.
  QTreeWidgetItem* first = nullptr;
  // isHidden tells only about the entry itself, so the parents are checked too: a sheet under a
  // hidden block is not on view. The text is matched again because the filter above does not reach
  // the sheets and boards inside a block.
  for (QTreeWidgetItemIterator it(tree); *it && !first; ++it) {
    auto* entry = static_cast<cDblTreeItem*>(*it);
    bool hidden = false;
    for (QTreeWidgetItem* up = entry; up; up = up->parent())
      hidden = hidden || up->isHidden();
    if (!hidden && entry->GetType() != cDblTreeItem::dtFolder && Matches(alternatives, entry->GetSearchText(scopes)))
      first = entry;
  }
  if (first) {
    tree->setCurrentItem(first);
    first->setSelected(true);
    // setCurrentItem signals only a change. If this entry was current already, for example after a
    // search without a match had emptied the preview, the direct call fills the preview again.
    SetPreview(first, nullptr);
    return;
  }
  preview->SetObject(nullptr);
  attributes->clear();
  description->setHtml(QStringLiteral("<b>Sorry, no match!</b><p>"));
}

void cPasteDblDialog::UseItem(QTreeWidgetItem* item)
{
  auto* entry = static_cast<cDblTreeItem*>(item);
  // A double click on a block or folder is left to the tree, which expands or folds it.
  if (entry && (entry->GetType() == cDblTreeItem::dtBoard || entry->GetType() == cDblTreeItem::dtSheet))
    Ok();
}

void cPasteDblDialog::Ok()
{
  QString path;
  // Walking up from the current entry lets a sheet or board stand for the block it belongs to. A
  // folder has no block above it, so the path stays empty and the dialog stays open with an error.
  for (QTreeWidgetItem* item = tree->currentItem(); item; item = item->parent())
    if (static_cast<cDblTreeItem*>(item)->GetType() == cDblTreeItem::dtBlock) {
      path = item->data(0, Qt::UserRole).toString();
      break;
    }
  if (path.isEmpty()) {
    ShowError(TR("No Design Block selected."));
    return;
  }
  // The path is set before the dialog closes, so GetFileName has it as soon as the caller gets
  // control back. Cancelling leaves it unset.
  chosenPath = path;
  cDialog::Ok();
}

void cPasteDblDialog::reject()
{
  preview->SetObject(nullptr);
  cDialog::reject();
}
