/*
 * Builds the tree of a board's groups, closed by one row for the objects in no group, and the list
 * of what the chosen rows hold. The tree stores a group, or for the last row a vector of objects,
 * under AnyObjectRole in column 0, and the member list reads its master's selection from there. A
 * full rebuild sets up both; partial updates then patch rows in place. The tree postpones the
 * removal of child rows until its updates are done, while the member list keeps a set of members
 * and brings its rows and property table into line with it.
 */
#include "UI/BrdDesignManager/pcbgroupmodels.h"

#include "UI/BrdDesignManager/designmanagerrows.h"
#include "UI/BrdDesignManager/designmanagersectionview.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "model/o_polygo.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_elemen.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_rectangle.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QStandardItem>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace PcbGroupModelsDetail {

// The search starts at the object's parent, not at the object itself. Null, or an object outside
// any board, gives null.
oBoard* BoardOfObject(const oAny* object)
{
  for (oAny* owner = object ? object->Parent() : nullptr; owner; owner = owner->Parent())
    if (oBoard* board = owner->ToBoard())
      return board;
  return nullptr;
}

// The direct members of the group that are board groups, in the order the board lists
// its groups, as the top of the tree shows them.
QList<oBoardGroup*> MemberGroups(const oBaseGroup* group)
{
  QList<oBoardGroup*> groups;
  const oBoard* board = BoardOfObject(group);
  for (oAny* member : group->GetMemberGroups(board ? board->GetGroups() : cObjectList()))
    if (oBoardGroup* memberGroup = member->ToBoardGroup())
      groups << memberGroup;
  return groups;
}

// The board groups that hold the object directly.
QList<oBoardGroup*> ParentGroups(const oAny* object)
{
  // The object must not be null. A type that cannot be grouped gives an empty list without its
  // references being read.
  QList<oBoardGroup*> groups;
  if (!object->IsGroupableType())
    return groups;
  for (oAny* group : object->GetGroupRefs())
    if (oBoardGroup* boardGroup = group ? group->ToBoardGroup() : nullptr)
      groups << boardGroup;
  return groups;
}

oAny* RowObject(const QStandardItem* item)
{
  return item ? AnyObjectFromVariant(item->data(UserRole::AnyObjectRole)) : nullptr;
}

// Walks the tree from the top down, each row before its children, looking only at column 0, where
// the objects are. A negative maximum means no limit; with 1 the walk ends at the first hit. The
// same object can be hit several times, since a group has a row under each group that holds it.
void FindInItem(QStandardItem* item, const oAny* object, int maximumHits, QList<QModelIndex>& hits)
{
  for (int row = 0; row < item->rowCount(); ++row) {
    if (maximumHits >= 0 && hits.size() >= maximumHits)
      return;
    QStandardItem* child = item->child(row, 0);
    if (!child)
      continue;
    if (RowObject(child) == object)
      hits << child->index();
    FindInItem(child, object, maximumHits, hits);
  }
}

// Each child's path is written before its own children are visited, as they build on it: below
// "A", child "B" gets "A:B" and its child "C" then gets "A:B:C".
void SetHierarchyBelow(QStandardItem* item)
{
  const QString path = item->data(UserRole::TreeHierarchyStringRole).toString();
  for (int row = 0; row < item->rowCount(); ++row)
    if (QStandardItem* child = item->child(row, 0)) {
      child->setData(path + QLatin1Char(':') + child->text(), UserRole::TreeHierarchyStringRole);
      SetHierarchyBelow(child);
    }
}

}  // namespace PcbGroupModelsDetail

namespace Rows = DesignManagerRows;

// ---- The group tree ----

PcbGroupsModel::PcbGroupsModel(IDesignDocument* document, QObject* parent, int)
    : KelvoBaseModelClass(document, parent)
{
  Populate(QStringLiteral("PcbGroupsModel"), nullptr);
}

