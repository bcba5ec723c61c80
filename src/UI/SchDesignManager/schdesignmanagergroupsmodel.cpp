/*
 * Builds a tree with a top row for the schematic and for each module, group rows nested below by
 * membership, and an "[Ungrouped]" row as each owner's last child. A group that belongs to several
 * groups has a row under each of them, so lookups by object can return many rows. Populate builds
 * the tree from scratch, while ProcessChanges edits it in place. During such an edit PlaceGroupRow
 * adds missing rows at once but queues outdated ones in pendingRemovals, and
 * ProcessPendingRemovals takes them out after the inserted and changed objects are handled. The
 * object pointer in column 0 ties a row to its object.
 */
#include "UI/SchDesignManager/schdesignmanagergroupsmodel.h"

#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_module.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"

#include <QCoreApplication>
#include <QStandardItem>
#include <QStringList>

#include <algorithm>

namespace GroupsModelDetail {

// The common base of the cells: the user can neither edit the text nor toggle a check mark
// directly in the view.
QStandardItem* FixedItem()
{
  auto* item = new QStandardItem;
  item->setEditable(false);
  item->setCheckable(false);
  return item;
}

QStandardItem* CheckItem(bool checked)
{
  QStandardItem* item = FixedItem();
  // A view draws a check box as soon as this role has a value, even though the item is not
  // user-checkable.
  item->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  return item;
}

QStandardItem* CentredNoValueItem()
{
  QStandardItem* item = FixedItem();
  item->setData(cSchDesignManagerBaseModel::NoValueText(), Qt::EditRole);
  item->setData(int(Qt::AlignCenter), Qt::TextAlignmentRole);
  return item;
}

// The groupable objects of the schematic or module that are in no group.
std::vector<oAny*> UngroupedObjectsOf(const oSchematicBase* owner)
{
  cObjectSet objects;
  owner->GetGroupableObjects(objects);
  // The rows store this vector in a QVariant, and the group items model reads it back as exactly
  // std::vector<oAny*>, so the type has to stay the same on both sides.
  return std::vector<oAny*>(objects.begin(), objects.end());
}

// The direct members that are schematic groups, in the order their owner lists its
// groups, as the owner's row shows them.
std::vector<oSchematicGroup*> SubGroupsOf(const oSchematicGroup* group)
{
  std::vector<oSchematicGroup*> groups;
  oAny* holder = group->Parent();
  const oSchematicBase* owner = holder ? holder->ToSchematicBase() : nullptr;
  for (oAny* member : group->GetMemberGroups(owner ? owner->GetGroups() : cObjectList()))
    if (oSchematicGroup* sub = member->ToSchematicGroup())
      groups.push_back(sub);
  return groups;
}

oAny* RowObject(const QStandardItem* item)
{
  return item ? AnyObjectFromVariant(item->data(UserRole::AnyObjectRole)) : nullptr;
}

// The child row of the item whose object is the given one; null without.
QStandardItem* ChildRowOf(const QStandardItem* item, const oAny* object)
{
  // Looks at direct children only; a row for the object deeper in the tree is not found. A null
  // item gives null.
  for (int row = 0; item && row < item->rowCount(); ++row)
    if (RowObject(item->child(row, 0)) == object)
      return item->child(row, 0);
  return nullptr;
}

}  // namespace GroupsModelDetail

cSchDesignManagerGroupsModel::cSchDesignManagerGroupsModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
  // The calls resolve to this class's own versions during construction, even for a derived object.
  // Without a document Populate returns at once and just the headers exist.
  UpdateHeaders();
  Populate(nullptr);
}

cSchDesignManagerGroupsModel::~cSchDesignManagerGroupsModel() = default;

KelvoBaseModelClass::ObjectTypeSet cSchDesignManagerGroupsModel::GetObjectTypes() const
{
  return {otGroup, otModule};
}

