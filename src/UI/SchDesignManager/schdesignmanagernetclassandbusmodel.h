// The net classes and busses of the sheets chosen in the sheets section: one "Net Class"
// row for each class a sheet's nets use (a class on three sheets gives three rows, each
// knowing its sheet) and one "Bus" row for each bus. Choosing rows here decides which
// nets the nets section lists.
#pragma once

#include "UI/SchDesignManager/schdesignmanagerbasemodel.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class cNetClass;
class oSheet;

class cSchDesignManagerNetClassAndBusModel : public cSchDesignManagerBaseModel {
  Q_OBJECT
public:
  explicit cSchDesignManagerNetClassAndBusModel(IDesignDocument* document = nullptr, QObject* parent = nullptr);
  ~cSchDesignManagerNetClassAndBusModel() override;

  static QString NetClassText() { return QStringLiteral("Net Class"); }
  static QString BusText() { return QStringLiteral("Bus"); }

  void FillBusRow(int row, oBus* bus) override;
  void AddBus(oBus* bus) override;
  bool AcceptsObject(oAny* object) override;
  void Populate(QItemSelectionModel* sheetSelection) override;
  ObjectTypeSet GetObjectTypes() const override;
  void ProcessChanges(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                      const ParentSet& affectedOwners) override;
  // Added or removed classes refresh the classes of the editor's current sheet; a batch
  // of changed classes alone is ignored.
  virtual void ProcessNetClassChanges(const std::vector<int>& added, const std::vector<int>& removed,
                                      const std::vector<int>& changed);
  virtual void AddNetClass(uint8_t number, oSheet* sheet);
  virtual void FillNetClassRow(int row, uint8_t number, oSheet* sheet);

  // Adds the class rows and bus rows of a sheet; other objects add nothing.
  void AddSheet(oAny* object);
  // The top-level row of the class on that sheet, or -1.
  int FindNetClassRow(uint8_t number, const oSheet* sheet) const;
  // Removes every class row of the sheet; the number removed.
  int RemoveNetClassRowsOfSheet(const oSheet* sheet);

  // The distinct classes found on each sheet while its rows were built.
  std::unordered_map<const oSheet*, std::unordered_set<uint8_t>> sheetClasses;

  // Readers of the values a class row carries.
  static const cNetClass* NetClassOf(const QModelIndex& index);
  static oSheet* SheetContextOf(const QModelIndex& index);

private:
};