void PcbGroupsModel::UpdateHeaders()
{
  ClearHeaderTexts();
  // The headers are written over the columns there are: dropping a column would drop
  // every cell of it, and the rows would stay without texts or objects.
  setColumnCount(3);
  AddHeader(QStringLiteral("Name"));
  AddHeader(tr("Selectable"));
  AddHeader(tr("Items"));
  // The middle column has no text, only a check state, so it sorts by that role.
  const int sortRoles[] = {0, int(Qt::CheckStateRole), 0};
  for (int column = 0; column < 3; ++column)
    setHeaderData(column, Qt::Horizontal, sortRoles[column], UserRole::SortRole);
}

void PcbGroupsModel::Rebuild(QItemSelectionModel*)
{
  Clear();
  // Noted removals point at rows that were just cleared.
  pendingRemovals.clear();
  oBoard* board = GetBoard();
  if (!board)
    return;
  // Only groups that no other group holds start a row at the top; the rest appear below their
  // holders, built by MakeGroupNameItem.
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetGroups())); oAny* entry = it.Current(); it.Next()) {
    oBoardGroup* group = entry->ToBoardGroup();
    if (group && !group->HasGroupRefs())
      AppendGroupRow(group);
  }
  AppendUngroupedRow(board);
}

void PcbGroupsModel::AppendGroupRow(oBoardGroup* group)
{
  const int row = AppendFilledRow(group, &KelvoBaseModelClass::FillGroupRow);
  // The new top-level row itself, not an older child row of the group deeper down.
  if (row >= 0)
    SyncGroupChildren(item(row, 0), index(row, 0), group);
}

void PcbGroupsModel::FillGroupRow(int row, oBoardGroup* group)
{
  if (!group)
    return;
  // The path starts empty for a top-level row, so the name item comes with the whole subtree below
  // it. setItem replaces the old item together with its child rows.
  QSet<oBaseGroup*> path;
  setItem(row, 0, MakeGroupNameItem(group, path));
  RegisterRowObject(index(row, 0), group);
  setItem(row, 1, MakeSelectableItem(group));
  setItem(row, 2, MakeMemberCountItem(group));
}

QStandardItem* PcbGroupsModel::MakeGroupNameItem(oBoardGroup* group, QSet<oBaseGroup*>& path)
{
  auto* item = new QStandardItem(group->GetName());
  item->setEditable(false);
  item->setData(group->GetName(), UserRole::TreeHierarchyStringRole);
  item->setData(ObjectValue(group), UserRole::AnyObjectRole);
  // Groups that hold each other would nest without end: a group is shown once on
  // every path from the top.
  path.insert(group);
  for (oBoardGroup* member : PcbGroupModelsDetail::MemberGroups(group))
    if (!path.contains(member))
      AppendChildGroupRow(item, member, path);
  // Taking the group out again lets a sibling branch show it. If A holds B and C and both hold D,
  // the tree shows A:B:D and A:C:D; if B holds A, the branch ends at A:B.
  path.remove(group);
  return item;
}

void PcbGroupsModel::AppendChildGroupRow(QStandardItem* parent, oBoardGroup* group, QSet<oBaseGroup*>& path)
{
  QStandardItem* child = MakeGroupNameItem(group, path);
  child->setData(parent->data(UserRole::TreeHierarchyStringRole).toString() + QLatin1Char(':') + child->text(),
                 UserRole::TreeHierarchyStringRole);
  // The rows below were built before this one had its place: they get the whole path.
  PcbGroupModelsDetail::SetHierarchyBelow(child);
  // The three items stand in the order of the header columns: name, selectable, count.
  parent->appendRow({child, MakeSelectableItem(group), MakeMemberCountItem(group)});
}