void cSchDesignManagerGroupsModel::UpdateHeaders()
{
  setColumnCount(5);
  // The macro only marks the texts for translation; the lookup happens in the loop below and must
  // use the same "QObject" context. Calling this method again fetches the texts in the current
  // language.
  const char* const headers[] = {QT_TRANSLATE_NOOP("QObject", "Name"), QT_TRANSLATE_NOOP("QObject", "Selectable"),
                                 QT_TRANSLATE_NOOP("QObject", "Items"), QT_TRANSLATE_NOOP("QObject", "Sheet(s)"),
                                 QT_TRANSLATE_NOOP("QObject", "Annotations")};
  // One role per column: the two check box columns, 1 and 4, sort by check state and the others by
  // their text.
  const int sortRoles[] = {Qt::DisplayRole, Qt::CheckStateRole, Qt::DisplayRole, Qt::DisplayRole, Qt::CheckStateRole};
  for (int column = 0; column < 5; ++column) {
    setHeaderData(column, Qt::Horizontal, QCoreApplication::translate("QObject", headers[column]), Qt::EditRole);
    setHeaderData(column, Qt::Horizontal, sortRoles[column], UserRole::SortRole);
    setHeaderData(column, Qt::Horizontal, int(column == 0 ? HideableType::AlwaysShow : HideableType::Hideable),
                  UserRole::HideableRole);
  }
}

// The selection argument is ignored, as the whole drawing is shown. Existing rows are discarded,
// so indexes held from before the call do not survive it.
void cSchDesignManagerGroupsModel::Populate(QItemSelectionModel*)
{
  if (!GetDocument())
    return;
  Clear();
  oDrawing* drawing = GetDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  // The main schematic is added before its modules. If the root object is missing or is no
  // schematic, the tree stays empty.
  if (oSchematic* schematic = root ? root->ToSchematic() : nullptr) {
    AddSchematicBase(schematic);
    for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetModules())); oAny* entry = it.Current();
         it.Next())
      if (oModule* module = entry->ToModule())
        AddSchematicBase(module);
  }
  emit layoutChanged();
}

void cSchDesignManagerGroupsModel::AddSchematicBase(oSchematicBase* owner)
{
  if (!owner)
    return;
  const int row = rowCount();
  insertRow(row);
  FillSchematicBaseRow(row, owner);
}

void cSchDesignManagerGroupsModel::FillSchematicBaseRow(int row, oSchematicBase* owner)
{
  // Builds the owner's complete subtree anew. On an existing row setItem deletes the previous item
  // together with its children, so indexes into the old subtree become invalid.
  QStandardItem* item = MakeSchematicBaseItem(owner);
  item->setData(ObjectValue(owner), UserRole::AnyObjectRole);
  setItem(row, 0, item);
}

void cSchDesignManagerGroupsModel::PrefixHierarchyString(const QStandardItem* parent, QStandardItem* child)
{
  if (!parent || !child)
    return;
  // A parent string "A" and a child string "B" give "A:B". The child's string is overwritten, so a
  // second call on the same pair would give "A:A:B"; call it once per new item.
  child->setData(parent->data(UserRole::TreeHierarchyStringRole).toString() + QLatin1Char(':') +
                     child->data(UserRole::TreeHierarchyStringRole).toString(),
                 UserRole::TreeHierarchyStringRole);
}

QStandardItem* cSchDesignManagerGroupsModel::MakeSchematicBaseItem(oSchematicBase* owner)
{
  const oModule* module = owner->ToModule();
  const QString text = module ? module->GetName() : MainText();
  QStandardItem* item = GroupsModelDetail::FixedItem();
  item->setData(text, Qt::EditRole);
  // Must be set before the child rows are added, because they take this string as their prefix.
  item->setData(text, UserRole::TreeHierarchyStringRole);
  // This method runs again whenever an owner row is rebuilt, so the check keeps the text from
  // being registered twice.
  if (!IsPinnedFirst(MainText()))
    AddPinnedSortText(MainText(), false);
  // Only groups that are in no other group go directly below the owner. The nested ones arrive
  // through MakeGroupTreeItem as part of their parent's subtree.
  for (cObjectListIterator it(const_cast<cObjectList&>(owner->GetGroups())); oAny* entry = it.Current(); it.Next())
    if (oSchematicGroup* group = entry->ToSchematicGroup())
      if (group->GetGroupRefs().isEmpty())
        AppendGroupRow(item, group);
  // Comes after the groups so that it is the last child, the position where AppendGroupRow looks
  // for it later.
  AppendUngroupedRow(item, owner);
  return item;
}

