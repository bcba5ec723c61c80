// The nets of the net class and bus rows chosen in the section above: the nets of a
// chosen class on that row's sheet, and the nets a chosen bus names, in member order.
// Each row tells on which sheets of its schematic or module a net of that name lies and
// which frame cells it spans there.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

#include <QHash>
#include <QString>

#include <array>
#include <unordered_map>

class cSchDesignManagerNetsModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit cSchDesignManagerNetsModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~cSchDesignManagerNetsModel() override;

  // The design rules hold this many net classes.
  static constexpr int NetClassCount = 16;

  void FillNetRow(int row, oNet* net) override;
  void AddNet(oNet* net) override;
  bool AcceptsObject(oAny* object) override;
  void CollectSelection(QItemSelectionModel* selection) override;
  void Populate(QItemSelectionModel* classSelection) override;
  ObjectTypeSet GetObjectTypes() const override;

  // The nets of the bus's sheet that its name names, member by member.
  void AddNetsOfBus(oBus* bus);
  void ClearClassFlags() { selectedClasses.fill(false); }

  // The classes whose rows are chosen; a net of one of them gets a row wherever it is
  // inserted later.
  std::array<bool, NetClassCount> selectedClasses{};

private:
  // The sheet's first net of that name; within a fill through an index of each sheet's
  // names, which only lives while the drawing stands still.
  oNet* FindSheetNet(oSheet* sheet, const QString& name);

  std::unordered_map<const oSheet*, QHash<QString, oNet*>>* fillIndex = nullptr;
};