// A null group gives an unchecked box, which the ungrouped row uses. The box only shows the state,
// the user cannot toggle it.
QStandardItem* PcbGroupsModel::MakeSelectableItem(const oBoardGroup* group) const
{
  auto* item = new QStandardItem;
  item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
  item->setData(int(group && group->IsSelectable() ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
  return item;
}

QStandardItem* PcbGroupsModel::MakeMemberCountItem(const oBoardGroup* group) const
{
  auto* item = new QStandardItem;
  item->setEditable(false);
  item->setData(group->GetMemberCount(false), Qt::DisplayRole);
  return item;
}

// Holds the groups from this item up to the top, the item's own included. That is the set
// MakeGroupNameItem would have had on reaching this place, so a child added later obeys the same
// rule against endless nesting.
QSet<oBaseGroup*> PcbGroupsModel::PathOf(QStandardItem* item) const
{
  QSet<oBaseGroup*> path;
  for (QStandardItem* above = item; above; above = above->parent())
    if (oAny* object = PcbGroupModelsDetail::RowObject(above))
      if (oBaseGroup* group = object->ToBaseGroup())
        path.insert(group);
  return path;
}

int PcbGroupsModel::TopLevelRowOf(oAny* object) const
{
  for (int row = 0; row < rowCount(); ++row)
    if (PcbGroupModelsDetail::RowObject(item(row, 0)) == object)
      return row;
  return -1;
}

QList<QModelIndex> PcbGroupsModel::FindRowsOf(oAny* object, int maximumHits) const
{
  QList<QModelIndex> hits;
  // A null object must not be searched for, as it would match each row that carries no object.
  if (object)
    PcbGroupModelsDetail::FindInItem(invisibleRootItem(), object, maximumHits, hits);
  return hits;
}

// Brings the rows around one group into line with its memberships, both ways: rows below it that
// are no longer members are noted for removal, then the group gets a row under each place of each
// holder, or one at the top if it has no holder.
void PcbGroupsModel::SyncGroupChildren(QStandardItem* item, const QModelIndex& index, oBoardGroup* group)
{
  if (!item || !group)
    return;
  // Only whether a row's group is still a member counts here, not the order of the members.
  const QSet<oAny*>& members = group->GetMembers();
  // The rows are only noted here. Removing them now would shift the rows this loop counts through
  // and the places the callers still hold.
  for (int row = 0; row < item->rowCount(); ++row) {
    oAny* object = PcbGroupModelsDetail::RowObject(item->child(row, 0));
    oBoardGroup* childGroup = object ? object->ToBoardGroup() : nullptr;
    if (childGroup && !members.contains(childGroup))
      pendingRemovals[QPersistentModelIndex(index)] << QPersistentModelIndex(item->child(row, 0)->index());
  }
  const QList<oBoardGroup*> parents = PcbGroupModelsDetail::ParentGroups(group);
  if (parents.isEmpty()) {
    // AppendGroupRow calls back into this method, but by then the top-level row exists, so the
    // recursion ends here.
    if (TopLevelRowOf(group) < 0)
      AppendGroupRow(group);
    return;
  }
  for (oBoardGroup* parentGroup : parents) {
    // Appending rows changes the model, after which plain indexes can no longer be relied on;
    // persistent ones follow their rows.
    std::vector<QPersistentModelIndex> places;
    for (const QModelIndex& place : FindRowsOf(parentGroup, -1))
      places.emplace_back(place);
    for (const QPersistentModelIndex& place : places) {
      QStandardItem* parentItem = place.isValid() ? itemFromIndex(place) : nullptr;
      if (!parentItem)
        continue;
      bool present = false;
      for (int row = 0; row < parentItem->rowCount() && !present; ++row)
        present = PcbGroupModelsDetail::RowObject(parentItem->child(row, 0)) == group;
      // A group already on the way up from this place is not added below it, which would close a
      // circle.
      QSet<oBaseGroup*> path = PathOf(parentItem);
      if (!present && !path.contains(group))
        AppendChildGroupRow(parentItem, group, path);
    }
  }
  // A group that another group holds has no row of its own at the top.
  const int topLevel = TopLevelRowOf(group);
  // This can delete the very row whose item and index were passed in, so callers must not use them
  // after the call.
  if (topLevel >= 0)
    removeRow(topLevel);
}

// Updates the cells in place instead of replacing the items, so the rows below stay. The parent
// index is needed because the same row number exists under every parent.
void PcbGroupsModel::RefreshGroupRow(const QModelIndex& index, oBoardGroup* group)
{
  QStandardItem* nameItem = itemFromIndex(index.sibling(index.row(), 0));
  if (!nameItem || !group)
    return;
  nameItem->setData(ObjectValue(group), UserRole::AnyObjectRole);
  nameItem->setText(group->GetName());
  const QModelIndex parent = index.parent();
  setData(this->index(index.row(), 1, parent), int(group->IsSelectable() ? Qt::Checked : Qt::Unchecked),
          Qt::CheckStateRole);
  setData(this->index(index.row(), 2, parent), group->GetMemberCount(false), Qt::DisplayRole);
  SyncGroupChildren(nameItem, nameItem->index(), group);
}

void PcbGroupsModel::UpdateObject(oAny* object)
{
  if (!object)
    return;
  // A group may be shown in several places, and refreshing one can add or remove rows elsewhere.
  // Each place is therefore kept as a persistent index and tested again before use.
  std::vector<QPersistentModelIndex> places;
  for (const QModelIndex& place : FindRowsOf(object, -1))
    places.emplace_back(place);
  for (const QPersistentModelIndex& place : places) {
    if (!place.isValid())
      continue;
    if (oBoardGroup* group = object->ToBoardGroup())
      RefreshGroupRow(place, group);
    else
      KelvoBaseModelClass::UpdateObject(object);
  }
}

void PcbGroupsModel::ApplyPendingRemovals()
{
  for (auto entry = pendingRemovals.cbegin(); entry != pendingRemovals.cend(); ++entry) {
    if (!entry.key().isValid())
      continue;
    // Both ends are tested each time, since removing one row takes its whole subtree along and may
    // delete other noted rows with it.
    for (const QPersistentModelIndex& child : entry.value())
      if (child.isValid() && entry.key().isValid())
        removeRow(child.row(), child.parent());
  }
  pendingRemovals.clear();
}

// Insertions come before changes, so that a changed group can find its new holder's rows, and the
// noted child rows go only after both. Rows of removed objects are looked up again after each
// removal, because every removal shifts the indexes behind it.
void PcbGroupsModel::ApplyPartialUpdate(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                                        const ParentSet&)
{
  if (inserted.empty() && removed.empty() && changed.empty())
    return;
  for (oAny* object : inserted)
    if (Accepts(object) && !HasRowFor(object))
      AddObjectRows(object);
  for (oAny* object : changed)
    UpdateObject(object);
  ApplyPendingRemovals();
  // A removed group goes from every place it was shown, so that no row keeps it.
  for (oAny* object : removed)
    for (QList<QModelIndex> rows = FindRowsOf(object, 1); !rows.isEmpty(); rows = FindRowsOf(object, 1))
      removeRow(rows.first().row(), rows.first().parent());
}

void PcbGroupsModel::AppendUngroupedRow(oBoard* board)
{
  auto* nameItem = new QStandardItem(UngroupedRowText());
  nameItem->setEditable(false);
  // The board is kept under its own role because AnyObjectRole of this row holds the list of
  // ungrouped objects.
  nameItem->setData(QVariant::fromValue<oAny*>(board), UserRole::ParentObjectRole);
  auto* countItem = new QStandardItem;
  countItem->setEditable(false);
  appendRow({nameItem, MakeSelectableItem(nullptr), countItem});
  AddPinnedSortText(UngroupedRowText(), true);
  // The row must already be in the model: before appendRow the item has no valid index to write
  // through.
  RefreshUngroupedRow(nameItem->index(), board);
}

void PcbGroupsModel::RefreshUngroupedRows()
{
  QModelIndex row;
  if (oBoard* board = UngroupedRowBoard(row))
    RefreshUngroupedRow(row, board);
}

// The row is found by its text at any depth. When there is none, the caller's index stays as it
// was and the result is null.
oBoard* PcbGroupsModel::UngroupedRowBoard(QModelIndex& row) const
{
  const QModelIndexList found =
      match(index(0, 0), Qt::DisplayRole, UngroupedRowText(), 1, Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty())
    return nullptr;
  row = found.first();
  oAny* owner = AnyObjectFromVariant(row.data(UserRole::ParentObjectRole));
  return owner ? owner->ToBoard() : nullptr;
}

// Collects a verdict for each touched object, true for ungrouped, or sets recountPending when a
// verdict cannot be had cheaply. Once a recount is due, further verdicts are pointless and the
// method returns at once.
void PcbGroupsModel::NoteUngroupedChanges(const ObjectSet& added, const ObjectSet& removed, const ObjectSet& changed)
{
  QModelIndex row;
  oBoard* board = UngroupedRowBoard(row);
  if (!board || recountPending)
    return;
  // A step that moves tracks touches a few of the board's many objects: the walk over
  // all of them would cost more than the step. Anything else may change what a whole
  // subtree counts, and is counted over the board. The answers are taken now: a removed
  // object may be gone by the time the row follows.
  if (board != ungroupedBoard) {
    // The stored list belongs to another board, or none was counted yet, so single verdicts have
    // nothing to apply to.
    recountPending = true;
    return;
  }
  for (oAny* object : removed) {
    if (!object || (!object->ToWire() && !object->ToVia())) {
      recountPending = true;
      return;
    }
    pendingVerdicts.insert(object, false);
  }
  oBoard::cTrackListing listing;
  for (const ObjectSet* set : {&added, &changed})
    for (oAny* object : *set) {
      const std::optional<bool> ungrouped = board->IsUngroupedTrackObject(object, &listing);
      // No answer is different from false: the object is not one that can be judged alone, so the
      // whole board is counted.
      if (!ungrouped) {
        recountPending = true;
        return;
      }
      pendingVerdicts.insert(object, *ungrouped);
    }
}

// Either counts the whole board again or applies the noted verdicts to the stored list. The cell
// data is written only if the list really changed, which spares the views a needless update.
void PcbGroupsModel::UpdateUngroupedRows(const ObjectSet& added, const ObjectSet& removed, const ObjectSet& changed)
{
  NoteUngroupedChanges(added, removed, changed);
  QModelIndex row;
  oBoard* board = UngroupedRowBoard(row);
  if (!board)
    return;
  if (recountPending) {
    RefreshUngroupedRow(row, board);
    return;
  }
  bool differs = false;
  for (auto it = pendingVerdicts.cbegin(); it != pendingVerdicts.cend(); ++it) {
    const auto place = ungroupedPlaces.constFind(it.key());
    // The verdict agrees with the list: an ungrouped object that is in it, or a grouped one that
    // is not.
    if (it.value() == (place != ungroupedPlaces.cend()))
      continue;
    differs = true;
    if (it.value()) {
      // The size before the push is the new object's place.
      ungroupedPlaces.insert(it.key(), int(ungroupedList.size()));
      ungroupedList.push_back(it.key());
    } else {
      // The last object fills the gap: the row is read as a set.
      const int gap = place.value();
      // The gap was read first, since erasing ends the iterator's life.
      ungroupedPlaces.erase(place);
      oAny* last = ungroupedList.back();
      ungroupedList.pop_back();
      // Taking B out of A, B, C, D leaves gap 1, and D moves there: A, D, C. If D itself goes, the
      // gap is 3 and the size is 3, so nothing has to move.
      if (gap < int(ungroupedList.size())) {
        ungroupedList[size_t(gap)] = last;
        ungroupedPlaces[last] = gap;
      }
    }
  }
  pendingVerdicts.clear();
  if (differs)
    ShowUngroupedObjects(row);
}

// Counts the whole board and sets list and places together, so that each object's place is its
// position in the list; the patching in UpdateUngroupedRows depends on that. Pending verdicts are
// dropped because the count already covers them.
void PcbGroupsModel::RefreshUngroupedRow(const QModelIndex& index, oBoard* board)
{
  cObjectSet objects;
  board->GetUngroupedObjects(objects);
  ungroupedList.assign(objects.begin(), objects.end());
  ungroupedPlaces.clear();
  ungroupedPlaces.reserve(int(ungroupedList.size()));
  for (size_t place = 0; place < ungroupedList.size(); ++place)
    ungroupedPlaces.insert(ungroupedList[place], int(place));
  ungroupedBoard = board;
  pendingVerdicts.clear();
  recountPending = false;
  ShowUngroupedObjects(index);
}

// PcbGroupItemsModel reads this vector back from the name cell, so its type must stay the same in
// both places.
void PcbGroupsModel::ShowUngroupedObjects(const QModelIndex& index)
{
  setData(index, QVariant::fromValue(ungroupedList), UserRole::AnyObjectRole);
  setData(index.sibling(index.row(), 2), int(ungroupedList.size()), Qt::DisplayRole);
}

// ---- The members of the chosen groups ----

PcbGroupItemsModel::PcbGroupItemsModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master)
    : KelvoBaseModelClass(document, parent)
{
  Populate(QStringLiteral("PcbGroupItemsModel"), master);
}

KelvoBaseModelClass::ObjectTypeSet PcbGroupItemsModel::ShownTypes() const
{
  return {otText, otCircle, otRectangle, otDimension, otDevice, otFrame, otVia,
          otWire, otLine, otSpline, otHole,      otPolygonEdge, otGroup};
}

void PcbGroupItemsModel::UpdateHeaders()
{
  ClearHeaderTexts();
  cAllObjectPropertiesTable& table = GetPropertyTable();
  const int properties = table.GetColumnCount();
  // Without property columns there is nothing to show, not even the type.
  setColumnCount(properties == 0 ? 0 : properties + 1);
  if (properties == 0)
    return;
  Rows::SetHeader(*this, 0, QStringLiteral("Type"), int(DelegateType::None), HideableType::AlwaysShow,
                  int(Qt::ToolTipRole));
  for (int column = 1; column <= properties; ++column)
    Rows::SetHeader(*this, column, table.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
                    int(DelegateType::None), column == 1 ? HideableType::AlwaysShow : HideableType::Hideable, 0);
}

// The entries are what Accepts judges by: a chosen group stands for itself, and the board stands
// for the ungrouped row.
void PcbGroupItemsModel::CollectSelection(QItemSelectionModel* selection)
{
  if (!selection)
    return;
  for (const QModelIndex& index : selection->selectedIndexes()) {
    if (index.column() != 0)
      continue;
    if (oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)))
      selectedEntries.insert(object);
    else if (index.data(Qt::DisplayRole).toString() == UngroupedRowText())
      if (oAny* board = AnyObjectFromVariant(index.data(UserRole::ParentObjectRole)))
        selectedEntries.insert(board);
  }
}

