/*
 * Shows the findings of a rule check in a tree, marks the chosen one in the editor windows and
 * lets the user approve or disapprove findings. A row refers to its finding by the index in the
 * error handler; a group row carries its kind instead, and the four sections carry -1 to -4.
 * Refresh rebuilds the rows from the handler, so a row's index is good for as long as the
 * handler's list stays as it was. Choosing a row leads to ShowError, which sets the markers, the
 * handler's current error and the buttons. ToggleApproved changes the finding, the approvals
 * stored in the drawing and the row's place in one undo step, after which SetSectionTitles counts
 * again. Sorting is switched off while rows are added or moved.
 */
#include "checks/d_errors.h"

#include "checks/drcerrors.h"
#include "checks/erc.h"
#include "commands/undo.h"
#include "controls/iconset.h"
#include "cstools.h"
#include "dialogs/placewidget.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"
#include "editor/editorwindow.h"
#include "messages.h"
#include "model/dflayers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "u_ctrl/pulldownmenu.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <set>

namespace ErrorsWindow {

// Turns a section number into its place in m_sections: -1 gives 0 and -4 gives 3. The argument has
// to be in that range, which GetSection checks before it calls this.
int SectionSlot(int index)
{
  return -index - 1;
}

// Both tests count: a group has an index of zero or above, and an entry has a parent. A null item
// is no section.
bool IsSection(const QTreeWidgetItem* item)
{
  const auto* row = static_cast<const cMenuErrorItem*>(item);
  return row && !row->parent() && row->GetIndex() < 0;
}

QIcon IconOfType(int type)
{
  switch (type) {
  case cError::ERROR_TYPE_WARNING: return GetSvgIcon(QStringLiteral("Warning"));
  case cError::ERROR_TYPE_ERROR:
  case 4: return GetSvgIcon(QStringLiteral("Error"));
  case cError::ERROR_TYPE_CONSISTENCY: return GetSvgIcon(QStringLiteral("ConsistencyError"));
  default: return QIcon();
  }
}

// 75 and 50 are the bold and normal weights of QFont. The item's own font is changed, so its other
// properties stay.
void SetBold(QTreeWidgetItem* item, int column, bool bold)
{
  QFont font = item->font(column);
  font.setWeight(bold ? 75 : 50);
  item->setFont(column, font);
}

} // namespace ErrorsWindow

using namespace ErrorsWindow;

// ---- cMenuErrorItem ----

cMenuErrorItem::cMenuErrorItem(int index, const QIcon& icon) : m_index(index), m_icon(icon)
{
  setIcon(0, icon);
}

// Works from the icon given at construction rather than the one on display, so a row can be greyed
// and restored any number of times. Rows without an icon, such as sections and groups, are left
// alone.
void cMenuErrorItem::ShowIcon(bool active)
{
  if (m_icon.isNull())
    return;
  QIcon shown;
  // An icon that names no sizes, as a scalable one may, is drawn at 16 x 16.
  const QList<QSize> sizes = m_icon.availableSizes();
  const QSize size = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
  shown.addPixmap(m_icon.pixmap(size, active ? QIcon::Normal : QIcon::Disabled));
  setIcon(0, active ? m_icon : shown);
}

// Builds one string that places the row among its siblings: first the section number, then the
// texts with the sorted column in front, then the row's own index.
QString cMenuErrorItem::GetSortKey(int column, Qt::SortOrder order) const
{
  const int state = column * 2 + (order == Qt::DescendingOrder ? 1 : 0);
  // The key is kept for one column and direction, as a sort asks for it many times. Column 1
  // descending is state 3, column 2 ascending is state 4, so the two values cannot be mixed up.
  if (state == m_sortState && !m_sortKey.isEmpty())
    return m_sortKey;
  const auto* parentRow = static_cast<const cMenuErrorItem*>(parent());
  // A section uses its own number, a row below it the number of its parent. Ascending, sections -1
  // to -4 become 1 to 4; descending they become 9 to 6, and as the larger key then comes first, -1
  // leads in both directions.
  const int c = m_index < 0 ? m_index : (parentRow ? parentRow->GetIndex() : m_index);
  // Siblings share the number, and the sections keep their order both ways.
  const int n = order == Qt::DescendingOrder ? c + 10 : -c;
  const QString t0 = text(0);
  // Padding to three characters makes the numbers compare by value: "  9" comes before " 10",
  // whereas "9" would come after "10".
  const QString t1 = text(1).rightJustified(3, QLatin1Char(' '));
  const QString t2 = text(2);
  QString key = QString::number(n);
  if (column == 1)
    key += t1 + t2 + t0;
  else if (column == 2)
    key += t2 + t1 + t0;
  else
    key += t0 + t1 + t2;
  // The index at the end keeps siblings with equal texts apart, so their order does not depend on
  // where they stood before the sort.
  key += QString::number(m_index);
  m_sortKey = key;
  m_sortState = state;
  return key;
}