// Returns the name cell with the sub-groups' full rows below it. The caller still has to set the
// group's object on the returned item, as the loop does for each sub-group. The recursion ends
// only if no group contains itself through its sub-groups.
QStandardItem* cSchDesignManagerGroupsModel::MakeGroupTreeItem(oSchematicGroup* group)
{
  QStandardItem* item = GroupsModelDetail::FixedItem();
  item->setData(group->GetName(), Qt::EditRole);
  item->setData(group->GetName(), UserRole::TreeHierarchyStringRole);
  for (oSchematicGroup* sub : GroupsModelDetail::SubGroupsOf(group)) {
    QStandardItem* subItem = MakeGroupTreeItem(sub);
    PrefixHierarchyString(item, subItem);
    subItem->setData(ObjectValue(sub), UserRole::AnyObjectRole);
    item->appendRow(GroupRowCells(subItem, sub));
  }
  return item;
}

QList<QStandardItem*> cSchDesignManagerGroupsModel::GroupRowCells(QStandardItem* nameItem,
                                                                  oSchematicGroup* group) const
{
  using namespace GroupsModelDetail;
  QStandardItem* count = FixedItem();
  count->setData(group->GetMemberCount(false), Qt::EditRole);
  QStandardItem* sheets = FixedItem();
  sheets->setData(GetGroupSheetsText(group), Qt::EditRole);
  QStandardItem* annotations =
      group->IsSelectable() ? CheckItem(group->GetShowAnnotations()) : CentredNoValueItem();
  // The order must match the columns set in UpdateHeaders. RefreshGroupRow addresses the same
  // cells by number.
  return {nameItem, CheckItem(group->IsSelectable()), count, sheets, annotations};
}

void cSchDesignManagerGroupsModel::AppendGroupRow(QStandardItem* parent, oSchematicGroup* group)
{
  if (!parent || !group)
    return;
  QStandardItem* nameItem = MakeGroupTreeItem(group);
  nameItem->setData(ObjectValue(group), UserRole::AnyObjectRole);
  PrefixHierarchyString(parent, nameItem);
  // The owner's "[Ungrouped]" row stays the last child.
  int row = parent->rowCount();
  const QStandardItem* last = row > 0 ? parent->child(row - 1, 0) : nullptr;
  // Only an "[Ungrouped]" row carries a parent object. With the children G1, G2 and "[Ungrouped]"
  // the count is 3, so the new row goes in at 2. Below a group row there is no such child and the
  // new row lands at the end.
  if (last && AnyObjectFromVariant(last->data(UserRole::ParentObjectRole)))
    --row;
  parent->insertRow(row, GroupRowCells(nameItem, group));
}

void cSchDesignManagerGroupsModel::AppendUngroupedRow(QStandardItem* parent, oSchematicBase* owner)
{
  using namespace GroupsModelDetail;
  const std::vector<oAny*> objects = UngroupedObjectsOf(owner);
  QStandardItem* nameItem = FixedItem();
  nameItem->setData(UngroupedText(), Qt::EditRole);
  nameItem->setData(UngroupedText(), UserRole::TreeHierarchyStringRole);
  // The name cell holds the ungrouped objects under the usual object role and the owner under
  // ParentObjectRole. The latter is what marks the row for IsUngroupedRow.
  nameItem->setData(QVariant::fromValue(objects), UserRole::AnyObjectRole);
  nameItem->setData(ObjectValue(owner), UserRole::ParentObjectRole);
  if (!IsPinnedLast(UngroupedText()))
    AddPinnedSortText(UngroupedText(), true);
  PrefixHierarchyString(parent, nameItem);
  QStandardItem* count = FixedItem();
  count->setData(int(objects.size()), Qt::EditRole);
  QStandardItem* sheets = FixedItem();
  sheets->setData(NoValueText(), Qt::EditRole);
  parent->appendRow({nameItem, CheckItem(false), count, sheets, CentredNoValueItem()});
}

void cSchDesignManagerGroupsModel::RefreshUngroupedRow(const QModelIndex& index, oSchematicBase* owner)
{
  const std::vector<oAny*> objects = GroupsModelDetail::UngroupedObjectsOf(owner);
  // Only the object list and its count depend on the drawing here; the remaining cells keep the
  // fixed values they got in AppendUngroupedRow.
  setData(index.sibling(index.row(), 0), QVariant::fromValue(objects), UserRole::AnyObjectRole);
  setData(index.sibling(index.row(), 2), int(objects.size()), Qt::EditRole);
}