void PcbGroupItemsModel::Rebuild(QItemSelectionModel* master)
{
  Clear();
  selectedEntries.clear();
  members.clear();
  if (GetDocument() && master) {
    CollectSelection(master);
    for (const QModelIndex& index : master->selectedRows(0)) {
      // The text alone does not decide: a group that happens to bear the same name has an object
      // of its own and is read as a group.
      if (index.data(Qt::DisplayRole).toString() == UngroupedRowText() &&
          !AnyObjectFromVariant(index.data(UserRole::AnyObjectRole))) {
        for (oAny* object : index.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>())
          members.insert(object);
        continue;
      }
      oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
      if (oBoardGroup* group = object ? object->ToBoardGroup() : nullptr)
        for (oAny* member : group->GetMembers())
          members.insert(member);
    }
  }
  // RebuildFromMembers does nothing unless this is set, and the rows are already cleared.
  membersDirty = true;
  RebuildFromMembers();
}

// Works in two modes. While listing is set, the object is only noted and no row is made; otherwise
// it gets its row.
void PcbGroupItemsModel::AppendMemberRow(oAny* object)
{
  if (!object)
    return;
  if (listing)
    listing->append(object);
  else
    AppendFilledRow(object, &PcbGroupItemsModel::FillRowFromProperties);
}