// Asks both rows for the key of the same column and direction, since keys built for different ones
// do not compare. A row that is in no tree is compared as for column 0 ascending.
bool cMenuErrorItem::operator<(const QTreeWidgetItem& other) const
{
  const QTreeWidget* tree = treeWidget();
  const int column = tree ? tree->sortColumn() : 0;
  const Qt::SortOrder order = tree ? tree->header()->sortIndicatorOrder() : Qt::AscendingOrder;
  return GetSortKey(column, order) < static_cast<const cMenuErrorItem&>(other).GetSortKey(column, order);
}

// ---- cMenuErrors ----

cMenuErrors::cMenuErrors(cDrawWindow* canvas, cErrorHandler* list, const QString& kindName, const QString& title,
                         const QStringList& headers)
    : cDialog(canvas ? canvas->GetEditorWindow() : nullptr, title, DialogModeless), m_list(list), m_canvas(canvas),
      m_kindName(kindName)
{
  m_tree = new QTreeWidget(this);
  m_tree->setColumnCount(headers.size());
  m_tree->setHeaderLabels(headers);
  m_tree->setRootIsDecorated(true);
  m_tree->setSortingEnabled(true);
  m_tree->sortByColumn(0, Qt::AscendingOrder);
  m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_tree->header()->setStretchLastSection(false);
  m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // The header has no section 1 when there is a single column, and setting the mode of a missing
  // section is an error in Qt.
  if (headers.size() > 1)
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);

  // The sections are created once and live as long as the tree. Slot i holds number -1 - i, the
  // reverse of SectionSlot: slot 2 holds -3, and SectionSlot(-3) is 2.
  for (int i = 0; i < 4; ++i) {
    m_sections[i] = new cMenuErrorItem(-1 - i, QIcon());
    m_tree->addTopLevelItem(m_sections[i]);
  }
  const oDrawing* drawing = canvas ? canvas->GetDrawing() : nullptr;
  // Without a schematic the findings are sorted into one group per kind below errors, warnings and
  // approved. With a schematic m_groups stays empty, and other methods take that as the sign that
  // entries hang directly below the sections.
  if (!drawing || !drawing->GetSchematic()) {
    // The order errors, warnings, approved fixes the slots of m_groups; GetGroup and the table in
    // SetSectionTitles use the same numbers and have to change along with it.
    const cMenuErrorItem* owners[3] = {m_sections[SectionSlot(SectionErrors)], m_sections[SectionSlot(SectionWarnings)],
                                       m_sections[SectionSlot(SectionApproved)]};
    for (int s = 0; s < 3; ++s)
      for (int kind = 0; kind < GroupCount; ++kind) {
        auto* group = new cMenuErrorItem(kind, QIcon());
        group->setText(0, cDrcPolygon::GetKindName(kind));
        const_cast<cMenuErrorItem*>(owners[s])->addChild(group);
        group->setExpanded(false);
        // The groups are added in the order of their kinds, so the place in the vector equals the
        // kind, which GetGroup relies on.
        m_groups[s].push_back(group);
      }
  }
  for (int i = 0; i < 4; ++i) {
    m_sections[i]->setExpanded(i != SectionSlot(SectionApproved));
    QFont font = m_sections[i]->font(0);
    font.setWeight(75);
    m_sections[i]->setFont(0, font);
    // A section cannot be selected but can still be the current item, and that is how
    // ToggleApproved gets to work on a whole section.
    m_sections[i]->setFlags(m_sections[i]->flags() & ~Qt::ItemIsSelectable);
  }

  auto* grid = new QGridLayout();
  m_centered = new QCheckBox(TR("&Centered"), this);
  m_clearButton = new QPushButton(TR("Cl&ear all"), this);
  m_approveButton = new QPushButton(TR("&Approve"), this);
  // Buttons in a QDialog are auto-default, so Return could press one of them; here that key
  // belongs to the tree, see eventFilter.
  m_clearButton->setAutoDefault(false);
  m_approveButton->setAutoDefault(false);
  grid->addWidget(m_centered, 0, 0);
  grid->addWidget(m_clearButton, 0, 1);
  grid->addWidget(m_approveButton, 1, 1);
  GetContentLayout()->addWidget(m_tree);
  GetContentLayout()->addLayout(grid);
  // Restored before the signals are connected, otherwise CenteredChanged would run and write the
  // setting back.
  m_centered->setChecked(GetDefaultSettingsStore().GetInt(m_kindName + QStringLiteral(".ErrorsCentered"), 0) != 0);

  // The Approve button depends on whether the current section is expanded, so folding has to
  // update the buttons too.
  connect(m_tree, &QTreeWidget::itemCollapsed, this, [this] { SetButtons(); });
  connect(m_tree, &QTreeWidget::itemExpanded, this, [this] { SetButtons(); });
  connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { ShowError(item); });
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ShowError(item); });
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { CenterError(item); });
  // Sorting can carry the current row out of view, so the tree scrolls to it again after each
  // change of the layout.
  connect(m_tree->model(), &QAbstractItemModel::layoutChanged, this, &cMenuErrors::EnsureVisible);
  connect(m_centered, &QCheckBox::stateChanged, this, &cMenuErrors::CenteredChanged);
  connect(m_clearButton, &QPushButton::clicked, this, &cMenuErrors::ClearErrors);
  connect(m_approveButton, &QPushButton::clicked, this, &cMenuErrors::ToggleApproved);
  // Saving from here saves the drawing as the window's menu does; the key is set when
  // the window becomes active.
  m_saveShortcut = new QShortcut(this);
  m_saveShortcut->setContext(Qt::WindowShortcut);
  connect(m_saveShortcut, &QShortcut::activated, this, [this] {
    if (cEditorWindow* window = m_canvas ? m_canvas->GetEditorWindow() : nullptr)
      window->slotCommand(QStringLiteral("Write"));
  });

  m_tree->installEventFilter(this);
  m_tree->setFocus();
  SetDialogName(m_kindName + QStringLiteral("Errors"), QSize(408, 408));
  for (int column = 0; column < m_tree->columnCount(); ++column)
    m_tree->resizeColumnToContents(column);
}

