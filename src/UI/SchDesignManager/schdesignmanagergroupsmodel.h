// The tree of the schematic's persistent groups: one owner row for the schematic
// ("Main") and one for each module, under it the groups that are in no other group,
// under every group row its sub-groups, and last under each owner an "[Ungrouped]" row
// that holds the owner's groupable objects that are in no group. The tree follows edit
// steps in place; a group that joins or leaves a parent group moves between the owner
// row and the rows of its parents within the same batch.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

#include <QModelIndexList>
#include <QPersistentModelIndex>

#include <unordered_set>
#include <utility>
#include <vector>

class oSchematicGroup;
class oSchematicBase;

class cSchDesignManagerGroupsModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit cSchDesignManagerGroupsModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~cSchDesignManagerGroupsModel() override;

  static QString MainText() { return QStringLiteral("Main"); }
  static QString UngroupedText() { return QStringLiteral("[Ungrouped]"); }

  void FillSchematicBaseRow(int row, oSchematicBase* owner) override;
  void AddSchematicBase(oSchematicBase* owner) override;
  void AddSchematicGroup(oSchematicGroup* group) override;
  bool AcceptsObject(oAny* object) override { return object != nullptr; }
  void UpdateHeaders() override;
  // The tree is the whole drawing, whatever another section chose.
  void CollectSelection(QItemSelectionModel*) override {}
  void Populate(QItemSelectionModel* selection) override;
  ObjectTypeSet GetObjectTypes() const override;
  // Rewrites every row of the object.
  void UpdateObject(oAny* object) override;
  void ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                      const ParentSet& affectedOwners) override;
  void Refresh() override { RebuildInOneReset(nullptr); }

  // False only while rows are being removed during a batch; the page ignores selection
  // changes of the groups view meanwhile.
  bool IsReady() const { return ready; }
  // The indexes whose object is exactly that one, depth first in row order; limit -1
  // finds all.
  QModelIndexList FindRowsOf(const oAny* object, int limit) const;
  bool HasRowFor(const oAny* object) const { return !FindRowsOf(object, 1).isEmpty(); }
  // Whether the row is the "[Ungrouped]" row of an owner (told by its owner, not by its text).
  static bool IsUngroupedRow(const QModelIndex& index);

  // Brings the rows of the group into line with its memberships.
  void PlaceGroupRow(QStandardItem* item, const QModelIndex& index, oSchematicGroup* group);
  // Rewrites the five cells of one row of the group, then places it.
  void RefreshGroupRow(const QModelIndex& index, oSchematicGroup* group);
  // The child's hierarchy text becomes the parent's, ":" and its own.
  static void PrefixHierarchyString(const QStandardItem* parent, QStandardItem* child);
  // The sheet names of the members, without repeats, sorted, joined by ", "; "--" without.
  static QString GetGroupSheetsText(const oSchematicGroup* group);

private:
  QStandardItem* MakeSchematicBaseItem(oSchematicBase* owner);
  QStandardItem* MakeGroupTreeItem(oSchematicGroup* group);
  QList<QStandardItem*> GroupRowCells(QStandardItem* nameItem, oSchematicGroup* group) const;
  void AppendGroupRow(QStandardItem* parent, oSchematicGroup* group);
  void AppendUngroupedRow(QStandardItem* parent, oSchematicBase* owner);
  void RefreshUngroupedRow(const QModelIndex& index, oSchematicBase* owner);
  QStandardItem* OwnerRowItem(const oAny* owner) const;
  void ProcessPendingRemovals();
  void FindRowsBelow(const QModelIndex& parent, const oAny* object, int limit, QModelIndexList& found) const;

  // Rows found stale while a batch is applied: (parent row, child row), removed together.
  std::vector<std::pair<QPersistentModelIndex, QPersistentModelIndex>> pendingRemovals;
  // Groups whose row under their owner is to go in this batch: they joined a group.
  std::unordered_set<oSchematicGroup*> nestedGroups;
  bool ready = true;
};
