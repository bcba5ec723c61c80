// The placed parts of the sheets chosen in the sheets section: one row per gate
// instance and one per module instance, with name, value, library, device, gate,
// footprint, sheet and module.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

#include <unordered_set>

class oSchematic;
class oSheet;

class cSchDesignManagerPartsModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit cSchDesignManagerPartsModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~cSchDesignManagerPartsModel() override;

  void FillInstanceRow(int row, oInstance* instance) override;
  void FillModInstRow(int row, oModInst* instance) override;
  void AddModInst(oModInst* instance) override;
  void AddInstance(oInstance* instance) override;
  void Populate(QItemSelectionModel* sheetSelection) override;
  ObjectTypeSet GetObjectTypes() const override;
  // A changed part refreshes the rows of all its placed gates.
  void UpdateObject(oAny* object) override;
  bool AppendsWholeRows() const override { return true; }
  // The order of the fill: sheet by sheet, each sheet's instances before its module
  // instances, each in the order of its list.
  void OrderInsertedObjects(std::vector<oAny*>& objects) const override;

private:
  void AddSheetContent(oSheet* sheet);
  void AddAllSheets(oSchematic* schematic);
  void SetCells(int row, const QStringList& texts);
  // The texts of columns 1 on of an instance's row.
  static QStringList InstanceTexts(const oInstance* instance);
  static QStringList ModInstTexts(const oModInst* instance);
  void AppendRow(oAny* object, const QStringList& texts);

  // The sheets this fill has listed: a sheet chosen through two rows is listed once.
  std::unordered_set<const oSheet*> listedSheets;
};