void PcbGroupItemsModel::SetMemberObjects(const QList<oAny*>& listed)
{
  GetPropertyTable().SetObjects(listed);
}

void PcbGroupItemsModel::RebuildFromMembers()
{
  if (!GetDocument() || !membersDirty)
    return;
  // The table's entries follow the rows: only the members that get a row (a polygon
  // gets none, its edges are members of their own) enter it, in row order. The rows
  // follow the board's lists, not the set's order, which changes from run to run.
  std::vector<oAny*> ordered(members.begin(), members.end());
  SortInDrawingOrder(ordered);
  QList<oAny*> listed;
  // A trial run: AddObjectRows decides as usual what gets a row, but the objects land in the list.
  // The pointer refers to a local and must be null again before the real rows are appended.
  listing = &listed;
  for (oAny* member : ordered)
    AddObjectRows(member);
  listing = nullptr;
  // The table comes first, as the headers take their columns from it and each row copies the entry
  // with its own number.
  SetMemberObjects(listed);
  UpdateHeaders();
  Clear();
  if (columnCount() > 0)
    for (oAny* member : listed)
      AppendMemberRow(member);
  membersDirty = false;
}

void PcbGroupItemsModel::FillRowFromProperties(int row, oAny* object)
{
  if (columnCount() == 0)
    return;
  RegisterRowObject(index(row, 0), object);
  CopyPropertyTableRow(row);
}