bool cSchDesignManagerGroupsModel::IsUngroupedRow(const QModelIndex& index)
{
  if (!index.isValid())
    return false;
  // The mark is read from column 0, so an index to any cell of the row gives the same answer.
  const oAny* owner = AnyObjectFromVariant(index.sibling(index.row(), 0).data(UserRole::ParentObjectRole));
  return owner && const_cast<oAny*>(owner)->ToSchematicBase();
}

QString cSchDesignManagerGroupsModel::GetGroupSheetsText(const oSchematicGroup* group)
{
  // Collects the sheet name of each member and joins the distinct names. Two members on "B" and
  // one on "A" give "A, B"; if no member lies on a sheet, the no-value text is returned.
  QStringList names;
  for (oAny* member : group->GetMembers()) {
    if (!member)
      continue;
    oAny* start = member->Parent();
    // A selectable sub-group with a sheet group is located by where that sheet group lies, not by
    // the sub-group's own parent.
    if (const oSchematicGroup* sub = member->ToSchematicGroup())
      if (sub->IsSelectable() && sub->GetSheetGroup())
        start = sub->GetSheetGroup()->Parent();
    // Climbs the parents to the nearest sheet and stops at the drawing, so a member outside any
    // sheet adds no name.
    for (oAny* owner = start; owner && !owner->ToDrawing(); owner = owner->Parent())
      if (const oSheet* sheet = owner->ToSheet()) {
        names << sheet->GetName();
        break;
      }
  }
  names.removeDuplicates();
  // This is a plain text sort: "Sheet 10" comes before "Sheet 2".
  std::sort(names.begin(), names.end());
  return names.isEmpty() ? NoValueText() : names.join(QStringLiteral(", "));
}

void cSchDesignManagerGroupsModel::FindRowsBelow(const QModelIndex& parent, const oAny* object, int limit,
                                                 QModelIndexList& found) const
{
  for (int row = 0; row < rowCount(parent); ++row) {
    // A negative limit means no limit. The test runs before each row, so the search ends as soon
    // as enough rows are found, also inside the recursion.
    if (limit >= 0 && found.size() >= limit)
      return;
    const QModelIndex cell = index(row, 0, parent);
    if (AnyObjectFromVariant(cell.data(UserRole::AnyObjectRole)) == object)
      found << cell;
    // The search continues below a matching row as well, and rows are found in top-down order, a
    // parent before its children.
    FindRowsBelow(cell, object, limit, found);
  }
}

QModelIndexList cSchDesignManagerGroupsModel::FindRowsOf(const oAny* object, int limit) const
{
  QModelIndexList found;
  if (object && limit != 0)
    FindRowsBelow(QModelIndex(), object, limit, found);
  if (limit >= 0 && found.size() > limit)
    found.erase(found.begin() + limit, found.end());
  return found;
}

QStandardItem* cSchDesignManagerGroupsModel::OwnerRowItem(const oAny* owner) const
{
  for (int row = 0; owner && row < rowCount(); ++row)
    if (GroupsModelDetail::RowObject(item(row, 0)) == owner)
      return item(row, 0);
  return nullptr;
}

// The new group first gets a row directly below its owner. PlaceGroupRow then compares this with
// the group's memberships and, if the group is nested, adds rows under its parents and queues the
// first one for removal.
void cSchDesignManagerGroupsModel::AddSchematicGroup(oSchematicGroup* group)
{
  if (!group)
    return;
  oAny* owner = group->Parent();
  if (owner && owner->ToSchematicBase())
    if (QStandardItem* ownerItem = OwnerRowItem(owner))
      AppendGroupRow(ownerItem, group);
  // One row is enough as a starting point, because PlaceGroupRow looks up the parents' rows
  // itself.
  const QModelIndexList rows = FindRowsOf(group, 1);
  if (!rows.isEmpty())
    PlaceGroupRow(itemFromIndex(rows.first()), rows.first(), group);
}