// The markers are set in the editor windows, which can outlast this dialog, so they are taken back
// here.
cMenuErrors::~cMenuErrors()
{
  ClearMarkers();
}

// Null for a number outside -1 to -4.
cMenuErrorItem* cMenuErrors::GetSection(int index) const
{
  return index <= -1 && index >= -4 ? m_sections[SectionSlot(index)] : nullptr;
}

// Null when there is no such group: for the consistency section, for a kind out of range, and for
// any section of a list on a schematic, whose vectors are empty.
cMenuErrorItem* cMenuErrors::GetGroup(int section, int kind) const
{
  int slot = -1;
  if (section == SectionErrors)
    slot = 0;
  else if (section == SectionWarnings)
    slot = 1;
  else if (section == SectionApproved)
    slot = 2;
  if (slot < 0 || kind < 0 || kind >= int(m_groups[slot].size()))
    return nullptr;
  return m_groups[slot][size_t(kind)];
}

// Deletes the entries but leaves sections and groups in place, so the pointers in m_sections and
// m_groups stay valid. If one of the three group vectors is filled, all of them are, so looking at
// the first is enough.
void cMenuErrors::Clear()
{
  const auto dropEntries = [](QTreeWidgetItem* parent) {
    // Taken from the end, so the positions of the children still to come do not shift.
    for (int i = parent->childCount(); i-- > 0;)
      delete parent->takeChild(i);
  };
  if (!m_groups[0].empty()) {
    for (const auto& groups : m_groups)
      for (cMenuErrorItem* group : groups)
        dropEntries(group);
    return;
  }
  for (cMenuErrorItem* section : m_sections)
    dropEntries(section);
}

// Finds the row a finding belongs under. The approval is passed in rather than read from the
// finding, so ToggleEntry can ask for the new place before it changes the state. Consistency
// findings stay in their section whatever is passed, and a type not handled here gives null.
cMenuErrorItem* cMenuErrors::ParentFor(const cError* finding, bool approved) const
{
  const int type = finding->GetType();
  int section = 0;
  if (type == cError::ERROR_TYPE_WARNING)
    section = approved ? SectionApproved : SectionWarnings;
  else if (type == cError::ERROR_TYPE_ERROR || type == 4)
    section = approved ? SectionApproved : SectionErrors;
  else if (type == cError::ERROR_TYPE_CONSISTENCY)
    section = SectionConsistency;
  else
    return nullptr;
  // A rule check finding goes into the group of its kind where there is one; otherwise the section
  // itself takes it.
  if (const auto* drc = dynamic_cast<const cDrcPolygon*>(finding))
    if (cMenuErrorItem* group = GetGroup(section, drc->GetKind()))
      return group;
  return GetSection(section);
}

// Adds the row for the finding at this index of the handler's list. A missing finding or one
// without a section is passed over, so there can be fewer rows than findings.
void cMenuErrors::AddEntry(int index)
{
  const cError* finding = m_list->GetError(index);
  if (!finding)
    return;
  cMenuErrorItem* parent = ParentFor(finding, finding->GetState() == cError::ERROR_STATE_APPROVED);
  if (!parent)
    return;
  parent->setHidden(false);
  auto* entry = new cMenuErrorItem(index, IconOfType(finding->GetType()));
  // The text functions also hand back a number through this variable: it fills the second column,
  // whose title is the sheet or the layer. Zero leaves the cell empty.
  int number = 0;
  const auto* drc = dynamic_cast<const cDrcPolygon*>(finding);
  oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  const QString message =
      drc ? drc->GetListText(number, drawing ? drawing->GetDesignRules() : nullptr) : finding->GetDescription(number);
  entry->setText(0, message);
  entry->setToolTip(0, message);
  if (number != 0)
    entry->setText(1, QString::number(number));
  if (const auto* erc = dynamic_cast<const cErcError*>(finding))
    entry->setText(2, erc->GetSheet().module);
  entry->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
  entry->setTextAlignment(2, Qt::AlignHCenter | Qt::AlignVCenter);
  // A finding in any state but active gets the greyed icon.
  entry->ShowIcon(finding->GetState() == cError::ERROR_STATE_ACTIVE);
  parent->addChild(entry);
}

