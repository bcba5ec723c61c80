/*
 * Turns a selection in the groups tree into rows of member objects. Populate records the chosen
 * groups and owners in sources and their objects in members; Refresh then loads the property table
 * and builds the rows from it. Later edit batches enter through ProcessChanges, which tests
 * objects against sources, adjusts members and leaves RefreshRows to rewrite rows or relist.
 * AddObject runs in two modes: while listing is set, the Add methods just collect the objects that
 * would get a row, and otherwise they append and fill one. Cells are copied by row number, so
 * model and property table must list the same objects in the same order.
 */
#include "UI/SchDesignManager/schdesignmanagergroupitemsmodel.h"

#include "UI/SchDesignManager/schdesignmanagergroupsmodel.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_list.h"
#include "model/o_modinst.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_polygo.h"
#include "model/o_probe.h"
#include "model/o_rectangle.h"
#include "model/o_schema.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"
#include "model/o_text.h"
#include "model/o_wire.h"

#include <QItemSelectionModel>
#include <QStandardItem>

#include <vector>

namespace GroupItemsDetail {

// The children of every child list of the object.
std::vector<oAny*> ChildrenOf(oAny* object)
{
  // The result is a copy, so a caller can walk it more than once, as the net handling in
  // ProcessChanges does.
  std::vector<oAny*> children;
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      children.push_back(child);
  return children;
}

// Purely additive: an object that has since joined a group stays in members until UpdateMembership
// or a removal takes it out.
void AddUngroupedObjects(const oSchematicBase* owner, QSet<oAny*>& members)
{
  cObjectSet objects;
  owner->GetGroupableObjects(objects);
  for (oAny* object : objects)
    members.insert(object);
}

}  // namespace GroupItemsDetail

cSchDesignManagerGroupItemsModel::cSchDesignManagerGroupItemsModel(IDesignDocument* document, QObject* parent)
    : cSchDesignManagerBaseModel(document, parent)
{
}

cSchDesignManagerGroupItemsModel::~cSchDesignManagerGroupItemsModel() = default;

