// The tree of the schematic's sheets that drives the other lists: under one root row
// "All Sheets" every sheet, under a sheet the modules placed on it (with their instance
// counts), under a module that module's sheets, and so on down the hierarchy.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

class oSheet;

class cSchDesignManagerSheetsModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit cSchDesignManagerSheetsModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~cSchDesignManagerSheetsModel() override;

  static QString AllSheetsText() { return QStringLiteral("All Sheets"); }

  bool AcceptsObject(oAny* object) override { return true; }
  void UpdateHeaders() override;
  // The tree is the whole schematic, whatever another section chose.
  void CollectSelection(QItemSelectionModel* selection) override {}
  void Populate(QItemSelectionModel* selection) override;
  ObjectTypeSet GetObjectTypes() const override;
  void ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                      const ParentSet& affectedOwners) override;
  void Refresh() override;

private:
  QStandardItem* CreateSheetItem(oSheet* sheet);
};