// With rebuild the rows are made anew and, unless keepHidden is set, the dialog is shown and
// raised. Without rebuild the rows stay as they are and the dialog is hidden, again unless
// keepHidden is set.
void cMenuErrors::Refresh(bool rebuild, bool keepHidden)
{
  // Without the live check a rebuild can take a while after a large run.
  std::optional<cBusyCursor> busy;
  if (GetDefaultSettingsStore().GetInt(QStringLiteral("Option.LiveDrc"), 1) == 0)
    busy.emplace(true);
  ClearMarkers();
  if (rebuild) {
    m_tree->setUpdatesEnabled(false);
    // With sorting on, each inserted row would be moved to its sorted place at once; this way the
    // tree is sorted once, when sorting is enabled again below.
    m_tree->setSortingEnabled(false);
    Clear();
    const int count = m_list->GetErrorCount(false);
    for (int index = 0; index < count; ++index)
      AddEntry(index);
    // Starting on a section means that no finding is marked until the user picks one.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    EnsureVisible();
    SetButtons();
    // Titles and bold sheet numbers come before the columns are measured, since both can change
    // the width needed.
    SetSectionTitles();
    MarkCurrentSheet();
    // The message column takes what the numbers leave.
    for (int column = 1; column < m_tree->columnCount(); ++column)
      m_tree->resizeColumnToContents(column);
    m_tree->setSortingEnabled(true);
    m_tree->setUpdatesEnabled(true);
    if (!keepHidden) {
      QWidget* owner = parentWidget();
      // The position is chosen for the first showing only; later the dialog comes up where the
      // user left it.
      if (m_needsPlacement) {
        PlaceWidgetOnScreen(this, false, owner ? owner->frameGeometry() : QRect());
        m_needsPlacement = false;
      }
      if (owner && owner->isMinimized())
        owner->showNormal();
      show();
      raise();
    }
  } else if (!keepHidden) {
    hide();
  }
}

// Counts the findings of a section in either layout: a direct entry counts as one, a group as the
// number of its children. Two groups with 3 and 2 entries give 5.
int cMenuErrors::CountEntries(cMenuErrorItem* section) const
{
  int count = 0;
  for (int i = 0; i < section->childCount(); ++i) {
    QTreeWidgetItem* child = section->child(i);
    if (IsLeaf(child))
      ++count;
    else
      count += child->childCount();
  }
  return count;
}

// Writes the counts into the titles and shows what has something to show. It does not bring back
// each section hidden after a clearing: the ERC and DRC versions set the visibility they need
// first and then call this one, which may change it again.
void cMenuErrors::SetSectionTitles()
{
  cMenuErrorItem* consistency = GetSection(SectionConsistency);
  const bool cleared = m_list->IsClearedByUser();
  // A cleared list is tested first, because the consistency line then carries that message
  // whatever the last check found, and the other sections disappear.
  if (cleared) {
    consistency->setText(0, TR("List was cleared by user"));
    consistency->setHidden(false);
    for (int index : {SectionErrors, SectionWarnings, SectionApproved})
      GetSection(index)->setHidden(true);
    for (const auto& groups : m_groups)
      for (cMenuErrorItem* group : groups)
        group->setHidden(true);
  } else if (!m_list->IsConsistencyChecked()) {
    consistency->setText(0, TR("Consistency not checked (no board loaded)"));
  } else if (m_list->IsConsistent()) {
    consistency->setText(0, TR("Board and schematic are consistent"));
  } else {
    consistency->setText(0, TR("Consistency errors (%1)").arg(consistency->childCount()));
  }

  const struct {
    int section;
    int slot;
    const char* title;
  } sections[] = {
    {SectionWarnings, 1, "Warnings (%1)"},
    {SectionApproved, 2, "Approved (%1)"},
    {SectionErrors, 0, "Errors (%1)"},
  };
  for (const auto& s : sections) {
    cMenuErrorItem* section = GetSection(s.section);
    for (cMenuErrorItem* group : m_groups[s.slot]) {
      group->setText(0, QStringLiteral("%1 (%2)").arg(cDrcPolygon::GetKindName(group->GetIndex())).arg(group->childCount()));
      // After a clearing the rows are still in the tree, so showing groups by their number of
      // children would bring them back.
      if (!cleared) {
        group->setHidden(group->childCount() == 0);
        if (group->childCount())
          section->setHidden(false);
      }
    }
    section->setText(0, TR(s.title).arg(CountEntries(section)));
  }
}