// Brings the rows around a group in line with its memberships, both the sub-group rows below it
// and the places where it is shown itself. Outdated rows are only queued, since callers are still
// working with items and indexes that a removal could destroy.
void cSchDesignManagerGroupsModel::PlaceGroupRow(QStandardItem* item, const QModelIndex& index,
                                                 oSchematicGroup* group)
{
  using namespace GroupsModelDetail;
  if (!item || !group)
    return;
  // Every child of a group row is a sub-group row: one whose group left is stale. Only
  // membership counts here, not the order of the sub-groups.
  const QSet<oAny*>& members = group->GetMembers();
  for (int row = 0; row < item->rowCount(); ++row) {
    QStandardItem* child = item->child(row, 0);
    oAny* object = RowObject(child);
    if (!object || !object->ToSchematicGroup() || !members.contains(object))
      pendingRemovals.emplace_back(QPersistentModelIndex(index), QPersistentModelIndex(indexFromItem(child)));
  }
  QStandardItem* ownerItem = OwnerRowItem(group->Parent());
  // Once the row below the owner has been queued in this batch, it is treated as absent, so that
  // it is not queued again.
  QStandardItem* freeRow = nestedGroups.count(group) ? nullptr : ChildRowOf(ownerItem, group);
  if (!group->GetGroupRefs().isEmpty()) {
    for (oAny* parentObject : group->GetGroupRefs()) {
      oSchematicGroup* parentGroup = parentObject ? parentObject->ToSchematicGroup() : nullptr;
      if (!parentGroup)
        continue;
      // The item pointers are collected before anything is inserted, because new rows can shift
      // plain model indexes while the items stay where they are.
      std::vector<QStandardItem*> parentItems;
      for (const QModelIndex& parentRow : FindRowsOf(parentGroup, -1))
        parentItems.push_back(itemFromIndex(parentRow));
      for (QStandardItem* parentItem : parentItems)
        if (!ChildRowOf(parentItem, group))
          AppendGroupRow(parentItem, group);
    }
    // Example: G lies directly below its owner and joins P. G gets a row under each row of P
    // above, and its row below the owner is queued here.
    if (freeRow) {
      pendingRemovals.emplace_back(QPersistentModelIndex(indexFromItem(ownerItem)),
                                   QPersistentModelIndex(indexFromItem(freeRow)));
      nestedGroups.insert(group);
    }
  } else if (!freeRow && ownerItem) {
    // The group is in no other group, so it belongs directly below its owner again. Its rows under
    // former parents are queued when those parents are placed.
    AppendGroupRow(ownerItem, group);
  }
}