// The typed fill methods share one body because the cells come from the property table, whatever
// the object's type.
void cSchDesignManagerGroupItemsModel::FillCircleRow(int row, oCircle* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillDimensionRow(int row, oDimension* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillFrameRow(int row, oFrame* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillInstanceRow(int row, oInstance* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillJunctionRow(int row, oJunction* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillLabelRow(int row, oLabel* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillModInstRow(int row, oModInst* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillProbeRow(int row, oProbe* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillRectangleRow(int row, oRectangle* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillSchematicGroupRow(int row, oSchematicGroup* object)
{
  FillObjectRow(row, object);
}
void cSchDesignManagerGroupItemsModel::FillWireRow(int row, oWire* object) { FillObjectRow(row, object); }
void cSchDesignManagerGroupItemsModel::FillTextRow(int row, oText* object) { FillObjectRow(row, object); }

// The Add methods follow one pattern: a negative row means that there is nothing to fill, either
// because the object was just collected or because no row could be made.
void cSchDesignManagerGroupItemsModel::AddCircle(oCircle* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillCircleRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddDimension(oDimension* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillDimensionRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddFrame(oFrame* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillFrameRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddModInst(oModInst* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillModInstRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddInstance(oInstance* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillInstanceRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddJunction(oJunction* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillJunctionRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddLabel(oLabel* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillLabelRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddProbe(oProbe* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillProbeRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddRectangle(oRectangle* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillRectangleRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddSchematicGroup(oSchematicGroup* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillSchematicGroupRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddWire(oWire* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillWireRow(row, object);
}
void cSchDesignManagerGroupItemsModel::AddText(oText* object)
{
  const int row = AppendMemberRow(object);
  if (row >= 0)
    FillTextRow(row, object);
}

// Besides the collecting mode, a null object and a model without columns also give -1, and in
// these cases nothing is recorded.
int cSchDesignManagerGroupItemsModel::AppendMemberRow(oAny* object)
{
  if (!object)
    return -1;
  // Collecting happens at the very point where a row would be appended, so an object that reaches
  // none of the Add methods is missing from the list just as it is missing from the rows.
  if (listing) {
    listing->append(object);
    return -1;
  }
  if (columnCount() == 0)
    return -1;
  // The count before the insertion is the new row's number: with 3 rows present, row 3 is inserted
  // and returned.
  const int row = rowCount();
  insertRow(row);
  return row;
}

KelvoBaseModelClass::ObjectTypeSet cSchDesignManagerGroupItemsModel::GetObjectTypes() const
{
  return {otText,  otCircle,   otRectangle, otModuleInstance, otWire,         otLabel,  otLine, otBusWire,
          otFrame, otDimension, otPart,     otJunction,       otPolygonEdge, otProbe, otGroup};
}

// One matching source is enough. The answer depends on the sources of the last Populate, so the
// same object can be accepted under one selection and refused under another.
bool cSchDesignManagerGroupItemsModel::AcceptsObject(oAny* object)
{
  if (!object)
    return false;
  for (oAny* source : sources) {
    if (const oSchematicGroup* group = source->ToSchematicGroup()) {
      if (group->Contains(object))
        return true;
    } else if (source->ToSchematicBase()) {
      // For a chosen schematic or module the object must be groupable, no group itself, in no
      // group, and owned by exactly that source. A wire that joins a group gets a group reference
      // and fails here, but it is still accepted if that group is a source too.
      if (object->IsGroupableType() && !object->ToSchematicGroup() && object->GetGroupRefs().isEmpty() &&
          object->GetSchematicBase() == source)
        return true;
    }
  }
  return false;
}

void cSchDesignManagerGroupItemsModel::SetHeaderFromTable(int section, Qt::Orientation orientation)
{
  setHeaderData(section, orientation, GetPropertyTable().headerData(section, orientation, Qt::DisplayRole),
                Qt::EditRole);
}

void cSchDesignManagerGroupItemsModel::UpdateHeaders()
{
  SetPropertyTableHeaders([this](int column) { SetHeaderFromTable(column, Qt::Horizontal); });
}

void cSchDesignManagerGroupItemsModel::CollectSelection(QItemSelectionModel* groupSelection)
{
  if (!groupSelection)
    return;
  // The index is taken by value because an "[Ungrouped]" row replaces it with its parent below.
  for (QModelIndex index : groupSelection->selectedIndexes()) {
    // selectedIndexes returns a cell per selected column, while the object is stored in the first
    // column.
    if (index.column() != 0)
      continue;
    // The "[Ungrouped]" row stands for its owner.
    if (cSchDesignManagerGroupsModel::IsUngroupedRow(index))
      index = index.parent();
    if (oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole)))
      sources.insert(object);
  }
}

void cSchDesignManagerGroupItemsModel::Populate(QItemSelectionModel* groupSelection)
{
  // The old sources and members go first, since the collecting below only adds. With no selection
  // both sets stay empty and Refresh lists nothing.
  Clear();
  sources.clear();
  members.clear();
  if (GetDocument() && groupSelection) {
    CollectSelection(groupSelection);
    // selectedRows counts just the rows that are selected across all their columns, so the view
    // has to select whole rows for their members to be listed.
    for (const QModelIndex& index : groupSelection->selectedRows(0)) {
      if (!index.isValid())
        continue;
      if (cSchDesignManagerGroupsModel::IsUngroupedRow(index)) {
        // This row stores a vector of objects under the role where other rows store a single
        // object, so it has to be recognised before the single-object reading below.
        for (oAny* object : index.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>())
          if (object)
            members.insert(object);
        continue;
      }
      oAny* object = AnyObjectFromVariant(index.data(UserRole::AnyObjectRole));
      if (!object)
        continue;
      // A sub-group is entered as a member like any other object; its own members are not expanded
      // here.
      if (const oSchematicGroup* group = object->ToSchematicGroup()) {
        for (oAny* member : group->GetMembers())
          if (member)
            members.insert(member);
      } else if (const oSchematicBase* owner = object->ToSchematicBase()) {
        // An owner row lists what its "[Ungrouped]" row lists, from the start.
        GroupItemsDetail::AddUngroupedObjects(owner, members);
      }
    }
  }
  Refresh();
}

QList<oAny*> cSchDesignManagerGroupItemsModel::ListableMembers()
{
  // Not in the set's order, which changes from run to run.
  std::vector<oAny*> ordered(members.begin(), members.end());
  SortInDrawingOrder(ordered);
  return ListedOf(ordered);
}

QList<oAny*> cSchDesignManagerGroupItemsModel::ListedOf(const std::vector<oAny*>& objects)
{
  QList<oAny*> listed;
  // While this pointer is set, AddObject appends to the local list and leaves the rows alone. It
  // must be null again before returning, or later calls would add no rows and write to a list that
  // is gone.
  listing = &listed;
  for (oAny* object : objects)
    AddObject(object);
  listing = nullptr;
  return listed;
}

// The order matters: the table's objects determine the columns, the headers bring them into the
// model, and AppendMemberRow refuses to add rows while there are no columns. Both sides take the
// same list, so row 2 of the table describes the object in row 2 here.
void cSchDesignManagerGroupItemsModel::Refresh()
{
  if (!GetDocument())
    return;
  const QList<oAny*> listed = ListableMembers();
  GetPropertyTable().SetObjects(listed);
  UpdateHeaders();
  removeRows(0, rowCount());
  for (oAny* object : listed)
    AddObject(object);
}

void cSchDesignManagerGroupItemsModel::FillObjectRow(int row, oAny* object)
{
  if (columnCount() == 0)
    return;
  // insertRow leaves the cells without items, so the first fill creates one and later fills reuse
  // it.
  if (!item(row, 0))
    setItem(row, 0, new QStandardItem);
  // RefreshRows reads this pointer back to learn which object a row shows.
  item(row, 0)->setData(ObjectValue(object), UserRole::AnyObjectRole);
  CopyPropertyTableRow(row);
}

void cSchDesignManagerGroupItemsModel::UpdateMembership(oAny* object)
{
  if (AcceptsObject(object))
    members.insert(object);
  else
    members.remove(object);
}

// Applies an edit batch to members first and touches the rows once at the end. Removed objects are
// still read here, so they have to be alive during the call.
void cSchDesignManagerGroupItemsModel::ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed,
                                                      const ObjectSet& changed, const ParentSet& affectedOwners)
{
  using GroupItemsDetail::ChildrenOf;
  // A deleted group must leave the sources before AcceptsObject runs below, which asks each source
  // about its contents.
  for (oAny* object : removed)
    if (object && object->ToSchematicGroup())
      sources.erase(object);
  for (oAny* object : inserted) {
    if (AcceptsObject(object))
      members.insert(object);
    // The edges are tested on their own, because an accepted edge is a member in its own right.
    if (object && object->ToPolygon())
      for (oAny* edge : ChildrenOf(object))
        if (AcceptsObject(edge))
          members.insert(edge);
  }
  std::unordered_set<oAny*> changedSet;
  for (oAny* object : changed)
    if (object) {
      changedSet.insert(object);
      UpdateMembership(object);
    }
  for (oAny* object : affectedOwners)
    if (object) {
      changedSet.insert(object);
      UpdateMembership(object);
    }
  // addDependent inserts into changedSet, which could invalidate iterators over it, so the loop
  // walks a copy. Dependents are therefore not followed any further.
  const std::vector<oAny*> firstRound(changedSet.begin(), changedSet.end());
  const auto addDependent = [this, &changedSet](oAny* dependent) {
    if (dependent && AcceptsObject(dependent)) {
      changedSet.insert(dependent);
      UpdateMembership(dependent);
    }
  };
  for (oAny* object : firstRound) {
    // A change to a part or net also counts as a change to its accepted instances, or to the
    // labels and probes on its segments, so that their rows are rewritten as well.
    if (const oPart* part = object->ToPart()) {
      for (oInstance* instance : part->GetInstancesByGate())
        addDependent(instance);
    } else if (oNet* net = object->ToNet()) {
      for (oAny* segment : ChildrenOf(net)) {
        const std::vector<oAny*> pieces = ChildrenOf(segment);
        for (oAny* piece : pieces)
          if (piece->ToLabel())
            addDependent(piece);
        for (oAny* piece : pieces)
          if (piece->ToProbe())
            addDependent(piece);
      }
    }
  }
  // Removal comes after the additions above, so an object reported both as changed and as removed
  // ends up outside members.
  for (oAny* object : removed) {
    if (!object)
      continue;
    members.remove(object);
    if (object->ToPolygon())
      for (oAny* edge : ChildrenOf(object))
        members.remove(edge);
  }
  // Picks up objects that have become ungrouped even if the batch does not name them.
  for (oAny* source : sources)
    if (const oSchematicBase* owner = source->ToSchematicBase())
      GroupItemsDetail::AddUngroupedObjects(owner, members);
  RefreshRows(changedSet);
}

void cSchDesignManagerGroupItemsModel::RefreshRows(const std::unordered_set<oAny*>& changed)
{
  if (!GetDocument())
    return;
  // Only how many members get a row counts here: the sort that ListableMembers makes
  // walks the holders' lists, which an edit step need not pay for.
  const int listable = ListedOf(std::vector<oAny*>(members.begin(), members.end())).size();
  // Equal counts alone are not enough. If one member leaves and another joins, 4 rows still face 4
  // listable members, but the departed object's row fails the membership test and forces a
  // relisting.
  bool matches = listable == rowCount();
  for (int row = 0; matches && row < rowCount(); ++row)
    matches = members.contains(AnyObjectFromVariant(index(row, 0).data(UserRole::AnyObjectRole)));
  if (!matches) {
    Refresh();
    return;
  }
  for (int row = 0; row < rowCount(); ++row) {
    oAny* object = AnyObjectFromVariant(index(row, 0).data(UserRole::AnyObjectRole));
    if (!changed.count(object))
      continue;
    PrimitiveAttributeValues record;
    // The table row must be updated before FillObjectRow, which copies its cells from there.
    object->GetProperties(record, false);
    GetPropertyTable().SetRowProperties(row, record);
    FillObjectRow(row, object);
  }
}