// True for whatever is neither null, nor the errors, warnings or approved section, nor a group.
// The consistency section therefore passes as a leaf, which is why ShowError asks IsSection as
// well.
bool cMenuErrors::IsLeaf(QTreeWidgetItem* item) const
{
  if (!item)
    return false;
  for (int index : {SectionErrors, SectionWarnings, SectionApproved})
    if (item == GetSection(index))
      return false;
  for (const auto& groups : m_groups)
    if (std::count(groups.begin(), groups.end(), item))
      return false;
  return true;
}

// Depends on the current row, the expansion of sections and the cleared flag, so it has to run
// after any of them changes.
void cMenuErrors::SetButtons()
{
  cMenuErrorItem* errors = GetSection(SectionErrors);
  cMenuErrorItem* warnings = GetSection(SectionWarnings);
  m_clearButton->setEnabled(errors->childCount() > 0 || warnings->childCount() > 0);

  QTreeWidgetItem* current = m_tree->currentItem();
  cMenuErrorItem* consistency = GetSection(SectionConsistency);
  cMenuErrorItem* approved = GetSection(SectionApproved);
  // Consistency findings cannot be approved. Elsewhere a group or an entry will do, while a
  // section needs children and has to be expanded.
  const bool enable = !m_list->IsClearedByUser() && current && current != consistency &&
                      current->parent() != consistency &&
                      (current->parent() || (current->childCount() > 0 && current->isExpanded()));
  m_approveButton->setEnabled(enable);

  // The last test reaches an entry inside a group, two levels below the approved section. Without
  // a current row the button reads "Disapprove" and is disabled.
  const bool inApproved = !current || current == approved || current->parent() == approved ||
                          (current->parent() && current->parent()->parent() == approved);
  const bool all = current && !current->parent() && current->childCount() > 0;
  if (inApproved)
    m_approveButton->setText(all ? TR("Dis&approve all") : TR("Dis&approve"));
  else
    m_approveButton->setText(all ? TR("&Approve all") : TR("&Approve"));
}

void cMenuErrors::EnsureVisible()
{
  if (QTreeWidgetItem* current = m_tree->currentItem())
    m_tree->scrollToItem(current);
}

// Removes the marker from the list's own window and, for a schematic, from the window of its
// board, since ShowError may have set both.
void cMenuErrors::ClearMarkers()
{
  if (m_canvas)
    m_canvas->SetMarkerRectangle(0, 0, 0, 0);
  if (cDrawWindow* board = FindBoardCanvas())
    board->SetMarkerRectangle(0, 0, 0, 0);
}

// The board of the same name as the schematic, if it is open; null for a list on a board. It is
// looked up on each call because the board window can come and go while the list is open.
cDrawWindow* cMenuErrors::FindBoardCanvas() const
{
  const oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  if (!drawing || !drawing->GetSchematic())
    return nullptr;
  cEditorWindow* window = FindNamesakeEditorWindow(drawing, QStringLiteral(".brd"));
  return window ? window->GetDrawWindow() : nullptr;
}

void cMenuErrors::ShowArea(cDrawWindow* canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  if (m_centered->isChecked())
    canvas->SetViewCenter(int32_t((int64_t(x1) + x2) / 2), int32_t((int64_t(y1) + y2) / 2));
  canvas->SetMarkerRectangle(x1, y1, x2, y2);
}

// Marks the finding of a row and makes it the handler's current error. A section, a group or null
// resets the current error to -1 and repaints the window instead.
void cMenuErrors::ShowError(QTreeWidgetItem* item)
{
  ClearMarkers();
  const auto* row = static_cast<cMenuErrorItem*>(item);
  if (row && IsLeaf(item) && !IsSection(item)) {
    if (const cError* finding = m_list->GetError(row->GetIndex())) {
      int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      const oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
      // A finding on a schematic can have an area there and another on the board; each is marked
      // in its own window, if it exists. The coordinates are filled anew by each call that
      // succeeds.
      if (drawing && drawing->GetSchematic()) {
        if (finding->GetSchematicArea(x1, y1, x2, y2))
          ShowArea(m_canvas, x1, y1, x2, y2);
        if (cDrawWindow* board = FindBoardCanvas())
          if (finding->GetBoardArea(x1, y1, x2, y2))
            ShowArea(board, x1, y1, x2, y2);
      } else if (m_canvas && finding->GetBoardArea(x1, y1, x2, y2)) {
        ShowArea(m_canvas, x1, y1, x2, y2);
      }
      m_list->SetCurrentError(row->GetIndex());
    }
  } else {
    m_list->SetCurrentError(-1);
    if (m_canvas)
      m_canvas->InvalidateAll(false);
  }
  SetButtons();
}

// Shows the finding centered whatever the box says. ShowArea reads the box itself, so it is
// checked for the length of the call and then put back.
void cMenuErrors::CenterError(QTreeWidgetItem* item)
{
  const bool wasChecked = m_centered->isChecked();
  // Without the blocker both changes of the box would reach CenteredChanged, which would overwrite
  // the stored setting and show the current row as well.
  const QSignalBlocker quiet(m_centered);
  m_centered->setChecked(true);
  ShowError(item);
  m_centered->setChecked(wasChecked);
}