// Updates the existing cells instead of replacing the row, so the rows below it remain. Placement
// comes last and may add rows elsewhere in the tree.
void cSchDesignManagerGroupsModel::RefreshGroupRow(const QModelIndex& index, oSchematicGroup* group)
{
  using namespace GroupsModelDetail;
  QStandardItem* nameItem = itemFromIndex(index.sibling(index.row(), 0));
  if (!nameItem || !group)
    return;
  // parent() is null for a top-level item, whose cells hang on the invisible root.
  QStandardItem* parent = nameItem->parent() ? nameItem->parent() : invisibleRootItem();
  const int row = nameItem->row();
  const auto cell = [parent, row](int column) {
    QStandardItem* item = parent->child(row, column);
    if (!item) {
      item = FixedItem();
      parent->setChild(row, column, item);
    }
    return item;
  };
  nameItem->setData(ObjectValue(group), UserRole::AnyObjectRole);
  nameItem->setData(group->GetName(), Qt::DisplayRole);
  cell(1)->setData(group->IsSelectable() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  cell(2)->setData(group->GetMemberCount(false), Qt::EditRole);
  cell(3)->setData(GetGroupSheetsText(group), Qt::EditRole);
  QStandardItem* annotations = cell(4);
  // The cell switches between a check box and centred text. Each branch clears the roles of the
  // other with an empty QVariant; otherwise both could show together.
  if (group->IsSelectable()) {
    annotations->setCheckable(false);
    annotations->setData(QVariant(), Qt::EditRole);
    annotations->setData(QVariant(), Qt::TextAlignmentRole);
    annotations->setData(group->GetShowAnnotations() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  } else {
    annotations->setData(QVariant(), Qt::CheckStateRole);
    annotations->setData(NoValueText(), Qt::EditRole);
    annotations->setData(int(Qt::AlignCenter), Qt::TextAlignmentRole);
  }
  PlaceGroupRow(nameItem, indexFromItem(nameItem), group);
}

void cSchDesignManagerGroupsModel::UpdateObject(oAny* object)
{
  if (!AcceptsObject(object))
    return;
  // Refreshing one row can insert others or replace a subtree, so the rows are held as persistent
  // indexes and tested before use.
  std::vector<QPersistentModelIndex> rows;
  for (const QModelIndex& row : FindRowsOf(object, -1))
    rows.emplace_back(row);
  for (const QPersistentModelIndex& row : rows) {
    if (!row.isValid())
      continue;
    if (oSchematicGroup* group = object->ToSchematicGroup())
      RefreshGroupRow(row, group);
    else if (oSchematicBase* owner = object->ToSchematicBase())
      if (!row.parent().isValid())
        FillSchematicBaseRow(row.row(), owner);
  }
}

void cSchDesignManagerGroupsModel::ProcessPendingRemovals()
{
  ready = false;
  // An earlier removal may already have taken this row, or the same pair may be queued twice. The
  // persistent indexes are then invalid and the entry is skipped.
  for (const auto& entry : pendingRemovals)
    if (entry.first.isValid() && entry.second.isValid() && entry.second.parent() == entry.first)
      removeRow(entry.second.row(), entry.first);
  ready = true;
  pendingRemovals.clear();
  nestedGroups.clear();
}

// The order is additions, changes, queued removals, deleted objects, and finally the "[Ungrouped]"
// rows, which are recomputed once from the finished state. Removed objects are still read here, so
// they must be alive during the call.
void cSchDesignManagerGroupsModel::ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed,
                                                  const ObjectSet& changed, const ParentSet& affectedOwners)
{
  if (inserted.empty() && removed.empty() && changed.empty() && affectedOwners.empty())
    return;
  // Owner rows are never removed by a batch: a module that went takes its rows with a
  // rebuild, so that no row outlives its module.
  for (oAny* object : removed)
    if (object && object->ToModule()) {
      Populate(nullptr);
      return;
    }
  // Collects the owners whose ungrouped objects may differ after this batch.
  std::unordered_set<const oAny*> touched;
  const auto touch = [&touched](oAny* object) {
    if (object && object->IsGroupableType())
      if (const oSchematicBase* owner = object->GetSchematicBase())
        touched.insert(owner);
  };
  for (oAny* object : inserted) {
    // A new sub-group may already have a row, built as part of its parent's subtree earlier in
    // this loop, and must not get a second one.
    if (object && !HasRowFor(object) && AcceptsObject(object))
      AddObject(object);
    touch(object);
  }
  for (oAny* object : changed) {
    UpdateObject(object);
    touch(object);
  }
  // Has to run before the rows of removed objects are looked up, so that this search meets a tree
  // without outdated rows.
  ProcessPendingRemovals();
  for (oAny* object : affectedOwners)
    touch(object);

  // Every row of a removed object goes, but none under a row that goes itself.
  std::vector<QPersistentModelIndex> doomed;
  for (oAny* object : removed) {
    for (const QModelIndex& row : FindRowsOf(object, -1))
      doomed.emplace_back(row);
    touch(object);
  }
  ready = false;
  for (const QPersistentModelIndex& row : doomed) {
    // Rows without a parent are owner rows and stay. A row that went along with its parent is no
    // longer valid.
    if (!row.isValid() || !row.parent().isValid())
      continue;
    // If P and its sub-group C are both removed, the row of C under P is left to the removal of
    // P's row, while a row of C under another group is removed by itself.
    const bool underDoomed = std::any_of(doomed.begin(), doomed.end(), [&row](const QPersistentModelIndex& other) {
      return other.isValid() && other == row.parent();
    });
    if (!underDoomed)
      removeRow(row.row(), row.parent());
  }
  ready = true;

  for (int top = 0; top < rowCount(); ++top) {
    const QModelIndex ownerRow = index(top, 0);
    for (int row = 0; row < rowCount(ownerRow); ++row) {
      const QModelIndex child = index(row, 0, ownerRow);
      if (!IsUngroupedRow(child))
        continue;
      oAny* owner = AnyObjectFromVariant(child.data(UserRole::ParentObjectRole));
      // Gathering the ungrouped objects walks the owner's contents again, so untouched owners are
      // passed over.
      if (touched.count(owner))
        RefreshUngroupedRow(child, owner->ToSchematicBase());
    }
  }
}