// A chosen group takes the objects it contains, if both lie on the same board. The board entry
// takes only objects that are no group themselves and belong to none.
bool PcbGroupItemsModel::Accepts(oAny* object)
{
  if (!object || !object->IsGroupableType())
    return false;
  oBoard* board = PcbGroupModelsDetail::BoardOfObject(object);
  for (oAny* entry : selectedEntries) {
    if (oBoardGroup* group = entry->ToBoardGroup()) {
      if (PcbGroupModelsDetail::BoardOfObject(group) == board && group->Contains(object))
        return true;
    } else if (entry == board && !object->ToBaseGroup() && object->GetGroupRefs().isEmpty()) {
      return true;
    }
  }
  return false;
}

void PcbGroupItemsModel::AddMemberAndOutline(oAny* object)
{
  if (Accepts(object)) {
    members.insert(object);
    membersDirty = true;
  }
  // The edges are tested one by one, whatever the answer for the polygon itself, as they are
  // members in their own right.
  if (oPolygon* polygon = object->ToPolygon())
    for (cObjectListIterator it(const_cast<cObjectList&>(polygon->GetChildren())); oAny* edge = it.Current();
         it.Next())
      if (Accepts(edge)) {
        members.insert(edge);
        membersDirty = true;
      }
}

void PcbGroupItemsModel::DropMemberAndOutline(oAny* object)
{
  // Membership is not asked here: a removed object goes in any case, and its edges with it.
  members.remove(object);
  membersDirty = true;
  if (oPolygon* polygon = object->ToPolygon())
    for (cObjectListIterator it(const_cast<cObjectList&>(polygon->GetChildren())); oAny* edge = it.Current();
         it.Next())
      members.remove(edge);
}