// Checking the box moves to the current finding at once; unchecking leaves the view where it is.
// The setting's name starts with m_kindName, so the ERC and DRC lists each remember their own.
void cMenuErrors::CenteredChanged(int state)
{
  if (state == Qt::Checked)
    ShowError(m_tree->currentItem());
  GetDefaultSettingsStore().Set(m_kindName + QStringLiteral(".ErrorsCentered"),
                                state == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void cMenuErrors::ClearErrors()
{
  // The current row goes first: this leads to ShowError with null, which resets the current error
  // while the findings still exist.
  m_tree->setCurrentItem(nullptr);
  ClearMarkers();
  m_list->ClearErrors(false);
  // SetButtons and SetSectionTitles below both read this flag, so it has to be set before them.
  // The rows of errors, warnings and approved findings are not deleted here but hidden with their
  // sections.
  m_list->SetClearedByUser(true);
  SetButtons();
  SetSectionTitles();
  if (m_canvas)
    m_canvas->InvalidateAll(false);
  m_tree->setFocus();
}

// Collects the entries of a section or group, looking through groups one level further down.
// ToggleEntry moves rows to other parents, so walking the children while toggling would skip some;
// the list is complete before the first one moves.
std::vector<cMenuErrorItem*> cMenuErrors::EntriesBelow(QTreeWidgetItem* item) const
{
  std::vector<cMenuErrorItem*> entries;
  for (int i = 0; i < item->childCount(); ++i) {
    QTreeWidgetItem* child = item->child(i);
    if (IsLeaf(child)) {
      entries.push_back(static_cast<cMenuErrorItem*>(child));
    } else {
      for (int j = 0; j < child->childCount(); ++j)
        entries.push_back(static_cast<cMenuErrorItem*>(child->child(j)));
    }
  }
  return entries;
}

// Flips one finding in three places: its state, the approvals kept in the schematic or board, and
// its row in the tree. The caller provides the undo step, keeps sorting off and renews the titles.
void cMenuErrors::ToggleEntry(cMenuErrorItem* item)
{
  cError* finding = m_list->GetError(item->GetIndex());
  if (!finding)
    return;
  oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  // Whatever is not yet approved becomes approved, so toggling a whole section flips each finding
  // by its own state.
  const bool approve = finding->GetState() != cError::ERROR_STATE_APPROVED;
  cMenuErrorItem* parent = ParentFor(finding, approve);
  finding->SetState(approve ? cError::ERROR_STATE_APPROVED : cError::ERROR_STATE_ACTIVE);
  if (schematic) {
    QStringList texts = schematic->GetApprovedErrors();
    const QString text = finding->GetSignatureText();
    if (approve) {
      texts.append(text);
    } else {
      // The file may hold the approval in an equivalent form of its own.
      const auto stored = std::find_if(texts.begin(), texts.end(), [&text](const QString& candidate) {
        return cErcError::CanonicalTextForm(candidate) == text;
      });
      if (stored != texts.end())
        texts.erase(stored);
    }
    schematic->SetApprovedErrors(texts);
  } else if (board) {
    if (const auto* drc = dynamic_cast<const cDrcPolygon*>(finding)) {
      if (approve)
        board->AddApprovedError(drc->GetSignature());
      else
        board->RemoveApprovedError(drc->GetSignature());
    }
  }
  if (!parent || !IsLeaf(item))
    return;
  // Qt ignores addChild for an item that still has a parent, so the row has to leave the old one
  // first. This also moves the tree's current item away from it.
  if (QTreeWidgetItem* oldParent = item->parent())
    oldParent->removeChild(item);
  // A group hidden before stays hidden; a section shows.
  if (IsSection(parent))
    parent->setHidden(false);
  parent->addChild(item);
  item->ShowIcon(!approve);
}

void cMenuErrors::ToggleApproved()
{
  QTreeWidgetItem* current = m_tree->currentItem();
  // Left before sorting is switched off, so this way out cannot leave the tree unsorted.
  if (!current)
    return;
  m_tree->setSortingEnabled(false);
  oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  const bool inSchematic = drawing && drawing->GetSchematic();
  std::vector<cMenuErrorItem*> entries;
  // A row without children is toggled straight away; for a section or group the user is asked
  // first, and any answer but yes leaves the list of entries empty, so nothing changes.
  if (current->childCount() == 0) {
    entries.push_back(static_cast<cMenuErrorItem*>(current));
  } else {
    const auto* row = static_cast<cMenuErrorItem*>(current);
    // For a group the section is its parent. That matters for the question, as a group below
    // approved is disapproved and one below errors is named by its kind.
    const QTreeWidgetItem* section = current->parent() ? current->parent() : current;
    QString question;
    if (section == GetSection(SectionApproved))
      question = TR("Do you really want to disapprove all errors/warnings?");
    else if (section == GetSection(SectionWarnings))
      question = TR("Do you really want to approve all warnings?");
    else if (current->parent())
      question = TR("Do you really want to approve all %1 errors?").arg(cDrcPolygon::GetKindName(row->GetIndex()));
    else
      question = TR("Do you really want to approve all errors?");
    if (ShowMessage(mkWarning | mbYes | mbNo, question) == mbYes)
      entries = EntriesBelow(current);
  }
  if (drawing && !entries.empty()) {
    drawing->BeginUndoStep(TR("%1 error approving/disapproving").arg(inSchematic ? QStringLiteral("ERC")
                                                                                 : QStringLiteral("DRC")));
    if (cDrawWindow* window = drawing->GetWindow()) {
      oAny* root = drawing->GetRootObject();
      if (root)
        window->GetUndoHandler().AddApprovalChangeEvent(root);
    }
    for (cMenuErrorItem* entry : entries)
      ToggleEntry(entry);
    drawing->EndUndoStep();
    // A single entry stays current in its new place, ready to be toggled back.
    if (entries.size() == 1 && entries.front() == current)
      m_tree->setCurrentItem(current);
  }
  // Groups that gained their first entry or lost their last are shown or hidden here, which
  // ToggleEntry leaves undone.
  SetSectionTitles();
  SetButtons();
  // Enabling the sorting sorts at once and brings the moved rows to their places.
  m_tree->setSortingEnabled(true);
  m_tree->setFocus();
}

// However the dialog gets hidden, the editor windows should not go on showing a finding of a list
// that is out of sight.
void cMenuErrors::hideEvent(QHideEvent* event)
{
  ClearMarkers();
  m_list->SetCurrentError(-1);
  cDialog::hideEvent(event);
}

bool cMenuErrors::event(QEvent* event)
{
  // The key is taken afresh each time: the user may have bound another one meanwhile.
  if (event->type() == QEvent::WindowActivate) {
    cEditorWindow* window = m_canvas ? m_canvas->GetEditorWindow() : nullptr;
    const cPulldownMenu* menu = window ? window->GetPulldownMenu() : nullptr;
    const int key = menu ? menu->FindKeyOfCommand(QStringLiteral("Write")) : 0;
    // With no window, menu or bound key the sequence is empty, which also takes away a key set
    // earlier.
    m_saveShortcut->setKey(key ? QKeySequence(key) : QKeySequence());
  }
  return cDialog::event(event);
}

// Return and the keypad's Enter center the current finding. The key press is consumed, so the tree
// does not activate the row as well and show it a second time.
bool cMenuErrors::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_tree && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      CenterError(m_tree->currentItem());
      return true;
    }
  }
  return cDialog::eventFilter(watched, event);
}

