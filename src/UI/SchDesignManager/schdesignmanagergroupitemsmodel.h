// The members of the groups chosen in the groups tree, or the ungrouped objects of a
// chosen "[Ungrouped]" or owner row: one row per object, the type icon first and then
// one column for every property that a listed object has, as the property table reads
// them. Edit steps refresh changed rows in place while the rows still match the members.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

#include <QList>
#include <QSet>

#include <unordered_set>
#include <vector>

class cSchDesignManagerGroupItemsModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit cSchDesignManagerGroupItemsModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~cSchDesignManagerGroupItemsModel() override;

  void FillCircleRow(int row, oCircle* object) override;
  void FillDimensionRow(int row, oDimension* object) override;
  void FillFrameRow(int row, oFrame* object) override;
  void FillInstanceRow(int row, oInstance* object) override;
  void FillJunctionRow(int row, oJunction* object) override;
  void FillLabelRow(int row, oLabel* object) override;
  void FillModInstRow(int row, oModInst* object) override;
  void FillProbeRow(int row, oProbe* object) override;
  void FillRectangleRow(int row, oRectangle* object) override;
  void FillSchematicGroupRow(int row, oSchematicGroup* object) override;
  void FillWireRow(int row, oWire* object) override;
  void FillTextRow(int row, oText* object) override;
  void AddCircle(oCircle* object) override;
  void AddDimension(oDimension* object) override;
  void AddFrame(oFrame* object) override;
  void AddModInst(oModInst* object) override;
  void AddInstance(oInstance* object) override;
  void AddJunction(oJunction* object) override;
  void AddLabel(oLabel* object) override;
  void AddProbe(oProbe* object) override;
  void AddRectangle(oRectangle* object) override;
  void AddSchematicGroup(oSchematicGroup* object) override;
  void AddWire(oWire* object) override;
  void AddText(oText* object) override;

  bool AcceptsObject(oAny* object) override;
  void UpdateHeaders() override;
  void CollectSelection(QItemSelectionModel* groupSelection) override;
  void Populate(QItemSelectionModel* groupSelection) override;
  ObjectTypeSet GetObjectTypes() const override;
  void ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                      const ParentSet& affectedOwners) override;
  // Lists the current members anew.
  void Refresh() override;
  virtual void FillObjectRow(int row, oAny* object);
  virtual void SetHeaderFromTable(int section, Qt::Orientation orientation);

  // The object joins the members while it is accepted and leaves them otherwise.
  void UpdateMembership(oAny* object);
  // Rewrites the rows of the changed objects in place while every row is a member and
  // every listable member has a row; otherwise lists everything anew.
  void RefreshRows(const std::unordered_set<oAny*>& changed);

  const std::unordered_set<oAny*>& Sources() const { return sources; }
  const QSet<oAny*>& Members() const { return members; }

private:
  // The members that get a row, in the order the drawing's lists hold them: the
  // property table takes exactly these, so that its rows and the model's agree.
  QList<oAny*> ListableMembers();
  // The objects that get a row, in the order given.
  QList<oAny*> ListedOf(const std::vector<oAny*>& objects);
  // The row appended for the object, or -1 while the listable members are gathered.
  int AppendMemberRow(oAny* object);

  std::unordered_set<oAny*> sources;
  QSet<oAny*> members;
  QList<oAny*>* listing = nullptr;
};