void PcbGroupItemsModel::AddOrDropMember(oAny* object)
{
  if (Accepts(object))
    members.insert(object);
  else
    members.remove(object);
  membersDirty = true;
}

void PcbGroupItemsModel::ApplyPartialUpdate(const ObjectSet& inserted, const ObjectSet& removed,
                                            const ObjectSet& changed, const ParentSet& parents)
{
  if (inserted.empty() && removed.empty() && changed.empty() && parents.empty())
    return;
  // Removed groups leave the entries first, so that Accepts no longer asks them for the objects
  // below.
  for (oAny* object : removed)
    if (object && object->ToBoardGroup())
      selectedEntries.remove(object);
  for (oAny* object : inserted)
    if (object)
      AddMemberAndOutline(object);
  // Changed objects and parents are merged into one set, so an object in both is handled once.
  // Removed objects are dropped after that, so one that was also reported as changed stays out.
  QSet<oAny*> changedObjects;
  for (oAny* object : changed)
    if (object)
      changedObjects.insert(object);
  for (oAny* object : parents)
    if (object)
      changedObjects.insert(object);
  for (oAny* object : changedObjects)
    AddOrDropMember(object);
  for (oAny* object : removed)
    if (object)
      DropMemberAndOutline(object);
  for (oAny* entry : selectedEntries)
    if (oBoard* board = entry->ToBoard()) {
      // With the ungrouped row chosen, the board is asked again, because an object can become
      // ungrouped without being in any of the sets passed in.
      cObjectSet ungrouped;
      board->GetUngroupedObjects(ungrouped);
      for (oAny* object : ungrouped)
        members.insert(object);
    }
  RefreshChangedRows(changedObjects);
}