// ---- cMenuErcErrors ----

cMenuErcErrors::cMenuErcErrors(cDrawWindow* canvas)
    : cMenuErrors(canvas, &cErcErrorHandler::Instance(), QStringLiteral("Erc"), TR("ERC Errors"),
                  {TR("Type"), TR("Sheet"), TR("Module")})
{
  if (cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr)
    connect(window, &cEditorWindow::SheetOrganisation, this, &cMenuErcErrors::SetSheetOrganisation);
  // The consistency line speaks of the pair: a board that opens or goes changes it.
  connect(GetSettingsObserver(), &cLegacyObserverHelper::EditorWindowDrawingChanged, this,
          [this](const cEditorWindow*, const oDrawing*) {
            if (GetSection(SectionConsistency))
              SetSectionTitles();
          });
}

// Switches the window to the finding's sheet before the base method sets the marker there.
void cMenuErcErrors::ShowError(QTreeWidgetItem* item)
{
  const auto* row = static_cast<cMenuErrorItem*>(item);
  const auto* finding = row && IsLeaf(item) ? dynamic_cast<const cErcError*>(m_list->GetError(row->GetIndex())) : nullptr;
  const oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  const oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  // Switching to a sheet or module that is gone would make it: selecting a finding never
  // changes the design, so such a finding is shown where the window is.
  if (finding && sheet && sheet->GetSheetID() != finding->GetSheet() && schematic &&
      schematic->GetSheetByID(finding->GetSheet()))
    if (cEditorWindow* window = m_canvas->GetEditorWindow())
      window->EditSheet(finding->GetSheet());
  cMenuErrors::ShowError(item);
}

void cMenuErcErrors::SetSectionTitles()
{
  // Undoes the hiding that a clearing left behind, and has to come before the base call, which
  // hides them again if the list is still cleared. The approved section is not among them: it
  // appears when AddEntry or ToggleEntry puts an entry into it.
  for (int index : {SectionConsistency, SectionErrors, SectionWarnings})
    GetSection(index)->setHidden(false);
  cMenuErrors::SetSectionTitles();
  // The check ran while the schematic had no board; now that it has one, the old reason
  // would mislead.
  const oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  const cEditorWindow* board = drawing ? FindNamesakeEditorWindow(drawing, QStringLiteral(".brd")) : nullptr;
  if (!m_list->IsClearedByUser() && !m_list->IsConsistencyChecked() && board && board->GetDrawing() &&
      board->GetDrawing()->GetBoard())
    GetSection(SectionConsistency)->setText(0, TR("Consistency not checked (run the ERC again to check the board)"));
}

