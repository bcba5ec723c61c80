// The two lists of the groups mode of the board design manager: the tree of the
// board's groups (a group under every group that holds it, the groups that no group
// holds at the top, and a last "[Ungrouped]" row for the objects of no group) and the
// members of the groups chosen in that tree.
#pragma once

#include "UI/kelvobasemodel.h"
// Complete types: the item list's one-line appenders below hand their members on as objects.
#include "model/o_boardgroup.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_elemen.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_rectangle.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>

#include <vector>

class oBaseGroup;
class oBoard;

class PcbGroupsModel : public KelvoBaseModelClass {
  Q_OBJECT
public:
  PcbGroupsModel(IDesignDocument* document, QObject* parent, int unused = 0);

  void UpdateHeaders() override;
  void Rebuild(QItemSelectionModel* master) override;
  void CollectSelection(QItemSelectionModel* selection) override {}
  bool Accepts(oAny* object) override { return object != nullptr; }
  void AppendGroupRow(oBoardGroup* group) override;
  void FillGroupRow(int row, oBoardGroup* group) override;
  void UpdateObject(oAny* object) override;
  void ApplyPartialUpdate(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                          const ParentSet& parents) override;
  ObjectTypeSet ShownTypes() const override { return {otGroup}; }
  // Counts the ungrouped objects again; partial updates leave that row alone.
  void RefreshUngroupedRows();
  // The same after a step with these changes and those noted since the row last
  // followed: when they only added, removed or changed wires and vias of the board and
  // its signals, those alone are looked at, else the board is counted again.
  void UpdateUngroupedRows(const ObjectSet& added, const ObjectSet& removed, const ObjectSet& changed);
  // Keeps the changes for the next update and leaves the row as it is.
  void NoteUngroupedChanges(const ObjectSet& added, const ObjectSet& removed, const ObjectSet& changed);

  // Column-0 indexes of the rows that hold the object, depth first from the top; -1
  // hits for all.
  QList<QModelIndex> FindRowsOf(oAny* object, int maximumHits) const;
  bool HasRowFor(oAny* object) const { return !FindRowsOf(object, 1).isEmpty(); }

private:
  QStandardItem* MakeGroupNameItem(oBoardGroup* group, QSet<oBaseGroup*>& path);
  void AppendChildGroupRow(QStandardItem* parent, oBoardGroup* group, QSet<oBaseGroup*>& path);
  QStandardItem* MakeSelectableItem(const oBoardGroup* group) const;
  QStandardItem* MakeMemberCountItem(const oBoardGroup* group) const;
  void SyncGroupChildren(QStandardItem* item, const QModelIndex& index, oBoardGroup* group);
  void RefreshGroupRow(const QModelIndex& index, oBoardGroup* group);
  void ApplyPendingRemovals();
  void AppendUngroupedRow(oBoard* board);
  void RefreshUngroupedRow(const QModelIndex& index, oBoard* board);
  void ShowUngroupedObjects(const QModelIndex& index);
  // The board of the ungrouped row, and the row; null without one.
  oBoard* UngroupedRowBoard(QModelIndex& row) const;
  // The groups above the item, the item's own included.
  QSet<oBaseGroup*> PathOf(QStandardItem* item) const;
  int TopLevelRowOf(oAny* object) const;

  QHash<QPersistentModelIndex, QList<QPersistentModelIndex>> pendingRemovals;
  // What the ungrouped row shows, and of which board. The row's list is kept as it is
  // shown, with each object's place in it: a step that moves a few tracks changes a few
  // places, where listing the whole set again would cost more than the step.
  std::vector<oAny*> ungroupedList;
  QHash<oAny*, int> ungroupedPlaces;
  oBoard* ungroupedBoard = nullptr;
  // What noted changes make of their objects, the last change of each counting; or
  // that only a count over the board will do.
  QHash<oAny*, bool> pendingVerdicts;
  bool recountPending = false;
};

class PcbGroupItemsModel : public KelvoBaseModelClass {
  Q_OBJECT
public:
  PcbGroupItemsModel(IDesignDocument* document, QObject* parent, QItemSelectionModel* master);

  void UpdateHeaders() override;
  void Rebuild(QItemSelectionModel* master) override;
  void CollectSelection(QItemSelectionModel* selection) override;
  bool Accepts(oAny* object) override;
  // Every kind of member gets its row from the property table.
  void AppendGroupRow(oBoardGroup* object) override { AppendMemberRow(object); }
  void AppendCircleRow(oCircle* object) override { AppendMemberRow(object); }
  void AppendDimensionRow(oDimension* object) override { AppendMemberRow(object); }
  void AppendElementRow(oElement* object) override { AppendMemberRow(object); }
  void AppendFrameRow(oFrame* object) override { AppendMemberRow(object); }
  void AppendHoleRow(oHole* object) override { AppendMemberRow(object); }
  void AppendRectangleRow(oRectangle* object) override { AppendMemberRow(object); }
  void AppendViaRow(oVia* object) override { AppendMemberRow(object); }
  void AppendWireRow(oWire* object) override { AppendMemberRow(object); }
  void AppendTextRow(oText* object) override { AppendMemberRow(object); }
  void ApplyPartialUpdate(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                          const ParentSet& parents) override;
  ObjectTypeSet ShownTypes() const override;
  void FillRowFromProperties(int row, oAny* object);

  const QSet<oAny*>& GetMembers() const { return members; }

private:
  void AppendMemberRow(oAny* object);
  void SetMemberObjects(const QList<oAny*>& listed);
  void RebuildFromMembers();
  void AddOrDropMember(oAny* object);
  void RefreshChangedRows(const QSet<oAny*>& changedObjects);
  void AddMemberAndOutline(oAny* object);
  void DropMemberAndOutline(oAny* object);

  QSet<oAny*> selectedEntries;
  QSet<oAny*> members;
  bool membersDirty = false;
  // While set, the appenders only note which members get a row.
  QList<oAny*>* listing = nullptr;
};