// Patches the rows when every member that needs a row has one, and otherwise builds the list anew.
// Patching only removes and refills rows, it never adds one.
void PcbGroupItemsModel::RefreshChangedRows(const QSet<oAny*>& changedObjects)
{
  if (!GetDocument())
    return;
  std::vector<int> gone;
  for (int row = 0; row < rowCount(); ++row)
    if (oAny* object = AnyObjectFromVariant(index(row, 0).data(UserRole::AnyObjectRole)); !members.contains(object))
      gone.push_back(row);
  // Every member still has its row (and no member lacks one): patch the rows in place.
  QSet<oAny*> listedMembers;
  for (int row = 0; row < rowCount(); ++row)
    if (oAny* object = AnyObjectFromVariant(index(row, 0).data(UserRole::AnyObjectRole)); object && members.contains(object))
      listedMembers.insert(object);
  bool everyMemberListed = true;
  for (oAny* member : members) {
    if (listedMembers.contains(member))
      continue;
    // A member without a row is missing only if the trial run would list it. Without this check a
    // polygon, which never has a row, would force a full rebuild on every update.
    QList<oAny*> wouldList;
    listing = &wouldList;
    AddObjectRows(member);
    listing = nullptr;
    if (!wouldList.isEmpty()) {
      everyMemberListed = false;
      break;
    }
  }
  if (!everyMemberListed || columnCount() == 0) {
    membersDirty = true;
    RebuildFromMembers();
    return;
  }
  beginResetModel();
  // Signals are blocked only between begin and end of the reset, so the views see one reset
  // instead of a signal per row. They must be let through again before endResetModel, or the views
  // would never learn of its end.
  const bool wasBlocked = blockSignals(true);
  // From the bottom up, so the noted numbers stay right: with rows 2 and 5 to go, removing 2 first
  // would turn 5 into 4.
  for (auto row = gone.rbegin(); row != gone.rend(); ++row)
    removeRow(*row);
  // The table takes the rows that stay, in row order, so that entry and row agree.
  QList<oAny*> rowsLeft;
  for (int row = 0; row < rowCount(); ++row)
    rowsLeft << AnyObjectFromVariant(index(row, 0).data(UserRole::AnyObjectRole));
  if (!gone.empty()) {
    // A removed row can take the last object of a property column with it.
    SetMemberObjects(rowsLeft);
    UpdateHeaders();
  }
  for (int row = 0; row < rowCount(); ++row) {
    oAny* object = rowsLeft.at(row);
    // If no row went, only the changed ones are refilled. After a removal the table was set anew
    // and columns may have moved, so every row is filled again.
    if (gone.empty() && !changedObjects.contains(object))
      continue;
    if (gone.empty()) {
      PrimitiveAttributeValues record;
      object->GetProperties(record, false);
      // The table entry is renewed before the row is filled, since FillRowFromProperties copies
      // from the table and not from the object.
      GetPropertyTable().SetRowProperties(row, record);
    }
    FillRowFromProperties(row, object);
  }
  blockSignals(wasBlocked);
  endResetModel();
  membersDirty = false;
}