// Sets sheet number and module in bold for the findings of the sheet on display and in normal
// weight for the others. It looks at direct children only, as a list on a schematic has no groups.
void cMenuErcErrors::MarkCurrentSheet()
{
  const oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  const oSheet* sheet = drawing ? drawing->GetCurrentSheet() : nullptr;
  const cSheetID current = sheet ? sheet->GetSheetID() : cSheetID();
  // A changed cell can make a sorted tree sort again, which would move the rows under the loop.
  // The former setting is restored rather than switched on, because Refresh calls this while it
  // keeps sorting off.
  const bool sorting = m_tree->isSortingEnabled();
  m_tree->setSortingEnabled(false);
  for (cMenuErrorItem* section : m_sections)
    for (int i = 0; i < section->childCount(); ++i) {
      auto* entry = static_cast<cMenuErrorItem*>(section->child(i));
      const auto* finding = dynamic_cast<const cErcError*>(m_list->GetError(entry->GetIndex()));
      // Without a current sheet nothing is bold; the default sheet ID above is never taken for a
      // match.
      const bool here = sheet && finding && finding->GetSheet() == current;
      SetBold(entry, 1, here);
      SetBold(entry, 2, here);
    }
  m_tree->setSortingEnabled(sorting);
}

void cMenuErcErrors::SetSheetOrganisation(eSheetOrganisation kind, const cSheetID& first, const cSheetID& second,
                                          const oSchematic* schematic)
{
  Q_UNUSED(first);
  Q_UNUSED(second);
  Q_UNUSED(schematic);
  if (kind == SheetShown)
    MarkCurrentSheet();
  else if (kind == SheetInserted || kind == SheetRemoved || kind == SheetMoved || kind == SheetChanged)
    Refresh(isVisible(), false);
}

// ---- cMenuDrcErrors ----

cMenuDrcErrors::cMenuDrcErrors(cDrawWindow* canvas)
    : cMenuErrors(canvas, &cDrcErrorHandler::Instance(), QStringLiteral("Drc"), TR("DRC Errors"),
                  {TR("Type"), TR("Layer")})
{
  if (cEditorWindow* window = canvas ? canvas->GetEditorWindow() : nullptr)
    connect(window, &cEditorWindow::LayerVisibilityChanged, this, &cMenuDrcErrors::SetSectionTitles);
}

// Consistency and warnings are hidden first; the base method then brings back the consistency line
// for a cleared list, and the warnings if one of their groups has entries.
void cMenuDrcErrors::SetSectionTitles()
{
  GetSection(SectionConsistency)->setHidden(true);
  GetSection(SectionWarnings)->setHidden(true);
  cMenuErrors::SetSectionTitles();
  if (m_list->IsClearedByUser())
    return;
  const oDrawing* drawing = m_canvas ? m_canvas->GetDrawing() : nullptr;
  const cLayerInfo* layerInfo = drawing ? &drawing->GetSettings().GetLayerInfo() : nullptr;
  int total = 0;
  int hidden = 0;
  // A set names each layer once and in ascending order, however many errors lie in it.
  std::set<int> layers;
  for (cMenuErrorItem* group : m_groups[0])
    for (int i = 0; i < group->childCount(); ++i) {
      // Counted before the finding is looked at, so the total covers all rows, including those
      // whose layer cannot be checked.
      ++total;
      const auto* entry = static_cast<cMenuErrorItem*>(group->child(i));
      const auto* finding = dynamic_cast<const cDrcPolygon*>(m_list->GetError(entry->GetIndex()));
      if (!finding || !layerInfo)
        continue;
      const int layer = finding->GetLayer();
      if (!layerInfo->IsShown(layer)) {
        ++hidden;
        layers.insert(layer);
      }
    }
  cMenuErrorItem* errors = GetSection(SectionErrors);
  if (layers.empty()) {
    errors->setText(0, TR("Errors (%1)").arg(total));
    return;
  }
  QStringList names;
  for (int layer : layers)
    names << QString::number(layer);
  // With 5 errors, two of them in hidden layer 16 and one in hidden layer 1, the title reads
  // "Errors (5) - 3 in hidden layers 1, 16". It replaces the plain count written by the base
  // method.
  const QString text = layers.size() == 1 ? TR("Errors (%1) - %2 in hidden layer %3")
                                          : TR("Errors (%1) - %2 in hidden layers %3");
  errors->setText(0, text.arg(total).arg(hidden).arg(names.join(QStringLiteral(", "))));
}
